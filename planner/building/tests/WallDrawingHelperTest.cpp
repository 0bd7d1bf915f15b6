// The wall drawing helper: the axis of the wall on the drawn line, typed
// values that stay while the mouse moves, and how the new wall joins the
// walls it starts from and ends at.
#include <gtest/gtest.h>

#include "BuildingTestSupport.h"
#include "GLFloor.h"
#include "GLWallDrawingHelper.h"

namespace kelmoria {
namespace {

using namespace gl;
using testing_support::Near;

TEST(WallDrawingHelper, AxisOnTheDrawnLine) {
  const struct {
    const char* name;
    bool firstSide, centre;
    float z;
  } cases[] = {{"body on the second side", false, false, -0.12f}, {"body on the first side", true, false, 0.12f}, {"centred", false, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGLWallDrawingHelper h;
    h.Thickness = 0.24f;
    h.BodyOnFirstSide = c.firstSide;
    h.CentreMode = c.centre;
    h.SetStartPoint({0, 0, 0});
    h.SetEndPoint({3, 0, 0});
    EXPECT_TRUE(Near(h.GetAxisStart(), {0, 0, c.z}));
    EXPECT_TRUE(Near(h.GetAxisEnd(), {3, 0, c.z}));
    TGLFloor floor;
    TGLWall* w = h.CreateWall(floor);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Near(floor.NodeList[w->point1], {0, 0, c.z}));
    EXPECT_TRUE(Near(floor.NodeList[w->point2], {3, 0, c.z}));
    EXPECT_FLOAT_EQ(w->thickness, 0.24f);
  }
}

TEST(WallDrawingHelper, TypedValuesStayWhileTheMouseMoves) {
  TGLWallDrawingHelper h;
  h.SetStartPoint({1, 0, 1});
  h.SetLength(2.5f);
  h.SetEndPoint({1, 0, 5});  // straight along +z: angle -90
  EXPECT_FLOAT_EQ(h.Length(), 2.5f);
  EXPECT_NEAR(h.GetAngle(), -90, 1e-4);
  EXPECT_TRUE(Near(h.GetEndPoint(), {1, 0, 3.5f}, 1e-4f));

  TGLWallDrawingHelper a;
  a.SetAngle(90);
  a.SetEndPoint({3, 0, -4});
  EXPECT_FLOAT_EQ(a.Length(), 5);
  EXPECT_TRUE(Near(a.GetEndPoint(), {0, 0, -5}, 1e-4f));

  TGLWallDrawingHelper d;
  d.SetStartPoint({2, 0, 0});
  d.SetEndPoint({5, 0, 0});
  d.SetDeltaX(1);
  d.SetEndPoint({7, 0, 3});
  EXPECT_NEAR(d.GetEndPoint()[0], 3, 1e-4);
  EXPECT_NEAR(d.GetDeltaX(), 1, 1e-4);
  EXPECT_NEAR(d.GetDeltaZ(), 3, 1e-4);
}

TEST(WallDrawingHelper, NoWallOnTheSameWallOrTooShort) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWallDrawingHelper same;
  same.StartWall = same.EndWall = w;
  same.SetEndPoint({1, 0, 1});
  EXPECT_EQ(same.CreateWall(floor), nullptr);
  TGLWallDrawingHelper shortLine;
  shortLine.CentreMode = true;
  shortLine.SetEndPoint({0.0005f, 0, 0});
  EXPECT_EQ(shortLine.CreateWall(floor), nullptr);
  EXPECT_EQ(floor.Walls().size(), 1u);
}

TEST(WallDrawingHelper, EndingAtTheFreeEndOfAnotherWall) {
  const struct {
    const char* name;
    TAffineVector other;  // the other wall's far node; its free end is (4, 0, -1) or near
    TAffineVector freeEnd;
    TAffineVector node;  // where the free end is afterwards
    TAffineVector wallEnd;
  } cases[] = {
      // At 90 degrees the free end moves to the crossing of the two axes.
      {"square corner", {4, 0, -3}, {4, 0, -1}, {4, 0, 0}, {4, 0, 0}},
      // Nearly straight on, the node stays and the wall ends as drawn.
      {"170 degrees", {0, 0, 0.7f}, {4, 0, 0}, {4, 0, 0}, {3.9f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGLFloor floor;
    TGLWall* other = floor.AddWall(c.other, c.freeEnd);
    const int n = other->point2;
    TGLWallDrawingHelper h;
    h.CentreMode = true;
    h.EndWall = other;
    h.EndWallEnd = 2;
    h.SetEndPoint({3.9f, 0, 0});
    TGLWall* w = h.CreateWall(floor);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Near(floor.NodeList[n], c.node, 1e-4f));
    EXPECT_TRUE(Near(floor.NodeList[w->point2], c.wallEnd, 1e-4f));
  }
}

TEST(WallDrawingHelper, StartNodeMovesOnlyWhenItIsAFreeEnd) {
  // Continuing from the end (4, 0, 0) of the wall along x, drawn along +z
  // from (5, 0, 1): the axis runs at x = 5.12 and crosses z = 0 there.
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared node" : "free end");
    TGLFloor floor;
    TGLWall* start = floor.AddWall({0, 0, 0}, {4, 0, 0});
    TGLWall* other = shared ? floor.AddWall({4, 0, 0}, {4, 0, -3}) : nullptr;
    const int n = start->point2;
    TGLWallDrawingHelper h;
    h.Thickness = 0.24f;
    h.StartWall = start;
    h.StartWallEnd = 2;
    h.SetStartPoint({5, 0, 1});
    h.SetEndPoint({5, 0, 4});
    TGLWall* w = h.CreateWall(floor);
    ASSERT_NE(w, nullptr);
    const TAffineVector expected = shared ? TAffineVector{4, 0, 0} : TAffineVector{5.12f, 0, 0};
    EXPECT_TRUE(Near(floor.NodeList[n], expected, 1e-4f));
    EXPECT_EQ(w->point1, n);
    if (other) {
      EXPECT_TRUE(Near(floor.NodeList[other->point2], {4, 0, -3}));
      EXPECT_EQ(other->point1, n);
    }
  }
}

}  // namespace
}  // namespace kelmoria
