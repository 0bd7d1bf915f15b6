#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "DXFBlockImport.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLFonts.h"
#include "GLMaterialProxyObject.h"
#include "GLText.h"
#include "GeometryDigest.h"
#include "MyGLLinesEx.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

std::string Dxf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
}

// The labels below the object, in the order they were made.
void CollectLabels(TGLBaseSceneObject& o, std::vector<TGLText*>& out) {
  for (int i = 0; i < o.Count(); ++i) {
    if (auto* t = dynamic_cast<TGLText*>(o.Children(i))) out.push_back(t);
    CollectLabels(*o.Children(i), out);
  }
}

struct DXFImport : ::testing::Test {
  TGLSceneManager m{false, nullptr, nullptr};
  TMyGLGraphic* g = nullptr;
  void SetUp() override { g = m.Sceneqvo->AddGraphic(m.Sceneqvo->AddGroup(nullptr)); }
  std::unique_ptr<DXF_Object> Read(const std::string& text) {
    const auto path = kelmoria::testing::TempDir() / "plan.dxf";
    std::ofstream(path, std::ios::binary) << text;
    return DXF_Object::CreateFromFile(path.string(), nullptr);
  }
  int Blocks(const std::string& name) const {
    int n = 0;
    for (int i = 0; i < m.BlockPool->Count(); ++i)
      if (m.BlockPool->Blocks(i) && m.BlockPool->Blocks(i)->Nameqvo == name) ++n;
    return n;
  }
};

const std::string kPlan = Dxf({"0", "SECTION", "2", "BLOCKS",
                               "0", "BLOCK", "8", "0", "2", "A", "70", "0", "10", "0", "20", "0", "30", "0",
                               "0", "3DFACE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
                               "12", "1", "22", "1", "32", "0", "13", "1", "23", "1", "33", "0",
                               "0", "ENDBLK", "0", "ENDSEC",
                               "0", "SECTION", "2", "ENTITIES",
                               "0", "LINE", "8", "Wand", "62", "3", "10", "0", "20", "0", "30", "0", "11", "2", "21", "0", "31", "0",
                               "0", "TEXT", "8", "Text", "10", "0", "20", "0", "30", "0", "40", "1", "1", "Hallo",
                               "0", "INSERT", "8", "Wand", "2", "A", "10", "5", "20", "0", "30", "0",
                               "0", "INSERT", "8", "Wand", "2", "A", "10", "9", "20", "0", "30", "0", "50", "90",
                               "0", "ENDSEC", "0", "EOF"});

TEST_F(DXFImport, LayersBecomeBlocksAndInsertsGroups) {
  auto drawing = Read(kPlan);
  ASSERT_TRUE(drawing);
  DXFToBlockPool(*drawing, *m.BlockPool, *g, 1);
  const std::string first = DXFImportVersion;
  EXPECT_EQ(first.size(), 38u);
  // The text layer leaves no block; the wall layer shows its line.
  int layerBlocks = 0;
  for (int i = 0; i < m.BlockPool->Count(); ++i)
    if (m.BlockPool->Blocks(i)->Nameqvo.rfind("DxfBlock_", 0) == 0) {
      ++layerBlocks;
      EXPECT_EQ(m.BlockPool->Blocks(i)->Version, first);
    }
  EXPECT_EQ(layerBlocks, 1);
  EXPECT_EQ(g->Proxys3D()->Count(), 1);
  // Two inserts of A share one pool block, each has its group.
  EXPECT_EQ(Blocks("A"), 1);
  int groups = 0;
  for (int i = 0; i < g->Parent()->Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(g->Parent()->Children(i)); c && c->IsGroup) ++groups;
  EXPECT_EQ(groups, 2);
  // Importing again makes a second block A of another version.
  auto again = Read(kPlan);
  DXFToBlockPool(*again, *m.BlockPool, *g, 1);
  EXPECT_NE(DXFImportVersion, first);
  EXPECT_EQ(Blocks("A"), 2);
}

