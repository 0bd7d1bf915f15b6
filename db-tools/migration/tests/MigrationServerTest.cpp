// The tools against the private Firebird server: one installation is
// discovered, checked, backed up, restored and compared table by table.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "FirebirdMigrationUtilsLogging.h"
#include "InstallationSupport.h"
#include "MigrationTools.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "Unit_AppSettings.h"

extern char** environ;

using namespace kelmoria::dbtools;
using namespace kelmoria::dbtools::testsupport;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::TFirebirdTestServer;
using kelmoria::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

class MigrationServer : public ::testing::Test {
 protected:
  void SetUp() override {
    KELMORIA_REQUIRE_FIREBIRD_SERVER();
    CloseLog();
    UseTestServer();
  }
  void TearDown() override { CloseLog(); }

  // The log of the tool run so far.
  static std::string Log() {
    fs::path f = LogFileName();
    CloseLog();
    return ReadFile(f);
  }

  static void PointSettingsAt(const TInstallation& inst) {
    auto& s = TFirebirdTestServer::Get();
    SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_LOKAL", s.Connection(inst.List));
    SetMachineValue(kelmoria::kKeyKelmoria5, "Datenpfad", (inst.Dir / "daten").string());
  }
};

std::string Old(const fs::path& db) { return ChangeFileExt(db.string(), ".old_firebird20_databasefile"); }
std::string Fbk(const fs::path& db) { return ChangeFileExt(db.string(), ".fbk"); }

// The names a run writes beside a database and its backup that a finished
// run leaves none of, joined by blanks.
std::string Leftovers(const fs::path& db) {
  std::string found;
  const std::string base = db.filename().string(), fbk = fs::path(Fbk(db)).filename().string();
  for (const auto& e : fs::directory_iterator(db.parent_path())) {
    const std::string n = e.path().filename().string();
    if (n.rfind(base + ".restore", 0) == 0 || n.rfind(fbk + ".part-", 0) == 0) found += n + " ";
  }
  return found;
}

// A tool's program with its output thrown away; its pid.
pid_t SpawnQuietly(const char* program) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program, &fa, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

std::map<fs::path, TTableDigests> Digests(const std::vector<fs::path>& dbs) {
  std::map<fs::path, TTableDigests> d;
  for (const auto& db : dbs) d[db] = Digest(db);
  return d;
}

}  // namespace

