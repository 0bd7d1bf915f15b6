/*
 * Runs the first-run wizard, whose five pages take the dealer's address, an employee with a login
 * and the default currency. The constructor makes the list models, builds the pages, hands them to
 * the base class and fills them with defaults and the data of an older file, if there is one.
 * TFormWizzard calls LeavingStep before it moves; going forward runs CheckStep, whose exception
 * keeps the page open. On the last step Speichern passes the result of Eingaben to Anlegen and
 * then lets FImport store the suppliers.
 */
#include "UnitErstanmeldungWizzard.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "TranslateWidgets.h"
#include "Translation.h"
#include "UnitBenutzerkonto.h"
#include "UnitChoiceModel.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitLogin.h"
#include "UnitOptionen.h"
#include "UnitSalesShellHooks.h"
#include "UnitSalesStartUp.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {

// ---- the wizard ------------------------------------------------------------------------------

namespace {

// The limit also cuts text set by code, not just typing: an imported postcode longer than five
// characters is shortened in EditPLZ.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  return e;
}

// The combo has to be editable before lineEdit() is used, since a fixed list has none and returns
// null. NoInsert keeps typed text out of the model; it is read back with currentText() instead.
QComboBox* FreeCombo(QWidget* parent, const char* name, TChoiceModel* model, int maxLength) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setModel(model);
  c->lineEdit()->setMaxLength(maxLength);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

// Each list entry is translated by itself and becomes one line of the memo. Neighbouring literals
// without a comma between them are one entry, so a comma added or removed changes both the line
// breaks and the texts looked up.
void SetMemo(QPlainTextEdit* memo, std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << TranslateQ(QString::fromUtf8(l));
  memo->setPlainText(out.join(QLatin1Char('\n')));
}

// Rows of label and field, two pairs per row.
void AddFields(QGridLayout* grid, int& row, std::initializer_list<std::pair<const char*, QWidget*>> fields,
               bool pairs = true) {
  // Labels go to columns 0 and 2, each field to the column on its right. Seven fields starting at
  // row 0 fill rows 0 to 2 and the left half of row 3.
  int col = 0;
  for (const auto& [caption, field] : fields) {
    auto* label = new QLabel(QString::fromUtf8(caption), field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, col);
    grid->addWidget(field, row, col + 1);
    col += 2;
    if (!pairs || col >= 4) {
      col = 0;
      ++row;
    }
  }
  // A half-filled last row is counted too, so row names the next free one: 4 after seven fields.
  if (col) ++row;
}

// Finds the label through the buddy that AddFields set, so it has to run after AddFields on the
// same grid. A field without such a label is passed over without an error.
void Bold(QGridLayout* grid, QWidget* field) {
  // required fields are written bold
  for (int i = 0; i < grid->count(); ++i)
    if (auto* l = qobject_cast<QLabel*>(grid->itemAt(i)->widget()); l && l->buddy() == field) {
      QFont f = l->font();
      f.setBold(true);
      l->setFont(f);
    }
}

void Raise(const char* message) { throw std::runtime_error(_(message)); }

}  // namespace

// The order matters: BuildPages gives the combos their models, SetPages needs the finished Panel
// array, and FormCreate writes into the fields. The InitSteps override is reached from FormCreate
// because this constructor's body is already running; a call from the base constructor would miss
// it.
TFormErstanmeldungWizzard::TFormErstanmeldungWizzard(TDMMain& DM, bool PlanungsModus, QWidget* Owner)
    : TFormWizzard(Owner), FDM(DM), FPlanungsModus(PlanungsModus) {
  // FImport is still null here. The lambda fetches the pointer only when it runs, after FormCreate
  // has made the reader, and the wizard keeps ownership of it.
  Anlegen = [this](const TErstanmeldung& Daten) { AnlegenMandant(FDM, Daten, FImport.get()); };
  setObjectName(QStringLiteral("FormErstanmeldungWizzard"));
  setWindowTitle(QStringLiteral("Erstanmeldung"));
  FAnreden = new TChoiceModel(this);
  FKAnreden = new TChoiceModel(this);
  FTitel = new TChoiceModel(this);
  FKTitel = new TChoiceModel(this);
  FWaehrungen = new TChoiceModel(this);
  BuildPages();
  SetPages({Panel, Panel + 5});
  FormCreate();
}

