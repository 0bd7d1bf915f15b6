// The interactor on a real viewer widget, driven by real mouse and key
// events: picking, dragging with its undo step, object snap, box
// selection, drawing tools, camera keys and wheel, and the navigation
// widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "DlgNavigation.h"
#include "render/GLBuildingDrawers.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLPickMarkers.h"
#include "render/GLSceneDrawers.h"
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "GLSceneViewerWidget.h"
#include "GLWall.h"
#include "InteractorView.h"
#include "MyGLGraphic.h"
#include "Picking.h"

namespace kelmoria {
namespace {

using namespace gl;

struct InteractorViewFixture : ::testing::Test {
  TGLSceneViewerWidget viewer;
  TUndo undo;
  std::unique_ptr<TGLSceneManager> scene;
  std::unique_ptr<TInteractorView> view;
  QWidget* target = nullptr;

  void SetUp() override {
    RegisterSceneDrawers();
    RegisterBuildingDrawers();
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    scene = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
    scene->Undo = &undo;
    scene->ClearScene();  // the plan camera: 60 pixels a metre, (3, 3) in the middle
    view = std::make_unique<TInteractorView>(*scene, viewer);
    target = view->KeyTarget();
  }
  void TearDown() override {
    view.reset();
    scene.reset();  // clears the history, whose steps hold the scene's blocks
  }
  TGLInteractor& I() { return view->Interactor(); }
  TGLCamera& Cam() { return *viewer.Camera(); }

  // A cabinet standing on the floor between two plan corners.
  TMyGLGraphic* Cabinet(float X0, float Y0, float X1, float Y1, float Height) {
    scene->Canvas->Hoehe = Height;
    TMyGLGraphic* g = scene->AddPrimitive("TGLCubeEx", {X0, Y0, 0}, {X1, Y1, 0});
    EXPECT_NE(g, nullptr);
    return g;
  }
  QPoint PixelOf(float X, float Y) {
    const TViewMatrices v = CameraMatrices(Cam(), viewer.width(), viewer.height());
    float px = 0, py = 0;
    EXPECT_TRUE(PixelOfWorld(v, PlanToWorld({X, Y, 0}), px, py));
    return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
  }
  // A real mouse move with the buttons held.
  void MoveTo(QPointF P, Qt::MouseButtons Held = Qt::LeftButton, Qt::KeyboardModifiers Mods = {}) {
    QMouseEvent move(QEvent::MouseMove, P, target->mapToGlobal(P), Qt::NoButton, Held, Mods);
    QApplication::sendEvent(target, &move);
  }
  // A press, moves in steps of at most 5 pixels with the button held, and
  // the release.
  void Drag(QPoint From, QPoint To, Qt::KeyboardModifiers Mods = {}) {
    QTest::mousePress(target, Qt::LeftButton, Mods, From);
    const QPoint d = To - From;
    const int steps = std::max(1, std::max(std::abs(d.x()), std::abs(d.y())) / 5);
    for (int i = 1; i <= steps; ++i) {
      MoveTo(From + QPointF(d) * (static_cast<double>(i) / steps), Qt::LeftButton, Mods);
    }
    QTest::mouseRelease(target, Qt::LeftButton, Mods, To);
  }
  void Click(QPoint At, Qt::MouseButton B = Qt::LeftButton, Qt::KeyboardModifiers Mods = {}) {
    QTest::mousePress(target, B, Mods, At);
    QTest::mouseRelease(target, B, Mods, At);
  }
  void Key(int K, Qt::KeyboardModifiers Mods = {}) { QTest::keyClick(target, static_cast<Qt::Key>(K), Mods); }
};

void ExpectNear(const TAffineVector& a, const TAffineVector& b, float tol, const std::string& what) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " axis " << i;
}

TEST_F(InteractorViewFixture, ClickPicksTheObjectUnderTheCursor) {
  TMyGLGraphic* low = Cabinet(1, 1, 3, 2, 0.7f);
  TMyGLGraphic* high = Cabinet(2.5f, 1.5f, 4, 3, 2.0f);  // overlaps the low one's corner
  TMyGLGraphic* member = Cabinet(5, 4, 6, 5, 0.7f);
  TMyGLGraphic* other = Cabinet(6.5f, 4, 7.5f, 5, 0.7f);
  TGLObjectContainer* group = scene->Sceneqvo->GroupObjects({member, other});
  ASSERT_NE(group, nullptr);
  struct Case {
    const char* what;
    float x, y;
    TGLBaseSceneObject* expected;
  };
  const Case cases[] = {
      {"low cabinet alone", 1.5f, 1.5f, low},
      {"high cabinet alone", 3.5f, 2.5f, high},
      {"overlap: the taller is nearer", 2.8f, 1.8f, high},
      {"a graphic in a group gives the group", 5.5f, 4.5f, group},
      {"empty floor", 0.3f, 4.5f, nullptr},
      {"one pixel beside the low cabinet's edge still hits", 1 - 1 / 60.0f, 1.5f, low},
  };
  for (const auto& c : cases) {
    Click(PixelOf(c.x, c.y));
    EXPECT_EQ(I().Pick(), c.expected) << c.what;
    if (c.expected) {
      ASSERT_EQ(I().SelectedObjects().size(), 1u) << c.what;
      TGLLines* box = TGLInteractor::SelectionBox(*c.expected);
      ASSERT_NE(box, nullptr) << c.what;
      EXPECT_EQ(box->Nodes.size(), 24u);
      EXPECT_EQ(c.expected->Children(0), box) << "the selection box is the first child";
    } else {
      EXPECT_TRUE(I().SelectedObjects().empty()) << c.what;
    }
  }
  ASSERT_EQ(I().Pick(), low);
  Click(PixelOf(0.3f, 4.5f));
  EXPECT_EQ(TGLInteractor::SelectionBox(*low), nullptr) << "boxes go with the selection";
}

TEST_F(InteractorViewFixture, ShiftClickBuildsTheOpenGroupAndTakesMembersOut) {
  TMyGLGraphic* a = Cabinet(1, 1, 2, 2, 0.7f);
  TMyGLGraphic* b = Cabinet(3, 1, 4, 2, 0.7f);
  Click(PixelOf(1.5f, 1.5f));
  Click(PixelOf(3.5f, 1.5f), Qt::LeftButton, Qt::ShiftModifier);
  TGLObjectContainer* g = I().GroupedObjects();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(I().Pick(), g);
  EXPECT_EQ(a->Parent(), g);
  EXPECT_EQ(b->Parent(), g);
  EXPECT_EQ(TGLInteractor::SelectionBox(*a)->LineColor, (TVector{0, 0, 1, 1})) << "members blue";
  EXPECT_EQ(TGLInteractor::SelectionBox(*g)->LineColor, (TVector{1, 0, 0, 1})) << "the group red";
  // Shift+click on a member of two: the group goes, the other stays selected.
  Click(PixelOf(1.5f, 1.5f), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(I().GroupedObjects(), nullptr);
  EXPECT_EQ(I().Pick(), b);
  EXPECT_EQ(a->Parent(), scene->Sceneqvo);
  EXPECT_EQ(b->Parent(), scene->Sceneqvo);
  EXPECT_NEAR(b->Position()[0], 3.5f, 0.51f) << "the member kept its place";
}

TEST_F(InteractorViewFixture, DragMovesOneMetreInOneUndoStep) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  const TAffineVector before = desk->Position();
  const std::size_t steps = undo.Transactions.size();
  // 60 pixels right: one metre along x.
  Drag(PixelOf(1.8f, 1.4f), PixelOf(2.8f, 1.4f));
  ExpectNear(desk->Position(), {before[0] + 1, before[1], before[2]}, 1e-4f, "after the drag");
  ASSERT_EQ(undo.Transactions.size(), steps + 1) << "one step for the whole drag";
  EXPECT_EQ(undo.Transactions.back()->Name, scene->MoveCaption);
  EXPECT_FALSE(undo.InTransaction());
  undo.Undo();
  ExpectNear(desk->Position(), before, 1e-5f, "undone");
}

TEST_F(InteractorViewFixture, SmallMovesStayAndCtrlLocksTheAxis) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  const TAffineVector before = desk->Position();
  const std::size_t steps = undo.Transactions.size();
  Drag(PixelOf(1.8f, 1.4f), PixelOf(1.8f, 1.4f) + QPoint(10, -10));
  ExpectNear(desk->Position(), before, 1e-6f, "ten pixels do not move it");
  EXPECT_EQ(undo.Transactions.size(), steps) << "and open no step";
  // Mostly to the right at the start, then up: only x changes.
  const QPoint start = PixelOf(1.8f, 1.4f);
  QTest::mousePress(target, Qt::LeftButton, Qt::ControlModifier, start);
  for (const QPoint p : {start + QPoint(15, -2), start + QPoint(30, -20), start + QPoint(60, -60)})
    MoveTo(p, Qt::LeftButton, Qt::ControlModifier);
  QTest::mouseRelease(target, Qt::LeftButton, Qt::ControlModifier, start + QPoint(60, -60));
  EXPECT_NEAR(desk->Position()[0], before[0] + 1, 1e-4f);
  EXPECT_NEAR(desk->Position()[1], before[1], 1e-6f);
}

