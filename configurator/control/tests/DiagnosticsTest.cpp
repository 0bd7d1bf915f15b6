// The csv line and the short log of an article: every field reads back
// whole with an RFC 4180 reader, also texts with blanks, quotes, ";" and
// line breaks.
#include <algorithm>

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
    // PRUEF-700: an obligatory property without a value and one whose
    // only value has no text
    TPropDef pflicht;
    pflicht.Name = "PFLICHT";
    pflicht.Values = {TValDef{"EQ", "A", "", "", false, {}, 0, "Ausführung A"}, TValDef{"EQ", "B", "", "", false, {}, 0, "B"}};
    TPropDef textlos;
    textlos.Name = "TEXTLOS";
    textlos.Obligatory = false;
    textlos.Values = {TValDef{"EQ", "X", "", "", true, {}, 0, ""}};
    w.Class(16, "PRUEF", ClassXml("PRUEF", {pflicht, textlos}));
    w.Article(16, "PRUEF-700", 0, {16});
  }
  std::unique_ptr<TOCDArticle> Open(const std::string& id) {
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
    con_ = Connect(TConType::ctLocal);
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    TOCDCatalogXCFRec rec;
    rec.XCFArticleID = id;
    rec.ManufacturerID = "KEL";
    rec.SerieID = "BUERO";
    return std::make_unique<TOCDArticle>(cache_.get(), rec, "", "");
  }
  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
};

TEST_F(DiagnosticsTest, DumpAndErrorLogShowTheChecksAndEveryProperty) {
  auto a = Open("PRUEF-700");
  const TArticleSalesFigures sales{"PRUEF-700-X", 0, "0,00", "EUR"};
  std::vector<std::string> dump;
  CreateDumpFile(*a, sales, dump);
  auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_EQ(dump.front(), "OCD Article Dump");
  for (const char* line : {"ManufID : KEL", "ArticleBasicID : PRUEF-700", "ArticleSalesID : PRUEF-700-X",
                           "  PRUEF.PFLICHT=A (PRUEF.PFLICHT = Ausführung A)", "  PRUEF.PFLICHT:",
                           "    A: Ausführung A (Preview Bitmap: A)", "ODB2D : ", "ODB3D : "})
    EXPECT_TRUE(has(dump, line)) << line;
  EXPECT_FALSE(has(dump, "Error: Required Property not set!"));

  // a visible obligatory property without a value: both checks, in dump and log
  TOCDArticleProperty* pflicht = a->ArticleProperties().PropertyByName("PFLICHT");
  for (int i = 0; i < pflicht->ArticlePropValues().CountAll(); ++i) pflicht->ArticlePropValues().GetAtIndex(i)->Unset();
  dump.clear();
  CreateDumpFile(*a, sales, dump);
  EXPECT_TRUE(has(dump, "Error: Required Property not set!"));
  EXPECT_TRUE(has(dump, "Warning: Visible Property without text"));
  EXPECT_TRUE(has(dump, "  PRUEF.PFLICHT=unassigned (PRUEF.PFLICHT = )"));
  a->ParserErrors().push_back("Fehler in Zeile 1");
  const std::string log = GetErrorLogReport(*a, sales, "28.12.2026 10:00:00");
  EXPECT_EQ(log.rfind("OCD Article report 28.12.2026 10:00:00\n" + std::string(60, '-') + "\nManufID : KEL\n", 0), 0u)
      << log;
  for (const char* line : {"\nSerien ID (program_id) : BU\n", "\nPropertyCount : 2\n",
                           "\nError: Required Property not set!\nWarning: Visible Property without text\n\nFehler in Zeile 1\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
}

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