TFormErstanmeldungWizzard::~TFormErstanmeldungWizzard() {
  // FormDestroy
  FImport.reset();
}

void TFormErstanmeldungWizzard::BuildPages() {
  auto* area = StepArea();
  auto* areaLayout = static_cast<QGridLayout*>(area->layout());
  for (int i = 0; i < 5; ++i) {
    Panel[i] = new QFrame(area);
    Panel[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
    auto* v = new QVBoxLayout(Panel[i]);
    v->setContentsMargins(12, 12, 12, 8);
    Memo[i] = new QPlainTextEdit(Panel[i]);
    Memo[i]->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
    Memo[i]->setReadOnly(true);
    Memo[i]->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo[i]->setFixedHeight(i == 0 || i == 4 ? 120 : 66);
    v->addWidget(Memo[i]);
    areaLayout->addWidget(Panel[i], 0, 0);
  }
  SetMemo(Memo[0], {"Willkommen bei der Erstanmeldung zu Kelmoria. ",
                 "Dieser Assistent wird Sie Schritt für Schritt durch die Anmeldung bei Kelmoria führen. Folgen Sie "
                 "einfach den ",
                 "Anweisungen auf dem Bildschirm.",
                 "Um mit der Anmeldung zu beginnen, klicken Sie auf \"weiter\"."});
  SetMemo(Memo[1], {"Geben Sie hier Ihre Adresse (die eigene Adresse) ein. Fett geschriebene Felder müssen ausgefüllt "
                 "werden.",
                 "Bis auf das Feld Adressnummer können diese Eingaben später im Programm unter dem Menüpunkt Adressen "
                 "geändert ",
                 "werden. Außerdem können dort mehrere Anschriften sowie Kontakte hinterlegt werden."});
  SetMemo(Memo[2], {"Geben Sie hier die Anschrift eines Mitarbeiters ein. Dieser Anschrift muss ein Benutzerkonto "
                 "zugewiesen werden. Mit ",
                 "dem Benutzerkonto kann man sich anschließend bei Kelmoria sales anmelden.",
                 "Diese Eingaben können später im Programm unter dem Menüpunkt Adressen/Kontakte geändert werden."});
  SetMemo(Memo[3], {"Geben Sie hier die Standardwährung für Kelmoria sales ein. Diese Währung wird außerdem Ihrer "
                 "Adresse zugewiesen."});
  SetMemo(Memo[4], {"Klicken Sie auf \"weiter\", um Ihre Adresse in Kelmoria sales zu registrieren.",
                 "Anschließend können Sie sich mit dem zuvor eingegebenen Benutzernamen und dem dazugehörenden "
                 "Passwort am ",
                 "Programm anmelden.",
                 "Um Ihre Adressdaten zu ändern, klicken Sie nach der Anmeldung auf den Schalter \"Adressen\"."});
  for (int i : {0, 4}) static_cast<QVBoxLayout*>(Panel[i]->layout())->addStretch();

  // step 2: own address
  auto* v2 = static_cast<QVBoxLayout*>(Panel[1]->layout());
  GroupBoxAdresskopf = new QGroupBox(QStringLiteral("Adresskopf"), Panel[1]);
  GroupBoxAdresskopf->setObjectName(QStringLiteral("GroupBoxAdresskopf"));
  auto* g1 = new QGridLayout(GroupBoxAdresskopf);
  EditAdressnummer = Edit(GroupBoxAdresskopf, "EditAdressnummer", 50);
  EditMatchcode = Edit(GroupBoxAdresskopf, "EditMatchcode", 30);
  // textEdited reports typing only, so the setText below doesn't call the handler again, and code
  // that sets the match code must write capitals itself. setText moves the cursor to the end, so a
  // letter typed in the middle needs the old position put back.
  connect(EditMatchcode, &QLineEdit::textEdited, EditMatchcode, [this](const QString& t) {
    const int pos = EditMatchcode->cursorPosition();
    EditMatchcode->setText(t.toUpper());
    EditMatchcode->setCursorPosition(pos);
  });
  int r = 0;
  AddFields(g1, r, {{"Adressnummer:", EditAdressnummer}, {"Matchcode:", EditMatchcode}});
  Bold(g1, EditAdressnummer);
  Bold(g1, EditMatchcode);
  v2->addWidget(GroupBoxAdresskopf);

  GroupBoxAnschrift = new QGroupBox(QStringLiteral("Anschrift"), Panel[1]);
  GroupBoxAnschrift->setObjectName(QStringLiteral("GroupBoxAnschrift"));
  auto* g2 = new QGridLayout(GroupBoxAnschrift);
  auto* a = GroupBoxAnschrift;
  ComboBoxAnrede = FreeCombo(a, "ComboBoxAnrede", FAnreden, 15);
  ComboBoxTitel = FreeCombo(a, "ComboBoxTitel", FTitel, 15);
  EditName1 = Edit(a, "EditName1", 50);
  EditName2 = Edit(a, "EditName2", 50);
  EditName3 = Edit(a, "EditName3", 50);
  EditStrasse = Edit(a, "EditStrasse", 50);
  EditPLZ = Edit(a, "EditPLZ", 5);
  EditOrt = Edit(a, "EditOrt", 30);
  EditLand = Edit(a, "EditLand", 30);
  EditPostfach = Edit(a, "EditPostfach", 20);
  EditTelefon1 = Edit(a, "EditTelefon1", 20);
  EditTelefon2 = Edit(a, "EditTelefon2", 20);
  EditMobilfunk = Edit(a, "EditMobilfunk", 20);
  EditFax = Edit(a, "EditFax", 20);
  EditEMail1 = Edit(a, "EditEMail1", 100);
  EditEMail2 = Edit(a, "EditEMail2", 100);
  r = 0;
  AddFields(g2, r,
            {{"Anrede:", ComboBoxAnrede}, {"Titel:", ComboBoxTitel}, {"Name 1:", EditName1}, {"Name 2:", EditName2},
             {"Name 3:", EditName3}, {"Straße:", EditStrasse}, {"PLZ:", EditPLZ}, {"Ort:", EditOrt},
             {"Land:", EditLand}, {"Postfach:", EditPostfach}, {"Telefon 1:", EditTelefon1},
             {"Telefon 2:", EditTelefon2}, {"Mobilfunk:", EditMobilfunk}, {"Fax:", EditFax},
             {"E-Mail 1:", EditEMail1}, {"E-Mail 2:", EditEMail2}});
  // The bold labels mirror the fields CheckStep demands for step 2, together with the two in the
  // group above. A change to one list needs the same change in the other.
  for (QWidget* w : {static_cast<QWidget*>(ComboBoxAnrede), static_cast<QWidget*>(EditName1),
                     static_cast<QWidget*>(EditPLZ), static_cast<QWidget*>(EditOrt), static_cast<QWidget*>(EditLand)})
    Bold(g2, w);
  v2->addWidget(GroupBoxAnschrift);
  v2->addStretch();

  // step 3: employee and account
  auto* v3 = static_cast<QVBoxLayout*>(Panel[2]->layout());
  GroupBoxKontakt = new QGroupBox(QStringLiteral("Kontakt/Anschrift"), Panel[2]);
  GroupBoxKontakt->setObjectName(QStringLiteral("GroupBoxKontakt"));
  auto* g3 = new QGridLayout(GroupBoxKontakt);
  auto* k = GroupBoxKontakt;
  ComboBoxKAnrede = FreeCombo(k, "ComboBoxKAnrede", FKAnreden, 15);
  ComboBoxKTitel = FreeCombo(k, "ComboBoxKTitel", FKTitel, 15);
  EditKName = Edit(k, "EditKName", 50);
  EditKVorname = Edit(k, "EditKVorname", 50);
  EditKTelefon = Edit(k, "EditKTelefon", 20);
  EditKMobilfunk = Edit(k, "EditKMobilfunk", 20);
  EditKEMail = Edit(k, "EditKEMail", 100);
  r = 0;
  AddFields(g3, r,
            {{"Anrede:", ComboBoxKAnrede}, {"Titel:", ComboBoxKTitel}, {"Name:", EditKName},
             {"Vorname:", EditKVorname}, {"Telefon:", EditKTelefon}, {"Mobilfunk:", EditKMobilfunk},
             {"E-Mail:", EditKEMail}});
  Bold(g3, ComboBoxKAnrede);
  Bold(g3, EditKName);
  v3->addWidget(GroupBoxKontakt);

  GroupBoxKonto = new QGroupBox(QStringLiteral("Kontoinformationen"), Panel[2]);
  GroupBoxKonto->setObjectName(QStringLiteral("GroupBoxKonto"));
  auto* g4 = new QGridLayout(GroupBoxKonto);
  EditBenutzername = Edit(GroupBoxKonto, "EditBenutzername", 15);
  EditKuerzel = Edit(GroupBoxKonto, "EditKuerzel", 4);
  EditPasswort = Edit(GroupBoxKonto, "EditPasswort", 15);
  EditPasswort2 = Edit(GroupBoxKonto, "EditPasswort2", 15);
  for (QLineEdit* e : {EditPasswort, EditPasswort2}) {
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  }
  r = 0;
  AddFields(g4, r,
            {{"Benutzername:", EditBenutzername}, {"Benutzerkürzel:", EditKuerzel}, {"Passwort:", EditPasswort},
             {"Passwortbestätigung:", EditPasswort2}});
  for (QWidget* w : {EditBenutzername, EditKuerzel, EditPasswort, EditPasswort2}) Bold(g4, w);
  v3->addWidget(GroupBoxKonto);
  v3->addStretch();

  // step 4: currency
  auto* v4 = static_cast<QVBoxLayout*>(Panel[3]->layout());
  auto* row4 = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Währung:"), Panel[3]);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  ComboBoxWaehrung = new QComboBox(Panel[3]);
  ComboBoxWaehrung->setObjectName(QStringLiteral("ComboBoxWaehrung"));
  ComboBoxWaehrung->setModel(FWaehrungen);
  ComboBoxWaehrung->setMinimumWidth(200);
  label->setBuddy(ComboBoxWaehrung);
  SpeedButton2 = new QToolButton(Panel[3]);
  SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
  SpeedButton2->setText(QStringLiteral("..."));
  row4->addWidget(label);
  row4->addWidget(ComboBoxWaehrung);
  row4->addWidget(SpeedButton2);
  row4->addStretch();
  v4->addLayout(row4);
  v4->addStretch();
  connect(SpeedButton2, &QToolButton::clicked, this, [this] {
    try {
      SpeedButton2Click();
    } catch (const std::exception& e) {
      ShowException(e, this);
    }
  });
}

// The base FormCreate hides the pages and sets the step titles, so page 1 is shown after it.
// Defaults come first, then the older file's data, then fallbacks for what is still open.
void TFormErstanmeldungWizzard::FormCreate() {
  TFormWizzard::FormCreate();
  Panel[0]->show();

  FDM.Lookups().FillAnredeCombo(FAnreden);
  FDM.Lookups().FillAnredeCombo(FKAnreden);
  FDM.Lookups().FillTitelCombo(FTitel);
  FDM.Lookups().FillTitelCombo(FKTitel);
  FillWaehrung();

  EditAdressnummer->setText(QString::fromStdString(FDM.GetNextAdressnummer(adMandant)));

  // The two groups are hidden in this mode, yet their fields are still checked and read, so the
  // account is filled in here, cut to the field widths. An account named "planung" would get the
  // short form "PLAN".
  if (FPlanungsModus) {
    const QString account = QString::fromStdString(PlanungsAccount());
    EditBenutzername->setText(account.left(15));
    EditPasswort->setText(account.left(15));
    EditPasswort2->setText(account.left(15));
    EditKuerzel->setText(account.left(4).toUpper());
    GroupBoxKonto->hide();
    GroupBoxAdresskopf->hide();
  }
  // Clearing the index also empties the edit line, so the default text has to come second. It then
  // counts as typed text and needn't be an entry of the list.
  ComboBoxAnrede->setCurrentIndex(-1);
  ComboBoxAnrede->setEditText(TranslateQ(QStringLiteral("Firma")));
  ComboBoxKAnrede->setCurrentIndex(-1);
  ComboBoxKAnrede->setEditText(TranslateQ(QStringLiteral("Herr")));
  ComboBoxTitel->setCurrentIndex(-1);
  ComboBoxTitel->setEditText(QString());
  ComboBoxKTitel->setCurrentIndex(-1);
  ComboBoxKTitel->setEditText(QString());

  // A reader registered in the slot takes precedence over the default one. It is needed even when
  // no older file exists, because the code below reads Adresse() and Speichern calls
  // AdressenSpeichern() in any case.
  FImport = SalesCoreSlots().DMImportqvo ? SalesCoreSlots().DMImportqvo(FDM) : std::make_unique<TDMImportqvoOrte>(FDM);
  const std::string legacy = qvoConfig ? qvoConfig->DefaultqvoFile() : std::string();
  // a damaged older file must not stop the first run: the fields stay empty
  if (!legacy.empty() && QFileInfo(QString::fromStdString(legacy)).isFile()) {
    try {
      FImport->ReadProjektdaten(legacy);
    } catch (const std::exception& e) {
      MessageDlg(QString::fromStdString(e.what()), TMsgDlgType::mtWarning, mbOK, this);
    }
  }
  // One record serves both pages: phone, mobile and e-mail go to the company and to the employee.
  // An empty text clears its field, which is why the country fallback stands further down.
  const TImportqvoAdresse& d = FImport->Adresse();
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  EditMatchcode->setText(q(d.Name1).toUpper().left(30));
  EditName1->setText(q(d.Name1));
  EditName2->setText(q(d.Name2));
  EditTelefon1->setText(q(d.Telefon));
  EditMobilfunk->setText(q(d.Mobil));
  EditFax->setText(q(d.Fax));
  EditEMail1->setText(q(d.EMail));
  EditStrasse->setText(q(d.Strasse));
  EditPLZ->setText(q(d.PLZ));
  EditOrt->setText(q(d.Ort));
  EditLand->setText(q(d.Land));
  EditKName->setText(q(d.Kontakt));
  EditKTelefon->setText(q(d.Telefon));
  EditKMobilfunk->setText(q(d.Mobil));
  EditKEMail->setText(q(d.EMail));

  // The first currency is preselected. With an empty list the index is -1, SelectedWaehrungID
  // returns an empty key and step 4 can't be left forwards.
  ComboBoxWaehrung->setCurrentIndex(FWaehrungen->rowCount() > 0 ? 0 : -1);
  if (EditLand->text().trimmed().isEmpty()) EditLand->setText(QLocale().nativeTerritoryName());
}

void TFormErstanmeldungWizzard::FillWaehrung() {
  FDM.Lookups().FillWaehrungCombo(FWaehrungen);
}

std::string TFormErstanmeldungWizzard::GetBenutzername() const { return EditBenutzername->text().toStdString(); }

// Returns the stored key, not the caption shown. The combo and this lookup use the same model, so
// the combo's row is also the model's row; an empty string means nothing is selected.
std::string TFormErstanmeldungWizzard::SelectedWaehrungID() const {
  const int row = ComboBoxWaehrung->currentIndex();
  return row < 0 ? std::string() : FWaehrungen->Value(row).toStdString();
}

// Titles and pages are paired by position, since ShowStep takes the page from the step number.
// Adding a step means changing this list, Panel and the numbers in CheckStep together.
void TFormErstanmeldungWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({TranslateQ(QStringLiteral("Erstanmeldung")), TranslateQ(QStringLiteral("eigene Adresse")),
                                TranslateQ(QStringLiteral("Zugangsdaten")), TranslateQ(QStringLiteral("Währung")),
                                TranslateQ(QStringLiteral("Fertigstellen"))});
}