TEST_F(InteractorViewFixture, EscapeDuringADragPutsTheObjectBackWithoutAStep) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  const TAffineVector before = desk->Position();
  const std::size_t steps = undo.Transactions.size();
  const QPoint start = PixelOf(1.8f, 1.4f);
  QTest::mousePress(target, Qt::LeftButton, {}, start);
  for (int dx = 5; dx <= 40; dx += 5) MoveTo(start + QPoint(dx, 0));
  ASSERT_GT(desk->Position()[0], before[0] + 0.5f);
  Key(Qt::Key_Escape);
  ExpectNear(desk->Position(), before, 1e-6f, "back");
  EXPECT_FALSE(undo.InTransaction());
  EXPECT_EQ(undo.Transactions.size(), steps);
  EXPECT_EQ(I().Pick(), nullptr);
  QTest::mouseRelease(target, Qt::LeftButton, {}, start + QPoint(40, 0));
  ExpectNear(desk->Position(), before, 1e-6f, "the release after Esc moves nothing");
}

// A cabinet dragged by its corner to within the snap radius (0.2 m at
// the plan's scale 0.1) of another's snap points lands on them; a corner
// beats an edge point near it.
TEST_F(InteractorViewFixture, DraggedCabinetSnapsToCornerBeforeEdge) {
  TMyGLGraphic* fixed = Cabinet(1, 1, 3, 2, 0.7f);
  struct Case {
    const char* what;
    TAffineVector drop;      // where the dragged corner is let go (plan)
    TAffineVector expected;  // where it ends
  };
  const Case cases[] = {
      {"near the corner", {3.08f, 2.05f, 0}, {3, 2, 0}},
      {"near the edge middle", {2.0f, 2.1f, 0}, {2.0f, 2.0f, 0}},
      {"corner wins over the edge point beside it", {2.93f, 2.12f, 0}, {3, 2, 0}},
      {"out of the radius: no snap", {2.0f, 2.5f, 0}, {2.0f, 2.5f, 0}},
  };
  for (const auto& c : cases) {
    TMyGLGraphic* moving = Cabinet(5, 4, 6, 5, 0.7f);
    // Its lower-left corner, picked up exactly.
    const QPoint grab = PixelOf(5.0f, 4.0f) + QPoint(1, -1);
    const TAffineVector start = moving->Position();
    Drag(grab, PixelOf(c.drop[0], c.drop[1]) + QPoint(1, -1));
    const TAffineVector moved = VectorSubtract(moving->Position(), start);
    const TAffineVector corner{5 + moved[0], 4 + moved[1], 0};
    // The unsnapped drop follows the grid (0.1); the snapped one the target.
    EXPECT_NEAR(corner[0], c.expected[0], 0.051f) << c.what;
    EXPECT_NEAR(corner[1], c.expected[1], 0.051f) << c.what;
    if (std::string(c.what).rfind("out", 0) != 0) {
      EXPECT_NEAR(corner[0], c.expected[0], 1e-3f) << c.what << ": exactly on the point";
      EXPECT_NEAR(corner[1], c.expected[1], 1e-3f) << c.what << ": exactly on the point";
    }
    EXPECT_FALSE(I().SnapMarker()->Visible) << "the marker goes at the release";
    I().UnselectObject(nullptr);
    scene->Sceneqvo->Remove(moving);
  }
  (void)fixed;
}

