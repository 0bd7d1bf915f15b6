// The catalogue graphics of an article: axes, names, records and the
// primitives built on the spot.
#include <gtest/gtest.h>

#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "ODBReader.h"

namespace kelmoria {
namespace {

using namespace gl;

// Each case parses a small catalogue text and hands it to ReadODB3DList or ReadODB2DList together
// with the graphic g. The reader adds one proxy per accepted element to the holders of g, and
// appends to blocks and layers what the host still has to supply. A case may read several times,
// and then g, the manager's block pool and both lists keep the earlier results unless the case
// clears them itself.
struct ODB : ::testing::Test {
  std::unique_ptr<TGLSceneManager> m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  TMyGLGraphic* g = m->Sceneqvo->AddGraphic(nullptr);
  std::vector<TOFMLBLockRecord> blocks;
  std::vector<TOFMLLayerRecord> layers;
  pugi::xml_document doc;
  // The node returned points into doc, so the next Parse makes every earlier node unusable. Each
  // text must be read before another one is parsed.
  pugi::xml_node Parse(const std::string& Text) {
    EXPECT_TRUE(doc.load_string(Text.c_str()));
    return doc.first_child();
  }
  TGLMaterialProxyObject* Proxy3D(int i) const { return dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(i)); }
  TGLMaterialProxyObject* Proxy2D(int i) const { return dynamic_cast<TGLMaterialProxyObject*>(g->Proxys2D()->Children(i)); }
};

// Own lands inside odb3dI, where the element's data stand, while Nested follows it as a sibling
// inside the same e, where child elements stand. OEx is set to 1 because an element with 0 is left
// out.
std::string Element3D(const std::string& Own, const std::string& Nested = "") {
  return "<e><odb3dI><OEx>1</OEx>" + Own + "</odb3dI>" + Nested + "</e>";
}

TEST_F(ODB, TheAxesOfA3DElement) {
  ReadODB3DList(Parse("<l>" +
                      Element3D("<OxO>1</OxO><OyO>2</OyO><OzO>3</OzO><OxR>10</OxR><OyR>20</OyR><OzR>30</OzR>"
                                "<OCrI><ICt>block\n0.7\n0.6\n0.5</ICt></OCrI>") +
                      "</l>"),
                g, blocks, layers);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  auto* p = Proxy3D(0);
  // The catalogue's height is its second axis and the scene's is its third: (1, 2, 3) turns into x
  // = 1, y = -3 and z = 2.
  EXPECT_EQ(p->Position(), (TAffineVector{1, -3, 2}));
  EXPECT_FLOAT_EQ(p->PitchAngle(), 350);  // -10, kept in one turn
  EXPECT_FLOAT_EQ(p->RollAngle(), 20);
  EXPECT_FLOAT_EQ(p->TurnAngle(), 330);
  ASSERT_TRUE(p->Block());
  auto* cube = dynamic_cast<TGLCubeEx*>(p->Block()->Children(0));
  ASSERT_TRUE(cube);
  EXPECT_FLOAT_EQ(cube->CubeWidth, 0.5f);
  EXPECT_FLOAT_EQ(cube->CubeDepth, 0.6f);
  EXPECT_FLOAT_EQ(cube->CubeHeight, 0.7f);
  // The three numbers of a block are height, depth and width in that order. The cube is moved by
  // half of each, with the height running to negative y, so one corner lies on the block's origin.
  EXPECT_EQ(cube->Position(), (TAffineVector{0.25f, -0.35f, 0.3f}));
  EXPECT_EQ(p->Block()->Nameqvo.rfind("block_{", 0), 0u);
  EXPECT_TRUE(blocks.empty()) << "built on the spot, nothing to ask for";
}

TEST_F(ODB, CatalogueGeometryIsAskedForOnce) {
  // The block's name is joined from IMf, ISe, the upper-case file name without library and
  // extension, and GEO; IpV becomes its version. The numbers 2, 3 and 1 are no part of that name.
  // They become the proxy's scale in the same order as a block's sizes, giving (1, 2, 3).
  const std::string imp = Element3D("<OMa><OMaL>HOLZ</OMaL><OMaB>egr::aci::aci5</OMaB></OMa><OCrI><ICt>imp\n2\n3\n1\nkat::tisch.3ds</ICt>"
                                    "<ImpI><IpV>4</IpV><IMf>ABC</IMf><ISe>S1</ISe></ImpI></OCrI>");
  ReadODB3DList(Parse("<l>" + imp + imp + "</l>"), g, blocks, layers);
  ASSERT_EQ(blocks.size(), 1u) << "the second element finds the block already there";
  const std::string expected[6] = {"ABC_S1_TISCH_GEO", "4", "TISCH", "ABC", "S1", "GEO"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(blocks[0].Values[i], expected[i]);
  ASSERT_TRUE(m->BlockPool->FindBlock("ABC_S1_TISCH_GEO", "4"));
  ASSERT_EQ(g->Proxys3D()->Count(), 2);
  EXPECT_EQ(Proxy3D(0)->Scale(), (TAffineVector{1, 2, 3}));
  ASSERT_EQ(layers.size(), 1u) << "one layer record for both proxies";
  EXPECT_EQ(layers[0].Objects.size(), 2u);
  EXPECT_EQ(layers[0].MaterialName, "ACI5");
  EXPECT_TRUE(layers[0].HasColor);
  EXPECT_EQ(layers[0].Color, ACIToColor(5));
}

// The material's name parts key the layer records the host fills in.
TEST_F(ODB, LayerRecordsTakeTheMaterialsNameParts) {
  // Both single and double colons separate the parts, and the expected values are in upper case.
  struct {
    const char* material;
    const char *first, *second;
  } const cases[] = {
      {"egr::aci::aci5", "EGR", "ACI"},
      {"holz", "", ""},  // a single name is only the last part
      {"m:s:a:v:w", "M", "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.material);
    // Without this the records of the previous material would still be counted and the size of 1
    // would not hold.
    layers.clear();
    ReadODB3DList(Parse("<l>" + Element3D(std::string("<OMa><OMaL>L</OMaL><OMaB>") + c.material +
                                          "</OMaB></OMa><OCrI><ICt>block\n1\n1\n1</ICt></OCrI>") +
                        "</l>"),
                  g, blocks, layers);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].OMs, c.first);
    EXPECT_EQ(layers[0].OSs, c.second);
  }
}

TEST_F(ODB, ExcludedAndDiffElements) {
  // The form unbekannt yields no geometry. It stands first in the difference below, so that the
  // reader has to pass over it and take the first cube, and then ignore the other two.
  const std::string cube = "<e><odb3dI><OEx>1</OEx><OCrI><ICt>block\n1\n1\n1</ICt></OCrI></odb3dI></e>";
  const std::string nothing = "<e><odb3dI><OEx>1</OEx><OCrI><ICt>unbekannt</ICt></OCrI></odb3dI></e>";
  ReadODB3DList(Parse("<l><e><odb3dI><OEx>0</OEx></odb3dI>" + cube + "</e>" + Element3D("<OCrI><ICt>diff csg</ICt></OCrI>", nothing + cube + cube + cube) +
                      "</l>"),
                g, blocks, layers);
  ASSERT_EQ(g->Proxys3D()->Count(), 1) << "the excluded element reads nothing below it";
  EXPECT_EQ(Proxy3D(0)->Count(), 1) << "a difference builds only its first element with geometry";
}

TEST_F(ODB, MovablePartsOnlyMoveWhatIsStillZero) {
  const auto x = [&](const std::string& own) {
    // The holder is emptied so that Proxy3D(0) is the element just read and not the one of the
    // previous call.
    g->Proxys3D()->DeleteChildren();
    ReadODB3DList(Parse("<l>" + Element3D(own + "<OCrI><ICt>clsref\n::ofml::go::GoXLTrans\n0\n2\n0\n1</ICt></OCrI>",
                                          "<e><odb3dI><OEx>1</OEx><OCrI><ICt>sphere\n0.1</ICt></OCrI></odb3dI></e>") +
                        "</l>"),
                  g, blocks, layers);
    return Proxy3D(0)->Position()[0];
  };
  EXPECT_FLOAT_EQ(x(""), 1) << "2 clamped into 0..1";
  // A position given by the element wins: x is 0.3 already, so the movement that set it to 1 in
  // the call before changes nothing.
  EXPECT_FLOAT_EQ(x("<OxO>0.3</OxO>"), 0.3f);
}

TEST_F(ODB, A2DSquareMovesByHalfItsSize) {
  ReadODB2DList(Parse("<l filled=\"1\"><i><OxS>0.8</OxS><OyS>0.6</OyS><OCrI><ICt>quadrat</ICt></OCrI></i>"
                      "<i><OVi>0</OVi><OCrI><ICt>circle</ICt></OCrI></i>"
                      "<i><OCrI><ICt>egms\nkat::symbol</ICt><EgmsI><ENa>x</ENa><EMf>ABC</EMf><ESe>S1</ESe></EgmsI></OCrI></i></l>"),
                g, blocks);
  ASSERT_EQ(g->Proxys2D()->Count(), 2) << "an invisible element is skipped";
  // The sizes 0.8 and 0.6 give the offset 0.4 and 0.3, which puts a corner of the square on the
  // element's origin.
  EXPECT_EQ(Proxy2D(0)->Position(), (TAffineVector{0.4f, 0.3f, 0}));
  ASSERT_TRUE(Proxy2D(0)->Block());
  EXPECT_GE(Proxy2D(0)->Block()->Count(), 2) << "filled: surface and outline";
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].Values[0], "ABC_S1_SYMBOL_EGMS");
  // The element names no version, so the block is asked for under version 1.
  EXPECT_EQ(blocks[0].Values[1], "1");
  EXPECT_EQ(blocks[0].Values[5], "EGMS");
}

