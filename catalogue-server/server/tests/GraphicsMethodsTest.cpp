// Graphic data methods on the fixture.
#include "Database.h"
#include "KataliaTestBase.h"
#include "OcdXml.h"

namespace kelmoria::katalia::testing {
namespace {

const std::string kDecl = "<?xml version=\"1.0\"?>";
// The root alone: "<XML .../>".
std::string Closed(std::string head) { return head.insert(head.size() - 1, "/"); }

class GraphicsMethodsTest : public TKataliaTest {
 protected:
  bool WithOld() const override { return true; }
  void Exec(const char* file, const std::string& sql) {
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / file).string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate(sql);
  }
  static std::vector<std::uint8_t> Of(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_F(GraphicsMethodsTest, TypeMap) {
  const std::string head = kDecl + "<XML type=\"Kelmoria ODB Article To Type Map\" version=\"1\">";
  struct TCase {
    const char* serie;
    const char* article;
    std::string expected;
  };
  const TCase cases[] = {
      {"BUERO", "TISCH-100",
       head + "<odba2pI><odba2p><odbvar>BREITE</odbvar><odbpar>B=160</odbpar></odba2p></odba2pI>"
              "<odba2tI><OdbNa>TISCH</OdbNa><OdbUk>P</OdbUk></odba2tI></XML>"},
      {"BUERO", "STUHL-200", head + "<odba2pI/></XML>"},
      {"LAGER", "TISCH-100", head + "<odba2pI/></XML>"},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    ASSERT_TRUE(module_->odbGetArticle2TypeMap("KEL", c.serie, c.article, xml).Ok());
    EXPECT_EQ(xml, c.expected) << c.article;
  }
}

const char* const kFuncs =
    "<funcs><f><FNa>MyFunc</FNa><FBo>return 1;</FBo></f><f><FNa>Breite</FNa><FBo>$B</FBo></f></funcs>";
const char* const kFuncsLager = "<funcs><f><FNa>Foo</FNa><FBo>1</FBo></f><f><FNa>FOO</FNa><FBo>2</FBo></f></funcs>";

TEST_F(GraphicsMethodsTest, StoredXmlByName) {
  struct TCase {
    int kind;  // 2: 2D, 3: 3D, 0: functions; +10: by short name
    const char* manufacturer;
    const char* serie;
    const char* name;
    const char* expected;
  };
  const TCase cases[] = {
      // the stored name "Tisch" is compared upper-cased, the argument as given
      {2, "KEL", "BUERO", "TISCH", "<odb2d><rect/></odb2d>"},
      {2, "KEL", "BUERO", "Tisch", ""},
      {3, "KEL", "BUERO", "TISCH", "<odb3d><block name=\"TISCH\"/></odb3d>"},
      {3, "KEL", "LAGER", "TISCH", ""},
      {0, "KEL", "BUERO", "", kFuncs},
      {0, "KEL", "LAGER", "", kFuncsLager},
      {12, "KE", "BUERO", "TISCH", "<odb2d><rect/></odb2d>"},
      {13, "ke", "BUERO", "TISCH", "<odb3d><block name=\"TISCH\"/></odb3d>"},
      {10, "KE", "BUERO", "", kFuncs},
      {12, "KE", " ", "TISCH", ""},
      {13, "  ", "BUERO", "TISCH", ""},
      {12, "XX", "BUERO", "TISCH", ""},  // unknown short name
      {10, "KE", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string xml = "alt";
    TOcdResult r;
    switch (c.kind) {
      case 2: r = module_->odbGet2D(c.manufacturer, c.serie, c.name, xml); break;
      case 3: r = module_->odbGet3D(c.manufacturer, c.serie, c.name, xml); break;
      case 0: r = module_->odbFuncs(c.manufacturer, c.serie, xml); break;
      case 12: r = module_->odbGet2D_V2(c.manufacturer, c.serie, c.name, xml); break;
      case 13: r = module_->odbGet3D_V2(c.manufacturer, c.serie, c.name, xml); break;
      default: r = module_->odbFuncs_V2(c.manufacturer, c.serie, xml); break;
    }
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(xml, c.expected) << c.kind << " " << c.manufacturer << " " << c.serie << " " << c.name;
  }
}

TEST_F(GraphicsMethodsTest, BinaryGraphicsAsHexadecimal) {
  std::string everyByte = HexOf(Of(fixture::EveryByte()));
  std::string doc =
      "<G><odbgsI><OSe>BUERO</OSe><ONa>TISCH</ONa></odbgsI>"  // no type: skipped
      "<odbgsI><OSe>BUERO</OSe><ONa>STUHL</ONa><OFt>EGM</OFt></odbgsI>"
      "<odbgsI><OSe>BUERO</OSe><ONa>LEER</ONa><OFt>EGM</OFt></odbgsI>"  // null graphic
      "<odbgsI><OSe>BUERO</OSe><ONa>tisch</ONa><OFt>EGM</OFt></odbgsI>"  // no case change
      "<anders><OSe>BUERO</OSe><ONa>TISCH</ONa><OFt>EGM</OFt></anders>"
      "<odbgsI><OSe>BUERO</OSe><ONa>TISCH</ONa><OFt>EGM</OFt></odbgsI></G>";
  std::string v1 = doc, v2 = doc;
  ASSERT_TRUE(module_->odbGraphics("KEL", v1).Ok());
  ASSERT_TRUE(module_->odbGraphics_V2("KE", v2).Ok());
  for (const std::string* out : {&v1, &v2}) {
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(out->c_str()));
    std::vector<std::string> ogb;
    for (pugi::xml_node e : d.child("G").children()) ogb.push_back(e.child("OGB").child_value());
    EXPECT_EQ(ogb, (std::vector<std::string>{"", everyByte, "", "", "", "45474D0102"}));
  }
  // written back indented, the short-name form without indentation
  EXPECT_NE(v1.find("\n  <odbgsI>\n    <OSe>BUERO</OSe>"), std::string::npos);
  EXPECT_EQ(v2.find('\n'), std::string::npos);
  // a blank manufacturer leaves the document as sent
  std::string v3 = doc;
  ASSERT_TRUE(module_->odbGraphics_V2(" ", v3).Ok());
  EXPECT_EQ(v3, doc);
  std::string bad = "<G><odbgsI>";
  TOcdResult r = module_->odbGraphics("KEL", bad);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(bad, "<G><odbgsI>");
}

TEST_F(GraphicsMethodsTest, BitmapsAndBumpMaps) {
  std::string jpeg = HexOf(Of(fixture::JpegWithEveryByte())), png = HexOf(Of(fixture::TinyPng()));
  std::string small = HexOf(Of(fixture::TinyJpeg()));
  std::string doc =
      "<B><odbBmI><ONa>eiche</ONa><OBt>jpg</OBt><OPa>kel</OPa></odbBmI>"
      "<odbBmI><ONa>BUCHE</ONa><OBt>PNG</OBt><OPa>KEL</OPa></odbBmI>"
      "<odbBmI><ONa>BUCHE</ONa><OBt></OBt><OPa>KEL</OPa></odbBmI>"
      "<odbBmI><ONa>FEHLT</ONa><OBt>PNG</OBt><OPa>KEL</OPa></odbBmI></B>";
  auto values = [](const std::string& text) {
    pugi::xml_document d;
    d.load_string(text.c_str());
    std::vector<std::string> out;
    for (pugi::xml_node e : d.child("B").children())
      out.push_back(std::string(e.child("OBB").child_value()) + "|" + e.child("OBMB").child_value());
    return out;
  };
  std::string v = doc;
  ASSERT_TRUE(module_->odbBitmaps("KEL", 0, v).Ok());
  EXPECT_EQ(values(v), (std::vector<std::string>{jpeg + "|" + png, HexOf(Of(fixture::TinyPng())) + "|", "|", "|"}));
  v = doc;
  ASSERT_TRUE(module_->odbBitmaps("KEL", 1, v).Ok());
  EXPECT_EQ(values(v), (std::vector<std::string>{small + "|", "|", "|", "|"}));

  // the form naming the manufacturer in each element
  std::string many =
      "<B><odbBmI><ONa>eiche</ONa><OBt>JPG</OBt><OMs>ke</OMs><OSs>KEL</OSs></odbBmI>"
      "<odbBmI><ONa>EICHE</ONa><OBt>JPG</OBt><OMs>XX</OMs><OSs>KEL</OSs></odbBmI>"
      "<odbBmI><ONa>EICHE</ONa><OBt>JPG</OBt><OSs>KEL</OSs></odbBmI></B>";
  ASSERT_TRUE(module_->odbGetBitmaps(0, many).Ok());
  EXPECT_EQ(values(many), (std::vector<std::string>{jpeg + "|" + png, "|", "|"}));
  EXPECT_EQ(many.find('\n'), std::string::npos);
}

TEST_F(GraphicsMethodsTest, LayerMaterials) {
  std::string doc = "<L><odbLaI><OMa>eiche</OMa></odbLaI><odbLaI><OMa>buche</OMa></odbLaI>"
                    "<odbLaI><OMa>FEHLT</OMa></odbLaI><odbLaI><OMa></OMa></odbLaI></L>";
  ASSERT_TRUE(module_->odbLayers("KEL", doc).Ok());
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string(doc.c_str()));
  auto children = [](pugi::xml_node e) {
    std::string s;
    for (pugi::xml_node c : e.children()) s += std::string(c.name()) + "=" + c.child_value() + ";";
    return s;
  };
  std::vector<std::string> got;
  for (pugi::xml_node e : d.child("L").children()) got.push_back(children(e));
  // properties in their stored order, unknown ones left out; the stored
  // ISO-8859-1 text arrives as UTF-8
  EXPECT_EQ(got, (std::vector<std::string>{"OMa=eiche;ONa=EICHE;OCD=0.5 0.4 0.3;OTr=0;OBt=Eiche geölt;",
                                           "OMa=buche;ONa=BUCHE;OCD=0.8 0.6 0.4;", "OMa=FEHLT;", "OMa=;"}));

  std::string many = "<L><odbLaI><OMa>eiche</OMa><OMs>KE</OMs></odbLaI><odbLaI><OMa>eiche</OMa><OMs>XX</OMs>"
                     "</odbLaI><odbLaI><OMa>eiche</OMa></odbLaI></L>";
  ASSERT_TRUE(module_->odbGetMaterials(many).Ok());
  pugi::xml_document m;
  ASSERT_TRUE(m.load_string(many.c_str()));
  got.clear();
  for (pugi::xml_node e : m.child("L").children()) got.push_back(children(e));
  EXPECT_EQ(got, (std::vector<std::string>{"OMa=eiche;OMs=KE;ONa=EICHE;OCD=0.5 0.4 0.3;OTr=0;OBt=Eiche geölt;",
                                           "OMa=eiche;OMs=XX;", "OMa=eiche;"}));

  // stored properties that are no XML fail the method
  Exec("kel.fdb", "update ODB_BITMAP set BITMAPPROPERTIESXML = x'3C4D3E3C50' where BITMAPNAME = 'BUCHE'");
  std::string broken = "<L><odbLaI><OMa>BUCHE</OMa></odbLaI></L>";
  TOcdResult r = module_->odbLayers("KEL", broken);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(broken, "<L><odbLaI><OMa>BUCHE</OMa></odbLaI></L>");
}

TEST_F(GraphicsMethodsTest, PreviewTextureKeepsEveryByte) {
  struct TCase {
    bool v2;
    const char* manufacturer;
    const char* path;
    const char* material;
    const char* type;
    std::string bytes;  // empty: Empty
  };
  const TCase cases[] = {
      {false, "KEL", "KEL", "EICHE", "JPG", fixture::JpegWithEveryByte()},
      {false, "KEL", "KEL", "BUCHE", "PNG", fixture::TinyPng()},
      {false, "KEL", "KEL", "FEHLT", "", ""},
      {true, "KE", "KEL", "EICHE", "JPG", fixture::JpegWithEveryByte()},
      {true, "KE", " ", "EICHE", "", ""},
      {true, "XX", "KEL", "EICHE", "", ""},
  };
  for (const auto& c : cases) {
    std::string type = "alt";
    TOleBytes bin = Of("alt");
    TOcdResult r = c.v2 ? module_->odbPreviewTexture_V2(c.manufacturer, c.path, c.material, type, bin)
                        : module_->odbPreviewTexture(c.manufacturer, c.path, c.material, type, bin);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(type, c.type) << c.material;
    if (c.bytes.empty())
      EXPECT_FALSE(bin.has_value()) << c.material;
    else
      EXPECT_EQ(bin, std::optional(Of(c.bytes))) << c.material;
  }
}

TEST_F(GraphicsMethodsTest, ProgramInformationByDatabaseVersion) {
  const std::string head = kDecl + "<XML type=\"Kelmoria ODB ProgInfo\" version=\"1\">";
  std::string xml;
  ASSERT_TRUE(module_->odbProgInfo("KEL", "BUERO", xml).Ok());
  EXPECT_EQ(xml, head + "<PrInfoI><PTy>OFML_PACKAGE</PTy><PUs/><PVa>kel::buero</PVa></PrInfoI>"
                        "<PrInfoI><PTy>OFML_BASE</PTy><PUs>a b</PUs><PVa>kel::basis</PVa></PrInfoI>"
                        "<PrInfoI><PTy>@EPDFPROPVALPREFIX</PTy><PUs/><PVa>P_</PVa></PrInfoI>"
                        "<PrInfoI><PTy>@PROPINFOPICPREFIX</PTy><PUs>[@PROPKEY,BASE_]</PUs><PVa>A</PVa></PrInfoI>"
                        "<PrInfoI><PTy>@PROPINFOPICPREFIX</PTy><PUs>[@PROPKEYNOT,BASE_]</PUs><PVa>B</PVa></PrInfoI>"
                        "</XML>");
  ASSERT_TRUE(module_->odbProgInfo("ALT", "ALTSERIE", xml).Ok());
  EXPECT_EQ(xml, head + "<PrInfoI><PTy>OFML_PACKAGE</PTy><PUs/><PVa>alt::serie</PVa></PrInfoI></XML>");
  // version 25 switches tables; below 3 the root stays empty
  Exec("alt.fdb", "update VERSION set DBVERSION_QVO = 25");
  ASSERT_TRUE(NewModule()->odbProgInfo("ALT", "ALTSERIE", xml).Ok());
  EXPECT_EQ(xml, head + "<PrInfoI><PTy>NEU</PTy><PUs/><PVa>nie</PVa></PrInfoI></XML>");
  Exec("alt.fdb", "update VERSION set DBVERSION_QVO = 2");
  ASSERT_TRUE(NewModule()->odbProgInfo("ALT", "ALTSERIE", xml).Ok());
  EXPECT_EQ(xml, Closed(head));
}

TEST_F(GraphicsMethodsTest, ArticleLayersGroupedByNameAndValue) {
  const std::string head = kDecl + "<XML type=\"Kelmoria ODB ArticleLayers\" version=\"1\">";
  std::string xml;
  ASSERT_TRUE(module_->odbGetArticleLayers("KEL", "BUERO", "TISCH-100", xml).Ok());
  EXPECT_EQ(xml, head +
                     "<ONaI><ONa>FARBE</ONa>"
                     "<OVaI><OVa>BUCHE</OVa><OLBI><OLB>0</OLB><OLN>PLATTE</OLN><OLM>BUCHE</OLM></OLBI>"
                     "<OLBI><OLB>1</OLB><OLN>GESTELL</OLN><OLM>BUCHE</OLM></OLBI></OVaI>"
                     "<OVaI><OVa>EICHE</OVa><OLBI><OLB>0</OLB><OLN>PLATTE</OLN><OLM>EICHE</OLM></OLBI></OVaI>"
                     "</ONaI></XML>");
  ASSERT_TRUE(module_->odbGetArticleLayers("KEL", "LAGER", "TISCH-100", xml).Ok());
  EXPECT_EQ(xml, Closed(head));
}

TEST_F(GraphicsMethodsTest, GraphicVersion) {
  struct TCase {
    const char* serie;
    const char* name;
    const char* type;
    const char* expected;
  };
  const TCase cases[] = {{"BUERO", "TISCH", "EGM", "a1b2"}, {"BUERO", "STUHL", "EGM", "c3d4"},
                         {"BUERO", "TISCH", "3DS", ""}, {"LAGER", "TISCH", "EGM", ""}};
  for (const auto& c : cases) {
    std::string v = "alt";
    ASSERT_TRUE(module_->odbGraphicVersion("KEL", c.serie, c.name, c.type, v).Ok());
    EXPECT_EQ(v, c.expected) << c.name << " " << c.type;
  }
}

TEST_F(GraphicsMethodsTest, MtDataFromVersion29) {
  std::string json = "alt";
  ASSERT_TRUE(module_->mtGetData("KE", json).Ok());
  EXPECT_EQ(json, "[{\"program\":\"BUERO\",\"data\":{\"Serie\":\"BUERO\",\"Größe\":1}}]");
  for (const char* m : {"", "  ", "XX", "AL"}) {
    json = "alt";
    ASSERT_TRUE(module_->mtGetData(m, json).Ok()) << m;
    EXPECT_EQ(json, "") << m;
  }
  // version 29 without rows: an empty array
  Exec("kel.fdb", "delete from MT_DATA");
  ASSERT_TRUE(NewModule()->mtGetData("KE", json).Ok());
  EXPECT_EQ(json, "[]");
  Exec("kel.fdb", "update VERSION set DBVERSION_QVO = 28");
  ASSERT_TRUE(NewModule()->mtGetData("KE", json).Ok());
  EXPECT_EQ(json, "");
}

TEST_F(GraphicsMethodsTest, MtDataThatIsNoJsonObjectFails) {
  struct TCase {
    const char* sql;
  };
  const TCase cases[] = {
      {"update MT_DATA set DATA = x'425A6839'"},  // bzip2 header, cut short
      {"update MT_DATA set DATA = x'00010203'"},
  };
  for (const auto& c : cases) {
    Exec("kel.fdb", c.sql);
    std::string json = "alt";
    TOcdResult r = NewModule()->mtGetData("KE", json);
    EXPECT_FALSE(r.Ok()) << c.sql;
    EXPECT_EQ(json, "");
  }
  // valid bzip2 whose JSON is of the wrong type, or no JSON at all
  for (const char* text : {"[1, 2]", "\"Text\"", "{\"a\": "}) {
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "kel.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    db::TTransaction tr(&att);
    tr.Start();
    db::TStatement st(&tr, "update MT_DATA set DATA = ?");
    st.Param(0).SetBytes(Of(fixture::CompressedCp1252(text)));
    st.Execute();
    tr.Commit();
    std::string json = "alt";
    TOcdResult r = NewModule()->mtGetData("KE", json);
    EXPECT_FALSE(r.Ok()) << text;
    EXPECT_NE(r.Message.find("JSON"), std::string::npos) << r.Message;
    EXPECT_EQ(json, "");
  }
}

}  // namespace
}  // namespace kelmoria::katalia::testing
