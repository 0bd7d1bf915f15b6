// Tenant list, tenant connection, version checks and disconnection.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "DMMainTestSupport.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
using H = registry::THive;

namespace {

// The fixture builds a data module on a recording user interface, so each test can read which
// messages, questions and terminations a connection caused. The slots and the configuration are
// shared by all tests, which is why TearDown resets them.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    dm_ = std::make_unique<TDMMain>(&ui_);
  }
  void TearDown() override {
    // The data module goes first, while the slots and the configuration it was used with are still
    // in place.
    dm_.reset();
    SalesCoreSlots().DBUpdater = {};
    SharedSlots().DMqvoDatabaseBinder = {};
    SalesCoreSlots().MandantVerbunden = {};
    qvoConfig->ForceSalesLight = false;
  }

  // Creates a tenant list database, enters the given pairs of name and path, and returns the
  // list's own path, ready for SetRegistry.
  std::string NewTenantList(const std::string& name, const std::vector<std::pair<std::string, std::string>>& tenants) {
    std::string path = (kelmoria::testing::TempDir() / (name + ".fdb")).string();
    db::CreateTenantListDatabase(path);
    for (const auto& [n, p] : tenants) db::AddTenantToList(path, n, p);
    return path;
  }
  // Both values are written on each call, and an empty string means that no list is configured. An
  // entry from an earlier call therefore cannot survive unnoticed.
  static void SetRegistry(const std::string& lokal, const std::string& server) {
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", lokal);
    TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_SERVER", server);
  }
  // Compares the whole text, so a message to which details were added is not found here; Begins is
  // meant for those.
  bool Has(const std::vector<std::string>& v, TMsg m) { return std::find(v.begin(), v.end(), Msg(m)) != v.end(); }
  // A message that begins with the table's text and goes on with details.
  bool Begins(const std::vector<std::string>& v, TMsg m) {
    // rfind with the position 0 can match only at the start of the string, which makes it a test
    // for a prefix.
    return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(Msg(m), 0) == 0; });
  }

  // Declared before dm_ because the module holds its address: members are destroyed in reverse
  // order, so the interface outlives the module. Assigning a new TRecordingUI clears the records
  // but keeps the address valid.
  TRecordingUI ui_;
  std::unique_ptr<TDMMain> dm_;
};

TEST_F(ConnectTest, TenantListChoice) {
  std::string lokal = NewTenantList("lokal", {{"Lokal GmbH", "a.fdb"}});
  std::string server = NewTenantList("server", {{"Server AG", "b.fdb"}});
  struct Case {
    bool withLokal, withServer;
    // Matters only when both lists are configured. No value then stands for a dialog that was
    // cancelled, and that must end the program without a connection.
    std::optional<std::string> choice;  // what the dialog answers
    int dialogs;
    const char* connectedTo;            // "lokal", "server" or "" for none
    bool terminate;
  } cases[] = {
      {true, false, std::nullopt, 0, "lokal", false},
      {false, true, std::nullopt, 0, "server", false},
      {true, true, lokal, 1, "lokal", false},
      {true, true, std::nullopt, 1, "", true},
      {false, false, std::nullopt, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.withLokal ? "L" : "-") + (c.withServer ? "S" : "-"));
    SetRegistry(c.withLokal ? lokal : "", c.withServer ? server : "");
    ui_ = TRecordingUI();
    ui_.Choice = c.choice;
    // A module of its own for each case, since a termination requested in one case would otherwise
    // still be set in the next.
    TDMMain dm(&ui_);
    dm.DataModuleCreate();
    EXPECT_EQ(ui_.ChooseCalls, c.dialogs);
    if (c.dialogs) {
      EXPECT_EQ(ui_.ChooseLocal, lokal);
      EXPECT_EQ(ui_.ChooseServer, server);
    }
    EXPECT_EQ(ui_.Terminates > 0, c.terminate);
    EXPECT_EQ(dm.TerminateRequested(), c.terminate);
    // Translates the case's keyword into the path that must be open; an empty result means that no
    // connection is expected.
    std::string want = c.connectedTo == std::string("lokal") ? lokal : c.connectedTo == std::string("server") ? server : "";
    EXPECT_EQ(dm.IBDatabaseMandant.Connected(), !want.empty());
    if (!want.empty()) {
      EXPECT_EQ(dm.IBDatabaseMandant.Params().Database, want);
      EXPECT_EQ(dm.IBDatabaseMandant.Params().User, "QVO_SALES");
      EXPECT_EQ(dm.IBDatabaseMandant.Params().Charset, "ISO8859_1");
      EXPECT_TRUE(ui_.Errors.empty());
      EXPECT_TRUE(Has(ui_.Statuses, TMsg::VersionsvergleichErfolgreich));
      // The version check reads from the list, but it must not leave its transaction open.
      EXPECT_FALSE(dm.IBTransactionMandant.Active());
    }
    if (c.dialogs && !c.choice) {
      EXPECT_TRUE(Has(ui_.Errors, TMsg::FehlerMandantenauswahl));
    }
    if (!c.withLokal && !c.withServer) {
      EXPECT_TRUE(Has(ui_.Statuses, TMsg::FehlerDatenbankpfad));
      // the message names the settings file, not a registry this system lacks
      ASSERT_EQ(ui_.Errors.size(), 1u);
      EXPECT_NE(ui_.Errors[0].find(registry::HiveFile(registry::THive::HKEY_LOCAL_MACHINE).string()),
                std::string::npos)
          << ui_.Errors[0];
      EXPECT_EQ(ui_.Errors[0].find("Registry"), std::string::npos) << ui_.Errors[0];
    }
  }
}