TEST_F(ODB, AHoleThatDoesNotFitEndsTheImport) {
  const std::string ok = Element3D("<OCrI><ICt>hole\n0\n0\n0.025\n0\n0.03\nC\n1\n0.025\n0.8\n1.2\nR</ICt></OCrI>");
  ReadODB3DList(Parse("<l>" + ok + "</l>"), g, blocks, layers);
  ASSERT_EQ(g->Proxys3D()->Count(), 1);
  ASSERT_TRUE(Proxy3D(0)->Block());
  EXPECT_EQ(Proxy3D(0)->Block()->Nameqvo.rfind("hole_", 0), 0u);
  const int blocksBefore = m->BlockPool->Count();
  // Only the fifth number differs from the hole that fits, 0.5 in place of 0.03, so the failure
  // can come from nothing else.
  const std::string big = Element3D("<OCrI><ICt>hole\n0\n0\n0.025\n0\n0.5\nC\n1\n0.025\n0.8\n1.2\nR</ICt></OCrI>");
  try {
    ReadODB3DList(Parse("<l>" + big + "</l>"), g, blocks, layers);
    ADD_FAILURE();
  } catch (const EODBHoleError& e) {
    EXPECT_STREQ(e.what(), "Hole konnte nicht erzeug werden");
  }
  EXPECT_EQ(m->BlockPool->Count(), blocksBefore) << "the hole's block is not left in the pool";
}

TEST(ODBRanges, Clamping) {
  // The bounds may come in either order: -1 with the bounds 1 and 0 gives 0, just as it would with
  // 0 and 1.
  struct Case {
    float value, b1, b2, result;
  };
  const Case linear[] = {{2, 0, 1, 1}, {-1, 1, 0, 0}, {0.5f, 1, 0, 0.5f}};
  for (const auto& c : linear) EXPECT_FLOAT_EQ(ClampToRange(c.value, c.b1, c.b2), c.result) << c.value;
  // Below the range a turn lower, the range moves down with it.
  const Case angles[] = {{370, 0, 90, 370}, {45, 90, 0, 45}, {100, 0, 90, 90}, {-10, 0, 90, -270}, {-300, 0, 90, -300},
                         {500, 0, 360, 500}};
  // With 0..90, 370 stays because it is 10 one turn higher. For -10 the range becomes -360..-270,
  // and the nearer end is -270. The value -300 already lies inside that lowered range and stays.
  for (const auto& c : angles) EXPECT_FLOAT_EQ(ClampAngleToRange(c.value, c.b1, c.b2), c.result) << c.value;
}

}  // namespace
}  // namespace kelmoria
