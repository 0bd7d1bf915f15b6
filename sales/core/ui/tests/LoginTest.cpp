// The login window on real tenant databases, and the start of both modes
// through the main data module, with the parts of later work faked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBox>

#include <filesystem>

#include "DMMainTestSupport.h"
#include "ShellTestHelpers.h"
#include "Unit1Sales.h"
#include "UnitDialogHelpers.h"
#include "UnitLogin.h"
#include "UnitSalesStartUp.h"
#include "SalesCoreUiSlots.h"

namespace kelmoria {
namespace {

namespace kt = kelmoria::testing;
using namespace kelmoria::testsupport;
using H = registry::THive;

// bcrypt of "Grüße" taken as UTF-8, made once outside the program.
constexpr const char* kHashGruesse = "$2a$11$KelmoriaLoginTestSalt.BL.zOFP/NhTCU3X9YtPOdJcZQpuNOG6";
// Unknown name, wrong password and blocked contact all give this one text, so the user isn't told
// which of them it was.
constexpr const char* kWrongLogin = "Falscher Benutzername oder Kennwort! Anmeldung nicht möglich!";

// Lets a shown login window finish connecting, which it does from the event loop after show().
void Settle() {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Creates a tenant list in the temporary directory and enters the tenants as pairs of name and
// path. The paths need not exist: some tests list files that are missing on purpose.
std::string NewList(const std::string& name, const std::vector<std::pair<std::string, std::string>>& tenants) {
  const std::string path = (kt::TempDir() / (name + ".fdb")).string();
  db::CreateTenantListDatabase(path);
  for (const auto& [n, p] : tenants) db::AddTenantToList(path, n, p);
  return path;
}

// Leaves the server list empty, so the start takes the local one without asking. The test of the
// choice writes both values itself.
void RegisterList(const std::string& list) {
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", list);
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER", "");
}

// With this address the tenant counts as set up, and the login no longer offers the first run. It
// also creates the row 'an1' that the contacts of AddAccount refer to, so it has to be called
// first.
void AddOwnAddress(const std::string& tenant) {
  Exec(tenant, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('ort1', '50667', 'Köln', 'Deutschland')",
                "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('eigen', 0, 'M1', 'E', 'N')",
                "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                "LI_ANSCHRIFT) values ('an1', 'eigen', 'Firma', 'Büro', 'GmbH', 'Domstraße 1', 'ort1', 'J', 'J')"});
}

// An account with its contacts: each contact is blocked or not, and a
// master contact or a project's copy.
struct TContact {
  bool Blocked;
  // A copy gets a project in PROJ_ID, a master contact has null there.
  bool Copy = false;
};
// Stores one account and its contacts, whose IDs are derived from the account's: "m2" with two
// contacts gives "m2k1" and "m2k2". The hash is stored as given, so a text that is no hash can be
// put there too.
void AddAccount(const std::string& tenant, const std::string& id, const std::string& name, const std::string& hash,
                std::vector<TContact> contacts) {
  std::vector<std::string> sql = {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW, KUERZEL) values ('" + id +
                                  "', '" + name + "', '" + hash + "', 'X')"};
  int n = 0;
  for (const auto& c : contacts)
    sql.push_back("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, MITARBEITER_ID, PROJ_ID, GESPERRT) "
                  "values ('" + id + "k" + std::to_string(++n) + "', 'an1', 'Herr', 'N', '" + id + "', " + (c.Copy ? "'proj1'" : "null") +
                  ", '" + (c.Blocked ? "J" : "N") + "')");
  Exec(tenant, sql);
}

// Each test gets a fresh tenant database but builds its own tenant list through Start, since the
// tests differ in which tenants the list names.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::EnsureConfig();
    ResetTerminateRequest();
    // Without a wizard in the slot the login has no first run to offer. Tests that need one set it
    // themselves.
    SalesCoreUiSlots().ErstanmeldungWizzard = {};
    tenant_ = NewTenant("demo");
  }
  void TearDown() override {
    SalesCoreUiSlots().ErstanmeldungWizzard = {};
    ResetTerminateRequest();
  }
  // The main data module on a tenant list naming the given tenants.
  std::unique_ptr<TSalesStartUp> Start(const std::vector<std::pair<std::string, std::string>>& tenants) {
    // The counter gives each call in a test its own list file, because some tests start more than
    // once.
    RegisterList(NewList("liste" + std::to_string(++lists_), tenants));
    auto ui = std::make_unique<TRecordingUI>();
    // The start-up module takes over the object, so ui_ is valid only as long as the module from
    // the latest call lives.
    ui_ = ui.get();
    return std::make_unique<TSalesStartUp>(std::move(ui));
  }
  std::string tenant_;
  TRecordingUI* ui_ = nullptr;
  int lists_ = 0;
};

TEST(PasswordHashTest, MakesAndChecksBCrypt) {
  const std::string h = BCryptHash("Grüße", 4);  // too low a cost is raised
  // The 60 characters are made up of "$2a$11$" with 7, the salt with 22 and the hash itself with
  // 31.
  EXPECT_EQ(h.size(), 60u);
  EXPECT_EQ(h.substr(0, 7), "$2a$11$");
  EXPECT_TRUE(BCryptCheck("Grüße", h));
  EXPECT_FALSE(BCryptCheck("grüße", h));
  EXPECT_NE(BCryptHash("Grüße"), h);  // a new salt each time
  EXPECT_EQ(BCryptHash("x", 12).substr(0, 7), "$2a$12$");

  // the password's UTF-8 bytes, not Latin-1
  EXPECT_TRUE(BCryptCheck("Grüße", kHashGruesse));
  // The literal is split because a hex escape takes in all hex digits that follow: "\xdfe" would
  // be read as one character.
  EXPECT_FALSE(BCryptCheck("Gr\xfc\xdf" "e", kHashGruesse));
  // other bcrypt forms of any cost are accepted
  std::string b = kHashGruesse;
  // Changes only the letter of the version, from "$2a$" to "$2b$"; salt and hash stay as they are.
  b[2] = 'b';
  EXPECT_TRUE(BCryptCheck("Grüße", b));
}

TEST(PasswordHashTest, StoredTextThatIsNoBCryptHashRaises) {
  // One character short of the 60 that a complete hash has.
  std::string shortened = std::string(kHashGruesse).substr(0, 59);
  std::string badChar = kHashGruesse;
  // '!' does not occur in bcrypt's alphabet of letters, digits, '.' and '/'. The length stays
  // right, so only a check of the characters can find it.
  badChar[30] = '!';
  // "ga" alone would be taken as a DES salt by crypt_r
  for (const std::string& h : {std::string(), std::string("geheim"), std::string("ga"), shortened, badChar,
                               std::string("$1$") + std::string(57, 'a')}) {
    SCOPED_TRACE(h);
    // An exception and not just false: the login can then tell a damaged entry from a wrong
    // password, as the case "eve" further down shows.
    EXPECT_THROW(BCryptCheck("geheim", h), EInvalidPasswordHash);
  }
}

TEST_F(LoginTest, WindowAsCreated) {
  // The two files don't exist, which does no harm because this window is never shown and so
  // doesn't connect. The names are given in reverse to show that the box sorts them.
  auto dm = Start({{"Zeta", "/z.fdb"}, {"Alpha", "/a.fdb"}});
  qvoConfig->SetLastUser("anna");
  TFormLogin form(dm->DM());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Login"));
  EXPECT_EQ(form.GroupBox1->title(), QStringLiteral("Benutzerdaten "));
  EXPECT_EQ(form.Label1->text(), QStringLiteral("Benutzername:"));
  EXPECT_EQ(form.Label2->text(), QStringLiteral("Passwort:"));
  EXPECT_EQ(form.Label3->text(), QStringLiteral("Mandant:"));
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("anna"));
  EXPECT_EQ(form.Edit2->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(form.BitBtn1->isEnabled());
  EXPECT_TRUE(form.BitBtn1->isDefault());
  EXPECT_EQ(form.BitBtn2->text(), QStringLiteral("Abbrechen"));
  // isHidden is asked because isVisible would be false for any control of a window that isn't
  // shown.
  EXPECT_TRUE(form.Button1->isHidden());
  EXPECT_EQ(form.Button1->text(), QStringLiteral("Erstanmeldung"));
  EXPECT_TRUE(form.BitBtn3->isHidden());
  EXPECT_FALSE(form.wwDBComboBox1->isEditable());
  EXPECT_EQ(form.wwDBComboBox1->maxVisibleItems(), 8);
  ASSERT_EQ(form.wwDBComboBox1->count(), 2);
  EXPECT_EQ(form.wwDBComboBox1->itemText(0), QStringLiteral("Alpha  (/a.fdb)"));
  // The visible text is name, two spaces and path in brackets. The bare path is kept as item data.
  EXPECT_EQ(form.wwDBComboBox1->itemData(0).toString(), QStringLiteral("/a.fdb"));
}

TEST_F(LoginTest, RemembersTheTenantElseTakesTheLast) {
  auto dm = Start({{"A", "/a.fdb"}, {"B", "/b.fdb"}, {"C", "/c.fdb"}});
  struct Case {
    // A path that isn't in the list and an empty one both fall back to the last entry, which is
    // index 2 of three.
    const char* last;
    int selected;
  } cases[] = {{"/b.fdb", 1}, {"/a.fdb", 0}, {"/weg.fdb", 2}, {"", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last);
    qvoConfig->SetLastMandant(c.last);
    TFormLogin form(dm->DM());
    EXPECT_EQ(form.wwDBComboBox1->currentIndex(), c.selected);
  }
}

// A tenant list without tenants says so and offers the first tenant; made,
// it waits for its first run as a new installation does.
TEST_F(LoginTest, EmptyTenantListOffersTheFirstTenant) {
  // The wizard is present, so the button can be offered, but it reports that no first run was
  // completed.
  SalesCoreUiSlots().ErstanmeldungWizzard = [](QWidget*, std::string&) { return false; };
  struct Case {
    const char* what;
    QMessageBox::StandardButton answer;
    const char* name;  // typed into the name box; null: the box is cancelled
    bool created;
  } cases[] = {
      {"declined", QMessageBox::No, nullptr, false},
      {"name box cancelled", QMessageBox::Yes, nullptr, false},
      {"made", QMessageBox::Yes, "Büro Süd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto dm = Start({});
    // The list's own path is needed because the new tenant's file is expected beside it, as the
    // typed name with ".fdb".
    const std::string list = dm->DM().IBDatabaseMandant.Params().Database;
    const std::filesystem::path file = std::filesystem::path(list).parent_path() / "Büro Süd.fdb";
    // A file left by an earlier run would make the checks of existence below meaningless.
    std::filesystem::remove(file);
    TFormLogin form(dm->DM());
    // Set up before show(), since the question appears while Settle runs. The callback then deals
    // with the name box: it types the name and accepts, or rejects the box if the case has no
    // name.
    kt::TModalAnswerer answer(c.answer, [&](QDialog* d) {
      auto* input = qobject_cast<QInputDialog*>(d);
      if (!input || !c.name) return d->reject();
      input->setTextValue(QString::fromUtf8(c.name));
      input->accept();
    });
    form.show();
    Settle();
    ASSERT_FALSE(answer.Texts.empty());
    EXPECT_EQ(answer.Texts[0], "In der Mandantenliste ist noch kein Mandant eingetragen. Möchten Sie jetzt einen "
                               "Mandanten anlegen?");
    EXPECT_TRUE(ui_->Errors.empty());
    EXPECT_FALSE(form.BitBtn1->isEnabled());
    if (!c.created) {
      // Both ways of declining end alike: nothing selected, nothing connected, no file made.
      EXPECT_EQ(form.wwDBComboBox1->currentIndex(), -1);
      EXPECT_FALSE(dm->IsConnected());
      EXPECT_FALSE(std::filesystem::exists(file));
      // The window stays open after the refusal, and its cancel button still ends the login.
      form.BitBtn2->click();
      EXPECT_EQ(form.result(), mrAbort);
      continue;
    }
    // The new tenant is entered in the list, selected and connected at once, without a new login
    // window.
    ASSERT_EQ(form.wwDBComboBox1->count(), 1);
    EXPECT_EQ(form.wwDBComboBox1->currentText().toStdString(), "Büro Süd  (" + file.string() + ")");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(dm->IsConnected());
    // no own address yet: the first run is offered
    EXPECT_TRUE(form.Button1->isVisible());
    EXPECT_EQ(Scalar(list, "select count(*) from T_MANDANTEN where MANDANT = 'Büro Süd'"), "1");
  }
}

TEST_F(LoginTest, ChecksNameAndPasswordAgainstUnblockedMasterContacts) {
  AddOwnAddress(tenant_);
  // Three accounts share this hash, so they differ only in their contacts. The login results of
  // "anna", "bert" and "dora" then depend on the contacts alone.
  const std::string anna = BCryptHash("geheim");
  AddAccount(tenant_, "m1", "anna", anna, {{false}});
  // only master contact blocked; an unblocked project copy does not count
  AddAccount(tenant_, "m2", "bert", anna, {{true}, {false, true}});
  // blocked master contact beside an unblocked one
  AddAccount(tenant_, "m3", "dora", anna, {{true}, {false}});
  // one account per name: a second "carl" is refused by the database, so
  // only the first account's password opens the login
  AddAccount(tenant_, "m4", "carl", BCryptHash("eins"), {{false}});
  // The refused account leaves nothing behind, so the ID "m5" is free again for the next line.
  EXPECT_THROW(AddAccount(tenant_, "m5", "carl", BCryptHash("zwei"), {{false}}), db::EDatabaseError);
  AddAccount(tenant_, "m5", "Carl", BCryptHash("zwei"), {{false}});  // the case counts, as in the login
  AddAccount(tenant_, "m6", "jörg", kHashGruesse, {{false}});
  // Holds plain text where a hash belongs. Even the same text typed as password must not open the
  // login.
  AddAccount(tenant_, "m7", "eve", "klartext", {{false}});
  auto dm = Start({{"Demo", tenant_}});

  struct Case {
    const char* user;
    const char* password;
    // A case with a message must leave the window open, one without must close it with mrOk.
    const char* message;  // nullptr: logged in
  } cases[] = {
      {"anna", "geheim", nullptr},
      {"anna", "Geheim", kWrongLogin},
      {"Anna", "geheim", kWrongLogin},   // the name as typed
      {"niemand", "geheim", kWrongLogin},
      {"bert", "geheim", kWrongLogin},
      {"dora", "geheim", nullptr},
      {"carl", "eins", nullptr},
      {"carl", "zwei", kWrongLogin},
      {"Carl", "zwei", nullptr},
      {"jörg", "Grüße", nullptr},
      {"eve", "klartext", "Das gespeicherte Kennwort des Benutzerkontos ist ungültig."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    // The settings are global, so each case starts from empty ones. The contact gets an old value
    // on purpose, to show that a successful login clears it.
    qvoConfig->SetLastUser("");
    qvoConfig->SetLastMandant("");
    qvoConfig->AktUser = "";
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "k-vorher";
    dm->DM().ConnectMandantenDB();  // a login leaves the tenant list closed
    TFormLogin form(dm->DM());
    form.show();
    Settle();
    ASSERT_TRUE(form.BitBtn1->isEnabled());
    form.Edit1->setText(QString::fromUtf8(c.user));
    form.Edit2->setText(QString::fromUtf8(c.password));
    kt::TModalAnswerer answer;
    form.BitBtn1->click();
    if (!c.message) {
      EXPECT_TRUE(answer.Texts.empty());
      EXPECT_EQ(form.result(), mrOk);
      EXPECT_FALSE(form.isVisible());
      EXPECT_EQ(qvoConfig->AktUser.str(), c.user);
      EXPECT_EQ(qvoConfig->LastUser(), c.user);
      EXPECT_EQ(qvoConfig->LastMandant(), tenant_);
      // The session keeps the text of the box, with name and path, while LastMandant holds only
      // the path.
      EXPECT_EQ(qvoConfig->AktMandant, "Demo  (" + tenant_ + ")");
      EXPECT_TRUE(qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.empty()) << "the user before's contact";
    } else {
      EXPECT_EQ(answer.Texts, std::vector<std::string>{c.message});
      EXPECT_TRUE(form.isVisible());
      // 0 means that the dialog has not been ended.
      EXPECT_EQ(form.result(), 0);
      // A refused login must not leave a user or a tenant for the next start.
      EXPECT_TRUE(qvoConfig->AktUser.empty());
      EXPECT_TRUE(qvoConfig->LastUser().empty());
      EXPECT_TRUE(qvoConfig->LastMandant().empty());
    }
  }
  // the wrong password is selected for typing it again
  dm->DM().ConnectMandantenDB();
  TFormLogin form(dm->DM());
  form.show();
  Settle();
  form.Edit1->setText("anna");
  form.Edit2->setText("falsch");
  {
    // The inner block ends the answerer before the second attempt, which is expected to show no
    // message.
    kt::TModalAnswerer answer;
    form.BitBtn1->click();
  }
  // With the text selected, typing replaces the wrong password without deleting it first.
  EXPECT_EQ(form.Edit2->selectedText(), QStringLiteral("falsch"));
  form.Edit2->setText("geheim");
  form.BitBtn1->click();  // any number of retries
  EXPECT_EQ(form.result(), mrOk);
}

TEST_F(LoginTest, UserNameIsKeptWholeAndCutForTheSession) {
  AddOwnAddress(tenant_);
  // 15 characters, several of them two bytes long in UTF-8
  const std::string name = "Jürgen Größmaßä";
  AddAccount(tenant_, "m1", name, kHashGruesse, {{false}});
  auto dm = Start({{"Demo", tenant_}});
  TFormLogin form(dm->DM());
  form.show();
  Settle();
  form.Edit1->setText(QString::fromStdString(name));
  form.Edit2->setText(QStringLiteral("Grüße"));
  form.BitBtn1->click();
  ASSERT_EQ(form.result(), mrOk);
  // The 15 characters take 20 bytes, because ü, ö, both ß and ä need two each. A limit counted in
  // bytes would cut the end of the name.
  EXPECT_EQ(qvoConfig->AktUser.str(), name);
  EXPECT_EQ(qvoConfig->LastUser(), name);
}

TEST_F(LoginTest, TenantWithoutOwnAddressOffersTheFirstRun) {
  auto dm = Start({{"Demo", tenant_}});
  // Plays a completed first run: it stores the own address, hands back the user name and returns
  // true. The login then looks at the tenant again and finds it set up.
  SalesCoreUiSlots().ErstanmeldungWizzard = [this](QWidget*, std::string& user) {
    AddOwnAddress(tenant_);
    user = "neu";
    return true;
  };
  TFormLogin form(dm->DM());
  form.show();
  Settle();
  EXPECT_TRUE(dm->IsConnected());
  EXPECT_TRUE(form.Button1->isVisible());
  EXPECT_TRUE(form.Button1->isEnabled());
  // Without an own address nobody can log in yet; only the first run is open.
  EXPECT_FALSE(form.BitBtn1->isEnabled());
  form.Button1->click();
  EXPECT_TRUE(form.Button1->isHidden());
  EXPECT_TRUE(form.BitBtn1->isEnabled());
  EXPECT_EQ(form.Edit1->text(), QStringLiteral("neu"));
}

TEST_F(LoginTest, MissingTenantFileKeepsTheWindowUsableAndCreatesNothing) {
  // Not only the file but its directory is missing too.
  const std::string missing = (kt::TempDir() / "weg" / "nicht.fdb").string();
  auto dm = Start({{"Weg", missing}});
  TFormLogin form(dm->DM());
  form.show();
  Settle();
  // the message names the tenant and its file
  ASSERT_EQ(ui_->Errors.size(), 1u);
  // rfind with position 0 tests whether the text starts with the expected part. What follows is
  // the database's own wording, which the test leaves open.
  EXPECT_EQ(ui_->Errors[0].rfind(Msg(TMsg::FehlerDatenbankVerbindung) + "\n\nMandant \"Weg\": " + missing + "\n", 0), 0u)
      << ui_->Errors[0];
  // The button stays enabled, so the user can try again or choose another tenant.
  EXPECT_TRUE(form.BitBtn1->isEnabled());
  EXPECT_TRUE(form.Button1->isHidden());
  form.Edit1->setText("anna");
  kt::TModalAnswerer answer;
  // Tries the connection once more, which is why a second error is counted below.
  form.BitBtn1->click();
  // the connection's own message and then the general handler's
  EXPECT_EQ(ui_->Errors.size(), 2u);
  EXPECT_EQ(answer.Texts.size(), 1u);
  EXPECT_TRUE(form.isVisible());
  // Opening a tenant must never create its file; only the explicit offer for an empty list does
  // that.
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(qvoConfig->LastMandant().empty());
}

TEST_F(LoginTest, TooNewTenantEndsTheProgramWithoutWriting) {
  AddOwnAddress(tenant_);
  AddAccount(tenant_, "m1", "anna", BCryptHash("geheim"), {{false}});
  // One version above what the program knows is enough to be refused.
  Exec(tenant_, {"update T_VERSION set DBVERSION = " + std::to_string(TDMMain::DBVersion + 1)});
  auto dm = Start({{"Demo", tenant_}});
  TFormLogin form(dm->DM());
  form.Edit2->setText("geheim");
  form.show();
  Settle();
  EXPECT_EQ(ui_->Errors, std::vector<std::string>{Msg(TMsg::VersionskonfliktProgrammBeendet)});
  EXPECT_GT(ui_->Terminates, 0);
  // The window closes itself while Settle runs, without a click.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), mrAbort);
  EXPECT_FALSE(dm->IsConnected());
  // The higher version number must still be there, so the refused program has not written its own
  // over it.
  EXPECT_EQ(Scalar(tenant_, "select DBVERSION from T_VERSION"), std::to_string(TDMMain::DBVersion + 1));
  EXPECT_TRUE(qvoConfig->LastMandant().empty());
  // and a login asked for afterwards closes at once
  EXPECT_FALSE(dm->Login(nullptr));
}

// ---- the start of both modes through the main data module ---------------------------

class StartUpTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    SalesCoreSlots() = TSalesCoreSlots{};
    // Notes the ID of the order to be opened instead of making a window for it. Tests read from it
    // whether and with which order the start went on.
    SalesCoreUiSlots().OpenPlanungsVorgang = [this](QMdiArea*, const TUID& id) -> QWidget* {
      opened_.push_back(id.str());
      return nullptr;
    };
  }
  void TearDown() override {
    // The window goes first, since it owns the start-up module. Only then are the slots emptied,
    // so nothing still alive can reach for them.
    window_.reset();
    SalesCoreSlots() = TSalesCoreSlots{};
    SalesCoreUiSlots() = TSalesCoreUiSlots{};
    qvoConfig->ForceSalesLight = false;
    LoginTest::TearDown();
  }
  // The main window receives a factory and builds the module itself. ui_ and dm_ only point into
  // objects the window owns and become invalid with window_.reset().
  void Create() {
    window_ = std::make_unique<TForm1Sales>([this] {
      auto ui = std::make_unique<TRecordingUI>();
      ui_ = ui.get();
      auto dm = std::make_unique<TSalesStartUp>(std::move(ui));
      dm_ = dm.get();
      return std::unique_ptr<ISalesStartUp>(std::move(dm));
    });
  }
  std::unique_ptr<TForm1Sales> window_;
  TSalesStartUp* dm_ = nullptr;
  std::vector<std::string> opened_;
};

TEST_F(StartUpTest, SalesModeConnectsTheListThenLogsIn) {
  AddOwnAddress(tenant_);
  AddAccount(tenant_, "m1", "anna", BCryptHash("geheim"), {{false}});
  RegisterList(NewList("liste", {{"Demo", tenant_}}));
  Create();
  // creating the window connected the tenant list and set the global module
  EXPECT_EQ(DMMain, &dm_->DM());
  EXPECT_TRUE(dm_->DM().IBDatabaseMandant.Connected());
  EXPECT_FALSE(dm_->IsConnected());
  // The list compares order as well as content: connecting comes before the comparison of
  // versions, and each is reported at its start and its end.
  EXPECT_EQ(ui_->Statuses, (std::vector<std::string>{Msg(TMsg::DatenbankVerbinden), Msg(TMsg::DatenbankVerbunden),
                                                     Msg(TMsg::Versionsvergleich),
                                                     Msg(TMsg::VersionsvergleichErfolgreich)}));
  int logins = 0;
  kt::TModalAnswerer answer(QMessageBox::Ok, [&](QDialog* dlg) {
    auto* login = qobject_cast<TFormLogin*>(dlg);
    ASSERT_NE(login, nullptr);
    // The callback can meet the window before the tenant is connected. It then leaves it alone and
    // is called again; logins shows that only one attempt was made.
    if (!login->BitBtn1->isEnabled()) return;  // still connecting
    ++logins;
    login->Edit1->setText("anna");
    login->Edit2->setText("geheim");
    login->BitBtn1->click();
  });
  window_->StartUp();
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(window_->Started());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Kelmoria sales"));
  EXPECT_EQ(window_->StatusPanels[1]->text(), QStringLiteral("anna"));
  EXPECT_EQ(window_->StatusPanels[3]->text(), QString::fromStdString("Demo  (" + tenant_ + ")"));
  EXPECT_TRUE(qvoConfig->AktRechte.TXT_CONTROL);
  // the tenant is connected, the list no longer
  EXPECT_TRUE(dm_->IsConnected());
  // The tenant list serves only to choose a tenant, so its connection is closed after the login.
  EXPECT_FALSE(dm_->DM().IBDatabaseMandant.Connected());
  EXPECT_FALSE(window_->JvOutlookBar1->isHidden());
  EXPECT_TRUE(window_->Timer1->isActive());
  EXPECT_TRUE(opened_.empty());
  window_.reset();
  // The module clears the global pointer when it goes with the window, so nobody keeps a stale
  // one.
  EXPECT_EQ(DMMain, nullptr);
}

TEST_F(StartUpTest, SalesModeWithoutTenantListEndsInsteadOfAnEmptyLogin) {
  RegisterList((kt::TempDir() / "keine-liste.fdb").string());
  // The flag is global, so it is cleared before the test and again at its end.
  SetSalesStartFailed(false);
  bool loginShown = false;
  kt::TModalAnswerer answer(QMessageBox::Ok, [&](QDialog* dlg) {
    if (auto* login = qobject_cast<TFormLogin*>(dlg)) {
      loginShown = true;
      // Cancels a login that should not have come, so the test fails below instead of waiting for
      // input.
      login->BitBtn2->click();
    }
  });
  // The failure already happens here, as creating the window opens the tenant list.
  Create();
  // the connection's message naming the tenant list, then the general handler's
  ASSERT_EQ(ui_->Errors.size(), 1u);
  EXPECT_EQ(ui_->Errors[0].rfind(Msg(TMsg::FehlerDatenbankVerbindung) + "\n\nMandantenliste: " +
                                     (kt::TempDir() / "keine-liste.fdb").string() + "\n",
                                 0),
            0u)
      << ui_->Errors[0];
  EXPECT_EQ(answer.Texts.size(), 1u);
  // Shown first, so that the later check for an invisible window means that the start closed it.
  window_->show();
  window_->StartUp();
  EXPECT_FALSE(loginShown);  // a login without tenants would be a dead end
  EXPECT_TRUE(SalesStartFailed());
  EXPECT_TRUE(TerminateRequested());
  EXPECT_FALSE(window_->Started());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_FALSE(window_->Timer1->isActive());
  SetSalesStartFailed(false);
}

// The choice between the two tenant lists comes again after a list that
// cannot be opened; cancelling it ends the start.
TEST_F(StartUpTest, ABrokenTenantListOffersTheChoiceAgain) {
  const std::string good = NewList("gut", {{"Demo", tenant_}});
  const std::string broken = (kt::TempDir() / "weg" / "liste.fdb").string();
  struct TChoosingUI : TRecordingUI {
    std::vector<std::optional<std::string>> Answers;
    std::optional<std::string> ChooseTenantList(const std::string&, const std::string&) override {
      // When the answers run out the choice is cancelled, so the start can't ask for ever.
      if (ChooseCalls >= static_cast<int>(Answers.size())) return std::nullopt;
      return Answers[ChooseCalls++];
    }
  };
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> answers;
    bool connected;
  } cases[] = {
      {"broken, then the good one", {broken, good}, true},
      {"broken twice, then cancelled", {broken, broken, std::nullopt}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetTerminateRequest();
    SetSalesStartFailed(false);
    // Both lists are registered, which is what makes the start ask. The broken one lies in a
    // directory that doesn't exist.
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", good);
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER", broken);
    kt::TModalAnswerer answer;
    auto ui = std::make_unique<TChoosingUI>();
    // Keeps access to the counter after the object has moved into the module.
    TChoosingUI* seen = ui.get();
    ui->Answers = c.answers;
    {
      TSalesStartUp start(std::move(ui));
      // The constructor asks until a list opens or the choice is cancelled: two calls for broken
      // then good, three for broken twice then cancelled.
      EXPECT_EQ(seen->ChooseCalls, static_cast<int>(c.answers.size()));
      EXPECT_EQ(start.DM().IBDatabaseMandant.Connected(), c.connected);
      EXPECT_EQ(SalesStartFailed(), !c.connected);
      EXPECT_EQ(TerminateRequested(), !c.connected);
      if (!c.connected) {
        // After a failed start the login must refuse straight away, without a window.
        EXPECT_FALSE(start.Login(nullptr));
      }
    }
  }
  SetSalesStartFailed(false);
}

TEST_F(StartUpTest, PlanningOnlyModeOpensTheWorkingOrder) {
  AddOwnAddress(tenant_);
  qvoConfig->ForceSalesLight = true;
  // This mode works on one fixed tenant database and needs no list, so none is registered or
  // connected.
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LIGHT", tenant_);
  Create();
  EXPECT_FALSE(dm_->DM().IBDatabaseMandant.Connected());
  window_->StartUp();
  EXPECT_TRUE(window_->Started());
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("Planung Kelmoria"));
  EXPECT_EQ(qvoConfig->AktUser.str(), "dusko");
  // Just the path here, because there is no list to take a tenant's name from.
  EXPECT_EQ(qvoConfig->AktMandant, tenant_);
  ASSERT_EQ(opened_.size(), 1u);
  // The order that was opened must really be stored in the tenant, not merely have an ID.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_VORGANG where ID = '" + opened_[0] + "'"), "1");
  EXPECT_TRUE(window_->JvOutlookBar1->isHidden());
  EXPECT_TRUE(window_->Timer1->isActive());
}

TEST_F(StartUpTest, PlanningOnlyModeOnATooNewDatabaseStartsNothing) {
  AddOwnAddress(tenant_);
  Exec(tenant_, {"update T_VERSION set DBVERSION = " + std::to_string(TDMMain::DBVersion + 1)});
  qvoConfig->ForceSalesLight = true;
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LIGHT", tenant_);
  Create();
  window_->StartUp();
  // The refusal comes during StartUp; the window is not started and its timer doesn't run.
  EXPECT_EQ(ui_->Errors, std::vector<std::string>{Msg(TMsg::VersionskonfliktProgrammBeendet)});
  EXPECT_GT(ui_->Terminates, 0);
  EXPECT_FALSE(window_->Started());
  EXPECT_TRUE(opened_.empty());
  EXPECT_FALSE(window_->Timer1->isActive());
  // The working order must not be created in a database the program has refused.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_VORGANG"), "0");
}

}  // namespace
}  // namespace kelmoria
