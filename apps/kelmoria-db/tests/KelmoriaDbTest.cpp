// The kelmoria-db tool as a user runs it: a child process, killed at
// several points, on paths with umlauts, and with files that are no
// tenant list.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "Registry.h"
#include "Services.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"
#include "MissingDependency.h"

namespace fs = std::filesystem;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;

namespace {

// What a finished child leaves for the checks. code is an exit code only when exited is true;
// after a signal it stays -1, so a killed run can't be mistaken for one that returned 0 or 1.
struct TRun {
  bool exited = false;  // ended by itself (not killed)
  int code = -1;
  std::string output;   // stdout and stderr
};

// Runs a program with its output in a file; killAfter > 0 kills it then.
TRun Run(const std::vector<std::string>& args, std::chrono::milliseconds killAfter = std::chrono::milliseconds(0),
         const std::string& input = {}, const std::function<void()>& inChild = {}) {
  // Both names are fixed, so each run overwrites the files of the one before. Runs have to follow
  // one another, and the output is read into the result before returning.
  const fs::path out = TempDir() / "run-output.txt";
  const fs::path in = TempDir() / "run-input.txt";
  // Written even when input is empty: a program that reads stdin then meets the end of the file at
  // once instead of waiting at a terminal.
  WriteFile(in, input);
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int ifd = ::open(in.c_str(), O_RDONLY);
    // stdout and stderr share one open file and thus one write position, so neither overwrites the
    // other's text.
    dup2(fd, 1);
    dup2(fd, 2);
    dup2(ifd, 0);
    // Runs after the redirection and before execv. Resource limits and ignored signals set here
    // carry over into the new program, while the test process keeps its own.
    if (inChild) inChild();
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit ends the forked copy without running the test program's
    // exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  TRun r;
  int status = 0;
  if (killAfter.count() > 0) {
    const auto end = std::chrono::steady_clock::now() + killAfter;
    // With WNOHANG, waitpid gives 0 while the child still runs. If it ends in time, this call
    // reaps it and fills status, and the loop stops early.
    while (std::chrono::steady_clock::now() < end && waitpid(pid, &status, WNOHANG) == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // For a child the loop has already reaped this gives -1, so the kill can't hit a process id
    // that is no longer ours.
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      // Waits for the killed child too, so it has stopped touching its files before the caller
      // inspects them.
      waitpid(pid, &status, 0);
    }
  } else {
    waitpid(pid, &status, 0);
  }
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.output = ReadFile(out);
  return r;
}

// Puts the tool's path in front of the arguments, since Run takes the program from args[0]. The
// tool gets an empty stdin.
TRun Tool(std::vector<std::string> args, std::chrono::milliseconds killAfter = std::chrono::milliseconds(0),
          const std::function<void()>& inChild = {}) {
  args.insert(args.begin(), KELMORIA_DB_TOOL);
  return Run(args, killAfter, {}, inChild);
}

// isql's view of the schema: its lists of tables and procedures.
std::string IsqlSchema(const fs::path& db) {
  // The text is compared as a whole with that of a reference database. The row count of T_VERSION
  // makes a database that has its tables but lacks its version row differ as well.
  return Run({"/usr/bin/isql-fb", "-q", "-user", "QVO_ADMIN", db.string()}, std::chrono::milliseconds(0),
             "show tables;\nshow procedures;\nselect count(*) from T_VERSION;\n")
      .output;
}

bool HasIsql() { return ::access("/usr/bin/isql-fb", X_OK) == 0; }

// Opens its own connection in the test process and returns the first column of the first row as
// text. A query without rows gives "<no row>", which can't be confused with an empty value.
std::string Scalar(const fs::path& db, const std::string& sql) {
  kelmoria::db::TAttachment att;
  kelmoria::db::TConnectParams p;
  p.Database = db.string();
  p.User = kelmoria::db::kSalesUser;
  p.Charset = "UTF8";
  att.Connect(p);
  kelmoria::db::TTransaction tr(&att);
  tr.Start();
  kelmoria::db::TStatement st(&tr, sql);
  std::string v = st.Open() ? st.Field(0).AsString() : std::string("<no row>");
  st.Close();
  tr.Commit();
  return v;
}

// Names of entries directly in the folder that contain ".tmp" anywhere; subfolders are not
// searched. An empty result means the tool has cleaned up after itself.
std::vector<std::string> Leftovers(const fs::path& folder) {
  std::vector<std::string> out;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp") != std::string::npos) out.push_back(e.path().filename().string());
  return out;
}

// Opens the settings anew on each call, so it sees what a tool run has just written. A missing key
// gives an empty string.
std::string MachineValue(const char* name) {
  kelmoria::registry::TRegistry reg(kelmoria::registry::TRegAccess::ReadOnly);
  reg.SetRootKey(kelmoria::registry::THive::HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly("\\Software\\Tarvik\\Kelmoria5")) return {};
  return reg.ReadString(name);
}

}  // namespace

