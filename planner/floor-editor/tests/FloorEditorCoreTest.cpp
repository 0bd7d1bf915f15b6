// Selection rules, dragging, keys, deleting, straightening and alignment
// of the floor editor, each change as one undo step; the top view's fit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "FloorEditorCore.h"
#include "FloorWizard.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoom.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// A 6 x 4 m room from the wizard (nodes at 0.12 / 6.36 and -0.12 / -4.36).
struct Office {
  TGLFloor floor;
  TFloorEditorCore core{floor};
  Office() {
    TFloorWizardValues v;
    // a is the depth and b the width. With walls of 0.24 m the axes lie at 0.12 and at 0.24 + 6 +
    // 0.12 = 6.36 in x, and at -0.12 and -4.36 in z. Nodes 0 to 3 run from (0.12, -0.12) over
    // (0.12, -4.36) and (6.36, -4.36) to (6.36, -0.12); Walls()[1] joins nodes 1 and 2.
    v.a = 4, v.b = 6;
    BuildFloorShape(floor, fsRechteckig, v);
    floor.RebuildWalls();
  }
  // A press with the cursor at the point, as the window gives it; x NaN
  // presses on the middle of the first dimension line.
  void PressAt(float x, float z, int px = 100, int py = 100) {
    if (std::isnan(x)) {
      auto g = dynamic_cast<TGLDimensionLine*>(floor.Dimensions->Children(0))->Geometry();
      x = (g.A[0] + g.B[0]) / 2, z = (g.A[2] + g.B[2]) / 2;
    }
    core.SetCursor({x, 0, z});
    core.Press(px, py, {x, 0, z}, 0.05f);
  }
  // The two pairs do different work: the pixels decide whether the drag has started, the cursor in
  // metres decides where things go. A test has to move both.
  void MoveTo(float x, float z, int px, int py) {
    core.SetCursor({x, 0, z});
    core.Drag(px, py);
  }
};

TEST(FloorEditorCore, WhatAPressSelects) {
  struct {
    const char* Why;
    float x, z;
    const char* Kind;
  } const cases[] = {
      {"on a node: its marker", 0.12f, -0.12f, "node"},
      {"on a wall's middle: the wall", 3.0f, -0.12f, "wall"},
      {"on the wall's inner half, also inside the room: the wall wins", 3.0f, -0.2f, "wall"},
      {"in the room's middle: the room", 3.0f, -2.0f, "room"},
      {"on a dimension line: the dimension", NAN, 0, "dimension"},
      {"outside everything: nothing", -3.0f, 3.0f, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Office o;
    o.PressAt(c.x, c.z);
    // The chain names the first selection it finds and does not check that the others are empty.
    const std::string kind = o.core.SelectedMarker ? "node"
                             : o.core.SelectedWall ? "wall"
                             : o.core.SelectedRoom ? "room"
                             : o.core.SelectedDimension ? "dimension"
                                                        : "none";
    EXPECT_EQ(kind, c.Kind);
  }
}

// The press takes what is drawn under a square around it (the window's
// 3 x 3 pixels; here of half side 0.05 m), not under a circle: its corners
// reach further, and a node marker is its drawn 8 cm square.
TEST(FloorEditorCore, ThePressSquareMeetsTheDrawnShapes) {
  {
    Office o;
    const struct {
      const char* Why;
      float d;
      const char* Kind;
    } cases[] = {
        {"the square's corner on the marker's corner", 0.085f, "node"},
        {"just beyond both", 0.095f, "wall"},
    };
    // The marker reaches 0.04 m from the node and the press square 0.05 m, so on the diagonal they
    // meet up to 0.09 per axis: 0.085 hits, 0.095 misses and falls on the wall. A circle of radius
    // 0.05 would already miss at 0.085, since the corners are then 0.045 * sqrt(2) = 0.064 m
    // apart.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Why);
      o.PressAt(0.12f + c.d, -0.12f + c.d);
      EXPECT_EQ(o.core.SelectedMarker ? "node" : o.core.SelectedWall ? "wall" : "none", std::string(c.Kind));
    }
  }
  TGLFloor floor;
  floor.AddWall({0, 0, 0}, {4, 0, -4});
  floor.RebuildWalls();
  TFloorEditorCore core{floor};
  TGLWall* w = floor.Walls()[0];
  // Off the wall's face square to it, at 45 degrees: the square reaches
  // 0.05 * sqrt(2) there.
  const struct {
    float Off;
    bool Picked;
  } cases[] = {{0.0f, true}, {0.065f, true}, {0.075f, false}};
  for (const auto& c : cases) {
    // n is the x and z share of a step along the wall's normal, half the thickness plus Off long.
    // The square's corner reaches 0.0707 m in that direction, so 0.065 still touches the face and
    // 0.075 does not.
    const float n = std::sqrt(0.5f) * (w->thickness / 2 + c.Off);
    const TAffineVector p{2 + n, 0, -2 + n};
    core.SetCursor(p);
    core.Press(100, 100, p, 0.05f);
    // The same core is pressed again for each offset, so the last case also needs a press beside
    // the wall to drop the wall selected before.
    EXPECT_EQ(core.SelectedWall == w, c.Picked) << c.Off;
  }
}

