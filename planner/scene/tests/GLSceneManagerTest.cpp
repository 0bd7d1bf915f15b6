/*
 * Builds scene managers on the stack, mostly without a viewer, and checks the state they expose
 * after each call. Most tests exercise one manager through its public members; two attach a fake
 * viewer to see which camera it ends up with. The id tests turn on the sorted IDList, which
 * registering, creating, renumbering and destroying objects all change. ObjectDefaults lies
 * outside the manager, so what the unit test sets there outlasts its scene.
 */
#include "GLSceneManager.h"

#include <gtest/gtest.h>

#include <functional>

#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

using namespace testing_support;

TEST(GLSceneManager, TreeByMode) {
  for (bool blockViewer : {false, true}) {
    SCOPED_TRACE(blockViewer ? "block viewer" : "full");
    TGLSceneManager m(blockViewer, nullptr, nullptr);
    EXPECT_EQ(m.Sky != nullptr, !blockViewer);
    EXPECT_EQ(m.Floor != nullptr, !blockViewer);
    EXPECT_EQ(m.RoomManager != nullptr, !blockViewer);
    EXPECT_EQ(m.Canvas != nullptr, !blockViewer);
    EXPECT_EQ(m.Dimensions != nullptr, !blockViewer);
    EXPECT_EQ(m.RotAngle, blockViewer ? 0 : 10);
    // Children(0) and Children(1) are read next without a check of their own, so a shorter list
    // has to end the test here.
    ASSERT_GE(m.CameraManager->Count(), 2);
    EXPECT_EQ(m.CameraManager->Children(0)->Name, "Standardkamera");
    EXPECT_EQ(m.CameraManager->Children(1)->Name, "Std_2D_Kamera");
    // Lights moving with the home camera: one, two in the block viewer.
    EXPECT_EQ(m.CameraManager->FindCamera("Standardkamera")->Count(), blockViewer ? 2 : 1);
    EXPECT_EQ(m.Grid->Visible, blockViewer);
    EXPECT_FLOAT_EQ(m.Grid->XSamplingScale.Min, blockViewer ? -2 : 0);
    EXPECT_FLOAT_EQ(m.Sceneqvo->PitchAngle(), 90);
    EXPECT_TRUE(m.OwnsBlockPool);
  }
}

// A drawing's depth runs along negative z: the default sheet covers x from 0 to 14.85 and z from
// -10.5 to 0, with one corner on the origin.
TEST(GLSceneManager, FloorLiesOnTheOriginInThePlane) {
  TGLSceneManager m(false, nullptr, nullptr);
  TAffineVector min, max;
  ASSERT_TRUE(SubtreeBounds(*m.Floor, &m.Objects(), min, max));
  EXPECT_NEAR(min[0], 0, 1e-4);
  EXPECT_NEAR(max[0], 14.85, 1e-4);
  EXPECT_NEAR(min[2], -10.5, 1e-4);
  EXPECT_NEAR(max[2], 0, 1e-4);
  ASSERT_EQ(m.FloorLines->Nodes.size(), 5u);
  // Node 2 is the corner opposite the origin, so it carries the floor's full width and depth. The
  // comparison is exact, so the outline has to take the very floats of the floor's scale.
  EXPECT_EQ(m.FloorLines->Nodes[2].Point, (TAffineVector{m.Floor->Scale()[0], m.Floor->Scale()[1], -0.01f}));
}

TEST(GLSceneManager, PaperFormatFollowsTheOrientation) {
  // The first case comes back as the third: a return from landscape must give the portrait sizes
  // again, with nothing left over. At 50 the sides are 0.21 * 50 = 10.5 and 0.297 * 50 = 14.85.
  struct {
    bool landscape;
    float width, depth;
  } cases[] = {{false, 10.5f, 14.85f}, {true, 14.85f, 10.5f}, {false, 10.5f, 14.85f}};
  TGLSceneManager m(false, nullptr, nullptr);
  for (const auto& c : cases) {
    m.PrintLandscape = c.landscape;
    m.UpdatePaperFormat(50);
    EXPECT_NEAR(m.Floor->Scale()[0], c.width, 1e-4);
    EXPECT_NEAR(m.Floor->Scale()[1], c.depth, 1e-4);
    EXPECT_NEAR(m.Grid->XSamplingScale.Max, c.width, 1e-4);
    // The floor is placed by its centre, so half the depth keeps its edge at z = 0: a depth of
    // 14.85 puts the centre at -7.425.
    EXPECT_NEAR(m.Floor->Position()[2], -c.depth / 2, 1e-4);
  }
}