// An inserted object hangs at the mouse until the next click drops it;
// End makes the next corner of its footprint the point that snaps.
TEST_F(InteractorViewFixture, PlacedObjectFollowsTheMouseAndSnapsByItsCorner) {
  Cabinet(1, 1, 3, 2, 0.7f);
  TMyGLGraphic* placed = Cabinet(5, 4, 6, 5, 0.7f);
  TSceneSlots& s = scene->Slots;
  // As the scene hands over an object loaded to be placed.
  s.SetObjectLoaded(placed);
  s.ClearSelection();
  s.SetDragOpensUndoStep(false);
  s.SelectObject(placed);
  s.SetAutoFangObject(placed, {0, 0, 0});
  Key(Qt::Key_End);  // the corner (min x, min y)
  TAffineVector a, b;
  placed->ContainerBounds(a, b);
  // Its origin follows the cursor; the corner comes near (3, 2).
  const TAffineVector offset{-a[0] * placed->Scale()[0], -a[1] * placed->Scale()[1], 0};
  for (int i = 0; i <= 8; ++i) {
    const float t = static_cast<float>(i) / 8;
    MoveTo(PixelOf(4.5f + (3.07f - 4.5f) * t + offset[0], 3.5f + (2.06f - 3.5f) * t + offset[1]), Qt::NoButton);
  }
  EXPECT_TRUE(I().SnapMarker()->Visible) << "the marker shows where it would attach";
  {
    // An arrow in front of the plan: a shaft ending on the other cabinet's
    // corner (3, 2) and two strokes of its head there.
    auto* arrow = dynamic_cast<TGLSnapMarker*>(I().SnapMarker());
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->Segments.size(), 6u);
    for (std::size_t i : {1u, 2u, 4u}) ExpectNear(arrow->Segments[i], {3, 10, -2}, 1e-3f, "the arrow's tip");
    for (const auto& v : arrow->Segments) EXPECT_FLOAT_EQ(v[1], 10) << "above the scene";
    EXPECT_GT(VectorDistance(arrow->Segments[0], arrow->Segments[1]), 0.01f) << "from the cabinet's own corner";
  }
  Click(PixelOf(3 + offset[0] + 0.07f, 2 + offset[1] + 0.06f));
  EXPECT_EQ(I().ObjectLoaded, nullptr);
  const TAffineVector corner = VectorTransform(a, placed->AbsoluteMatrix());
  ExpectNear(corner, PlanToWorld({3, 2, corner[1]}), 1e-3f, "its corner on the other's corner");
}

