// Dump, error logs and csv line of an article, with its code and price
// from the code scheme and the price list: every csv field reads back
// whole with an RFC 4180 reader, also texts with blanks, quotes, ";" and
// line breaks; a price that fails is reported, never shown as a price.
#include <algorithm>

#include "ArticleCatalogue.h"
#include "OCDArticle.h"
#include "OCDArticleDiagnostics.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

// An RFC 4180 reader with ";" as separator, for one line.
std::vector<std::string> ReadCsv(const std::string& line) {
  // Starts with one field, so an empty line reads as one empty text, which the empty string among
  // the cases below needs.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one: "19"" Rack" reads as 19" Rack. The bound
      // check lets a quote at the very end of the line close the field.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') fields.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else fields.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';') {
      // A separator opens the next field at once, so a line ending in c; gives c and then an empty
      // text.
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(CsvFields, QuotedOnlyWhereNeededAndReadBackWhole) {
  // Blank, tab, separator, quote and line break call for quotes; plain and empty texts stay bare.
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
  // Two decimals, rounded (-3.456 to -3,46), and no thousands separator, unlike the 1.234,50 in
  // the dump and the logs.
  const std::pair<double, const char*> cases[] = {
      {1234.5, "1234,50"}, {0, "0,00"}, {-3.456, "-3,46"}, {12345678.9, "12345678,90"}, {0.005, "0,01"},
  };
  for (const auto& [price, text] : cases) EXPECT_EQ(CsvPrice(price), text) << price;
}

// Adds to the catalogue one article for the property checks, one with a code scheme and a price,
// and one whose price row fails. Open connects and builds an article on cache_, which is itself
// built from pointers to con_ and manufacturer_. The members are declared in that order so that
// the cache is destroyed before what it was given.
class DiagnosticsTest : public TServerTest {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    // Local to SetUp, so the writer is gone before a test opens its connection.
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
    // Leaves PFLICHT as the only obligatory property of the class, so the required check can come
    // from no other.
    textlos.Obligatory = false;
    textlos.Values = {TValDef{"EQ", "X", "", "", true, {}, 0, ""}};
    w.Class(16, "PRUEF", ClassXml("PRUEF", {pflicht, textlos}));
    w.Article(16, "PRUEF-700", 0, {16});

    // TISCH-100 priced, its code TISCH/<width>/<colour>; PRUEF-720 with a
    // price row of an unknown currency
    w.Exec("update MANUFACTURER set PPR_REGION = ''");
    // Each @ takes one character of the article number: five give TISCH from TISCH-100, then the
    // two property values follow, as in TISCH/160/WEISS.
    w.Exec("update CODESCHEME set SCHEME = '@,@,@,@,@,/,TISCH:BREITE,/,FARBE:FARBE' where SCHEMEID = 'SCH1'");
    w.Exec("delete from PRICE_XML where ARTICLEID_COUNTER = 1");
    Price(w, 1, "<PriceI><Typ>S</Typ><Lev>B</Lev><PVal>1234,5</PVal><FVal>1</FVal><Cur>EUR</Cur>"
                "<DFr>01.01.2020</DFr><DTo>31.12.2099</DTo></PriceI>");
    w.Article(17, "PRUEF-720", 0, {16});
    // Apart from the amount, only the currency differs from the row of TISCH-100, so the failure
    // comes from EURO.
    Price(w, 17, "<PriceI><Typ>S</Typ><Lev>B</Lev><PVal>80,00</PVal><FVal>1</FVal><Cur>EURO</Cur>"
                 "<DFr>01.01.2020</DFr><DTo>31.12.2099</DTo></PriceI>");
  }
  static void Price(TCatalogueWriter& w, int article, const std::string& items) {
    // Price lists lie in the catalogue as compressed CP1252 text, so the XML is packed before it
    // is stored as bytes.
    const std::string z = katalia::fixture::CompressedCp1252("<?xml version=\"1.0\"?><XML>" + items + "</XML>");
    w.Row("PRICE_XML", "SERIES_COUNTER, ARTICLEID_COUNTER, XML", {1, article, db::TBytes(z.begin(), z.end())});
  }
  std::unique_ptr<TOCDArticle> Open(const std::string& id) {
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
    con_ = Connect(TConType::ctLocal);
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    return std::make_unique<TOCDArticle>(cache_.get(), BueroRecord(id), "", "");
  }
  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
};

