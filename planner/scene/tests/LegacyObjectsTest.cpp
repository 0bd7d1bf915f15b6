// Placed objects of older scene and block files: graphics from block
// inserts, labels, ids, and files that must add nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "GLMaterialProxyObject.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "LegacyObjectReader.h"
#include "LegacyTestFiles.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "UnitConfig.h"

namespace kelmoria {
namespace {

using namespace gl;
using namespace legacytest;

// A pool with a body block "TISCH" and a plan block "SYMBOL" (lines).
TLines File(const std::vector<TLines>& Objects) {
  // The signature has to be the first line and the pool comes ahead of the objects. One test below
  // swaps l[0] to make an older file, so that position counts.
  TLines l = {"Kelmoria d"};
  TLines symbol = PolyFace({{0, 0, 0}, {1000, 0, 0}}, {"2 0 1 0 0"});
  Append(l, Pool({PoolBlock("TISCH", SquareFace()), PoolBlock("SYMBOL", symbol)}));
  for (const auto& o : Objects) Append(l, o);
  return l;
}

// Loads go through a real scene manager without a viewer, and what it reports lands in three
// fields: messages for the user, the object handed over as loaded, and the object it asks to
// select. history stands ahead of m because members are destroyed in reverse order, so the manager
// still has a valid Undo pointer while it is torn down.
struct LegacyObjects : ::testing::Test {
  TUndo history;  // the window's, outliving its scene
  std::unique_ptr<TGLSceneManager> m = std::make_unique<TGLSceneManager>(false, nullptr, nullptr);
  std::vector<std::string> messages;
  TGLBaseSceneObject* loaded = nullptr;
  TGLBaseSceneObject* selected = nullptr;
  // A graphic of the scene before the load, with a block of its own.
  TMyGLGraphic* Own(int ID) {
    // The block is looked up first, so a second graphic in the same test shares it and the pool
    // does not grow. The failing-file test counts on this fixture block being the pool's one
    // entry.
    TGLBlock* b = m->BlockPool->FindBlock("EIGEN", "1");
    if (!b) {
      b = m->BlockPool->AddBlock("EIGEN", "1");
      b->AddNewChild<TGLCubeEx>();
      b->Cached = true;
    }
    TMyGLGraphic* g = m->Sceneqvo->AddGraphic(nullptr);
    g->AddProxy3D()->SetMasterObject(b);
    g->SetID(ID);
    return g;
  }
  void SetUp() override {
    PlannerFormatsSlots().LegacyFileMessage = [this](TLegacyMessageKind, const std::string& t) { messages.push_back(t); };
    m->Undo = &history;
    // These two slots belong to the manager and go with it, so TearDown has no need to clear them,
    // unlike the global message slot.
    m->Slots.SetObjectLoaded = [this](TGLBaseSceneObject* c) { loaded = c; };
    m->Slots.SelectObject = [this](TGLBaseSceneObject* c) { selected = c; };
  }
  // The slot outlives the test and its lambda holds this fixture. Left set, the next load of an
  // older file in the same process would write into a destroyed messages vector.
  void TearDown() override { PlannerFormatsSlots().LegacyFileMessage = nullptr; }
  std::vector<TMyGLGraphic*> Graphics() const {
    std::vector<TMyGLGraphic*> g;
    // Looks at the direct children of the scene and leaves out what lies inside a group. The order
    // is the scene's own, so g[0] is the graphic that was added first.
    for (int i = 0; i < m->Sceneqvo->Count(); ++i)
      if (auto* x = dynamic_cast<TMyGLGraphic*>(m->Sceneqvo->Children(i))) g.push_back(x);
    return g;
  }
  std::vector<TGLText*> Texts() const {
    std::vector<TGLText*> t;
    for (int i = 0; i < m->Sceneqvo->Count(); ++i)
      if (auto* x = dynamic_cast<TGLText*>(m->Sceneqvo->Children(i))) t.push_back(x);
    return t;
  }
  bool LoadScene(const TLines& Lines) {
    TMemoryStream s(Container(Lines));
    return m->LoadLegacyScene(s);
  }
  bool LoadBlock(const TLines& Lines, bool Attach, std::vector<int>& Old, std::vector<int>& New) {
    TMemoryStream s(Container(Lines));
    // The name is there for its extension; the content comes from the stream. Old and New receive
    // the ids from the file and the ids given in the scene.
    return m->LoadLegacyBlockFile("x.qvb", &s, Attach, Old, New);
  }
};

TEST_F(LegacyObjects, GraphicsOfTheThreeKindsWithTheirInserts) {
  // The second object is a plan primitive whose insert stands in the 3D list on purpose: the
  // checks below expect it among the 2D proxies. The third names a block that the pool does not
  // have.
  ASSERT_TRUE(LoadScene(File({Object("tblockpoly", 7, {Insert("TISCH")}, {Insert("SYMBOL")}, {"3pl_pen_width=35"}),
                              Object("2d_primitive", 8, {Insert("SYMBOL")}, {}),
                              Object("3d_primitive", 9, {Insert("FEHLT")}, {})})));
  const auto g = Graphics();
  ASSERT_EQ(g.size(), 2u) << "the graphic whose only block is missing goes with the empty objects";
  EXPECT_EQ(g[0]->ID(), 7);
  // The helper places objects at 1000 2000 0 in file millimetres. In metres and with y and z
  // exchanged this is 1, 0, 2.
  EXPECT_EQ(g[0]->Position(), (TAffineVector{1, 0, 2}));
  EXPECT_EQ(g[0]->Color2D(), 255u);
  // The object carries two pen widths, the helper's 25 and then 35 from the extra lines. The
  // result 4 shows that the later line wins, since 25 would have given 2.
  EXPECT_EQ(g[0]->LineWidth2D, 4) << "35 tenths round half to even";
  EXPECT_EQ(g[0]->Proxys3D()->Count(), 1);
  EXPECT_EQ(g[0]->Proxys2D()->Count(), 1);
  EXPECT_EQ(g[1]->Proxys3D()->Count(), 0) << "a plan primitive keeps nothing in its body";
  EXPECT_EQ(g[1]->Proxys2D()->Count(), 1);
  // A missing block is not reported to the user; the graphic left without content simply
  // disappears.
  EXPECT_TRUE(messages.empty());
}

TEST_F(LegacyObjects, ThePlanScaleAndTheFloorColour) {
  TLines lines = File({});
  // These two lines stand outside any object, after the pool.
  Append(lines, {"2d_mstb=100", "3d_flr_col=255"});
  ASSERT_TRUE(LoadScene(lines));
  EXPECT_NEAR(m->Floor->Scale()[0], 29.7f, 1e-4f) << "A4 landscape at 1:100";
  // The short side of the sheet is 0.21 m, times 100 gives 21 m.
  EXPECT_NEAR(m->Floor->Scale()[1], 21.0f, 1e-4f);
  // 255 sets the lowest byte alone, and that byte is red.
  EXPECT_EQ(m->Floor->Material.FrontProperties.Diffuse, (TVector{1, 0, 0, 1}));
}

TEST_F(LegacyObjects, SharedPlanLinesAreRaisedOnce) {
  // The three graphics refer to one pool block, so a lift done once per graphic would add up to
  // 0.0015 instead of 0.0005.
  ASSERT_TRUE(LoadScene(File({Object("tblockpoly", 1, {}, {Insert("SYMBOL")}), Object("tblockpoly", 2, {}, {Insert("SYMBOL")}),
                              Object("tblockpoly", 3, {}, {Insert("SYMBOL")})})));
  TGLBlock* b = m->BlockPool->FindBlock("SYMBOL", "1");
  ASSERT_TRUE(b);
  int lines = 0;
  for (int i = 0; i < b->Count(); ++i)
    if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) {
      ++lines;
      EXPECT_FLOAT_EQ(l->Position()[2], 0.0005f) << "three graphics share the block";
    }
  // Without this count the loop above would also pass on a block that had lost its lines.
  EXPECT_EQ(lines, 1);
}

TEST_F(LegacyObjects, ProxyReferencesAddThePositionOfTheirProxy) {
  // The first insert has number 1 and refers to none (-1); the second refers to number 1 and
  // brings an offset of its own.
  ASSERT_TRUE(LoadScene(File({Object("tblockpoly", 1,
                                     {Insert("TISCH", {"33d_ins_bl_nr=1", "33d_ins_bl_ref=-1", "qvo_transl=1000 0 0"}),
                                      Insert("TISCH", {"33d_ins_bl_nr=2", "33d_ins_bl_ref=1", "qvo_transl=0 0 500"})},
                                     {})})));
  const auto g = Graphics();
  ASSERT_EQ(g.size(), 1u);
  ASSERT_EQ(g[0]->Proxys3D()->Count(), 2);
  EXPECT_EQ(g[0]->Proxys3D()->Children(0)->Position(), (TAffineVector{1, 0, 0}));
  // The second insert's 0 0 500 becomes 0, 0.5, 0 after the change of axes, and the first proxy's
  // 1, 0, 0 is added. The graphic's own position 1, 0, 2 is not part of it, as proxies are placed
  // relative to their graphic.
  EXPECT_EQ(g[0]->Proxys3D()->Children(1)->Position(), (TAffineVector{1, 0.5f, 0}));
}

TEST_F(LegacyObjects, MirroredInsertsTurnRound) {
  // The two readers are called directly here, without a file or a scene, because they treat a
  // missing or zero scale differently: an insert keeps the 0, an object replaces it.
  ToBlockPolyBlock b;
  ASSERT_TRUE(b.Read({"33d_blck_name=TISCH", "33d_ins_hr=0 -1 0", "qvo_rotat=0 0 0", "qvo_transl=500 0 0"}));
  EXPECT_EQ(b.Placement.Scale, (std::array<float, 3>{0, 0, 0})) << "no scale line keeps the scale 0";
  ToBlockPolyReader o(nullptr);
  ASSERT_TRUE(o.ReadObject({"qvo_scalf=0 2 0", "3pl_pen_width=25"}));
  EXPECT_EQ(o.Placement.Scale, (std::array<float, 3>{1, 1, 2})) << "zeros become 1, then y and z change places";
  EXPECT_EQ(o.LineWidth, 2);
  // The width is given in tenths. 25 is 2.5 and goes to the even 2, 35 is 3.5 and goes to the even
  // 4, 14 is 1.4 and becomes 1. Zero and negative values end at the smallest width, 1.
  for (const auto& [tenths, width] : std::vector<std::pair<int, int>>{{25, 2}, {35, 4}, {0, 1}, {-20, 1}, {14, 1}})
    EXPECT_EQ(LegacyLineWidth(tenths), width) << tenths;
}

TEST_F(LegacyObjects, LabelsStartEachFromTheDefaults) {
  // The first label sets height, colour, font and place, the second just its id and text. Anything
  // carried over from the first label would show up in the second.
  ASSERT_TRUE(LoadScene(File({Label({"qvo_objekt-id=4", "qvo_transl=1000 0 0", "3pl_color2D=255", "3txt_height=350",
                                     "3txt_name=Liberation Sans", "3txt_zeilen 0=Erste", "3txt_zeilen 1=Zweite"}),
                              Label({"qvo_objekt-id=5", "3txt_zeilen 0=Dritte"})})));
  const auto t = Texts();
  ASSERT_EQ(t.size(), 2u);
  // Each text line of the file becomes a child of the label, in the order of its number.
  ASSERT_EQ(t[0]->LineCount(), 2);
  EXPECT_FLOAT_EQ(t[0]->Children(0)->Scale()[0], 0.35f);
  EXPECT_FLOAT_EQ(t[0]->Children(1)->Position()[1] - t[0]->Children(0)->Position()[1], -0.35f) << "lines one height apart";
  EXPECT_EQ(t[0]->GetColor(), 255u);
  EXPECT_EQ(t[0]->GetFontName(), "Liberation Sans");
  EXPECT_FLOAT_EQ(t[0]->Position()[0], 1);
  // The second block names neither height, colour, font nor placement.
  EXPECT_FLOAT_EQ(t[1]->Children(0)->Scale()[0], 0.2f);
  EXPECT_EQ(t[1]->GetColor(), 0u);
  // Compared with the configured default and not with a literal, so the test holds when the
  // default font changes.
  EXPECT_EQ(t[1]->GetFontName(), PlannerDefaults.TextFont);
  EXPECT_FLOAT_EQ(t[1]->Position()[0], 0);
  EXPECT_EQ(t[1]->ID(), 5);
}

TEST_F(LegacyObjects, ABlockFileWithOneGraphicAttachesIt) {
  std::vector<int> oldIDs, newIDs;
  // The scene already has an object with the id that the file uses, which forces the load to give
  // out a new one.
  Own(7);
  // The load runs inside a transaction that the caller has opened. The count of one at the end
  // shows that it joined this undo step and did not leave a second one behind.
  history.BeginTransaction("Block laden");
  ASSERT_TRUE(LoadBlock(File({Object("tblockpoly", 7, {Insert("TISCH")}, {})}), true, oldIDs, newIDs));
  history.EndTransaction();
  const auto g = Graphics();
  ASSERT_EQ(g.size(), 2u);
  // g[0] is the graphic made before the load, so the loaded one is g[1].
  EXPECT_EQ(loaded, static_cast<TGLBaseSceneObject*>(g[1])) << "the graphic itself, no group";
  EXPECT_EQ(selected, static_cast<TGLBaseSceneObject*>(g[1]));
  EXPECT_EQ(oldIDs, std::vector<int>{7});
  ASSERT_EQ(newIDs.size(), 1u);
  // Both lists run in step: the entry at an index in newIDs is the new id of the object whose file
  // id stands at that index in oldIDs.
  EXPECT_EQ(newIDs[0], g[1]->ID());
  EXPECT_NE(g[1]->ID(), 7) << "the scene's own object keeps its id";
  ASSERT_EQ(history.Transactions.size(), 1u);
}

TEST_F(LegacyObjects, ABlockFileWhoseOnlyObjectIsEmptyAttachesNothing) {
  // Found by fuzzing: the object freed as empty was still handed on.
  std::vector<int> oldIDs, newIDs;
  // The load still counts as a success. The file is valid, there is just nothing left to attach,
  // so neither slot may be called with an object.
  ASSERT_TRUE(LoadBlock(File({Object("tblockpoly", 3, {Insert("FEHLT")}, {})}), true, oldIDs, newIDs));
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(selected, nullptr);
  EXPECT_TRUE(Graphics().empty());
}

TEST_F(LegacyObjects, SeveralObjectsOfABlockFileBecomeOneGroup) {
  std::vector<int> oldIDs, newIDs;
  // Two graphics and a label, so the group has to take objects of different types.
  ASSERT_TRUE(LoadBlock(File({Object("tblockpoly", 3, {Insert("TISCH")}, {}), Object("tblockpoly", 4, {Insert("TISCH")}, {}),
                              Label({"qvo_objekt-id=5", "3txt_zeilen 0=Text"})}),
                        true, oldIDs, newIDs));
  // The ids come in file order and include the label's, although its reader is another one.
  EXPECT_EQ(oldIDs, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(newIDs.size(), 3u);
  // With a single object the slot gets the graphic itself, so this cast tells a group from that
  // case.
  auto* group = dynamic_cast<TGLObjectContainer*>(loaded);
  ASSERT_TRUE(group);
  EXPECT_TRUE(group->IsGroup);
  // The label counts too; it must not stay beside the group in the scene.
  EXPECT_EQ(group->Count(), 3);
}

TEST_F(LegacyObjects, AFailingBlockFileAddsNothingAndKeepsTheHistory) {
  // This gives the scene one graphic and the pool one block, the two counts that each failing case
  // must leave at 1.
  Own(1);
  history.BeginTransaction("Vorher");
  history.EndTransaction();
  // The number is measured after the empty transaction, not assumed, because the check needs no
  // more than that it stays the same.
  const std::size_t undoBefore = history.Transactions.size();
  // An object section with no pool before it: the load must fail at the pool and leave the object
  // out of the scene.
  TLines noPool = {"Kelmoria d"};
  Append(noPool, Object("tblockpoly", 7, {Insert("TISCH")}, {}));
  TLines badColours = File({Object("tblockpoly", 7, {Insert("TISCH")}, {})});
  badColours.insert(badColours.begin() + 1, {"data_begin farbtab", "farbtab.r=kaputt"});
  struct Case {
    std::string bytes;
    const char* message;
  };
  const std::string good = Container(File({Object("tblockpoly", 7, {Insert("TISCH")}, {})}));
  // Cutting 30 bytes off the end damages the packed stream, and 100 bytes do not even fill the
  // 256-byte header. Both are reported as a failure to unpack.
  const Case cases[] = {
      {Container(noPool), "Fehler beim Laden des BlockPools"},
      {good.substr(0, good.size() - 30), "Fehler beim Entpacken"},
      {good.substr(0, 100), "Fehler beim Entpacken"},
  };
  // The cases run on the same manager, so something left behind by one of them would also spoil
  // the counts of the next.
  for (const auto& c : cases) {
    std::vector<int> oldIDs, newIDs;
    TMemoryStream s(c.bytes);
    try {
      m->LoadLegacyBlockFile("x.qvb", &s, true, oldIDs, newIDs);
      // Records the failure without leaving the test, so the remaining cases still run. Another
      // type of exception is not caught here and fails the test.
      ADD_FAILURE() << c.message;
    } catch (const Tqvo_exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(m->Sceneqvo->Count(), 1) << c.message;
    EXPECT_EQ(m->BlockPool->Count(), 1) << c.message;
    EXPECT_EQ(history.Transactions.size(), undoBefore) << c.message;
    EXPECT_TRUE(oldIDs.empty() && newIDs.empty());
  }
  // Another extension without a stream, and an older version.
  std::vector<int> o, n;
  EXPECT_FALSE(m->LoadLegacyBlockFile("/tmp/kein.qvo", nullptr, false, o, n));
  // This refusal is silent: false is the whole answer, with no message for the user.
  EXPECT_TRUE(messages.empty());
  TLines oldLines = File({});
  oldLines[0] = "Kelmoria c";
  // The older signature is set in the header as well as in the first text line, so the file agrees
  // with itself. Such a file gives false and a message, not an exception.
  TMemoryStream older(Container(oldLines, "Kelmoria c"));
  EXPECT_FALSE(m->LoadLegacyBlockFile("x.qvb", &older, false, o, n));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Diese Datei wurde mit einer älteren Version von Kelmoria erzeugt."), std::string::npos);
  EXPECT_EQ(m->Sceneqvo->Count(), 1);
}

TEST_F(LegacyObjects, BadObjectsAreLeftOutAndNamed) {
  // Truncated blocks, counts that do not match and indices out of range:
  // the rest of the file loads, and the user learns what was left out.
  TLines outOfRange = PoolBlock("KAPUTT", PolyFace({{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {"3 0 1 7 0 1 0"}));
  // Two face lines follow a declared face count of 1. The -1 keeps the true point count, so the
  // number of faces is the one thing wrong.
  TLines tooMany = PoolBlock("ZUVIEL", PolyFace({{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}}, {"3 0 1 2 0 1 0", "3 0 1 2 0 1 0"}, -1, 1));
  // Put together by hand, since File() has a fixed pool and the broken blocks must go into this
  // one.
  TLines lines = {"Kelmoria d"};
  Append(lines, Pool({PoolBlock("TISCH", SquareFace()), outOfRange, tooMany}));
  Append(lines, Object("tblockpoly", 1, {Insert("TISCH")}, {}));
  Append(lines, Object("tblockpoly", 2, {Insert("KAPUTT")}, {}));
  // The insert opens its block and never closes it, while the object around it is closed properly.
  TLines badInsert = Object("tblockpoly", 3, {{"3bb_block data_begin", "33d_blck_name=TISCH"}}, {});
  Append(lines, badInsert);
  // It has to be the last piece, because an object without an end would run into whatever followed
  // it.
  Append(lines, {"begin tblockpoly", "qvo_objekt-id=4"});  // never closed
  ASSERT_TRUE(LoadScene(lines));
  const auto g = Graphics();
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0]->ID(), 1);
  EXPECT_FALSE(m->BlockPool->FindBlock("KAPUTT", "1"));
  EXPECT_FALSE(m->BlockPool->FindBlock("ZUVIEL", "1"));
  ASSERT_EQ(messages.size(), 1u);
  // The four are the two pool blocks, the object with the open insert and the unclosed object.
  // Object 2 is not counted: its block is missing, so it vanishes as empty, without a report.
  EXPECT_EQ(messages[0], "4 Objekte oder Blöcke der Datei sind fehlerhaft und wurden nicht geladen.");
}

}  // namespace
}  // namespace kelmoria