// A new object dropped over a table stands on it after the height
// question; dropped over the empty floor at the floor's height it is not
// asked for.
TEST_F(InteractorViewFixture, APlacedObjectIsDroppedOnWhatIsUnderIt) {
  TMyGLGraphic* table = Cabinet(1, 1, 3, 2, 0.74f);
  auto* floor = scene->RoomManager->AddNewChild<TGLFloor>();
  floor->SceneManager = scene.get();
  floor->SetPitchAngle(-90);  // as the room manager sets up its floors: y up
  const TAffineVector p[] = {{0, 0, -3}, {5, 0, -3}, {5, 0, -6}, {0, 0, -6}};
  for (int i = 0; i < 4; ++i) floor->AddWall(p[i], p[(i + 1) % 4]);
  floor->AddRoom({0, 1, 2, 3});
  floor->RebuildWalls();
  I().UseAutoFang = false;  // the drop alone
  struct Case {
    const char* what;
    float x, y;
    bool answer;       // OK or Cancel in the dialog
    bool asked;
    float proposal, z;  // the dialog's proposal and the height afterwards
    TGLBaseSceneObject* support;
  };
  const Case cases[] = {
      // The proposal is the origin's height: the box of the new cabinet
      // reaches 0.25 below its origin.
      {"over the table, OK on another height", 2, 1.5f, true, true, 0.74f + 0.25f, 0.8f, table},
      {"over the table, cancelled: on the floor", 2.5f, 1.2f, false, true, 0.74f + 0.25f, 0.25f, table},
      {"over the room: on the floor", 2.5f, 4.5f, true, true, 0.25f, 0.8f, floor},
      {"over nothing", 7, 0.5f, true, false, 0, 0.3f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMyGLGraphic* placed = Cabinet(7, 5, 7.5f, 5.4f, 0.5f);
    ASSERT_NEAR(placed->Position()[2], 0.25f, 1e-5f) << "the cabinet's origin is its centre";
    TAffineVector at = placed->Position();
    at[2] = 0.3f;
    placed->SetPosition(at);
    bool asked = false;
    float proposal = -1;
    I().OnAskDropHeight = [&](float& H) {
      asked = true;
      proposal = H;
      H = 0.8f;
      return c.answer;
    };
    TSceneSlots& s = scene->Slots;
    s.SetObjectLoaded(placed);
    s.ClearSelection();
    s.SelectObject(placed);
    for (int i = 0; i <= 4; ++i) MoveTo(PixelOf(c.x - 0.1f * static_cast<float>(4 - i), c.y), Qt::NoButton);
    QTest::mousePress(target, Qt::LeftButton, {}, PixelOf(c.x, c.y));
    EXPECT_EQ(I().Support(), c.support);
    QTest::mouseRelease(target, Qt::LeftButton, {}, PixelOf(c.x, c.y));
    EXPECT_EQ(I().ObjectLoaded, nullptr);
    EXPECT_EQ(asked, c.asked);
    if (c.asked) EXPECT_NEAR(proposal, c.proposal, 1e-4f);
    EXPECT_NEAR(placed->Position()[2], c.z, 1e-4f);
  }
}

TEST_F(InteractorViewFixture, CabinetSnapsToAWallCorner) {
  auto* floor = scene->RoomManager->AddNewChild<TGLFloor>();
  floor->SceneManager = scene.get();
  floor->AddWall({0, 0, 0}, {4, 0, 0});
  floor->AddWall({4, 0, 0}, {4, 0, -3});
  floor->RebuildWalls();
  // The wall corners in plan terms.
  std::vector<TAffineVector> corners;
  for (TGLWall* w : floor->Walls())
    for (const TAffineVector* c : {&w->FirstStart, &w->FirstEnd, &w->SecondStart, &w->SecondEnd})
      corners.push_back(WorldToPlan(FlattenForTag(VectorTransform(*c, floor->AbsoluteMatrix()), 0)));
  // The corner nearest to plan (4, 0): the outer or inner corner there.
  TAffineVector target4 = corners.front();
  for (const auto& c : corners)
    if (VectorDistance(c, {4, 0, 0}) < VectorDistance(target4, {4, 0, 0})) target4 = c;
  ASSERT_LT(VectorDistance(target4, {4, 0, 0}), 0.3f);

  TMyGLGraphic* cab = Cabinet(5, 4, 6, 5, 0.7f);
  const TAffineVector start = cab->Position();
  Drag(PixelOf(5, 4) + QPoint(1, -1), PixelOf(target4[0] + 0.06f, target4[1] - 0.07f) + QPoint(1, -1));
  const TAffineVector moved = VectorSubtract(cab->Position(), start);
  EXPECT_NEAR(5 + moved[0], target4[0], 1e-3f);
  EXPECT_NEAR(4 + moved[1], target4[1], 1e-3f);
}

TEST_F(InteractorViewFixture, BoxSelection) {
  TMyGLGraphic* a = Cabinet(1, 1, 2, 2, 0.7f);
  TMyGLGraphic* b = Cabinet(3, 1, 4, 2, 0.7f);
  TMyGLGraphic* c = Cabinet(1, 4, 2, 5, 0.7f);
  struct Case {
    const char* what;
    TAffineVector from, to;
    std::vector<TMyGLGraphic*> expected;
  };
  const Case cases[] = {
      {"one object alone, no group", {0.5f, 0.5f, 0}, {2.5f, 2.5f, 0}, {a}},
      {"two make an open group", {0.5f, 0.5f, 0}, {4.5f, 2.5f, 0}, {a, b}},
      {"dragged the other way round", {4.5f, 2.5f, 0}, {0.5f, 0.5f, 0}, {a, b}},
      {"partly inside is not selected", {1.5f, 0.5f, 0}, {4.5f, 2.5f, 0}, {b}},
      {"empty space selects nothing", {5, 5, 0}, {6, 6, 0}, {}},
  };
  for (const auto& k : cases) {
    I().UnselectObject(nullptr);
    Drag(PixelOf(k.from[0], k.from[1]), PixelOf(k.to[0], k.to[1]));
    if (k.expected.empty()) {
      EXPECT_EQ(I().Pick(), nullptr) << k.what;
      // Without a pick the arrow keys move the camera.
      const float x = Cam().Position()[0];
      Key(Qt::Key_Right);
      EXPECT_GT(Cam().Position()[0], x) << k.what;
    } else if (k.expected.size() == 1) {
      EXPECT_EQ(I().Pick(), k.expected.front()) << k.what;
      EXPECT_EQ(I().GroupedObjects(), nullptr) << k.what;
    } else {
      ASSERT_NE(I().GroupedObjects(), nullptr) << k.what;
      EXPECT_EQ(I().Pick(), I().GroupedObjects()) << k.what;
      for (auto* g : k.expected) EXPECT_EQ(g->Parent(), I().GroupedObjects()) << k.what;
      EXPECT_NE(c->Parent(), I().GroupedObjects()) << k.what;
    }
  }
  // The open group is dragged as one, in one step that puts each member back.
  I().UnselectObject(nullptr);
  Drag(PixelOf(0.5f, 0.5f), PixelOf(4.5f, 2.5f));
  ASSERT_NE(I().GroupedObjects(), nullptr);
  const TAffineVector pa = a->AbsolutePosition(), pb = b->AbsolutePosition();
  Drag(PixelOf(1.5f, 1.5f), PixelOf(1.5f, 0.5f));
  EXPECT_NEAR(a->AbsolutePosition()[2] - pa[2], 1, 1e-3f) << "plan y up is world z down... one metre";
  I().UnselectObject(nullptr);
  undo.Undo();
  ExpectNear(a->AbsolutePosition(), pa, 1e-4f, "a back");
  ExpectNear(b->AbsolutePosition(), pb, 1e-4f, "b back");
}

// Two box-selected cabinets turned a quarter with Page Up swing about the
// middle of the pair, not about the plan's origin.
TEST_F(InteractorViewFixture, BoxSelectedCabinetsTurnAboutTheirCommonCentre) {
  TMyGLGraphic* a = Cabinet(4, 3, 5, 3.6f, 0.7f);
  TMyGLGraphic* b = Cabinet(5.5f, 3, 6.5f, 3.6f, 0.7f);
  scene->RotAngle = 90;
  const auto worldBox = [](std::vector<TMyGLGraphic*> Of, TAffineVector& Lo, TAffineVector& Hi) {
    bool first = true;
    for (TMyGLGraphic* g : Of) {
      TAffineVector l, h;
      g->ContainerBounds(l, h);
      for (const TAffineVector& c : BoxCorners(l, h)) {
        const TAffineVector w = VectorTransform(c, g->AbsoluteMatrix());
        for (std::size_t i = 0; i < 3; ++i) {
          Lo[i] = first ? w[i] : std::min(Lo[i], w[i]);
          Hi[i] = first ? w[i] : std::max(Hi[i], w[i]);
        }
        first = false;
      }
    }
  };
  TAffineVector lo, hi;
  worldBox({a, b}, lo, hi);
  const TAffineVector centre = VectorScale(VectorAdd(lo, hi), 0.5f);
  Drag(PixelOf(3.5f, 2.5f), PixelOf(7, 4));
  TGLObjectContainer* group = I().GroupedObjects();
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(I().Pick(), group);
  ExpectNear(group->AbsolutePosition(), centre, 1e-3f, "the group's origin in the middle of its content");
  Key(Qt::Key_PageUp);
  worldBox({a, b}, lo, hi);
  ExpectNear(VectorScale(VectorAdd(lo, hi), 0.5f), centre, 1e-3f, "the pair turned in place");
  // A quarter turn: the pair now lies along plan y (world z).
  EXPECT_NEAR(hi[0] - lo[0], 0.6f, 1e-3f);
  EXPECT_NEAR(hi[2] - lo[2], 2.5f, 1e-3f);
  I().UnselectObject(nullptr);
  worldBox({a, b}, lo, hi);
  ExpectNear(VectorScale(VectorAdd(lo, hi), 0.5f), centre, 1e-3f, "the members keep their place when the group goes");
}

// Quick clicks on the selected cabinet cycle its handles; pressing and
// dragging it keeps them.
TEST_F(InteractorViewFixture, QuickClicksCycleTheHandles) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  // Off the centre, where a handle will sit.
  const QPoint on = PixelOf(1.4f, 1.6f);
  struct Case {
    int mode;
    std::size_t handles;
    const char* op;
  };
  Click(on);
  const Case topView[] = {{1, 5, "Rotate"}, {2, 9, "Scale"}, {0, 0, ""}, {1, 5, "Rotate"}, {2, 9, "Scale"}};
  for (const auto& c : topView) {
    Click(on);
    EXPECT_EQ(I().ManipulatorMode(), c.mode);
    const auto h = I().Handles();
    ASSERT_EQ(h.size(), c.handles) << c.mode;
    for (auto* op : h) EXPECT_EQ(op->OpType, c.op);
  }
  // Pressing the selected cabinet and dragging moves it, without handles.
  I().UnselectObject(nullptr);
  Click(on);
  const TAffineVector p = desk->Position();
  Drag(on, on + QPoint(30, 0));
  EXPECT_EQ(I().ManipulatorMode(), 0);
  EXPECT_GT(desk->Position()[0], p[0] + 0.4f);
  // The front view: scale handles, then none.
  I().UnselectObject(nullptr);
  Cam().Tag = 1;
  Cam().SetPosition(1.8f, 0.4f, 50);
  Cam().SetDirection({0, 0, -1});
  Cam().SetUp({0, 1, 0});
  Click(PixelOf(1.8f, 0) - QPoint(0, 20));
  ASSERT_EQ(I().Pick(), desk);
  Click(PixelOf(1.8f, 0) - QPoint(0, 20));
  EXPECT_EQ(I().ManipulatorMode(), 1);
  EXPECT_EQ(I().Handles().size(), 9u);
  Click(PixelOf(1.8f, 0) - QPoint(0, 20));
  EXPECT_EQ(I().ManipulatorMode(), 0);
}

