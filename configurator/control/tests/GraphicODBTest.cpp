// The ODB graphics of an article against the real catalogue server: the
// type map, the parameters, the evaluated 2D and 3D documents as the host
// gets them, in process and over the socket.
#include <pugixml.hpp>

#include "ArticleCatalogue.h"
#include "OCDArticle.h"
#include "OCDArticleGraphicODB.h"
#include "ServerFixture.h"

namespace kelmoria::configurator::testing {
namespace {

// Fills a test catalogue with graphics rows, opens an article in process or over the socket and
// compares the evaluated 2D and 3D documents as whole texts. The type map leads from the article
// to a graphics name, and that name to its documents. Expressions in them are postfix and take
// names from the article's property values or from the parameter rows whose pattern fits the
// article code. Further tests cover an article without a connection and the parameter patterns
// alone.
const char* const k2D =
    "<odb2d><layer>"
    "<o><OVi>1</OVi><OxO>$BREITE 2 /</OxO><OyO>$T</OyO>"
    "<OCrI><OCr>'fuss'</OCr><EgmsI><EVe/><EMf>KEL</EMf><ESe>BUERO</ESe></EgmsI></OCrI></o>"
    "<o><OVi>$BREITE 800 -</OVi><OxO>1 2 +</OxO></o>"
    "<o><OxO>$H</OxO><child><o><OxO>2 3 *</OxO></o></child></o>"
    "<o><OxO>1 +</OxO></o>"
    "</layer></odb2d>";

// The existence of oben is the word TOP and that of weg is 0 while BREITE is 800. Each has a
// parent of its own, so the result shows whether the parent goes too.
const char* const k3D =
    "<odb3d><g>"
    "<odb3dI><OEx>1</OEx><OxO>$BREITE 1000 /</OxO>"
    "<OCrI><OCr>'platte'</OCr><ImpI><IpV/><IMf>KEL</IMf><ISe>BUERO</ISe></ImpI></OCrI><OMa>'OAK'</OMa></odb3dI>"
    "<oben><odb3dI><OEx>TOP</OEx><OxO>1 1 +</OxO></odb3dI></oben>"
    "<weg><odb3dI><OEx>$BREITE 800 -</OEx></odb3dI></weg>"
    "<bleibt><odb3dI><OEx>1</OEx><OMa>${FARBE} ',ROTATE 0 90 0,AUTO' +</OMa></odb3dI></bleibt>"
    "</g></odb3d>";

class GraphicODBTest : public TServerTest, public ::testing::WithParamInterface<TConType> {
 protected:
  void SetUp() override {
    TServerTest::SetUp();
    {
      TCatalogueWriter w((data_ / "ocd" / "kel.fdb").string());
      w.Exec("update SERIES set SVERSION = SERIES_COUNTER");
      w.Class(15, "GRAF", ClassXml("GRAF", {Prop("BREITE", "N", {Val("800", true), Val("1200")}),
                                            Prop("FARBE", "C", {Val("WEISS", true), Val("SCHWARZ")})}));
      w.Article(15, "GRAFIK-900", 0, {15});
      const char* map = "SERIES_COUNTER, ARTICLEID, ARTICLETYP, ODBREFERENCE";
      w.Row("ODB_ART2TYPE_MAP", map, {1, "GRAFIK-900", "P", "GRAFIK"});
      w.Row("ODB_ART2TYPE_MAP", map, {1, "GRAFIK-900", "::KEL::BUERO::XOIANYARTICLE", "NIE"});
      // A second reference for the same type, with manufacturer and series in front; the short
      // name is in lower case here, KE in the record. It has a 2D document only.
      w.Row("ODB_ART2TYPE_MAP", map, {1, "GRAFIK-900", "P", "ke:BUERO:GRAFIK_ZWEI"});
      const char* params = "SERIES_COUNTER, ARTICLEID, ARTICLEVAR, PARAMLIST";
      // The pattern fits the beginning of GRAFIK-900, with ? taking the I. The second T counts
      // (75), and BREITE=0 must not hide the property's own 800.
      w.Row("ODB_ART2ODBPARAMS", params, {1, "GRAFIK-900", "GRAF?", "T=80, T = 75,H='hoch',BREITE=0"});
      w.Row("ODB_ART2ODBPARAMS", params, {1, "GRAFIK-900", "", "T=10"});
      w.Row("ODB_2DXML", "SERIES_COUNTER, ODBNAME, ODB2DXML", {1, "GRAFIK", k2D});
      w.Row("ODB_2DXML", "SERIES_COUNTER, ODBNAME, ODB2DXML", {1, "GRAFIK_ZWEI", "<odb2d><zwei/></odb2d>"});
      // Only the map row of any article leads to NIE, so a third 2D document in the result would
      // show that this row was used.
      w.Row("ODB_2DXML", "SERIES_COUNTER, ODBNAME, ODB2DXML", {1, "NIE", "<odb2d><nie/></odb2d>"});
      w.Row("ODB_3DXML", "SERIES_COUNTER, ODB_NAME, ODB3DXML", {1, "GRAFIK", k3D});
      // GRAFIK-910: its code GRAF/<colour> is not its number; only the code's patterns fit
      w.Article(16, "GRAFIK-910", 0, {15});
      w.Row("CODESCHEME",
            "SCHEMEID, SERIES_COUNTER, SCHEME, VARCODESEP, VALUESEP, VISIBILITY, INVISIBLECHAR, UNSELECTCHAR, CODETRIM",
            {"SCH_GRAF", 1, "\"@,@,@,@,/,GRAF:FARBE\"", "", "", "0", "", "", "1"});
      w.Exec("update ARTICLE set SCHEMEID = 'SCH_GRAF' where ARTICLEID = 'GRAFIK-910'");
      w.Row("ODB_ART2TYPE_MAP", map, {1, "GRAFIK-910", "P", "CODE"});
      // GRAFIK fits the number but not the code. GRAF/W fits GRAF/WEISS, and GRAF/?C fits
      // GRAF/SCHWARZ, with ? taking the S.
      w.Row("ODB_ART2ODBPARAMS", params, {1, "GRAFIK-910", "GRAFIK", "T=99"});
      w.Row("ODB_ART2ODBPARAMS", params, {1, "GRAFIK-910", "GRAF/W", "T=40"});
      w.Row("ODB_ART2ODBPARAMS", params, {1, "GRAFIK-910", "GRAF/?C", "T=50"});
      w.Row("ODB_2DXML", "SERIES_COUNTER, ODBNAME, ODB2DXML", {1, "CODE", "<odb2d><l><o><OyO>$T</OyO></o></l></odb2d>"});
      const char* g = "SERIES_COUNTER, NAME, TYP, GRAPHIC, HASH";
      // The graphic itself stays null, as only the hash is needed: it is written into EVe and IpV.
      // The documents say fuss and platte, yet the rows FUSS and PLATTE are found.
      w.Row("ODB_GRAPHICS", g, {1, "FUSS", "QVX2", db::TValue{}, "v2"});
      w.Row("ODB_GRAPHICS", g, {1, "PLATTE", "QVX3", db::TValue{}, "v3"});
    }
    manufacturer_.ManufacturerID = "KEL";
    manufacturer_.ManufacturerShort = "KE";
  }
  TOCDArticle& Article(const std::string& id, TConType type) {
    // Article, cache and connection are dropped in this order because each was built with a
    // pointer to the next; replacing the connection first would leave the old cache with a
    // dangling one.
    article_.reset();
    cache_.reset();
    con_ = Connect(type);
    cache_ = std::make_unique<TOCD_CacheManager>(con_.get(), &manufacturer_);
    TOCDCatalogXCFRec rec;
    rec.XCFArticleID = id;
    rec.ManufacturerID = "KEL";
    rec.SerieID = "BUERO";
    article_ = std::make_unique<TOCDArticle>(cache_.get(), rec, "", "");
    return *article_;
  }

