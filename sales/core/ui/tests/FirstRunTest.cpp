// The first-run wizard on a real tenant database, driven through its steps
// as a user would, and the login with the account it stored.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "DMMainTestSupport.h"
#include "ShellTestHelpers.h"
#include "UnitAbstractSimpleDBFrame.h"
#include "UnitBenutzerkonto.h"
#include "UnitDialogHelpers.h"
#include "UnitErstanmeldungWizzard.h"
#include "UnitLogin.h"
#include "UnitOptionen.h"
#include "UnitSalesStartUp.h"
#include "UnitUniqueKeys.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;
using namespace kelmoria::testsupport;
using H = registry::THive;

// Runs the event loop for at least 80 ms, in slices of up to 20 ms. A login window goes on
// connecting after show(), so its buttons are in their final state only once these events have
// run.
void Settle() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 80) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Gives each test a tenant database of its own, a tenant list naming it "Demo", and a start-up
// module already connected to it. The wizard and the login are both built on DM(), so an account
// the wizard stores can be tried in the login within the same test.
class FirstRunTest : public ::testing::Test {
 protected:
  // The order matters: the registry values must be in place before TSalesStartUp is built, because
  // its construction already opens the tenant list they name.
  void SetUp() override {
    kt::EnsureConfig();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    ResetTerminateRequest();
    // The wizard prefills its country field from the default locale, and the tests expect
    // "Deutschland" there.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SalesCoreSlots().DMImportqvo = {};
    tenant_ = NewTenant("erst");
    const std::string list = (kt::TempDir() / "liste.fdb").string();
    // The list has the same file name in each test, so the one left by the test before is removed
    // before a new one is created.
    std::filesystem::remove(list);
    db::CreateTenantListDatabase(list);
    db::AddTenantToList(list, "Demo", tenant_);
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", list);
    // With a local and a server list both registered, the start asks which one to use. An empty
    // server value keeps it from asking.
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER", "");
    // Without a program directory the wizard finds no planning file to take an address from. The
    // import test sets its own value before it builds the wizard.
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria4, "ProgrammDir", "");
    qvoConfig->SetLastUser("");
    qvoConfig->SetLastMandant(tenant_);
    auto ui = std::make_unique<TRecordingUI>();
    dm_ = std::make_unique<TSalesStartUp>(std::move(ui));
    dm_->ConnectMandant(tenant_);
  }
  // The slots are global and outlive the fixture. Clearing them keeps a wizard or an import
  // registered by one test from turning up in the next.
  void TearDown() override {
    SalesCoreSlots().DMImportqvo = {};
    SalesCoreUiSlots().ErstanmeldungWizzard = {};
    db::PlatformDbSlots() = {};
  }
  TDMMain& DM() { return dm_->DM(); }

  // Clicks "weiter" and gives the messages it showed.
  std::vector<std::string> Next(TFormErstanmeldungWizzard& w) {
    // The answerer has to exist before the click, since a modal message holds click() until
    // someone answers it. An empty result therefore means that no message was shown.
    kt::TModalAnswerer answer;
    w.BitBtn2->click();
    return answer.Texts;
  }
  // Leaves number, salutation and country alone, because the wizard prepares these three itself. A
  // test that wants another value sets it after this call.
  void FillAddress(TFormErstanmeldungWizzard& w) {
    w.EditMatchcode->setText("BÜRO");
    w.EditName1->setText("Büro Möbel GmbH");
    w.EditStrasse->setText("Domstraße 1");
    w.EditPLZ->setText("50667");
    w.EditOrt->setText("Köln");
    w.EditEMail1->setText("info@buero.example");
  }
  // Both password fields get the same text, so the account passes the comparison in step 3. The
  // salutation stays as prepared, and the short mark is "JM" whatever the user name.
  void FillAccount(TFormErstanmeldungWizzard& w, const char* user = "jörg", const char* pw = "Grüße1") {
    w.EditKName->setText("Meier");
    w.EditKVorname->setText("Jörg");
    w.EditBenutzername->setText(QString::fromUtf8(user));
    w.EditKuerzel->setText("JM");
    w.EditPasswort->setText(QString::fromUtf8(pw));
    w.EditPasswort2->setText(QString::fromUtf8(pw));
  }

  // Path of the tenant database. Scalar and Exec use it to look at or change the data beside the
  // wizard, as a second session would.
  std::string tenant_;
  std::unique_ptr<TSalesStartUp> dm_;
};

