// The Spicers article text file: fixed positions taken as they stand, the
// prices in cents, the VAT codes through the setting table with today's
// rates, a short last record, and the replace flag.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DMMainTestSupport.h"
#include "StammdatenTestSupport.h"
#include "TestEnvironment.h"
#include "UnitImportExportMaps.h"
#include "UnitSpicersImport.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// One record of 255 characters with the used fields placed.
std::string Satz(const std::string& nr, const std::string& text, char mwst, const std::string& vk,
                 const std::string& ek) {
  std::string s(255, ' ');
  const auto put = [&](std::size_t at, const std::string& v) { s.replace(at, v.size(), v); };
  put(0, nr);
  put(24, text);
  s[64] = mwst;
  put(73, "BUE");
  put(76, vk);
  put(82, ek);
  put(88, "10");
  put(124, "H-" + nr);
  put(175, "Info");
  put(194, "Stk");
  s.replace(253, 2, "\r\n");  // the line end lies in the unused tail
  return s;
}

class SpicersImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
  }
  void Import(const std::string& content, bool replace = false) {
    const auto file = kelmoria::testing::TempDir() / "spicers.txt";
    std::ofstream(file, std::ios::binary) << content;
    TSpicersImport import;
    import.FileName = file.string();
    import.UpdateIfExists = replace;
    RunImport(tenant_, "P_IMPORT_ARTIKEL", import);
  }
  std::string Q(const std::string& nr, const std::string& cols) {
    return Scalar(tenant_, "select " + cols + " from T_ART where ARTIKELNUMMER_E starting with '" + nr + "'");
  }
  std::string tenant_;
};

TEST_F(SpicersImportTest, RecordsPricesAndRates) {
  std::string last = Satz("300003", "Locher", ' ', "abcdef", "000500");
  last.resize(120);  // the file ends early: what was read is imported
  Import(Satz("100001", "Ordner A4 \xF6" "ko", '2', "001990", "001000") + Satz("200002", "Heftklammern", '1', "000250",
                                                                                    "000100") + last);
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ART"), "3");
  // trailing blanks of the fixed fields go to the statement as they are
  EXPECT_EQ(Q("100001", "'[' || KURZTEXT || ']'"), "[Ordner A4 öko" + std::string(27, ' ') + "]");
  EXPECT_EQ(Q("100001", "PREIS_VK || '/' || PREIS_EK || '/' || PREIS_LISTE || '/' || MENGE"), "19.90/10.00/10.00/10.00");
  EXPECT_EQ(Q("100001", "PROZ_MWST"), "19.00");  // code 2: the standard rate of today, not 16
  EXPECT_EQ(Q("200002", "PROZ_MWST"), "7.00");
  EXPECT_EQ(Q("300003", "PREIS_VK || '/' || PREIS_EK || '/' || PROZ_MWST"), "0.00/5.00/7.00");  // not a number: 0
  EXPECT_EQ(Q("100001", "trim(ARTIKELNUMMER_H) || '|' || trim(INFO3) || '|' || trim(MENGENEINHEIT)"), "H-100001|Info|Stk");
  EXPECT_EQ(Scalar(tenant_, "select g.NAME from T_ART a join T_ART_WARENGRUPPE g on g.ID = a.WARENGRUPPE "
                            "where a.ARTIKELNUMMER_E = '100001'"),
            "BUE");
}

TEST_F(SpicersImportTest, RatesComeFromTheSettingTable) {
  Exec(tenant_, {"insert into T_SETTINGS (NAME, WERT) values ('MwStCode.Spicers.2', '16')",
                 "insert into T_SETTINGS (NAME, WERT) values ('MwStCode.Spicers.Sonst', '5')"});
  Import(Satz("100001", "Ordner", '2', "1", "1") + Satz("200002", "Heft", ' ', "1", "1"));
  EXPECT_EQ(Q("100001", "PROZ_MWST"), "16.00");
  EXPECT_EQ(Q("200002", "PROZ_MWST"), "5.00");

  // the DOS article data's codes the other way round, with their own names
  std::string out;
  db::TAttachment a;
  a.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  ConvMwStDOS("2", &t, out);
  EXPECT_EQ(out, "7");
  ConvMwStDOS("1", &t, out);
  EXPECT_EQ(out, "19");
}

TEST_F(SpicersImportTest, AnExistingArticleIsReplacedOnlyWhenAsked) {
  Import(Satz("100001", "alt", '2', "100", "100"));
  Import(Satz("100001", "neu", '2', "200", "200"));
  EXPECT_EQ(Q("100001", "trim(KURZTEXT)"), "alt");
  Import(Satz("100001", "neu", '2', "200", "200"), true);
  EXPECT_EQ(Q("100001", "trim(KURZTEXT) || PREIS_VK"), "neu2.00");
}

}  // namespace