TEST_F(DiagnosticsTest, DumpAndErrorLogShowTheChecksAndEveryProperty) {
  auto a = Open("PRUEF-700");
  std::vector<std::string> dump;
  CreateDumpFile(*a, dump);
  auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_EQ(dump.front(), "OCD Article Dump");
  // without a scheme the code is the number; without price rows the price is 0 in no currency
  for (const char* line : {"ManufID : KEL", "ArticleBasicID : PRUEF-700", "ArticleSalesID : PRUEF-700",
                           "ArticlePrice : 0,00  (Liste)",
                           "  PRUEF.PFLICHT=A (PRUEF.PFLICHT = Ausführung A)", "  PRUEF.PFLICHT:",
                           "    A: Ausführung A (Preview Bitmap: A)", "ODB2D : ", "ODB3D : "})
    EXPECT_TRUE(has(dump, line)) << line;
  // The article starts with PFLICHT=A, so the check is silent until the values are unset below.
  EXPECT_FALSE(has(dump, "Error: Required Property not set!"));

  // a visible obligatory property without a value: both checks, in dump and log
  TOCDArticleProperty* pflicht = a->ArticleProperties().PropertyByName("PFLICHT");
  for (int i = 0; i < pflicht->ArticlePropValues().CountAll(); ++i) pflicht->ArticlePropValues().GetAtIndex(i)->Unset();
  // Emptied so that no line of the first dump can satisfy the checks that follow.
  dump.clear();
  CreateDumpFile(*a, dump);
  EXPECT_TRUE(has(dump, "Error: Required Property not set!"));
  EXPECT_TRUE(has(dump, "Warning: Visible Property without text"));
  EXPECT_TRUE(has(dump, "  PRUEF.PFLICHT=unassigned (PRUEF.PFLICHT = )"));
  a->ParserErrors().push_back("Fehler in Zeile 1");
  const std::string log = GetErrorLogReport(*a, "28.12.2026 10:00:00");
  // rfind limited to position 0 matches only at the start, so this checks the head of the log. The
  // time is the text passed in, which makes an exact comparison possible.
  EXPECT_EQ(log.rfind("OCD Article report 28.12.2026 10:00:00\n" + std::string(60, '-') + "\nManufID : KEL\n", 0), 0u)
      << log;
  // The line breaks pin whole lines and their order: both checks, an empty line, then the parser
  // errors.
  for (const char* line : {"\nSerien ID (program_id) : BU\n", "\nPropertyCount : 2\n",
                           "\nError: Required Property not set!\nWarning: Visible Property without text\n\nFehler in Zeile 1\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
}

TEST_F(DiagnosticsTest, CsvLineAndLogsOfAPricedFixtureArticle) {
  TOCDManufacturerRec m;
  m.ManufacturerID = "KEL";
  m.ManufacturerShort = "KE";
  // Separator, quotes and a blank in one name: the field must be quoted and its inner quotes
  // doubled to read back as one.
  m.NAME = "Büro; \"Kelmoria\"";
  auto con = Connect(TConType::ctLocal);
  TOCD_CacheManager cache(con.get(), &m);
  TOCDArticle a(&cache, BueroRecord("TISCH-100"), "", "");
  const std::vector<std::string> fields = ReadCsv(Get_csvInfo(a, "tisch 100.bmp"));
  // Stops here if a text broke the line into more or fewer fields, since the indexes below need
  // all ten.
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[0], "KEL");
  EXPECT_EQ(fields[1], "Büro; \"Kelmoria\"");
  EXPECT_EQ(fields[2], "BUERO");
  EXPECT_EQ(fields[3], a.Get_ArticleSerieLong());
  // the code of the scheme, not the article number
  EXPECT_EQ(fields[4], "TISCH/160/WEISS");
  EXPECT_EQ(fields[5], "Schreibtisch 100");
  std::vector<std::string> lines = a.StaticLongText();
  lines.insert(lines.end(), a.VariantLongText().begin(), a.VariantLongText().end());
  EXPECT_EQ(fields[6], JoinTextLines(lines));
  // Blanks inside the text stay as they are; the three before "mit" are not reduced to one.
  EXPECT_EQ(fields[6].rfind("Schreibtisch aus Buche   mit Kabelkanal ", 0), 0u) << fields[6];
  EXPECT_EQ(fields[7], "1234,50");
  EXPECT_EQ(fields[8], "EUR");
  EXPECT_EQ(fields[9], "tisch 100.bmp");

  // This log quotes fields even without need, as BUERO shows, and holds price and currency in one
  // field where the csv line has two.
  EXPECT_EQ(GetErrorLog_Min(a).rfind("\"BUERO\";\"TISCH-100\";\"TISCH/160/WEISS\";\"1.234,50 EUR (Liste)\";\"ROOT;LOC;OCD;KEL;", 0),
            0u)
      << GetErrorLog_Min(a);
  std::vector<std::string> dump;
  CreateDumpFile(a, dump);
  for (const char* line : {"ArticleBasicID : TISCH-100", "ArticleSalesID : TISCH/160/WEISS",
                           "ArticlePrice : 1.234,50 EUR (Liste)"})
    EXPECT_NE(std::find(dump.begin(), dump.end(), line), dump.end()) << line;
  EXPECT_NE(GetErrorLogReport(a, "").find("\nArticleSalesID : TISCH/160/WEISS\nArticlePrice : 1.234,50 EUR (Liste)\n"),
            std::string::npos);

  // another colour: another code
  a.ArticleProperties().PropertyByName("FARBE")->SetValue(TValueSource::pvUser, TOCDValue::Text("GRAU"));
  EXPECT_EQ(ReadCsv(Get_csvInfo(a, ""))[4], "TISCH/160/GRAU");
}

TEST_F(DiagnosticsTest, APriceThatFailsIsReportedNotShown) {
  auto a = Open("PRUEF-720");
  // Names the article, the row, its condition and level, and the currency. The row has no Var,
  // hence the empty quotes.
  const char* message = "Artikel PRUEF-720, Preiszeile 1 (Variantenbedingung „“, Stufe „B“): unbekannte Währung „EURO“.";
  // The failure must not escape as an exception: the line keeps its ten fields, the message takes
  // the place of the price and the currency stays empty.
  const std::vector<std::string> fields = ReadCsv(Get_csvInfo(*a, "p.bmp"));
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[4], "PRUEF-720");
  EXPECT_EQ(fields[7], message);
  EXPECT_EQ(fields[8], "");
  EXPECT_EQ(fields[9], "p.bmp");
  EXPECT_NE(GetErrorLog_Min(*a).find(std::string("\"PRUEF-720\";\"") + message + "\";"), std::string::npos)
      << GetErrorLog_Min(*a);
  std::vector<std::string> dump;
  CreateDumpFile(*a, dump);
  EXPECT_NE(std::find(dump.begin(), dump.end(), std::string("ArticlePrice : ") + message), dump.end());
  EXPECT_NE(GetErrorLogReport(*a, "").find(std::string("\nArticlePrice : ") + message + "\n"), std::string::npos);
  // An article without price rows shows 0,00 (Liste), so a failed price has to be told apart from
  // a price of 0.
  EXPECT_FALSE(a->ARPrices().Valid());
}

}  // namespace
}  // namespace kelmoria::configurator::testing