// Walks the five steps once, with each refusal on the way, then saves and logs in. GetCurrentStep
// counts from 1, while StepLabel, Panel and Memo are indexed from 0, so step 2 shows Panel[1].
TEST_F(FirstRunTest, SalesModeThroughEveryStepThenLogin) {
  // The second argument chooses the mode: false is the sales mode with an account of the user's
  // own, true the planning-only mode.
  TFormErstanmeldungWizzard w(DM(), false);
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Erstanmeldung"));
  ASSERT_EQ(w.FrameWizzardSteps1->StepCount(), 5);
  const char* titles[] = {"1. Erstanmeldung", "2. eigene Adresse", "3. Zugangsdaten", "4. Währung", "5. Fertigstellen"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w.FrameWizzardSteps1->StepLabel(i)->text().toStdString(), titles[i]);
  EXPECT_TRUE(w.Panel[0]->isVisible());
  EXPECT_TRUE(w.Memo[0]->toPlainText().endsWith(QStringLiteral("Um mit der Anmeldung zu beginnen, klicken Sie auf \"weiter\".")));
  // prepared fields: next own number, salutations, country of the locale, first currency
  EXPECT_EQ(w.EditAdressnummer->text(), QStringLiteral("M00001"));
  EXPECT_EQ(w.ComboBoxAnrede->currentText(), QStringLiteral("Firma"));
  EXPECT_EQ(w.ComboBoxKAnrede->currentText(), QStringLiteral("Herr"));
  EXPECT_EQ(w.EditLand->text(), QStringLiteral("Deutschland"));
  EXPECT_EQ(w.ComboBoxWaehrung->currentText(), QStringLiteral("EUR"));
  // field limits
  struct Limit {
    QLineEdit* edit;
    int max;
  } limits[] = {{w.EditAdressnummer, 50}, {w.EditMatchcode, 30}, {w.EditName1, 50}, {w.EditPLZ, 5},
                {w.EditOrt, 30},          {w.EditPostfach, 20},  {w.EditFax, 20},   {w.EditEMail2, 100},
                {w.EditBenutzername, 15}, {w.EditKuerzel, 4},    {w.EditPasswort, 15}, {w.EditPasswort2, 15}};
  for (const auto& l : limits) EXPECT_EQ(l.edit->maxLength(), l.max) << l.edit->objectName().toStdString();
  // An editable combo box keeps its text limit in its inner line edit.
  EXPECT_EQ(w.ComboBoxAnrede->lineEdit()->maxLength(), 15);
  EXPECT_EQ(w.EditPasswort->echoMode(), QLineEdit::Password);

  EXPECT_TRUE(Next(w).empty());
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 2);
  EXPECT_TRUE(w.Panel[1]->isVisible());
  EXPECT_FALSE(w.Panel[0]->isVisible());

  // each check of step 2 in its order, then the field is filled
  struct Check {
    // Repairs the field that was just refused, so that the next click gets one check further.
    std::function<void()> fill;
    const char* message;
  } step2[] = {
      {[&] { w.EditAdressnummer->setText("M00001"); }, "Feld Adressnummer muss einen Wert haben."},
      {[&] { w.EditMatchcode->setText("BÜRO"); }, "Feld Matchcode muss einen Wert haben."},
      {[&] { w.ComboBoxAnrede->setEditText("Firma"); }, "Feld Anrede muss einen Wert haben."},
      {[&] { w.EditName1->setText("Büro Möbel GmbH"); }, "Feld Name muss einen Wert haben."},
      {[&] { w.EditPLZ->setText("50667"); }, "Feld PLZ muss einen Wert haben."},
      {[&] { w.EditOrt->setText("Köln"); }, "Feld Ort muss einen Wert haben."},
      {[&] { w.EditLand->setText("Deutschland"); }, "Feld Land muss einen Wert haben."},
  };
  // These three come prefilled and would never be refused, so they are emptied first. The first
  // click then stops at the number; once "M00001" is filled in, the second stops at the matchcode,
  // and so on down the table.
  w.EditAdressnummer->clear();
  w.ComboBoxAnrede->setEditText("");
  w.EditLand->clear();
  for (const auto& c : step2) {
    // Comparing with a list of exactly one message also shows that checking stops at the first bad
    // field instead of reporting them all.
    EXPECT_EQ(Next(w), std::vector<std::string>{c.message});
    EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 2);
    c.fill();
  }
  // Adds street and e-mail, which step 2 doesn't demand but the comparison after the save expects.
  FillAddress(w);
  EXPECT_TRUE(Next(w).empty());
  ASSERT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 3);
  EXPECT_TRUE(w.GroupBoxKonto->isVisible());

  Check step3[] = {
      {[&] { w.ComboBoxKAnrede->setEditText("Herr"); }, "Feld Anrede muss einen Wert haben."},
      {[&] { w.EditKName->setText("Meier"); }, "Feld Name muss einen Wert haben."},
      {[&] { w.EditBenutzername->setText("jörg"); }, "Feld Benutzername muss einen Wert haben."},
      {[&] { w.EditKuerzel->setText("JM"); }, "Feld Benutzerkürzel muss einen Wert haben."},
      {[&] { w.EditPasswort->setText("Grüße1"); }, "Feld Passwort muss einen Wert haben."},
      {[&] { w.EditPasswort2->setText("Grüße1"); }, "Feld Passwort und Passwortbestätigung haben unterschiedliche Werte."},
  };
  w.ComboBoxKAnrede->setEditText("");
  // Prepares the last row of the table: once the first password is "Grüße1", the two differ until
  // the row's own fill sets the second one as well.
  w.EditPasswort2->setText("anders");
  for (const auto& c : step3) {
    EXPECT_EQ(Next(w), std::vector<std::string>{c.message});
    EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 3);
    c.fill();
  }
  // The first name is not among the checked fields. It is typed only so that the saved data can be
  // compared in full.
  w.EditKVorname->setText("Jörg");
  // This click leaves the account step; the next one leaves the currency step without a choice
  // being made.
  EXPECT_TRUE(Next(w).empty());
  EXPECT_TRUE(Next(w).empty());  // the currency chosen at start
  ASSERT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 5);
  // back and forth keeps the input
  w.BitBtn3->click();
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 4);
  EXPECT_TRUE(Next(w).empty());
  // the save is handed what was typed
  std::vector<TErstanmeldung> handed;
  // The capture takes a copy of the present handler before the assignment replaces it. The wrapper
  // can thus note the data and still run the real save; calling w.Anlegen inside it would call the
  // wrapper itself.
  w.Anlegen = [&, save = w.Anlegen](const TErstanmeldung& d) {
    handed.push_back(d);
    save(d);
  };
  EXPECT_EQ(Next(w), std::vector<std::string>{});  // saves
  EXPECT_EQ(w.result(), mrOk);
  EXPECT_EQ(w.GetBenutzername(), "jörg");
  TErstanmeldung typed;
  typed.Adressnummer = "M00001";
  typed.Matchcode = "BÜRO";
  typed.Anrede = "Firma";
  typed.Name1 = "Büro Möbel GmbH";
  typed.Strasse = "Domstraße 1";
  typed.PLZ = "50667";
  typed.Ort = "Köln";
  typed.Land = "Deutschland";
  typed.EMail1 = "info@buero.example";
  typed.KAnrede = "Herr";
  typed.KName = "Meier";
  typed.KVorname = "Jörg";
  typed.Benutzername = "jörg";
  typed.Kuerzel = "JM";
  typed.Passwort = "Grüße1";
  // The ID isn't known beforehand, so it is read from the row without an address. The query runs
  // after the save and relies on that row still being there.
  typed.WaehrungID = Scalar(tenant_, "select ID from T_ADR_WAEHRUNG where ADR_ID is null and KUERZEL = 'EUR'");
  // Comparing whole lists checks each field and also that the save was called exactly once.
  EXPECT_EQ(handed, std::vector<TErstanmeldung>{typed});

  // the login window now lets this account in, and no other password
  DM().ConnectMandantenDB();
  // The wrong password comes first and the right one second, each in a new window. Where ok is
  // false a message must appear, where it is true none may.
  for (auto [password, ok] : {std::pair{"falsch", false}, std::pair{"Grüße1", true}}) {
    SCOPED_TRACE(password);
    TFormLogin login(DM());
    login.show();
    Settle();
    ASSERT_TRUE(login.BitBtn1->isEnabled());
    login.Edit1->setText(QStringLiteral("jörg"));
    login.Edit2->setText(QString::fromUtf8(password));
    kt::TModalAnswerer answer;
    login.BitBtn1->click();
    EXPECT_EQ(login.result() == mrOk, ok);
    EXPECT_EQ(answer.Texts.empty(), ok);
    DM().ConnectMandantenDB();
  }
}