TEST_F(MigrationServer, AnInstallationSurvivesBackupAndRestoreUnchanged) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  const std::vector<fs::path> dbs = {inst.List, inst.Tenant1, inst.Tenant2, inst.Catalogue};
  std::map<fs::path, TTableDigests> before = Digests(dbs);
  ASSERT_GT(before[inst.Tenant1].size(), 20u);

  SetInstalledServers(true, false);
  EXPECT_EQ(Quietly([] { return RunPrevalo(); }), kExitOk);
  std::string log = Log();
  EXPECT_NE(log.find("Speicherplatz auf Laufwerk "), std::string::npos) << log;
  EXPECT_NE(log.find("Ende der Firebird 3 Migrationsprüfung. ExitCode: 0"), std::string::npos);

  EXPECT_EQ(Quietly([] { return RunBakfold(); }), kExitOk);
  log = Log();
  EXPECT_NE(log.find("Ende der Datenbanksicherung. ExitCode: 0"), std::string::npos) << log;
  EXPECT_NE(log.find(inst.Tenant2.string() + " ( "), std::string::npos) << "the list is logged";
  for (const auto& db : dbs) EXPECT_TRUE(fs::exists(Fbk(db))) << db;

  // the list for the restore, in list order
  TDataBaseFiles list;
  list.LoadFromFile(TDataBaseFiles::GetFileName());
  ASSERT_EQ(list.Count(), 4u);
  EXPECT_EQ(list[0].DatabasePathAndName(), inst.List.string());
  EXPECT_EQ(list[0].DataBaseFileType(), TDataBaseFileType::ftMandant);
  EXPECT_EQ(list[1].DatabasePathAndName(), inst.Tenant1.string());
  EXPECT_EQ(list[1].DataBaseFileType(), TDataBaseFileType::ftPlanungSales);
  EXPECT_EQ(list[3].DatabasePathAndName(), inst.Catalogue.string());
  EXPECT_EQ(list[3].DataBaseFileType(), TDataBaseFileType::ftQuorx2);

  // the series texts lie beside the database, byte for byte, and the live
  // column was emptied only after that
  const fs::path series = inst.Dir / "daten" / "OCD" / "katalog";
  for (const auto& [n, text] : inst.Series) EXPECT_EQ(ReadFile(series / (std::to_string(n) + ".txt")), text) << n;
  EXPECT_FALSE(fs::exists(series / "30.txt"));
  EXPECT_EQ(Scalar(inst.Catalogue, "select count(*) from SERIES where CFG is not null"), "0");

  // the new server generation
  SetInstalledServers(false, true);
  std::ostringstream out;
  std::istringstream in;
  EXPECT_EQ(RunNutzora(in, out), kExitOk);
  EXPECT_NE(out.str().find("Benutzer \"QVO_SALES\" bereits vorhanden"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Datenbankbenutzer anlegen fertig"), std::string::npos);

  EXPECT_EQ(Quietly([] { return RunRekova(); }), kExitOk);
  log = Log();
  EXPECT_NE(log.find("Ende der Datenbankwiederherstellung. ExitCode: 0"), std::string::npos) << log;
  for (const auto& db : dbs) {
    EXPECT_TRUE(fs::exists(Old(db))) << db;
    EXPECT_FALSE(fs::exists(db.string() + ".restore")) << db;
    EXPECT_EQ(Scalar(db, "select MON$PAGE_SIZE from MON$DATABASE"), "16384") << db;
    EXPECT_EQ(Digest(db), before[db]) << "rows changed in " << db;
  }
  // the tenant owned by the administrative login is restored under it
  EXPECT_EQ(Scalar(inst.Tenant1, "select trim(RDB$OWNER_NAME) from RDB$RELATIONS where RDB$RELATION_NAME = 'T_ADR'"),
            "QVO_ADMIN");

  // no log line carries a password
  std::string all;
  for (const auto& e : fs::directory_iterator(fs::path(kelmoria::TqvoConfig::GetTempDir())))
    if (e.path().extension() == ".log") all += ReadFile(e.path());
  EXPECT_EQ(all.find(TFirebirdTestServer::Get().AdminPassword()), std::string::npos);
  EXPECT_EQ(all.find("quiverbolt"), std::string::npos);
}

TEST_F(MigrationServer, FailedBackupsAndRestoresAreCountedAndLeaveTheOldDatabases) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  auto& s = TFirebirdTestServer::Get();
  // a tenant whose file is no database at all
  const fs::path broken = inst.Dir / "kaputt.fdb";
  WriteFile(broken, std::string(40000, 'x'));
  inst.AddTenant("Kaputt", s.Connection(broken));
  const auto tenant2 = Digest(inst.Tenant2);

  SetInstalledServers(true, false);
  EXPECT_EQ(Quietly([] { return RunBakfold(); }), kExitBackupFailed);
  std::string log = Log();
  EXPECT_NE(log.find("1 von 5 Datenbank(en) konnten nicht gesichert werden!"), std::string::npos) << log;
  EXPECT_NE(log.find(broken.string() + ": "), std::string::npos) << "the failure names the file";
  EXPECT_FALSE(fs::exists(Fbk(broken)));
  EXPECT_TRUE(fs::exists(Fbk(inst.Tenant2)));
  EXPECT_TRUE(fs::exists(TDataBaseFiles::GetFileName())) << "the list is written before the tool ends";
  EXPECT_EQ(ReadFile(broken), std::string(40000, 'x'));

  // a backup that cannot be restored, and a tenant someone still works in
  WriteFile(Fbk(inst.Tenant2), "keine Sicherung");
  kelmoria::db::TAttachment user;
  user.Connect({s.Connection(inst.List), s.AdminUser(), s.AdminPassword(), "", "NONE"});
  const auto list = Digest(inst.List);
  SetInstalledServers(false, true);
  std::ostringstream out;
  std::istringstream in;
  ASSERT_EQ(RunNutzora(in, out), kExitOk) << out.str();
  EXPECT_EQ(Quietly([] { return RunRekova(); }), kExitRestoreFailed);
  log = Log();
  EXPECT_NE(log.find("3 von 5 Datenbank(en) konnten nicht wiederhergestellt werden!"), std::string::npos) << log;
  EXPECT_NE(log.find(inst.List.string() + ": Die Datenbank wird noch benutzt und wird nicht ersetzt."),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Old(inst.List)));
  user.Disconnect();
  EXPECT_EQ(Digest(inst.List), list);
  EXPECT_NE(log.find("Datenbank Sicherungsdatei \"" + Fbk(broken) + "\" nicht gefunden! Datei wird übersprungen."),
            std::string::npos);
  EXPECT_NE(log.find(inst.Tenant2.string() + ": "), std::string::npos);
  // the tenant whose restore failed is the old database, untouched and usable
  EXPECT_FALSE(fs::exists(Old(inst.Tenant2)));
  EXPECT_FALSE(fs::exists(inst.Tenant2.string() + ".restore"));
  EXPECT_EQ(Digest(inst.Tenant2), tenant2);
  // the others went through, the series texts are back
  EXPECT_TRUE(fs::exists(Old(inst.Tenant1)));
  EXPECT_EQ(Scalar(inst.Catalogue, "select count(*) from SERIES where CFG is not null"), "2");
}