TEST_F(InteractorViewFixture, HandlesTurnAndScaleInOneStepEach) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  scene->RotAngle = 10;
  const QPoint on = PixelOf(1.4f, 1.6f);
  Click(on);
  Click(on);
  ASSERT_EQ(I().ManipulatorMode(), 1);
  const auto pixelOfHandle = [&](TGLPickOperation* h) {
    const TViewMatrices v = CameraMatrices(Cam(), viewer.width(), viewer.height());
    float x = 0, y = 0;
    EXPECT_TRUE(PixelOfWorld(v, h->AbsolutePosition(), x, y));
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  };
  // The centre handle: 30 pixels to the right turn by 30 degrees in place.
  TGLPickOperation* centre = I().Handles().front();
  const TAffineVector at = centre->AbsolutePosition();
  const std::size_t steps = undo.Transactions.size();
  const QPoint from = pixelOfHandle(centre);
  Drag(from, from + QPoint(30, 0));
  EXPECT_NEAR(std::atan2(desk->Up()[1], desk->Up()[0]) / cPIdiv180 - 90, 30, 1e-3f);
  ExpectNear(centre->AbsolutePosition(), at, 1e-4f, "turned about the centre");
  ASSERT_EQ(undo.Transactions.size(), steps + 1);
  EXPECT_EQ(undo.Transactions.back()->Name, scene->RotationCaption);

  // Scale handles: a corner drag of 5 pixels scales by 1.05 and keeps the
  // opposite corner.
  Click(on);
  ASSERT_EQ(I().ManipulatorMode(), 2);
  const auto handles = I().Handles();
  ASSERT_EQ(handles.size(), 9u);
  TGLPickOperation* corner = handles[1];
  ASSERT_NE(corner->RefObject, corner);
  const TAffineVector fixed = corner->RefObject->AbsolutePosition();
  const TAffineVector scale = desk->Scale();
  const QPoint c = pixelOfHandle(corner);
  Drag(c, c + QPoint(5, 0));
  ExpectNear(desk->Scale(), VectorScale(scale, 1.05f), 1e-4f, "factor");
  ExpectNear(corner->RefObject->AbsolutePosition(), fixed, 1e-4f, "opposite corner");
  EXPECT_EQ(undo.Transactions.back()->Name, scene->ScaleCaption);
  I().UnselectObject(nullptr);
  undo.Undo();
  ExpectNear(desk->Scale(), scale, 1e-6f, "scale undone");
}