TEST_F(ConnectTest, TenantListOfAnotherVersionEndsTheProgram) {
  std::string list = NewTenantList("liste", {});
  // The list is a valid database and can be opened; only its version number differs from what the
  // program accepts. So the refusal comes from the comparison and not from a connection error.
  Exec(list, {"update T_VERSION set VERSION = 2"});
  SetRegistry(list, "");
  dm_->DataModuleCreate();
  EXPECT_TRUE(Has(ui_.Statuses, TMsg::VersionsvergleichFehlgeschlagen));
  EXPECT_TRUE(Has(ui_.Errors, TMsg::VersionskonfliktProgrammBeendet));
  EXPECT_EQ(ui_.Terminates, 1);
  EXPECT_FALSE(dm_->IBDatabaseMandant.Connected());
}

TEST_F(ConnectTest, UnopenableTenantListPassesTheErrorOn) {
  auto dir = kelmoria::testing::TempDir();
  kelmoria::testing::WriteFile(dir / "kaputt.fdb", "keine Datenbank");
  // Three causes of failure are tried: a file that does not exist, a file that is no database, and
  // a server that cannot be reached. Each must be shown to the user and also thrown to the caller.
  for (std::string path : {(dir / "fehlt.fdb").string(), (dir / "kaputt.fdb").string(),
                           std::string("127.0.0.1/1:/srv/liste.fdb")}) {
    ui_ = TRecordingUI();
    SetRegistry(path, "");
    EXPECT_THROW(dm_->DataModuleCreate(), db::EDatabaseError) << path;
    EXPECT_TRUE(Begins(ui_.Errors, TMsg::FehlerDatenbankVerbindung));
    ASSERT_FALSE(ui_.Errors.empty());
    // The message has to name the path it tried, so that the user can see which setting is wrong.
    EXPECT_NE(ui_.Errors.back().find("Mandantenliste: " + path), std::string::npos) << ui_.Errors.back();
    EXPECT_TRUE(Has(ui_.Statuses, TMsg::FehlerDatenbankVerbindung));
    EXPECT_EQ(ui_.Terminates, 0);  // start-up goes on without a tenant list
    EXPECT_FALSE(dm_->IBDatabaseMandant.Connected());
    EXPECT_TRUE(dm_->FillMandantenCombo().empty());
  }
}

