// Room finding on floor plans: the best-first search from the first node
// of the wall nearest to the click, which loop it closes around the click,
// in which winding, and what it leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "GLFloor.h"
#include "RoomSearch.h"

namespace kelmoria {
namespace {

// A plan drawn as wall segments; equal points share a node.
struct TPlan {
  std::vector<std::pair<std::pair<float, float>, std::pair<float, float>>> Walls;
  TRaumsuche Search() const {
    TRaumsuche s;
    std::map<std::pair<float, float>, int> ids;
    auto node = [&](std::pair<float, float> p) {
      auto [it, added] = ids.emplace(p, static_cast<int>(s.NodeX.size()));
      if (added) {
        s.NodeX.push_back(p.first);
        s.NodeZ.push_back(p.second);
      }
      return it->second;
    };
    for (const auto& [a, b] : Walls) {
      s.WallStarts.push_back(node(a));
      s.WallEnds.push_back(node(b));
    }
    s.NodeY.assign(s.NodeX.size(), 0);
    return s;
  }
  // Set up as the floor editor does: the start is the first node of the
  // wall nearest to the click (the first wall wins a tie).
  std::unique_ptr<TRaumsuche> At(float X, float Z) const {
    auto s = std::make_unique<TRaumsuche>(Search());
    s->PointX = X, s->PointZ = Z;
    float best = 0;
    for (std::size_t i = 0; i < Walls.size(); ++i) {
      const auto [a, b] = Walls[i];
      const float dx = b.first - a.first, dz = b.second - a.second, l2 = dx * dx + dz * dz;
      const float t = l2 > 0 ? std::clamp(((X - a.first) * dx + (Z - a.second) * dz) / l2, 0.0f, 1.0f) : 0.0f;
      const float d = std::hypot(a.first + t * dx - X, a.second + t * dz - Z);
      if (i == 0 || d < best) best = d, s->StartNode->Index = s->WallStarts[i];
    }
    return s;
  }
  TPlan& Rect(float x, float z, float w, float d) {
    Walls.push_back({{x, z}, {x + w, z}});
    Walls.push_back({{x + w, z}, {x + w, z + d}});
    Walls.push_back({{x + w, z + d}, {x, z + d}});
    Walls.push_back({{x, z + d}, {x, z}});
    return *this;
  }
  // A closed loop through the points.
  TPlan& Loop(std::vector<std::pair<float, float>> Points) {
    for (std::size_t i = 0; i < Points.size(); ++i) Walls.push_back({Points[i], Points[(i + 1) % Points.size()]});
    return *this;
  }
  TPlan& Wall(float x1, float z1, float x2, float z2) {
    Walls.push_back({{x1, z1}, {x2, z2}});
    return *this;
  }
};

using TPoints = std::vector<std::pair<float, float>>;

// The path's nodes as points, in order.
TPoints PathPoints(const TRaumsuche& s, const std::vector<int>& Path) {
  TPoints c;
  for (int i : Path) c.emplace_back(s.NodeX[static_cast<std::size_t>(i)], s.NodeZ[static_cast<std::size_t>(i)]);
  return c;
}

// Runs the search; the loop found (empty for none). The result goes with
// the procedure.
std::vector<int> Find(TRaumsuche& s, bool* Goal = nullptr) {
  std::vector<int> path;
  {
    TBestFirstSearch run(s);
    run.Run();
    if (s.ResultNode) path = s.ResultNode->Path;
    if (Goal) *Goal = s.ResultNode && s.ResultNode->Goal;
  }
  EXPECT_EQ(s.ResultNode, nullptr);
  return path;
}

TEST(RoomSearch, FindsTheLoopThroughTheStartAroundTheClick) {
  struct Case {
    const char* name;
    TPlan plan;
    float x, z;
    TPoints corners;  // sorted; empty: no room
  };
  const Case cases[] = {
      {"one room", TPlan().Rect(0, 0, 4, 3), 1, 1, {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"outside every loop", TPlan().Rect(0, 0, 4, 3), 5, 1, {}},
      {"left of a shared wall", TPlan().Rect(0, 0, 4, 3).Rect(4, 0, 2, 3), 1, 1, {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"right of a shared wall", TPlan().Rect(0, 0, 4, 3).Rect(4, 0, 2, 3), 5, 1, {{4, 0}, {4, 3}, {6, 0}, {6, 3}}},
      {"neighbour splits the wall",
       TPlan().Loop({{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}).Wall(4, 0, 6, 0).Wall(6, 0, 6, 2).Wall(6, 2, 4, 2), 1, 1,
       {{0, 0}, {0, 4}, {4, 0}, {4, 2}, {4, 4}}},
      {"inside the inner room", TPlan().Rect(0, 0, 10, 10).Rect(4, 4, 2, 2), 5, 5, {{4, 4}, {4, 6}, {6, 4}, {6, 6}}},
      {"outer room, click near its own wall", TPlan().Rect(0, 0, 10, 10).Rect(4, 4, 2, 2), 1, 1,
       {{0, 0}, {0, 10}, {10, 0}, {10, 10}}},
      // The start lies on the inner room, and no loop through it encloses
      // the click: no room, and never the outer one.
      {"outer room, click near the inner room's wall", TPlan().Rect(0, 0, 10, 10).Rect(4, 4, 2, 2), 3.8f, 5, {}},
      {"dangling walls inside and outside", TPlan().Rect(0, 0, 4, 3).Wall(0, 0, 2, 1).Wall(2, 1, 2, 2).Wall(4, 3, 6, 5), 3, 0.5f,
       {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"L-shaped room", TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 4, 2).Wall(4, 2, 2, 2).Wall(2, 2, 2, 4).Wall(2, 4, 0, 4).Wall(0, 4, 0, 0),
       3, 1, {{0, 0}, {0, 4}, {2, 2}, {2, 4}, {4, 0}, {4, 2}}},
      {"open chain", TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 4, 3).Wall(4, 3, 0, 3), 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = c.plan.At(c.x, c.z);
    bool goal = false;
    const std::vector<int> loop = Find(*s, &goal);
    TPoints corners = PathPoints(*s, loop);
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ(corners, c.corners);
    EXPECT_EQ(goal, !loop.empty());
    if (!loop.empty()) EXPECT_EQ(loop.back(), s->StartIndex()) << "the loop ends with its start";
  }
}

TEST(RoomSearch, TheCostsChooseTheWinding) {
  // From (0, 0) the first step to the nearer corner is cheaper, but the
  // loop that goes out to the farther one first closes at a lower cost.
  struct {
    const char* why;
    TPlan plan;
    TPoints path;
  } const cases[] = {
      {"wide room", TPlan().Rect(0, 0, 4, 3), {{4, 0}, {4, 3}, {0, 3}, {0, 0}}},
      {"deep room", TPlan().Rect(0, 0, 3, 4), {{0, 4}, {3, 4}, {3, 0}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto s = c.plan.At(0.5f, 0.4f);
    ASSERT_EQ(PathPoints(*s, {s->StartIndex()}), (TPoints{{0, 0}}));
    EXPECT_EQ(PathPoints(*s, Find(*s)), c.path);
  }
}

TEST(RoomSearch, TriangleEndsWithTheStartCorner) {
  const TPlan plan = TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 0, 3).Wall(0, 3, 0, 0);
  for (int start = 0; start < 3; ++start) {
    TRaumsuche s = plan.Search();
    s.PointX = 1, s.PointZ = 1;
    s.StartNode->Index = start;
    const std::vector<int> loop = Find(s);
    ASSERT_EQ(loop.size(), 3u);
    EXPECT_EQ(loop.back(), start);
    EXPECT_NEAR(LoopArea(loop, s.NodeX, s.NodeZ), 6, 1e-6);
  }
}

TEST(RoomSearch, NodesAndTheirCosts) {
  TRaumsuche s = TPlan().Rect(0, 0, 4, 3).Search();
  s.PointX = 1, s.PointZ = 1;
  s.StartNode->Index = 0;
  // The start node costs nothing and is never the goal.
  EXPECT_EQ(s.Evaluate(s.StartNode.get()), 0);
  EXPECT_EQ(s.StartNode->G, 0);
  EXPECT_FALSE(s.GoalTest(s.StartNode.get()));
  // Its successors: both neighbours, never straight back to the start.
  auto next = s.Successors(s.StartNode.get());
  ASSERT_EQ(next.size(), 2u);
  for (auto& c : next) {
    EXPECT_EQ(c->Depth, 1);
    EXPECT_EQ(c->Path, std::vector<int>{c->Index});
    EXPECT_TRUE(s.Successors(c.get()).size() == 1u) << "the way back to the start is closed for two steps";
  }
  // (4, 0): g = (4 m x 1000 + 0) / 2; a straight path spans no area.
  EXPECT_EQ(s.Evaluate(next[0].get()), 2000);
  // Two steps on to (4, 3): g = (5000 + 2000) / 2, still no area.
  auto second = s.Successors(next[0].get());
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(s.Evaluate(second[0].get()), 3500);
  // Then (0, 3): the triangle's 6 m² weigh on g = (3000 + 3500) / 2.
  auto third = s.Successors(second[0].get());
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(s.Evaluate(third[0].get()), 6 * 3250 + 3250);
  EXPECT_EQ(third[0]->F, 22750) << "f is computed once";
  // And back to the start, which closes the loop around the click.
  auto back = s.Successors(third[0].get());
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->Index, 0);
  EXPECT_TRUE(s.GoalTest(back[0].get()));
  s.PointX = 9;
  back[0]->Goal = false;
  EXPECT_FALSE(s.GoalTest(back[0].get())) << "a loop that misses the click is no goal";
}

TEST(RoomSearch, BadWallsAreLeftOut) {
  // A wall to a node that does not exist, one of zero length and a
  // doubled wall neither break the search nor become part of a room.
  TPlan plan = TPlan().Rect(0, 0, 4, 3);
  auto s = plan.At(2, 1);
  s->WallStarts.push_back(0), s->WallEnds.push_back(99);
  s->WallStarts.push_back(-1), s->WallEnds.push_back(2);
  s->WallStarts.push_back(1), s->WallEnds.push_back(1);
  s->WallStarts.push_back(s->WallStarts[0]), s->WallEnds.push_back(s->WallEnds[0]);
  const std::vector<int> loop = Find(*s);
  EXPECT_EQ(loop.size(), 4u);
  EXPECT_NEAR(LoopArea(loop, s->NodeX, s->NodeZ), 12, 1e-6);
}

TEST(RoomSearch, RoomsOfAGridFromTheNearestWall) {
  // 6 x 4 rooms of 3 x 2 m, each clicked near its lower wall.
  TPlan plan;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) plan.Rect(static_cast<float>(i) * 3, static_cast<float>(j) * 2, 3, 2);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) {
      auto s = plan.At(static_cast<float>(i) * 3 + 1.2f, static_cast<float>(j) * 2 + 0.3f);
      const std::vector<int> loop = Find(*s);
      ASSERT_EQ(loop.size(), 4u) << i << "," << j;
      EXPECT_NEAR(LoopArea(loop, s->NodeX, s->NodeZ), 6, 1e-6);
      TPoints c = PathPoints(*s, loop);
      EXPECT_EQ(*std::min_element(c.begin(), c.end()), (std::pair<float, float>{static_cast<float>(i) * 3, static_cast<float>(j) * 2}));
    }
}

TEST(RoomSearch, ReadsTheFloorsWalls) {
  TGLFloor floor;
  const gl::TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, -3}, {0, 0, -3}};
  for (int i = 0; i < 4; ++i) floor.AddWall(p[i], p[(i + 1) % 4]);
  floor.AddWall({4, 0, 0}, {8, 0, 0});
  TRaumsuche s;
  s.SetFloor(floor);
  EXPECT_EQ(s.WallStarts.size(), 5u);
  s.PointX = 1;
  s.PointZ = -1;
  s.StartNode->Index = 0;
  const std::vector<int> loop = Find(s);
  ASSERT_EQ(loop.size(), 4u);
  EXPECT_EQ(loop.back(), 0);
  EXPECT_NEAR(LoopArea(loop, s.NodeX, s.NodeZ), 12, 1e-6);
}

}  // namespace
}  // namespace kelmoria