TEST_F(MigrationServer, EachToolEndsWithItsExitCodeAndALogLine) {
  auto& s = TFirebirdTestServer::Get();
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<int()> run;
    int code;
    std::string logged;
  };
  const fs::path list = TempDir() / "mandanten.fdb";
  const std::string json = TDataBaseFiles::GetFileName();
  const Case cases[] = {
      {"Prevalo with the new server installed does nothing",
       [] { SetInstalledServers(true, true); }, [] { return RunPrevalo(); }, kExitOk,
       "Firebird 3 installiert"},
      {"Prevalo without room for the backups",
       [&] {
         SetInstalledServers(true, false);
         SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_LIGHT", (TempDir() / "light.fdb").string());
         WriteFile(TempDir() / "light.fdb", "x");
       },
       [] {
         return RunPrevalo([](const std::string&, std::uint64_t& f, std::uint64_t& t) { return f = 1000, t = 2000, true; });
       },
       kExitDiskSpace, "Nicht genügend Speicherplatz auf LW: "},
      {"Prevalo goes on when the tenant list on the server cannot be opened",
       [&] {
         SetInstalledServers(true, false);
         SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_SERVER", "localhost/1:/daten/mandanten.fdb");
       },
       [] { return RunPrevalo(); }, kExitOk,
       "Verbindung zur Mandanten Datenbank auf dem Server fehlgeschlagen, da diese bereits nach Firebird 3 portiert "
       "wurde. \r\nMandant DB: localhost/1:/daten/mandanten.fdb\r\n"},
      {"Bakfold with a tenant list that refuses the login",
       [&] {
         SetInstalledServers(true, false);
         SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_LOKAL", s.Connection(list));
         SetMachineValue(kelmoria::kKeyKelmoria5, "DB_ADMIN_PASSWORD", "falsch");
       },
       [] { return RunBakfold(); }, kExitException, "Mandant DB: " + s.Connection(list)},
      {"Bakfold with a damaged settings file of the sibling tool",
       [] {
         SetInstalledServers(true, false);
         WriteFile(kelmoria::dbtools::TAppSettings::GetSettingsFileName(), "<quorx2_settings>");
       },
       [] { return RunBakfold(); }, kExitException, "quorx2.xml"},
      {"Rekova with a damaged list", [&] {
         SetInstalledServers(false, true);
         WriteFile(json, "[{\"servername\":");
       },
       [] { return RunRekova(); }, kExitException, "EDatabaseListError: Die Datenbankliste ist beschädigt: " + json},
      {"Rekova without the new server does nothing", [&] {
         SetInstalledServers(true, false);
         WriteFile(json, "kaputt");
       },
       [] { return RunRekova(); }, kExitOk, "Ende der Datenbankwiederherstellung. ExitCode: 0"},
      {"Rekova without a list", [&] { SetInstalledServers(false, true); }, [] { return RunRekova(); },
       kExitRestoreFailed, "Die Datenbankliste fehlt oder ist leer, es wurde nichts wiederhergestellt: " + json},
      {"Rekova with an empty list", [&] {
         SetInstalledServers(false, true);
         WriteFile(json, "[]");
       },
       [] { return RunRekova(); }, kExitRestoreFailed, "ExitCode: 23"},
      {"Rekova with a list naming a missing backup", [&] {
         SetInstalledServers(false, true);
         TDataBaseFiles l;
         l.Add((TempDir() / "weg.fdb").string(), TDataBaseFileType::ftPlanungSales);
         l.SaveToFile(json);
       },
       [] { return RunRekova(); }, kExitRestoreFailed, "weg.fbk\" nicht gefunden!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    std::string console;
    EXPECT_EQ(Quietly(c.run, &console), c.code);
    std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(console.find(c.logged) != std::string::npos, true) << "the console shows it too";
    // a failing tenant list is named once in its line
    const std::string named = "Mandant DB: ";
    if (const auto at = c.logged.find(named); at != std::string::npos) {
      const std::string db = c.logged.substr(at + named.size(), c.logged.find('\r', at) - at - named.size());
      const auto first = log.find(db);
      EXPECT_EQ(log.find(db, first + db.size()), std::string::npos) << log;
    }
    // back to a clean machine
    fs::remove(json);
    fs::remove(kelmoria::dbtools::TAppSettings::GetSettingsFileName());
    SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_LIGHT", "");
    SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_LOKAL", "");
    SetMachineValue(kelmoria::kKeyKelmoria5, "MANDANT_DB_SERVER", "");
    SetMachineValue(kelmoria::kKeyKelmoria5, "DB_ADMIN_PASSWORD", "");
  }
}