TEST(FloorEditorCore, SelectionHighlightsAndClearingGivesTheColourBack) {
  Office o;
  TGLWall* w = o.floor.Walls()[1];
  // A copy of the colour, taken before the press changes it.
  const auto before = w->PlanDrawing->Diffuse;
  o.PressAt(3.0f, -4.36f);
  ASSERT_EQ(o.core.SelectedWall, w);
  EXPECT_FLOAT_EQ(w->PlanDrawing->Diffuse[0], 0.7f);
  EXPECT_TRUE(w->MarkStart);
  o.core.ClearSelection();
  EXPECT_EQ(w->PlanDrawing->Diffuse, before);
  EXPECT_FALSE(w->MarkStart);
}

TEST(FloorEditorCore, ADragStartsBeyondTenPixels) {
  // The cursor moves equally far in both runs and only the pixel distance differs: 10 is still a
  // click and leaves the node at 6.36, 11 is a drag and takes it to 7.0.
  for (int d : {10, 11}) {
    SCOPED_TRACE(d);
    Office o;
    o.core.GridSnap = false;
    o.PressAt(6.36f, -4.36f, 100, 100);
    ASSERT_NE(o.core.SelectedMarker, nullptr);
    const int node = o.core.NodeIndex;
    o.MoveTo(7.0f, -5.0f, 100 + d, 100);
    EXPECT_EQ(o.core.DragStarted(), d > 10);
    EXPECT_NEAR(o.floor.NodeList[node][0], d > 10 ? 7.0f : 6.36f, 1e-6);
  }
}

TEST(FloorEditorCore, MovingANodeUpdatesWallsRoomsAndDimensionsAsOneStep) {
  Office o;
  o.core.GridSnap = false;
  TGLRoom* room = o.floor.RoomList()[0];
  const double area = room->UpdateArea();
  auto* dimB = dynamic_cast<TGLDimensionLine*>(o.floor.Dimensions->Children(1));
  // This is the dimension "b" on the wall between nodes 1 and 2, so moving node 2 changes its
  // length. While Text holds the letter, the label would stay the same and the comparison below
  // would prove nothing.
  dimB->Text.clear();  // the measured length, not the letter
  const std::string lengthBefore = dimB->Geometry().Label;
  TGLWall* top = o.floor.Walls()[1];  // node 1 to node 2
  const TAffineVector cornerBefore = top->FirstEnd;
  o.PressAt(6.36f, -4.36f);
  ASSERT_EQ(o.core.NodeIndex, 2);
  // Five moves in one press. The first is already 20 pixels away, so each of them moves the node,
  // and the last leaves it at 6.36 + 1.0 = 7.36. They must neither add up their offsets nor make a
  // step each.
  for (int step = 1; step <= 5; ++step) o.MoveTo(6.36f + 0.2f * step, -4.36f, 100 + 20 * step, 100);
  o.core.Release();
  EXPECT_NEAR(o.floor.NodeList[2][0], 7.36f, 1e-5);
  EXPECT_NE(top->FirstEnd, cornerBefore) << "the wall's corners follow the node";
  EXPECT_GT(room->UpdateArea(), area + 0.1) << "the room grows";
  EXPECT_NE(dimB->Geometry().Label, lengthBefore) << "the dimension measures anew";
  ASSERT_EQ(o.core.History().Transactions.size(), 1u) << "the whole drag is one step";
  o.core.UndoLast();
  // Undo must bring back the position from before the press, not that of the move before the last.
  EXPECT_NEAR(o.floor.NodeList[2][0], 6.36f, 1e-6);
  EXPECT_NEAR(o.floor.RoomList()[0]->UpdateArea(), area, 1e-4);
}