// Checks the page being left and throws at the first field that fails, in the order written. Steps
// count from 1; the first and the last have no input and pass.
void TFormErstanmeldungWizzard::CheckStep(int Step) {
  if (Step == 2) {
    // The match code field is hidden in this mode, so it is derived again from Name 1 at each
    // forward move: "Muster Bau" becomes "MUSTER BAU".
    if (FPlanungsModus) EditMatchcode->setText(EditName1->text().left(29).toUpper());
    if (EditAdressnummer->text().isEmpty()) Raise("Feld Adressnummer muss einen Wert haben.");
    if (EditMatchcode->text().isEmpty()) Raise("Feld Matchcode muss einen Wert haben.");
    if (ComboBoxAnrede->currentText().isEmpty()) Raise("Feld Anrede muss einen Wert haben.");
    if (EditName1->text().isEmpty()) Raise("Feld Name muss einen Wert haben.");
    if (EditPLZ->text().isEmpty()) Raise("Feld PLZ muss einen Wert haben.");
    if (EditOrt->text().isEmpty()) Raise("Feld Ort muss einen Wert haben.");
    if (EditLand->text().isEmpty()) Raise("Feld Land muss einen Wert haben.");
  } else if (Step == 3) {
    if (ComboBoxKAnrede->currentText().isEmpty()) Raise("Feld Anrede muss einen Wert haben.");
    if (EditKName->text().isEmpty()) Raise("Feld Name muss einen Wert haben.");
    if (EditBenutzername->text().isEmpty()) Raise("Feld Benutzername muss einen Wert haben.");
    if (EditKuerzel->text().isEmpty()) Raise("Feld Benutzerkürzel muss einen Wert haben.");
    if (EditPasswort->text().isEmpty()) Raise("Feld Passwort muss einen Wert haben.");
    if (EditPasswort->text() != EditPasswort2->text())
      Raise("Feld Passwort und Passwortbestätigung haben unterschiedliche Werte.");
    // one account per login name: say so here rather than at the end
    db::TTransaction check(&FDM.IBDatabase1, {db::TIsolation::ReadCommitted, false, 0, true});
    // No result of CheckKontoNameFrei is used, so a refusal has to come as an exception, which
    // skips the Commit and holds the wizard on step 3. The transaction covers this check alone.
    check.Start();
    CheckKontoNameFrei(check, GetBenutzername());
    check.Commit();
  } else if (Step == 4) {
    if (SelectedWaehrungID().empty()) Raise("Feld Währung muss einen Wert haben.");
  }
}