TEST_F(FirstRunTest, LoginButtonRunsTheWizardAndPrefillsTheUserName) {
  // Puts the real wizard into the slot that the login's Button1 calls.
  RegisterErstanmeldungWizzard();
  DM().ConnectMandantenDB();
  TFormLogin login(DM());
  login.show();
  Settle();
  // The tenant has no address of its own yet, so the login offers the first run and keeps its own
  // OK button disabled.
  ASSERT_TRUE(login.Button1->isVisible());
  ASSERT_TRUE(login.Button1->isEnabled());
  EXPECT_FALSE(login.BitBtn1->isEnabled());
  // This callback runs while login.Button1->click() is still waiting for the modal wizard, so the
  // whole wizard has to be driven from inside it. A failing ASSERT_TRUE leaves only the callback,
  // not the test.
  kt::TModalAnswerer answer(QMessageBox::Ok, [&](QDialog* d) {
    auto* w = qobject_cast<TFormErstanmeldungWizzard*>(d);
    ASSERT_TRUE(w);
    w->BitBtn2->click();
    FillAddress(*w);
    w->BitBtn2->click();
    FillAccount(*w, "anna", "geheim");
    // The three clicks pass the account, the currency and the last step; the third one saves and
    // closes the wizard.
    for (int i = 0; i < 3; ++i) w->BitBtn2->click();
  });
  login.Button1->click();
  EXPECT_TRUE(answer.Texts.empty());
  EXPECT_TRUE(login.Button1->isHidden());
  EXPECT_TRUE(login.BitBtn1->isEnabled());
  EXPECT_EQ(login.Edit1->text(), QStringLiteral("anna"));
}