TEST_F(ConnectTest, TenantChoiceListShowsNameAndPath) {
  std::string list = NewTenantList("liste", {{"Zeta", "srv:/z.fdb"}, {"Alpha Büro", "/daten/a.fdb"}});
  // Without a connected tenant list the result is simply empty; asking too early is not an error.
  EXPECT_TRUE(dm_->FillMandantenCombo().empty());
  SetRegistry(list, "");
  dm_->DataModuleCreate();
  // Before the tab stands the text to display, after it the path used for connecting. "Zeta" was
  // entered first but comes second, so the list is sorted by name and not by entry.
  std::vector<std::string> want = {"Alpha Büro  (/daten/a.fdb)\t/daten/a.fdb", "Zeta  (srv:/z.fdb)\tsrv:/z.fdb"};
  EXPECT_EQ(dm_->FillMandantenCombo(), want);
  EXPECT_FALSE(dm_->IBTransactionMandant.Active());
}

TEST_F(ConnectTest, TenantAtTheCurrentVersionConnectsQuietly) {
  std::string list = NewTenantList("liste", {});
  SetRegistry(list, "");
  dm_->DataModuleCreate();
  ASSERT_TRUE(dm_->IBDatabaseMandant.Connected());
  std::string tenant = NewTenant();
  // Connecting to a tenant is the step that also closes the tenant list, so the list has to be
  // open beforehand for the check below to mean anything.
  dm_->ConnectMandant(tenant);
  EXPECT_TRUE(dm_->IBDatabase1.Connected());
  EXPECT_FALSE(dm_->IBDatabaseMandant.Connected());  // the tenant list is disconnected by it
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  // When the versions agree, the user must see no message and no question of any kind.
  EXPECT_TRUE(ui_.Errors.empty() && ui_.Warnings.empty() && ui_.Infos.empty() && ui_.Questions.empty());
  EXPECT_EQ(ui_.Terminates, 0);
  int version = 0;
  EXPECT_TRUE(dm_->CheckDBVersion(version));
  EXPECT_EQ(version, TDMMain::DBVersion);
  EXPECT_EQ(ui_.WaitDepth, 0);
}

// Stands in for the updater that ConnectMandant gets from the slot. The module creates and owns
// the object, so the test cannot reach it; calls, path and the wish to fail are therefore static
// and have to be set again for each case.
struct TFakeUpdater : TDBUpdaterBase {
  static inline int Calls = 0;
  static inline bool Fail = false;
  static inline std::string Path;
  bool UpdateDatabase(const std::string& path) override {
    ++Calls;
    Path = path;
    // The exception comes before the version is written, so a failed update leaves the old number
    // in the database.
    if (Fail) throw db::EDatabaseError("Skript fehlgeschlagen");
    // On success the stored version is raised to the one the program expects; the rest of the
    // schema is already current, since the test tenant was created that way.
    Exec(path, {"update T_VERSION set DBVERSION = " + std::to_string(TDMMain::DBVersion)});
    return true;
  }
};