  TOCDManufacturerRec manufacturer_;
  std::unique_ptr<TComConnection> con_;
  std::unique_ptr<TOCD_CacheManager> cache_;
  std::unique_ptr<TOCDArticle> article_;
};

TEST_P(GraphicODBTest, DocumentsAreEvaluatedWithTheArticlesValues) {
  TOCDArticle& a = Article("GRAFIK-900", GetParam());
  std::string d2, d3;
  a.GetODBList(d2, d3);
  // the type row of any article is skipped; of two 2D documents the first counts
  EXPECT_EQ(a.GraphicODB().ODB2D().size(), 2u);
  EXPECT_EQ(a.GraphicODB().ODB3D().size(), 1u);
  // the manufacturer's short name in a reference stands for its id
  EXPECT_EQ(a.GraphicODB().ODBManu(), "KEL");
  EXPECT_EQ(a.GraphicODB().ODBSerie(), "BUERO");
  // OVi 1 becomes empty and its element is evaluated: 800 / 2 = 400. OVi 800 - 800 = 0 is written
  // as 0 and the expression beside it stays untouched. Nested children are evaluated too (2 * 3 =
  // 6), and "1 +", which lacks an operand, gives an empty text without failing the document.
  EXPECT_EQ(d2,
            "<odb2d><layer>"
            "<o><OVi></OVi><OxO>400</OxO><OyO>75</OyO>"
            "<OCrI><OCr>'fuss'</OCr><EgmsI><EVe>v2</EVe><EMf>KEL</EMf><ESe>BUERO</ESe></EgmsI><ICt>fuss</ICt></OCrI></o>"
            "<o><OVi>0</OVi><OxO>1 2 +</OxO></o>"
            "<o><OxO>hoch</OxO><child><o><OxO>6</OxO></o></child></o>"
            "<o><OxO></OxO></o>"
            "</layer></odb2d>");
  // 800 / 1000 = 0.8. With TOP or 0 the element goes together with its parent, whereas the 2D
  // document keeps an element of existence 0. A material text is split into material, rotation and
  // layer: the plain OAK gets the layer NOLAYEROAK, the one read from a property gets that
  // property's name, FARBE.
  EXPECT_EQ(d3,
            "<odb3d><g>"
            "<odb3dI><OEx></OEx><OxO>0.8</OxO>"
            "<OCrI><OCr>'platte'</OCr><ImpI><IpV>v3</IpV><IMf>KEL</IMf><ISe>BUERO</ISe></ImpI><ICt>platte</ICt></OCrI>"
            "<OMa>OAK;NOLAYEROAK<OMaB>OAK</OMaB><OMaL>NOLAYEROAK</OMaL></OMa></odb3dI>"
            "<bleibt><odb3dI><OEx></OEx><OMa>WEISS;FARBE<OMaB>WEISS</OMaB><OMRx>0</OMRx><OMRy>90</OMRy><OMRz>0</OMRz>"
            "<OMRA>AUTO</OMRA><OMaL>FARBE</OMaL></OMa></odb3dI></bleibt>"
            "</g></odb3d>");
  // the failed expression is recorded
  const auto& errors = a.ParserErrors();
  // Guards the index size() - 3 below. A failure's entry ends with the code that failed, and its
  // line of dashes stands two places before.
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[errors.size() - 3], std::string(60, '-'));
  EXPECT_EQ(errors.back(), "Code: 1 +");
  EXPECT_EQ(a.fErrorCountParser, 1);
  EXPECT_EQ(a.GraphicODB().DebugXML2DParseHash().size(), 32u);
  EXPECT_EQ(a.GraphicODB().DebugXML2DParseHash().find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_P(GraphicODBTest, EachCallEvaluatesTheCurrentValuesAndTheMapIsReadOnce) {
  TOCDArticle& a = Article("GRAFIK-900", GetParam());
  std::string d2, d3;
  a.GetODBList(d2, d3);
  const std::string hash2 = a.GraphicODB().DebugXML2DParseHash(), hash3 = a.GraphicODB().DebugXML3DParseHash();
  const int maps = log_.Count(katalia::dispid::odbGetArticle2TypeMap);
  a.ArticleProperties().PropertyByName("BREITE")->SetValue(TValueSource::pvUser, TOCDValue::Integer(1200));
  std::string e2, e3;
  a.GetODBList(e2, e3);
  EXPECT_NE(e2, d2);
  EXPECT_NE(a.GraphicODB().DebugXML2DParseHash(), hash2);
  EXPECT_NE(a.GraphicODB().DebugXML3DParseHash(), hash3);
  EXPECT_NE(e2.find("<OxO>600</OxO>"), std::string::npos) << e2;
  // now 1200 - 800 is not 0: the element's other attributes are evaluated
  EXPECT_NE(e2.find("<o><OVi></OVi><OxO>3</OxO></o>"), std::string::npos) << e2;
  // 1200 - 800 = 400, so the element left out at 800 is back.
  EXPECT_NE(e3.find("<weg>"), std::string::npos) << e3;
  // Still two: the second call must not add the documents again.
  EXPECT_EQ(a.GraphicODB().ODB2D().size(), 2u);
  if (GetParam() != TConType::ctLocal) {
    EXPECT_EQ(log_.Count(katalia::dispid::odbGetArticle2TypeMap), maps);
  }
}

TEST_P(GraphicODBTest, ParametersFollowTheArticleCode) {
  TOCDArticle& a = Article("GRAFIK-910", GetParam());
  a.InitConfiguration(nullptr);
  TOCDArticleProperty* farbe = a.ArticleProperties().PropertyByName("FARBE");
  ASSERT_NE(farbe, nullptr);
  struct TCase {
    const char* colour;
    const char* code;
    const char* document;
  };
  const TCase cases[] = {
      {"WEISS", "GRAF/WEISS", "<odb2d><l><o><OyO>40</OyO></o></l></odb2d>"},
      {"SCHWARZ", "GRAF/SCHWARZ", "<odb2d><l><o><OyO>50</OyO></o></l></odb2d>"},
  };
  // The same article goes on with the next colour, so the parameter row has to be chosen anew in
  // each call, not once at opening.
  for (const auto& c : cases) {
    farbe->SetValue(TValueSource::pvUser, TOCDValue::Text(c.colour));
    std::string d2, d3;
    a.GetODBList(d2, d3);
    EXPECT_EQ(a.Get_EndArticleNumber(), c.code);
    // the pattern GRAFIK would fit the article number, not its code
    EXPECT_EQ(d2, c.document) << c.colour;
  }
}

TEST_P(GraphicODBTest, AFixtureArticleWithPlainDocuments) {
  TOCDArticle& a = Article("TISCH-100", GetParam());
  std::string d2, d3;
  a.GetODBList(d2, d3);
  EXPECT_EQ(d2, "<odb2d><rect/></odb2d>");
  EXPECT_EQ(d3, "<odb3d><block name=\"TISCH\"/></odb3d>");
}

TEST_P(GraphicODBTest, ABrokenDocumentOrAnExistenceThatIsNoNumberFails) {
  TOCDArticle& a = Article("GRAFIK-900", GetParam());
  TOCDArticleGraphicODB& g = a.GraphicODB();
  // Unlike a failed coordinate, which is left empty and recorded, these stop the evaluation: XML
  // that does not parse, an existence that is a text, and one that leaves two values.
  EXPECT_THROW(g.Evaluate2D("<odb2d><o>"), EOCDArticleError);
  EXPECT_THROW(g.Evaluate2D("<odb2d><l><o><OVi>'ja'</OVi></o></l></odb2d>"), EOCDArticleError);
  EXPECT_THROW(g.Evaluate3D("<odb3d><g><odb3dI><OEx>'a' 'b'</OEx></odb3dI></g></odb3d>"), EOCDArticleError);
  // a root with two elements is not looked into
  EXPECT_EQ(g.Evaluate2D("<odb2d><a><o><OxO>1 1 +</OxO></o></a><b/></odb2d>"),
            "<odb2d><a><o><OxO>1 1 +</OxO></o></a><b/></odb2d>");
}

INSTANTIATE_TEST_SUITE_P(Transports, GraphicODBTest, ::testing::Values(TConType::ctLocal, TConType::ctSocket),
                         [](const auto& info) { return info.param == TConType::ctLocal ? "InProcess" : "Socket"; });

TEST(GraphicODBWithoutLink, BothDocumentsStayEmpty) {
  TOCDManufacturerRec m;
  m.ManufacturerID = "KEL";
  TOCD_CacheManager cache(nullptr, &m);
  TOCDCatalogXCFRec rec;
  rec.XCFArticleID = "TISCH-100";
  rec.ManufacturerID = "KEL";
  rec.SerieID = "BUERO";
  TOCDArticle a(&cache, rec, "", "");
  // Filled beforehand to show that the call empties both texts instead of leaving them alone.
  std::string d2 = "alt", d3 = "alt";
  a.GetODBList(d2, d3);
  EXPECT_EQ(d2, "");
  EXPECT_EQ(d3, "");
}

TEST(ODBParams, PatternsAndValues) {
  pugi::xml_document doc;
  doc.load_string(
      "<odba2pI>"
      "<odba2p><odbvar>A?C</odbvar><odbpar>W=100,W=200,N='it''s',Q=\"x\",R=abc</odbpar></odba2p>"
      "<odba2p><odbvar>A?C</odbvar><odbpar></odbpar></odba2p>"
      "<odba2p><odbvar></odbvar><odbpar>W=7</odbpar></odba2p>"
      "</odba2pI>");
  TODBParams p;
  p.ReadFromXML(doc.document_element());
  struct TCase {
    const char* Code;
    const char* Name;
    const char* Shown;
  };
  // A?C fits ABC1 and AXC, but not XBC1 nor AB, which is too short; these take the row with the
  // empty pattern, W=7. Of two W in one list the last counts, and names ignore case. The second
  // A?C row has no parameters and does not hide the first.
  const TCase cases[] = {
      {"ABC1", "W", "200"}, {"ABC1", "w", "200"}, {"AXC", "N", "it's"}, {"ABC1", "Q", "x"}, {"ABC1", "R", "abc"},
      {"XBC1", "W", "7"},   {"AB", "W", "7"},     {"ABC1", "Z", ""},    {"XBC1", "N", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(p.GetODBParam(c.Code, c.Name).ToText(), c.Shown) << c.Code << " " << c.Name;
  // An unquoted number comes back as a decimal, and an unknown name as an empty value rather than
  // an error.
  EXPECT_TRUE(p.GetODBParam("ABC1", "W").IsDecimal());
  EXPECT_TRUE(p.GetODBParam("ABC1", "Z").IsEmpty());
}

}  // namespace
}  // namespace kelmoria::configurator::testing