// Going back is unchecked, so half-filled pages can be left that way. Forward moves go one step at
// a time, so on the last step the pages 2 to 4 have each passed after their latest change. Saving
// comes before the base class closes the dialog; an exception leaves it open.
void TFormErstanmeldungWizzard::LeavingStep(int step, bool forward) {
  if (!forward) return;
  CheckStep(step);
  if (FrameWizzardSteps1->IsLastStep()) Speichern();
}

TErstanmeldung TFormErstanmeldungWizzard::Eingaben() const {
  auto t = [](const QString& s) { return s.toStdString(); };
  TErstanmeldung d;
  d.Adressnummer = t(EditAdressnummer->text());
  d.Matchcode = t(EditMatchcode->text());
  d.Anrede = t(ComboBoxAnrede->currentText());
  d.Titel = t(ComboBoxTitel->currentText());
  d.Name1 = t(EditName1->text());
  d.Name2 = t(EditName2->text());
  d.Name3 = t(EditName3->text());
  d.Strasse = t(EditStrasse->text());
  d.PLZ = t(EditPLZ->text());
  d.Ort = t(EditOrt->text());
  d.Land = t(EditLand->text());
  d.Postfach = t(EditPostfach->text());
  d.Telefon1 = t(EditTelefon1->text());
  d.Telefon2 = t(EditTelefon2->text());
  d.Mobilfunk = t(EditMobilfunk->text());
  d.Fax = t(EditFax->text());
  d.EMail1 = t(EditEMail1->text());
  d.EMail2 = t(EditEMail2->text());
  d.KAnrede = t(ComboBoxKAnrede->currentText());
  d.KTitel = t(ComboBoxKTitel->currentText());
  d.KName = t(EditKName->text());
  d.KVorname = t(EditKVorname->text());
  d.KTelefon = t(EditKTelefon->text());
  d.KMobilfunk = t(EditKMobilfunk->text());
  d.KEMail = t(EditKEMail->text());
  d.Benutzername = GetBenutzername();
  d.Kuerzel = t(EditKuerzel->text());
  d.Passwort = t(EditPasswort->text());
  d.WaehrungID = SelectedWaehrungID();
  return d;
}