// In the 3D view clicks cycle move, turn and scale handles, never back to
// none; 64 pixels up on a move arrow move the pick a metre along its axis.
// The marker snap of the perspective view: a click on a cabinet shows its
// markers, a click on one makes it the point that stays; the same on a
// second cabinet moves that one so that its marker lands on the first, in
// one undo step; a right click ends the mode.
TEST_F(InteractorViewFixture, MarkerSnapInThePerspectiveView) {
  TMyGLGraphic* fixed = Cabinet(1, 1, 2, 2, 0.7f);
  TMyGLGraphic* moving = Cabinet(3, 1, 4, 2, 0.7f);
  scene->Sceneqvo->Render2D = false;
  TGLCamera* cam3D = scene->CameraManager->FindCamera(StandardCameraName);
  viewer.SetCamera(cam3D);
  cam3D->SetPosition(2.5f, 5, 4);
  cam3D->SetDirection(VectorSubtract(PlanToWorld({2.5f, 1.5f, 0.35f}), {2.5f, 5, 4}));
  const TViewMatrices v = CameraMatrices(*cam3D, viewer.width(), viewer.height());
  const auto pixelOf = [&](const TAffineVector& World) {
    float x = 0, y = 0;
    EXPECT_TRUE(PixelOfWorld(v, World, x, y));
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  };
  // The markers shown for an object, nearest to the camera first.
  const auto markersOf = [&](TGLBaseSceneObject* Owner) {
    std::vector<TGLSnapMarker*> r;
    for (int i = 0; i < scene->SnapMarkers->Count(); ++i)
      if (auto* m = dynamic_cast<TGLSnapMarker*>(scene->SnapMarkers->Children(i)); m && m->Owner == Owner && m->Segments.empty())
        r.push_back(m);
    std::sort(r.begin(), r.end(), [&](TGLSnapMarker* a, TGLSnapMarker* b) {
      return VectorDistance(a->Point, cam3D->Position()) < VectorDistance(b->Point, cam3D->Position());
    });
    return r;
  };
  I().ObjektFang_3D = true;
  Click(pixelOf(PlanToWorld({1.5f, 1.5f, 0.7f})));
  auto first = markersOf(fixed);
  ASSERT_FALSE(first.empty()) << "the cabinet's markers are shown";
  const TAffineVector stays = first.front()->Point;
  Click(pixelOf(stays));
  EXPECT_GT(first.front()->Colour[0] + first.front()->Colour[1] + first.front()->Colour[2], 1.4f) << "the chosen marker is lightened";
  Click(pixelOf(PlanToWorld({3.5f, 1.5f, 0.7f})));
  auto second = markersOf(moving);
  ASSERT_FALSE(second.empty());
  const TAffineVector lands = second.front()->Point;
  const TAffineVector before = moving->AbsolutePosition(), fixedAt = fixed->AbsolutePosition();
  const std::size_t steps = undo.Transactions.size();
  Click(pixelOf(lands));
  ASSERT_EQ(undo.Transactions.size(), steps + 1);
  EXPECT_EQ(undo.Transactions.back()->Name, "Objektfang");
  ExpectNear(VectorSubtract(moving->AbsolutePosition(), before), VectorSubtract(stays, lands), 1e-4f, "moved by the points' difference");
  ExpectNear(fixed->AbsolutePosition(), fixedAt, 0, "the first stays");
  EXPECT_TRUE(I().ObjektFang_3D) << "on for the next pair";
  EXPECT_EQ(scene->SnapMarkers->Count(), 0) << "the markers are gone";
  Click(pixelOf(PlanToWorld({1.5f, 1.5f, 0.7f})), Qt::RightButton);
  EXPECT_FALSE(I().ObjektFang_3D);
  EXPECT_EQ(I().Pick(), nullptr);
}

TEST_F(InteractorViewFixture, PerspectiveHandles) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  scene->Sceneqvo->Render2D = false;
  TGLCamera* cam3D = scene->CameraManager->FindCamera(StandardCameraName);
  viewer.SetCamera(cam3D);
  cam3D->SetPosition(1.8f, 4, 5);
  cam3D->SetDirection(VectorSubtract(PlanToWorld({1.8f, 1.4f, 0.37f}), {1.8f, 4, 5}));
  const TViewMatrices v = CameraMatrices(*cam3D, viewer.width(), viewer.height());
  const auto pixelOf = [&](const TAffineVector& World) {
    float x = 0, y = 0;
    EXPECT_TRUE(PixelOfWorld(v, World, x, y));
    return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  };
  // On the top, away from the corners and the centre where handles sit.
  const QPoint on = pixelOf(PlanToWorld({1.3f, 1.55f, 0.74f}));
  Click(on);
  ASSERT_EQ(I().Pick(), desk);
  struct Case {
    int mode;
    std::size_t handles;
    const char* first;
  };
  const Case cases[] = {{1, 6, "Move_Z"}, {2, 3, "Rot_Z"}, {3, 9, "Scale"}, {1, 6, "Move_Z"}};
  for (const auto& c : cases) {
    Click(on);
    EXPECT_EQ(I().ManipulatorMode(), c.mode);
    const auto h = I().Handles();
    ASSERT_EQ(h.size(), c.handles) << c.mode;
    EXPECT_EQ(h.front()->OpType, c.first) << c.mode;
  }
  // The x arrow at the first corner, grabbed on its shaft.
  TGLPickOperation* moveX = I().Handles()[1];
  ASSERT_EQ(moveX->OpType, "Move_X");
  const TAffineVector grabAt = VectorTransform({0, 0, 4}, moveX->Children(0)->AbsoluteMatrix());
  const TAffineVector before = desk->Position();
  const std::size_t steps = undo.Transactions.size();
  const QPoint from = pixelOf(grabAt);
  Drag(from, from - QPoint(0, 64));
  ExpectNear(desk->Position(), {before[0] + 1, before[1], before[2]}, 1e-4f, "one metre along x");
  EXPECT_EQ(undo.Transactions.size(), steps + 1);
  EXPECT_EQ(undo.Transactions.back()->Name, scene->MoveCaption);
}

TEST_F(InteractorViewFixture, CameraKeysAndWheelInThePlan) {
  // Scale 0.1: a step is 0.03 / 0.1 = 0.3 m.
  struct Case {
    int key;
    TAffineVector move;
  };
  const Case cases[] = {
      {Qt::Key_Left, {-0.3f, 0, 0}},
      {Qt::Key_Right, {0.3f, 0, 0}},
      {Qt::Key_Up, {0, 0, -0.3f}},  // the plan camera's up is world -z
      {Qt::Key_Down, {0, 0, 0.3f}},
  };
  for (const auto& c : cases) {
    const TAffineVector p = Cam().Position();
    Key(c.key);
    ExpectNear(VectorSubtract(Cam().Position(), p), c.move, 1e-4f, QTest::toString(QKeySequence(c.key).toString()));
  }
  // One notch at scale 1 gives 1.08; many backwards stop at 0.005.
  Cam().SceneScale = 1;
  const QPoint mid(400, 300);
  QWheelEvent notch(mid, target->mapToGlobal(mid), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &notch);
  EXPECT_NEAR(Cam().SceneScale, 1.08f, 1e-5f);
  for (int i = 0; i < 200; ++i) {
    QWheelEvent back(mid, target->mapToGlobal(mid), {}, {0, -360}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &back);
  }
  EXPECT_FLOAT_EQ(Cam().SceneScale, 0.005f);
}

