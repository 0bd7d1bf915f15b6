/*
 * Shows five revenue statistics with a common period filter and turns the input of the chosen page
 * into a query and an output dialog. Ausgabe picks the query by page index, OpenStatistik runs it
 * in FStatistik, and the report form then walks those open rows. The list rows, the stacked pages,
 * kSeiten and the switch in Ausgabe share one order. Combos and choosers read through IBTLookup,
 * the statistics through IBTStatistik, so restarting the one leaves the other untouched.
 */
#include "UnitChildFormAuswertung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

#include "QtText.h"
#include "SalesCoreSlots.h"
#include "SalesCoreUiSlots.h"
#include "TranslateWidgets.h"
#include "Translation.h"
#include "Unit1Sales.h"
#include "SalesMasterdataSlots.h"
#include "SalesReportsUiSlots.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitJournalListModel.h"
#include "UnitReportUmsatz.h"
#include "UnitStandardLook.h"

namespace kelmoria {

namespace {

using masterdata::TrimRight;

// Concurrency is Firebird's snapshot isolation: a transaction keeps seeing the data as of its
// start, whatever others commit meanwhile. Newer data therefore needs a commit and a new start.
db::TTransactionParams Concurrency() { return {db::TIsolation::Concurrency, false, 0, false}; }

// The texts of one page: list entry, bold heading, label of the selection and up to four help
// lines. A nullptr in hilfe stands for a line that is not there and is skipped when the memo is
// filled.
struct TSeite {
  const char *eintrag, *kopf, *auswahl;
  const char* hilfe[4];
};

// The order is part of the logic: the constructor picks the selection widgets by position and
// Ausgabe picks the query by it. Moving an entry means changing both.
const TSeite kSeiten[] = {
    {"Umsatz Adresse", "Umsatzliste pro Adresse", "Adressnummer:",
     {"Tragen Sie hier die Adressnummer der Adresse ein, ", "von der Sie eine Umsatzliste drucken wollen.",
      "Wird keine Adressnummer eingegeben, so wird ", "eine Umsatzliste aller Adressen gedruckt."}},
    {"Umsatz Artikel", "Umsatzliste pro Artikel", "Artikelnummer:",
     {"Tragen Sie hier die Artikelnummer des Artikels ein, ", "von dem Sie eine Umsatzliste drucken wollen.",
      "Wird keine Artikelnummer eingegeben, so wird ", "eine Umsatzliste aller Artikel gedruckt."}},
    {"Umsatz Projekte", "Umsatzliste pro Projekt", "Projektnummer:",
     {"Tragen Sie hier die Projektnummer des Projektes ", "ein, von dem Sie eine Umsatzliste drucken wollen.",
      "Wird keine Projektnummer eingegeben, so wird ", "eine Umsatzliste aller Projekte gedruckt."}},
    {"Umsatz Warengruppen", "Umsatzliste pro Warengruppe", "Warengruppe:",
     {"Wählen Sie hier eine Warengruppe aus, von der", "eine Umsatzliste gedruckt werden soll.",
      "Wird keine Warengruppe ausgewählt, ", "so werden alle Warengruppe gedruckt."}},
    {"Umsatz Vertreter", "Umsatzliste pro Vertreter", "Vertreter:",
     {"Wählen Sie hier einen Vertreter, von dem eine", "Umsatzliste gedruckt werden soll.", nullptr, nullptr}},
};

// The combo's index is cast to TZeitraumArt, so these texts have to stay in the order of that
// enum.
const char* const kZeitraeume[] = {"unbegrenzt",     "manuelle Auswahl", "letztes Jahr",
                                   "aktuelles Jahr", "letzter Monat",    "aktueller Monat"};


}  // namespace

TChildFormAuswertung::TChildFormAuswertung(TDMMain& dm, QMdiArea* area)
    : TAbstractChildForm(area),
      FStatistik("HAUPTDATEN", "select 1 from RDB$DATABASE"),
      dm_(dm),
      IBTStatistik(&dm.IBDatabase1, Concurrency()),
      IBTLookup(&dm.IBDatabase1, Concurrency()) {
  setObjectName(QStringLiteral("ChildFormAuswertung"));
  setWindowTitle(QStringLiteral("Auswertung"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  BtnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
  BtnSchliessen->setObjectName(QStringLiteral("A_Schliessen"));
  BtnSchliessen->setToolTip(QStringLiteral("Fenster schließen"));
  BtnAusgabe = new QPushButton(QStringLiteral("Ausgabe"), this);
  BtnAusgabe->setObjectName(QStringLiteral("A_Ausgabe"));
  BtnAusgabe->setToolTip(QStringLiteral("Ausgabe"));
  bar->addWidget(BtnSchliessen);
  bar->addWidget(BtnAusgabe);
  bar->addStretch();
  layout->addLayout(bar);

  auto* body = new QHBoxLayout;
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setMaximumWidth(180);
  body->addWidget(ListBox1);
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  body->addWidget(PageControl1, 1);
  layout->addLayout(body, 1);

  int n = 0;
  for (const auto& s : kSeiten) {
    ListBox1->addItem(QString::fromUtf8(s.eintrag));
    auto* page = new QWidget(PageControl1);
    // n counts from 1 here, so the tests below run from 1 to 5, while list rows and stack pages
    // count from 0: the article page is n == 2 here and case 1 in Ausgabe.
    page->setObjectName(QStringLiteral("TabSheet%1").arg(++n));
    auto* pl = new QVBoxLayout(page);
    auto* kopf = new QLabel(QString::fromUtf8(s.kopf), page);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    pl->addWidget(kopf);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromUtf8(s.auswahl), page));
    // Takes the member pointers by reference because it creates the widgets and assigns them; page
    // and row are those of the current pass.
    auto edit = [&](QLineEdit*& e, QToolButton*& b, const char* name) {
      e = new QLineEdit(page);
      e->setObjectName(QString::fromLatin1(name));
      b = new QToolButton(page);
      b->setText(QStringLiteral("..."));
      row->addWidget(e);
      row->addWidget(b);
    };
    if (n == 1) edit(EditAdressnummer, ButtonAdresse, "EditAdressnummer");
    if (n == 2) edit(EditArtikelnummer, ButtonArtikel, "EditArtikelnummer");
    if (n == 3) edit(EditProjektnummer, ButtonProjekt, "EditProjektnummer");
    if (n == 4) {
      ComboWarengruppe = new QComboBox(page);
      ComboWarengruppe->setObjectName(QStringLiteral("ComboWarengruppe"));
      row->addWidget(ComboWarengruppe, 1);
    }
    if (n == 5) {
      ComboVertreter = new QComboBox(page);
      ComboVertreter->setObjectName(QStringLiteral("ComboVertreter"));
      row->addWidget(ComboVertreter, 1);
    }
    pl->addLayout(row);
    if (n == 4) {
      CheckUntergruppen = new QCheckBox(QStringLiteral("untergeordnete Warengruppen einbeziehen"), page);
      CheckUntergruppen->setChecked(true);
      pl->addWidget(CheckUntergruppen);
    }
    auto* memo = new QPlainTextEdit(page);
    memo->setReadOnly(true);
    for (const char* h : s.hilfe)
      if (h) memo->appendPlainText(QString::fromUtf8(h));
    pl->addWidget(memo);
    PageControl1->addWidget(page);
  }

  auto* filter = new QGroupBox(QStringLiteral("Filter "), this);
  auto* fl = new QHBoxLayout(filter);
  fl->addWidget(new QLabel(QStringLiteral("Zeitraum:"), filter));
  ComboZeitraum = new QComboBox(filter);
  ComboZeitraum->setObjectName(QStringLiteral("ComboZeitraum"));
  for (const char* z : kZeitraeume) ComboZeitraum->addItem(QString::fromUtf8(z));
  fl->addWidget(ComboZeitraum);
  auto date = [filter, fl](const char* label, const char* name) {
    fl->addWidget(new QLabel(QString::fromUtf8(label), filter));
    auto* e = new QDateEdit(filter);
    e->setObjectName(QString::fromLatin1(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    fl->addWidget(e);
    return e;
  };
  DateVon = date("Von:", "DateVon");
  DateBis = date("Bis:", "DateBis");
  fl->addStretch();
  layout->addWidget(filter);

  connect(ListBox1, &QListWidget::currentRowChanged, this, &TChildFormAuswertung::ShowSeite);
  // activated reports only choices made by the user. A setCurrentIndex from code does not reach
  // ZeitraumChange, so the constructor calls it by hand further down.
  connect(ComboZeitraum, qOverload<int>(&QComboBox::activated), this, &TChildFormAuswertung::ZeitraumChange);
  connect(BtnSchliessen, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnAusgabe, &QPushButton::clicked, this, &TChildFormAuswertung::Ausgabe);
  // The chooser is captured as a reference to the member, so a function assigned to it after
  // construction is the one a click runs. An empty function or an empty result leaves the edit as
  // it is. Exceptions end here, because they must not travel through Qt's event loop.
  auto choose = [this](QToolButton* b, QLineEdit* e, std::function<std::string()>& chooser) {
    connect(b, &QToolButton::clicked, this, [this, e, &chooser] {
      try {
        const std::string nr = chooser ? chooser() : std::string();
        if (!nr.empty()) e->setText(Q(nr));
      } catch (const std::exception& ex) {
        if (ShowError) ShowError(ex.what());
        else ShowException(ex, this);
      }
    });
  };
  // The selection yields an id but the query works with the number, so the number is looked up in
  // the transaction that FillLookups leaves running.
  ChooseAdresse = [this] {
    const TUID id = SalesReportsUiSlots().AdressAuswahl(dm_, 0b1111, this);  // address types 0 to 3
    return id.empty() ? std::string()
                      : StatistikAdressnummer(IBTLookup, id);
  };
  ChooseArtikel = [this] {
    const TUID id = SalesMasterdataSlots().Artikel.Auswahl(dm_, false);
    return id.empty() ? std::string()
                      : StatistikArtikelnummer(IBTLookup, id);
  };
  ChooseProjekt = [this] { return ProjektAuswahl(); };
  choose(ButtonAdresse, EditAdressnummer, ChooseAdresse);
  choose(ButtonArtikel, EditArtikelnummer, ChooseArtikel);
  // a chooser that is not part of the program leaves its button disabled
  ButtonAdresse->setEnabled(bool(SalesReportsUiSlots().AdressAuswahl));
  ButtonArtikel->setEnabled(bool(SalesMasterdataSlots().Artikel.Auswahl));
  // The project list is built by this class itself, so its button needs no check for a registered
  // chooser.
  choose(ButtonProjekt, EditProjektnummer, ChooseProjekt);

  ApplyStandardLook(this);
  TranslateComponent(this);
  // Changes the current row and so runs ShowSeite through the connection made above.
  ListBox1->setCurrentRow(0);
  ComboZeitraum->setCurrentIndex(int(TZeitraumArt::AktuellesJahr));
  ZeitraumChange(int(TZeitraumArt::AktuellesJahr));
  // the reports walk the rows opened for the output: running the statement
  // again for the preview and the print costs its whole time each pass
  FStatistik.ReopenOnFirst = false;
  // Reads params_ when it is called, not when it is assigned. OpenStatistik therefore has to store
  // the new parameters before it opens the query.
  FStatistik.Bind = [this](db::TStatement& s) {
    for (const auto& [name, value] : params_) s.Param(name).SetValue(value);
  };
  try {
    FillLookups();
  } catch (const std::exception& e) {
    if (ShowError) ShowError(e.what());
    else ShowException(e, this);
  }
}

// The try stands inside the loop, so a failed commit of the lookup transaction does not keep the
// statistic's from being ended. Nothing may leave the destructor, as that would terminate the
// program.
TChildFormAuswertung::~TChildFormAuswertung() {
  for (auto* t : {&IBTLookup, &IBTStatistik}) try {
      if (t->Active()) t->Commit();
    } catch (...) {
    }
}

// Restarts the lookup transaction first, since a running snapshot would not show groups and
// representatives entered since its start. It stays open afterwards for the choosers.
void TChildFormAuswertung::FillLookups() {
  if (IBTLookup.Active()) IBTLookup.Commit();
  IBTLookup.Start();
  // the article groups as a tree: each below its parent, indented
  const std::vector<TStatistikWarengruppe> gruppen = StatistikWarengruppen(IBTLookup);
  ComboWarengruppe->clear();
  // The empty entry carries empty data, which Ausgabe passes on as "no group chosen".
  ComboWarengruppe->addItem(QString(), QString());
  // Lists the groups whose Parent is the given id and, below each, its own children, beginning
  // with the groups without a parent. A group at depth 0 has no indent, its child at depth 1 gets
  // two blanks, a grandchild four. The id is stored as item data, because the indented text cannot
  // serve as key.
  std::function<void(const std::string&, int)> add = [&](const std::string& parent, int depth) {
    for (const auto& g : gruppen)
      if (g.Parent == parent) {
        ComboWarengruppe->addItem(QString(depth * 2, QLatin1Char(' ')) + Q(g.Name), Q(g.ID));
        // Bounds the recursion: depths 0 to 32 are listed, anything below is left out.
        if (depth < 32) add(g.ID, depth + 1);
      }
  };
  add("", 0);
  ComboVertreter->clear();
  ComboVertreter->addItem(QString(), QString());
  for (const TStatistikVertreter& v : StatistikVertreter(IBTLookup)) {
    // Cuts or pads a name to 30 characters so that the parts line up as columns: a name of 5
    // characters is followed by 25 blanks. The trim further down applies to the first name only,
    // the last column.
    auto col = [](const std::string& t) { return Q(t).left(30).leftJustified(30, QLatin1Char(' ')); };
    ComboVertreter->addItem(col(v.Name1) + col(v.Name2) + col(v.Vorname).trimmed(), Q(v.MitarbeiterID));
  }
}

// Qt sends row -1 when the list has no current item; that and rows beyond the pages leave the
// shown page alone.
void TChildFormAuswertung::ShowSeite(int n) {
  if (n >= 0 && n < PageControl1->count()) PageControl1->setCurrentIndex(n);
}

// The date edits are open only for the manual choice. For a period with a range they show the
// computed dates, otherwise they keep those of the previous choice. Now is a member function
// object, so the current date can be set from outside.
void TChildFormAuswertung::ZeitraumChange(int entry) {
  const auto art = static_cast<TZeitraumArt>(entry);
  const TStatistikZeitraum z = ZeitraumFuer(art, Now());
  DateVon->setEnabled(art == TZeitraumArt::Manuell);
  DateBis->setEnabled(art == TZeitraumArt::Manuell);
  if (z.Aktiv()) {
    DateVon->setDate(ToQDate(*z.Von));
    DateBis->setDate(ToQDate(*z.Bis));
  }
}

TStatistikZeitraum TChildFormAuswertung::Zeitraum() const {
  // The disabled edits still hold dates, so the unlimited period has to be recognised by its entry
  // and not by the edits. For every other entry the edits decide.
  if (ComboZeitraum->currentIndex() == int(TZeitraumArt::Unbegrenzt)) return {};
  return {ToDate(DateVon->date()), ToDate(DateBis->date())};
}

std::string TChildFormAuswertung::GetZeitraumText() const {
  return ZeitraumText(static_cast<TZeitraumArt>(ComboZeitraum->currentIndex()), Zeitraum());
}

// The order matters: the old query is closed before its transaction ends, and the new snapshot
// starts only after the two maintenance calls, so that it sees their result. Parameters, statement
// and transaction have to be set before Open.
void TChildFormAuswertung::OpenStatistik(const TStatistikAbfrage& abfrage) {
  FStatistik.Close();
  if (IBTStatistik.Active()) IBTStatistik.Commit();
  // before preparing: figures of a much smaller tenant make the plans scan
  PflegeIndexStatistik(dm_.IBDatabase1, AdminLogin());
  // the article statistics read the day sums: fewer rows once folded
  VerdichteUmsatzTage(dm_.IBDatabase1);
  IBTStatistik.Start();
  params_ = abfrage.Params;
  FStatistik.SetSQL(abfrage.Sql);
  FStatistik.SetTransaction(&IBTStatistik);
  FStatistik.RecordChanged.clear();
  FStatistik.Open();
}

// form is a local variable of Ausgabe, so RunDialog may use the reference only during the call.
void TChildFormAuswertung::Run(TCustomReportFormAuswertung& form) {
  if (RunDialog)
    RunDialog(form);
  else
    form.exec();
}

// Period and text are read once at the start, so the query and the period named on the report
// agree. Each case opens its query before it builds the form; a query that fails ends in the error
// message without a dialog.
void TChildFormAuswertung::Ausgabe() {
  try {
    const TStatistikZeitraum z = Zeitraum();
    const std::string text = GetZeitraumText();
    // extra carries what only some forms take: the article form gets its query description, the
    // group form the period.
    auto start = [&](auto& form, int formular, auto&&... extra) {
      form.ZeitraumText = text;
      form.ExecuteAuswertung(&FStatistik, formular, extra...);
      Run(form);
      // Handlers registered for this output must not stay behind, because the form they belong to
      // is destroyed at the end of the case.
      FStatistik.RecordChanged.clear();
    };
    switch (PageControl1->currentIndex()) {
      case 0: {
        OpenStatistik(AdressUmsatzAbfrage(EditAdressnummer->text().trimmed().toStdString(), z));
        TFormReportAdressUmsatz f(dm_, this);
        start(f, kFormularAdressUmsatz);
        break;
      }
      case 1: {
        const auto a = ArtikelUmsatzAbfrage(EditArtikelnummer->text().trimmed().toStdString(), z);
        OpenStatistik(a);
        TFormReportArtikelUmsatz f(dm_, this);
        start(f, kFormularArtikelUmsatz, a);
        break;
      }
      case 2: {
        OpenStatistik(ProjektUmsatzAbfrage(EditProjektnummer->text().trimmed().toStdString(), z));
        TFormReportProjektUmsatz f(dm_, this);
        start(f, kFormularProjektUmsatz);
        break;
      }
      case 3: {
        // The group query is the only one built without the period, which goes to the form
        // instead. It is checked here first, so an exception from the check comes before anything
        // is opened.
        PruefeZeitraum(z);
        OpenStatistik(WarengruppenAbfrage(ComboWarengruppe->currentData().toString().toStdString(),
                                          CheckUntergruppen->isChecked()));
        TFormReportWarengruppeUmsatz f(dm_, this);
        start(f, kFormularWarengruppeUmsatz, z);
        break;
      }
      case 4: {
        const auto a = VertreterUmsatzAbfrage(ComboVertreter->currentData().toString().toStdString(), z);
        OpenStatistik(a);
        TFormReportVertreterUmsatz f(dm_, this);
        start(f, kFormularVertreterUmsatz);
        break;
      }
    }
  } catch (const std::exception& e) {
    // An exception skips the clearing in start, so it is made up for here.
    FStatistik.RecordChanged.clear();
    if (ShowError) ShowError(e.what());
    else ShowException(e, this);
  }
}

// Returns the number of the chosen project, or an empty string on cancel or without a current row.
// The number is kept as item data because the visible text holds the matchcode too: "17 - Halle"
// returns "17".
std::string TChildFormAuswertung::ProjektAuswahl() {
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("FormProjektauswahl"));
  dlg.setWindowTitle(Q(_("Projektauswahl")));
  auto* l = new QVBoxLayout(&dlg);
  auto* list = new QListWidget(&dlg);
  l->addWidget(list);
  // Normally running since FillLookups; it has to be started here when filling the combos failed
  // before that.
  if (!IBTLookup.Active()) IBTLookup.Start();
  for (const auto& [nummer, matchcode] : StatistikProjekte(IBTLookup)) {
    const QString nr = Q(nummer);
    auto* item = new QListWidgetItem(nr + QStringLiteral(" - ") + Q(matchcode), list);
    item->setData(Qt::UserRole, nr);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  l->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
  if (dlg.exec() != QDialog::Accepted || !list->currentItem()) return {};
  return list->currentItem()->data(Qt::UserRole).toString().toStdString();
}

void RegisterUmsatzStatistik() {
  SalesCoreUiSlots().Views["A_Auswertung"] = [](TForm1Sales& main) -> TSalesView {
    // The window takes the data module by reference, so without one the result is an empty view.
    // Each call builds a new window.
    if (!DMMain) return {};
    return {new TChildFormAuswertung(*DMMain, main.MDIArea), nullptr};
  };
}

}  // namespace kelmoria
