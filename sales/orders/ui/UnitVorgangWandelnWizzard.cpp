/*
 * Asks the user how to convert a sales document, either into a new document or by appending its
 * lines to an existing one, and then starts the conversion. WandelnMitWizzard controls the whole
 * run: it checks the source document, fills the wizard through Init, runs it, copies the answers
 * with Auswahl and passes them to WandelnAusfuehren. The wizard itself converts nothing. The
 * vector zeilen_ holds the state of the line marks, with grid row r showing entry r, and the grid
 * is rebuilt from it after each change. gezogen_ keeps the last number drawn, so that it can be
 * told apart from one the user typed.
 */
#include "UnitVorgangWandelnWizzard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "QtText.h"
#include "Translation.h"
#include "UnitDMLookups.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitDMVZ.h"
#include "UnitSalesFormat.h"
#include "UnitStandardLook.h"
#include "UnitVorgangDialogs.h"

namespace kelmoria {

namespace {


// Goes through the calendar date because QDate takes plain ints, while the chrono month and day
// convert explicitly to unsigned first. Auswahl makes the reverse conversion.
QDate AlsQDate(const TDateTime& d) {
  const auto ymd = std::chrono::year_month_day(d.ToSysDays());
  return QDate(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())));
}

}  // namespace

// Builds the pages and connects the signals, but loads no document. Init must be called before the
// dialog runs, otherwise both combo boxes and the grid stay empty.
TFormVorgangWandelnWizzard::TFormVorgangWandelnWizzard(TDMMain& dm, QWidget* owner)
    : TFormWizzard(owner), dm_(dm), vorgaenge_(std::make_unique<TDMVorgang>(dm)) {
  // Kept as a replaceable function, so done can get its answer without a message box.
  AskNummer = [this](const QString& text) {
    return MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo | mbAbort, this);
  };
  setObjectName(QStringLiteral("FormVorgangWandelnWizzard"));
  setWindowTitle(T("Vorgang wandeln"));
  setModal(true);
  QWidget* area = StepArea();
  Panel1 = WizardPage(area, "Panel1",
                T("Dieser Assistent wird Ihnen beim Wandeln eines Vorgangs helfen. Folgen Sie einfach den Anweisungen "
                  "auf dem Bildschirm. Klicken Sie auf \"Weiter\" um mit dem Wandeln eines Vorgangs zu beginnen."));
  static_cast<QVBoxLayout*>(Panel1->layout())->addStretch();

  Panel2 = WizardPage(area, "Panel2",
                T("Hier können sie wählen, ob der aktuelle Vorgang in einen neuen Vorgang gewandelt werden soll") +
                    QStringLiteral("\n") +
                    T("oder ob der aktuelle Vorgang an einen bestehenden Vorgang angehängt werden soll."));
  RadioButton1 = new QRadioButton(T("In neuen Vorgang wandeln"), Panel2);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(T("An bestehenden Vorgang anhängen"), Panel2);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  Panel2->layout()->addWidget(RadioButton1);
  Panel2->layout()->addWidget(RadioButton2);

  GroupNeu = WizardPage(Panel2, "GroupNeu",
                  T("Wählen Sie eine Vorgangsart sowie eine neue Vorgangsnummer. Der aktuelle Vorgang inkl. "
                    "Vorgangszeilen wird anschließend in den neuen Vorgang gewandelt."));
  auto* fn = new QFormLayout;
  wwDBComboBox1 = new QComboBox(GroupNeu);
  wwDBComboBox1->setObjectName(QStringLiteral("wwDBComboBox1"));
  Edit1 = new QLineEdit(GroupNeu);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  DateTimePicker1 = new QDateEdit(AlsQDate(TDateTime::Date()), GroupNeu);
  DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  DateTimePicker1->setCalendarPopup(true);
  fn->addRow(T("aktuellen Vorgang wandeln in:"), wwDBComboBox1);
  fn->addRow(T("Vorgangsnummer:"), Edit1);
  fn->addRow(T("Neues Vorgangsdatum:"), DateTimePicker1);
  static_cast<QVBoxLayout*>(GroupNeu->layout())->addLayout(fn);
  Panel2->layout()->addWidget(GroupNeu);

  GroupBestehend = WizardPage(Panel2, "GroupBestehend",
                        T("Wählen Sie einen bestehenden Vorgang aus, an den der aktuelle \"angehangen\" werden soll. Es "
                          "wird KEIN neuer Vorgang angelegt, sondern die Vorgangszeilen des aktuellen Vorgangs an den "
                          "bestehenden Vorgang angehangen."));
  auto* fb = new QFormLayout;
  wwDBLookupCombo1 = new QComboBox(GroupBestehend);
  wwDBLookupCombo1->setObjectName(QStringLiteral("wwDBLookupCombo1"));
  fb->addRow(T("aktuellen Vorgang wandeln in:"), wwDBLookupCombo1);
  static_cast<QVBoxLayout*>(GroupBestehend->layout())->addLayout(fb);
  Panel2->layout()->addWidget(GroupBestehend);
  // Matches the preselected RadioButton1. The toggled signal is connected further down, so the
  // initial setChecked does not reach WahlGeaendert and the group has to be hidden here.
  GroupBestehend->hide();
  static_cast<QVBoxLayout*>(Panel2->layout())->addStretch();

  Panel3 = WizardPage(area, "Panel3", T("Wählen Sie hier die Vorgangszeilen aus, die gewandelt werden sollen."));
  CheckBox1 = new QCheckBox(T("Alle auswählen"), Panel3);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(true);
  SpeedButton1 = new QPushButton(T("Alle abwählen"), Panel3);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  Grid = new QTableWidget(0, 6, Panel3);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels(
      {QStringLiteral("~"), T("Position"), T("Artikelnummer"), T("Kurztext"), T("Menge"), T("Preis")});
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Panel3->layout()->addWidget(CheckBox1);
  Panel3->layout()->addWidget(SpeedButton1);
  Panel3->layout()->addWidget(Grid);

  Panel4 = WizardPage(area, "Panel4", T("Um den Vorgang zu wandeln klicken Sie auf \"weiter\"."));
  static_cast<QVBoxLayout*>(Panel4->layout())->addStretch();
  // The order fixes the step numbers, which count from 1: Panel2 is the step 2 that StepShown and
  // LeavingStep test for. The titles in InitSteps follow the same order.
  SetPages({Panel1, Panel2, Panel3, Panel4});

  // activated fires on a choice by the user and not on setCurrentIndex, which is why Init draws
  // the number itself when it preselects a kind.
  connect(wwDBComboBox1, &QComboBox::activated, this, [this] { ArtGewaehlt(); });
  // One connection is enough: the two buttons share a parent and exclude each other, so choosing
  // either one toggles RadioButton1.
  connect(RadioButton1, &QRadioButton::toggled, this, [this] { WahlGeaendert(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { AlleAuswaehlenClick(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { AlleAbwaehlenClick(); });
  // Column 0 holds the check mark; the other columns are display text and have no effect on
  // zeilen_.
  connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
    if (i->column() == 0) ZeileGeaendert(i->row());
  });
  resize(900, 600);
  FormCreate();
  ApplyStandardLook(this);
  ShowStep();
}

TFormVorgangWandelnWizzard::~TFormVorgangWandelnWizzard() = default;

void TFormVorgangWandelnWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({T("Vorgang wandeln"), T("Wandeln in"), T("Vorgangszeilen"), T("Fertigstellen")});
}

