// The start checks of the data manager on real folders and the private registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "InstallationCheck.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace fs = std::filesystem;
using namespace kelmoria;
using namespace kelmoria::datamanager;
using kelmoria::testing::TempDir;

namespace {

TEST(InstallationCheckTest, SoundOnlyWithBothFoldersAndTheEcho) {
  const fs::path data = TempDir() / "daten", program = TempDir() / "programm", file = TempDir() / "datei";
  fs::create_directories(data);
  fs::create_directories(program);
  std::ofstream(file) << "x";
  struct Case {
    const char* why;
    std::string data, program;
    bool echo, sound;
  } cases[] = {
      {"all there", data.string(), program.string(), true, true},
      {"the catalogue server did not answer", data.string(), program.string(), false, false},
      {"no data folder set", "", program.string(), true, false},
      {"no program folder set", data.string(), "", true, false},
      {"the data folder is gone", (TempDir() / "fehlt").string(), program.string(), true, false},
      {"the program folder is a file", data.string(), file.string(), true, false},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallationIntakt(c.data, c.program, c.echo), c.sound) << c.why;
}

TEST(InstallationCheckTest, AChosenDataFolderIsMadeAndKept) {
  InitUnitConfig("");
  auto stored = [] {
    return TqvoConfig::ReadRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad");
  };
  TqvoConfig::WriteRegString(registry::THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", "");
  // declined, or a place no folder can be made at: nothing kept
  const fs::path file = TempDir() / "datei";
  std::ofstream(file) << "x";
  for (const std::string& chosen : {std::string(), file.string(), (file / "unter").string()}) {
    EXPECT_EQ(DatenordnerUebernehmen(chosen), "") << chosen;
    EXPECT_EQ(stored(), "") << chosen;
  }
  // a new folder, made with the folders of both kinds of data
  const fs::path neu = TempDir() / "neu" / "gewählt";
  EXPECT_EQ(DatenordnerUebernehmen(neu.string()), neu.string());
  EXPECT_TRUE(fs::is_directory(neu / "fos"));
  EXPECT_TRUE(fs::is_directory(neu / "ocd"));
  EXPECT_EQ(stored(), neu.string());
  FinalizeUnitConfig();
}

}  // namespace
