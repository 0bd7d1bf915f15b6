// The list of installed manufacturers on a temporary data folder with real
// Paradox tables and real embedded catalogue databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <fstream>

#include "FirebirdTestDb.h"
#include "ManufacturerList.h"
#include "ParadoxWriter.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::TDateTime;
using kelmoria::testing::TempDir;
using kelmoria::datamanager::testing::TParadoxInfo;
using kelmoria::datamanager::testing::WriteHerstellerTable;

namespace {

void WriteFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace

TEST(RepairOemUmlautsTest, CodePage850BytesBecomeTheirCharacters) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"\u0084", "ä"}, {"\u0081", "ü"}, {"\u0094", "ö"}, {"\u00E1", "ß"}, {"\u008E", "Ä"},
      {"\u009A", "Ü"}, {"\u0099", "Ö"}, {"\u00F8", "°"}, {"\u009D", "Ø"},
      {"M\u0094bel Gr\u0081n", "Möbel Grün"},
      {"Möbel", "Möbel"},  // real umlauts stay
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RepairOemUmlauts(c.in), c.out) << c.in;
}

TEST(ManufacturerListTest, FosFoldersWithTheirInformationTables) {
  const fs::path data = TempDir() / "daten";
  const fs::path fos = data / "fos";
  // supported, unsupported, missing table, empty date
  WriteHerstellerTable(HerstellerTablePath((fos / "ab").string()), {43, "M\x94" "bel AB", 2024, 3, 15});
  WriteHerstellerTable(HerstellerTablePath((fos / "cd").string()), {44, "CD Systeme", 2023, 1, 2});
  fs::create_directories(fos / "ef");
  WriteFile(fos / "ef" / "readme.txt", std::string(1048576 + 10, 'x'));
  WriteHerstellerTable(HerstellerTablePath((fos / "gh").string()), {5, "GH", std::nullopt, std::nullopt, std::nullopt});

  std::vector<TManufacturerLine> lines;
  ReadManufacturerList(data.string(), lines);
  ASSERT_EQ(lines.size(), 4u);
  std::map<std::string, TManufacturerLine> by;
  for (const auto& l : lines) by[l.Row.FOS] = l;

  EXPECT_EQ(by["ab"].Image, 0);
  EXPECT_EQ(by["ab"].Row.Status, 0);
  EXPECT_EQ(by["ab"].Row.Hersteller, "Möbel AB");
  EXPECT_EQ(by["ab"].VersionText, "15.03.2024 00:00:00");
  EXPECT_EQ(by["ab"].Row.TypString, "FOS");
  EXPECT_EQ(by["ab"].Row.Pfad, (fos / "ab").string());

  EXPECT_EQ(by["cd"].Image, 1);
  EXPECT_EQ(by["cd"].Row.Status, 1);

  // no table: empty name, version 1 (supported), the zero date
  EXPECT_EQ(by["ef"].Image, 0);
  EXPECT_EQ(by["ef"].Row.Hersteller, "");
  EXPECT_EQ(by["ef"].VersionText, "30.12.1899 00:00:00");
  EXPECT_EQ(by["ef"].Row.InstGr, 1);
  EXPECT_EQ(by["ef"].SizeText, "1.00 MB");

  // empty KONVERT_QVO: the day the table file last changed
  EXPECT_EQ(by["gh"].Row.Version.Value(), TDateTime::FromSysDays(TDateTime::Now().ToSysDays()).Value());
}

TEST(ManufacturerListTest, OcdDatabasesOfBothEndings) {
  const fs::path data = TempDir() / "daten";
  const fs::path ocd = data / "ocd";
  fs::create_directories(ocd);
  {
    kelmoria::testing::TFirebirdTestDb db(ocd / "hersteller.fdb");
    db.Execute("create table MANUFACTURER (MANUFACTURER_NAME varchar(80), CONVERT_DATE timestamp)");
    db.Execute("insert into MANUFACTURER values ('Hersteller GmbH', '2024-05-06 07:08:09')");
    db.Execute("grant select on MANUFACTURER to public");
    db.Detach();
  }
  {
    // an older database without the name column falls back to the distributor
    kelmoria::testing::TFirebirdTestDb db(ocd / "alt.gdb");
    db.Execute("create table MANUFACTURER (DISTRIBUTOR_NAME varchar(80), CONVERT_DATE date)");
    db.Execute("insert into MANUFACTURER values ('Alt Vertrieb', '2020-01-31')");
    db.Execute("grant select on MANUFACTURER to public");
    db.Detach();
  }
  std::vector<TManufacturerLine> lines;
  ReadManufacturerList(data.string(), lines);
  ASSERT_EQ(lines.size(), 2u);
  std::map<std::string, TManufacturerLine> by;
  for (const auto& l : lines) by[l.Row.FOS] = l;
  EXPECT_EQ(by["hersteller"].Row.Hersteller, "Hersteller GmbH");
  EXPECT_EQ(by["hersteller"].VersionText, "06.05.2024");
  EXPECT_EQ(by["hersteller"].Row.Typ, TDatentyp::dtOCD);
  EXPECT_EQ(by["alt"].Row.Hersteller, "Alt Vertrieb");
  EXPECT_EQ(by["alt"].VersionText, "31.01.2020");
}

TEST(ManufacturerListTest, DamagedDatabaseStopsTheListKeepingTheLinesRead) {
  const fs::path data = TempDir() / "daten";
  WriteHerstellerTable(HerstellerTablePath((data / "fos" / "ab").string()), {3, "AB", 2024, 1, 1});
  WriteFile(data / "ocd" / "kaputt.fdb", "no database");
  std::vector<TManufacturerLine> lines;
  EXPECT_ANY_THROW(ReadManufacturerList(data.string(), lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Row.FOS, "ab");
}

TEST(ManufacturerListTest, FolderListings) {
  const fs::path d = TempDir() / "l";
  EXPECT_FALSE(ListSubFolders((d / "missing").string(), nullptr));
  fs::create_directories(d / "sub");
  EXPECT_THROW(ListSubFolders(d.string(), nullptr), std::invalid_argument);
  for (const char* f : {"a.fdb", "b.gdb", "c.txt", "noext", "d.db"}) WriteFile(d / f, "x");
  std::vector<std::string> files;
  ASSERT_TRUE(ListDatabaseFiles(d.string(), &files));
  std::sort(files.begin(), files.end());
  const std::vector<std::string> expected{(d / "a.fdb").string(), (d / "b.gdb").string(), (d / "d.db").string()};
  EXPECT_EQ(files, expected);
}