TEST_F(InteractorViewFixture, KeysMoveAndTurnThePick) {
  TMyGLGraphic* desk = Cabinet(1, 1, 2.6f, 1.8f, 0.74f);
  scene->KeyMoveDistance = 0.01f;
  scene->RotAngle = 15;
  Click(PixelOf(1.8f, 1.4f));
  ASSERT_EQ(I().Pick(), desk);
  const TAffineVector p = desk->Position();
  const TAffineVector cam = Cam().Position();
  const std::size_t steps = undo.Transactions.size();
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_NEAR(desk->Position()[0], p[0] - 0.1f, 1e-5f) << "ten key distances";
  Key(Qt::Key_Up);
  EXPECT_NEAR(desk->Position()[1], p[1] + 0.01f, 1e-5f);
  ExpectNear(Cam().Position(), cam, 0, "the camera stays");
  Key(Qt::Key_PageUp);
  const TAffineVector at = desk->AbsolutePosition();
  // The turn about the plan's vertical shows in the up axis (plan y at first).
  const auto turn = [&] { return std::atan2(desk->Up()[1], desk->Up()[0]) / cPIdiv180 - 90; };
  const float angle = turn();
  EXPECT_NEAR(angle, -15, 1e-3f) << "Page Up turns by minus the angle";
  Key(Qt::Key_PageDown);
  Key(Qt::Key_PageDown);
  EXPECT_NEAR(turn(), 15, 1e-3f);
  ExpectNear(desk->AbsolutePosition(), at, 1e-5f, "turned in place");
  EXPECT_EQ(undo.Transactions.size(), std::min<std::size_t>(steps + 5, 10));
  EXPECT_EQ(undo.Transactions.back()->Name, scene->RotationCaption);
}

TEST_F(InteractorViewFixture, PerspectiveKeysAndKeypadCadencer) {
  TGLCamera* cam3D = scene->CameraManager->FindCamera(StandardCameraName);
  viewer.SetCamera(cam3D);
  const TAffineVector p = cam3D->Position();
  const TAffineVector dir = VectorNormalize(cam3D->Direction());
  Key(Qt::Key_Up);
  ExpectNear(cam3D->Position(), VectorAdd(p, VectorScale(dir, 0.2f)), 1e-4f, "forward 0.2");
  // Keypad 9 for 0.5 s in ticks of 0.05 s: up by 8 * 0.5.
  const TAffineVector q = cam3D->Position();
  for (int i = 0; i < 10; ++i) I().CadencerProgress(0.05f, {TInteractorKey::Keypad9});
  ExpectNear(cam3D->Position(), VectorAdd(q, {0, 4, 0}), 1e-4f, "keypad 9");
  // Plan view: keypad + for one second multiplies the scale by about e^2, at most 15.
  viewer.SetCamera(scene->CameraManager->FindCamera(Std2DCameraName));
  Cam().SceneScale = 1;
  for (int i = 0; i < 1000; ++i) I().CadencerProgress(0.001f, {TInteractorKey::KeypadPlus});
  EXPECT_NEAR(Cam().SceneScale, std::exp(2.0f), 0.02f);
  for (int i = 0; i < 100; ++i) I().CadencerProgress(0.05f, {TInteractorKey::KeypadPlus});
  EXPECT_FLOAT_EQ(Cam().SceneScale, 15);
  // A held keypad key starts the timer through the key events themselves.
  viewer.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
  target->setFocus();
  QTest::keyPress(target, Qt::Key_4, Qt::KeypadModifier);
  EXPECT_TRUE(view->Cadencer()->isActive());
  const float x = Cam().Position()[0];
  // until the timer has moved it: a loaded machine may take longer than 60 ms
  EXPECT_TRUE(QTest::qWaitFor([&] { return Cam().Position()[0] < x; }, 2000));
  QTest::keyRelease(target, Qt::Key_4, Qt::KeypadModifier);
  EXPECT_LT(Cam().Position()[0], x) << "keypad 4 slides left";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !view->Cadencer()->isActive(); }, 2000));
  EXPECT_FALSE(view->Cadencer()->isActive());
}

TEST_F(InteractorViewFixture, DrawingToolsMakeObjects) {
  const int before = scene->Sceneqvo->Count();
  scene->StartAddPrimitive("TGLCubeEx");
  Click(PixelOf(1.04f, 2.96f));
  Click(PixelOf(2.0f, 4.0f));
  ASSERT_EQ(scene->Sceneqvo->Count(), before + 1);
  EXPECT_TRUE(I().AddWithBox) << "armed again for the next";
  Click(PixelOf(3, 3), Qt::RightButton);
  EXPECT_FALSE(I().AddWithBox);
  // A polyline of three points, finished with the right button.
  scene->StartAddLines("PolyLine");
  for (float x : {1.0f, 2.0f, 3.0f}) Click(PixelOf(x, 5));
  EXPECT_EQ(scene->Canvas->PointList.size(), 3u);
  // The grid rounds clicked points: (1.04, 2.96) starts at (1.0, 3.0).
  scene->StartAddLines("Line");
  Click(PixelOf(1.04f, 2.96f));
  ASSERT_EQ(scene->Canvas->PointList.size(), 1u);
  ExpectNear(scene->Canvas->PointList.front(), {1, 3, 0}, 1e-5f, "grid");
  Click(PixelOf(2.0f, 3.0f));
  EXPECT_EQ(scene->Sceneqvo->Count(), before + 2);
}

// A dimension from a cabinet's corner to a free point: the attached end
// stays in the cabinet's frame, the step is one, the tool stays armed;
// the right button drops a dimension half drawn.
TEST_F(InteractorViewFixture, DimensionsAttachToSnapPoints) {
  TMyGLGraphic* cab = Cabinet(1, 1, 2, 2, 0.7f);
  const int before = scene->Dimensions->Count();
  const std::size_t steps = undo.Transactions.size();
  scene->StartAddDimension("Dimension_H");
  ASSERT_TRUE(I().AddDimension);
  Click(PixelOf(2.03f, 2.02f));  // beside the corner (2, 2)
  ASSERT_NE(I().Dimension(), nullptr);
  TGLDimensionLine* d = I().Dimension();
  EXPECT_EQ(d->Object1, cab);
  ExpectNear(VectorTransform(d->V1, cab->AbsoluteMatrix()), PlanToWorld({2, 2, 0}), 1e-3f, "on the corner");
  EXPECT_EQ(d->Mode, dmHorizontal);
  // Space released flips the side.
  const float distance = d->Distance;
  QTest::keyPress(target, Qt::Key_Space);
  QTest::keyRelease(target, Qt::Key_Space);
  EXPECT_FLOAT_EQ(d->Distance, -distance);
  Click(PixelOf(4.5f, 2.5f));
  EXPECT_EQ(I().Dimension(), nullptr);
  EXPECT_EQ(scene->Dimensions->Count(), before + 1);
  EXPECT_EQ(d->Object2, nullptr);
  ExpectNear(d->V2, PlanToWorld({4.5f, 2.5f, 0}), 0.02f, "free end in world terms");
  ASSERT_EQ(undo.Transactions.size(), steps + 1);
  EXPECT_EQ(undo.Transactions.back()->Name, "Bemaßung einfügen");
  EXPECT_TRUE(I().AddDimension) << "armed for the next";
  // Half drawn, then the right button: nothing stays.
  Click(PixelOf(5, 5));
  EXPECT_EQ(scene->Dimensions->Count(), before + 2);
  Click(PixelOf(5, 5), Qt::RightButton);
  EXPECT_EQ(scene->Dimensions->Count(), before + 1);
  EXPECT_FALSE(I().AddDimension);
  // Undone, the dimension goes.
  undo.Undo();
  EXPECT_EQ(scene->Dimensions->Count(), before);
}

