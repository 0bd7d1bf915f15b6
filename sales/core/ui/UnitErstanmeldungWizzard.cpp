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

namespace kelmoria {

// ---- the reader of the previous version's file ---------------------------------------

TDMImportqvoOrte::TDMImportqvoOrte(TDMMain& DM)
    : FDM(DM), FTransaction(&DM.IBDatabase1, {db::TIsolation::Concurrency, false}) {}

TUID TDMImportqvoOrte::GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) {
  try {
    if (!FTransaction.Active()) FTransaction.Start();
    // the same postcode and town exist in several countries
    db::TStatement find(&FTransaction,
                        "select ID from T_ADR_ORT where PLZ = :PLZ and ORT = :ORT and coalesce(LAND, '') = :LAND");
    find.Param("PLZ").SetString(PLZ);
    find.Param("ORT").SetString(Ort);
    find.Param("LAND").SetString(Land);
    std::string id;
    if (find.Open()) id = find.Field(0).AsString();
    find.Close();
    if (id.empty()) {
      id = FDM.GetNewID();
      db::TStatement ins(&FTransaction, "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values (:ID, :PLZ, :ORT, :LAND)");
      ins.Param("ID").SetString(id);
      ins.Param("PLZ").SetString(PLZ);
      ins.Param("ORT").SetString(Ort);
      ins.Param("LAND").SetString(Land);
      ins.Execute();
    }
    FTransaction.Commit();
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return TUID(id);
  } catch (const std::exception&) {
    if (FTransaction.Active()) {
      try {
        FTransaction.Rollback();
      } catch (...) {
      }
    }
    return TUID();
  }
}

// ---- the wizard ------------------------------------------------------------------------------

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, int maxLength) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  return e;
}

QComboBox* FreeCombo(QWidget* parent, const char* name, TChoiceModel* model, int maxLength) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setModel(model);
  c->lineEdit()->setMaxLength(maxLength);
  c->setInsertPolicy(QComboBox::NoInsert);
  return c;
}

void SetMemo(QPlainTextEdit* memo, std::initializer_list<const char*> lines) {
  QStringList out;
  for (const char* l : lines) out << TranslateQ(QString::fromUtf8(l));
  memo->setPlainText(out.join(QLatin1Char('\n')));
}

// Rows of label and field, two pairs per row.
void AddFields(QGridLayout* grid, int& row, std::initializer_list<std::pair<const char*, QWidget*>> fields,
               bool pairs = true) {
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
  if (col) ++row;
}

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

void BindText(db::TStatement& st, const char* name, const QString& text) {
  if (text.isEmpty())
    st.Param(name).SetNull();
  else
    st.Param(name).SetString(text.toStdString());
}

}  // namespace

TFormErstanmeldungWizzard::TFormErstanmeldungWizzard(TDMMain& DM, bool PlanungsModus, QWidget* Owner)
    : TFormWizzard(Owner),
      // read committed: the place that GetOrtID commits in its own transaction must be visible here
      IBT(&DM.IBDatabase1, {db::TIsolation::ReadCommitted, false}),
      SQL(&IBT),
      FDM(DM),
      FPlanungsModus(PlanungsModus) {
  setObjectName(QStringLiteral("FormErstanmeldungWizzard"));
  setWindowTitle(QStringLiteral("Erstanmeldung"));
  FAnreden = new TChoiceModel(this);
  FKAnreden = new TChoiceModel(this);
  FTitel = new TChoiceModel(this);
  FKTitel = new TChoiceModel(this);
  FWaehrungen = new TChoiceModel(this);
  BuildPages();
  FormCreate();
}