TEST_F(MigrationServer, ASeriesTextWithoutANumberEndsTheRestore) {
  TInstallation inst(TempDir() / "inst");
  SetInstalledServers(false, true);
  TDataBaseFiles l;
  l.Add(inst.Catalogue.string(), TDataBaseFileType::ftQuorx2);
  l.SaveToFile(TDataBaseFiles::GetFileName());
  const fs::path series = inst.Dir / "daten" / "OCD" / "katalog";
  WriteFile(series / "7.txt", "sieben");
  WriteFile(series / "abc.txt", "kein Zähler");
  EXPECT_EQ(Quietly([] { return RunRekova(); }), kExitException);
  EXPECT_NE(Log().find("abc.txt"), std::string::npos);
}

TEST_F(MigrationServer, UserToolCreatesMissingUsersAndReportsFailuresByItsExitCode) {
  auto& s = TFirebirdTestServer::Get();
  SetMachineValue(kelmoria::kKeyKelmoria5, "DB_SALES_USER", "KELMORIA_VERKAUF");
  SetMachineValue(kelmoria::kKeyKelmoria5, "DB_SALES_PASSWORD", "pw'mit\"zeichen");
  SetMachineValue(kelmoria::kKeyKelmoria5, "DB_ADMIN_USER", "KELMORIA_VERWALTUNG");
  auto listed = [&](const std::string& name) {
    kelmoria::db::TServices svc;
    svc.Attach({s.Host(), s.AdminUser(), s.AdminPassword()});
    for (const auto& u : svc.ListUsers())
      if (u.UserName == name) return true;
    return false;
  };
  {
    // one service connection lists the users and removes those of an earlier run
    kelmoria::db::TServices svc;
    svc.Attach({s.Host(), s.AdminUser(), s.AdminPassword()});
    for (const auto& u : svc.ListUsers())
      if (u.UserName == "KELMORIA_VERKAUF" || u.UserName == "KELMORIA_VERWALTUNG") svc.DeleteUser(u.UserName);
  }
  EXPECT_FALSE(listed("KELMORIA_VERKAUF"));
  for (int run = 0; run < 2; ++run) {
    std::ostringstream out;
    std::istringstream in;
    EXPECT_EQ(RunNutzora(in, out), kExitOk) << out.str();
    const char* state = run == 0 ? "\" erstellt" : "\" bereits vorhanden";
    EXPECT_NE(out.str().find(std::string("Benutzer \"KELMORIA_VERKAUF") + state), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(std::string("Benutzer \"KELMORIA_VERWALTUNG") + state), std::string::npos) << out.str();
  }
  EXPECT_TRUE(listed("KELMORIA_VERKAUF"));
  EXPECT_TRUE(listed("KELMORIA_VERWALTUNG"));
  // the created user logs in with the password as configured
  {
    kelmoria::db::TAttachment a;
    a.CreateDatabase({s.Connection(TempDir() / "neu.fdb"), "KELMORIA_VERWALTUNG", "quiverbolt", "", "NONE"});
    kelmoria::db::TAttachment b;
    b.Connect({s.Connection(TempDir() / "neu.fdb"), "KELMORIA_VERKAUF", "pw'mit\"zeichen", "", "NONE"});
  }

  SetMachineValue(kelmoria::kKeyKelmoria5, "DB_SYSDBA_PASSWORD", "falsch");
  std::ostringstream out;
  std::istringstream in("\nweiter\n");
  EXPECT_EQ(RunNutzora(in, out), kExitException);
  EXPECT_NE(out.str().find("EDatabaseError: "), std::string::npos) << out.str();
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "weiter") << "it waited for one Enter";
}