TEST_F(InteractorViewFixture, NavigationWidgetDrivesTheTargetCamera) {
  TNavigation nav;
  nav.resize(155, 124);
  nav.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
  nav.TargetViewer = &viewer;
  nav.Interactor = &I();
  nav.UpdateCameraStyle();
  EXPECT_FLOAT_EQ(nav.Control("Sphere")->Material.FrontProperties.Diffuse[3], 0.2f) << "dimmed in the plan";
  const auto pixelOf = [&](const char* name) {
    const TViewMatrices v = CameraMatrices(*nav.View()->Camera(), nav.View()->width(), nav.View()->height());
    float x = 0, y = 0;
    EXPECT_TRUE(PixelOfWorld(v, nav.Control(name)->AbsolutePosition(), x, y));
    return QPoint(static_cast<int>(x), static_cast<int>(y));
  };
  QWidget* t = nav.View()->focusProxy();
  ASSERT_NE(t, nullptr);
  // Plus: both cubes grow while held, the scale rises and stops at 15.
  Cam().SceneScale = 1;
  QTest::mousePress(t, Qt::LeftButton, {}, pixelOf("Plus_1"));
  ASSERT_NE(nav.Pressed(), nullptr);
  EXPECT_NEAR(nav.Control("Plus_2")->Scale()[0], 1.1f, 1e-5f);
  for (int i = 0; i < 20; ++i) nav.Step(0.05f);
  EXPECT_NEAR(Cam().SceneScale, std::pow(1.05f, 20.0f), 1e-3f);
  for (int i = 0; i < 100; ++i) nav.Step(0.05f);
  EXPECT_FLOAT_EQ(Cam().SceneScale, 15);
  QTest::mouseRelease(t, Qt::LeftButton, {}, pixelOf("Plus_1"));
  EXPECT_NEAR(nav.Control("Plus_1")->Scale()[0], 1, 1e-6f);
  EXPECT_FALSE(nav.Timer()->isActive());
  // The sphere does nothing in the plan.
  QTest::mousePress(t, Qt::LeftButton, {}, pixelOf("Sphere"));
  const TAffineVector p = Cam().Position();
  EXPECT_NEAR(nav.Control("Sphere")->Scale()[0], 1, 1e-6f);
  nav.Step(0.05f);
  ExpectNear(Cam().Position(), p, 0, "sphere");
  QTest::mouseRelease(t, Qt::LeftButton, {}, pixelOf("Sphere"));
  // The left arrow slides by 0.6 dt / scale.
  Cam().SceneScale = 0.5f;
  QTest::mousePress(t, Qt::LeftButton, {}, pixelOf("Arrow_Links"));
  ASSERT_NE(nav.Pressed(), nullptr);
  EXPECT_EQ(nav.Pressed()->Name, "Arrow_Links");
  const float x = Cam().Position()[0];
  nav.Step(0.05f);
  EXPECT_NEAR(Cam().Position()[0], x - 0.06f, 1e-5f);
  QTest::mouseRelease(t, Qt::LeftButton, {}, pixelOf("Arrow_Links"));
  // Disabled: everything dimmed, presses ignored.
  nav.SetNavigationEnabled(false);
  EXPECT_FLOAT_EQ(nav.Control("Minus")->Material.FrontProperties.Diffuse[3], 0.2f);
  nav.Press(pixelOf("Minus").x(), pixelOf("Minus").y(), true);
  EXPECT_EQ(nav.Pressed(), nullptr);
}

// Each interactor answers for its own scene: a second planner open at the
// same time neither takes over the first one's selection test nor, when it
// closes, leaves the first without one.
TEST_F(InteractorViewFixture, TwoScenesKeepTheirOwnSelection) {
  TMyGLGraphic* mine = Cabinet(1, 1, 2, 2, 0.7f);
  TGLSceneViewerWidget otherViewer;
  otherViewer.resize(400, 300);
  TUndo otherUndo;
  auto other = std::make_unique<TGLSceneManager>(false, nullptr, &otherViewer);
  other->Undo = &otherUndo;
  other->ClearScene();
  auto otherView = std::make_unique<TInteractorView>(*other, otherViewer);
  TMyGLGraphic* theirs = other->AddPrimitive("TGLCubeEx", {1, 1, 0}, {2, 2, 0});
  ASSERT_NE(theirs, nullptr);

  scene->Slots.SelectObject(mine);
  EXPECT_TRUE(IsObjectSelected(*mine));
  EXPECT_FALSE(IsObjectSelected(*theirs)) << "nothing is selected in the other scene";
  other->Slots.SelectObject(theirs);
  EXPECT_TRUE(IsObjectSelected(*theirs));
  EXPECT_TRUE(IsObjectSelected(*mine)) << "the second interactor does not answer for the first scene";
  other->Slots.ClearSelection();
  EXPECT_TRUE(IsObjectSelected(*mine)) << "clearing the other scene leaves this one's selection";

  otherView.reset();
  EXPECT_FALSE(other->Slots.IsObjectSelected) << "the closed interactor's slots are emptied";
  EXPECT_FALSE(other->Slots.TakeDimension);
  EXPECT_TRUE(IsObjectSelected(*mine)) << "the first interactor still answers for its scene";
  other.reset();
}

}  // namespace
}  // namespace kelmoria