TEST(KelmoriaDbTool, KilledCreationLeavesNothingHalfMadeAndARetryWorks) {
  if (!HasIsql()) KELMORIA_SKIP_MISSING("isql-fb (firebird3.0-utils) is not installed");
  // Two databases made without interruption give the schema text that every later one has to
  // match.
  const fs::path ref = TempDir() / "reference";
  ASSERT_EQ(Tool({"create-tenant-list", (ref / "list.fdb").string()}).code, 0);
  ASSERT_EQ(Tool({"create-tenant", (ref / "list.fdb").string(), (ref / "tenant.fdb").string(), "Demo"}).code, 0);
  const std::string listSchema = IsqlSchema(ref / "list.fdb");
  const std::string tenantSchema = IsqlSchema(ref / "tenant.fdb");
  // Guards the comparisons below: if isql printed nothing or just an error, all the texts could be
  // equal and the test would pass without having compared a schema.
  ASSERT_NE(tenantSchema.find("T_ADR_MITARBEITER"), std::string::npos) << tenantSchema;

  const int killPointsMs[] = {5, 40, 120, 400, 900, 1600};
  for (int ms : killPointsMs) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    const fs::path dir = TempDir() / ("kill-" + std::to_string(ms));
    const fs::path list = dir / "list.fdb", tenant = dir / "tenant.fdb";
    fs::create_directories(dir);

    // The tenant list gets a shorter time than the tenant: 5 ms becomes 5 / 4 + 1 = 2 ms, 1600 ms
    // becomes 401 ms. The added 1 keeps the value above 0, which Run takes as no kill.
    TRun killed = Tool({"create-tenant-list", list.string()}, std::chrono::milliseconds(ms / 4 + 1));
    // The run may have been killed or may have finished; both are accepted. What counts is that a
    // file under the final name is complete.
    if (fs::exists(list)) {
      EXPECT_EQ(IsqlSchema(list), listSchema);  // never half-made under the name
    }
    if (!fs::exists(list)) {
      TRun retry = Tool({"create-tenant-list", list.string()});
      EXPECT_EQ(retry.code, 0) << retry.output;
    }
    EXPECT_EQ(IsqlSchema(list), listSchema);

    killed = Tool({"create-tenant", list.string(), tenant.string(), "Demo"}, std::chrono::milliseconds(ms));
    // The file and its row in T_MANDANTEN must agree: with the file there is exactly one row,
    // without it none, and then the same call has to succeed on a second try.
    if (fs::exists(tenant)) {
      EXPECT_EQ(IsqlSchema(tenant), tenantSchema);
      EXPECT_EQ(Scalar(list, "select count(*) from T_MANDANTEN where MANDANT = 'Demo'"), "1");
    } else {
      EXPECT_EQ(Scalar(list, "select count(*) from T_MANDANTEN"), "0");
      TRun retry = Tool({"create-tenant", list.string(), tenant.string(), "Demo"});
      EXPECT_EQ(retry.code, 0) << retry.output;
    }
    EXPECT_EQ(IsqlSchema(tenant), tenantSchema);
    EXPECT_EQ(Scalar(tenant, "select DBVERSION from T_VERSION"), std::to_string(kelmoria::db::kTenantSchemaVersion));
    // The list must hold the final path, not that of a temporary file used while building.
    EXPECT_EQ(Scalar(list, "select PFAD from T_MANDANTEN where MANDANT = 'Demo'"), tenant.string());
    // By now a finished run or a retry stands behind both files, so whatever a killed run left has
    // to be gone. front() is evaluated only when the expectation fails, and then the list isn't
    // empty.
    EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
    EXPECT_EQ(Tool({"register", list.string()}).code, 0);
  }
}