TEST(GLSceneManager, RegisterKeepsTheListSorted) {
  TGLSceneManager m(false, nullptr, nullptr);
  // RegisterID returns the index at which the id was put in, or -1 when Unique refuses it. 2 goes
  // in front of 5 and gets index 0, 9 goes behind both and gets index 2.
  EXPECT_EQ(m.RegisterID(5, true), 0);
  EXPECT_EQ(m.RegisterID(2, true), 0);
  EXPECT_EQ(m.RegisterID(9, true), 2);
  EXPECT_EQ(m.RegisterID(5, true), -1);
  EXPECT_EQ(m.RegisterID(5, false), 2);  // duplicates only without Unique
  EXPECT_EQ(m.IDList, (std::vector<int>{2, 5, 5, 9}));
}

TEST(GLSceneManager, FreeIdIsTheFirstGap) {
  struct {
    std::vector<int> list;
    int free;
  } cases[] = {{{}, 1}, {{1, 2, 3, 5}, 4}, {{2, 3}, 1}, {{1, 2, 3}, 4}, {{1, 3}, 2}};
  // One manager for all: a list set from outside must not reuse what an
  // earlier search learnt.
  TGLSceneManager m(false, nullptr, nullptr);
  for (const auto& c : cases) {
    m.IDList = c.list;
    // GetFreeID also registers the id it returns. From {1, 2, 3, 5} it returns 4 and leaves {1, 2,
    // 3, 4, 5}, so the list must still be sorted and hold the new id once.
    EXPECT_EQ(m.GetFreeID(), c.free);
    EXPECT_TRUE(std::is_sorted(m.IDList.begin(), m.IDList.end()));
    EXPECT_EQ(std::count(m.IDList.begin(), m.IDList.end(), c.free), 1);
  }
}

TEST(GLSceneManager, ContainerIdsStayUnique) {
  TGLSceneManager m(false, nullptr, nullptr);
  auto* a = AddGraphic(m, "a");
  auto* b = AddGraphic(m, "b");
  auto* c = AddGraphic(m, "c");
  EXPECT_EQ(std::vector<int>({a->ID(), b->ID(), c->ID()}), std::vector<int>({1, 2, 3}));
  // The removal destroys b, so the pointer must not be used from here on.
  m.Sceneqvo->Remove(b);  // destroyed: gives 2 back
  EXPECT_EQ(m.GetFreeID(), 2);
  // GetFreeID has just taken 2, so the list is {1, 2, 3}. Object c gives back its 3, finds 1 taken
  // by a, and gets the highest remaining id plus one, 2 + 1 = 3. OldID keeps the 1 that was asked
  // for.
  c->SetID(1);  // taken by a: highest + 1
  EXPECT_EQ(c->ID(), 3);
  EXPECT_EQ(c->OldID(), 1);
  EXPECT_EQ(m.IDList, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(m.FindObjectByID(3), c);
  // 0 does not work as an id to search by: the lookup finds nothing even after an object was given
  // 0.
  a->SetID(0);
  EXPECT_EQ(m.FindObjectByID(0), nullptr);
}

// Setting the id an object has already gives it back and takes it again:
// kept when it holds it alone, else as any other id.
TEST(GLSceneManager, SettingTheOwnIdAgain) {
  // The function in each case bends the list before SetID(2) runs. Held twice, the list is {1, 2,
  // 2, 3}; giving one 2 back leaves the other, so 2 counts as taken and the object gets 3 + 1 = 4.
  // Missing from {1, 3}, the 2 is free and is simply put in.
  const struct {
    const char* what;
    std::function<void(TGLSceneManager&)> before;
    int id;
    std::vector<int> list;
  } cases[] = {
      {"held alone", [](TGLSceneManager&) {}, 2, {1, 2, 3}},
      {"held twice", [](TGLSceneManager& m) { m.RegisterID(2, false); }, 4, {1, 2, 3, 4}},
      {"not in the list", [](TGLSceneManager& m) { m.IDList = {1, 3}; }, 2, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TGLSceneManager m(false, nullptr, nullptr);
    AddGraphic(m, "a");
    auto* b = AddGraphic(m, "b");
    AddGraphic(m, "c");
    ASSERT_EQ(b->ID(), 2);
    c.before(m);
    b->SetID(2);
    EXPECT_EQ(b->ID(), c.id);
    EXPECT_EQ(b->OldID(), 2);
    EXPECT_EQ(m.IDList, c.list);
  }
}

TEST(GLSceneManager, CountsAndFindsThroughGroups) {
  TGLSceneManager m(false, nullptr, nullptr);
  auto* group = m.Sceneqvo->AddGroup(nullptr);
  auto* inner = m.Sceneqvo->AddGroup(group);
  auto* deep = AddGraphic(m, "tief", inner);
  AddGraphic(m, "oben");
  // Groups count as objects too: two groups and two graphics make 4.
  EXPECT_EQ(m.CountObjects(), 4);
  EXPECT_EQ(m.FindObjectByID(deep->ID()), deep);
  // The layer passes through the inner group down to the graphic two levels below.
  group->SetLayer(7);
  EXPECT_EQ(deep->Layer, 7);
}

TEST(GLSceneManager, ClearSceneEmptiesTheDocument) {
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared pool" : "own pool");
    // The pool, the viewer and the history are declared before the manager that points to them, so
    // they are destroyed after it.
    TGLBlockPool sharedPool;
    FakeViewer viewer;
    TUndo undo;
    TGLSceneManager m(false, shared ? &sharedPool : nullptr, &viewer);
    m.Undo = &undo;
    m.BlockPool->AddBlock("Tisch", "1");
    m.CameraManager->AddCamera("Kamera_1");
    m.LightManager->AddLight();
    AddGraphic(m, "g");
    undo.BeginTransaction("x");
    undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(nullptr));
    undo.EndTransaction();

    m.ClearScene();
    // Only a pool of the manager's own is emptied; a shared one keeps its block.
    EXPECT_EQ(m.BlockPool->Count(), shared ? 1 : 0);
    EXPECT_EQ(m.CameraManager->Count(), 2);
    EXPECT_EQ(viewer.Camera(), m.CameraManager->FindCamera("Std_2D_Kamera"));
    EXPECT_EQ(m.LightManager->Count(), 0);
    EXPECT_EQ(m.Sceneqvo->Count(), 0);
    EXPECT_TRUE(m.IDList.empty());
    EXPECT_TRUE(undo.Transactions.empty());
    EXPECT_EQ(m.InteractorMode(), 1);
    // This check has to come last, since GetFreeID would put 1 into the list that was just found
    // empty.
    EXPECT_EQ(m.GetFreeID(), 1);
  }
}