TFormErstanmeldungWizzard::~TFormErstanmeldungWizzard() {
  // FormDestroy
  SQL.Close();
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
                 "Dieser Assistent wird Sie Schritt für Schritt durch die Anmeldung an Kelmoria führen. Folgen Sie "
                 "Einfach den ",
                 "Anweisungen auf dem Bildschirm.",
                 "Um mit der Anmeldung zu beginnen, klicken Sie auf \"weiter\"."});
  SetMemo(Memo[1], {"Geben Sie hier Ihre Adresse (die eigene Adresse) ein. Fett geschriebene Felder müssen ausgefüllt "
                 "werden.",
                 "Bis auf das Feld Adressnummer können diese Eingaben später im Programm unter dem Menüpunkt Adressen "
                 "geändert ",
                 "werden. Außerdem können dort mehrere Anschriften sowie Kontakte hinterlegt werden."});
  SetMemo(Memo[2], {"Geben Sie hier die Anschrift eines Mitarbeiters ein. Dieser Anschrift muss ein Benutzerkonto "
                 "zugewiesen werden. Mit ",
                 "dem Benutzerkonto kann man sich anschließend an das Kelmoria sales anmelden.",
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

void TFormErstanmeldungWizzard::FormCreate() {
  TFormWizzard::FormCreate();
  Panel[0]->show();
  IBT.SetDatabase(&FDM.IBDatabase1);

  FDM.Lookups().FillAnredeCombo(FAnreden);
  FDM.Lookups().FillAnredeCombo(FKAnreden);
  FDM.Lookups().FillTitelCombo(FTitel);
  FDM.Lookups().FillTitelCombo(FKTitel);
  FillWaehrung();

  EditAdressnummer->setText(QString::fromStdString(FDM.GetNextAdressnummer(adMandant)));

  if (FPlanungsModus) {
    const QString account = QString::fromStdString(PlanungsAccount());
    EditBenutzername->setText(account.left(15));
    EditPasswort->setText(account.left(15));
    EditPasswort2->setText(account.left(15));
    EditKuerzel->setText(account.left(4).toUpper());
    GroupBoxKonto->hide();
    GroupBoxAdresskopf->hide();
  }
  ComboBoxAnrede->setCurrentIndex(-1);
  ComboBoxAnrede->setEditText(TranslateQ(QStringLiteral("Firma")));
  ComboBoxKAnrede->setCurrentIndex(-1);
  ComboBoxKAnrede->setEditText(TranslateQ(QStringLiteral("Herr")));
  ComboBoxTitel->setCurrentIndex(-1);
  ComboBoxTitel->setEditText(QString());
  ComboBoxKTitel->setCurrentIndex(-1);
  ComboBoxKTitel->setEditText(QString());

  FImport = CoreSlots().DMImportqvo ? CoreSlots().DMImportqvo(FDM) : std::make_unique<TDMImportqvoOrte>(FDM);
  const std::string legacy = qvoConfig ? qvoConfig->DefaultqvoFile() : std::string();
  if (!legacy.empty() && QFileInfo(QString::fromStdString(legacy)).isFile()) FImport->ReadProjektdaten(legacy);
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

  ComboBoxWaehrung->setCurrentIndex(FWaehrungen->rowCount() > 0 ? 0 : -1);
  if (EditLand->text().trimmed().isEmpty()) EditLand->setText(QLocale().nativeTerritoryName());
}

void TFormErstanmeldungWizzard::FillWaehrung() {
  FDM.Lookups().FillWaehrungCombo(FWaehrungen);
}

std::string TFormErstanmeldungWizzard::GetBenutzername() const { return EditBenutzername->text().toStdString(); }

std::string TFormErstanmeldungWizzard::SelectedWaehrungID() const {
  const int row = ComboBoxWaehrung->currentIndex();
  return row < 0 ? std::string() : FWaehrungen->Value(row).toStdString();
}

void TFormErstanmeldungWizzard::InitSteps() {
  FrameWizzardSteps1->SetSteps({TranslateQ(QStringLiteral("Erstanmeldung")), TranslateQ(QStringLiteral("eigene Adresse")),
                                TranslateQ(QStringLiteral("Zugangsdaten")), TranslateQ(QStringLiteral("Währung")),
                                TranslateQ(QStringLiteral("Fertigstellen"))});
}

void TFormErstanmeldungWizzard::ShowStep() {
  HideStepPanels();
  const int step = FrameWizzardSteps1->GetCurrentStep();
  if (step >= 1 && step <= 5) Panel[step - 1]->show();
}

void TFormErstanmeldungWizzard::CheckStep(int Step) {
  if (Step == 2) {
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
    check.Start();
    CheckKontoNameFrei(check, GetBenutzername());
    check.Commit();
  } else if (Step == 4) {
    if (SelectedWaehrungID().empty()) Raise("Feld Währung muss einen Wert haben.");
  }
}

void TFormErstanmeldungWizzard::BitBtn2Click() {
  const int step = FrameWizzardSteps1->GetCurrentStep();
  CheckStep(step);
  if (FrameWizzardSteps1->IsLastStep()) Speichern();
  TFormWizzard::BitBtn2Click();
  ShowStep();
}

void TFormErstanmeldungWizzard::BitBtn3Click() {
  TFormWizzard::BitBtn3Click();
  ShowStep();
}

void TFormErstanmeldungWizzard::Speichern() {
  TWaitCursorGuard wait;
  try {
    if (!IBT.Active()) IBT.Start();
    const std::string adrID = FDM.GetNewID();
    const std::string anschriftID = FDM.GetNewID();
    const std::string kontaktID = FDM.GetNewID();
    const std::string kontoID = FDM.GetNewID();

    SQL.SetSQL("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values (:ID, :ADR_TYP, "
               ":ADRESSNUMMER, :MATCHCODE, :GESPERRT)");
    SQL.Param("ID").SetString(adrID);
    SQL.Param("ADR_TYP").SetInt32(adMandant);
    SQL.Param("ADRESSNUMMER").SetString(EditAdressnummer->text().toStdString());
    SQL.Param("MATCHCODE").SetString(EditMatchcode->text().toStdString());
    SQL.Param("GESPERRT").SetString("N");
    SQL.Execute();

    const TUID ortID = FImport->GetOrtID(EditPLZ->text().toStdString(), EditOrt->text().toStdString(),
                                         EditLand->text().toStdString());
    SQL.SetSQL("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, TITEL, NAME1, NAME2, NAME3, STRASSE, LAND_PLZ_ORT,  "
               "POSTFACH, TELEFON1, TELEFON2, MOBILFUNK, FAX, E_MAIL1, E_MAIL2,  RE_ANSCHRIFT, LI_ANSCHRIFT) VALUES "
               "(:ID, :ADR_ID, :ANREDE, :TITEL, :NAME1, :NAME2, :NAME3, :STRASSE,  :LAND_PLZ_ORT, :POSTFACH, "
               ":TELEFON1, :TELEFON2, :MOBILFUNK, :FAX,  :E_MAIL1, :E_MAIL2, :RE_ANSCHRIFT, :LI_ANSCHRIFT)");
    SQL.Param("ID").SetString(anschriftID);
    SQL.Param("ADR_ID").SetString(adrID);
    BindText(SQL, "ANREDE", ComboBoxAnrede->currentText());
    BindText(SQL, "TITEL", ComboBoxTitel->currentText());
    BindText(SQL, "NAME1", EditName1->text());
    BindText(SQL, "NAME2", EditName2->text());
    BindText(SQL, "NAME3", EditName3->text());
    BindText(SQL, "STRASSE", EditStrasse->text());
    BindText(SQL, "LAND_PLZ_ORT", QString::fromStdString(ortID.str()));
    BindText(SQL, "POSTFACH", EditPostfach->text());
    BindText(SQL, "TELEFON1", EditTelefon1->text());
    BindText(SQL, "TELEFON2", EditTelefon2->text());
    BindText(SQL, "MOBILFUNK", EditMobilfunk->text());
    BindText(SQL, "FAX", EditFax->text());
    BindText(SQL, "E_MAIL1", EditEMail1->text());
    BindText(SQL, "E_MAIL2", EditEMail2->text());
    SQL.Param("RE_ANSCHRIFT").SetString("J");
    SQL.Param("LI_ANSCHRIFT").SetString("J");
    SQL.Execute();

    // the unique index backs this check against a second session
    CheckKontoNameFrei(IBT, GetBenutzername());
    SQL.SetSQL("insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW, KUERZEL, BENUTZERGRUPPE) VALUES (:ID, "
               ":KONTO_NAME, :KONTO_PW, :KUERZEL, :BENUTZERGRUPPE)");
    SQL.Param("ID").SetString(kontoID);
    SQL.Param("KONTO_NAME").SetString(GetBenutzername());
    SQL.Param("KONTO_PW").SetString(BCryptHash(EditPasswort->text().toStdString()));
    SQL.Param("KUERZEL").SetString(EditKuerzel->text().toStdString());
    SQL.Param("BENUTZERGRUPPE").SetString("-1");
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, VORNAME, TELEFON,  MOBILFUNK, "
               "E_MAIL, MITARBEITER_ID, GESPERRT) VALUES (:ID, :ANSCHRIFT_ID, :ANREDE, :TITEL, :NAME1, :VORNAME, "
               ":TELEFON, :MOBILFUNK, :E_MAIL, :MITARBEITER_ID, :GESPERRT)");
    SQL.Param("ID").SetString(kontaktID);
    SQL.Param("ANSCHRIFT_ID").SetString(anschriftID);
    BindText(SQL, "ANREDE", ComboBoxKAnrede->currentText());
    BindText(SQL, "TITEL", ComboBoxKTitel->currentText());
    BindText(SQL, "NAME1", EditKName->text());
    BindText(SQL, "VORNAME", EditKVorname->text());
    BindText(SQL, "TELEFON", EditKTelefon->text());
    BindText(SQL, "MOBILFUNK", EditKMobilfunk->text());
    BindText(SQL, "E_MAIL", EditKEMail->text());
    SQL.Param("MITARBEITER_ID").SetString(kontoID);
    SQL.Param("GESPERRT").SetString("N");
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_PROVISION (ID, KONTAKT_ID, PROV_ART, PROV_PROZ) VALUES (:ID, :KONTAKT_ID, "
               ":PROV_ART, :PROV_PROZ)");
    SQL.Param("ID").SetString(FDM.GetNewID());
    SQL.Param("KONTAKT_ID").SetString(kontaktID);
    SQL.Param("PROV_ART").SetString("U");
    SQL.Param("PROV_PROZ").SetCurrency(Currency(0));
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_WAEHRUNG  select cast(:ID as varchar(30)), cast(:ADR_ID as varchar(30)), KUERZEL, "
               "NAME, FAKTOR, cast(:DEFAULTW as char(1))  from T_ADR_WAEHRUNG where ID=:ID_ORG");
    SQL.Param("ID").SetString(FDM.GetNewID());
    SQL.Param("ADR_ID").SetString(adrID);
    SQL.Param("DEFAULTW").SetString("N");
    SQL.Param("ID_ORG").SetString(SelectedWaehrungID());
    SQL.Execute();

    IBT.Commit();
  } catch (...) {
    SQL.Close();
    if (IBT.Active()) {
      try {
        IBT.Rollback();
      } catch (...) {
      }
    }
    MessageDlg(TranslateQ(QStringLiteral("Fehler beim Anlegen der Adresse!")), TMsgDlgType::mtError, mbOK, this);
    throw;
  }
  FImport->AdressenSpeichern();
}

void TFormErstanmeldungWizzard::SpeedButton2Click() {
  TUID key;
  // above the wizard, which is modal itself
  ShowOptionen(FDM, this, 1, key);
  FillWaehrung();
  if (ComboBoxWaehrung->currentIndex() < 0 && FWaehrungen->rowCount() > 0) ComboBoxWaehrung->setCurrentIndex(0);
}

// ---- registration ----------------------------------------------------------------------

void RegisterErstanmeldungWizzard() {
  CoreSlots().ErstanmeldungWizzard = [](QWidget* Owner, std::string& UserName) {
    if (!DMMain) return false;
    TFormErstanmeldungWizzard wizard(*DMMain, false, Owner);
    if (wizard.exec() != mrOk) return false;
    UserName = wizard.GetBenutzername();
    return true;
  };
  CoreSlots().RunErstanmeldungWizzard = [](QWidget* Owner) {
    if (!DMMain) return false;
    TFormErstanmeldungWizzard wizard(*DMMain, true, Owner);
    return wizard.exec() == mrOk;
  };
}

}  // namespace kelmoria
