// Merkant started as a user starts it, offscreen, with prepared settings:
// each start ends or continues as it should and never aborts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Database.h"
#include "Registry.h"
#include "TenantSchema.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;
using namespace kelmoria::registry;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;

namespace {

// Both hives use this key; per-user folders lie in its subkey UserSettings.
constexpr const char* kKey = "\\Software\\Tarvik\\Kelmoria5";

// How a started program ended. Normally only one of the outcomes holds, but a timeout sets
// signalled as well, because the program is then killed with SIGKILL.
struct TStart {
  bool signalled = false;  // ended by a signal (an abort among them)
  bool timedOut = false;
  // Stays -1 unless the program ended by itself, so a check for 0 also fails after a signal.
  int code = -1;
  std::string output;
};

// Starts Merkant with the registry root and waits for its end; until shows
// up in its error output, then onOutput runs once (for sending signals).
TStart StartMerkant(const fs::path& registryRoot, const std::string& language, const std::string& checkMode,
                    const std::string& until = {}, const std::function<void(pid_t)>& onOutput = {},
                    const char* argument = nullptr) {
  // The output lies inside the registry root, so starts with different roots never share a file,
  // while a second start with the same root overwrites the first one's output.
  const fs::path out = registryRoot / "merkant-output.txt";
  pid_t pid = fork();
  // The child sets its variables after the fork, so the test's own environment stays as it was.
  if (pid == 0) {
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    // Both streams go into one file: the dialog lines come from the error output, and log lines
    // are caught whichever stream they use.
    dup2(fd, 2);
    setenv("KELMORIA_REGISTRY_ROOT", registryRoot.c_str(), 1);
    // With "close" each dialog is cancelled as soon as it shows; another value, such as "report",
    // only has it written out and leaves it open.
    setenv("KELMORIA_STARTUP_CHECK", checkMode.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // the off-screen platform would take the display's OpenGL, which it
    // cannot put into the planner's window (Qt ends in a crash)
    unsetenv("DISPLAY");
    setenv("LANGUAGE", language.c_str(), 1);
    // A null argument ends the list early, so the program is then started without parameters.
    execl(KELMORIA_MERKANT, KELMORIA_MERKANT, argument, static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves out the exit handlers and
    // buffers copied from the test process; the caller sees code 127.
    _exit(127);
  }
  TStart r;
  int status = 0;
  bool fired = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  for (;;) {
    // WNOHANG returns at once while the program still runs, so this loop can also watch the
    // deadline and the output.
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      r.timedOut = true;
      kill(pid, SIGKILL);
      // Waits without WNOHANG, since SIGKILL cannot be ignored; this collects the child and fills
      // status for the evaluation below.
      waitpid(pid, &status, 0);
      break;
    }
    // An empty until would match at once, but without onOutput the output is not searched at all.
    // fired keeps the callback to one call, although the text stays in the file for every later
    // round.
    if (!fired && onOutput && ReadFile(out).find(until) != std::string::npos) {
      fired = true;
      onOutput(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  r.signalled = WIFSIGNALED(status);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = ReadFile(out);
  return r;
}

// Whether a dialog of the start showed the text (the start-up check
// writes one line per dialog).
bool ShownInDialog(const std::string& output, const std::string& text) {
  size_t pos = 0;
  while ((pos = output.find("dialog ", pos)) != std::string::npos) {
    // Each hit is searched only to the end of its line, so text from the log does not count. If
    // the last line has no line break, end is npos: substr takes the rest and the next find ends
    // the loop. A dialog text that itself contains a line break is searched only up to that break.
    const size_t end = output.find('\n', pos);
    if (output.substr(pos, end - pos).find(text) != std::string::npos) return true;
    pos = end;
  }
  return false;
}

// Writes into the hives under root (the store reads its root at each call).
void WithRoot(const fs::path& root, const std::function<void()>& write) {
  // Copied into a string because the pointer from getenv need not survive the setenv below. A
  // failed ASSERT in Put leaves only Put, so the old root is still restored afterwards.
  const std::string old = std::getenv("KELMORIA_REGISTRY_ROOT") ? std::getenv("KELMORIA_REGISTRY_ROOT") : "";
  setenv("KELMORIA_REGISTRY_ROOT", root.c_str(), 1);
  write();
  setenv("KELMORIA_REGISTRY_ROOT", old.c_str(), 1);
}

// Writes a string if text is given and ignores number; with a null text it writes number as an
// integer. That is how the tests store a value of the wrong type. It returns void because
// ASSERT_TRUE demands it.
void Put(THive hive, const std::string& key, const std::string& name, const std::string* text, int number) {
  TRegistry reg;
  reg.SetRootKey(hive);
  ASSERT_TRUE(reg.OpenKey(key, true));
  if (text)
    reg.WriteString(name, *text);
  else
    reg.WriteInteger(name, number);
}

// The databases are made once for the whole suite, as that is the slow part. What a case changes
// is its registry root, so each case takes a fresh one from Installation under a name of its own.
class MerkantStart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process number keeps test runs going on at the same time out of each other's databases.
    folder_ = new fs::path(fs::temp_directory_path() / ("merkant-start-" + std::to_string(::getpid())));
    fs::create_directories(*folder_);
    kelmoria::db::CreateTenantListDatabase((*folder_ / "liste.fdb").string());
    kelmoria::db::CreateTenantInList((*folder_ / "liste.fdb").string(), "Demo", (*folder_ / "demo.fdb").string());
    // the planning-only mode's database: with an own address, so no first-run wizard is due
    const std::string planning = (*folder_ / "planung.fdb").string();
    kelmoria::db::CreateTenantDatabase(planning);
    kelmoria::db::TAttachment att;
    kelmoria::db::TConnectParams p;
    p.Database = planning;
    p.User = kelmoria::db::kAdminUser;
    p.Charset = "UTF8";
    att.Connect(p);
    // The order matters to the references: the address row names 'eigen' and 'ort1', so both exist
    // before it is written. Each statement is executed singly.
    for (const char* sql :
         {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('ort1', '50667', 'Köln', 'Deutschland')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('eigen', 0, 'M1', 'E', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
          "LI_ANSCHRIFT) values ('an1', 'eigen', 'Firma', 'Büro', 'GmbH', 'Domstraße 1', 'ort1', 'J', 'J')"})
      att.ExecuteImmediate(sql);
  }
  static void TearDownTestSuite() {
    // With an error code given, a failed removal does not throw out of the tear-down.
    std::error_code ec;
    fs::remove_all(*folder_, ec);
    delete folder_;
  }
  // A registry root with the tenant list registered.
  fs::path Installation(const std::string& name) {
    const fs::path root = TempDir() / name;
    fs::create_directories(root);
    const std::string list = List();
    // The path is written as text, so the number 0 is not used.
    WithRoot(root, [&] { Put(THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_LOKAL", &list, 0); });
    return root;
  }
  static std::string List() { return (*folder_ / "liste.fdb").string(); }
  static std::string PlanningDatabase() { return (*folder_ / "planung.fdb").string(); }
  static fs::path* folder_;
};
fs::path* MerkantStart::folder_ = nullptr;

}  // namespace

// Each case stores one setting with the wrong type, starts the program and expects a dialog naming
// file, key and value. After it the start either goes on with the default and reaches the login,
// or ends with an error code.
TEST_F(MerkantStart, WronglyTypedSettingsAreNamedAndNeverAbortTheStart) {
  const std::string text = "drei";
  struct Case {
    const char* what;
    THive hive;
    std::string key, name;
    const std::string* text;  // null: an integer
    // The value as the message must quote it: "drei" for the texts, "42" for the numbers.
    const char* stored;
    // False for the two tenant-list paths: there the start must end before the login instead of
    // going on with a default.
    bool reachesLogin;
  } cases[] = {
      {"machine set-up counter as text", THive::HKEY_LOCAL_MACHINE, kKey, "SETUPCOUNTER", &text, "drei", true},
      {"user set-up counter as text", THive::HKEY_CURRENT_USER, kKey, "SETUPCOUNTER", &text, "drei", true},
      {"planning folder as a number", THive::HKEY_CURRENT_USER, std::string(kKey) + "\\UserSettings", "Planungen",
       nullptr, "42", true},
      {"block folder as a number", THive::HKEY_CURRENT_USER, std::string(kKey) + "\\UserSettings", "Block", nullptr,
       "42", true},
      {"last user as a number", THive::HKEY_CURRENT_USER, kKey, "USER", nullptr, "42", true},
      {"last tenant as a number", THive::HKEY_CURRENT_USER, kKey, "MANDANT", nullptr, "42", true},
      {"sales login as a number", THive::HKEY_LOCAL_MACHINE, kKey, "DB_SALES_USER", nullptr, "42", true},
      {"tenant-list path as a number", THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_LOKAL", nullptr, "42", false},
      {"server tenant list as a number", THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_SERVER", nullptr, "42", false},
      {"program folder as a number", THive::HKEY_LOCAL_MACHINE, kKey, "PROGRAMMDIR", nullptr, "42", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = Installation("case" + std::to_string(++n));
    // Written after Installation, so in the case of MANDANT_DB_LOKAL the number 42 replaces the
    // valid path just stored there.
    WithRoot(root, [&] { Put(c.hive, c.key, c.name, c.text, 42); });
    TStart s = StartMerkant(root, "de", "close");
    EXPECT_FALSE(s.signalled) << s.output;
    EXPECT_FALSE(s.timedOut) << s.output;
    // Each hive has its own file in the root, and the message must name the one that holds the bad
    // value.
    const std::string file = (root / (c.hive == THive::HKEY_LOCAL_MACHINE ? "HKLM.json" : "HKCU.json")).string();
    // For the last user this gives: Die Einstellung "USER" im Schlüssel
    // "\Software\Tarvik\Kelmoria5" der Einstellungsdatei ".../HKCU.json" hat nicht den erwarteten
    // Typ (gespeichert ist "42").
    const std::string named = "Die Einstellung \"" + c.name + "\" im Schlüssel \"" + c.key +
                              "\" der Einstellungsdatei \"" + file + "\" hat nicht den erwarteten Typ (gespeichert ist \"" +
                              c.stored + "\").";
    EXPECT_TRUE(ShownInDialog(s.output, named)) << s.output;
    if (c.reachesLogin) {
      // The sentence on the default must follow in the same dialog line, which ties it to this
      // setting and not to another message.
      EXPECT_TRUE(ShownInDialog(s.output, named + " Es wird der Standardwert verwendet.")) << s.output;
      EXPECT_NE(s.output.find("dialog FormLogin"), std::string::npos) << s.output;
      EXPECT_EQ(s.code, 0) << s.output;  // the login was cancelled
    } else {
      EXPECT_TRUE(ShownInDialog(s.output, "wird beendet")) << s.output;
      EXPECT_EQ(s.output.find("dialog FormLogin"), std::string::npos) << s.output;
      EXPECT_NE(s.code, 0) << s.output;
    }
  }
}

// Each case starts from a working installation, which prepare then spoils in one way. The start
// must say why it failed, return a code other than 0 and never show the login.
TEST_F(MerkantStart, AFailedStartEndsWithAnErrorCodeInsteadOfAnEmptyLogin) {
  // The folder "weg" is not created by this test, so the path leads nowhere.
  const std::string missing = (TempDir() / "weg" / "liste.fdb").string();
  const std::string garbage = (TempDir() / "garbage.fdb").string();
  // This file does exist, so the connection has to fail on its content and not on a missing path.
  WriteFile(garbage, std::string(5000, 'g'));
  struct Case {
    const char* what;
    std::function<void(const fs::path& root)> prepare;
    std::vector<std::string> says;
  } cases[] = {
      {"tenant list missing",
       [&](const fs::path& root) {
         WithRoot(root, [&] { Put(THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_LOKAL", &missing, 0); });
       },
       {"Fehler beim Verbinden mit der Datenbank"}},
      {"tenant list is no database",
       [&](const fs::path& root) {
         WithRoot(root, [&] { Put(THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_LOKAL", &garbage, 0); });
       },
       {"Fehler beim Verbinden mit der Datenbank"}},
      {"no tenant-list path",
       [&](const fs::path& root) {
         // Deleting the file takes away the tenant-list path that Installation wrote. The expected
         // text names the folder case-3, so this entry must stay third in the table.
         std::error_code ec;
         fs::remove(root / "HKLM.json", ec);
       },
       {"aus der Einstellungsdatei \"" + (TempDir() / "case-3" / "HKLM.json").string() + "\""}},
      {"both lists, choice cancelled",
       [&](const fs::path& root) {
         // Installation has already entered the local list; with a server list beside it the
         // program asks which one to use, and "close" cancels that question.
         WithRoot(root, [&] { Put(THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_SERVER", &missing, 0); });
       },
       {"dialog FormAuswahlMandant", "Fehler bei Mandantenauswahl!"}},
      {"damaged machine settings",
       [&](const fs::path& root) { WriteFile(root / "HKLM.json", "{\"format\": \"kelmoria5-registry\", \"keys\": {"); },
       {"ist beschädigt", "Fehler beim Lesen des Datenbankpfades aus der Einstellungsdatei"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Numbered from 1 in table order: the first case runs in case-1, the fifth in case-5.
    const fs::path root = Installation("case-" + std::to_string(++n));
    c.prepare(root);
    TStart s = StartMerkant(root, "de", "close");
    EXPECT_FALSE(s.signalled) << s.output;
    EXPECT_FALSE(s.timedOut) << s.output;
    EXPECT_NE(s.code, 0) << s.output;
    EXPECT_EQ(s.output.find("dialog FormLogin"), std::string::npos) << s.output;
    // No message or log line may speak of a "Registry": the user is to read of the settings file.
    EXPECT_EQ(s.output.find("Registry"), std::string::npos) << s.output;
    // Searched in the whole output and not through ShownInDialog, because one expected text is
    // itself the start of a dialog line and others may stand after a line break.
    for (const auto& text : c.says) EXPECT_NE(s.output.find(text), std::string::npos) << text << "\n" << s.output;
  }
}

// Runs one wrongly typed setting and one damaged file with LANGUAGE set to "en". The first shows
// the message about the default, the second the errors that end the start.
TEST_F(MerkantStart, SettingsMessagesSpeakTheUsersLanguage) {
  const fs::path root = Installation("english");
  const std::string text = "drei";
  WithRoot(root, [&] { Put(THive::HKEY_CURRENT_USER, kKey, "SETUPCOUNTER", &text, 0); });
  TStart s = StartMerkant(root, "en", "close");
  EXPECT_FALSE(s.signalled) << s.output;
  EXPECT_NE(s.output.find("The setting \"SETUPCOUNTER\" in the key \"\\Software\\Tarvik\\Kelmoria5\" of the settings "
                          "file \"" + (root / "HKCU.json").string() + "\" does not have the expected type (stored is "
                          "\"drei\"). The default value is used."),
            std::string::npos)
      << s.output;

  const fs::path damaged = Installation("english-damaged");
  // An array that is never closed cannot be parsed as JSON. It also replaces the stored
  // tenant-list path, hence the second message about the database path.
  WriteFile(damaged / "HKLM.json", "[1, 2");
  s = StartMerkant(damaged, "en", "close");
  EXPECT_FALSE(s.signalled) << s.output;
  EXPECT_NE(s.output.find("The settings file \"" + (damaged / "HKLM.json").string() + "\" is damaged"), std::string::npos)
      << s.output;
  EXPECT_NE(s.output.find("Error reading the database path from the settings file"), std::string::npos) << s.output;
  // The German word for the settings file occurs in both German messages, so its absence shows
  // that neither was left untranslated.
  EXPECT_EQ(s.output.find("Einstellungsdatei"), std::string::npos) << s.output;
  EXPECT_NE(s.code, 0);
}

// Sends each signal at two stages: while the login is open and once the main window stands. In
// both the program must close its windows and return 0, not die from the signal.
TEST_F(MerkantStart, TermAndInterruptCloseTheProgramThroughItsWindows) {
  struct Case {
    const char* what;
    int signo;
    const char* argument;  // "-planung": the main window opens without a login
    // Output that shows the stage has been reached; StartMerkant sends the signal only after it
    // appears.
    const char* until;
  } cases[] = {
      {"SIGTERM in the login", SIGTERM, nullptr, "dialog FormLogin"},
      {"SIGINT in the login", SIGINT, nullptr, "dialog FormLogin"},
      {"SIGTERM to the main window", SIGTERM, "-planung", "start-up done"},
      {"SIGINT to the main window", SIGINT, "-planung", "start-up done"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path root = Installation("signal" + std::to_string(++n));
    const std::string planning = PlanningDatabase();
    WithRoot(root, [&] { Put(THive::HKEY_LOCAL_MACHINE, kKey, "MANDANT_DB_LIGHT", &planning, 0); });
    // the window stays open (the database client is loaded by then) until the signal comes
    TStart s = StartMerkant(
        root, "de", "report", c.until,
        [&c](pid_t pid) {
          // The awaited line is written just before the program enters the event loop of the
          // dialog or main window; the pause gives it time to get there.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          kill(pid, c.signo);
        },
        c.argument);
    // "report" leaves the dialogs open, so nothing but the signal ends the program; a signal
    // without effect would run into the 90 seconds.
    EXPECT_FALSE(s.timedOut) << s.output;
    // Without the program's own handler the signal's default action would end the process, which
    // would show here.
    EXPECT_FALSE(s.signalled) << s.output;
    EXPECT_EQ(s.code, 0) << s.output;
    EXPECT_NE(s.output.find(c.until), std::string::npos) << s.output;
    // Code 0 alone could come from another way out; this log line proves that the end came through
    // the signal's path in the event loop.
    EXPECT_NE(s.output.find("end requested by a signal"), std::string::npos) << s.output;
  }
}
