/*
 * Builds small scenes and single primitives in memory, exports them to DXF and checks the entities
 * that come out. The fixture gives each test its own scene manager whose pool holds one block;
 * Graphic() places a proxy of that block in the scene, and Counts() flattens a drawing into a map
 * that is compared in one step. DXFFromScene refuses a drawing that already has a layer "0", so
 * each export needs a fresh DXF_Object. Some tests also save the drawing and read it back or pass
 * it to a Python script. The primitive test calls BlockFromGLBlock directly, without a scene.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "DXFBlockImport.h"
#include "GLBlockPool.h"
#include "GLPrimitives.h"
#include "MissingDependency.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "SceneDXFExport.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

struct SceneExport : ::testing::Test {
  TGLSceneManager m{false, nullptr, nullptr};
  TGLBlock* block = nullptr;
  void SetUp() override {
    // A pool block of one triangle (both windings) and two segments.
    block = m.BlockPool->AddBlock("Tisch", "1");
    auto* ff = block->AddNewChild<gl::TGLFreeForm>();
    auto* mo = ff->AddMeshObject();
    mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 2, 1, 0};
    auto* lines = block->AddNewChild<TGLLinesEx>();
    lines->SplineMode = gl::TLineSplineMode::lsmSegments;
    for (auto p : {gl::TAffineVector{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) lines->AddNode(p);
    lines->NodeIndices = {0, 1, 1, 2, 2};  // a trailing odd entry is no segment
  }
  TMyGLGraphic* Graphic(gl::TGLBaseSceneObject* parent = nullptr) {
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(parent);
    g->AddProxy3D()->SetMasterObject(block);
    return g;
  }
  // Entity counts by layer and DXF name, as our reader sees the file.
  static std::map<std::string, int> Counts(const DXF_Object& d) {
    std::map<std::string, int> c;
    for (const auto& layer : d.Layers)
      for (const auto& list : layer->Lists)
        for (const auto& e : list->Entities) {
          ++c[layer->Name + " " + e->DXFName()];
          // Goes one level down: a block's own entities are counted under "in <block name>", so an
          // INSERT in the model and one inside a group stay apart in the map.
          if (auto* b = dynamic_cast<const Block_*>(e.get()))
            for (const auto& inner : b->Entities) ++c["in " + b->Name + " " + inner->DXFName()];
        }
    return c;
  }
};

// The five blocks are the pool's geometry, three graphics and one group. Numbers are given in
// scene order: graphic_0, group_1, then the group's child graphic_2. The empty group uses up no
// number, so the last graphic is graphic_3. Layer "1" has three INSERTs because graphic_2 is
// inserted by its group and not by the model.
TEST_F(SceneExport, TheStructureOfThePlanning) {
  struct {
    const char* why;
    bool contours, fill;
    std::map<std::string, int> counts;
  } cases[] = {
      {"contours and faces", true, true,
       {{"0 BLOCK", 5}, {"1 INSERT", 3}, {"in qvo_block_0 LINE", 2}, {"in qvo_block_0 3DFACE", 2},
        {"in graphic_0 INSERT", 1}, {"in graphic_2 INSERT", 1}, {"in graphic_3 INSERT", 1}, {"in group_1 INSERT", 1}}},
      {"contours only: lines of colour 250", true, false,
       {{"0 BLOCK", 5}, {"1 INSERT", 3}, {"in qvo_block_0 LINE", 2},
        {"in graphic_0 INSERT", 1}, {"in graphic_2 INSERT", 1}, {"in graphic_3 INSERT", 1}, {"in group_1 INSERT", 1}}},
  };
  Graphic();
  auto* outer = m.Sceneqvo->AddGroup(nullptr);
  Graphic(outer);
  m.Sceneqvo->AddGroup(nullptr);  // empty: no block
  Graphic()->SetPosition(2, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    DXF_Object d("plan");
    DXFFromScene(d, &m, nullptr, true, c.contours, c.fill);
    EXPECT_EQ(Counts(d), c.counts);
    EXPECT_EQ(d.Layers.at(0)->ColorIndex, 7);
    EXPECT_EQ(d.Layers.at(1)->ColorIndex, 7);
    // The two graphics share one block of the pool's geometry.
    EXPECT_EQ(d.BlockNames, std::vector<std::string>{"qvo_block_0"});
    const std::string path = (kelmoria::testing::TempDir() / "plan.dxf").string();
    d.SaveToFile(path);
    auto back = DXF_Object::CreateFromFile(path, nullptr);
    EXPECT_EQ(Counts(*back), c.counts);
    // Only this case can check the colour of all entities in the block: with fill off it holds
    // nothing but contour lines.
    if (c.contours && !c.fill) {
      const Block_* b = nullptr;
      for (const auto& layer : back->Layers)
        for (const auto& list : layer->Lists)
          if (!b) b = list->FindBlockNamed("qvo_block_0");
      ASSERT_TRUE(b);
      for (const auto& e : b->Entities) EXPECT_EQ(e->ColorIndex, 250);
    }
  }
}

TEST_F(SceneExport, NamesFollowOneCounterAndAnEmptySceneHasTwoLayers) {
  DXF_Object empty("leer");
  DXFFromScene(empty, &m, nullptr, false, true, false);
  ASSERT_EQ(empty.Layers.size(), 2u);
  EXPECT_TRUE(Counts(empty).empty());
  // An existing layer "0" is refused.
  EXPECT_THROW(DXFFromScene(empty, &m, nullptr, false, true, false), DXF_exception);

  auto* a = m.Sceneqvo->AddGroup(nullptr);
  auto* b = m.Sceneqvo->AddGroup(a);
  // The third argument of DXFFromScene below is the object the export starts from. Group a is
  // itself inserted in the model and becomes group_0, its child b becomes group_1, and the graphic
  // is inserted there.
  Graphic(b);
  DXF_Object d("gruppen");
  DXFFromScene(d, &m, a, true, true, true);
  const auto c = Counts(d);
  EXPECT_EQ(c.at("1 INSERT"), 1);
  EXPECT_EQ(c.at("in group_0 INSERT"), 1);
  EXPECT_EQ(c.at("in group_1 INSERT"), 1);
}

TEST_F(SceneExport, ThePeerAuditsTheFileClean) {
  Graphic();
  Graphic(m.Sceneqvo->AddGroup(nullptr))->SetTurnAngle(30);
  DXF_Object d("plan");
  DXFFromScene(d, &m, nullptr, true, true, true);
  const std::string path = (kelmoria::testing::TempDir() / "peer.dxf").string();
  d.SaveToFile(path);
  const auto script = kelmoria::testing::SourceDir() / "planner/formats/tests/data/dxf/audit_dxf.py";
  // Debian's interpreter, which has the packaged ezdxf.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string cmd = python + " '" + script.string() + "' '" + path + "' > '" + path + ".log' 2>&1";
  const int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code. A script ended by a signal maps to -1,
  // so it can't pass for the 0 of a good audit.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // 127 is the shell's status for a command it cannot find; like 77 it skips the test. Other
  // nonzero codes fail below and print the log.
  if (code == 77 || code == 127) KELMORIA_SKIP_MISSING("ezdxf (python3-ezdxf) is not installed");
  EXPECT_EQ(code, 0) << kelmoria::testing::ReadFile(path + ".log");
}

// The counts follow from the shape. A cap of 8 corners is a fan of 8 - 2 = 6 triangles, so the
// cylinder has 2 * 6 + 8 = 20 faces, 8 of them quads, and 2 * 8 + 8 = 24 lines. The cone has 6 + 8
// = 14 triangles and 8 + 8 = 16 lines.
TEST(PrimitiveExport, EachPrimitiveWritesItsOwnFacesAndEdges) {
  const auto sphere = [](TGLBlock& b) {
    auto* s = b.AddNewChild<TGLSphereEx>();
    s->Slices = 4;
    s->Stacks = 2;
  };
  struct {
    const char* why;
    std::function<void(TGLBlock&)> add;
    bool contours, fill;
    std::size_t faces, quads, lines;
  } cases[] = {
      {"cube: the parts present, all twelve edges",
       [](TGLBlock& b) {
         auto* c = b.AddNewChild<TGLCubeEx>();
         c->Parts = gl::cpTop | gl::cpFront;
       },
       true, true, 2, 2, 12},
      {"cube without contours", [](TGLBlock& b) { b.AddNewChild<TGLCubeEx>(); }, false, true, 6, 6, 0},
      {"cylinder of 8: two fans, 8 sides; two rims and 8 side lines",
       [](TGLBlock& b) { b.AddNewChild<TGLCylinderEx>()->Slices = 8; }, true, true, 20, 8, 24},
      {"cone of 8: a fan and 8 sides; the rim and 8 lines to the apex",
       [](TGLBlock& b) { b.AddNewChild<TGLConeEx>()->Slices = 8; }, true, true, 14, 0, 16},
      {"sphere of 4 by 2: 8 quads; one latitude of 4, two meridians of 4", sphere, true, true, 8, 8, 12},
      {"sphere, contours only", sphere, true, false, 0, 0, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLBlock block;
    c.add(block);
    TDXFPlainBlock out;
    BlockFromGLBlock(out, &block, c.contours, c.fill);
    EXPECT_EQ(out.Faces.size(), c.faces);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(out.Faces.begin(), out.Faces.end(), [](const auto& f) { return f.Quad; })), c.quads);
    EXPECT_EQ(out.Lines.size(), c.lines);
    for (const auto& l : out.Lines) EXPECT_EQ(l.ColorIndex, 250);
  }
  // Placed by the full local matrix: the front face's first corner (1, 0.5,
  // 0.5), scaled to (1, 1, 0.5), turned by 90 degrees about y and moved.
  TGLBlock block;
  auto* cube = block.AddNewChild<TGLCubeEx>();
  cube->CubeWidth = 2;
  cube->Parts = gl::cpFront;
  cube->SetPosition({1, 0, 0});
  cube->SetScale({1, 2, 1});
  cube->SetTurnAngle(90);
  TDXFPlainBlock out;
  BlockFromGLBlock(out, &block, false, true);
  ASSERT_EQ(out.Faces.size(), 1u);
  // Order matters: scale, turn, move. The scaled corner (1, 1, 0.5) turns about y to (0.5, 1, -1),
  // since x takes the old z and z the negated old x; adding the position (1, 0, 0) gives (1.5, 1,
  // -1).
  const TDXFPoint c = out.Faces[0].Corners[0];
  EXPECT_NEAR(c[0], 1.5, 1e-6);
  EXPECT_NEAR(c[1], 1, 1e-6);
  EXPECT_NEAR(c[2], -1, 1e-6);
}

// A drawing's turned inserts go out turned as they came in.
TEST_F(SceneExport, TurnedInsertsComeBackWithTheirRotation) {
  auto drawing = DXF_Object::CreateFromFile(
      (kelmoria::testing::SourceDir() / "planner/formats/tests/data/dxf/turned_inserts.dxf").string(), nullptr);
  ASSERT_TRUE(drawing);
  TMyGLGraphic* g = m.Sceneqvo->AddGraphic(m.Sceneqvo->AddGroup(nullptr));
  DXFToBlockPool(*drawing, *m.BlockPool, *g, 1);
  DXF_Object d("zurueck");
  DXFFromScene(d, &m, nullptr, true, true, true);
  std::vector<long> turned;  // whole degrees of every turned INSERT
  // A std::function, because the lambda calls itself by name to enter nested blocks; a plain auto
  // lambda could not refer to itself here.
  std::function<void(const std::vector<std::unique_ptr<DXF_Entity>>&)> collect = [&](const auto& entities) {
    for (const auto& e : entities) {
      if (auto* i = dynamic_cast<const Insert_*>(e.get()); i && i->Rotation != 0)
        turned.push_back(std::lround(i->Rotation * 180 / 3.14159265358979323846));
      if (auto* b = dynamic_cast<const Block_*>(e.get())) collect(b->Entities);
    }
  };
  for (const auto& layer : d.Layers)
    for (const auto& list : layer->Lists) collect(list->Entities);
  // The order found depends on how layers and blocks are walked, so only the set of angles, with
  // repeats, is compared.
  std::sort(turned.begin(), turned.end());
  EXPECT_EQ(turned, (std::vector<long>{90, 180, 330}));
}

}  // namespace
}  // namespace kelmoria