TEST_F(DXFImport, TheScaleReachesTheGeometry) {
  auto drawing = Read(kPlan);
  ASSERT_TRUE(drawing);
  DXFToBlockPool(*drawing, *m.BlockPool, *g, 0.5);
  TGLBlock* wall = nullptr;
  for (int i = 0; i < m.BlockPool->Count(); ++i)
    if (m.BlockPool->Blocks(i)->Nameqvo.rfind("DxfBlock_", 0) == 0) wall = m.BlockPool->Blocks(i);
  ASSERT_TRUE(wall);
  auto* lines = dynamic_cast<TGLLinesEx*>(wall->Children(0));
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->Nodes.size(), 2u);
  // Centred on its position: the line runs from 0 to 1 after scaling.
  EXPECT_FLOAT_EQ(lines->Position()[0] + lines->Nodes[1].Point[0], 1);
}

// Welding at the import's tolerance when a point lies within reach of two
// kept ones: its own cell is searched first, then the neighbours, each in
// the order its points were kept. The flat cell table must keep that order,
// and the coarse filter over blocks of cells must not hide a neighbour.
TEST(DXFImportWeld, APointBetweenTwoKeptOnesJoinsTheOneItAlwaysJoined) {
  constexpr float t = 0.00001f;  // cells of 2t
  struct {
    const char* why;
    std::vector<TAffineVector> points;
    std::vector<int> map;
    float firstX;  // the first kept point after averaging
  } cases[] = {
      {"one cell: the older of the two", {{0, 0, 0}, {1.5e-5f, 0, 0}, {0.75e-5f, 0, 0}}, {0, 1, 0}, 0.375e-5f},
      {"own cell before the older, nearer neighbour", {{2.5e-5f, 0, 0}, {1.2e-5f, 0, 0}, {1.9e-5f, 0, 0}}, {0, 1, 1}, 2.5e-5f},
      {"out of reach of both", {{0, 0, 0}, {3e-5f, 0, 0}, {1.5e-5f, 2e-5f, 0}}, {0, 1, 2}, 0},
      {"equal points, -0 and 0", {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}}, {0, 0, 0}, 0},
      // cells 3 and 4, and -1 and 0, lie in different blocks of the filter
      {"neighbours across a block of cells", {{7.9e-5f, 0, 0}, {8.2e-5f, 0, 0}}, {0, 0}, 8.05e-5f},
      {"neighbours across zero", {{0, 0.1e-5f, 0}, {0, -0.1e-5f, 0}, {0, 0, -0.3e-5f}}, {0, 0, 0}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<int> map;
    TGLLinesEx::WeldPoints(c.points, t, map);
    EXPECT_EQ(map, c.map);
    EXPECT_NEAR(c.points.front()[0], c.firstX, 1e-9);
  }
}