TEST(FloorEditorCore, AGridDragKeepsTheNodesOffset) {
  Office o;
  o.floor.NodeList.SetPoint(0, {0.13f, 0, -0.12f});  // 0.03 off the 0.1 grid
  o.PressAt(0.13f, -0.12f);
  ASSERT_EQ(o.core.NodeIndex, 0);
  // The cursor at 1.02 snaps to 1.0, and the node keeps its 0.03 beside the grid: 1.03. Without
  // the snap it would be 1.02, without the kept offset 1.0.
  o.MoveTo(1.02f, -0.12f, 200, 100);
  EXPECT_NEAR(o.floor.NodeList[0][0], 1.03f, 1e-5);
}

TEST(FloorEditorCore, AWallDragMovesBothNodes) {
  Office o;
  o.core.GridSnap = false;
  o.PressAt(3.0f, -4.36f);
  ASSERT_NE(o.core.SelectedWall, nullptr);
  // Only the vertical pixels change here, by 50, and that too must start the drag. The wall ends
  // in nodes 1 and 2, which both move 1 m in z.
  o.MoveTo(3.0f, -5.36f, 100, 150);
  o.core.Release();
  EXPECT_NEAR(o.floor.NodeList[1][2], -5.36f, 1e-5);
  EXPECT_NEAR(o.floor.NodeList[2][2], -5.36f, 1e-5);
  EXPECT_EQ(o.core.History().Transactions.size(), 1u);
}

TEST(FloorEditorCore, ArrowKeysStepAndEachPressIsItsOwnStep) {
  Office o;
  o.PressAt(0.12f, -0.12f);
  o.core.Release();
  const float x = o.floor.NodeList[0][0];
  // With true as the last argument the step is 0.01 m, with false 0.001 m. The two presses make
  // two entries, so one undo takes back the move in z and leaves the one in x.
  EXPECT_TRUE(o.core.ArrowKey(1, 0, true));
  EXPECT_NEAR(o.floor.NodeList[0][0], x + 0.01f, 1e-6);
  EXPECT_TRUE(o.core.ArrowKey(0, -1, false));
  EXPECT_NEAR(o.floor.NodeList[0][2], -0.121f, 1e-6);
  EXPECT_EQ(o.core.History().Transactions.size(), 2u);
  o.core.UndoLast();
  EXPECT_NEAR(o.floor.NodeList[0][2], -0.12f, 1e-6);
  EXPECT_NEAR(o.floor.NodeList[0][0], x + 0.01f, 1e-6);
  // A second core on the same floor, in inches: ten of its key steps are 0.00254 m, a tenth of an
  // inch.
  TFloorEditorCore inch(o.floor, true);
  EXPECT_FLOAT_EQ(inch.KeyStep * 10, 0.00254f);
}

