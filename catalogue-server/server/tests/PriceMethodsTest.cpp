// Stored prices, the price profile calculation, roundings, texts and user
// messages on the fixture.
#include <pugixml.hpp>

#include "Database.h"
#include "KataliaTestBase.h"

namespace kelmoria::katalia::testing {
namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";
// The root alone: "<XML .../>".
std::string Closed(std::string head) { return head.insert(head.size() - 1, "/"); }

// Adds two helpers to the fixture: Exec changes the KEL database behind the module's back, and
// Profile runs the price calculation on a small document and turns the result into one comparable
// text.
class PriceMethodsTest : public TKataliaTest {
 protected:
  void Exec(const std::string& sql) {
    // Each statement gets its own attachment, which is closed on return and so does not stay open
    // beside the module's connections.
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "kel.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate(sql);
  }
  // The prices of a document with one value per price, after the profile.
  std::string Profile(const char* serie, const char* article, const char* varCode, const char* currency,
                      const std::vector<std::string>& values) {
    std::string doc = "<D><pprSI>";
    for (const auto& v : values) doc += "<P>" + v + "</P>";
    doc += "</pprSI></D>";
    // The document is an in/out argument: the prices go in with it and the calculated ones are
    // read back from the same text.
    TOcdResult r = module_->pprPriceProfile("KEL", serie, article, varCode, currency, doc);
    EXPECT_TRUE(r.Ok()) << r.Message;
    pugi::xml_document d;
    d.load_string(doc.c_str());
    std::string out;
    // The element names are part of the result, because a fixed price replaces the P elements by
    // one named pprS.
    for (pugi::xml_node p : d.child("D").child("pprSI").children()) out += std::string(p.name()) + "=" + p.child_value() + " ";
    return out;
  }
};

TEST_F(PriceMethodsTest, StoredPriceXml) {
  struct TCase {
    const char* serie;
    const char* article;
    std::string expected;
  };
  // Without an article the series' own price is returned, without ArtId and VC. An article without
  // prices in that series gives an empty text, not a document without entries. Amounts are written
  // with a decimal comma.
  const TCase cases[] = {
      {"BUERO", "", "<?xml version=\"1.0\"?><XML><Prices><PrI><Va>100,00</Va></PrI></Prices></XML>"},
      {"BUERO", "TISCH-100",
       "<?xml version=\"1.0\"?><XML><Prices><PrI><ArtId>TISCH-100</ArtId><Va>499,50</Va><VC></VC></PrI>"
       "<PrI><ArtId>TISCH-100</ArtId><Va>50,00</Va><VC>B160</VC></PrI></Prices></XML>"},
      {"BUERO", "STUHL-200", ""},
      {"LAGER", "TISCH-100", ""},  // the article is not of that series
      {"LAGER", "", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetArticlePricesDB14("KEL", c.serie, c.article, "DE", xml);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(xml, c.expected) << c.serie << " " << c.article;
  }
  std::string xml = "alt";
  // This article does belong to LAGER, and the call fails instead of answering empty as the cases
  // above do; the old text must be cleared all the same.
  TOcdResult r = module_->ocdGetArticlePricesDB14("KEL", "LAGER", "SCHRANK-400", "DE", xml);
  EXPECT_FALSE(r.Ok());
  EXPECT_FALSE(r.Message.empty());
  EXPECT_EQ(xml, "");
}

TEST_F(PriceMethodsTest, ProfileFormulaAndRounding) {
  // 123.45 x 1.5 = 185.175, / 5 = 37.035 up to 38, x 5 = 190, - 0.1
  EXPECT_EQ(Profile("BUERO", "TISCH-100", "", "EUR", {"1234500"}), "P=1899000 ");
  // a value that is no integer reads as -1 (-0.0001); 0 lies in the first
  // range; a negative price is matched by its absolute value and UP does
  // not move it
  EXPECT_EQ(Profile("BUERO", "", "", "EUR", {"abc", "0", "-1234500"}), "P=-1000 P=-1000 P=-1852750 ");
  // no profile for the currency, and none of another manufacturer's prices
  EXPECT_EQ(Profile("BUERO", "", "", "CHF", {"1234500"}), "P=1234500 ");
}

TEST_F(PriceMethodsTest, ProfileRowChoice) {
  // The rows added here compete with those of the fixture, so that each case below is decided by a
  // different rule of the choice.
  Exec("insert into PPR_PROFILE (MANU, SERIES, ARTICLE, VARCODE, COUNTRY, SCURR, SPRICE) values "
       "('KEL', '*', '*', 'B160', '*', '', '249.5')");
  Exec("insert into PPR_PROFILE (MANU, SERIES, ARTICLE, VARCODE, COUNTRY, SCURR, SPRICE) values "
       "('KEL', '*', 'TISCH-100', '*', '*', '', 'F2')");
  // No formula F9 is created, so this row is chosen for LAGER but leaves the prices as they are.
  Exec("insert into PPR_PROFILE (MANU, SERIES, ARTICLE, VARCODE, COUNTRY, SCURR, SPRICE) values "
       "('KEL', 'LAGER', '*', '*', '*', 'EUR', 'F9')");
  Exec("insert into PPR_PROFILE (MANU, SERIES, ARTICLE, VARCODE, COUNTRY, SCURR, SPRICE) values "
       "('KEL', '1234', '*', '*', '*', 'EUR', 'F2')");
  Exec("insert into PPR_FORMULA (FINDEX, FACTOR, ROUNDING) values ('F2', '2.00005', 'KEINE')");
  struct TCase {
    const char* serie;
    const char* article;
    const char* varCode;
    const char* expected;
  };
  // B160 turns two prices into the single fixed price 249.5. With factor 2.0001 the prices 1000000
  // and 100000 become 2000100 and 200010. SX12 and S get the general profile: 100 x 1.5 = 150 is
  // already a multiple of 5, and less 0.1 it is 149.9; 10 becomes 15 and then 14.9.
  const TCase cases[] = {
      // a specific variant code without formula: one fixed price
      {"BUERO", "TISCH-100", "B160", "pprS=2495000 "},
      // the article row wins over "*" and over the currency; the factor
      // rounds half away from zero to 2.0001
      {"BUERO", "TISCH-100", "B140", "P=2000100 P=200010 "},
      // "*" variant code whose price names no formula: unchanged
      {"LAGER", "", "", "P=1000000 P=100000 "},
      // S1234 is looked up as 1234; SX12 and S stay as they are
      {"S1234", "", "", "P=2000100 P=200010 "},
      {"SX12", "", "", "P=1499000 P=149000 "},
      {"S", "", "", "P=1499000 P=149000 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Profile(c.serie, c.article, c.varCode, "EUR", {"1000000", "100000"}), c.expected)
        << c.serie << " " << c.article << " " << c.varCode;
}

TEST_F(PriceMethodsTest, ProfileLeavesTheTextAloneWhenNothingApplies) {
  const std::string cases[] = {
      "<D><andere><P>5</P></andere></D>",  // no pprSI
      "<D>\n <pprSI><P>5</P></pprSI></D>",  // profile for another currency below
  };
  // The comparison is of the exact text. The second document holds a line break and a single space
  // that a rewritten document would not keep, so equality shows that the text was not written
  // anew.
  std::string doc = cases[0];
  ASSERT_TRUE(module_->pprPriceProfile("KEL", "BUERO", "", "", "EUR", doc).Ok());
  EXPECT_EQ(doc, cases[0]);
  doc = cases[1];
  ASSERT_TRUE(module_->pprPriceProfile("KEL", "BUERO", "", "", "USD", doc).Ok());
  EXPECT_EQ(doc, cases[1]);
  // a manufacturer without price region: nothing changes
  Exec("update MANUFACTURER set PPR_REGION = ''");
  doc = "<D><pprSI><P>5</P></pprSI></D>";
  ASSERT_TRUE(module_->pprPriceProfile("KEL", "BUERO", "", "", "EUR", doc).Ok());
  EXPECT_EQ(doc, "<D><pprSI><P>5</P></pprSI></D>");
}

TEST_F(PriceMethodsTest, ProfileIsWrittenBackIndented) {
  std::string doc = kDecl + "<D><pprSI><P>1234500</P></pprSI></D>";
  ASSERT_TRUE(module_->pprPriceProfile("KEL", "BUERO", "", "", "EUR", doc).Ok());
  // A changed document is written anew with two spaces per level and a line break after the
  // declaration, but none at the end.
  EXPECT_EQ(doc, kDecl + "\n<D>\n  <pprSI>\n    <P>1899000</P>\n  </pprSI>\n</D>");
}

TEST_F(PriceMethodsTest, ProfileFailures) {
  // The tags are not closed, so the document cannot be parsed.
  std::string doc = "<D><pprSI>";
  TOcdResult r = module_->pprPriceProfile("KEL", "BUERO", "", "", "EUR", doc);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Message.find("XML"), std::string::npos) << r.Message;
  // Unlike a pure out argument, the in/out document is not emptied on failure; the caller keeps
  // what was passed in.
  EXPECT_EQ(doc, "<D><pprSI>");
  // Equal counts mean that the failing call has given its connection back.
  EXPECT_EQ(module_->FreeConnectionCount(), module_->ConnectionCount());

  for (const char* sql : {"update PPR_FORMULA set FACTOR = 'anderthalb'",
                          "update PPR_ROUNDING set RADD_AFTER = 'zehn Cent'"}) {
    // Both values are restored before each statement, so that only the one under test is not a
    // number and the first pass cannot cause the failure of the second.
    Exec("update PPR_FORMULA set FACTOR = '1.5'");
    Exec("update PPR_ROUNDING set RADD_AFTER = '-0.1'");
    Exec(sql);
    doc = "<D><pprSI><P>100</P></pprSI></D>";
    r = module_->pprPriceProfile("KEL", "BUERO", "", "", "EUR", doc);
    EXPECT_FALSE(r.Ok()) << sql;
    EXPECT_EQ(doc, "<D><pprSI><P>100</P></pprSI></D>");
  }
}

TEST_F(PriceMethodsTest, Roundings) {
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD rounding\" version=\"1\">";
  struct TCase {
    const char* serie;
    const char* id;
    std::string expected;
  };
  // An id or series that is not found gives the closed root, while an empty id or series gives no
  // document at all. A range without upper limit has an empty Max.
  const TCase cases[] = {
      {"BUERO", "R1",
       head + "<RoundingI><Nr>1</Nr><Min>0</Min><Max>100</Max><Typ>UP</Typ><RP>0.5</RP><AddB>0</AddB><AddA>0</AddA>"
              "</RoundingI><RoundingI><Nr>2</Nr><Min>100</Min><Max/><Typ>COM</Typ><RP>1</RP><AddB>0</AddB>"
              "<AddA>-0.05</AddA></RoundingI></XML>"},
      {"BUERO", "R2",
       head + "<RoundingI><Nr>1</Nr><Min>0</Min><Max/><Typ>DOWN</Typ><RP>10</RP><AddB>0</AddB><AddA>0</AddA>"
              "</RoundingI></XML>"},
      {"BUERO", "R9", Closed(head)},
      {"LAGER", "R1", Closed(head)},
      {"BUERO", "", ""},
      {"", "R1", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    ASSERT_TRUE(module_->ocdGetRounding("KEL", c.serie, c.id, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.serie << " " << c.id;
  }
}

TEST_F(PriceMethodsTest, TextsOfEveryTable) {
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD text\" version=\"1\">";
  struct TCase {
    const char* id;
    const char* language;
    std::int32_t table;
    std::string expected;
  };
  // The table number selects where the id is looked up: P1 is found among the price texts but not
  // among the short texts. A missing text gives an empty Text element, and K1 in FR does not fall
  // back to DE. Spaces at the start and end of a line are kept, as the long text shows.
  const TCase cases[] = {
      {"K1", "DE", ArtShortText, head + "<Text><Li>Schreibtisch 100</Li></Text></XML>"},
      {"L1", "DE", ArtLongText, head + "<Text><Li>Schreibtisch aus Buche   </Li><Li>  mit Kabelkanal   </Li></Text></XML>"},
      {"PC1", "DE", PropClassText, head + "<Text><Li>Tischmaße</Li></Text></XML>"},
      {"PR1", "DE", PropertyText, head + "<Text><Li>Breite</Li></Text></XML>"},
      {"PV1", "DE", PropValueText, head + "<Text><Li>160 cm</Li></Text></XML>"},
      {"P1", "DE", PriceText, head + "<Text><Li>Aufpreis Breite 160</Li></Text></XML>"},
      {"K1", "FR", ArtShortText, head + "<Text/></XML>"},
      {"P1", "DE", ArtShortText, head + "<Text/></XML>"},
      // empty keys answer empty, before the table is checked
      {"", "DE", 6, ""},
      {"K1", "", 6, ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetText("KEL", "BUERO", c.id, c.language, c.table, xml);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(xml, c.expected) << c.id << " " << c.table;
  }
  // With both keys filled the table number is checked, so the same 6 that was passed over above
  // now fails.
  for (std::int32_t bad : {6, -1}) {
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetText("KEL", "BUERO", "K1", "DE", bad, xml);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Message, "Unknown ocd text table!");
    EXPECT_EQ(xml, "");
  }
}

TEST_F(PriceMethodsTest, UserMessages) {
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD user message\" version=\"1\">";
  struct TCase {
    const char* serie;
    const char* id;
    const char* language;
    std::string expected;
  };
  // The id is matched without regard to case, and each line of the message becomes its own Li. A
  // series without the message gives an empty TextI, whereas an empty id or language gives an
  // empty text.
  const TCase cases[] = {
      {"BUERO", "gravur_hinweis", "DE",
       head + "<TextI><Li>Die Gravur verlängert die Lieferzeit.</Li><Li>Bitte prüfen.</Li></TextI></XML>"},
      {"BUERO", "GRAVUR_HINWEIS", "EN", head + "<TextI><Li>Engraving takes longer.</Li></TextI></XML>"},
      {"LAGER", "GRAVUR_HINWEIS", "DE", head + "<TextI/></XML>"},
      {"BUERO", "", "DE", ""},
      {"BUERO", "GRAVUR_HINWEIS", "", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    ASSERT_TRUE(module_->ocdGetUserMessage("KEL", c.serie, c.id, c.language, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.serie << " " << c.id << " " << c.language;
  }
}

}  // namespace
}  // namespace kelmoria::katalia::testing