TEST(GLSceneManager, BlockViewerKeepsItsCamerasOnClear) {
  FakeViewer viewer;
  TGLSceneManager m(true, nullptr, &viewer);
  m.CameraManager->AddCamera("Kamera_1");
  m.ClearScene();
  // Unlike the full scene, which drops back to its two standard cameras, the block viewer keeps
  // the added one and shows the home camera.
  EXPECT_EQ(m.CameraManager->Count(), 3);
  EXPECT_EQ(viewer.Camera(), m.CameraManager->FindCamera("Standardkamera"));
}

TEST(GLSceneManager, UnitDefaults) {
  TGLSceneManager m(false, nullptr, nullptr);
  m.SetInchDefaults();
  // The inch defaults are round in inches, not in metres: 0.000254 m is 0.01 inch, 0.127 m is 5
  // inches and the door's 0.9144 m is 36 inches.
  EXPECT_FLOAT_EQ(m.KeyMoveDistance, 0.000254f);
  EXPECT_FLOAT_EQ(m.Grid->XSamplingScale.Step, 0.127f);
  EXPECT_EQ(m.RulerUnitCode, 4);
  EXPECT_EQ(ObjectDefaults.WallHeight, 10800);
  EXPECT_NEAR(ObjectDefaults.Metres(ObjectDefaults.DoorWidth), 0.9144, 1e-5);
  // Switching the same manager back shows that no inch value sticks, and leaves the shared
  // ObjectDefaults metric when the test ends.
  m.SetMetricDefaults();
  EXPECT_FLOAT_EQ(m.KeyMoveDistance, 0.001f);
  EXPECT_EQ(m.RulerUnitCode, 3);
  EXPECT_EQ(ObjectDefaults.DimensionDistance, 500);
  EXPECT_FLOAT_EQ(m.Canvas->Hoehe, 1);
}

TEST(GLSceneManager, ReplaceUndoTargetRepointsReceivers) {
  TUndo undo;  // the window's history outlives its scene
  TGLSceneManager m(false, nullptr, nullptr);
  m.Undo = &undo;
  auto* old = AddGraphic(m, "alt");
  auto* copy = AddGraphic(m, "neu");
  undo.BeginTransaction("Verschiebung");
  auto receiver = std::make_unique<TGLUndoObject>(old);
  // The history takes ownership of the receiver below, so a plain pointer is kept to look at its
  // target. It is read before Undo runs.
  auto* r = receiver.get();
  undo.AddItem(1, 0, std::move(receiver));
  undo.EndTransaction();
  m.ReplaceUndoTarget(old, copy);
  EXPECT_EQ(r->Object, copy);
  undo.Undo();  // code 1: the creation is undone
  // Undoing the creation now removes the copy. Without the new target it would have removed old
  // and left the copy in the scene.
  EXPECT_EQ(m.Sceneqvo->Count(), 1);
  EXPECT_EQ(m.Sceneqvo->Children(0), old);
}

}  // namespace
}  // namespace kelmoria