TEST(FloorEditorCore, DeletingANodeTakesItsWallsAndTheirDimensionsInOneStep) {
  Office o;
  o.PressAt(0.12f, -0.12f);
  o.core.Release();
  o.core.DeleteSelected();
  // Node 0 ends walls 1 (with "a") and 4; "b" on wall 2 stays.
  EXPECT_EQ(o.floor.Walls().size(), 2u);
  EXPECT_EQ(o.floor.Dimensions->Count(), 1);
  EXPECT_FALSE(o.core.HasSelection());
  ASSERT_EQ(o.core.History().Transactions.size(), 1u);
  o.core.UndoLast();
  EXPECT_EQ(o.floor.Walls().size(), 4u);
  EXPECT_EQ(o.floor.Dimensions->Count(), 2);
  EXPECT_EQ(o.floor.NodeList.Count(), 4);
  for (int i = 0; i < o.floor.Dimensions->Count(); ++i) {
    auto* d = static_cast<TGLDimensionLine*>(o.floor.Dimensions->Children(i));
    ASSERT_NE(d->Object1, nullptr) << "the restored dimension measures a wall again";
    // The link must lead to a wall that stands in this floor again, not to one left outside it by
    // the delete.
    EXPECT_EQ(d->Object1->Parent(), &o.floor);
  }
}

TEST(FloorEditorCore, DeletingEachKind) {
  struct {
    const char* Why;
    float x, z;
    std::size_t Walls, Rooms;
    int Dims;
  } const cases[] = {
      {"a wall with its dimension", 0.12f, -2.0f, 3, 1, 1},
      {"a room", 3.0f, -2.0f, 4, 0, 2},
      {"a dimension", NAN, 0, 4, 1, 1},
  };
  // The counts are those left of 4 walls, 1 room and 2 dimensions. A wall takes its dimension
  // along but leaves the room; a room or a dimension goes alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Office o;
    o.PressAt(c.x, c.z);
    o.core.Release();
    o.core.DeleteSelected();
    EXPECT_EQ(o.floor.Walls().size(), c.Walls);
    EXPECT_EQ(o.floor.RoomList().size(), c.Rooms);
    EXPECT_EQ(o.floor.Dimensions->Count(), c.Dims);
    EXPECT_EQ(o.core.History().Transactions.size(), 1u);
  }
}

