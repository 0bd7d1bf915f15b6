#include <gtest/gtest.h>

#include <fstream>

#include "DXFBlockImport.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "MyGLLinesEx.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

std::string Dxf(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\r\n";
  return s;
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
// the order its points were kept. The flat cell table must keep that order.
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
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<int> map;
    TGLLinesEx::WeldPoints(c.points, t, map);
    EXPECT_EQ(map, c.map);
    EXPECT_NEAR(c.points.front()[0], c.firstX, 1e-9);
  }
}

}  // namespace
}  // namespace kelmoria