TEST_F(ConnectTest, VersionsOtherThanTheCurrentOne) {
  struct Case {
    int version;
    // Without the fake updater the program's own one runs. The field planning selects the mode
    // that updates without asking for a backup, and backupDone is the answer to that question in
    // sales mode.
    bool withUpdater, planning, backupDone, updaterFails;
    bool connected;
    int updates;
    TMsg error;  // TMsg::Fehler = no error expected
  } cases[] = {
      {TDMMain::DBVersion + 1, true, false, true, false, false, 0, TMsg::VersionskonfliktProgrammBeendet},
      // the program's own schema updater
      {25, false, false, true, false, true, 0, TMsg::Fehler},
      {25, false, true, false, false, true, 0, TMsg::Fehler},
      {6, false, false, true, false, false, 0, TMsg::FehlerDatenbankupdate},
      {25, true, false, true, false, true, 1, TMsg::Fehler},
      {25, true, false, false, false, false, 0, TMsg::DatensicherungDurchfuehren},
      {25, true, false, true, true, false, 1, TMsg::FehlerDatenbankupdate},
      {24, true, true, false, false, true, 1, TMsg::Fehler},
      {24, true, true, false, true, false, 1, TMsg::FehlerDatenbankupdate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + (c.planning ? " planning" : " sales") +
                 (c.backupDone ? " backup" : "") + (c.updaterFails ? " failing" : ""));
    // The difference of the addresses is the index of the case, so the databases are called v0, v1
    // and so on and no case reuses a file that another one changed.
    std::string tenant = NewTenant("v" + std::to_string(&c - cases));
    Exec(tenant, {"update T_VERSION set DBVERSION = " + std::to_string(c.version)});
    TFakeUpdater::Calls = 0;
    TFakeUpdater::Fail = c.updaterFails;
    if (c.withUpdater)
      SalesCoreSlots().DBUpdater = [](TDMMain&) { return std::make_unique<TFakeUpdater>(); };
    else
      SalesCoreSlots().DBUpdater = {};
    qvoConfig->ForceSalesLight = c.planning;
    ui_ = TRecordingUI();
    ui_.AnswerYes = c.backupDone;
    int handled = 0;
    // The handler refers to the local counter, so it is set anew in each round. It also checks
    // that the database is already open when it is called.
    SalesCoreSlots().MandantVerbunden = [&](TDMMain& dm) {
      EXPECT_TRUE(dm.IBDatabase1.Connected());
      ++handled;
    };

    dm_->ConnectMandant(tenant);

    // only a tenant that is usable gets the after-connect work
    EXPECT_EQ(handled, c.connected ? 1 : 0);

    // Version 25 in sales mode shows the rule: with the backup confirmed, the updater runs once
    // and the tenant is connected; with the answer no, it does not run and the program ends. In
    // planning mode the same version is updated although backupDone is false.
    EXPECT_EQ(dm_->IBDatabase1.Connected(), c.connected);
    EXPECT_EQ(TFakeUpdater::Calls, c.updates);
    if (c.updates) {
      EXPECT_EQ(TFakeUpdater::Path, tenant);
    }
    EXPECT_EQ(ui_.Terminates > 0, !c.connected);
    if (c.error != TMsg::Fehler) {
      EXPECT_TRUE(Has(ui_.Errors, c.error));
    }
    if (!c.withUpdater && c.version < TDMMain::DBVersion) {
      // the stored version says whether the real updater ran
      EXPECT_EQ(Scalar(tenant, "select DBVERSION from T_VERSION"), c.connected ? std::to_string(TDMMain::DBVersion) : std::to_string(c.version));
    }
    // In sales mode the user is warned and asked about the backup whether or not the update then
    // succeeds; the success message may appear only if the tenant is connected in the end.
    if (c.version < TDMMain::DBVersion && !c.planning) {
      EXPECT_TRUE(Has(ui_.Warnings, TMsg::VersionskonfliktUpdate));
      EXPECT_TRUE(Has(ui_.Questions, TMsg::DatensicherungFrage));
      EXPECT_EQ(Has(ui_.Infos, TMsg::UpdateErfolgreich), c.connected);
    }
    if (c.planning) {
      // Planning mode confirms that the database is being updated but asks nothing and reports no
      // success.
      EXPECT_TRUE(Has(ui_.Confirmations, TMsg::DatenbankWirdAktualisiert));
      EXPECT_TRUE(ui_.Questions.empty() && ui_.Infos.empty());
    }
    EXPECT_FALSE(dm_->IBTransaction1.Active());
    // The module is shared by all cases, so the tenant is released before the next round and
    // before its version is read by path.
    dm_->Disconnect();
    // nothing is written to a newer database
    if (c.version > TDMMain::DBVersion) {
      EXPECT_EQ(Scalar(tenant, "select DBVERSION from T_VERSION"), std::to_string(c.version));
    }
  }
}