TEST(KelmoriaDbTool, AFullDiskLeavesNeitherTheDatabaseNorItsTemporaryFile) {
  const fs::path dir = TempDir() / "full";
  fs::create_directories(dir);
  const fs::path list = dir / "list.fdb";
  // Created without the limit, so that only the tenant's creation runs out of room.
  ASSERT_EQ(Tool({"create-tenant-list", list.string()}).code, 0);
  // a file-size limit makes the writes fail as a full disk does
  auto fullDisk = [] {
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the tool can report and clean up after.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {};
    // 2 * 1024 * 1024 = 2097152 bytes for each file. Setting the hard limit as well keeps an
    // unprivileged tool from raising it again.
    lim.rlim_cur = lim.rlim_max = 2 * 1024 * 1024;
    setrlimit(RLIMIT_FSIZE, &lim);
  };
  TRun r = Tool({"create-tenant", list.string(), (dir / "tenant.fdb").string(), "Voll"}, std::chrono::milliseconds(0),
                fullDisk);
  // It must end by itself with code 1, the one main returns for an exception, and not through a
  // signal.
  EXPECT_TRUE(r.exited) << r.output;
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Fehler"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "tenant.fdb"));
  EXPECT_TRUE(Leftovers(dir).empty()) << Leftovers(dir).front();
  EXPECT_EQ(Scalar(list, "select count(*) from T_MANDANTEN"), "0");
  // with room again the same call works
  r = Tool({"create-tenant", list.string(), (dir / "tenant.fdb").string(), "Voll"});
  EXPECT_EQ(r.code, 0) << r.output;
}