TEST_F(FirstRunTest, PlanningOnlyModeTakesTheBuiltInAccount) {
  TFormErstanmeldungWizzard w(DM(), true);
  w.show();
  Next(w);
  EXPECT_FALSE(w.GroupBoxAdresskopf->isVisible());
  FillAddress(w);
  // Set after FillAddress, which would otherwise overwrite it. The text has 39 characters and fits
  // the name field, but is too long for a matchcode.
  w.EditName1->setText("abcdefghijklmnopqrstuvwxyzäöüß und mehr");
  EXPECT_TRUE(Next(w).empty());
  // FillAddress typed "BÜRO", yet the matchcode now comes from the name in capitals: 26 letters
  // and the three umlauts, 29 characters, with nothing from the ß onwards.
  EXPECT_EQ(w.EditMatchcode->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ"));
  EXPECT_FALSE(w.GroupBoxKonto->isVisible());
  EXPECT_TRUE(w.GroupBoxKontakt->isVisible());
  w.EditKName->setText("Planer");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Next(w).empty());
  EXPECT_EQ(w.result(), mrOk);
  const std::string hash = Scalar(tenant_, "select KONTO_PW from T_ADR_MITARBEITER where KONTO_NAME = 'dusko' and KUERZEL = 'DUSK'");
  // A bcrypt hash has a new salt each time, so the stored text can't be compared directly and is
  // checked against the password instead.
  EXPECT_TRUE(BCryptCheck("dusko", hash));
}

