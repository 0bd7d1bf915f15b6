#include <gtest/gtest.h>

#include <filesystem>

#include "TestEnvironment.h"
#include "Unit_AppSettings.h"

using namespace kelmoria::dbtools;
using kelmoria::testing::ReadFile;
using kelmoria::testing::WriteFile;
namespace fs = std::filesystem;

TEST(AppSettings, NoFileAnywhereGivesNoConnectStringsAndWritesNothing) {
  TAppSettings s;
  std::vector<std::string> list = {"alt"};
  std::string def;
  s.ReadConnectStrings(list, def);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(def, "");
  s.ReadSeriesCleanupConfigSettings("M1");
  EXPECT_FALSE(fs::exists(TAppSettings::GetSettingsFileName()));
}

TEST(AppSettings, ConnectStringsAreStoredLowerCaseSortedWithOneDefault) {
  WriteFile(TAppSettings::GetSettingsFileName(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorx2_settings><global><connectstrings>"
            "<connectstring default=\"1\">zeta:/db/z.fdb</connectstring>"
            "<connectstring default=\"0\">alpha:/db/a.fdb</connectstring>"
            "</connectstrings></global></quorx2_settings>");
  {
    TAppSettings s;
    std::vector<std::string> list;
    std::string def = "unverändert";
    s.ReadConnectStrings(list, def);
    EXPECT_EQ(list, (std::vector<std::string>{"zeta:/db/z.fdb", "alpha:/db/a.fdb"}));
    EXPECT_EQ(def, "zeta:/db/z.fdb");
    s.AddConnectString("Server:D:\\DB\\A.FDB");
    s.AddConnectString("SERVER:d:\\db\\a.fdb");
  }
  TAppSettings again;
  std::vector<std::string> list;
  std::string def;
  again.ReadConnectStrings(list, def);
  EXPECT_EQ(list, (std::vector<std::string>{"alpha:/db/a.fdb", "server:d:\\db\\a.fdb", "zeta:/db/z.fdb"}));
  EXPECT_EQ(def, "server:d:\\db\\a.fdb");
  const std::string xml = ReadFile(TAppSettings::GetSettingsFileName());
  EXPECT_EQ(xml.find("default=\"1\""), xml.rfind("default=\"1\"")) << "one default only:\n" << xml;
}

TEST(AppSettings, NoMarkedDefaultLeavesTheCallersValue) {
  WriteFile(TAppSettings::GetSettingsFileName(),
            "<quorx2_settings><global><connectstrings><connectstring>a:/x.fdb</connectstring>"
            "</connectstrings></global></quorx2_settings>");
  TAppSettings s;
  std::vector<std::string> list;
  std::string def = "vorher";
  s.ReadConnectStrings(list, def);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(def, "vorher");
}

TEST(AppSettings, DamagedFileRaisesNamingIt) {
  WriteFile(TAppSettings::GetSettingsFileName(), "<quorx2_settings><global>");
  try {
    TAppSettings s;
    FAIL();
  } catch (const ESettingsFileError& e) {
    EXPECT_NE(std::string(e.what()).find("quorx2.xml"), std::string::npos);
  }
}

TEST(AppSettings, CleanupSettingsDefaultsAndLineBreaks) {
  TAppSettings s;
  TCleanupSettings d = s.ReadSeriesCleanupConfigSettings("M1");
  EXPECT_EQ(d, TCleanupSettings{});
  EXPECT_FALSE(d.CleanOAMPathDefaultOnly);
  EXPECT_FALSE(d.CleanProginfoDefaultOnly);
  EXPECT_FALSE(d.CleanProginfoPathDefaultOnly);
  EXPECT_TRUE(d.CleanQuorx2Entries && d.CleanOnlyEmptyLanguageHeaders);
  EXPECT_EQ(d.AdditionalEntries, "");

  TCleanupSettings w;
  w.CleanOldEntries = false;
  w.CleanOAMPathDefaultOnly = true;
  w.AdditionalEntries = "erste Zeile\r\nzweite Zeile";
  s.WriteSeriesCleanupConfigSettings("M1", w);
  const std::string xml = ReadFile(TAppSettings::GetSettingsFileName());
  EXPECT_NE(xml.find("erste Zeile&amp;#xDzweite Zeile"), std::string::npos) << xml;
  // booleans as everywhere in the file: "-1" for true
  EXPECT_NE(xml.find("cleanquorx2entries=\"-1\" cleanoldentries=\"0\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("cleanoampathdefaultonly=\"-1\""), std::string::npos) << xml;
  TAppSettings again;
  EXPECT_EQ(again.ReadSeriesCleanupConfigSettings("M1"), w);
  EXPECT_EQ(again.ReadSeriesCleanupConfigSettings("M2"), TCleanupSettings{});
}

TEST(AppSettings, CleanupFlagsWrittenByOlderVersionsStillRead) {
  // "1" as older versions wrote it, "-1" and the words as elsewhere
  WriteFile(TAppSettings::GetSettingsFileName(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorx2_settings><manu id=\"M1\">"
            "<cleanupconfig cleanquorx2entries=\"0\" cleanoldentries=\"1\" standardentries=\"-1\" "
            "cleanoampath=\"False\" cleanoampathdefaultonly=\"True\" cleanproginfo=\"kaputt\"/>"
            "</manu></quorx2_settings>");
  TAppSettings s;
  const TCleanupSettings c = s.ReadSeriesCleanupConfigSettings("M1");
  EXPECT_FALSE(c.CleanQuorx2Entries);
  EXPECT_TRUE(c.CleanOldEntries);
  EXPECT_TRUE(c.CleanStandardEntries);
  EXPECT_FALSE(c.CleanOAMPath);
  EXPECT_TRUE(c.CleanOAMPathDefaultOnly);
  EXPECT_TRUE(c.CleanProginfo) << "unreadable: the default";
}

TEST(AppSettings, ValuesPerManufacturerAndSeriesWithTheirDefaults) {
  {
    TAppSettings s;
    EXPECT_EQ(s.ReadExportSettings("M1"), TExportSettings{});
    EXPECT_EQ(s.ReadDefaultLanguage("M1"), "DE");
    EXPECT_EQ(s.ReadXOCDImportDir("M1"), "C:\\");
    int w = 0, h = 0;
    bool use = true;
    s.ReadCataloguePicSettings("M1", w, h, use);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_FALSE(use);
    EXPECT_EQ(s.ReadPriceFilterSettingsExcel("M1"), TPriceFilterSettings{});

    TExportSettings e;
    e.aExportDir = "/export";
    e.aOCD4 = true;
    e.aXCF = false;
    e.aVertriebsgebietID = 7;
    e.aSelectedSerieIDs = "S1;S2";
    s.WriteExportSettings("M1", e);
    s.WriteDefaultLanguage("M2", "EN");
    s.WriteLastEditedSeries("M1", "S9");
    s.WriteCataloguePicSettings("M1", 320, 200, true);
    TPriceFilterSettings pf;
    pf.FilterString = "A*";
    pf.FilterPL = 3;
    s.WritePriceFilterSettingsSerie("M1", "S1", pf);
    s.WriteVirtualTreeViewHeaderSettings("TFormMain", {0, 1, 2, 255});
  }
  TAppSettings s;
  TExportSettings e = s.ReadExportSettings("M1");
  EXPECT_EQ(e.aExportDir, "/export");
  EXPECT_TRUE(e.aOCD4);
  EXPECT_FALSE(e.aXCF);
  EXPECT_EQ(e.aVertriebsgebietID, 7);
  EXPECT_EQ(e.aSelectedSerieIDs, "S1;S2");
  EXPECT_EQ(s.ReadDefaultLanguage("M1"), "DE");
  EXPECT_EQ(s.ReadDefaultLanguage("M2"), "EN");
  EXPECT_EQ(s.ReadLastEditedSeries("M1"), "S9");
  int w = 0, h = 0;
  bool use = false;
  s.ReadCataloguePicSettings("M1", w, h, use);
  EXPECT_EQ(w, 320);
  EXPECT_TRUE(use);
  EXPECT_EQ(s.ReadPriceFilterSettingsSerie("M1", "S1").FilterString, "A*");
  EXPECT_EQ(s.ReadPriceFilterSettingsSerie("M1", "S1").FilterPL, 3);
  EXPECT_EQ(s.ReadPriceFilterSettingsSerie("M1", "S2").FilterString, "");
  EXPECT_EQ(s.ReadVirtualTreeViewHeaderSettings("TFormMain"), (std::vector<std::uint8_t>{0, 1, 2, 255}));
  const std::string xml = ReadFile(TAppSettings::GetSettingsFileName());
  EXPECT_NE(xml.find("ex_ocd4=\"-1\""), std::string::npos) << "booleans are written as -1 and 0";
}

TEST(AppSettings, BooleansReadAsTheSiblingToolWritesThem) {
  struct Case {
    const char* text;
    bool value;  // default of xcfpicuse is false
  } cases[] = {{"-1", true}, {"1", true}, {"0", false}, {"True", true}, {"false", false}, {"ja", false}, {"", false}};
  for (const auto& c : cases) {
    WriteFile(TAppSettings::GetSettingsFileName(),
              std::string("<quorx2_settings><manu id=\"M\"><xcfpicset xcfpicuse=\"") + c.text +
                  "\" xcfpicwidth=\"abc\"/></manu></quorx2_settings>");
    TAppSettings s;
    int w = 0, h = 0;
    bool use = !c.value;
    s.ReadCataloguePicSettings("M", w, h, use);
    EXPECT_EQ(use, c.value) << c.text;
    EXPECT_EQ(w, 100) << "a number that cannot be read gives the default";
  }
}