TEST(KelmoriaDbTool, RegisterAndCreateTenantRefuseWhatIsNoTenantList) {
  const fs::path dir = TempDir() / "lists";
  fs::create_directories(dir / "a folder");
  WriteFile(dir / "garbage.fdb", std::string(20000, 'g'));
  WriteFile(dir / "empty.txt", "");
  {
    // The block ends the attachment's life before the tool opens the same file. The database is
    // valid but holds none of the tool's tables.
    kelmoria::db::TAttachment att;
    kelmoria::db::TConnectParams p;
    p.Database = (dir / "empty.fdb").string();
    p.User = kelmoria::db::kAdminUser;
    att.CreateDatabase(p);
  }
  ASSERT_EQ(Tool({"create-tenant-list", (dir / "old.fdb").string()}).code, 0);
  {
    kelmoria::db::TAttachment att;
    kelmoria::db::TConnectParams p;
    p.Database = (dir / "old.fdb").string();
    p.User = kelmoria::db::kAdminUser;
    att.Connect(p);
    // Turns a proper list into one of another version, which the message must then name as
    // "Version 2".
    att.ExecuteImmediate("update T_VERSION set VERSION = 2");
  }
  ASSERT_EQ(Tool({"create-tenant", (dir / "old.fdb").string(), (dir / "other.fdb").string(), "X"}).code, 1);
  const fs::path tenantDb = kelmoria::db::CreateTestTenantDatabase(dir / "tenant");

  struct Case {
    const char* what;
    fs::path list;
    const char* says;
  } cases[] = {
      {"garbage", dir / "garbage.fdb", "keine Mandantenliste"},
      {"empty file", dir / "empty.txt", "keine Mandantenliste"},
      {"folder", dir / "a folder", "Ordner"},
      {"empty database", dir / "empty.fdb", "keine Mandantenliste"},
      {"tenant database", tenantDb, "keine Mandantenliste"},
      {"other version", dir / "old.fdb", "Version 2"},
      {"missing", dir / "missing.fdb", "existiert nicht"},
  };
  // Every unsuitable list goes through register and create-tenant, and both must refuse it with
  // the same reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRun reg = Tool({"register", c.list.string()});
    EXPECT_EQ(reg.code, 1);
    EXPECT_NE(reg.output.find(c.says), std::string::npos) << reg.output;
    // "eingetragen" is the word of the success message, so it must not appear next to an error.
    // The setting stays empty throughout since no case may get as far as writing it.
    EXPECT_EQ(reg.output.find("eingetragen"), std::string::npos) << reg.output;
    EXPECT_EQ(MachineValue("MANDANT_DB_LOKAL"), "");

    // checked before anything is built: not even the tenant's folder is made
    const fs::path tenant = dir / "new" / "tenant.fdb";
    TRun create = Tool({"create-tenant", c.list.string(), tenant.string(), "Neu"});
    EXPECT_EQ(create.code, 1) << create.output;
    EXPECT_NE(create.output.find(c.says), std::string::npos) << create.output;
    EXPECT_FALSE(fs::exists(tenant.parent_path()));
    EXPECT_TRUE(Leftovers(dir).empty());
  }
}

TEST(KelmoriaDbTool, UmlautPathsWorkForCreateOpenBackupAndRestore) {
  // The folders are not made here; the tool has to create them, umlauts and spaces included.
  const fs::path dir = TempDir() / "Büro Möbel" / "Ä Ö Ü ß";
  const fs::path list = dir / "Mandantenliste.fdb", tenant = dir / "Möbelhaus Süd.fdb";
  TRun r = Tool({"create-tenant-list", list.string()});
  ASSERT_EQ(r.code, 0) << r.output;
  r = Tool({"create-tenant", list.string(), tenant.string(), "Möbelhaus Süd"});
  ASSERT_EQ(r.code, 0) << r.output;
  r = Tool({"register", list.string()});
  ASSERT_EQ(r.code, 0) << r.output;
  // The tool stores paths absolute and normalized. This one is both already, so it must come back
  // byte for byte.
  EXPECT_EQ(MachineValue("MANDANT_DB_LOKAL"), list.string());
  EXPECT_EQ(Scalar(list, "select PFAD from T_MANDANTEN"), tenant.string());
  EXPECT_EQ(Scalar(tenant, "select DBVERSION from T_VERSION"), std::to_string(kelmoria::db::kTenantSchemaVersion));

  kelmoria::db::TServices svc;
  svc.Attach({});
  const fs::path backup = dir / "Sicherung März.fbk", restored = dir / "Wiederhergestellt Köln.fdb";
  svc.Backup(tenant.string(), backup.string());
  ASSERT_TRUE(fs::exists(backup));
  svc.Restore(backup.string(), restored.string());
  svc.Detach();
  // Reading the version from the restored file shows that it opens under its umlaut name and that
  // its data came through the backup.
  EXPECT_EQ(Scalar(restored, "select DBVERSION from T_VERSION"), std::to_string(kelmoria::db::kTenantSchemaVersion));
}

