/*
 * Exercises the settings store both through TRegistry and by looking at the hive files it leaves
 * on disk. Values are written through one object and read back through the same or another one,
 * with names and paths in changed case. Damaged hives are staged by writing the file directly, and
 * competing or killed writers by fork(). Messages are caught by installing a ProblemHandler in
 * PlatformRegistrySlots(), which the whole process shares. Several tests expect a hive to be
 * missing or count what is stored, so each needs a registry root without leftovers from the one
 * before.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <set>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Registry.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;
using namespace kelmoria::registry;
using kelmoria::testing::ReadFile;
using kelmoria::testing::WriteFile;

namespace {
// The leading backslash makes every open start at the hive's root, whichever key is open.
// WrongTypeNamesFileKeyAndStoredValue also compares the reported key with this exact text.
const char* kKey = "\\Software\\Tarvik\\Kelmoria5";

// Gives bare file names, so a search for ".tmp-" cannot match a part of the folder's path. The
// iterator throws if dir does not exist.
std::vector<fs::path> FilesIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
  return out;
}
}  // namespace

// The file names matter beyond this test: the damage tests look for copies that begin with
// "HKCU.json.defekt-" and "HKLM.json.defekt-".
TEST(Registry, RootFollowsEnvironment) {
  EXPECT_EQ(RegistryRoot(), kelmoria::testing::RegistryRoot());
  EXPECT_EQ(HiveFile(THive::HKEY_LOCAL_MACHINE).filename(), "HKLM.json");
  EXPECT_EQ(HiveFile(THive::HKEY_CURRENT_USER).filename(), "HKCU.json");
}

TEST(Registry, ReadOnlyOpenOfMissingKeyCreatesNothing) {
  TRegistry reg(TRegAccess::ReadOnly);
  reg.SetRootKey(THive::HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(reg.OpenKey(kKey, true));  // read-only access never creates
  EXPECT_FALSE(reg.KeyExists(kKey));
  // Other files in the root are tolerated; what counts is that the refused opens left no hive
  // file.
  EXPECT_TRUE(FilesIn(RegistryRoot()).empty() || !fs::exists(HiveFile(THive::HKEY_CURRENT_USER)));
}

TEST(Registry, WriteCreatesKeyWithParentsAndKeepsTypes) {
  {
    // The writer lives in its own scope, so the checks below go through an object that never saw
    // the values being written.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(std::string(kKey) + "\\UserSettings", true));
    reg.WriteString("Block", "/home/u/Blöcke");
    reg.WriteInteger("VERSION", -7);
    // Goes through WriteInteger and is stored as 0, which is why ReadBool can read it back by way
    // of ReadInteger.
    reg.WriteBool("Show_Preise", false);
    // 46000.25 has an exact binary form, so a difference after reading would come from the store
    // and not from rounding.
    reg.WriteFloat("show_newsletter", 46000.25);
    reg.WriteBinaryData("Raw", {0, 255, 16});
  }
  TRegistry reg(TRegAccess::ReadOnly);
  EXPECT_TRUE(reg.KeyExists("\\Software"));
  EXPECT_TRUE(reg.KeyExists("software\\TARVIK"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\SOFTWARE\\tarvik\\kelmoria5\\usersettings"));
  EXPECT_EQ(reg.ReadString("block"), "/home/u/Blöcke");
  EXPECT_EQ(reg.ReadInteger("Version"), -7);
  EXPECT_FALSE(reg.ReadBool("Show_Preise"));
  EXPECT_DOUBLE_EQ(reg.ReadFloat("show_newsletter"), 46000.25);
  EXPECT_EQ(reg.ReadBinaryData("Raw"), (std::vector<uint8_t>{0, 255, 16}));
  EXPECT_EQ(reg.GetDataType("Raw"), TRegDataType::rdBinary);
  EXPECT_FALSE(reg.GetDataType("nothing").has_value());
  EXPECT_EQ(reg.ReadString("nothing"), "");

  TRegistry parent(TRegAccess::ReadOnly);
  ASSERT_TRUE(parent.OpenKeyReadOnly(kKey));
  // The key was last opened in lower case, yet the listing gives the spelling used when it was
  // created.
  EXPECT_EQ(parent.GetKeyNames(), std::vector<std::string>{"UserSettings"});
  EXPECT_TRUE(parent.OpenKeyReadOnly("UserSettings"));  // relative to the open key
}

TEST(Registry, ReadsOfWrongTypeOrMissingValuesRaise) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("S", "text");
  reg.WriteInteger("I", 1);
  // Right type but wrong length: a double needs 8 bytes, so ReadFloat has to refuse these 4.
  reg.WriteBinaryData("B4", {1, 2, 3, 4});
  struct Case {
    const char* what;
    std::function<void()> read;
  } cases[] = {
      {"integer from string", [&] { reg.ReadInteger("S"); }},
      {"string from integer", [&] { reg.ReadString("I"); }},
      {"binary from integer", [&] { reg.ReadBinaryData("I"); }},
      {"float from 4 bytes", [&] { reg.ReadFloat("B4"); }},
      {"missing integer", [&] { reg.ReadInteger("none"); }},
      {"missing binary", [&] { reg.ReadBinaryData("none"); }},
  };
  // Expecting the base class lets one loop cover both wrong types, which raise ERegistryTypeError,
  // and missing values, which raise ERegistryException itself.
  for (auto& c : cases) EXPECT_THROW(c.read(), ERegistryException) << c.what;
  // The loop has already shown that this read throws; here only the wording and the quoted value
  // name are pinned.
  try {
    reg.ReadInteger("S");
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Ungültiger Datentyp für 'S'");
  }
}

TEST(Registry, WritesNeedWriteAccessAndAnOpenKey) {
  TRegistry rw;
  // Write access alone is not enough: a new object has no open key, so there is nowhere to put the
  // value.
  EXPECT_THROW(rw.WriteString("x", "y"), ERegistryException);
  ASSERT_TRUE(rw.OpenKey(kKey, true));
  rw.WriteString("x", "y");
  TRegistry ro(TRegAccess::ReadOnly);
  ASSERT_TRUE(ro.OpenKeyReadOnly(kKey));
  EXPECT_THROW(ro.WriteString("x", "z"), ERegistryException);
  EXPECT_EQ(ro.ReadString("x"), "y");
}

TEST(Registry, HivesAreSeparateFiles) {
  TRegistry lm;
  lm.SetRootKey(THive::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(lm.OpenKey(kKey, true));
  lm.WriteString("PROGRAMMDIR", "/opt/k");
  // No SetRootKey is needed, as a new object starts on HKEY_CURRENT_USER.
  TRegistry cu(TRegAccess::ReadOnly);
  EXPECT_FALSE(cu.OpenKeyReadOnly(kKey));
  EXPECT_TRUE(fs::exists(HiveFile(THive::HKEY_LOCAL_MACHINE)));
  // The failed read-only open just above must not have created the second hive either.
  EXPECT_FALSE(fs::exists(HiveFile(THive::HKEY_CURRENT_USER)));
}

TEST(Registry, DeleteValueAndKey) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kKey) + "\\Artivon\\Search\\A", true));
  reg.WriteString("S1", "h");
  EXPECT_TRUE(reg.DeleteValue("s1"));
  // The second call finds nothing left to delete and says so with false instead of raising.
  EXPECT_FALSE(reg.DeleteValue("s1"));
  reg.CloseKey();
  // Deleting a key takes its subkeys along, here Search and A, while the parent key stays.
  EXPECT_TRUE(reg.DeleteKey(std::string(kKey) + "\\Artivon"));
  EXPECT_FALSE(reg.KeyExists(std::string(kKey) + "\\Artivon\\Search\\A"));
  EXPECT_TRUE(reg.KeyExists(kKey));
}

TEST(Registry, CorruptFileGivesDefaultsIsReportedOnceAndKeptOnWrite) {
  std::vector<std::string> reports;
  PlatformRegistrySlots().ProblemHandler = [&](const std::string& m) { reports.push_back(m); };
  const fs::path file = HiveFile(THive::HKEY_CURRENT_USER);
  // Valid JSON up to the point where it breaks off, as after an interrupted copy.
  const std::string garbage = "{\"format\": \"kelmoria5-registry\", \"keys\": {\"A\": [";
  WriteFile(file, garbage);

  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  EXPECT_FALSE(reg.KeyExists(kKey));
  // Two reads met the same damaged file, but the user is told once.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(file.string()), std::string::npos);
  EXPECT_NE(reports[0].find("beschädigt"), std::string::npos);
  EXPECT_EQ(ReadFile(file), garbage);  // reading never repairs by overwriting

  // From here on the store has to change the hive, so the damaged file is first set aside under a
  // ".defekt-" name. That move is the second report.
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("MANDANT", "Demo");
  PlatformRegistrySlots().ProblemHandler = nullptr;
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NE(reports[1].find(".defekt-"), std::string::npos);

  fs::path backup;
  for (auto& e : fs::directory_iterator(RegistryRoot()))
    if (e.path().filename().string().find("HKCU.json.defekt-") == 0) backup = e.path();
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(ReadFile(backup), garbage);
  EXPECT_EQ(reg.ReadString("MANDANT"), "Demo");
}

TEST(Registry, FailedWriteLeavesTheOldFileWhole) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("USER", "anna");
  const fs::path file = HiveFile(THive::HKEY_CURRENT_USER);
  const std::string before = ReadFile(file);

  // A file-size limit makes the write fail as a full disk would.
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write call fails with an error instead, and the store can turn that into an
  // exception.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Copying the old limits keeps the hard limit as it was; only the soft one is lowered, so it can
  // be raised again without privileges.
  struct rlimit lim = old;
  lim.rlim_cur = before.size() + 16;
  setrlimit(RLIMIT_FSIZE, &lim);
  EXPECT_THROW(reg.WriteString("Big", std::string(100000, 'x')), ERegistryException);
  // The limit holds for every file this process writes, so it is lifted before anything else runs.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(ReadFile(file), before);
  for (auto& name : FilesIn(RegistryRoot())) EXPECT_EQ(name.string().find(".tmp-"), std::string::npos) << name;
  EXPECT_EQ(reg.ReadString("USER"), "anna");
  EXPECT_EQ(reg.ReadString("Big"), "");
}

// Each write rewrites the whole hive, so two unlocked writers would start from the same old
// content and the later rename would drop the other's value.
TEST(Registry, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  constexpr int kProcs = 4, kValues = 25;
  std::vector<pid_t> kids;
  for (int p = 0; p < kProcs; ++p) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TRegistry reg;
      if (!reg.OpenKey(kKey, true)) _exit(1);
      // The names run from P0_0 to P3_24 and never coincide, so 4 processes with 25 values each
      // must leave exactly 100.
      for (int i = 0; i < kValues; ++i) reg.WriteInteger("P" + std::to_string(p) + "_" + std::to_string(i), i);
      // _exit skips the exit handlers and buffered output inherited from the parent, so the child
      // does not continue as a second test run.
      _exit(0);
    }
    kids.push_back(pid);
  }
  for (pid_t k : kids) {
    int status = 0;
    waitpid(k, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg(TRegAccess::ReadOnly);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kKey));
  EXPECT_EQ(reg.GetValueNames().size(), size_t(kProcs * kValues));
}

TEST(Registry, SeesWritesOfAnotherProcess) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("MANDANT", "A");
  // Reading before the fork gives the store a chance to hold on to the content, which the last
  // check then shows to be refreshed.
  EXPECT_EQ(reg.ReadString("MANDANT"), "A");
  pid_t pid = fork();
  if (pid == 0) {
    TRegistry other;
    other.OpenKey(kKey, true);
    other.WriteString("MANDANT", "B");
    _exit(0);
  }
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(reg.ReadString("MANDANT"), "B");
}

TEST(Registry, TextThatIsNotUtf8IsRefusedAtTheWrite) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("USER", "anna");
  const std::string before = ReadFile(HiveFile(THive::HKEY_CURRENT_USER));
  // Each text breaks UTF-8 in another way: a byte that cannot occur, a lead byte without its
  // follower, a longer form than needed, and a code point reserved for UTF-16.
  struct Case {
    const char* what;
    std::string name, value;
  } cases[] = {
      {"cp1252 umlaut in the value", "USER", "M\xfcller"},
      {"cut sequence at the end", "USER", "Gr\xc3"},
      {"overlong slash", "USER", "a\xc0\xaf"},
      {"surrogate half", "USER", "\xed\xa0\x80"},
      {"cp1252 in the name", "Pfad\xe4", "x"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(reg.WriteString(c.name, c.value), ERegistryException) << c.what;
    EXPECT_EQ(reg.ReadString("USER"), "anna") << c.what;
  }
  EXPECT_EQ(ReadFile(HiveFile(THive::HKEY_CURRENT_USER)), before);
  TRegistry keys;
  // A bad key path is refused with false, unlike a bad value name or text, which raises.
  EXPECT_FALSE(keys.OpenKey(std::string(kKey) + "\\B\xfcro", true));
  reg.WriteString("USER", "Müller \xf0\x9f\x98\x80");  // valid text of every length is kept as written
  EXPECT_EQ(reg.ReadString("USER"), "Müller \xf0\x9f\x98\x80");
}

TEST(Registry, WrongTypeNamesFileKeyAndStoredValue) {
  TRegistry reg;
  reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  reg.WriteString("SETUPCOUNTER", "drei");
  reg.WriteInteger("MANDANT_DB_LOKAL", 7);
  struct Case {
    const char* name;
    std::function<void()> read;
    const char* stored;
  } cases[] = {
      {"SETUPCOUNTER", [&] { reg.ReadInteger("SETUPCOUNTER"); }, "drei"},
      {"MANDANT_DB_LOKAL", [&] { reg.ReadString("MANDANT_DB_LOKAL"); }, "7"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.name << " read without error";
    } catch (const ERegistryTypeError& e) {
      EXPECT_EQ(e.File, HiveFile(THive::HKEY_LOCAL_MACHINE)) << c.name;
      EXPECT_EQ(e.Key, kKey) << c.name;
      EXPECT_EQ(e.Name, c.name);
      EXPECT_EQ(e.Stored, c.stored) << c.name;
    }
  }
}

TEST(Registry, StaleTemporariesOfKilledWritersGoAtTheNextWrite) {
  const fs::path file = HiveFile(THive::HKEY_CURRENT_USER);
  // A real writer killed while it writes: it holds the lock and its
  // temporary file is on disk when the kill comes.
  for (int round = 0; round < 3; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TRegistry reg;
      if (!reg.OpenKey(kKey, true)) _exit(1);
      // The loop never ends by itself, so the kill always finds the child at work. i % 50 limits
      // the hive to 50 values of 20000 characters, about 1 MB.
      for (int i = 0;; ++i) reg.WriteString("V" + std::to_string(i % 50), std::string(20000, 'x'));
    }
    // Waits 20, 35 and 50 ms in the three rounds, so the kills fall at different points of the
    // writing.
    usleep(20000 + round * 15000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  // and the files of writers we know are gone or alive
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its process id still counts as
  // existing.
  waitpid(gone, nullptr, 0);
  const fs::path dead = file.string() + ".tmp-" + std::to_string(gone);
  const fs::path alive = file.string() + ".tmp-1";  // init never writes here, but it lives
  WriteFile(dead, "half");
  WriteFile(alive, "other");

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kKey, true));
  // This write also shows that a killed writer's lock does not block others, since the system
  // releases it with the process.
  reg.WriteString("USER", "anna");
  for (auto& name : FilesIn(RegistryRoot())) {
    if (name == alive.filename()) continue;
    EXPECT_EQ(name.string().find(".tmp-"), std::string::npos) << name;
  }
  // A temporary file whose process still lives may be in use, so clearing up must leave it alone.
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_EQ(reg.ReadString("USER"), "anna");
}

TEST(Registry, EveryDamagedFileKeepsItsOwnCopyAndTheLostSettingsAreNamed) {
  std::vector<std::string> reports;
  PlatformRegistrySlots().ProblemHandler = [&](const std::string& m) { reports.push_back(m); };
  const fs::path file = HiveFile(THive::HKEY_LOCAL_MACHINE);
  // Copies already kept under the names of this second and the next two
  // must survive whatever the clock says when the damage is found.
  std::vector<fs::path> kept;
  for (int s = 0; s < 3; ++s) {
    std::time_t t = std::time(nullptr) + s;
    std::tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    // Has to match the store's own time format for kept copies, or the prepared files would not
    // stand in its way.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    kept.push_back(file.string() + ".defekt-" + buf);
    WriteFile(kept.back(), "kept " + std::to_string(s));
  }
  // The first text breaks off after two complete values, so their names can still be found; the
  // second holds nothing readable.
  const std::string damaged[] = {
      "{\"format\": \"kelmoria5-registry\", \"keys\": {\"Software\\\\Tarvik\\\\Kelmoria5\": {"
      "\"DB_SALES_USER\": {\"string\": \"QVO_SALES\"}, \"MANDANT_DB_LOKAL\": {\"string\": \"/srv/m.fdb\"}, \"VER",
      "\x01\x02 nothing to salvage",
  };
  for (const auto& text : damaged) {
    WriteFile(file, text);
    TRegistry reg;
    reg.SetRootKey(THive::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kKey, true));
    reg.WriteString("PROGRAMMDIR", "/opt/k");
    EXPECT_EQ(reg.ReadString("PROGRAMMDIR"), "/opt/k");
    EXPECT_EQ(reg.ReadString("MANDANT_DB_LOKAL"), "");  // lost values read as missing: defaults apply
  }
  PlatformRegistrySlots().ProblemHandler = nullptr;
  for (int s = 0; s < 3; ++s) EXPECT_EQ(ReadFile(kept[s]), "kept " + std::to_string(s));
  // Copies are compared by content, because the name the store falls back to is not known here.
  std::set<std::string> copies;
  for (auto& e : fs::directory_iterator(RegistryRoot()))
    if (e.path().filename().string().find("HKLM.json.defekt-") == 0) copies.insert(ReadFile(e.path()));
  EXPECT_TRUE(copies.count(damaged[0]));
  EXPECT_TRUE(copies.count(damaged[1]));

  // Each damaged file may give several reports; only those that say it was put aside are counted,
  // one per file.
  std::vector<std::string> moved;
  for (const auto& r : reports)
    if (r.find("gesichert") != std::string::npos) moved.push_back(r);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_NE(moved[0].find("DB_SALES_USER, MANDANT_DB_LOKAL"), std::string::npos) << moved[0];
  EXPECT_NE(moved[1].find("lässt sich der Datei nicht mehr entnehmen"), std::string::npos) << moved[1];
}

TEST(Registry, MessagesGoThroughTheInstalledTranslation) {
  std::vector<std::string> reports;
  PlatformRegistrySlots().ProblemHandler = [&](const std::string& m) { reports.push_back(m); };
  PlatformRegistrySlots().Translator = [](std::string_view t) -> std::string {
    // The translator receives the text with its placeholders, and the store fills %1 and %2
    // afterwards in whatever it returns.
    if (t.find("ist beschädigt") != std::string_view::npos) return "The settings file \"%1\" is damaged (%2).";
    return std::string(t);
  };
  const fs::path file = HiveFile(THive::HKEY_CURRENT_USER);
  WriteFile(file, "not a store");
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKeyReadOnly(kKey));
  // Both slots outlive this test and the handler refers to a local vector, so they are emptied
  // before the assertion below, which can return early.
  PlatformRegistrySlots().Translator = nullptr;
  PlatformRegistrySlots().ProblemHandler = nullptr;
  ASSERT_EQ(reports.size(), 1u);
  // rfind with position 0 tests for a prefix; the reason in parentheses is left open.
  EXPECT_EQ(reports[0].rfind("The settings file \"" + file.string() + "\" is damaged (", 0), 0u) << reports[0];
}