// A plan of every entity kind the import builds, on a coarse grid so that
// corners are shared, some a hair apart so that the weld joins them, with
// nested inserts; with or without the HEADER and TABLES sections.
std::string MixedPlan(bool withHeader) {
  std::mt19937 g(3);
  const auto n = [&](int range) {
    char b[32];
    const int k = std::uniform_int_distribution<int>(0, range)(g);
    std::snprintf(b, sizeof b, "%.6f", k * 0.5 + (k % 7 == 0 ? 0.000004 : 0));
    return std::string(b);
  };
  const auto xyz = [&](int i, int range) {
    return std::to_string(10 + i) + "\r\n" + n(range) + "\r\n" + std::to_string(20 + i) + "\r\n" + n(range) + "\r\n" +
           std::to_string(30 + i) + "\r\n" + n(range / 4) + "\r\n";
  };
  std::string s;
  if (withHeader)
    s += "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$EXTMIN\r\n10\r\n0\r\n20\r\n0\r\n9\r\n$EXTMAX\r\n10\r\n40\r\n20\r\n40\r\n"
         "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nTABLES\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nLAYER\r\n2\r\nL2\r\n62\r\n5\r\n"
         "0\r\nLAYER\r\n2\r\nL0\r\n62\r\n-1\r\n0\r\nENDTAB\r\n0\r\nENDSEC\r\n";
  s += "0\r\nSECTION\r\n2\r\nBLOCKS\r\n";
  for (int b = 0; b < 3; ++b) {
    s += "0\r\nBLOCK\r\n8\r\n0\r\n2\r\nB" + std::to_string(b) + "\r\n70\r\n0\r\n10\r\n1\r\n20\r\n2\r\n30\r\n0\r\n";
    for (int f = 0; f < 6; ++f) s += "0\r\n3DFACE\r\n8\r\n0\r\n" + xyz(0, 8) + xyz(1, 8) + xyz(2, 8) + xyz(3, 8);
    if (b > 0) s += "0\r\nINSERT\r\n8\r\n0\r\n2\r\nB" + std::to_string(b - 1) + "\r\n10\r\n3\r\n20\r\n0\r\n30\r\n0\r\n50\r\n30\r\n";
    s += "0\r\nENDBLK\r\n";
  }
  s += "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; i < 600; ++i) {
    const std::string layer = "8\r\nL" + std::to_string(i % 4) + "\r\n";
    switch (i % 12) {
      case 0:
        s += "0\r\nINSERT\r\n" + layer + "2\r\nB" + std::to_string(i % 3) + "\r\n" + xyz(0, 80) + "41\r\n2\r\n50\r\n45\r\n62\r\n" +
             std::to_string(i % 9) + "\r\n";
        break;
      case 1:
        s += "0\r\nCIRCLE\r\n" + layer + xyz(0, 80) + "40\r\n" + n(6) + "\r\n";
        break;
      case 2:
        s += "0\r\nARC\r\n" + layer + xyz(0, 80) + "40\r\n" + n(6) + "\r\n50\r\n" + std::to_string(i % 360) + "\r\n51\r\n" +
             std::to_string((i * 7) % 360) + "\r\n";
        break;
      case 3:
        s += "0\r\nSOLID\r\n" + layer + xyz(0, 40) + xyz(1, 40) + xyz(2, 40) + xyz(3, 40) + "39\r\n" + std::to_string(i % 3) + "\r\n";
        break;
      case 4: {
        s += "0\r\nPOLYLINE\r\n" + layer + "66\r\n1\r\n70\r\n" + std::to_string(i % 2) + "\r\n";
        for (int v = 0; v < 5; ++v) s += "0\r\nVERTEX\r\n" + layer + xyz(0, 40);
        s += "0\r\nSEQEND\r\n";
        break;
      }
      case 5: {
        s += "0\r\nPOLYLINE\r\n" + layer + "66\r\n1\r\n70\r\n16\r\n71\r\n2\r\n72\r\n3\r\n";
        for (int v = 0; v < 6; ++v) s += "0\r\nVERTEX\r\n" + layer + "70\r\n64\r\n" + xyz(0, 40);
        s += "0\r\nSEQEND\r\n";
        break;
      }
      case 6: {
        s += "0\r\nPOLYLINE\r\n" + layer + "66\r\n1\r\n70\r\n64\r\n71\r\n4\r\n72\r\n2\r\n";
        for (int v = 0; v < 4; ++v) s += "0\r\nVERTEX\r\n" + layer + "70\r\n192\r\n" + xyz(0, 40);
        s += "0\r\nVERTEX\r\n" + layer + "70\r\n128\r\n71\r\n1\r\n72\r\n2\r\n73\r\n3\r\n74\r\n-4\r\n";
        s += "0\r\nVERTEX\r\n" + layer + "70\r\n128\r\n71\r\n1\r\n72\r\n3\r\n73\r\n4\r\n";
        s += "0\r\nSEQEND\r\n";
        break;
      }
      case 7:
      case 8:
        s += "0\r\n3DFACE\r\n" + layer + xyz(0, 40) + xyz(1, 40) + xyz(2, 40) + (i % 24 == 7 ? xyz(2, 0) : xyz(3, 40));
        break;
      case 9:
        s += "0\r\nTEXT\r\n" + layer + xyz(0, 40) + "40\r\n1\r\n1\r\nHallo\r\n";
        break;
      default:
        s += "0\r\nLINE\r\n" + layer + xyz(0, 40) + xyz(1, 40);
        break;
    }
  }
  return s + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

// The scene and pool an import leaves, as one number; recorded from the
// straightforward build of before the speed work.
TEST_F(DXFImport, ThePlanGeometryStaysAsItWas) {
  struct {
    const char* why;
    std::string text;
    double scale;
    std::uint64_t digest;
  } cases[] = {
      {"with header and tables", MixedPlan(true), 0.001, 14876662648739347696ull},
      {"without them", MixedPlan(false), 1, 12626628974667441432ull},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLSceneManager scene(false, nullptr, nullptr);
    TMyGLGraphic* graphic = scene.Sceneqvo->AddGraphic(scene.Sceneqvo->AddGroup(nullptr));
    auto drawing = Read(c.text);
    ASSERT_TRUE(drawing);
    DXFToBlockPool(*drawing, *scene.BlockPool, *graphic, c.scale, true);
    // the drawing's 50 texts are labels beside the geometry, which stays as it was
    std::vector<TGLText*> labels;
    CollectLabels(*scene.Sceneqvo, labels);
    EXPECT_EQ(labels.size(), 50u);
    for (TGLText* l : labels) l->Parent()->Remove(l);
    testing::TGeometryDigest d;
    d.Add(*scene.Sceneqvo);
    d.Add(*scene.BlockPool);
    EXPECT_EQ(d.Value(), c.digest);
  }
}