TEST_F(ConnectTest, AFailingAfterConnectHandlerDoesNotStopTheLogin) {
  std::string tenant = NewTenant();
  int handled = 0;
  SalesCoreSlots().MandantVerbunden = [&](TDMMain&) {
    ++handled;
    // An error in the work after connecting must not undo the login: the tenant stays open, and
    // the user gets no error message.
    throw db::EDatabaseError("Tabelle gesperrt");
  };
  dm_->ConnectMandant(tenant);
  EXPECT_EQ(handled, 1);
  EXPECT_TRUE(dm_->IBDatabase1.Connected());
  EXPECT_TRUE(ui_.Errors.empty());
}

TEST_F(ConnectTest, UnopenableTenantFailsAndLeavesNothingOpen) {
  auto dir = kelmoria::testing::TempDir();
  kelmoria::testing::WriteFile(dir / "kaputt.fdb", "keine Datenbank");
  // a Firebird database that is not a tenant database
  std::string fremd = (dir / "fremd.fdb").string();
  {
    db::TAttachment a;
    // This database is sound and can be opened, but it has no tenant tables. ConnectMandant
    // therefore fails only after the connection stands, and must close it again. The attachment's
    // block ends before that attempt.
    a.CreateDatabase({fremd, "SYSDBA", "", "", "ISO8859_1"});
  }
  for (std::string path : {(dir / "fehlt.fdb").string(), (dir / "kein/ordner/m.fdb").string(),
                           (dir / "kaputt.fdb").string(), fremd, std::string("127.0.0.1/1:/srv/m.fdb")}) {
    ui_ = TRecordingUI();
    EXPECT_THROW(dm_->ConnectMandant(path), db::EDatabaseError) << path;
    EXPECT_TRUE(Begins(ui_.Errors, TMsg::FehlerDatenbankVerbindung)) << path;
    ASSERT_FALSE(ui_.Errors.empty());
    // Besides the general text, the message must give the tenant's path and, on a line of its own,
    // the cause.
    EXPECT_NE(ui_.Errors.back().find("Mandant: " + path + "\nUrsache: "), std::string::npos) << ui_.Errors.back();
    EXPECT_FALSE(dm_->IBDatabase1.Connected()) << path;
    EXPECT_FALSE(dm_->IBTransaction1.Active()) << path;
    EXPECT_EQ(ui_.Terminates, 0);
  }
}

// A tenant that another program holds open in its embedded engine: the
// message says so in German and names that program, not the engine's
// English words.
TEST_F(ConnectTest, ATenantOpenInAnotherProgramIsNamed) {
  if (std::system("command -v isql-fb > /dev/null 2>&1") != 0) GTEST_SKIP() << "isql-fb (firebird3.0-utils) missing";
  const std::string path = NewTenant("zweimal");
  // the other program: the database's own tool holding the tenant open until its input ends
  FILE* andere = ::popen(("exec isql-fb -q -user SYSDBA '" + path + "' > /dev/null 2>&1").c_str(), "w");
  ASSERT_TRUE(andere);
  std::fputs("select count(*) from RDB$DATABASE;\n", andere);
  // The pipe is buffered; without the flush the statement would stay in this process, and the tool
  // would wait for input.
  std::fflush(andere);
  bool offen = false;
  // Opening the database takes an unknown time, so the test looks up to 100 times at intervals of
  // 50 ms, about five seconds in all, and goes on as soon as the file is open.
  for (int i = 0; i < 100 && !offen; ++i) {
    ::usleep(50000);
    // Searches the open files of the running processes for the tenant's path. Only the targets of
    // the file handles are listed, so the path on grep's own command line does not count as a
    // match.
    offen = std::system(("ls -l /proc/*/fd 2>/dev/null | grep -q '" + path + "'").c_str()) == 0;
  }
  ASSERT_TRUE(offen) << "the other program did not open the tenant";
  EXPECT_THROW(dm_->ConnectMandant(path), db::EDatabaseError);
  // The tool ends at this command and pclose waits for it, so the file is free before the last
  // connection attempt.
  std::fputs("quit;\n", andere);
  ::pclose(andere);
  ASSERT_FALSE(ui_.Errors.empty());
  const std::string& shown = ui_.Errors.back();
  EXPECT_NE(shown.find("Die Datenbank ist bereits in einem anderen Programm geöffnet: isql-fb (Prozess "),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("already opened"), std::string::npos) << shown;
  // once the other program has ended, the tenant opens
  ui_ = TRecordingUI();
  EXPECT_NO_THROW(dm_->ConnectMandant(path));
}