// Loads the target kinds, the possible target documents and the lines of the source document.
// vorgangsart is the kind of the source; an invoice gets the filtered list of targets.
void TFormVorgangWandelnWizzard::Init(const std::string& vorgangID, int vorgangsart) {
  TWaitCursorGuard wait;
  wwDBComboBox1->clear();
  const TChoiceList arten =
      vorgangsart == vaRechnung ? dm_.Lookups().VorgangsartenFiltered(true) : dm_.Lookups().Vorgangsarten();
  for (const auto& e : arten) {
    // An entry is the text, a tab and the number of the kind: "Text\t3" shows "Text" and stores
    // "3". Without a tab the stored value is empty, so Art returns 0 and LeavingStep refuses the
    // entry.
    const auto tab = e.find('\t');
    wwDBComboBox1->addItem(Q(e.substr(0, tab)), Q(tab == std::string::npos ? "" : e.substr(tab + 1)));
  }
  // QComboBox selects the first item added to an empty box by itself. Without this reset a kind
  // would appear chosen although no number was drawn for it.
  wwDBComboBox1->setCurrentIndex(-1);
  // the only kind there is (an invoice's credit note) is chosen, with its number
  if (wwDBComboBox1->count() == 1) {
    wwDBComboBox1->setCurrentIndex(0);
    NummerZiehen();
  }
  vorgaenge_->Init("", "", "", 0);
  vorgaenge_->Open("");
  wwDBLookupCombo1->clear();
  // The source document is left out, so it cannot be appended to itself. The ID travels as item
  // data because the visible text is just for reading.
  for (const auto& k : vorgaenge_->Liste())
    if (k.ID.str() != vorgangID)
      wwDBLookupCombo1->addItem(Q(k.VORGANGSNUMMER) + QStringLiteral("  |  ") + Q(k.MATCHCODE) +
                                    QStringLiteral("  |  ") + Q(k.TITEL),
                                Q(k.ID.str()));
  wwDBLookupCombo1->setCurrentIndex(-1);
  zeilen_ = vorgaenge_->WandelnZeilen(vorgangID);
  ZeigeZeilen();
}