// TEXT entities become labels of the planning where the drawing has them:
// at the start point, or at the alignment point less the width (all of it
// for right-aligned, half for centred texts), at the text's height times
// the scale, in the text's colour or the layer's; texts in a block go with
// each insert; attributes and blank texts make none.
TEST_F(DXFImport, TextsBecomeLabelsWhereTheDrawingHasThem) {
  const std::string text = Dxf({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER",
                                "0", "LAYER", "2", "Schrift", "62", "3", "0", "ENDTAB", "0", "ENDSEC",
                                "0", "SECTION", "2", "BLOCKS",
                                "0", "BLOCK", "8", "0", "2", "Tisch", "70", "2", "10", "0", "20", "0", "30", "0",
                                "0", "LINE", "8", "0", "10", "0", "20", "0", "30", "0", "11", "1", "21", "0", "31", "0",
                                "0", "TEXT", "8", "0", "10", "100", "20", "200", "30", "0", "40", "50", "1", "Platz",
                                "0", "ATTDEF", "8", "0", "10", "0", "20", "0", "30", "0", "40", "50", "1", "?", "2", "NR",
                                "3", "Nummer", "70", "0",
                                "0", "ENDBLK", "0", "ENDSEC",
                                "0", "SECTION", "2", "ENTITIES",
                                "0", "TEXT", "8", "Schrift", "10", "1000", "20", "2000", "30", "0", "40", "250", "1", "Links",
                                "0", "TEXT", "8", "Schrift", "62", "1", "10", "0", "20", "0", "30", "0", "11", "4000", "21",
                                "500", "31", "0", "40", "200", "72", "1", "1", "Mitte",
                                "0", "TEXT", "8", "Schrift", "10", "0", "20", "0", "30", "0", "11", "6000", "21", "500", "31",
                                "0", "40", "200", "72", "2", "1", "Rechts",
                                "0", "TEXT", "8", "Schrift", "10", "0", "20", "0", "30", "0", "40", "200", "1", "   ",
                                "0", "INSERT", "8", "0", "2", "Tisch", "10", "3000", "20", "3000", "30", "0",
                                "0", "INSERT", "8", "0", "2", "Tisch", "10", "5000", "20", "3000", "30", "0", "50", "90",
                                "0", "ENDSEC", "0", "EOF"});
  auto drawing = Read(text);
  ASSERT_TRUE(drawing);
  DXFToBlockPool(*drawing, *m.BlockPool, *g, 0.001);
  std::vector<TGLText*> labels;
  CollectLabels(*m.Sceneqvo, labels);
  const TVector green = {0, 1, 0, 1}, red = {1, 0, 0, 1};
  struct {
    const char* text;
    float x, y;       // the label's start in the world (m)
    float height;     // m
    TVector colour;
    bool widthOff;    // less its width from the alignment point
    float share;      // of the width
  } expected[] = {
      {"Links", 1, 2, 0.25f, green, false, 0},
      {"Mitte", 4, 0.5f, 0.2f, red, true, 0.5f},
      {"Rechts", 6, 0.5f, 0.2f, green, true, 1},
      {"Platz", 3.1f, 3.2f, 0.05f, {0, 0, 0, 1}, false, 0},
      // the turned insert: where the block has it, turned with the block's lines
      {"Platz", 0.1f, 0.2f, 0.05f, {0, 0, 0, 1}, false, 0},
  };
  ASSERT_EQ(labels.size(), std::size(expected)) << "one per text and insert, none for attributes or blanks";
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.text);
    TGLText& l = *labels[i];
    EXPECT_EQ(l.GetText(), std::string(e.text) + "\r\n");
    ASSERT_EQ(l.Count(), 1);
    auto* line = dynamic_cast<TGLSpaceText*>(l.Children(0));
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->Scale()[0], e.height, 1e-5f);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(line->Material.FrontProperties.Diffuse[k], e.colour[k], 0.01f) << k;
    const float off = e.widthOff ? MeasureText(e.text, line->FontName).Width * e.height * e.share : 0;
    // in the frame of the placed objects (the plan's x and y); the last in its insert's
    TMatrix place = l.LocalMatrix();
    if (i + 1 < labels.size())
      for (const TGLBaseSceneObject* p = l.Parent(); p && p != m.Sceneqvo; p = p->Parent()) place = MatrixMultiply(place, p->LocalMatrix());
    const TAffineVector at{place[3][0], place[3][1], place[3][2]};
    EXPECT_NEAR(at[0], e.x - off, 1e-3f);
    EXPECT_NEAR(at[1], e.y, 1e-3f);
  }
  ASSERT_TRUE(labels[4]->Parent() && labels[3]->Parent());
  EXPECT_NE(labels[4]->Parent(), labels[3]->Parent()) << "each in its insert's group";
  EXPECT_FLOAT_EQ(labels[4]->Parent()->Position()[0], 5);
  // the labels belong to the import's group: they go with it
  for (TGLText* l : labels) {
    const TGLBaseSceneObject* p = l->Parent();
    while (p && p->Parent() != m.Sceneqvo) p = p->Parent();
    EXPECT_EQ(p, g->Parent());
  }
}