TEST_F(FirstRunTest, LoginNameOfAnotherAccountIsRefused) {
  Exec(tenant_, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')"});
  TFormErstanmeldungWizzard w(DM(), false);
  w.show();
  Next(w);
  FillAddress(w);
  Next(w);
  FillAccount(w, "anna");
  // The name is checked on leaving step 3, so the user is stopped where it can still be changed.
  EXPECT_EQ(Next(w), std::vector<std::string>{"Der Benutzername \"anna\" ist bereits vergeben."});
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 3);
  // the login tells "Anna" from "anna", so may the wizard
  w.EditBenutzername->setText("Anna");
  EXPECT_TRUE(Next(w).empty());
  // a second session taking the name before the save: the save refuses it too
  Next(w);
  // The wizard now stands at step 5, past its own check of the name. Only the save can still
  // notice the new row.
  Exec(tenant_, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma2', 'Anna', 'AB')"});
  EXPECT_EQ(Next(w), (std::vector<std::string>{"Fehler beim Anlegen der Adresse!",
                                               "Der Benutzername \"Anna\" ist bereits vergeben."}));
  // The address is part of the failed save and must be gone with it.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR"), "0");
  // the place was added in its own transaction and stays
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR_ORT where PLZ = '50667'"), "1");
}

TEST_F(FirstRunTest, DatabaseErrorWhileSavingStoresNothing) {
  // a master address already has the number
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k1', 2, 'X1', 'K', 'N')"});
  TFormErstanmeldungWizzard w(DM(), false);
  w.show();
  Next(w);
  FillAddress(w);
  // Step 2 only asks for some number. That "X1" is taken shows up when the database refuses the
  // insert.
  w.EditAdressnummer->setText("X1");
  Next(w);
  FillAccount(w);
  Next(w);
  Next(w);
  const auto texts = Next(w);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Fehler beim Anlegen der Adresse!");
  // This text comes from the messages that RegisterUniqueKeyMessages set up in SetUp.
  EXPECT_EQ(texts[1], "Adressnummer bereits vorhanden.");
  // After a failed save the wizard stays open at its last step, so the input isn't lost.
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 5);
  EXPECT_TRUE(w.isVisible());
  // The one row is the address inserted at the start of the test.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR"), "1");
}

TEST_F(FirstRunTest, NoCurrencyUntilOneIsCreatedThroughTheOptions) {
  Exec(tenant_, {"delete from T_ADR_WAEHRUNG"});
  TFormErstanmeldungWizzard w(DM(), false);
  w.show();
  Next(w);
  FillAddress(w);
  Next(w);
  FillAccount(w);
  Next(w);
  EXPECT_EQ(w.ComboBoxWaehrung->count(), 0);
  EXPECT_EQ(Next(w), std::vector<std::string>{"Feld Währung muss einen Wert haben."});
  EXPECT_EQ(w.FrameWizzardSteps1->GetCurrentStep(), 4);

  bool sawOptions = false;
  kt::TModalAnswerer answer(QMessageBox::Ok, [&](QDialog* d) {
    auto* o = qobject_cast<TFormOptionen*>(d);
    // A dialog other than the options is rejected, so that it can't block the test.
    if (!o) return d->reject();
    sawOptions = true;
    // above the wizard, not behind it under the main window
    EXPECT_EQ(o->parentWidget(), &w);
    // only the currency page, without tabs
    EXPECT_EQ(o->JvPageControl1->currentWidget(), o->TabSheetWaehrung);
    EXPECT_FALSE(o->FrameMwSt1->IsOpen());
    // Writes the new currency straight into the page's dataset; BitBtn1 then confirms the dialog.
    // FAKTOR is made from text, which keeps 1.05 exact for the comparison at the end.
    auto* m = o->FrameWaehrung1->IBDataSet1;
    m->Insert();
    m->SetFieldValue("KUERZEL", std::string("CHF"));
    m->SetFieldValue("NAME", std::string("Franken"));
    m->SetFieldValue("FAKTOR", Currency::FromString("1.05"));
    m->SetFieldValue("DEFAULTW", std::string("J"));
    o->BitBtn1->click();
  });
  w.SpeedButton2->click();
  // The checks inside the callback count only if it met the options dialog, which this flag
  // proves.
  EXPECT_TRUE(sawOptions);
  EXPECT_EQ(w.ComboBoxWaehrung->currentText(), QStringLiteral("CHF"));
  EXPECT_TRUE(Next(w).empty());
  EXPECT_TRUE(Next(w).empty());
  EXPECT_EQ(w.result(), mrOk);
  // The join finds only a currency tied to an address, so the result shows that the save linked
  // it. Joining mark and factor into one text checks both with a single query.
  EXPECT_EQ(Scalar(tenant_, "select w.KUERZEL || w.FAKTOR from T_ADR_WAEHRUNG w join T_ADR a on a.ID = w.ADR_ID"),
            "CHF1.05");
}

