// The block XML of a small preview against a golden file, its number and
// vector texts, and the sales block file read back by the planner's block
// pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BZip2Streams.h"
#include "GLBlockPool.h"
#include "GLXMLObjects.h"
#include "SceneImplGL.h"
#include "TestEnvironment.h"
#include "XML_LoadSaveForBricsCAD.h"
#include "XMLValueEncodings.h"

namespace kelmoria::cadopus {
namespace {

using cadkern::TInterfacePtr;
using gl::TAffineVector;
namespace fs = std::filesystem;

// The offset sits in the fourth row, so a matrix acts on points written as row vectors: (0, 0, 0,
// 1) times Translation(5, 0, 0) gives (5, 0, 0, 1).
TMatrix4f Translation(float x, float y, float z) {
  TMatrix4f m = TMatrix4f::Identity();
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// Walls: two lines and a text; Möbel: one triangle; Leer: nothing.
TInterfacePtr<TSceneGL> SmallScene() {
  // Order matters: StartUpdate names the layers, the Add calls refer to them by name, and
  // EndUpdate moves everything to the centre. The drawing spans 0 to 4, 0 to 3 and 0 to 2, so each
  // coordinate moves by (-2, -1.5, -1) and ends as a multiple of 0.5, which seven digits carry
  // without loss. The exact comparisons below depend on that, so keep new coordinates as simple.
  auto scene = TSceneGL::Create(nullptr, true);
  scene->StartUpdate({"Walls", "Möbel", "Leer"});
  scene->AddLine(0, 0, 0, 4, 0, 0, TMatrix4f::Identity(), "Walls");
  scene->AddLine(4, 0, 0, 4, 0, 2, TMatrix4f::Identity(), "Walls");
  // The third corner given again as the fourth makes this a triangle.
  scene->AddFace({0, 0, 0, 1}, {1, 0, 0, 1}, {1, 3, 0, 1}, {1, 3, 0, 1}, TMatrix4f::Identity(), "Möbel");
  // The angle brackets have to be escaped in the XML, and the umlaut checks the handling of
  // characters beyond ASCII.
  scene->AddText("Raum 1 <Süd>", 0.25f, 0.8f, 0, Translation(1, 0, 1), "Walls");
  scene->EndUpdate();
  return scene;
}

fs::path Golden(const char* name) { return kelmoria::testing::SourceDir() / "cad-converter/app/tests/data" / name; }

TEST(BlockXml, GoldenDocument) {
  auto scene = SmallScene();
  const std::string text = scene->GetBlockString();
  EXPECT_EQ(text, scene->GetBlockString());  // the same scene twice gives the same text
  // When the variable is set, even to an empty value, the golden file is rewritten from the
  // current output just before it is compared, so that run passes whatever the text is. Look
  // through the changed file before keeping it.
  if (std::getenv("KELMORIA_WRITE_GOLDEN")) kelmoria::testing::WriteFile(Golden("block.xml"), text);
  EXPECT_EQ(text, kelmoria::testing::ReadFile(Golden("block.xml")));
}

TEST(BlockXml, HiddenLayersAndTwoDimensionalDrawings) {
  auto scene = SmallScene();
  // The arguments are the visible layers, then switches for 3D, 2D and texts. Möbel goes because
  // it is not listed, the text on Walls because of the last switch, which leaves the lines of
  // Walls as the one block.
  scene->SetLayerVisibility({"Walls"}, true, true, false);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(scene->GetBlockString().c_str()));
  auto blocks = doc.child("XML").child("blockpool").child("children");
  EXPECT_EQ(std::distance(blocks.children().begin(), blocks.children().end()), 1);
  EXPECT_STREQ(blocks.first_child().attribute("name").value(), "2D - Walls");
  auto graphic = doc.child("XML").child("sceneqvo").child("children").first_child();
  // pugixml answers a lookup on a missing element with a null node, so this holds whether proxys3d
  // is empty or absent.
  EXPECT_FALSE(graphic.child("proxys3d").first_child());
  EXPECT_STREQ(graphic.child("proxys2d").first_child().child("blockname").text().get(), "2D - Walls");
  EXPECT_FALSE(graphic.next_sibling());  // the text is hidden
}

TEST(BlockXml, NumberAndVectorTexts) {
  struct {
    std::string Got, Want;
  } cases[] = {
      {PositionVectorToStr({1, 2, 3}), "1 -3 2;"},
      {PositionVectorToStr({0.5f, 0, 1e-6f}), "0.5 -1E-6 0;"},
      {PositionVectorToStr({12345678, 0, 0}), "1.234568E7 0 0;"},
      {ColorVectorToStr({1, 0.5f, 0.25f, 1}), "1 -0.25 0.5 1;"},
      {MeshVectorListToStr({{1, 2, 3}, {0, 0, 0}}), "\"1 -2 3;\";\"0 0 0;\";"},
      {IndexListToStr({0, 1, 2}), "0 1 2;"},
      {IndexListToStr({}), ""},
      {TripleToStr({0.2f, 0.25f, 1}), "0.2 0.25 1;"},
  };
  // The second value written is the negated z, and a zero there must come out as "0" and not "-0",
  // as the row ending in "0 0;" shows.
  for (const auto& c : cases) EXPECT_EQ(c.Got, c.Want);
}

// The converter's numbers stay fixed down to 0.00001 (the planner's own
// writer turns to E-5 there); its readers take either form.
TEST(BlockXml, NumbersFixedDownToAHundredThousandth) {
  struct {
    double Value;
    const char* Text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {0.0001, "0.0001"},
      {0.00012345678, "0.0001234568"},
      {0.00001, "0.00001"},
      {0.000012345678, "0.00001234568"},
      {-0.00005, "-0.00005"},
      {0.0000099999999, "0.00001"},  // rounded to 7 digits first
      {0.000009999999, "9.999999E-6"},
      {0.000001, "1E-6"},
      {1.5e-20, "1.5E-20"},
      {1234567, "1234567"},
      {1234567.8, "1234568"},
      {12345678, "1.234568E7"},
      {9999999.6, "1E7"},
      {static_cast<float>(0.1), "0.1"},
  };
  // The form is chosen after rounding to seven digits. 9999999.6 rounds up to 10000000, which has
  // eight digits before the point and so turns into 1E7, while 0.000009999999 already has just
  // seven digits, stays below 0.00001 and is written as 9.999999E-6.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(NumberToStr(c.Value), c.Text);
    // Rounding to seven digits shifts a value by at most 5e-7 of its size, so the tolerance is
    // relative. A fixed one would let 1.5e-20 pass when read back as zero.
    EXPECT_NEAR(XMLStrToFloatOrZero(NumberToStr(c.Value)), c.Value, std::fabs(c.Value) * 1e-6);
  }
  EXPECT_EQ(PositionVectorToStr({0.000012345678f, -0.00002f, 0.00001f}), "0.00001234568 -0.00001 -0.00002;");
}

TEST(BlockXml, BlockFileReadsBackThroughThePlannersBlockPool) {
  auto scene = SmallScene();
  const fs::path file = kelmoria::testing::TempDir() / "Plan.qvvsb";
  // An older file is already at the target. The save must replace it, since appending would leave
  // "alt" in front of the signature tested below.
  kelmoria::testing::WriteFile(file, "alt");
  scene->SaveToqvoBlock(file.string());
  const std::string bytes = kelmoria::testing::ReadFile(file);
  // BZh is the bzip2 signature and the digit after it the block size in units of 100 kB. Searching
  // backwards from position 0 tests the start of the bytes only.
  ASSERT_EQ(bytes.rfind("BZh1", 0), 0u);

  // the outer document as the order-line import sees it
  TMemoryStream packed(bytes), plain;
  BZDecompressStream(&packed, &plain);
  EXPECT_NE(plain.DataString().find("encoding=\"ISO-8859-1\" standalone=\"yes\""), std::string::npos);
  pugi::xml_document outer;
  ASSERT_TRUE(outer.load_string(plain.DataString().c_str()));
  EXPECT_STREQ(outer.child("sales_qvo").child("VERSION").text().get(), "1");
  const std::string data = outer.child("sales_qvo").child("T_BLOCK").child("BLOCKDATA").text().get();
  // The Base64 has to be one unbroken run; an encoder that wraps its lines, as MIME does at 76
  // characters, fails here.
  EXPECT_EQ(data.find_first_of("\r\n"), std::string::npos);

  const std::string xml = UnpackBlockFile(bytes);
  EXPECT_EQ(xml, scene->GetBlockString());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  TGLBlockPool pool;
  pool.LoadBlockXML(doc.child("XML").child("blockpool"));
  // One block for the lines of Walls and one for the mesh of Möbel. The empty layer Leer and the
  // text add none.
  ASSERT_EQ(pool.Count(), 2);
  TGLBlock* mesh = pool.FindBlock("3D - Möbel", "1");
  TGLBlock* lines = pool.FindBlock("2D - Walls", "1");
  ASSERT_TRUE(mesh && lines);
  auto* ff = dynamic_cast<gl::TGLFreeForm*>(mesh->Children(0));
  auto* ln = dynamic_cast<gl::TGLLines*>(lines->Children(0));
  ASSERT_TRUE(ff && ln);
  const auto& src = *scene->FindFreeformByLayer("Möbel")->MeshObjects[0];
  const auto& got = *ff->MeshObjects[0];
  ASSERT_EQ(got.Vertices.size(), src.Vertices.size());
  // The reader does not undo the sign of y, so the centred vertex (-1, 1.5, -1) comes back as (-1,
  // -1.5, -1).
  for (std::size_t i = 0; i < src.Vertices.size(); ++i)
    EXPECT_EQ(got.Vertices[i], (TAffineVector{src.Vertices[i][0], -src.Vertices[i][1], src.Vertices[i][2]}));
  // The indices stay as they were although negating one axis mirrors the mesh. Each triangle is
  // stored in both windings, so one of them faces the viewer either way.
  EXPECT_EQ(got.FaceGroups[0]->VertexIndices, src.FaceGroups[0]->VertexIndices);
  EXPECT_EQ(got.FaceGroups[0]->NormalIndices, src.FaceGroups[0]->NormalIndices);
  const auto nodes = scene->FindLinesByLayer("Walls")->NodePoints();
  ASSERT_EQ(ln->Nodes.size(), nodes.size());
  // Nodes follow the order for positions: the centred start of the first wall, (-2, -1.5, -1),
  // comes back as (-2, 1, -1.5).
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(ln->Nodes[i].Point, (TAffineVector{nodes[i][0], -nodes[i][2], nodes[i][1]}));
  // In segment mode each pair of nodes is a line of its own; as a polyline, separate lines would
  // be joined up.
  EXPECT_EQ(ln->SplineMode, gl::TLineSplineMode::lsmSegments);
}

TEST(BlockXml, AFailedWriteRaises) {
  auto scene = SmallScene();
  const fs::path dir = kelmoria::testing::TempDir() / "ordner";
  fs::create_directories(dir);
  // The target is an existing directory, which cannot be opened as a file for writing, so the save
  // has to report the failure instead of returning quietly.
  EXPECT_THROW(scene->SaveToqvoBlock(dir.string()), std::runtime_error);
}

}  // namespace
}  // namespace kelmoria::cadopus