// A turned INSERT turns in the plan, counter-clockwise seen from above as
// the drawing has it, and lies flat. The fixture and the expected points
// come from ezdxf (turned_inserts_dxf.py beside the fixture).
TEST_F(DXFImport, TurnedInsertsTurnInThePlanAndStayFlat) {
  auto drawing = DXF_Object::CreateFromFile(
      (testing::SourceDir() / "planner/formats/tests/data/dxf/turned_inserts.dxf").string(), nullptr);
  ASSERT_TRUE(drawing);
  DXFToBlockPool(*drawing, *m.BlockPool, *g, 1);
  const struct {
    double rotation;
    TAffineVector start, end;
  } expected[] = {
      {0, {2, 3, 0}, {3, 3, 0}},
      {90, {5, 3, 0}, {5, 4, 0}},
      {180, {8, 3, 0}, {7, 3, 0}},
      {-30, {11, 3, 0.5f}, {11.866025f, 2.5f, 0.5f}},
  };
  std::vector<TGLObjectContainer*> groups;
  for (int i = 0; i < g->Parent()->Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(g->Parent()->Children(i)); c && c->IsGroup) groups.push_back(c);
  ASSERT_EQ(groups.size(), std::size(expected));
  // Points in the frame of the placed objects (the drawing's x, y and z up).
  const TMatrix toPlan = MatrixInvert(m.Sceneqvo->AbsoluteMatrix());
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(e.rotation);
    TMyGLGraphic* shown = nullptr;
    for (int k = 0; k < groups[i]->Count() && !shown; ++k) shown = dynamic_cast<TMyGLGraphic*>(groups[i]->Children(k));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Proxys3D()->Count(), 1);
    auto* proxy = dynamic_cast<TGLMaterialProxyObject*>(shown->Proxys3D()->Children(0));
    ASSERT_TRUE(proxy && proxy->Block());
    TGLLinesEx* lines = nullptr;
    for (int k = 0; k < proxy->Block()->Count() && !lines; ++k) lines = dynamic_cast<TGLLinesEx*>(proxy->Block()->Children(k));
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->Nodes.size(), 2u);
    const TMatrix place = MatrixMultiply(MatrixMultiply(lines->LocalMatrix(), proxy->AbsoluteMatrix()), toPlan);
    const TAffineVector ends[] = {VectorTransform(lines->Nodes[0].Point, place), VectorTransform(lines->Nodes[1].Point, place)};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(ends[0][k], e.start[k], 1e-4f) << "start " << k;
      EXPECT_NEAR(ends[1][k], e.end[k], 1e-4f) << "end " << k;
    }
    EXPECT_NEAR(ends[0][2], ends[1][2], 1e-5f) << "flat: both ends at one height";
    // The block's text goes with its line's end.
    std::vector<TGLText*> labels;
    CollectLabels(*groups[i], labels);
    ASSERT_EQ(labels.size(), 1u);
    const TAffineVector label = VectorTransform({0, 0, 0}, MatrixMultiply(labels[0]->AbsoluteMatrix(), toPlan));
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(label[k], e.end[k], 1e-4f) << "label " << k;
  }
}

}  // namespace
}  // namespace kelmoria
