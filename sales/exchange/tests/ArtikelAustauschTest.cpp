// Articles through real CSV files: groups found or made by name, decimal
// commas, the tables' defaults, and the replace flag deciding whether an
// article of the same number is replaced or passed over.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitCSVImportExport.h"
#include "UnitImportExportMaps.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class ArtikelCSVTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    dir_ = kelmoria::testing::TempDir();
    tenant_ = NewTenant();
    Exec(tenant_, {"insert into T_ART_WARENGRUPPE (ID, NAME, READONLY) values ('g1', 'Tische', 'N')"});
  }
  // One article line of the standard map: number, group, match code, short text, list and purchase price.
  static std::string Line(const std::string& nr, const std::string& gruppe, const std::string& kurz,
                          const std::string& liste, const std::string& ek) {
    return CsvLine(50, {{0, nr}, {2, gruppe}, {3, "M-" + nr}, {4, kurz}, {18, liste}, {21, ek}});
  }
  void Import(const std::string& content, bool replace) {
    std::ofstream(dir_ / "art.csv", std::ios::binary) << content;
    TCSVImport import;
    import.FileName = (dir_ / "art.csv").string();
    import.Map = MapArtikel();
    import.UpdateIfExists = replace;
    RunImport(tenant_, "P_IMPORT_ARTIKEL", import);
  }
  std::string Export() {
    TCSVExport e;
    e.FileName = (dir_ / "out.csv").string();
    e.Map = MapArtikel();
    RunExport(tenant_, "select * from P_EXPORT_ARTIKEL", e);
    std::ifstream in(dir_ / "out.csv", std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
  }
  std::string Q(const std::string& sql) { return Scalar(tenant_, sql); }
  std::filesystem::path dir_;
  std::string tenant_;
};

TEST_F(ArtikelCSVTest, GroupsPricesAndDefaults) {
  Import(Line("A-1", "Tische", "\"Tisch \"\"Eiche\"\"\"", "123,45", "") + Line("A-2", "", "Stuhl", "", "7,5"), false);
  EXPECT_EQ(Q("select WARENGRUPPE from T_ART where ARTIKELNUMMER_E = 'A-1'"), "g1");  // found by name
  EXPECT_EQ(Q("select g.NAME from T_ART a join T_ART_WARENGRUPPE g on g.ID = a.WARENGRUPPE "
              "where a.ARTIKELNUMMER_E = 'A-2'"),
            "Import");  // the map's default group, made once
  EXPECT_EQ(Q("select PREIS_LISTE || '/' || PREIS_EK from T_ART where ARTIKELNUMMER_E = 'A-1'"), "123.45/0.00");
  EXPECT_EQ(Q("select PREIS_LISTE || '/' || PREIS_EK from T_ART where ARTIKELNUMMER_E = 'A-2'"), "0.00/7.50");
  EXPECT_EQ(Q("select KURZTEXT from T_ART where ARTIKELNUMMER_E = 'A-1'"), "Tisch \"Eiche\"");
  EXPECT_EQ(Q("select KALK_ART || PROZ_MWST || ANZAHL from T_ART where ARTIKELNUMMER_E = 'A-2'"), "L19.001");

  const std::string out = Export();
  EXPECT_NE(out.find("\"A-1\";\"\";\"Tische\";\"M-A-1\";\"Tisch \"\"Eiche\"\"\";"), std::string::npos) << out;
  EXPECT_NE(out.find("\"123,45\""), std::string::npos);
}

TEST_F(ArtikelCSVTest, AnExistingNumberIsReplacedOnlyWhenAsked) {
  Import(Line("A-1", "Tische", "alt", "10", "5"), false);
  Import(Line("A-1", "Tische", "neu", "20", ""), false);
  EXPECT_EQ(Q("select count(*) from T_ART"), "1");
  EXPECT_EQ(Q("select KURZTEXT || PREIS_LISTE from T_ART"), "alt10.00");
  Import(Line("A-1", "Tische", "neu", "20", ""), true);
  EXPECT_EQ(Q("select count(*) from T_ART"), "1");
  // the purchase price the file leaves empty takes the map's default "0"
  EXPECT_EQ(Q("select KURZTEXT || PREIS_LISTE || '/' || PREIS_EK from T_ART"), "neu20.00/0.00");
}

}  // namespace
