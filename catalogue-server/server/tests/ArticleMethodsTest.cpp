#include "KataliaTestBase.h"

#include "Database.h"

namespace kelmoria::katalia::testing {
namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";

class ArticleMethodsTest : public TKataliaTest {
 protected:
  bool WithOld() const override { return true; }
};

const std::string kBueroDE =
    "\"1\";\"BUERO\";\"DE\";\"1.0\";\"2\";\"10.01.2026\";\"OCD\";\"OCD_4.1\";\"Tische\";\"DE;EN\";\"Büroserie\";"
    "\"4.1\";\"OCD_1\";\"1.0\";\"01.01.2026\";\"31.12.2027\";\"DE\";\"29\";\"0\";\"BU\";";

TEST_F(ArticleMethodsTest, SeriesLine) {
  struct TCase {
    bool v2;
    const char* manufacturer;
    const char* serie;
    const char* language;
    std::string expected;
  };
  const TCase cases[] = {
      {false, "KEL", "BUERO", "DE", kBueroDE},
      {false, "KEL", "BU", "DE", ""},
      {true, "KEL", "BU", "DE", kBueroDE},
      {true, "KEL", "BUERO", "DE", ""},
      {false, "KEL", "BUERO", "EN",
       "\"1\";\"BUERO\";\"DE\";\"1.0\";\"2\";\"10.01.2026\";\"OCD\";\"OCD_4.1\";\"Tische\";\"DE;EN\";"
       "\"Office series\";\"4.1\";\"OCD_1\";\"1.0\";\"01.01.2026\";\"31.12.2027\";\"DE\";\"29\";\"0\";\"BU\";"},
      // the series exists, but has no first text line in English
      {false, "KEL", "LAGER", "EN", ""},
      {false, "KEL", "FEHLT", "DE", ""},
      // an empty key equals the missing row's empty key
      {false, "KEL", "", "DE", std::string(20, ';')},
      {true, "KEL", "", "DE", std::string(20, ';')},
      // before version 27 the series is found by its id and has nineteen fields
      {true, "ALT", "ALTSERIE", "DE", "\"1\";\"ALTSERIE\";;;;;;;;;\"Alte Serie\";;;;;;;\"24\";;"},
      {false, "ALT", "ALTSERIE", "DE", "\"1\";\"ALTSERIE\";;;;;;;;;\"Alte Serie\";;;;;;;\"24\";;"},
      {false, "ALT", "", "DE", std::string(19, ';')},
  };
  for (const auto& c : cases) {
    std::string serie = "alt";
    TOcdResult r = c.v2 ? module_->ocdGetSerie_V2(c.manufacturer, c.serie, c.language, serie)
                        : module_->ocdGetSerie(c.manufacturer, c.serie, c.language, serie);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(serie, c.expected) << c.v2 << " " << c.manufacturer << " " << c.serie << " " << c.language;
  }
}

TEST_F(ArticleMethodsTest, ArticleBasics) {
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD article basics\" version=\"1\"><Article>";
  struct TCase {
    const char* serie;
    const char* article;
    const char* language;
    std::string expected;
  };
  const TCase cases[] = {
      // long text lines lose trailing blanks only; classes in position order
      {"BUERO", "TISCH-100", "DE",
       head +
           "<Typ>P</Typ><RoId>1</RoId><FSup>1</FSup><OrUn>ST</OrUn><SchId>SCH1</SchId><ShTxt>Schreibtisch 100</ShTxt>"
           "<ShTxtId>K1</ShTxtId><CoD>15.03.2026</CoD><Text ID=\"L1\"><Li>Schreibtisch aus Buche</Li>"
           "<Li>  mit Kabelkanal</Li></Text><ProClI><Na>TISCH</Na><RoID>2</RoID><Pos>1</Pos><Ha>1</Ha></ProClI>"
           "<ProClI><Na>FARBE</Na><RoID>0</RoID><Pos>2</Pos><Ha>2</Ha></ProClI></Article></XML>"},
      {"BUERO", "TISCH-100", "EN",
       head +
           "<Typ>P</Typ><RoId>1</RoId><FSup>1</FSup><OrUn>ST</OrUn><SchId>SCH1</SchId><ShTxt>Desk 100</ShTxt>"
           "<ShTxtId>K1</ShTxtId><CoD>15.03.2026</CoD><Text ID=\"L1\"><Li>Beech desk</Li></Text>"
           "<ProClI><Na>TISCH</Na><RoID>2</RoID><Pos>1</Pos><Ha>1</Ha></ProClI>"
           "<ProClI><Na>FARBE</Na><RoID>0</RoID><Pos>2</Pos><Ha>2</Ha></ProClI></Article></XML>"},
      // no long text: no Text element
      {"BUERO", "STUHL-200", "DE",
       head +
           "<Typ>P</Typ><RoId>0</RoId><FSup>0</FSup><OrUn>ST</OrUn><SchId/><ShTxt>Drehstuhl \"Komfort\"</ShTxt>"
           "<ShTxtId>K2</ShTxtId><CoD>15.03.2026</CoD><ProClI><Na>STUHL</Na><RoID>7</RoID><Pos>1</Pos><Ha>3</Ha>"
           "</ProClI><ProClI><Na>FARBE</Na><RoID>0</RoID><Pos>2</Pos><Ha>2</Ha></ProClI></Article></XML>"},
      // no property classes: no ProClI
      {"BUERO", "REGAL-300", "DE",
       head + "<Typ>S</Typ><RoId>0</RoId><FSup>0</FSup><OrUn>ST</OrUn><SchId/><ShTxt>Regal</ShTxt>"
              "<ShTxtId>K3</ShTxtId><CoD>15.03.2026</CoD></Article></XML>"},
      {"BUERO", "", "DE",
       head + "<Typ/><RoId/><FSup/><OrUn/><SchId/><ShTxt/><ShTxtId/><CoD/></Article></XML>"},
      {"BUERO", "SCHRANK-400", "DE", ""},
      {"BUERO", "FEHLT", "DE", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    ASSERT_TRUE(module_->ocdGetArticleBasics("KEL", c.serie, c.article, c.language, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.article << " " << c.language;
  }
}

TEST_F(ArticleMethodsTest, StoredPropertyClassAndRelationXml) {
  std::string xml;
  ASSERT_TRUE(module_->ocdGetArticleProperties("KEL", "3", 0, xml).Ok());
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?><XML><PropClass><ProClI><Na>STUHL</Na>", 0), 0u) << xml;
  ASSERT_TRUE(module_->ocdGetArticleProperties("KEL", "42", 0, xml).Ok());
  EXPECT_EQ(xml, "");

  ASSERT_TRUE(module_->ocdGetArticleRelationObj("KEL", "BUERO", 3, xml).Ok());
  EXPECT_EQ(xml,
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><XML><RelObj><RoId>3</RoId><ReObI><Na>BED_FARBE</Na>"
            "<Typ>3</Typ><Dom>C</Dom><Rel><Co>FARBE &lt;&gt; 'EICHE'</Co><Co>OR BREITE = '160'</Co></Rel></ReObI>"
            "</RelObj></XML>");
  for (std::int32_t id : {0, -1, 8}) {
    xml = "alt";
    ASSERT_TRUE(module_->ocdGetArticleRelationObj("KEL", "BUERO", id, xml).Ok());
    EXPECT_EQ(xml, "") << id;
  }
  ASSERT_TRUE(module_->ocdGetArticleRelationObj("KEL", "LAGER", 1, xml).Ok());
  EXPECT_EQ(xml, "");
  // id 0 runs no query but still takes and gives back the connection
  EXPECT_EQ(module_->ConnectionCount(), 1u);
  EXPECT_EQ(module_->FreeConnectionCount(), 1u);
}

TEST_F(ArticleMethodsTest, BaseValuesOneElementPerClassAndProperty) {
  const std::string head = kDecl + "<XML type=\"Kelmoria OCD article prices\" version=\"1\"";
  std::string xml;
  ASSERT_TRUE(module_->ocdGetArticleArtBase("KEL", "BUERO", "TISCH-100", xml).Ok());
  EXPECT_EQ(xml, head +
                     "><ArtBaseI><PCNa>TISCH</PCNa><PRNa>BREITE</PRNa><PRVa>160</PRVa></ArtBaseI><ArtBaseI>"
                     "<PCNa>TISCH</PCNa><PRNa>HOEHE</PRNa><PRVa>72</PRVa></ArtBaseI><ArtBaseI><PCNa>FARBE</PCNa>"
                     "<PRNa>FARBE</PRNa><PRVa>WEISS</PRVa><PRVa>GRAU</PRVa></ArtBaseI></XML>");
  ASSERT_TRUE(module_->ocdGetArticleArtBase("KEL", "BUERO", "REGAL-300", xml).Ok());
  EXPECT_EQ(xml, head + "/>");
}

TEST_F(ArticleMethodsTest, CodeScheme) {
  struct TCase {
    const char* serie;
    const char* scheme;
    std::string expected;
  };
  const std::string root = kDecl + "<XML type=\"Kelmoria OCD article scheme\" version=\"1\"";
  const TCase cases[] = {
      {"BUERO", "SCH1",
       root + "><schemeI><Sch>KEL_@BREITE_@FARBE</Sch><VCS>_</VCS><VaS>.</VaS><Vis>1</Vis><InC>-</InC>"
              "<UnC>X</UnC><CoT>1</CoT></schemeI></XML>"},
      {"LAGER", "SCH1", root + "/>"},
      {"BUERO", "FEHLT", root + "/>"},
      {"BUERO", "", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    ASSERT_TRUE(module_->ocdGetArticleScheme("KEL", c.serie, c.scheme, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.serie << " " << c.scheme;
  }
}

TEST_F(ArticleMethodsTest, SearchMatchesIdOrShortTextWithTheCallersPattern) {
  const std::string stuhl =
      "\"STUHL-200\";\"Drehstuhl \"\"Komfort\"\"\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"3\";\r\n"
      "\"STUHL-200\";\"Drehstuhl \"\"Komfort\"\"\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"5\";\r\n";
  struct TCase {
    const char* pattern;
    const char* language;
    std::string expected;
  };
  const TCase cases[] = {
      {"%S%", "DE",
       stuhl + "\"SCHRANK-400\";\"Schrank\";\"LAGER\";\"01.01.2026\";\"31.12.2027\";\"7\";\r\n"
               "\"TISCH-100\";\"Schreibtisch 100\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"2\";\r\n"},
      {"%KOMFORT%", "DE", stuhl},
      // hidden catalogue articles are found as well
      {"REGAL%", "DE", "\"REGAL-300\";\"Regal\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"6\";\r\n"},
      {"%DESK%", "EN", "\"TISCH-100\";\"Desk 100\";\"BUERO\";\"01.01.2026\";\"31.12.2027\";\"2\";\r\n"},
      // the server adds no wildcards and keeps the case
      {"TISCH", "DE", ""},
      {"%komfort%", "DE", ""},
  };
  for (const auto& c : cases) {
    std::string items = "alt";
    ASSERT_TRUE(module_->ocdGetArticleSearch("KEL", c.pattern, c.language, items).Ok());
    EXPECT_EQ(items, c.expected) << c.pattern;
  }
  // an article in no catalogue has an empty last field
  std::string items;
  ASSERT_TRUE(module_->ocdGetArticleSearch("MINI", "HOCK%", "DE", items).Ok());
  EXPECT_EQ(items, "\"HOCKER\";\"Hocker\";\"EINS\";\"01.01.2025\";;;\r\n");
}

TEST_F(ArticleMethodsTest, SearchNeedsTheIndexesOfItsPlan) {
  {
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "mini.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate("drop index ARTSHORTTEXT2_IDX1");
  }
  std::string items = "alt";
  TOcdResult r = module_->ocdGetArticleSearch("MINI", "%", "DE", items);
  EXPECT_FALSE(r.Ok());
  EXPECT_NE(r.Message.find("ARTSHORTTEXT2_IDX1"), std::string::npos) << r.Message;
  EXPECT_EQ(items, "");
}

}  // namespace
}  // namespace kelmoria::katalia::testing
