/*
 * Tests the configuration's dealings with the system outside the process: running a setup program
 * and waiting for it, starting a support program without waiting, and creating a private temporary
 * folder. Small shell scripts take the place of the real programs and leave a record, ran.txt,
 * from which the tests read the argument count, the first argument and the working folder. Where a
 * program is looked up by the configuration, the registry value PROGRAMMDIR has to name its folder
 * first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace fs = std::filesystem;
using namespace kelmoria;
using registry::THive;

namespace {
// A stand-in program that records how it was started, then takes a while.
fs::path MakeRecorder(const fs::path& dir, const std::string& name) {
  // The script sleeps before it writes, so a record that exists right after a call proves that the
  // call waited. It lies beside the script, whatever folder the script was started in.
  fs::path p = dir / name;
  kelmoria::testing::WriteFile(p,
                               "#!/bin/sh\n"
                               "sleep 0.3\n"
                               "echo \"$# [$1] $(pwd)\" > \"" + (dir / "ran.txt").string() + "\"\n");
  // Without the execute permission the script could not be started as a program.
  fs::permissions(p, fs::perms::owner_all);
  return p;
}
}  // namespace

TEST(BenutzerSetup, RunsOnlyWhenTheUserCounterIsLowerAndTheProgramExists) {
  struct Case {
    // The setup is due only when the user's counter is below the machine's: 3 against 2 runs,
    // while 3 against 3 and 2 against 3 do not. The last row is due but has no program, and
    // nothing happens.
    int global, lokal;
    bool programPresent, runs;
  } cases[] = {
      {0, 0, true, false}, {3, 2, true, true}, {3, 3, true, false}, {2, 3, true, false}, {3, 2, false, false},
  };
  for (const auto& c : cases) {
    // Each row gets its own folder, such as prog32p and prog32m, so a record left by an earlier
    // row cannot be mistaken for this one's.
    fs::path dir = kelmoria::testing::TestRoot() / ("prog" + std::to_string(c.global) + std::to_string(c.lokal) +
                                                     (c.programPresent ? "p" : "m"));
    fs::create_directories(dir);
    if (c.programPresent) MakeRecorder(dir, kSetupUserProgram);
    TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PROGRAMMDIR", dir.string());
    TqvoConfig::WriteRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "SETUPCOUNTER", c.global);
    TqvoConfig::WriteRegInteger(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "SETUPCOUNTER", c.lokal);
    TqvoConfig cfg;
    cfg.BenutzerSetupAusführen();
    // The call returns only after the program ended, so its record is there.
    ASSERT_EQ(fs::exists(dir / "ran.txt"), c.runs) << c.global << "/" << c.lokal;
    if (c.runs) {
      // One argument was passed, and the program was started in its own folder.
      EXPECT_EQ(kelmoria::testing::ReadFile(dir / "ran.txt"), "1 [/SILENT] " + dir.string() + "\n");
    }
    // The program never raises the user's counter itself.
    EXPECT_EQ(cfg.SetupCounterLokal(), c.lokal);
  }
}

TEST(ExecuteFileAndWait, WaitsPumpsAndReportsStartFailures) {
  fs::path dir = kelmoria::testing::TestRoot() / "with blank";
  fs::create_directories(dir);
  fs::path program = MakeRecorder(dir, "rec");
  int pumps = 0;
  SharedSlots().App.ProcessMessages = [&] { ++pumps; };
  // An unquoted program path with a blank is still found.
  EXPECT_TRUE(TqvoConfig::ExecuteFileAndWait(program.string(), "", kelmoria::testing::TempDir().string(), SW_SHOWNORMAL));
  // The hook refers to the local counter, so it must be removed before this test ends.
  SharedSlots().App.ProcessMessages = nullptr;
  // The script takes at least 0.3 seconds, and messages must be handled repeatedly during that
  // wait, not just once.
  EXPECT_GE(pumps, 2);
  EXPECT_EQ(kelmoria::testing::ReadFile(dir / "ran.txt"), "0 [] " + kelmoria::testing::TempDir().string() + "\n");

  // Quotes around the program path are accepted, and quotes in the parameters keep "a b" together,
  // which makes two arguments. An empty folder means the current one.
  EXPECT_TRUE(TqvoConfig::ExecuteFileAndWait("\"" + program.string() + "\"", "\"a b\" c", "", SW_SHOWNORMAL));
  EXPECT_EQ(kelmoria::testing::ReadFile(dir / "ran.txt"), "2 [a b] " + fs::current_path().string() + "\n");

  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(TqvoConfig::ExecuteFileAndWait("/no/such/program", "", "", SW_SHOWNORMAL));
  EXPECT_FALSE(TqvoConfig::ExecuteFileAndWait(program.string(), "", "/no/such/folder", SW_SHOWNORMAL));
  // Both failures must be reported at once, not after some waiting. The second has a valid program
  // and fails on its start folder alone.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(LiveSupport, ExistsAndStartsOnlyWithTheProgram) {
  TqvoConfig cfg;
  EXPECT_FALSE(cfg.LiveSupportExeExists());
  // Starting without an installed program is quietly skipped.
  EXPECT_NO_THROW(cfg.LiveSupportStarten());
  fs::path dir = kelmoria::testing::TestRoot() / "prog";
  fs::create_directories(dir);
  MakeRecorder(dir, kLiveSupportProgram);
  // The same object finds the program afterwards, so the earlier empty answer was not kept.
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PROGRAMMDIR", dir.string());
  EXPECT_TRUE(cfg.LiveSupportExeExists());
  auto start = std::chrono::steady_clock::now();
  cfg.LiveSupportStarten();
  // The limit lies below the script's 0.3 seconds of sleep, so a call that waited would exceed it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "does not wait";
  // Polls for up to 50 times 0.1 seconds, since the program finishes on its own time.
  for (int i = 0; i < 50 && !fs::exists(dir / "ran.txt"); ++i) usleep(100000);
  EXPECT_TRUE(fs::exists(dir / "ran.txt"));
}

TEST(GetTempDir, PrivateFolderWithClosingSlash) {
  std::string t = TqvoConfig::GetTempDir();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), '/');
  EXPECT_EQ(t, kelmoria::testing::TempDir().string() + "/kelmoria5-" + std::to_string(getuid()) + "/");
  struct stat sb {};
  ASSERT_EQ(stat(t.c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0700u);
  // A folder left by an earlier call is accepted again as long as its permissions are right.
  EXPECT_EQ(TqvoConfig::GetTempDir(), t);

  // A folder that others can enter is refused instead of used.
  chmod(t.c_str(), 0777);
  EXPECT_THROW(TqvoConfig::GetTempDir(), EOSError);
}

TEST(GetTempDir, RefusesASymlinkPlantedInItsPlace) {
  fs::path target = kelmoria::testing::TestRoot() / "elsewhere";
  fs::create_directories(target);
  // The link leads to an ordinary directory, so a check that followed links would accept it.
  fs::create_directory_symlink(target, kelmoria::testing::TempDir() / ("kelmoria5-" + std::to_string(getuid())));
  EXPECT_THROW(TqvoConfig::GetTempDir(), EOSError);
}
