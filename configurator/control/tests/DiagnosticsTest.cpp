// The csv line and the short log of an article: every field reads back
// whole with an RFC 4180 reader, also texts with blanks, quotes, ";" and
// line breaks.
#include "ArticleCatalogue.h"
#include "OCDArticle.h"
#include "OCDArticleDiagnostics.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

// An RFC 4180 reader with ";" as separator, for one line.
std::vector<std::string> ReadCsv(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else fields.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(CsvFields, QuotedOnlyWhereNeededAndReadBackWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"Tisch", "Tisch"},
      {"", ""},
      {"Tisch eckig", "\"Tisch eckig\""},
      {"a;b", "\"a;b\""},
      {"19\" Rack", "\"19\"\" Rack\""},
      {"zwei\r\nZeilen", "\"zwei\r\nZeilen\""},
      {"Tab\tulator", "\"Tab\tulator\""},
      {"  ", "\"  \""},
  };
  for (const auto& [text, field] : cases) {
    EXPECT_EQ(CsvField(text), field) << text;
    EXPECT_EQ(ReadCsv(CsvField(text)), std::vector<std::string>{text}) << text;
  }
  // lines joined with one blank, not wrapped in blanks of their own
  EXPECT_EQ(CsvField(JoinTextLines({"Platte eckig", "Breite 800 mm"})), "\"Platte eckig Breite 800 mm\"");
  EXPECT_EQ(JoinTextLines({}), "");
  EXPECT_EQ(CsvLine({"a b", "c", ""}), "\"a b\";c;");
}

TEST(CsvFields, PriceWithTwoDecimalsAndComma) {
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1234,50"}, {0, "0,00"}, {-3.456, "-3,46"}, {12345678.9, "12345678,90"}, {0.005, "0,01"},
  };
  for (const auto& [price, text] : cases) EXPECT_EQ(CsvPrice(price), text) << price;
}

class DiagnosticsTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
    // the configurator reads the series version as a whole number
    w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
  }
};

TEST_F(DiagnosticsTest, CsvLineAndShortLogOfAFixtureArticle) {
  TOCDManufacturerRec m;
  m.ManufacturerID = "KEL";
  m.ManufacturerShort = "KE";
  m.NAME = "Büro; \"Kelmoria\"";
  auto con = Connect(TConType::ctLocal);
  TOCD_CacheManager cache(con.get(), &m);
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = "TISCH-100";
  rec.ManufacturerID = "KEL";
  rec.SerieID = "BUERO";
  TOCDArticle a(&cache, rec, "", "");
  TArticleSalesFigures sales{"TISCH-100-W", 1499.9, "1.499,90", "EUR"};
  const std::vector<std::string> fields = ReadCsv(Get_csvInfo(a, sales, "tisch 100.bmp"));
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[0], "KEL");
  EXPECT_EQ(fields[1], "Büro; \"Kelmoria\"");
  EXPECT_EQ(fields[2], a.Get_ArticleSerie());
  EXPECT_EQ(fields[4], "TISCH-100-W");
  EXPECT_EQ(fields[5], a.Get_ArticleShortText());
  std::vector<std::string> lines = a.StaticLongText();
  lines.insert(lines.end(), a.VariantLongText().begin(), a.VariantLongText().end());
  EXPECT_EQ(fields[6], JoinTextLines(lines));
  EXPECT_EQ(fields[7], "1499,90");
  EXPECT_EQ(fields[8], "EUR");
  EXPECT_EQ(fields[9], "tisch 100.bmp");

  const std::string min = GetErrorLog_Min(a, sales);
  EXPECT_EQ(min.rfind("\"" + a.Get_ArticleSerie() + "\";\"TISCH-100\";\"TISCH-100-W\";\"1.499,90\";\"ROOT;LOC;OCD;KEL;", 0),
            0u)
      << min;
  EXPECT_EQ(min.back(), ';');
}

}  // namespace
}  // namespace kelmoria::configurator::testing