TEST_F(MigrationServer, SeriesTextsStayInTheDatabaseWhenTheyCannotBeSaved) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  // a file where the series folder should go
  WriteFile(inst.Dir / "daten" / "OCD" / "katalog", "im Weg");
  SetInstalledServers(true, false);
  EXPECT_EQ(Quietly([] { return RunBakfold(); }), kExitException);
  EXPECT_NE(Log().find("katalog"), std::string::npos);
  EXPECT_EQ(Scalar(inst.Catalogue, "select count(*) from SERIES where CFG is not null"), "2");
  EXPECT_FALSE(fs::exists(TDataBaseFiles::GetFileName())) << "no list for a backup that did not run";
}

TEST_F(MigrationServer, AFullDiskDuringTheBackupFailsAndChangesNoDatabase) {
  // a small file system of our own stands in for the full disk
  if (::geteuid() != 0) KELMORIA_SKIP_MISSING("root rights for a small file system (mount)");
  const fs::path mnt = TempDir() / "voll";
  fs::create_directories(mnt);
  ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=48m"), 0) << std::strerror(errno);
  struct TUnmount {
    fs::path p;
    ~TUnmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};

  TInstallation inst(mnt / "inst");
  PointSettingsAt(inst);
  const std::vector<fs::path> dbs = {inst.List, inst.Tenant1, inst.Tenant2, inst.Catalogue};
  std::map<fs::path, TTableDigests> before = Digests(dbs);

  // fill the file system up to a few kilobytes
  const fs::path filler = mnt / "fueller";
  {
    FILE* f = std::fopen(filler.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::vector<char> block(1 << 16, 'x');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
    fs::resize_file(filler, fs::file_size(filler) - 8192);
  }

  SetInstalledServers(true, false);
  EXPECT_EQ(Quietly([] { return RunBakfold(); }), kExitBackupFailed);
  const std::string log = Log();
  EXPECT_NE(log.find("konnten nicht gesichert werden!"), std::string::npos) << log;
  fs::remove(filler);
  for (const auto& db : dbs) {
    EXPECT_FALSE(fs::exists(Fbk(db)) && fs::file_size(Fbk(db)) == 0) << "no empty backup stays: " << db;
    EXPECT_EQ(Digest(db), before[db]) << "rows changed in " << db;
  }
}

namespace {
// Stands for a kill: no handler of the tool catches it.
struct TKilled {};
}  // namespace

TEST_F(MigrationServer, ARestoreKilledAtAnyStepOfItsSwapIsFinishedOrRolledBackByTheNextRun) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  const std::vector<fs::path> dbs = {inst.List, inst.Tenant1, inst.Tenant2, inst.Catalogue};
  std::map<fs::path, TTableDigests> before = Digests(dbs);
  SetInstalledServers(true, false);
  ASSERT_EQ(Quietly([] { return RunBakfold(); }), kExitOk) << Log();
  const auto settings = TMigrationSettings::Read();
  SetInstalledServers(false, true);
  std::ostringstream out;
  std::istringstream in;
  ASSERT_EQ(RunNutzora(in, out), kExitOk) << out.str();

  // a kill before each rename of the tenant's swap, then a run of the tool
  const TDataBaseFile tenant(inst.Tenant1.string(), TDataBaseFileType::ftPlanungSales);
  for (int step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    std::error_code ec;
    fs::remove(Old(inst.Tenant1), ec);
    SetSwapStepHook([step](int at) {
      if (at == step) throw TKilled{};
    });
    EXPECT_THROW(RestoreDatabase(tenant, settings), TKilled);
    SetSwapStepHook({});
    EXPECT_EQ(Quietly([] { return RunRekova(); }), kExitOk) << Log();
    // in place, complete, and restored on the new server
    EXPECT_TRUE(fs::exists(inst.Tenant1));
    EXPECT_TRUE(fs::exists(Old(inst.Tenant1)));
    EXPECT_EQ(Leftovers(inst.Tenant1), "");
    EXPECT_EQ(Scalar(inst.Tenant1, "select MON$PAGE_SIZE from MON$DATABASE"), "16384");
    EXPECT_EQ(Digest(inst.Tenant1), before[inst.Tenant1]);
  }
  // a run after a finished one skips every database and succeeds
  EXPECT_EQ(Quietly([] { return RunRekova(); }), kExitOk);
  const std::string log = Log();
  for (const auto& db : dbs) {
    EXPECT_NE(log.find(db.string() + ": Die Datenbank ist bereits wiederhergestellt und wird übersprungen."),
              std::string::npos)
        << log;
    EXPECT_EQ(Digest(db), before[db]) << db;
  }

  // a database moved aside by a run without a journal comes back
  fs::rename(inst.Tenant2, Old(inst.Tenant2) + ".x");
  fs::remove(Old(inst.Tenant2));
  fs::rename(Old(inst.Tenant2) + ".x", Old(inst.Tenant2));
  WriteFile(inst.Tenant2.string() + ".restore", "halb");
  RecoverRestoreSwap(inst.Tenant2.string());
  EXPECT_TRUE(fs::exists(inst.Tenant2));
  EXPECT_FALSE(fs::exists(Old(inst.Tenant2)));
  EXPECT_EQ(Leftovers(inst.Tenant2), "");
  EXPECT_EQ(Digest(inst.Tenant2), before[inst.Tenant2]);
}

