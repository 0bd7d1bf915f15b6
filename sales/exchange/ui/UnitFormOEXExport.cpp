/*
 * Collects what an electronic order needs (order number, mail or folder output, contacts,
 * requested date) in a modal dialog and hands it to the TOEXExportDaten object, which loads the
 * data and does the export. ShowOEXExport and ShowOEXExportMail put the key of a document or a
 * purchase order into that object; then Run has Laden fill the controls and opens the dialog. OK
 * gathers the controls into one TAusgabe and executes it. The key has to be set before Laden. The
 * dialog owns the data object, while the data module and the transaction are passed in by the
 * caller. RegisterOEXExport makes both entry points reachable through global slots.
 */
#include "UnitFormOEXExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "SharedSlots.h"
#include "QtText.h"
#include "SalesMasterdataSlots.h"
#include "SalesMasterdataUiSlots.h"
#include "Translation.h"
#include "UnitDMBL.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"

namespace kelmoria {

namespace {

// The date picker's "ohne": its lowest date.
const QDate kOhne(1899, 12, 30);

// The picker cannot be empty, so its lowest date stands for no date: 30.12.1899 gives a default
// TDateTime, while 05.03.2025 is passed on as 2025, 3, 5.
TDateTime Datum(const QDate& d) {
  return d <= kOhne ? TDateTime() : TDateTime(d.year(), d.month(), d.day());
}

// Clearing first keeps a second load from doubling the entries. The key travels as text in the
// item data, where Gewaehlt finds it again; the first contact is preselected, and an empty list
// leaves the box without a selection.
void FillKontakte(QComboBox* box, const std::vector<TOEXExportDaten::TKontakt>& kontakte) {
  box->clear();
  for (const auto& k : kontakte) box->addItem(Q(k.Anzeige), Q(std::string(k.ID)));
  if (box->count() > 0) box->setCurrentIndex(0);
}

// Without a selection (index -1, as in an empty box) the result is a default TUID; otherwise the
// text stored by FillKontakte is turned back into a key.
TUID Gewaehlt(QComboBox* box) {
  return box->currentIndex() < 0 ? TUID() : TUID(box->currentData().toString().toStdString());
}

}  // namespace

// Only builds and connects the controls; the data comes later with Laden, so the caller can still
// set keys and hide fields in between.
TFormOEXExport::TFormOEXExport(TDMMain& dm, db::TTransaction& t, QWidget* parent)
    : QDialog(parent), daten_(std::make_unique<TOEXExportDaten>(dm, t)) {
  setObjectName("FormOEXExport");
  setWindowTitle(Q(_("el. Bestellung (OEX)")));
  // Both callbacks capture this, which holds because the data object is a member and is called on
  // behalf of this dialog.
  daten_->ShowError = [this](const std::string& text) { MessageDlg(Q(text), TMsgDlgType::mtError, mbOK, this); };
  // the order leaves through the server only after the user saw it
  daten_->Bestaetigen = [this](const TMailMessage& m) {
    return MessageDlg(Q(MailVorschau(m)), TMsgDlgType::mtConfirmation, mbYes | mbNo, this) == mrYes;
  };
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  EditBestellnummer = new QLineEdit(this);
  EditBestellnummer->setObjectName("EditBestellnummer");
  top->addRow(Q(_("Bestellnummer:")), EditBestellnummer);
  layout->addLayout(top);

  auto* output = new QGroupBox(Q(_("Ausgabe")), this);
  output->setObjectName("RadioGroupOutput");
  auto* ol = new QHBoxLayout(output);
  RadioMail = new QRadioButton(Q(_("E-Mail")), output);
  RadioDatei = new QRadioButton(Q(_("Datei")), output);
  // Checked before the toggled signal is connected further down, so the panels do not follow it
  // yet; PanelFile is hidden by hand to match.
  RadioMail->setChecked(true);
  ol->addWidget(RadioMail);
  ol->addWidget(RadioDatei);
  layout->addWidget(output);

  PanelMail = new QWidget(this);
  PanelMail->setObjectName("PanelMail");
  auto* ml = new QHBoxLayout(PanelMail);
  ml->setContentsMargins(0, 0, 0, 0);
  LabelMail = new QLabel(Q(_("E-Mail Adresse des Lieferanten:")), PanelMail);
  ComboBoxEMail = new QComboBox(PanelMail);
  ComboBoxEMail->setObjectName("ComboBoxEMail");
  // Editable, so an address missing from the list can be typed; accept therefore reads the current
  // text and not the selected entry.
  ComboBoxEMail->setEditable(true);
  ml->addWidget(LabelMail);
  ml->addWidget(ComboBoxEMail, 1);
  layout->addWidget(PanelMail);

  PanelFile = new QWidget(this);
  PanelFile->setObjectName("PanelFile");
  auto* fl = new QHBoxLayout(PanelFile);
  fl->setContentsMargins(0, 0, 0, 0);
  fl->addWidget(new QLabel(Q(_("Ausgabeverzeichnis:")), PanelFile));
  EditDir = new QLineEdit(Q(TqvoConfig::GetSpecialFolderPath(CSIDL_PERSONAL)), PanelFile);
  EditDir->setObjectName("EditDir");
  fl->addWidget(EditDir, 1);
  auto* choose = new QPushButton(QStringLiteral("..."), PanelFile);
  fl->addWidget(choose);
  PanelFile->hide();
  layout->addWidget(PanelFile);

  auto* pages = new QTabWidget(this);
  // The memo and the box come in as references to pointers, so each call sets the dialog's own
  // members. The captions are translated in here, which is why the callers pass plain German
  // texts.
  auto page = [&](const char* caption, const char* text, QPlainTextEdit*& memo, const char* memoName,
                  QComboBox*& contacts, const char* comboName) {
    auto* w = new QWidget(pages);
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel(Q(_(text)), w));
    memo = new QPlainTextEdit(w);
    memo->setObjectName(memoName);
    memo->setReadOnly(true);
    l->addWidget(memo);
    l->addWidget(new QLabel(Q(_("Ansprechpartner:")), w));
    contacts = new QComboBox(w);
    contacts->setObjectName(comboName);
    l->addWidget(contacts);
    pages->addTab(w, Q(_(caption)));
  };
  page("Auftraggeber/Rechnungsempfänger", "Entspricht der Eigenen Adresse (Mandantenadresse):", MemoAuftraggeber,
       "MemoAuftraggeber", ComboBoxKontakteAuftraggeber, "ComboBoxKontakteAuftraggeber");
  page("Lieferanschrift", "Entspricht der Lieferanschrift des Kunden:", MemoLieferanschrift, "MemoLieferanschrift",
       ComboBoxKontakteKunde, "ComboBoxKontakteKunde");
  auto* optionen = new QWidget(pages);
  auto* opl = new QVBoxLayout(optionen);
  opl->addWidget(new QLabel(Q(_("Wunschliefertermin (unverbindlich):")), optionen));
  auto* dl = new QHBoxLayout;
  DateWunschtermin = new QDateEdit(optionen);
  DateWunschtermin->setObjectName("DateWunschtermin");
  DateWunschtermin->setCalendarPopup(true);
  // Qt shows the special text only while the date equals the minimum. The minimum, the starting
  // date, the X button and Datum must therefore all keep using kOhne, or "ohne" would turn into a
  // real date.
  DateWunschtermin->setMinimumDate(kOhne);
  DateWunschtermin->setSpecialValueText(Q(_("ohne")));
  DateWunschtermin->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  DateWunschtermin->setDate(kOhne);
  auto* clear = new QPushButton(QStringLiteral("X"), optionen);
  clear->setObjectName("ButtonOhne");
  clear->setToolTip(Q(_("Wunschtermin entfernen")));
  dl->addWidget(DateWunschtermin, 1);
  dl->addWidget(clear);
  opl->addLayout(dl);
  opl->addWidget(new QLabel(Q(_("Vortext (aus Vorgangsdaten):")), optionen));
  MemoVortext = new QPlainTextEdit(optionen);
  MemoVortext->setObjectName("MemoVortext");
  opl->addWidget(MemoVortext);
  pages->addTab(optionen, Q(_("Optionen")));
  layout->addWidget(pages, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(Q(_("OK")));
  buttons->button(QDialogButtonBox::Cancel)->setText(Q(_("Abbrechen")));
  layout->addWidget(buttons);
  // The slot is virtual, so OK ends up in TFormOEXExport::accept below, which decides whether the
  // dialog may close.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Watching one button is enough: the two share a parent and exclude each other, so choosing
  // "Datei" also toggles "E-Mail".
  connect(RadioMail, &QRadioButton::toggled, this, [this](bool mail) {
    PanelMail->setVisible(mail);
    PanelFile->setVisible(!mail);
  });
  connect(choose, &QPushButton::clicked, this, [this] {
    const QString dir = QFileDialog::getExistingDirectory(this, Q(_("Ausgabeverzeichnis wählen")), EditDir->text());
    // A cancelled folder choice returns an empty string and must not wipe the folder already
    // entered.
    if (!dir.isEmpty()) EditDir->setText(dir);
  });
  connect(clear, &QPushButton::clicked, this, [this] { DateWunschtermin->setDate(kOhne); });
  resize(560, 520);
}

TFormOEXExport::~TFormOEXExport() = default;

// The order number goes from its field into the data object before Load runs, so a number set by
// the caller has to be in the field by then. Exceptions pass through to Run.
void TFormOEXExport::Laden() {
  TWaitCursorGuard wait;
  daten_->Bestellnummer = EditBestellnummer->text().toStdString();
  daten_->Load();
  MemoAuftraggeber->setPlainText(Q(daten_->MemoAuftraggeber));
  MemoLieferanschrift->setPlainText(Q(daten_->MemoLieferanschrift));
  MemoVortext->setPlainText(Q(daten_->MemoVortext));
  FillKontakte(ComboBoxKontakteAuftraggeber, daten_->KontakteAuftraggeber);
  FillKontakte(ComboBoxKontakteKunde, daten_->KontakteKunde);
  const TDateTime d = daten_->Liefertermin;
  // Value 0 means the data has no delivery date; the picker then keeps the "ohne" it got in the
  // constructor.
  if (d.Value() != 0) {
    int y, m, dd;
    d.DecodeDate(y, m, dd);
    DateWunschtermin->setDate(QDate(y, m, dd));
  }
}

// Replaces the plain closing by OK: the controls are copied into a TAusgabe, the export runs, and
// the base class closes the dialog only if nothing was thrown.
void TFormOEXExport::accept() {
  TOEXExportDaten::TAusgabe a;
  a.Mail = RadioMail->isChecked();
  a.Ordner = EditDir->text().toStdString();
  // the document's dialog has no mail field
  a.LieferantEMail = LabelMail->isHidden() ? std::string() : ComboBoxEMail->currentText().toStdString();
  a.Wunschtermin = Datum(DateWunschtermin->date());
  a.Bestellnummer = EditBestellnummer->text().toStdString();
  a.KontaktAuftraggeber = Gewaehlt(ComboBoxKontakteAuftraggeber);
  a.KontaktKunde = Gewaehlt(ComboBoxKontakteKunde);
  try {
    // Lives inside the try block so that the wait cursor has ended before either the error or the
    // summary is shown.
    TWaitCursorGuard wait;
    Zusammenfassung = daten_->Ausfuehren(a);
  } catch (const std::exception& e) {
    // the dialog stays open
    ShowException(e, this);
    return;
  }
  if (!Zusammenfassung.empty()) MessageDlg(Q(Zusammenfassung), TMsgDlgType::mtInformation, mbOK, this);
  QDialog::accept();
}

namespace {

// Loading comes before exec, so a failure there means the dialog never appears; its message is
// attached to the parent window because the form itself is not visible.
void Run(TFormOEXExport& form) {
  try {
    form.Laden();
  } catch (const std::exception& e) {
    // an error while the dialog is being shown ends it
    ShowException(e, form.parentWidget());
    return;
  }
  form.exec();
}

}  // namespace

void ShowOEXExport(QWidget* parent, TDMMain& dm, const std::string& vorgangID, db::TTransaction& t) {
  TFormOEXExport form(dm, t, parent);
  // An explicit hide is what accept looks for with isHidden: it then passes an empty mail address.
  // Hiding only the surrounding panel, as the file output does, leaves isHidden false for the
  // label.
  form.LabelMail->hide();
  form.ComboBoxEMail->hide();
  // Takes at most 30 characters of the key; shorter keys stay as they are.
  form.Daten().VorgangID = vorgangID.substr(0, 30);
  Run(form);
}

void ShowOEXExportMail(QWidget* parent, TDMMain& dm, const std::string& blID, db::TTransaction& t,
                       const std::string& bestellnummer) {
  TFormOEXExport form(dm, t, parent);
  form.Daten().BLID = blID.substr(0, 30);
  form.EditBestellnummer->setText(Q(bestellnummer));
  try {
    // Needs the key set just above. If it throws, the function ends before the dialog is loaded or
    // shown.
    form.Daten().FillEMail(form.Daten().BLID);
  } catch (const std::exception& e) {
    ShowException(e, parent);
    return;
  }
  for (const auto& m : form.Daten().EMails) form.ComboBoxEMail->addItem(Q(m));
  // With no addresses the box stays empty, and the user can still type one.
  if (form.ComboBoxEMail->count() > 0) form.ComboBoxEMail->setCurrentIndex(0);
  Run(form);
}

void RegisterOEXExport() {
  SharedSlots().ShowOEXExport = [](const std::string& vorgangID, db::TTransaction& t) {
    // DMMain is looked up at each call, not at registration, so the slots may be filled before the
    // module exists; without it the call does nothing.
    if (DMMain) ShowOEXExport(QApplication::activeWindow(), *DMMain, vorgangID, t);
  };
  SalesMasterdataUiSlots().Bestellwesen.ShowOEXExportMail = [](QWidget* owner, TDMBL& bl, const std::string& blID,
                                                        const std::string& bestellnummer) {
    if (!DMMain) return;
    db::TTransaction& t = bl.IBT;
    // The export works in the purchasing module's own transaction, which is started only if it is
    // idle. Nothing here commits it or rolls it back.
    if (!t.Active()) t.Start();
    ShowOEXExportMail(owner, *DMMain, blID, t, bestellnummer);
  };
}

}  // namespace kelmoria