TEST_F(ConnectTest, AFailingTenantOfTheListIsNamedWithItsPath) {
  const std::string path = (kelmoria::testing::TempDir() / "weg" / "lager.fdb").string();
  // The list contains the tenant under a name, but its file does not exist. Because of this entry
  // the message can give the name as well as the path.
  SetRegistry(NewTenantList("liste-fehlt", {{"Lager Süd", path}}), "");
  dm_->DataModuleCreate();
  // Clears what starting up recorded, so that exactly one error is left to count.
  ui_ = TRecordingUI();
  EXPECT_THROW(dm_->ConnectMandant(path), db::EDatabaseError);
  ASSERT_EQ(ui_.Errors.size(), 1u);
  const std::string& shown = ui_.Errors[0];
  // Only the beginning is compared, up to the word before the cause; the text of the cause comes
  // from the database and is not fixed here.
  EXPECT_EQ(shown.rfind(Msg(TMsg::FehlerDatenbankVerbindung) + "\n\nMandant \"Lager Süd\": " + path + "\nUrsache: ", 0), 0u)
      << shown;
}

TEST_F(ConnectTest, DisconnectCommitsPendingWork) {
  std::string tenant = NewTenant();
  dm_->ConnectMandant(tenant);
  dm_->StartTransaction(&dm_->IBTransaction1);
  // The change is left uncommitted on purpose. Disconnect must commit it, since closing with a
  // rollback would lose the user's input.
  dm_->IBDatabase1.ExecuteImmediate("update T_ADR_INFO set INFOFELD1 = 'offen'", &dm_->IBTransaction1);
  dm_->Disconnect();
  EXPECT_FALSE(dm_->IBDatabase1.Connected());
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  EXPECT_EQ(Scalar(tenant, "select INFOFELD1 from T_ADR_INFO"), "offen");
  dm_->Disconnect();  // twice is harmless
}

TEST_F(ConnectTest, PlanningModeBindsThePlanningModuleOnly) {
  db::TAttachment* bound = nullptr;
  SharedSlots().DMqvoDatabaseBinder = [&](db::TAttachment& a) { bound = &a; };
  // The configured list does not exist, so any attempt to open it would produce an error. The
  // empty error list at the end shows that planning mode never tried.
  SetRegistry("/gibt/es/nicht.fdb", "");
  qvoConfig->ForceSalesLight = true;
  dm_->DataModuleCreate();
  // The slot must receive the module's own tenant attachment, not a copy, so that the planning
  // module works on the same connection.
  EXPECT_EQ(bound, &dm_->IBDatabase1);
  EXPECT_FALSE(dm_->IBDatabaseMandant.Connected());
  EXPECT_TRUE(ui_.Errors.empty());
}

// This test uses no fixture, so it sets up the configuration itself before reading the logins.
TEST(Logins, InstallationSettingsWithDefaults) {
  InitConfig();
  EXPECT_EQ(SalesLogin().User, "QVO_SALES");
  EXPECT_EQ(SalesLogin().Password, "tornelga");
  EXPECT_EQ(AdminLogin().User, "QVO_ADMIN");
  EXPECT_EQ(AdminLogin().Password, "quiverbolt");
  // Only one half of each login is overridden: the password for sales, the user for the
  // administrator. The other halves keep their defaults, so each value is looked up on its own,
  // and a change takes effect at the next call.
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_SALES_PASSWORD", "geheim");
  TqvoConfig::WriteRegString(H::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "DB_ADMIN_USER", "CHEF");
  EXPECT_EQ(SalesLogin().Password, "geheim");
  EXPECT_EQ(SalesLogin().User, "QVO_SALES");
  EXPECT_EQ(AdminLogin().User, "CHEF");
  EXPECT_EQ(AdminLogin().Password, "quiverbolt");
}

}  // namespace