// The reader of the previous version's file, standing in for the planning part.
class TFakeImport : public IDMImportqvo {
 public:
  explicit TFakeImport(TDMMain& dm) : places_(dm) {}
  void ReadProjektdaten(const std::string& file) override {
    // The wizard gets its own instance through the slot, out of the test's reach. What happened is
    // therefore noted in static members.
    read = file;
    // The sixth value, the country, is left empty on purpose: the wizard must then keep the one it
    // took from the locale.
    a_ = {"Alt GmbH", "Zweig", "Altweg 2", "10115", "Berlin", "", "Kurt", "030 1", "030 2", "alt@example.org", "0170"};
  }
  const TImportqvoAdresse& Adresse() const override { return a_; }
  // Uses the real place lookup on the tenant, so the address saved later refers to a real place.
  TUID GetOrtID(const std::string& p, const std::string& o, const std::string& l) override {
    return places_.GetOrtID(p, o, l);
  }
  void AdressenSpeichern() override { ++saved; }
  static inline std::string read;
  static inline int saved = 0;

 private:
  TImportqvoAdresse a_;
  TDMImportqvoOrte places_;
};

TEST_F(FirstRunTest, PreviousVersionsPlanningFileFillsTheAddress) {
  const auto dir = kt::TempDir() / "kelmoria4";
  std::filesystem::create_directories(dir);
  // The content doesn't matter, since the fake never opens the file; it only has to exist.
  kt::WriteFile(dir / "Default.qvx", "x");
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria4, "ProgrammDir", dir.string());
  SalesCoreSlots().DMImportqvo = [](TDMMain& dm) { return std::make_unique<TFakeImport>(dm); };
  // The static members keep their values between runs, so they are reset before the wizard is
  // built.
  TFakeImport::read.clear();
  TFakeImport::saved = 0;
  TFormErstanmeldungWizzard w(DM(), false);
  // The constructor has already read the file, before the window is shown.
  EXPECT_EQ(TFakeImport::read, (dir / "Default.qvx").string());
  EXPECT_EQ(w.EditMatchcode->text(), QStringLiteral("ALT GMBH"));
  EXPECT_EQ(w.EditStrasse->text(), QStringLiteral("Altweg 2"));
  EXPECT_EQ(w.EditKName->text(), QStringLiteral("Kurt"));
  EXPECT_EQ(w.EditKTelefon->text(), QStringLiteral("030 1"));
  EXPECT_EQ(w.EditLand->text(), QStringLiteral("Deutschland"));  // empty in the file
  w.show();
  Next(w);
  // Passes the address step with nothing typed, so the values from the file satisfy all its
  // checks.
  Next(w);
  // Replaces the contact name "Kurt" from the file with "Meier" and adds the account.
  FillAccount(w);
  for (int i = 0; i < 3; ++i) Next(w);
  EXPECT_EQ(w.result(), mrOk);
  EXPECT_EQ(TFakeImport::saved, 1);
}

}  // namespace
}  // namespace kelmoria