// A failure in creating the tenant is reported and passed on, so the wizard stays on its last
// step. A failure in storing the suppliers is only reported: the dialog still closes with mrOk,
// because another try would call Anlegen a second time.
void TFormErstanmeldungWizzard::Speichern() {
  TWaitCursorGuard wait;
  try {
    Anlegen(Eingaben());
  } catch (...) {
    // This box names the task that failed; the button's handler in TFormWizzard then shows the
    // cause in a second one. The bare throw keeps the type, so an EWarnung still appears as a
    // warning.
    MessageDlg(TranslateQ(QStringLiteral("Fehler beim Anlegen der Adresse!")), TMsgDlgType::mtError, mbOK, this);
    throw;
  }
  // the tenant stands; the suppliers of the older file are only missing
  try {
    FImport->AdressenSpeichern();
  } catch (const std::exception& e) {
    MessageDlg(TranslateQ(QStringLiteral("Die Lieferanten der Planungsdatei konnten nicht gespeichert werden:")) +
                   QStringLiteral("\n") + QString::fromStdString(e.what()),
               TMsgDlgType::mtError, mbOK, this);
  }
}

// The options window may have changed the currencies, so the list is read again. If no entry is
// selected afterwards, the first is taken, as at the start.
void TFormErstanmeldungWizzard::SpeedButton2Click() {
  TUID key;
  // above the wizard, which is modal itself
  ShowOptionen(FDM, this, 1, key);
  FillWaehrung();
  if (ComboBoxWaehrung->currentIndex() < 0 && FWaehrungen->rowCount() > 0) ComboBoxWaehrung->setCurrentIndex(0);
}

// ---- registration ----------------------------------------------------------------------

void RegisterErstanmeldungWizzard() {
  // DMMain is tested at each call, not on registration. UserName is written only after mrOk, so a
  // cancelled run leaves the caller's value as it was. The fields can be read after exec because
  // the wizard lives until the lambda returns.
  SalesCoreUiSlots().ErstanmeldungWizzard = [](QWidget* Owner, std::string& UserName) {
    if (!DMMain) return false;
    TFormErstanmeldungWizzard wizard(*DMMain, false, Owner);
    if (wizard.exec() != mrOk) return false;
    UserName = wizard.GetBenutzername();
    return true;
  };
  // The planning-only variant gives back no user name, as the account comes from
  // PlanungsAccount().
  SalesCoreUiSlots().RunErstanmeldungWizzard = [](QWidget* Owner) {
    if (!DMMain) return false;
    TFormErstanmeldungWizzard wizard(*DMMain, true, Owner);
    return wizard.exec() == mrOk;
  };
}

}  // namespace kelmoria
