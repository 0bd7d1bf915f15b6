// Drawing walls in the floor editor as chains of clicks: where a chain
// starts (node, free wall end, on a wall, in the open), splitting walls,
// and every click that changes the floor as one step that undo takes
// back to the exact floor before it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <pugixml.hpp>

#include "FloorEditorCore.h"
#include "FloorWizard.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLFloorFiles.h"
#include "GLRoom.h"
#include "GLWall.h"
#include "GLWallDrawingHelper.h"
#include "GLWallElement.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// Two floors count as equal when this text is equal, so the tests compare what SaveFloorToXML
// writes and nothing beyond it.
std::string FloorXML(const TGLFloor& Floor) {
  pugi::xml_document doc;
  SaveFloorToXML(Floor, doc.append_child("XML"));
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

// A fresh floor with a core already in wall mode. The core is built on the floor, so the floor is
// declared first: members are made in this order and destroyed in reverse, and the core is gone
// before the floor it works on.
struct Drawing {
  TGLFloor floor;
  TFloorEditorCore core{floor};
  Drawing() {
    // Off, so that clicks at z 0.07 and 0.09 stay two different points; a 10 cm grid would move
    // both to 0.1.
    core.GridSnap = false;
    core.EnterWallMode(0.24f);
  }
  // The 6 x 4 m office of the wizard (axes at x 0.12 / 6.36, z -0.12 / -4.36).
  void Office() {
    // Both sizes are measured between the wall faces. With walls of 0.24 m the axes lie half a
    // wall further out on each side, 6 + 0.24 = 6.24 m apart, which is 0.12 to 6.36.
    TFloorWizardValues v;
    v.a = 4, v.b = 6;
    BuildFloorShape(floor, fsRechteckig, v);
    floor.RebuildWalls();
  }
  // The floors the snap cases start from: the office, one wall from
  // (0, 0) to (4, 0), or that wall and a second one from (4.1, 0) to (8, 0).
  enum Kind { OfficeFloor, OneWall, TwoFreeEnds };
  // The walls are added in a fixed order, so the tables can name them by index: 0 is the wall from
  // (0, 0), 1 the one from (4.1, 0). Their facing ends are 0.1 m apart, close enough for one click
  // to reach both.
  void Make(Kind K) {
    if (K == OfficeFloor) return Office();
    Wall({0, 0, 0}, {4, 0, 0});
    if (K == TwoFreeEnds) Wall({4.1f, 0, 0}, {8, 0, 0});
  }
  // Puts a wall on the floor past the core, so it leaves no step in the history and a test can
  // still expect an empty one. The rebuild comes after the thickness, so that the corners the
  // tests measure belong to it.
  TGLWall* Wall(const TAffineVector& A, const TAffineVector& B, float Thickness = 0.24f) {
    TGLWall* w = floor.AddWall(A, B);
    w->SetThickness(Thickness);
    floor.RebuildWalls();
    return w;
  }
  // The same order as in the editor's mouse move: WallMove works from the cursor that SetCursor
  // has just settled.
  void MoveTo(float x, float z, bool Ctrl = false) {
    core.SetCursor({x, 0, z});
    core.WallMove(Ctrl);
  }
  // True when the click changed the floor: a split or a built wall, but not a start in the open or
  // on a node. The 0.01 is how far around the cursor, in metres, WallClick looks for a wall.
  bool Click(float x, float z) {
    MoveTo(x, z);
    return core.WallClick(0.01f);
  }
};

// Compares x and z only; the plan lies in y = 0, and a difference in height would go unnoticed
// here.
void ExpectNear(const TAffineVector& A, const TAffineVector& B, float Eps = 1e-4f) {
  EXPECT_NEAR(A[0], B[0], Eps);
  EXPECT_NEAR(A[2], B[2], Eps);
}

// Each case is one click on a fresh floor. The first two bracket the node radius: the corner node
// is at (0.12, -0.12), so z = 0.07 is 0.19 m away and caught, z = 0.09 is 0.21 m away and not. At
// a free end the start moves off the axis by half the thickness, from (4, 0) to the face corner
// (4, 0.12).
TEST(WallDrawing, WhereTheFirstClickStartsTheChain) {
  constexpr auto Office = Drawing::OfficeFloor, OneWall = Drawing::OneWall, TwoFreeEnds = Drawing::TwoFreeEnds;
  struct {
    const char* Why;
    Drawing::Kind Kind;
    float x, z;
    TAffineVector Start;
    bool Centred;
    int StartWall;  // index among the floor's walls, -1 none
  } const cases[] = {
      {"0.19 m from a corner of two walls: centred on the node", Office, 0.12f, 0.07f, {0.12f, 0, -0.12f}, true, -1},
      {"0.21 m from it: at the cursor", Office, 0.12f, 0.09f, {0.12f, 0, 0.09f}, false, -1},
      {"at a free wall end: its face corner, not centred", OneWall, 4.05f, 0.1f, {4, 0, 0.12f}, false, 0},
      {"two nodes within the radius: the higher index decides", TwoFreeEnds, 4.06f, 0.0f, {4.1f, 0, -0.12f}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    d.Make(c.Kind);
    const std::string before = FloorXML(d.floor);
    EXPECT_FALSE(d.Click(c.x, c.z)) << "a start alone changes nothing";
    ASSERT_NE(d.core.Helper(), nullptr);
    ExpectNear(d.core.Helper()->StartPoint(), c.Start);
    EXPECT_EQ(d.core.Helper()->CentreMode, c.Centred);
    EXPECT_EQ(d.core.Helper()->StartWall, c.StartWall < 0 ? nullptr : d.floor.Walls()[static_cast<std::size_t>(c.StartWall)]);
    // A start that splits nothing must not give undo anything to take back.
    EXPECT_TRUE(d.core.History().Transactions.empty());
    EXPECT_EQ(FloorXML(d.floor), before);
  }
}

// floors[i] is the floor after i walls, with the empty one at 0. Three undos walk the list
// backwards and are compared with floors[2], floors[1] and floors[0].
TEST(WallDrawing, AChainIsOneStepPerWallAndUndoGivesBackEachFloor) {
  Drawing d;
  std::vector<std::string> floors{FloorXML(d.floor)};
  d.Click(0, 0);
  for (auto [x, z] : {std::pair{4.0f, 0.0f}, {4.0f, -3.0f}, {0.0f, -3.0f}}) {
    EXPECT_TRUE(d.Click(x, z));
    floors.push_back(FloorXML(d.floor));
  }
  ASSERT_EQ(d.floor.Walls().size(), 3u);
  // An open chain of three walls has four nodes; more would mean that a shared corner was made
  // twice.
  EXPECT_EQ(d.floor.NodeList.Count(), 4);
  // Each wall continues from the one before: they share their node.
  const auto w = d.floor.Walls();
  EXPECT_EQ(w[0]->point2, w[1]->point1);
  EXPECT_EQ(w[1]->point2, w[2]->point1);
  EXPECT_EQ(d.core.History().Transactions.size(), 3u);
  EXPECT_EQ(d.core.History().Transactions.back()->Name, "Wand einfügen");
  // i is unsigned and stops at 1, since i - 1 is the floor to compare with.
  for (std::size_t i = floors.size() - 1; i > 0; --i) {
    SCOPED_TRACE(i);
    d.core.UndoLast();
    EXPECT_EQ(FloorXML(d.floor), floors[i - 1]);
  }
  EXPECT_EQ(d.core.Helper(), nullptr) << "undo frees the helper";
  // The same clicks again give the same floor again.
  d.core.EnterWallMode(0.24f);
  // The undo freed the helper, so the chain needs its start click again before the three that
  // build.
  d.Click(0, 0);
  for (auto [x, z] : {std::pair{4.0f, 0.0f}, {4.0f, -3.0f}, {0.0f, -3.0f}}) d.Click(x, z);
  EXPECT_EQ(FloorXML(d.floor), floors.back());
}

// The start click splits the bottom wall and is a step of its own; the end click splits the top
// wall and adds the partition, both in one step. The saved texts office and started are what the
// two undos have to give back, in reverse order.
TEST(WallDrawing, APartitionSplitsBothWallsAndUndoTakesTheSplitsBack) {
  Drawing d;
  d.Office();
  // Found by its place, not by an index: both of its nodes lie on z = -0.12.
  TGLWall* bottom = nullptr;
  for (TGLWall* w : d.floor.Walls())
    if (std::abs(d.floor.NodeList[w->point1][2] + 0.12f) < 1e-4f && std::abs(d.floor.NodeList[w->point2][2] + 0.12f) < 1e-4f) bottom = w;
  ASSERT_NE(bottom, nullptr);
  // Uneven heights make the rule at a split visible: the halves meet at (2.4 + 2.8) / 2 = 2.6, not
  // at a height interpolated for x = 3, which is off the wall's middle at 3.24.
  bottom->heightp1 = 2.4f, bottom->heightp2 = 2.8f;
  auto* door = static_cast<TGLWallElement*>(bottom->AddChild(std::make_unique<TGLWallElement>(bottom)));
  door->Width = 1;
  // With 4.5 m on its left the 1 m door lies clear of the split to come at x = 3.
  door->SetAbstandLinks(4.5f);
  bottom->RefitElements();
  const TAffineVector doorAt = door->GetWallPosition();
  const std::string office = FloorXML(d.floor);
  const double area = d.floor.RoomList()[0]->UpdateArea();

  // Starting on the middle of a wall splits it at the foot of the click.
  EXPECT_TRUE(d.Click(3.0f, -0.05f));
  ExpectNear(d.core.Helper()->StartPoint(), {3.0f, 0, -0.12f});
  EXPECT_EQ(d.floor.Walls().size(), 5u);
  EXPECT_EQ(d.core.History().Transactions.size(), 1u) << "the split at the chain's start is undoable";
  const std::string started = FloorXML(d.floor);
  // Ending on the opposite wall splits it where both axes cross.
  EXPECT_TRUE(d.Click(3.1f, -4.3f));
  // Five walls before this click, one more from the split of the top wall and one for the
  // partition. The nodes are the four corners and the two split points.
  EXPECT_EQ(d.floor.Walls().size(), 7u);
  EXPECT_EQ(d.floor.NodeList.Count(), 6);
  const TGLWall* partition = d.floor.Walls().back();
  // From (3.0, -0.12) to the click at (3.1, -4.3) the line goes 4.18 m down for 0.1 m across.
  // Carried on to the far axis at -4.36 it goes 4.24 m down, which puts its end at x = 3.1014.
  ExpectNear(d.floor.NodeList[partition->point1], {3.0f, 0, -0.12f});
  // Not the foot of the click (3.1) but the crossing of the drawn line.
  ExpectNear(d.floor.NodeList[partition->point2], {3.0f + 0.1f * 4.24f / 4.18f, 0, -4.36f});
  // The halves of the bottom wall meet at the mean height; the door
  // stays where it was, now on the second half.
  TGLWall* left = nullptr;
  TGLWall* right = nullptr;
  // The half that ends in the partition's start is the left one, the half that begins there the
  // right one. The partition begins there too and has to be kept out.
  for (TGLWall* w : d.floor.Walls()) {
    if (w->point2 == partition->point1) left = w;
    if (w->point1 == partition->point1 && w != partition) right = w;
  }
  ASSERT_TRUE(left && right);
  EXPECT_FLOAT_EQ(left->heightp1, 2.4f);
  EXPECT_FLOAT_EQ(left->heightp2, 2.6f);
  EXPECT_FLOAT_EQ(right->heightp1, 2.6f);
  ASSERT_EQ(right->Elements().size(), 1u);
  EXPECT_TRUE(left->Elements().empty());
  ExpectNear(static_cast<TGLWallElement*>(right->Elements()[0])->GetWallPosition(), doorAt, 1e-3f);
  // The room runs through both new nodes and keeps its area.
  EXPECT_EQ(d.floor.RoomList()[0]->nodeindices.size(), 6u);
  EXPECT_NEAR(d.floor.RoomList()[0]->UpdateArea(), area, 1e-3);

  EXPECT_EQ(d.core.History().Transactions.size(), 2u);
  d.core.UndoLast();
  EXPECT_EQ(FloorXML(d.floor), started) << "undo takes the partition and the split of its end wall";
  d.core.UndoLast();
  EXPECT_EQ(FloorXML(d.floor), office) << "and then the split at its start";
}

// The second click at (2, 0) gives a wall without length. The chain starts over from that point
// with no wall to continue, hence the null StartWall. No step is recorded, so the single undo
// reaches the wall from (0, 0) to (2, 0).
TEST(WallDrawing, ASecondClickOnTheStartBuildsNothingAndUndoStillTakesThePreviousWall) {
  Drawing d;
  d.Click(0, 0);
  d.Click(2, 0);
  const std::string one = FloorXML(d.floor);
  EXPECT_FALSE(d.Click(2, 0));
  EXPECT_EQ(FloorXML(d.floor), one);
  EXPECT_EQ(d.core.History().Transactions.size(), 1u);
  ASSERT_NE(d.core.Helper(), nullptr) << "the chain goes on from the same point";
  EXPECT_EQ(d.core.Helper()->StartWall, nullptr);
  d.core.UndoLast();
  EXPECT_TRUE(d.floor.Walls().empty());
}

// The longer distance from the start decides and the other coordinate falls back to the start's:
// (1, -3) ends at (0, -3), since 3 is more than 1.
TEST(WallDrawing, CtrlKeepsTheLineHorizontalOrVertical) {
  struct {
    float x, z;
    TAffineVector End;
  } const cases[] = {
      {2, 2, {2, 0, 0}},   // a tie keeps z
      {2, 1, {2, 0, 0}},
      {1, -3, {0, 0, -3}},
  };
  for (const auto& c : cases) {
    Drawing d;
    d.Click(0, 0);
    d.MoveTo(c.x, c.z, true);
    ExpectNear(d.core.Helper()->GetEndPoint(), c.End);
  }
}

// The thickness is typed into the running helper, not into the core. Building the wall carries it
// on to the next helper, so both walls get 0.3 although the mode was entered with 0.24.
TEST(WallDrawing, ATypedThicknessCarriesOverAndLeavingTheModeBuildsNothing) {
  Drawing d;
  d.Click(0, 0);
  d.core.Helper()->Thickness = 0.3f;
  d.Click(3, 0);
  EXPECT_FLOAT_EQ(d.core.Helper()->Thickness, 0.3f);
  d.Click(3, 3);
  for (TGLWall* w : d.floor.Walls()) EXPECT_FLOAT_EQ(w->thickness, 0.3f);
  // A third wall is under way when the mode ends; it must not reach the floor.
  d.MoveTo(0, 3);
  d.core.EndWallMode();
  EXPECT_EQ(d.floor.Walls().size(), 2u);
  EXPECT_EQ(d.core.Helper(), nullptr);
  // While a wall is drawn its helper is a child of the floor, so one left behind would turn up in
  // this list.
  for (int i = 0; i < d.floor.Count(); ++i) EXPECT_EQ(dynamic_cast<TGLWallDrawingHelper*>(d.floor.Children(i)), nullptr);
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// CreateRoomAtCursor answers 1 for a room made, -1 for one already there and 0 where no closed
// loop surrounds the point. The widths come from the axes at 0.12, 3.0 and 6.36, less half a wall
// at each side: 0.24 to 2.88 is 2.64 m, 3.12 to 6.24 is 3.12 m.
TEST(RoomInsertion, AClickInsideAClosedLoopMakesItsRoomOnce) {
  Drawing d;
  d.Office();
  // The partition of the office into two rooms, the wizard's room taken
  // away; areas are measured between the wall faces.
  d.Click(3.0f, -0.05f);
  d.Click(3.0f, -4.3f);
  d.core.EndWallMode();
  // Removed directly and not through the core, so it adds no step of its own to the count taken
  // next.
  d.floor.Rooms->Remove(d.floor.RoomList()[0]);
  const std::size_t steps = d.core.History().Transactions.size();
  struct {
    const char* Why;
    float x, z;
    int Result;
    std::size_t Rooms;
    double Area;
  } const cases[] = {
      {"the left room", 1.0f, -2.0f, 1, 1, 2.64 * 4.0},
      {"the left room again: already there", 2.0f, -1.0f, -1, 1, 0},
      {"the right room", 5.0f, -2.0f, 1, 2, 3.12 * 4.0},
      {"outside the walls", -3.0f, 3.0f, 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Set directly, past the snapping of SetCursor. The cases share one floor and build on each
    // other: the second finds the room that the first made.
    d.core.CursorPoint = {c.x, 0, c.z};
    EXPECT_EQ(d.core.CreateRoomAtCursor(), c.Result);
    ASSERT_EQ(d.floor.RoomList().size(), c.Rooms);
    if (c.Result == 1) {
      EXPECT_NEAR(d.floor.RoomList().back()->UpdateArea(), c.Area, 1e-3);
      EXPECT_EQ(d.core.History().Transactions.back()->Name, "Raum anlegen");
    }
  }
  // Only the two rooms made are steps, so one undo takes the right room and leaves the left one.
  EXPECT_EQ(d.core.History().Transactions.size(), steps + 2);
  d.core.UndoLast();
  EXPECT_EQ(d.floor.RoomList().size(), 1u);
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// The bottom wall's outer corners are at (0, 0) and (6.48, 0), the 6 m room plus 0.24 m of wall at
// each side. A dimension on corners keeps their walls in Object1 and Object2; free points leave
// both null. Kind 1 with the flag set lets the span choose: 6.48 m across gives mode 0, about 2 m
// along z gives mode 1.
TEST(DimensionInsertion, TwoPressesMeasureCornersOrPointsAndTheSameCornerTwiceIsDropped) {
  struct {
    const char* Why;
    float x1, z1, x2, z2;
    bool Kept;
    bool OnWalls;
    int Mode;
  } const cases[] = {
      {"outer corners of the bottom wall", 0.001f, 0.002f, 6.479f, 0.001f, true, true, 0},
      {"free points, the second on the grid, steep: vertical", -2.0f, 2.0f, -2.03f, 4.04f, true, false, 1},
      {"the same corner twice: nothing", 0.001f, 0.002f, 0.002f, 0.001f, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    d.Office();
    d.core.GridSnap = true;
    // The fixture starts in wall mode, which is left before the dimension mode is entered.
    d.core.EndWallMode();
    d.core.EnterDimensionMode(1, true);
    const int before = d.floor.Dimensions->Count();
    const std::string floor = FloorXML(d.floor);
    d.core.DimensionMove({c.x1, 0, c.z1}, 0.02f);
    // The first press sets the start point and opens the step; the second closes the step, or
    // drops it when both presses caught the same corner.
    EXPECT_FALSE(d.core.DimensionClick());
    d.core.DimensionMove({c.x2, 0, c.z2}, 0.02f);
    EXPECT_EQ(d.core.DimensionClick(), c.Kept);
    EXPECT_EQ(d.floor.Dimensions->Count(), before + (c.Kept ? 1 : 0));
    EXPECT_FALSE(d.core.History().InTransaction());
    EXPECT_EQ(d.core.History().Transactions.size(), c.Kept ? 1u : 0u);
    if (!c.Kept) {
      EXPECT_EQ(FloorXML(d.floor), floor);
      continue;
    }
    auto* dim = static_cast<TGLDimensionLine*>(d.floor.Dimensions->Children(d.floor.Dimensions->Count() - 1));
    EXPECT_EQ(dim->Object1 != nullptr, c.OnWalls);
    EXPECT_EQ(dim->Object2 != nullptr, c.OnWalls);
    EXPECT_EQ(dim->Mode, c.Mode);
    if (!c.OnWalls) {
      ExpectNear(dim->V1, {c.x1, 0, c.z1});  // the first point is not on the grid
      ExpectNear(dim->V2, {-2.0f, 0, 4.0f});
    }
    d.core.UndoLast();
    EXPECT_EQ(FloorXML(d.floor), floor);
  }
}

// One press leaves a half-made dimension and an open transaction. Leaving the mode has to take
// back both, without recording a step.
TEST(DimensionInsertion, LeavingTheModeDropsAnUnfinishedDimensionWithItsStep) {
  Drawing d;
  d.core.EndWallMode();
  d.core.EnterDimensionMode(2, false);
  d.core.DimensionMove({0, 0, 0}, 0.02f);
  d.core.DimensionClick();
  ASSERT_TRUE(d.core.History().InTransaction());
  d.core.FlipDimension();
  EXPECT_FLOAT_EQ(d.core.DimensionInProgress->Distance, -0.5f);
  d.core.EndDimensionMode();
  EXPECT_EQ(d.floor.Dimensions->Count(), 0);
  EXPECT_FALSE(d.core.History().InTransaction());
  EXPECT_TRUE(d.core.History().Transactions.empty());
}

}  // namespace
}  // namespace kelmoria

// The steps of a click in the wall mode one by one: the node snap (free
// wall end or junction), the wall snap with its split, building the
// helper's wall and starting the next one.
namespace kelmoria {
namespace {

// Gives -1 for a wall that is not on the floor, the tables' mark for none.
int IndexOf(const TGLFloor& Floor, const TGLWall* W) {
  const auto walls = Floor.Walls();
  for (std::size_t i = 0; i < walls.size(); ++i)
    if (walls[i] == W) return static_cast<int>(i);
  return -1;
}

// Runs WallSnapToNode alone. Without a helper it settles the next wall's start, in the click and
// in PreviousWall; with one it settles the end of the wall being drawn, in the helper, and
// PreviousWall stays null. The corner numbers show in the cases: a wall's end 2 gives corner 2 at
// (4, 0.12), its end 1 gives corner 3 at (0, -0.12).
TEST(WallClickSteps, NodeSnap) {
  constexpr auto Office = Drawing::OfficeFloor, OneWall = Drawing::OneWall, TwoFreeEnds = Drawing::TwoFreeEnds;
  const std::optional<TAffineVector> open;
  struct {
    const char* Why;
    Drawing::Kind Kind;
    std::optional<TAffineVector> DrawingFrom;  // a helper drawing from there
    float x, z;
    bool Found, Centred;
    TAffineVector Cursor;  // where the next wall starts
    int PreviousWall, StartWallEnd, StartCorner;
    int EndWall, EndWallEnd;  // the helper's, -1: none
    std::optional<TAffineVector> HelperEnd;
  } const cases[] = {
      {"a chain starting at a wall's free end: its first face corner", OneWall, open, 4.05f, 0.1f, true, false,
       {4, 0, 0.12f}, 0, 2, 2, -1, 0, {}},
      {"a chain starting at a wall's free start: its second face corner", OneWall, open, -0.05f, 0.0f, true, false,
       {0, 0, -0.12f}, 0, 1, 3, -1, 0, {}},
      {"a chain starting at a junction: centred on the node", Office, open, 0.12f, 0.07f, true, true,
       {0.12f, 0, -0.12f}, -1, 1, 1, -1, 0, {}},
      {"two nodes within the radius: the higher index decides", TwoFreeEnds, open, 4.06f, 0.0f, true, false,
       {4.1f, 0, -0.12f}, 1, 1, 3, -1, 0, {}},
      {"no node within the radius", Office, open, 0.12f, 0.09f, false, false, {0.12f, 0, 0.09f}, -1, 1, 1, -1, 0, {}},
      {"drawing to a free end: the helper ends at its face corner", OneWall, TAffineVector{4, 0, 3}, 4.05f, 0.1f, true,
       true, {4.05f, 0, 0.1f}, -1, 1, 1, 0, 2, TAffineVector{4, 0, 0.12f}},
      {"drawing to a free start: at the start's face corner", OneWall, TAffineVector{0, 0, 3}, 0.05f, 0.1f, true, true,
       {0.05f, 0, 0.1f}, -1, 1, 1, 0, 1, std::nullopt},
      {"drawing to a junction: the helper ends on the node", Office, TAffineVector{3, 0, -2}, 0.12f, -0.1f, true,
       true, {0.12f, 0, -0.12f}, -1, 1, 1, 0, 1, TAffineVector{0.12f, 0, -0.12f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    d.Make(c.Kind);
    // These start points are further from the nodes than the node radius, so the click begins a
    // helper without a snap.
    if (c.DrawingFrom) d.Click((*c.DrawingFrom)[0], (*c.DrawingFrom)[2]);
    d.MoveTo(c.x, c.z);
    TFloorEditorCore::TWallClick click;
    click.Cursor = d.core.CursorPoint;
    d.core.WallSnapToNode(click);
    EXPECT_EQ(click.Found, c.Found);
    EXPECT_EQ(click.Centred, c.Centred);
    ExpectNear(click.Cursor, c.Cursor);
    EXPECT_EQ(IndexOf(d.floor, d.core.PreviousWall), c.PreviousWall);
    EXPECT_EQ(click.StartWallEnd, c.StartWallEnd);
    EXPECT_EQ(click.StartCorner, c.StartCorner);
    EXPECT_FALSE(click.Changed) << "a snap to a node changes nothing";
    if (!c.DrawingFrom) continue;
    EXPECT_EQ(IndexOf(d.floor, d.core.Helper()->EndWall), c.EndWall);
    EXPECT_EQ(d.core.Helper()->EndWallEnd, c.EndWallEnd);
    if (c.HelperEnd) ExpectNear(d.core.Helper()->GetEndPoint(), *c.HelperEnd);
  }
}

// KeepEnd turns false when the click settled on the wall, by a split or at one of its nodes, and
// stays true when there was nothing to settle on. From (3, -2) through (3.1, -4.3) the line goes
// 2.3 m down for 0.1 m across; the axis is 2.36 m down, so the split is at x = 3.1026.
TEST(WallClickSteps, WallSnapSplitsTheWallWhereTheNewOneMeetsIt) {
  const std::optional<TAffineVector> open;
  struct {
    const char* Why;
    std::optional<TAffineVector> DrawingFrom;
    float x, z;
    bool AfterPrevious;  // the wall under the click is the previous wall
    bool Changed;
    std::size_t Walls;
    TAffineVector Cursor;
    bool Centred, KeepEnd;
    bool EndsOnFirstHalf;
  } const cases[] = {
      {"a chain's start on a wall: split at the foot of the click", open, 3.0f, -0.05f, false, true, 5,
       {3.0f, 0, -0.12f}, true, false, false},
      {"drawing across a wall: split where both axes cross, ending on the first half", TAffineVector{3, 0, -2}, 3.1f,
       -4.3f, false, true, 5, {3.0f + 0.1f * 2.36f / 2.3f, 0, -4.36f}, true, false, true},
      {"at the wall's own node: nothing split", open, 0.12f, -0.05f, false, false, 4, {0.12f, 0, -0.12f}, true,
       false, false},
      {"the previous wall is never split", open, 3.0f, -0.05f, true, false, 4, {3.0f, 0, -0.05f}, false, true, false},
      {"no wall under the click", open, 3.0f, -2.0f, false, false, 4, {3.0f, 0, -2.0f}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    d.Office();
    if (c.DrawingFrom) {
      d.Click((*c.DrawingFrom)[0], (*c.DrawingFrom)[2]);
      d.core.Helper()->CentreMode = true;  // the drawn line is the axis
    }
    d.MoveTo(c.x, c.z);
    if (c.AfterPrevious) {
      // The pick gives the drawn parts under the cursor, and a wall is the parent of its plan
      // drawing, so the search looks one level up.
      for (auto* o : d.core.PickAt(d.core.CursorPoint, 0.01f))
        if (auto* w = o->Parent() ? dynamic_cast<TGLWall*>(o->Parent()) : nullptr) d.core.PreviousWall = w;
      ASSERT_NE(d.core.PreviousWall, nullptr);
    }
    TFloorEditorCore::TWallClick click;
    click.Cursor = d.core.CursorPoint;
    d.core.WallSnapToWall(click, 0.01f);
    EXPECT_EQ(click.Changed, c.Changed);
    EXPECT_EQ(d.floor.Walls().size(), c.Walls);
    ExpectNear(click.Cursor, c.Cursor);
    EXPECT_EQ(click.Centred, c.Centred);
    EXPECT_EQ(click.KeepEnd, c.KeepEnd);
    if (!c.DrawingFrom) continue;
    // The helper holds the first half by its end 2, which is the node the split made.
    const TGLWall* end = d.core.Helper()->EndWall;
    ASSERT_EQ(end != nullptr, c.EndsOnFirstHalf);
    if (end) {
      EXPECT_EQ(d.core.Helper()->EndWallEnd, 2);
      ExpectNear(d.floor.NodeList[end->point2], c.Cursor);
    }
  }
}

// WallBuild turns the helper into a wall and readies the click for the next one. Where that starts
// depends on how this wall ended: at its end in the open, on the node at a junction, at the split
// point after a split.
TEST(WallClickSteps, BuildingTheHelpersWall) {
  enum Start { Open, OnAJunction };
  struct {
    const char* Why;
    Start From;
    float x1, z1, x2, z2;
    bool SnapEnd;  // the end snapped to a node first
    bool KeepEnd;
    bool Built;
    std::optional<TAffineVector> Cursor;  // nullopt: the new wall's first end corner
    int StartWallEnd, StartCorner;
  } const cases[] = {
      {"in the open: the next wall starts at its end", Open, 1, -1, 3, -1, false, true, true, TAffineVector{3, 0, -1},
       2, 2},
      {"no length: nothing built, the chain starts over", Open, 2, -2, 2, -2, false, true, false,
       TAffineVector{2, 0, -2}, 1, 1},
      {"from a junction: the next starts at the new wall's first end corner", OnAJunction, 0.12f, -0.1f, 3, -2, false,
       true, true, std::nullopt, 2, 2},
      {"to a junction: the next starts on its node", Open, 3, -2, 0.12f, -0.1f, true, true, true,
       TAffineVector{0.12f, 0, -0.12f}, 2, 2},
      {"ended on a split: the next starts at the split point", Open, 3, -2, 3, -3, false, false, true,
       TAffineVector{3, 0, -3}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    d.Office();
    d.Click(c.x1, c.z1);
    ASSERT_EQ(d.core.Helper()->CentreMode, c.From == OnAJunction);
    d.core.Helper()->Thickness = 0.3f;
    d.MoveTo(c.x2, c.z2);
    TFloorEditorCore::TWallClick click;
    click.Cursor = d.core.CursorPoint;
    click.KeepEnd = c.KeepEnd;
    // Side and Centred are set beforehand, so that a wall without length can show them cleared.
    click.Side = true;
    click.Centred = true;
    if (c.SnapEnd) d.core.WallSnapToNode(click);
    const std::size_t walls = d.floor.Walls().size();
    d.core.WallBuild(click);
    EXPECT_EQ(d.core.Helper(), nullptr) << "built or not, the helper is gone";
    EXPECT_EQ(click.Changed, c.Built);
    ASSERT_EQ(d.floor.Walls().size(), walls + (c.Built ? 1 : 0));
    EXPECT_EQ(d.core.PreviousWall, c.Built ? d.floor.Walls().back() : nullptr);
    ExpectNear(click.Cursor, c.Cursor ? *c.Cursor : d.floor.Walls().back()->FirstEnd);
    EXPECT_EQ(click.StartWallEnd, c.StartWallEnd);
    EXPECT_EQ(click.StartCorner, c.StartCorner);
    if (c.Built) {
      EXPECT_FLOAT_EQ(d.core.WallThickness, 0.3f) << "a typed thickness carries over";
    } else {
      EXPECT_FALSE(click.Centred);
      EXPECT_FALSE(click.Side);
    }
  }
}

// Side puts the body on the other side of the drawn line, unless the start is centred on a node.
// When the chain continues from a wall, the other side also means that wall's other face, so
// corner 2 becomes 4; in the open corner 1 stays.
TEST(WallClickSteps, TheNextWallStartsWhereTheClickSettled) {
  struct {
    const char* Why;
    bool Centred, Side, AfterWall;
    int StartWallEnd, StartCorner;
    bool BodyOnFirstSide;
    int Corner;  // the helper's start corner
  } const cases[] = {
      {"a chain's first wall in the open", false, false, false, 1, 1, false, 1},
      {"in the open, the body on the other side", false, true, false, 1, 1, true, 1},
      {"centred on a node: the side does not apply", true, true, false, 1, 1, false, 1},
      {"continuing from the wall built", false, false, true, 2, 2, false, 2},
      {"continuing with the body on the other side: the other face's corner", false, true, true, 2, 2, true, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    Drawing d;
    // PreviousWall makes the start a continuation; the helper takes it over as its StartWall.
    if (c.AfterWall) d.core.PreviousWall = d.Wall({0, 0, 0}, {2, 0, 0});
    TGLWallDrawingHelper* shown = nullptr;
    std::string status;
    d.core.ShowHelper = [&](TGLWallDrawingHelper* h) { shown = h; };
    d.core.SetStatus = [&](const std::string& s) { status = s; };
    d.core.WallThickness = 0.3f;
    TFloorEditorCore::TWallClick click;
    click.Cursor = {2, 0, 0};
    click.Centred = c.Centred;
    click.Side = c.Side;
    click.StartWallEnd = c.StartWallEnd;
    click.StartCorner = c.StartCorner;
    d.core.WallStartNext(click);
    TGLWallDrawingHelper* h = d.core.Helper();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Parent(), &d.floor);
    EXPECT_EQ(shown, h);
    EXPECT_EQ(status, "Wandausrichtung über mittlere Maustaste änderbar");
    ExpectNear(d.core.CursorPoint, click.Cursor);
    EXPECT_FLOAT_EQ(h->Thickness, 0.3f);
    EXPECT_EQ(h->CentreMode, c.Centred);
    EXPECT_EQ(h->BodyOnFirstSide, c.BodyOnFirstSide);
    EXPECT_EQ(h->StartWall, d.core.PreviousWall);
    EXPECT_EQ(h->StartWallEnd, c.StartWallEnd);
    EXPECT_EQ(h->StartCorner, c.Corner);
    ExpectNear(h->StartPoint(), click.Cursor);  // the start is the cursor the click settled
  }
}

}  // namespace
}  // namespace kelmoria