void TFormVorgangWandelnWizzard::ZeigeZeilen() {
  // Filling the cells would raise itemChanged for each mark and lead back into ZeileGeaendert. The
  // blocker stops the grid's signals, and sync_ makes ZeileGeaendert return while the grid does
  // not yet match zeilen_.
  sync_ = false;
  const QSignalBlocker b(Grid);
  Grid->setRowCount(int(zeilen_.size()));
  for (int r = 0; r < int(zeilen_.size()); ++r) {
    const auto& z = zeilen_[std::size_t(r)];
    auto* mark = new QTableWidgetItem;
    mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    mark->setCheckState(z.WANDELN == "J" ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, 0, mark);
    const QString texte[] = {Q(z.POSITION), Q(z.ARTIKELNUMMER), Q(z.KURZTEXT), QString::number(z.MENGE),
                             AmountText(Currency::FromDouble(z.PREIS))};
    for (int c = 0; c < 5; ++c) {
      auto* i = new QTableWidgetItem(texte[c]);
      i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      Grid->setItem(r, c + 1, i);
    }
  }
  // "Alle auswählen": the marks cannot be changed one by one
  Grid->setEnabled(!CheckBox1->isChecked());
  sync_ = true;
}

// Returns 0 when no kind is chosen or its data is not a number. NummerZiehen then draws nothing,
// and LeavingStep does not let a new document pass.
int TFormVorgangWandelnWizzard::Art() const {
  bool ok = false;
  const int art = wwDBComboBox1->currentData().toInt(&ok);
  return ok && wwDBComboBox1->currentIndex() >= 0 ? art : 0;
}

// If drawing fails, neither gezogen_ nor the input field changes. The user can still type a
// number, and done notices a number that is still taken.
void TFormVorgangWandelnWizzard::NummerZiehen() {
  if (const int art = Art()) {
    try {
      gezogen_ = dm_.GetNextVorgangsnummer(art);
      Edit1->setText(Q(gezogen_));
    } catch (...) {
    }
  }
}