TEST(FloorEditorCore, StraighteningAsATable) {
  struct {
    const char* Why;
    TStraighten Dir;
    TAffineVector P1, P2, Want1, Want2;
  } const cases[] = {
      {"left: both at the smaller x", TStraighten::Links, {2, 0, 0}, {1, 0, -3}, {1, 0, 0}, {1, 0, -3}},
      {"left with x1 = x2: unchanged", TStraighten::Links, {1, 0, 0}, {1, 0, -3}, {1, 0, 0}, {1, 0, -3}},
      {"right with x1 = x2: unchanged", TStraighten::Rechts, {1, 0, 0}, {1, 0, -3}, {1, 0, 0}, {1, 0, -3}},
      {"right: both at the larger x", TStraighten::Rechts, {1, 0, 0}, {2, 0, -3}, {2, 0, 0}, {2, 0, -3}},
      {"up: both at the smaller z", TStraighten::Oben, {0, 0, -1}, {3, 0, -2}, {0, 0, -2}, {3, 0, -2}},
      {"down: both at the larger z", TStraighten::Unten, {0, 0, -1}, {3, 0, -2}, {0, 0, -1}, {3, 0, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TGLFloor f;
    TGLWall* w = f.AddWall(c.P1, c.P2);
    TFloorEditorCore core(f);
    // The wall is selected directly, without a press, so no highlight is involved; the selection
    // is taken out the same way at the end of the case.
    core.SelectedWall = w;
    core.Straighten(c.Dir);
    // Exact comparison works because a coordinate is taken over from the other node, not
    // calculated. Up in the plan is the smaller z: of -1 and -2 both nodes get -2.
    EXPECT_EQ(f.NodeList[w->point1], c.Want1);
    EXPECT_EQ(f.NodeList[w->point2], c.Want2);
    // Straighten by itself puts nothing into the history.
    EXPECT_TRUE(core.History().Transactions.empty());
    core.SelectedWall = nullptr;
  }
}

TEST(FloorEditorCore, AlignToGridIsOneStep) {
  Office o;
  // Set past the core, so it makes no undo step, and neither does the press without a drag: the
  // single entry below is the alignment's. Rounding goes to the nearest grid line, -0.17 to -0.2,
  // where cutting off would give -0.1.
  o.floor.NodeList.SetPoint(0, {0.13f, 0, -0.17f});
  o.PressAt(0.13f, -0.17f);
  o.core.Release();
  o.core.AlignToGrid();
  EXPECT_NEAR(o.floor.NodeList[0][0], 0.1f, 1e-6);
  EXPECT_NEAR(o.floor.NodeList[0][2], -0.2f, 1e-6);
  EXPECT_EQ(o.core.History().Transactions.size(), 1u);
}

TEST(FloorEditorCore, UndoNeverBringsBackAHighlight) {
  Office o;
  o.core.GridSnap = false;
  TGLNodeMarker* m = o.floor.FindNodeMarker(2);
  // Copied before the press. The drag begins while the marker is highlighted, so a state saved
  // with the colour in it would bring the highlight back on undo.
  const auto normal = m->Diffuse;
  o.PressAt(6.36f, -4.36f);
  o.MoveTo(7.0f, -4.36f, 150, 100);
  o.core.Release();
  o.core.UndoLast();
  // The marker is looked up anew, as the undo may have put another object in the place of m.
  EXPECT_EQ(o.floor.FindNodeMarker(2)->Diffuse, normal);
}

TEST(FloorEditorView, ZoomToBoxFillsNinetyNinePercentOfTheTighterAxis) {
  gl::TGLCamera cam;
  SetEditor2DCamera(cam);
  struct {
    int W, H;
    TAffineVector A, B;
    bool ByWidth;
  } const cases[] = {
      {1280, 800, {-0.5f, 0, 0.5f}, {10, 100, -8}, false},
      {400, 800, {0, 0, 0}, {4, 100, -4}, true},
      {1280, 400, {0, 0, 0}, {4, 100, -4}, false},
  };
  for (const auto& c : cases) {
    // Reset for each case, so that the zoom of the last one has no influence.
    SetEditor2DCamera(cam);
    ZoomToBox(cam, c.W, c.H, c.A, c.B);
    // The half width follows from the half height and the window's shape. A box of 4 x 4 m is
    // limited by the width in a 400 x 800 window and by the height in 1280 x 400.
    const float hh = cam.OrthoHalfHeight(), hw = hh * c.W / c.H;
    EXPECT_NEAR(cam.Position()[0], (c.A[0] + c.B[0]) / 2, 1e-5);
    EXPECT_NEAR(cam.Position()[2], (c.A[2] + c.B[2]) / 2, 1e-5);
    if (c.ByWidth) EXPECT_NEAR(0.99f * hw, std::abs(c.B[0] - c.A[0]) / 2, 1e-3);
    else EXPECT_NEAR(0.99f * hh, std::abs(c.B[2] - c.A[2]) / 2, 1e-3);
  }
}

TEST(FloorEditorView, HomeBoxAndWheel) {
  TGLFloor empty;
  TAffineVector a, b;
  HomeBox(empty, a, b);
  EXPECT_EQ(a, (TAffineVector{-0.5f, 0, 0.5f}));
  EXPECT_EQ(b, (TAffineVector{10, 100, -8}));
  Office o;
  HomeBox(o.floor, a, b);
  EXPECT_NEAR(a[0], -0.5f, 1e-4);
  // The outer faces are at 6.36 + 0.12 = 6.48 and -4.48; the box adds 0.5 m around them. An empty
  // floor gets the fixed box above.
  EXPECT_NEAR(b[0], 6.98f, 1e-4);
  EXPECT_NEAR(b[2], -4.98f, 1e-4);
  // One notch of 120 changes the scale by 8 percent. The two cases with 1200 run into the limits,
  // 15 above and 0.005 below.
  struct {
    float Scale;
    int Delta;
    float Want;
  } const wheel[] = {{1, 120, 1.08f}, {14.9f, 1200, 15}, {0.006f, -1200, 0.005f}, {1, -120, 0.92f}};
  for (const auto& w : wheel) EXPECT_NEAR(WheelScale(w.Scale, w.Delta), w.Want, 1e-5);
}

}  // namespace
}  // namespace kelmoria
