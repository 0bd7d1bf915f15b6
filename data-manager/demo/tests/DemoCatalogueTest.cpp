// The demo catalogue's sources build a package that the installer takes;
// faulty sources are refused with the file and line that hold the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Database.h"
#include "DemoCatalogue.h"
#include "PackageInstall.h"
#include "TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;

std::string Scalar(const fs::path& database, const std::string& sql) {
  kelmoria::db::TAttachment att;
  att.Connect({database.string(), "SYSDBA", {}, {}, "UTF8"});
  kelmoria::db::TTransaction tr(&att);
  tr.Start();
  kelmoria::db::TStatement st(&tr, sql);
  st.Execute();
  std::string value = st.Fetch() ? st.Field(0).AsString() : "-";
  tr.Commit();
  return value;
}

TEST(DemoCatalogueTest, TheShippedSourcesInstallAsTheManufacturerVarda) {
  const fs::path package = TempDir() / "pakete" / "varda.ocd";
  fs::create_directories(package.parent_path());
  WriteDemoCataloguePackage(KELMORIA_DEMO_CATALOGUE, package);
  const fs::path daten = TempDir() / "daten";
  fs::create_directories(daten / "ocd");
  TInstallList list;
  list.Init(package.string(), daten.string());
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(list.Rows()[0].Row.FOS, "varda");
  EXPECT_TRUE(list.InstallChecked().empty());
  const fs::path db = daten / "ocd" / "varda.fdb";
  ASSERT_TRUE(fs::exists(db));
  struct {
    const char* sql;
    const char* expected;
  } rows[] = {
      {"select count(*) from ARTICLE", "3"},
      {"select MANUFACTURERID from MANUFACTURER", "VARDA"},
      {"select SVERSION from SERIES", "1.0"},
      {"select count(distinct LANGUAGE) from ARTSHORTTEXT2", "2"},
      // compressed and picture columns are stored as bytes, not as the file names
      {"select count(*) from PRICE_XML where octet_length(XML) > 50", "3"},
      {"select count(*) from XCF_RESOURCE where substring(RESOURCE_BIN from 2 for 3) = 'PNG'", "9"},
      {"select count(*) from MANUFACTURER where substring(LOGO_BIN from 7 for 4) = 'JFIF'", "1"},
      {"select PCXML not like '@%' from PROPCLASS where NAME = 'TISCH'", "true"},
  };
  for (const auto& r : rows) EXPECT_EQ(Scalar(db, r.sql), r.expected) << r.sql;
  EXPECT_FALSE(fs::exists(package.string() + ".work-" + std::to_string(::getpid()))) << "the work folder is gone";
}

TEST(DemoCatalogueTest, FaultySourcesNameTheirFileAndLine) {
  struct {
    const char* file;
    const char* content;
    const char* message;  // part of the error
  } cases[] = {
      {"01_SERIES.tbl", "SERIES_COUNTER|SERIESID\n# comment\n1|A|B\n", "01_SERIES.tbl, Zeile 3: 3 Felder statt 2"},
      {"01_SERIES.tbl", "SERIES_COUNTER|SERIESID\n1|@../../etc/passwd\n", "zeigt aus dem Quellordner hinaus"},
      {"01_SERIES.tbl", "SERIES_COUNTER|SERIESID\neins|A\n", "01_SERIES.tbl, Zeile 2:"},
      {"01_SERIES.tbl", "SERIES_COUNTER|GIBTS_NICHT\n1|A\n", "01_SERIES.tbl, Zeile 2:"},
      {"05_ARTICLE.tbl", "ARTICLEID_COUNTER|SERIES_COUNTER|ARTICLEID\n1|9|X\n", "05_ARTICLE.tbl, Zeile 2:"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path source = TempDir() / ("quelle" + std::to_string(n++));
    fs::create_directories(source);
    WriteFile(source / c.file, c.content);
    try {
      BuildDemoCatalogueDatabase(source, source / "x.fdb");
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(DemoCatalogueTest, PictureFilesBecomePngsOfTheirScaledSize) {
  const std::string png = PictureToPng("# two by one\nscale 3\na ff0000\nb 0000ff\n\nab\nba\nab\n");
  ASSERT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 6u);  // width
  EXPECT_EQ(be32(20), 9u);  // height
  for (const char* bad : {"a ff0000\n\nab\n", "a ff0000\n\n", "kaputt\n\na\n"})
    EXPECT_THROW(PictureToPng(bad), std::runtime_error) << bad;
}

}  // namespace