void TFormVorgangWandelnWizzard::ArtGewaehlt() {
  // a number the user typed stays; the one drawn for another kind follows the kind
  const std::string getippt = Edit1->text().trimmed().toStdString();
  // With "100" drawn and still in the field, a new kind replaces it by that kind's number. If the
  // user typed "A7", it differs from gezogen_ and stays.
  if (getippt.empty() || getippt == gezogen_) NummerZiehen();
}

void TFormVorgangWandelnWizzard::StepShown(int step) {
  if (step == 2) WahlGeaendert();
}

void TFormVorgangWandelnWizzard::WahlGeaendert() {
  GroupNeu->setVisible(RadioButton1->isChecked());
  GroupBestehend->setVisible(!RadioButton1->isChecked());
}

// Unchecking the box leaves the marks as they are and merely unlocks the grid, so the user can
// start from the full selection and remove single lines.
void TFormVorgangWandelnWizzard::AlleAuswaehlenClick() {
  if (CheckBox1->isChecked())
    for (auto& z : zeilen_) z.WANDELN = "J";
  ZeigeZeilen();
}

void TFormVorgangWandelnWizzard::AlleAbwaehlenClick() {
  // Must come before ZeigeZeilen, which locks the grid while the box is checked. setChecked does
  // not emit clicked, so AlleAuswaehlenClick is not run by this.
  CheckBox1->setChecked(false);
  for (auto& z : zeilen_) z.WANDELN = "N";
  ZeigeZeilen();
}

void TFormVorgangWandelnWizzard::ZeileGeaendert(int row) {
  if (!sync_ || row < 0 || row >= int(zeilen_.size())) return;
  zeilen_[std::size_t(row)].WANDELN = Grid->item(row, 0)->checkState() == Qt::Checked ? "J" : "N";
  // Receives all lines along with the changed row, so the whole grid is redrawn afterwards instead
  // of one cell.
  WandelnMarkeAbgleichen(zeilen_, std::size_t(row));
  ZeigeZeilen();
  Grid->setCurrentCell(row, 0);
}

// Throwing EWarnung is what refuses the step. Going back is not checked, so an incomplete input
// never blocks the way back.
void TFormVorgangWandelnWizzard::LeavingStep(int step, bool forward) {
  if (!forward || step != 2) return;
  // both are warnings: the wizard stays on the step
  if (RadioButton1->isChecked()) {
    if (Art() == 0 || Edit1->text().trimmed().isEmpty()) throw EWarnung(_("Die Eingabe darf nicht leer sein!"));
  } else if (wwDBLookupCombo1->currentIndex() < 0 || wwDBLookupCombo1->currentData().toString().isEmpty()) {
    throw EWarnung(_("Kein Vorgang ausgewählt!"));
  }
}

// The dialog stays open as long as the base done is not called. Cancelling and appending skip the
// number test, since neither creates a document with that number.
void TFormVorgangWandelnWizzard::done(int r) {
  if (r == mrOk && RadioButton1->isChecked() && dm_.IsVorgangsnummerVorhanden(Edit1->text().toStdString())) {
    if (AskNummer(T("Vorgangsnummer bereits vorhanden! Möchten Sie automatisch die nächst höhere verwenden?")) != mrYes)
      return;
    NummerZiehen();
    // Tested again because the draw may have failed and left the old text, or the new number may
    // be taken too. For example, "1005" exists, the user agrees, "1006" is drawn and is free: the
    // dialog closes with "1006".
    if (dm_.IsVorgangsnummerVorhanden(Edit1->text().toStdString())) {
      MessageDlg(T("Fehler beim Holen der neuen Vorgangsnummer."), TMsgDlgType::mtError, mbOK, this);
      return;
    }
  }
  TFormWizzard::done(r);
}

