/*
 * Checks what TqvoConfig reports from the registry, which defaults it falls back to and what its
 * setters store. The helpers write values straight into a hive, past the configuration, and the
 * tests then read them through its getters. Some answers come from memory instead: the data path,
 * the screen scale and the folders of the current run, so the order of writing and reading matters
 * in those tests. Length unit, message hooks and environment variables are shared by the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "AppHooks.h"
#include "SharedSlots.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"

namespace fs = std::filesystem;
using namespace kelmoria;
using registry::ERegistryException;
using registry::THive;
using registry::TRegistry;

namespace {
// Opens the key, creating it if needed, and lets the callback write under the given name. A failed
// ASSERT leaves only this helper, so the calling test goes on with its own checks.
void Put(THive hive, const char* key, const char* name, std::function<void(TRegistry&, const char*)> write) {
  TRegistry reg;
  reg.SetRootKey(hive);
  ASSERT_TRUE(reg.OpenKey(key, true));
  write(reg, name);
}
// The lambda may hold the value by reference because Put calls it before returning.
void PutString(THive h, const char* key, const char* name, const std::string& v) {
  Put(h, key, name, [&](TRegistry& r, const char* n) { r.WriteString(n, v); });
}
void PutInt(THive h, const char* key, const char* name, int32_t v) {
  Put(h, key, name, [&](TRegistry& r, const char* n) { r.WriteInteger(n, v); });
}
std::string Docs() { return kelmoria::testing::DocumentsDir().string(); }
}  // namespace

TEST(TqvoConfig, DefaultsWithoutAnyKeys) {
  TqvoConfig cfg;
  for (const auto& s : {cfg.LightDB(), cfg.MandantDBLokal(), cfg.MandantDBServer(), cfg.ProgrammPfad(),
                        cfg.DatenPfad(), cfg.LastMandant(), cfg.LastUser(), cfg.GetCustomColors()})
    EXPECT_EQ(s, "");
  EXPECT_EQ(cfg.VersionFromReg(), 0);
  EXPECT_EQ(cfg.SetupCounterGlobal(), 0);
  EXPECT_EQ(cfg.SetupCounterLokal(), 0);

  struct BoolCase {
    const char* name;
    bool value, expected;
  } bools[] = {
      {"ShowPreise", cfg.ShowPreise(), true},
      {"ShowInfoAfterAdrEdit", cfg.ShowInfoAfterAdrEdit(), true},
      {"CadopusInternetAllowed", cfg.CadopusInternetAllowed(), true},
      {"CadopusAskAgain", cfg.CadopusAskAgain(), true},
      {"GoToPath", cfg.GetArtivonGotoLastPath(), true},
      {"ShowErloes", cfg.ShowErloes(), false},
      {"InsertModus", cfg.InsertModus(), false},
  };
  for (auto& b : bools) EXPECT_EQ(b.value, b.expected) << b.name;
  // Both start as false, so true afterwards proves that the call filled them in. They are cleared
  // again before the second call for the same reason.
  bool r = false, a = false;
  cfg.LoadModellerSettings(r, a);
  EXPECT_TRUE(r && a);
  r = a = false;
  cfg.LoadE_EditorSettings(r, a);
  EXPECT_TRUE(r && a);
  EXPECT_EQ(cfg.DateLastShowNewsletterAbo(), 0);
  EXPECT_EQ(cfg.DateLastShowWebsite(), 0);

  EXPECT_EQ(cfg.UserPfad(), Docs() + "/Kelmoria5");
  EXPECT_EQ(cfg.BlockPfad(), Docs() + "/Kelmoria5/Blöcke");
  // Asking for the default block folder also creates it.
  EXPECT_TRUE(fs::is_directory(cfg.BlockPfad()));
  EXPECT_EQ(cfg.PlanungenPfad(), Docs() + "/Kelmoria5/Planungen");
  EXPECT_EQ(cfg.TexturPfad(), Docs() + "/Kelmoria5");
  // Imports default to the documents folder itself, not to the program's folder below it.
  EXPECT_EQ(cfg.ImportPfad(), Docs());
  EXPECT_EQ(cfg.GetDefaultFotoPfad(), Docs() + "/Kelmoria5/Fotos/");
  EXPECT_EQ(cfg.ReportPfad(), Docs() + "/Kelmoria5/Reports");
  EXPECT_EQ(cfg.DebugOutPutPath(), Docs() + "/Kelmoria5/Debug");
  EXPECT_EQ(cfg.ArtivonUserPropertieDefaultFileName(), Docs() + "/Kelmoria5/defaults.qvom");
  // No program folder is registered, so the part before the slash is empty.
  EXPECT_EQ(cfg.DefaultqvoFile(), "/Default.qvx");
  // Until a run folder is set, the temporary folders give the permanent ones.
  EXPECT_EQ(cfg.TempPlanungsDir(), cfg.PlanungenPfad());
  EXPECT_EQ(cfg.TempBlockDir(), cfg.BlockPfad());
  EXPECT_EQ(cfg.EditMaskTel(), "");
  EXPECT_EQ(cfg.Land(), "Deutschland");
  EXPECT_EQ(TqvoConfig::FarbePflichtfelder, 0xFF0000u);
  // Reading never writes: no hive file appears.
  EXPECT_FALSE(fs::exists(registry::HiveFile(THive::HKEY_CURRENT_USER)));
  EXPECT_FALSE(fs::exists(registry::HiveFile(THive::HKEY_LOCAL_MACHINE)));
}

TEST(TqvoConfig, DocumentsFolderFollowsUserDirs) {
  // The desktop's own setting decides where documents lie. $HOME in it is replaced by the home
  // folder, and the named folder is created when it is asked for.
  kelmoria::testing::WriteFile(kelmoria::testing::HomeDir() / ".config/user-dirs.dirs",
                               "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(TqvoConfig::GetSpecialFolderPath(CSIDL_PERSONAL), (kelmoria::testing::HomeDir() / "Dokumente").string());
  EXPECT_TRUE(fs::is_directory(kelmoria::testing::HomeDir() / "Dokumente"));
  // An unknown folder number raises an error instead of giving an empty path.
  EXPECT_THROW(TqvoConfig::GetSpecialFolderPath(0x7777), EOSError);
}

TEST(TqvoConfig, MachineValuesAndOldVersionFolder) {
  PutString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "MANDANT_DB_LOKAL", "/srv/k/mandanten.fdb");
  PutString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "PROGRAMMDIR", "/opt/kelmoria");
  PutInt(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "VERSION", 5012);
  PutString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria4, "ProgrammDir", "/opt/kelmoria4");
  TqvoConfig cfg;
  EXPECT_EQ(cfg.MandantDBLokal(), "/srv/k/mandanten.fdb");
  EXPECT_EQ(cfg.ProgrammPfad(), "/opt/kelmoria");
  EXPECT_EQ(cfg.VersionFromReg(), 5012);
  // The default file is looked up under the folder of the Kelmoria 4 key, although the Kelmoria 5
  // key names a program folder as well.
  EXPECT_EQ(cfg.DefaultqvoFile(), "/opt/kelmoria4/Default.qvx");
  // Per-user values are another hive.
  EXPECT_EQ(cfg.LastMandant(), "");
}

// A path changed while the program runs is therefore noticed only if the earlier reads came back
// empty.
TEST(TqvoConfig, DatenPfadIsCachedOnceNonEmpty) {
  TqvoConfig cfg;
  EXPECT_EQ(cfg.DatenPfad(), "");
  PutString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", "/data/a");
  EXPECT_EQ(cfg.DatenPfad(), "/data/a");  // empty was read again
  PutString(THive::HKEY_LOCAL_MACHINE, kKeyKelmoria5, "Datenpfad", "/data/b");
  EXPECT_EQ(cfg.DatenPfad(), "/data/a");  // non-empty is kept for the process
}

TEST(TqvoConfig, FolderValuesEmptyMissingAndNotCreated) {
  TqvoConfig cfg;
  const std::string missing = (kelmoria::testing::TestRoot() / "nowhere/blocks").string();
  const std::string missingImport = (kelmoria::testing::TestRoot() / "nowhere/import").string();

  // An empty value counts as not set and leads to the default folder.
  PutString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Block", "");
  EXPECT_EQ(cfg.BlockPfad(), cfg.GetDefaultBlockPfad());

  // A configured block folder is returned even if it does not exist, and it is not created. The
  // import folder below is treated differently: reading it creates it, parent folders included.
  PutString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Block", missing);
  EXPECT_EQ(cfg.BlockPfad(), missing);
  EXPECT_FALSE(fs::exists(missing));

  PutString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Import", missingImport);
  EXPECT_EQ(cfg.ImportPfad(), missingImport);
  EXPECT_TRUE(fs::is_directory(missingImport));
}

TEST(TqvoConfig, WritingFoldersUpdatesTheRunFolders) {
  TqvoConfig cfg;
  // The setter both stores the folder in the registry and makes it the folder of the current run.
  cfg.SetBlockPfad("/x/blocks");
  EXPECT_EQ(cfg.TempBlockDir(), "/x/blocks");
  EXPECT_EQ(TqvoConfig::ReadRegString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Block"), "/x/blocks");
  cfg.SetPlanungenPfad("/x/plans");
  EXPECT_EQ(cfg.TempPlanungsDir(), "/x/plans");

  // The other direction does not hold: a folder for this run leaves the stored one alone, and
  // setting the texture folder does not disturb it either.
  cfg.SetTempBlockDir("/y/only-this-run");
  EXPECT_EQ(cfg.BlockPfad(), "/x/blocks");
  cfg.SetTexturPfad("/x/tex");
  EXPECT_EQ(cfg.TexturPfad(), "/x/tex");
  EXPECT_EQ(cfg.TempBlockDir(), "/y/only-this-run");
}

TEST(TqvoConfig, BooleansAndDatesRoundTrip) {
  TqvoConfig cfg;
  // Any number other than 0 reads as true, shown here with 7; false is written as 0.
  PutInt(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Erloes", 7);
  EXPECT_TRUE(cfg.ShowErloes());
  cfg.SetShowPreise(false);
  EXPECT_FALSE(cfg.ShowPreise());
  EXPECT_EQ(TqvoConfig::ReadRegInteger(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Preise"), 0);
  // The fraction must survive, so the date may not be stored as a whole number.
  cfg.SetDateLastShowNewsletterAbo(46377.5);
  EXPECT_DOUBLE_EQ(cfg.DateLastShowNewsletterAbo(), 46377.5);
  cfg.SetLastUser("Anna");
  EXPECT_EQ(cfg.LastUser(), "Anna");
}

// A missing value gives the default, but a value of the wrong type raises. This holds both ways,
// for text where a number is expected and for a number where text is expected, so callers cannot
// count on the default here.
TEST(TqvoConfig, WrongTypeReadRaises) {
  TqvoConfig cfg;
  PutString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "Show_Preise", "ja");
  EXPECT_THROW(cfg.ShowPreise(), ERegistryException);
  PutInt(THive::HKEY_CURRENT_USER, kKeyKelmoria5, "MANDANT", 3);
  EXPECT_THROW(cfg.LastMandant(), ERegistryException);
  PutString(THive::HKEY_CURRENT_USER, kKeyUserSettings, "show_newsletter", "heute");
  EXPECT_THROW(cfg.DateLastShowNewsletterAbo(), ERegistryException);
}

TEST(TqvoConfig, FailedWriteIsSilent) {
  // The registry root is a file, so nothing can be written below it.
  kelmoria::testing::WriteFile(kelmoria::testing::TestRoot() / "blocked", "x");
  ::setenv("KELMORIA_REGISTRY_ROOT", (kelmoria::testing::TestRoot() / "blocked").c_str(), 1);
  TqvoConfig cfg;
  // The caller is not told that the name was lost. Reading from the unusable root then behaves as
  // if no value were set.
  EXPECT_NO_THROW(cfg.SetLastUser("Anna"));
  EXPECT_EQ(cfg.LastUser(), "");
}

TEST(TqvoConfig, ScreenScaleFromAppliedDpi) {
  struct Case {
    // The scale is the applied resolution divided by the screen's: 120 / 96 is 1.25 and 144 / 144
    // is 1. An applied value of 0 gives 1.0 and not 0.
    int applied, screen;
    double expected;
  } cases[] = {{0, 96, 1.0}, {96, 96, 1.0}, {120, 96, 1.25}, {144, 96, 1.5}, {144, 144, 1.0}};
  for (const auto& c : cases) {
    PutInt(THive::HKEY_CURRENT_USER, kKeyWindowMetrics, "AppliedDPI", c.applied);
    // The hook refers to the current row, so it is replaced in each round and removed after the
    // loop.
    SharedSlots().App.LogicalDpi = [&] { return c.screen; };
    TqvoConfig cfg;
    EXPECT_DOUBLE_EQ(cfg.ScreenScale(), c.expected) << c.applied << "/" << c.screen;
    // A new calculation would now give 240 / 96 = 2.5 in the first row. The object keeps its first
    // result, while the next row's new object calculates afresh.
    PutInt(THive::HKEY_CURRENT_USER, kKeyWindowMetrics, "AppliedDPI", 240);
    EXPECT_DOUBLE_EQ(cfg.ScreenScale(), c.expected) << "computed once per process";
  }
  SharedSlots().App.LogicalDpi = nullptr;
}

TEST(TqvoConfig, UseInchSetsLengthUnitFactor) {
  TqvoConfig cfg;
  EXPECT_FLOAT_EQ(LengthUnitFactor, 1000.0f);
  cfg.SetUseInch(true);
  EXPECT_TRUE(cfg.UseInch());
  // The inch factor is 1000 / 25.4. Setting the switch changes this global at once, so the test
  // ends by returning it to 1000 for code that runs later.
  EXPECT_FLOAT_EQ(LengthUnitFactor, 39.370079f);
  cfg.SetUseInch(false);
  EXPECT_FLOAT_EQ(LengthUnitFactor, 1000.0f);
}

TEST(TqvoConfig, RunFieldsKeepTheirLength) {
  TqvoConfig cfg;
  // Text that is too long is cut without an error: 15 of these 20 letters remain.
  cfg.AktUser = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(cfg.AktUser.str(), "ABCDEFGHIJKLMNO");
  cfg.AktUser = "Jürgen-Müller-Lüdenscheid";  // characters, not bytes
  // These 15 characters take 17 bytes in UTF-8 because each ü needs two. Counting bytes would cut
  // the name two characters earlier.
  EXPECT_EQ(cfg.AktUser.str(), "Jürgen-Müller-L");
  cfg.AktKontaktIDVomAngemeldetenBenutzer = std::string(40, '7');
  EXPECT_EQ(cfg.AktKontaktIDVomAngemeldetenBenutzer.str().size(), 30u);
  EXPECT_TRUE(cfg.FirstArtivonStart);
  EXPECT_FALSE(cfg.ForceSalesLight);
  EXPECT_EQ(cfg.AktRechte, T_RechteRecord{});
}
