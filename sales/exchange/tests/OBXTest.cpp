// The OBX basket reader on a basket as a planning tool writes it, and the
// rules where the order of children or a missing value decides.
#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "UnitTOBX.h"

namespace kelmoria {
namespace {

std::string Fixture() { return testing::ReadFile(testing::SourceDir() / "sales/exchange/tests/data/basket.obx"); }

// Wraps the entries in a basket and parses them from memory, so no file or byte order mark is
// involved. The positions are copied out because the reader ends with the function.
std::vector<TOBXPosition> Read(const std::string& items) {
  TOBX obx;
  obx.LoadFromText("<oBasket><items>" + items + "</items></oBasket>");
  return obx.Positions;
}

TEST(OBX, BasketFixtureGivesEveryFieldOfEveryEntryInFileOrder) {
  const auto file = testing::TempDir() / "basket.obx";
  // The copy in the temporary folder makes this test go through LoadFromFile, which the other
  // tests use only for the missing file.
  testing::WriteFile(file, Fixture());
  TOBX obx;
  obx.LoadFromFile(file.string());
  const auto& p = obx.Positions;
  ASSERT_EQ(p.size(), 4u);
  // the folder's heading, then its article, then the nested sub-article, then the loose one
  EXPECT_TRUE(p[0].IsTitel());
  EXPECT_EQ(p[0].ShortText, "Büro Geschäftsführung");
  const TOBXPosition& t = p[1];
  EXPECT_EQ(t.ManufacturerID, "VX");
  EXPECT_EQ(t.ManufacturerName, "Vexa Möbelwerke");
  EXPECT_EQ(t.SeriesID, "ALTO");
  EXPECT_EQ(t.SeriesName, "Alto Tische");
  EXPECT_EQ(t.BaseArticleNo, "T160");
  EXPECT_EQ(t.FinalArticleNo, "T160-AH");
  // The fixed head, the manufacturer ID VX and the code from the basket, joined by semicolons. The
  // quotes around 72 belong to the code and are kept.
  EXPECT_EQ(t.VariantCode, "ROOT;LOC;OCD;VX;PL.FARBE=AH;PL.HOEHE=\"72\"");
  EXPECT_EQ(t.ShortText, "Schreibtisch 160 × 80");
  EXPECT_EQ(t.LongText, "Tischplatte Ahorn, 25 mm");
  // a featureText after the description wins
  EXPECT_EQ(t.FeatureText, "Farbe Ahorn, Höhe 72");
  EXPECT_EQ(t.AppText, "Montage vor Ort\r\nKabelkanal links");
  EXPECT_DOUBLE_EQ(t.Quantity, 2);
  // rounded to four decimals; the later salesPrice does not replace it
  EXPECT_EQ(t.PurchasePrice, Currency::FromString("412.5"));
  EXPECT_EQ(t.Currency, "EUR");
  EXPECT_DOUBLE_EQ(t.ItemDiscount, 12.5);
  EXPECT_DOUBLE_EQ(t.VendorDiscount, 30);
  // the sub-article names no series: the name remembered for the id
  EXPECT_EQ(p[2].BaseArticleNo, "KK-1");
  EXPECT_EQ(p[2].FinalArticleNo, "KK-1");
  EXPECT_EQ(p[2].SeriesName, "Alto Tische");
  // names in the "no language" slot, the sales price as purchase price
  EXPECT_EQ(p[3].ManufacturerName, "Norbo");
  EXPECT_EQ(p[3].SeriesName, "Serie Eins");
  EXPECT_EQ(p[3].ShortText, "Stuhl & Kissen");
  EXPECT_EQ(p[3].PurchasePrice, Currency::FromString("89.9"));
  EXPECT_DOUBLE_EQ(p[3].ItemDiscount, 5);
  EXPECT_DOUBLE_EQ(p[3].Quantity, 1);
}

TEST(OBX, ByteOrderMarkAndUmlautsReadTheSame) {
  TOBX plain, marked;
  plain.LoadFromText(UTF8TextWithoutBOM(Fixture(), "a"));
  marked.LoadFromText(UTF8TextWithoutBOM("\xEF\xBB\xBF" + Fixture(), "b"));
  ASSERT_EQ(plain.Positions.size(), marked.Positions.size());
  EXPECT_EQ(marked.Positions[1].ManufacturerName, plain.Positions[1].ManufacturerName);
  // a file in a single-byte code page is refused, not read as mojibake
  EXPECT_THROW(UTF8TextWithoutBOM("<oBasket><items><bskFolder><label>B\xFCro</label></bskFolder></items></oBasket>", "c"),
               EOBXError);
}

TEST(OBX, RulesWhereOrderAndMissingValuesDecide) {
  struct Case {
    const char* why;
    const char* items;
    // index picks the position to check once the entries have been read; 0 also serves the folder
    // case, where the heading must stand in front of its articles.
    std::size_t index;
    std::function<void(const TOBXPosition&)> check;
  };
  // The reader works through the children in file order. In the first case the code is put
  // together before the manufacturer is known, which leaves the empty place between two
  // semicolons. In the second the purchase price replaces the sales price that came first, so 5
  // becomes 7.25; the fixture shows the reverse, where a later sales price changes nothing.
  const Case cases[] = {
      {"a variant code before the manufacturer lacks the maker",
       R"(<bskArticle><artNr type="ofmlvarcode">A.B=1</artNr><manufacturer id="M"/></bskArticle>)", 0,
       [](const TOBXPosition& p) { EXPECT_EQ(p.VariantCode, "ROOT;LOC;OCD;;A.B=1"); }},
      {"a sales price before the purchase price is overwritten",
       R"(<bskArticle><artCalc><salesPrice value="5"/></artCalc><itemPrice type="purchase" value="7.25"/></bskArticle>)",
       0, [](const TOBXPosition& p) { EXPECT_EQ(p.PurchasePrice, Currency::FromString("7.25")); }},
      {"without quantity and prices: one piece at 0", R"(<bskArticle><artNr type="final">F</artNr></bskArticle>)", 0,
       [](const TOBXPosition& p) {
         // No quantity element means one piece, while a count of blanks in the next case means 0:
         // absent and empty are different.
         EXPECT_DOUBLE_EQ(p.Quantity, 1);
         EXPECT_EQ(p.PurchasePrice, Currency());
         EXPECT_EQ(p.BaseArticleNo, "");
       }},
      {"an empty count is 0", R"(<bskArticle><quantity count="  "/></bskArticle>)", 0,
       [](const TOBXPosition& p) { EXPECT_DOUBLE_EQ(p.Quantity, 0); }},
      {"another discount label is ignored",
       R"(<bskArticle><artCalc><itemDiscount label="Rabatt 2" value="9"/><vendorDiscount label="Rabatt" value="9"/></artCalc></bskArticle>)",
       0, [](const TOBXPosition& p) {
         // Both values are 9 in the basket; the 0 shows that the label decides, not the element
         // alone.
         EXPECT_DOUBLE_EQ(p.ItemDiscount, 0);
         EXPECT_DOUBLE_EQ(p.VendorDiscount, 0);
       }},
      {"a description without German text is empty",
       R"(<bskArticle><description type="short"><text lang="en">Desk</text></description></bskArticle>)", 0,
       [](const TOBXPosition& p) { EXPECT_EQ(p.ShortText, ""); }},
      {"a folder with two articles: heading first",
       R"(<bskFolder><label>Raum 1</label><bskArticle/><bskArticle/></bskFolder><bskArticle/>)", 0,
       [](const TOBXPosition& p) {
         EXPECT_TRUE(p.IsTitel());
         EXPECT_EQ(p.ShortText, "Raum 1");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto p = Read(c.items);
    // Guards the index: with too few positions the test ends here instead of reading past the
    // vector.
    ASSERT_GT(p.size(), c.index);
    c.check(p[c.index]);
  }
  // One heading and two articles: the heading is a position of its own.
  EXPECT_EQ(Read(R"(<bskFolder><label>Raum 1</label><bskArticle/><bskArticle/></bskFolder>)").size(), 3u);
}

TEST(OBX, EmptyBasketsAndBadFilesFailCleanly) {
  TOBX obx;
  // In the third basket the article lies outside items and is not picked up.
  for (const char* empty : {"<oBasket/>", "<oBasket><header/></oBasket>", "<oBasket><other><bskArticle/></other></oBasket>"}) {
    obx.LoadFromText(empty);
    EXPECT_TRUE(obx.Positions.empty()) << empty;
  }
  struct Bad {
    const char* text;
    const char* message;
  };
  // The last two get as far as the values although their root is called a and not oBasket, so the
  // root's name does not stop the reader. 2,5 fails for its decimal comma; 1e300 is a number but
  // too large for an amount.
  for (const Bad& b : {Bad{"<oBasket><items>", "kein gültiges XML"},
                       Bad{R"(<a><items><bskArticle><quantity count="2,5"/></bskArticle></items></a>)",
                           "„2,5“ ist keine gültige Zahl."},
                       Bad{R"(<a><items><bskArticle><itemPrice type="purchase" value="1e300"/></bskArticle></items></a>)",
                           "„1e300“ ist kein gültiger Betrag."}}) {
    try {
      obx.LoadFromText(b.text);
      ADD_FAILURE() << b.text;
    } catch (const EOBXError& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
  // A missing file gives the same exception type as bad content, so a caller can handle both in
  // one place.
  EXPECT_THROW(obx.LoadFromFile((testing::TempDir() / "missing.obx").string()), EOBXError);
}

}  // namespace
}  // namespace kelmoria
