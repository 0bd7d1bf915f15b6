// Walls, windows and doors of older text scenes.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

#include "GLFloor.h"
#include "GLFloorFiles.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "GLWall.h"
#include "GLWallElement.h"
#include "LegacyTestFiles.h"
#include "LegacyWalls.h"
#include "WallElementFixture.h"
#include "WallElementLibrary.h"

namespace kelmoria {
namespace {

using namespace gl;
using namespace legacytest;
namespace fs = std::filesystem;

// Builds the text of one wall block: layer 2, 240 thick, 2600 high, with a node at the origin and
// one at 1000 2000 3000. Extra goes after the nodes, so the line indexes up to there stay fixed;
// BadWallBlocksAddNoFloor relies on index 7 being the first node's qvo_transl.
TLines Wall(const TLines& Extra, const std::vector<TLines>& Inserts = {}) {
  TLines l = {"begin twand", "qvo_objekt-id=3", "qvo_ebene=2", "3wnd_d=240", "3wnd_h=2600", "3pl_color2D=255",
              "3kn_kn0 data_begin", "qvo_transl=0 0 0", "3kn_kn0 data_end", "3kn_kn1 data_begin", "qvo_transl=1000 2000 3000",
              "3kn_kn1 data_end"};
  Append(l, Extra);
  // The 3bb_blocks_3d section is written only when there is something to put in it; a wall without
  // inserts has no empty section.
  if (!Inserts.empty()) {
    l.push_back("3bb_blocks_3d data_begin");
    for (const auto& i : Inserts) Append(l, i);
    l.push_back("3bb_blocks_3d data_end");
  }
  l.push_back("end twand");
  return l;
}

// Gives each test its own element library in a temporary folder and a fresh scene manager.
// WallElementFolders is global, so saved takes its value before SetUp changes it, and TearDown
// puts it back.
struct LegacyWalls : ::testing::Test {
  QTemporaryDir library;
  TWallElementFolders saved = WallElementFolders;
  std::unique_ptr<TGLSceneManager> m;
  void SetUp() override {
    RegisterFloorFiles();
    WallElementFolders.Program = library.filePath("program").toStdString();
    WallElementFolders.User = library.filePath("user").toStdString();
    fs::create_directories(WallElementFolders.Program);
    const std::string bytes = testing_support::MakeTemplate()->SaveToBytes();
    // Only the two files that the door and the fallback window resolve to are written, both with
    // the same template bytes. Differing element sizes in the tests therefore come from the old
    // type's factors and the insert's scale.
    for (const char* name : {"tür2.qvvw", "fenster1.qvvw"}) std::ofstream(fs::path(WallElementFolders.Program) / name) << bytes;
    m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  }
  void TearDown() override {
    // The manager goes first, while the folders still point at the temporary library.
    m.reset();
    WallElementFolders = saved;
  }
  // The pool defines both blocks ahead of the walls, whose inserts refer to them by name.
  TLines Scene(const std::vector<TLines>& Walls) {
    TLines l = {"Kelmoria d"};
    Append(l, Pool({PoolBlock("ST_TUER1_3DT", SquareFace()), PoolBlock("UNBEKANNT_3DT", SquareFace())}));
    for (const auto& w : Walls) Append(l, w);
    return l;
  }
  std::vector<TGLFloor*> Floors() const {
    std::vector<TGLFloor*> f;
    for (int i = 0; i < m->RoomManager->Count(); ++i)
      if (auto* x = dynamic_cast<TGLFloor*>(m->RoomManager->Children(i))) f.push_back(x);
    return f;
  }
};

TEST_F(LegacyWalls, AWallBetweenItsNodes) {
  TMemoryStream s(Container(Scene({Wall({})})));
  ASSERT_TRUE(m->LoadLegacyScene(s));
  const auto floors = Floors();
  ASSERT_EQ(floors.size(), 1u);
  const auto walls = floors[0]->Walls();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_FLOAT_EQ(walls[0]->thickness, 0.24f);
  EXPECT_FLOAT_EQ(walls[0]->heightp1, 2.6f);
  EXPECT_FLOAT_EQ(walls[0]->heightp2, 2.6f);
  EXPECT_EQ(floors[0]->Layer, 2);
  // The node 1000 2000 3000 is the plan point (1, 0, -3).
  EXPECT_NEAR(walls[0]->GetLength(), std::sqrt(10.0f), 1e-5f);
}

TEST_F(LegacyWalls, DoorsAndWindowsByTheirOldType) {
  TMemoryStream s(Container(
      Scene({Wall({}, {Insert("ST_TUER1_3DT", {"3bl_cl_name=tuer", "qvo_scalf=-0.9 1 1"}), Insert("UNBEKANNT_3DT", {"qvo_transl=300 0 0"})})})));
  ASSERT_TRUE(m->LoadLegacyScene(s));
  const auto floors = Floors();
  ASSERT_EQ(floors.size(), 1u);
  const auto walls = floors[0]->Walls();
  ASSERT_EQ(walls.size(), 1u);
  std::vector<TGLWallElement*> e;
  for (auto* x : walls[0]->Elements())
    if (auto* w = dynamic_cast<TGLWallElement*>(x)) e.push_back(w);
  // The first insert is a door: width factor 1.033 times the scale's amount 0.9, height 2.067
  // times 1. The second has an unknown block name and no tuer, so it becomes the fallback window
  // of 0.707. Its offset of 300 counts from the wall's middle, hence half the length plus 0.3 m.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_FLOAT_EQ(e[0]->Width, 1.033f * 0.9f);
  EXPECT_FLOAT_EQ(e[0]->Height, 2.067f);
  EXPECT_FALSE(e[0]->AnschlagWechseln) << "a negative x scale turns the hinge side back";
  EXPECT_FLOAT_EQ(e[1]->Width, 0.707f);
  EXPECT_NEAR(e[1]->GetAbstandP1(), walls[0]->GetLength() / 2 + 0.3f, 1e-5f);
}

TEST(LegacyWallKinds, FilesAndFactors) {
  struct Case {
    const char* kind;
    const char* block;
    const char* file;
    float width, height;
  };
  // Only the exact kind "tuer" selects the door types; an empty or differently written kind
  // selects the windows. The fallback shares fenster1.qvvw with ST_FENSTER1_3DT, so only the
  // factors tell the two apart.
  const Case cases[] = {
      {"", "ST_FENSTER1_3DT", "fenster1.qvvw", 1.109f, 1.2f},
      {"fenster", "HALBRUND_MIT_LAENGSSTEG_3DT", "fenster3.qvvw", 0.71f, 1.3557498f},
      {"", "DURCHBRUCH_3DT", "durchbruch1.qvvw", 1, 2},
      {"", "ST_TUER1_3DT", "fenster1.qvvw", 0.707f, 0.707f},  // a door type as a window: the fallback
      {"tuer", "ST_TUER1_3DT", "tür2.qvvw", 1.033f, 2.067f},
      {"tuer", "GLAS_MIT_SPROSSEN_3DT", "tür4.qvvw", 1, 2},
      {"tuer", "st_tuer1_3dt", "fenster1.qvvw", 0.707f, 0.707f},  // exact comparison
      {"Tuer", "ST_TUER1_3DT", "fenster1.qvvw", 0.707f, 0.707f},
  };
  for (const auto& c : cases) {
    const auto k = LegacyElementKind(c.kind, c.block);
    EXPECT_EQ(k.File, c.file) << c.block;
    EXPECT_FLOAT_EQ(k.Width, c.width) << c.block;
    EXPECT_FLOAT_EQ(k.Height, c.height) << c.block;
  }
}

TEST_F(LegacyWalls, BadWallBlocksAddNoFloor) {
  std::vector<std::string> messages;
  PlannerFormatsSlots().LegacyFileMessage = [&](TLegacyMessageKind, const std::string& t) { messages.push_back(t); };
  TLines truncated = Wall({});
  // Drops "end twand". This wall stands last in the scene, so its open block has no other wall
  // behind it to run into.
  truncated.pop_back();
  TLines badNode = Wall({});
  // Leaves the first node's position as a key without a value.
  badNode[7] = "qvo_transl";
  TMemoryStream s(Container(Scene({badNode, truncated})));
  ASSERT_TRUE(m->LoadLegacyScene(s));
  // The handler holds a reference to the local messages, so it must be out of the slot before the
  // test ends.
  PlannerFormatsSlots().LegacyFileMessage = nullptr;
  EXPECT_TRUE(Floors().empty()) << "a floor without walls goes";
  EXPECT_EQ(messages.size(), 1u);
}

}  // namespace
}  // namespace kelmoria