// Fills the fields for both ways regardless of the choice, so NeuerVorgang must be read first.
// When appending, Vorgangsart may be 0 or a leftover choice. Zeilen contains the unmarked lines as
// well, with WANDELN "N".
TWandelnAuswahl TFormVorgangWandelnWizzard::Auswahl() const {
  TWandelnAuswahl a;
  a.NeuerVorgang = RadioButton1->isChecked();
  a.Vorgangsart = Art();
  a.Vorgangsnummer = Edit1->text().trimmed().toStdString();
  a.GezogeneNummer = gezogen_;
  a.ZielVorgangID = TUID(wwDBLookupCombo1->currentData().toString().toStdString());
  a.AlleAuswaehlen = CheckBox1->isChecked();
  const QDate d = DateTimePicker1->date();
  a.Datum = TDateTime::FromSysDays(std::chrono::sys_days(
      std::chrono::year_month_day(std::chrono::year(d.year()), std::chrono::month(unsigned(d.month())),
                                  std::chrono::day(unsigned(d.day())))));
  a.Zeilen = zeilen_;
  return a;
}

namespace {
// The first carried-over article that purchasing could not order, when the target is a customer order,
// delivery note or invoice: their saving asks about it, so the conversion asks the same first.
std::optional<std::string> OhneLieferant(TDMMain& dm, TVorgangDialogs& dialogs, const std::string& vorgangID,
                                         const TWandelnAuswahl& a) {
  int ziel = a.Vorgangsart;
  // When appending, the kind comes from the target document, because the combo box for new
  // documents says nothing about it.
  if (!a.NeuerVorgang) {
    TDMVZ z(dm, &dialogs);
    z.Init(a.ZielVorgangID.str(), nullptr);
    ziel = z.GetVorgangsart();
  }
  if (ziel != vaBestellungKunde && ziel != vaLieferschein && ziel != vaRechnung) return std::nullopt;
  TDMVZ vz(dm, &dialogs);
  vz.Init(vorgangID, nullptr);
  for (const auto& z : a.Zeilen)
    if (z.WANDELN == "J" && !z.ART_ID.empty() && !vz.HatLieferant(z.ART_ID.str())) return z.ARTIKELNUMMER;
  return std::nullopt;
}
}  // namespace

// Returns an empty ID when the document is refused, the user cancels, or a std::exception was
// caught and shown. Empty run and ask functions fall back to the modal wizard and the warning box.
TUID WandelnMitWizzard(TDMMain& dm, const std::string& vorgangID, QWidget* owner,
                       const std::function<int(QDialog&)>& run, const std::function<bool(const std::string&)>& ask) {
  TVorgangDialogsUI dialogs(dm, owner);
  TDMVorgang m(dm, &dialogs);
  try {
    m.Init("", vorgangID, "", 0);
    m.Open("");
    // Locate has to succeed before Current is dereferenced below; the short circuit also spares
    // the later checks when the document is not found.
    if (!m.Locate(vorgangID) || m.IstEigeneAdresse(nullptr, vorgangID) || !m.CheckBearbeiter()) return {};
    const int art = m.Current()->VORGANGSART;
    if ((art == vaBestellungKunde || art == vaLieferschein || art == vaRechnung) && m.IstKomplettGewandelt(vorgangID)) {
      dialogs.Information(_("Dieser Vorgang wurde bereits in einen anderen Vorgang gewandelt. Sie müssen diesen "
                            "zuerst stornieren, um den aktuellen Vorgang erneut wandeln zu können."));
      return {};
    }
    TFormVorgangWandelnWizzard w(dm, owner);
    w.Init(vorgangID, art);
    if ((run ? run(w) : w.exec()) != mrOk) return {};
    const TWandelnAuswahl a = w.Auswahl();
    // Asked before WandelnAusfuehren, so a No ends here without starting the conversion.
    if (const auto artikel = OhneLieferant(dm, dialogs, vorgangID, a)) {
      const std::string frage = TDMVZ::OhneLieferantFrage(*artikel, true);
      if (!(ask ? ask(frage) : dialogs.WarnYesNo(frage))) return {};
    }
    return m.WandelnAusfuehren(a);
  } catch (const std::exception& e) {
    ShowException(e, owner);
    return {};
  }
}

}  // namespace kelmoria
