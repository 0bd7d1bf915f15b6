/*
 * Tests the settings kept for each user: the list of recent files, the grid switches and colours,
 * and the navigation and search history of the configurator. The list is stored as numbered values
 * from File1, the newest, upwards, and files that no longer exist are left out when it is read.
 * The tests therefore create real files and look at both the filtered list and the stored slots.
 */
#include <gtest/gtest.h>

#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

using namespace kelmoria;
using registry::THive;

namespace {
// The file must really exist, because the list leaves out paths that lead nowhere.
std::string MakeFile(const std::string& name) {
  auto p = kelmoria::testing::TestRoot() / "files" / name;
  kelmoria::testing::WriteFile(p, "x");
  return p.string();
}
// Reads the stored value directly, so it also shows entries that GetRecentFiles would not return.
std::string Slot(int n) {
  return TqvoConfig::ReadRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File" + std::to_string(n));
}
std::vector<std::string> Recent(const TqvoConfig& cfg) {
  std::vector<std::string> v;
  cfg.GetRecentFiles(v);
  return v;
}
}  // namespace

TEST(RecentFiles, NewestFirstWithoutDuplicates) {
  TqvoConfig cfg;
  // The two names that differ only in case must be separate files, which takes a file system that
  // tells them apart.
  const std::string a = MakeFile("a.qvo"), b = MakeFile("b.qvo"), bUpper = MakeFile("B.qvo");
  cfg.AddRecentFile(a);
  cfg.AddRecentFile(b);
  EXPECT_EQ(Recent(cfg), (std::vector<std::string>{b, a}));
  cfg.AddRecentFile(a);  // already listed: keeps its place
  EXPECT_EQ(Recent(cfg), (std::vector<std::string>{b, a}));
  cfg.AddRecentFile(bUpper);  // differs only in case: a new entry
  EXPECT_EQ(Recent(cfg), (std::vector<std::string>{bUpper, b, a}));
}

TEST(RecentFiles, TwentyFilesPlusOneWritesFile21) {
  TqvoConfig cfg;
  std::vector<std::string> files;
  for (int i = 0; i < 20; ++i) {
    files.push_back(MakeFile("f" + std::to_string(i) + ".qvo"));
    cfg.AddRecentFile(files.back());
  }
  const std::string fresh = MakeFile("new.qvo");
  cfg.AddRecentFile(fresh);
  // After twenty additions f19 is in File1 and f0 in File20. One more moves each down by one
  // place, so f0 lands in File21, which the list no longer reads; its last entry is then f1.
  EXPECT_EQ(Slot(21), files.front());  // the oldest is pushed out to File21
  auto list = Recent(cfg);
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front(), fresh);
  EXPECT_EQ(list.back(), files[1]);
}

TEST(RecentFiles, DeletedFilesDropOutOfTheFront) {
  TqvoConfig cfg;
  const std::string existing = MakeFile("keep.qvo");
  // The first slot names a missing file, so reading skips it and starts with the second.
  TqvoConfig::WriteRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File1", "/no/such/file.qvo");
  TqvoConfig::WriteRegString(THive::HKEY_CURRENT_USER, kKeyRecentFiles, "File2", existing);
  EXPECT_EQ(Recent(cfg), std::vector<std::string>{existing});
  const std::string fresh = MakeFile("fresh.qvo");
  cfg.AddRecentFile(fresh);
  EXPECT_EQ(Slot(1), fresh);
  // The dead entry was dropped during the addition. Had it merely moved down, it would be in File2
  // and the existing file in File3.
  EXPECT_EQ(Slot(2), existing);
}

TEST(UserSettings, GridSwitchesAndColours) {
  TqvoConfig cfg;
  // The two editors get opposite values, so a mix-up of the editors or of the two switches would
  // show.
  cfg.SaveModellerSettings(false, true);
  cfg.SaveE_EditorSettings(true, false);
  bool r, a;
  cfg.LoadModellerSettings(r, a);
  EXPECT_FALSE(r);
  EXPECT_TRUE(a);
  cfg.LoadE_EditorSettings(r, a);
  EXPECT_TRUE(r);
  EXPECT_FALSE(a);
  // The line break inside the text must survive storing and reading.
  cfg.SetCustomColors("ColorA=FFFFFF\nColorB=000000");
  EXPECT_EQ(cfg.GetCustomColors(), "ColorA=FFFFFF\nColorB=000000");
}

TEST(ConfiguratorSettings, NavigationAndSearchHistory) {
  TqvoConfig cfg;
  EXPECT_TRUE(cfg.GetArtivonGotoLastPath());
  EXPECT_EQ(cfg.GetArtivonLastSelectedPath(), "");
  EXPECT_EQ(cfg.GetArtivonSearchHistory("Quelle\\Hersteller", "S1"), "");
  cfg.SetArtivonGotoLastPath(false);
  cfg.SetArtivonLastSelectedPath("Quelle\\Hersteller\\Katalog");
  // A history belongs to one pair of path and second name. The checks below find nothing under
  // "S2", nor under the parent path "Quelle", so nothing is inherited along the path.
  cfg.SetArtivonSearchHistory("Quelle\\Hersteller", "S1", "Tisch;Stuhl");
  EXPECT_FALSE(cfg.GetArtivonGotoLastPath());
  EXPECT_EQ(cfg.GetArtivonLastSelectedPath(), "Quelle\\Hersteller\\Katalog");
  EXPECT_EQ(cfg.GetArtivonSearchHistory("Quelle\\Hersteller", "S1"), "Tisch;Stuhl");
  EXPECT_EQ(cfg.GetArtivonSearchHistory("Quelle\\Hersteller", "S2"), "");
  EXPECT_EQ(cfg.GetArtivonSearchHistory("Quelle", "S1"), "");
}

TEST(ConfiguratorSettings, FailedSearchHistoryWriteRaises) {
  kelmoria::testing::WriteFile(kelmoria::testing::TestRoot() / "blocked", "x");
  ::setenv("KELMORIA_REGISTRY_ROOT", (kelmoria::testing::TestRoot() / "blocked").c_str(), 1);
  TqvoConfig cfg;
  // Unlike the ordinary setters, this one reports a failed write, so its callers have to expect
  // the exception.
  EXPECT_THROW(cfg.SetArtivonSearchHistory("N", "S", "h"), registry::ERegistryException);
  EXPECT_NO_THROW(cfg.SetArtivonLastSelectedPath("N"));  // the ordinary writes stay silent
}