// The tools' programs killed while the server writes for them: the server
// goes on with the killed run's backup or restore, and a run started at once
// must neither write to that file nor take it for its own.
TEST_F(MigrationServer, AToolKilledWhileTheServerWritesRunsAgainAtOnce) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  const std::vector<fs::path> dbs = {inst.List, inst.Tenant1, inst.Tenant2, inst.Catalogue};
  std::map<fs::path, TTableDigests> before = Digests(dbs);
  struct TStep {
    const char* Why;
    const char* Program;
    const char* Written;  // the run's own file, by its name's middle part
    bool Firebird2, Firebird3;
    std::function<int()> Again;
  } steps[] = {
      {"backup", KELMORIA_BAKFOLD, ".part-", true, false, [] { return RunBakfold(); }},
      {"restore", KELMORIA_REKOVA, ".restore-", false, true, [] { return RunRekova(); }},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Why);
    SetInstalledServers(s.Firebird2, s.Firebird3);
    if (s.Program == std::string(KELMORIA_REKOVA)) {
      std::ostringstream out;
      std::istringstream in;
      ASSERT_EQ(RunNutzora(in, out), kExitOk) << out.str();
    }
    const pid_t pid = SpawnQuietly(s.Program);
    ASSERT_GT(pid, 0);
    // killed as soon as the server has begun a file for it
    const std::string mark = std::string(s.Written) + std::to_string(pid);
    bool seen = false;
    int status = 0;
    for (int i = 0; i < 20000 && !seen; ++i) {
      for (const auto& db : dbs)
        for (const auto& e : fs::directory_iterator(db.parent_path()))
          if (e.path().filename().string().find(mark) != std::string::npos) seen = true;
      if (!seen && ::waitpid(pid, &status, WNOHANG) == pid) break;
      if (!seen) ::usleep(500);
    }
    EXPECT_TRUE(seen) << "the run ended before it wrote";
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(Quietly(s.Again), kExitOk) << Log();
    for (const auto& db : dbs) EXPECT_EQ(Leftovers(db), "") << db;
  }
  // restored on the new server with every row (the series texts back in)
  for (const auto& db : dbs) {
    EXPECT_EQ(Scalar(db, "select MON$PAGE_SIZE from MON$DATABASE"), "16384") << db;
    EXPECT_EQ(Digest(db), before[db]) << db;
  }
}

TEST_F(MigrationServer, BackupsAreReadableByTheirOwnerOnly) {
  TInstallation inst(TempDir() / "inst");
  PointSettingsAt(inst);
  SetInstalledServers(true, false);
  ASSERT_EQ(Quietly([] { return RunBakfold(); }), kExitOk) << Log();
  for (const auto& db : {inst.List, inst.Tenant1, inst.Tenant2, inst.Catalogue}) {
    const auto perms = fs::status(Fbk(db)).permissions();
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write) << db;
  }
}