TEST(KelmoriaDbTool, OverLongNamesAndPathsGiveTheLimitInGerman) {
  const fs::path dir = TempDir() / "long";
  const fs::path list = dir / "list.fdb";
  ASSERT_EQ(Tool({"create-tenant-list", list.string()}).code, 0);
  // Grown by 7 characters at a time until it has at least 300, well over the 255 that the path
  // column holds.
  std::string deep = (dir / "d").string();
  while (deep.size() < 300) deep += "/ordner";
  // notCreated is the file that must not exist after the refusal; left empty, that check is
  // skipped.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* says;
    fs::path notCreated;
  } cases[] = {
      {"tenant name over the column", {"create-tenant", list.string(), (dir / "t1.fdb").string(), std::string(101, 'N')},
       "höchstens 100 Zeichen", dir / "t1.fdb"},
      {"umlaut name counts characters", {"create-tenant", list.string(), (dir / "t2.fdb").string(), std::string(60, 'x') + std::string(42, 'a') + "ä"},
       "höchstens 100 Zeichen", dir / "t2.fdb"},
      {"tenant path over the column", {"create-tenant", list.string(), deep + "/t.fdb", "Lang"},
       "höchstens 255 Zeichen", deep + "/t.fdb"},
      {"file name over the system's limit", {"create-tenant-list", (dir / (std::string(300, 'n') + ".fdb")).string()},
       "höchstens 255 Byte", {}},
      {"folder name over the system's limit", {"create-tenant-list", (dir / std::string(256, 'o') / "l.fdb").string()},
       "höchstens 255 Byte", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TRun r = Tool(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // Wording of the C++ library, the system or the database, which must not reach the user in
    // place of the tool's own German message.
    for (const char* raw : {"filesystem error", "string right truncation", "File name too long", "arithmetic"})
      EXPECT_EQ(r.output.find(raw), std::string::npos) << r.output;
    if (!c.notCreated.empty()) {
      EXPECT_FALSE(fs::exists(c.notCreated));
    }
  }
  // the limits themselves are fine
  TRun ok = Tool({"create-tenant", list.string(), (dir / "t3.fdb").string(), std::string(99, 'x') + "ä"});
  // 99 letters and an umlaut are 100 characters but 101 bytes in UTF-8. Success shows that the
  // limit counts characters.
  EXPECT_EQ(ok.code, 0) << ok.output;
}

TEST(KelmoriaDbTool, SetDataFolderRegistersTheFolderWithItsKindFolders) {
  // Neither of the two levels exists yet, so the tool has to create the whole path.
  const fs::path dir = TempDir() / "datenordner" / "daten";
  TRun r = Tool({"set-data-folder", dir.string()});
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(MachineValue("Datenpfad"), dir.string());
  EXPECT_TRUE(fs::is_directory(dir / "fos"));
  EXPECT_TRUE(fs::is_directory(dir / "ocd"));
  // a file in the way is refused and the old value stays
  WriteFile(TempDir() / "blockiert", "x");
  // "blockiert" is a plain file, so no "fos" folder can be made beneath it. The tool fails there,
  // before it writes the setting, and the earlier folder stays registered.
  r = Tool({"set-data-folder", (TempDir() / "blockiert").string()});
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("kann nicht angelegt werden"), std::string::npos) << r.output;
  EXPECT_EQ(MachineValue("Datenpfad"), dir.string());
}

TEST(KelmoriaDbTool, CreatePlanningMakesTheDatabaseAndRegistersIt) {
  const fs::path db = TempDir() / "planung" / "planung.fdb";
  // Made here beforehand, so the test doesn't depend on the tool creating the parent folder.
  fs::create_directories(db.parent_path());
  TRun r = Tool({"create-planning", db.string()});
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(fs::exists(db));
  EXPECT_EQ(MachineValue("MANDANT_DB_LIGHT"), db.string());
  // an existing database is refused, and the value stays
  r = Tool({"create-planning", db.string()});
  // Creating the database comes before writing the setting, so a refusal ends the tool with code 1
  // while the registered value is untouched.
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Fehler: "), std::string::npos) << r.output;
  EXPECT_EQ(MachineValue("MANDANT_DB_LIGHT"), db.string());
}
