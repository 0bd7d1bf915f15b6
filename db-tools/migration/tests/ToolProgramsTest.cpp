// The programs themselves: their exit code is the tool's, and they log
// into the temporary folder of the environment they were started in.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FirebirdMigrationUtils.h"
#include "InstallationSupport.h"
#include "TestEnvironment.h"
#include "Unit_AppSettings.h"

// Handed to posix_spawn below, so that what a test sets with setenv reaches the started program.
extern char** environ;

using namespace kelmoria::dbtools;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// Starts the program, waits for it to end and returns its exit code, or -1 when it could not be
// started or was ended by a signal. The wait has no time limit.
int RunProgram(const std::string& program, std::vector<std::string> args = {}) {
  // argv holds pointers into program and args, not copies, so neither may change before
  // posix_spawn has returned. args is taken by value, which gives writable characters for argv.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string out = (TempDir() / "console.txt").string();
  const std::string err = (TempDir() / "errors.txt").string();
  // These actions take effect in the child only. O_TRUNC empties what an earlier run left, so a
  // test reads the text of the latest run.
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With /dev/null as input, a program that asks for something sees the end of the input at once
  // instead of waiting for a terminal.
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns its error number instead of setting errno; anything but 0 means that there
  // is no child to wait for.
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Searches the whole temporary folder, so a test need not know the subfolder a tool logs into. An
// empty result stands for no log file, and equally for an empty one.
std::string LogOf(const char* tool) {
  for (const auto& e : fs::recursive_directory_iterator(TempDir()))
    if (e.path().filename() == std::string(tool) + ".log") return ReadFile(e.path());
  return {};
}

}  // namespace

TEST(ToolPrograms, EndWithTheToolsExitCode) {
  struct Case {
    const char* program;
    bool firebird2, firebird3;
    bool damagedSettings;
    const char* language;
    int code;
    const char* logged;  // nullptr: console only
  } cases[] = {
      {KELMORIA_PREVALO, false, true, false, "de", 0, "Ende der Firebird 3 Migrationsprüfung. ExitCode: 0"},
      {KELMORIA_PREVALO, false, true, false, "en", 0, "End of the Firebird 3 migration check. ExitCode: 0"},
      {KELMORIA_BAKFOLD, true, false, true, "de", 42, "ESettingsFileError: "},
      // no list from a backup: nothing restored is a failure
      {KELMORIA_REKOVA, false, true, false, "de", 23, "Die Datenbankliste fehlt oder ist leer"},
      {KELMORIA_NUTZORA, false, true, false, "de", 42, nullptr},  // no server on that host
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Which servers count as installed comes from the table, not from the machine, so the exit
    // codes are the same wherever the test runs.
    testsupport::SetInstalledServers(c.firebird2, c.firebird3);
    testsupport::SetMachineValue(kKeyMigration, "ServerHost", "localhost/1");
    ::setenv("LANGUAGE", c.language, 1);
    // The first two rows run the same program and share one log name, so the log of the row before
    // must be gone when LogOf searches.
    fs::remove_all(TempDir() / ("kelmoria5-" + std::to_string(::getuid())));
    // The opening tag is never closed, which is enough to make the settings file count as damaged.
    if (c.damagedSettings) WriteFile(TAppSettings::GetSettingsFileName(), "<quorx2_settings>");
    EXPECT_EQ(RunProgram(c.program), c.code);
    const std::string name = fs::path(c.program).filename().string();
    if (c.logged) EXPECT_NE(LogOf(name.c_str()).find(c.logged), std::string::npos) << LogOf(name.c_str());
    else EXPECT_EQ(LogOf(name.c_str()), "");
    // Something has to appear on the console in each case, also in the one that logs nothing.
    EXPECT_NE(ReadFile(TempDir() / "console.txt"), "");
    // The damaged file must not reach the next case.
    fs::remove(TAppSettings::GetSettingsFileName());
    ::unsetenv("LANGUAGE");
  }
}

TEST(ToolPrograms, HelpPrintsTheUsageAndAnUnknownOptionIsRefusedWithoutStartingWork) {
  // with the new server "installed" Rekova would start a restore and log it
  testsupport::SetInstalledServers(true, true);
  testsupport::SetMachineValue(kKeyMigration, "ServerHost", "localhost/1");
  // Help is given only when its option stands alone: --help returns 0, while --help followed by
  // mehr returns 2 and names --help as the unknown option. A plain path is refused in the same way
  // as an unknown switch.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int code;
    const char* file;   // console.txt or errors.txt
    const char* shown;
  } cases[] = {
      {KELMORIA_PREVALO, {"--help"}, 0, "console.txt", "21"},
      {KELMORIA_BAKFOLD, {"--help"}, 0, "console.txt", "22"},
      {KELMORIA_REKOVA, {"--help"}, 0, "console.txt", "23"},
      {KELMORIA_REKOVA, {"-h"}, 0, "console.txt", "Rückgabewerte:"},
      {KELMORIA_NUTZORA, {"--help"}, 0, "console.txt", "42"},
      {KELMORIA_REKOVA, {"--restore-all"}, 2, "errors.txt", "Unbekannte Option: --restore-all"},
      {KELMORIA_BAKFOLD, {"/daten/x.fdb"}, 2, "errors.txt", "Unbekannte Option: /daten/x.fdb"},
      {KELMORIA_PREVALO, {"--help", "mehr"}, 2, "errors.txt", "Unbekannte Option: --help"},
      {KELMORIA_NUTZORA, {"-x"}, 2, "errors.txt", "Unbekannte Option: -x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
    ::setenv("LANGUAGE", "de", 1);
    fs::remove_all(TempDir() / ("kelmoria5-" + std::to_string(::getuid())));
    EXPECT_EQ(RunProgram(c.program, c.args), c.code);
    const std::string text = ReadFile(TempDir() / c.file);
    EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    // The usage line is expected in both outcomes: in console.txt for help and in errors.txt for a
    // refusal.
    EXPECT_NE(text.find("Aufruf: "), std::string::npos) << text;
    // no work started: nothing logged
    const std::string name = fs::path(c.program).filename().string();
    EXPECT_EQ(LogOf(name.c_str()), "");
    ::unsetenv("LANGUAGE");
  }
}
