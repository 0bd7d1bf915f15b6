// Room finding on floor plans: which loop of walls encloses a click,
// its area, and that dangling and connecting walls stay out of it.
#include <gtest/gtest.h>

#include <algorithm>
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

// The loop's corners as points, for comparing without node numbers.
std::vector<std::pair<float, float>> Corners(const TRaumsuche& s) {
  std::vector<std::pair<float, float>> c;
  for (int i : s.Result) c.emplace_back(s.NodeX[static_cast<std::size_t>(i)], s.NodeZ[static_cast<std::size_t>(i)]);
  std::sort(c.begin(), c.end());
  return c;
}

TEST(RoomSearch, FindsTheEnclosingLoopOnFloorPlans) {
  using P = std::vector<std::pair<float, float>>;
  struct Case {
    const char* name;
    TPlan plan;
    float x, z;
    bool found;
    double area;
    P corners;
  };
  const Case cases[] = {
      {"one room", TPlan().Rect(0, 0, 4, 3), 1, 1, true, 12, {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"outside every loop", TPlan().Rect(0, 0, 4, 3), 5, 1, false, 0, {}},
      {"left of a shared wall", TPlan().Rect(0, 0, 4, 3).Rect(4, 0, 2, 3), 1, 1, true, 12, {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"right of a shared wall", TPlan().Rect(0, 0, 4, 3).Rect(4, 0, 2, 3), 5, 1, true, 6, {{4, 0}, {4, 3}, {6, 0}, {6, 3}}},
      // A shared wall split by a node of the neighbour: the left room has five corners.
      {"neighbour splits the wall", TPlan().Loop({{0, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}}).Wall(4, 0, 6, 0).Wall(6, 0, 6, 2).Wall(6, 2, 4, 2),
       1, 1, true, 16, {{0, 0}, {0, 4}, {4, 0}, {4, 2}, {4, 4}}},
      {"inside the inner room", TPlan().Rect(0, 0, 10, 10).Rect(4, 4, 2, 2), 5, 5, true, 4, {{4, 4}, {4, 6}, {6, 4}, {6, 6}}},
      {"between inner and outer room", TPlan().Rect(0, 0, 10, 10).Rect(4, 4, 2, 2), 1, 1, true, 100,
       {{0, 0}, {0, 10}, {10, 0}, {10, 10}}},
      {"dangling walls inside and outside", TPlan().Rect(0, 0, 4, 3).Wall(0, 0, 2, 1).Wall(2, 1, 2, 2).Wall(4, 3, 6, 5), 3, 0.5f,
       true, 12, {{0, 0}, {0, 3}, {4, 0}, {4, 3}}},
      {"rooms joined by a corridor wall", TPlan().Loop({{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}).Loop({{5, 0}, {7, 0}, {7, 2}, {5, 2}, {5, 1}}).Wall(2, 1, 5, 1), 6, 1, true, 4,
       {{5, 0}, {5, 1}, {5, 2}, {7, 0}, {7, 2}}},
      {"corridor wall is no room", TPlan().Loop({{0, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}).Loop({{5, 0}, {7, 0}, {7, 2}, {5, 2}, {5, 1}}).Wall(2, 1, 5, 1), 3, 1, false, 0, {}},
      {"rooms touching at a corner", TPlan().Rect(0, 0, 2, 2).Rect(2, 2, 2, 2), 3, 3, true, 4, {{2, 2}, {2, 4}, {4, 2}, {4, 4}}},
      {"L-shaped room", TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 4, 2).Wall(4, 2, 2, 2).Wall(2, 2, 2, 4).Wall(2, 4, 0, 4).Wall(0, 4, 0, 0),
       3, 1, true, 12, {{0, 0}, {0, 4}, {2, 2}, {2, 4}, {4, 0}, {4, 2}}},
      {"open chain", TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 4, 3).Wall(4, 3, 0, 3), 1, 1, false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRaumsuche s = c.plan.Search();
    s.PointX = c.x;
    s.PointZ = c.z;
    ASSERT_EQ(s.Run(), c.found);
    EXPECT_NEAR(s.ResultArea, c.area, 1e-6);
    EXPECT_EQ(Corners(s), c.corners);
  }
}

TEST(RoomSearch, TriangleEndsWithTheStartCorner) {
  TRaumsuche s = TPlan().Wall(0, 0, 4, 0).Wall(4, 0, 0, 3).Wall(0, 3, 0, 0).Search();
  s.PointX = 1;
  s.PointZ = 1;
  for (int start = 0; start < 3; ++start) {
    s.StartIndex = start;
    ASSERT_TRUE(s.Run());
    ASSERT_EQ(s.Result.size(), 3u);
    EXPECT_EQ(s.Result.back(), start);
    EXPECT_NEAR(s.ResultArea, 6, 1e-6);
  }
}

TEST(RoomSearch, EveryRoomOfAGridOf200) {
  // 20 x 10 rooms of 3 x 2 m.
  TPlan plan;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) plan.Rect(static_cast<float>(i) * 3, static_cast<float>(j) * 2, 3, 2);
  TRaumsuche s = plan.Search();
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 20; ++i) {
      s.PointX = static_cast<float>(i) * 3 + 1.5f;
      s.PointZ = static_cast<float>(j) * 2 + 1;
      ASSERT_TRUE(s.Run()) << i << "," << j;
      EXPECT_NEAR(s.ResultArea, 6, 1e-6);
      const std::pair<float, float> low{static_cast<float>(i) * 3, static_cast<float>(j) * 2};
      EXPECT_EQ(Corners(s).front(), low);
      EXPECT_EQ(s.Result.size(), 4u);
    }
}

TEST(RoomSearch, BadWallsAreLeftOut) {
  // A wall to a node that does not exist, one of zero length and a
  // doubled wall neither break the walk nor become part of a room.
  TRaumsuche s = TPlan().Rect(0, 0, 4, 3).Search();
  s.WallStarts.push_back(0), s.WallEnds.push_back(99);
  s.WallStarts.push_back(-1), s.WallEnds.push_back(2);
  s.WallStarts.push_back(1), s.WallEnds.push_back(1);
  s.WallStarts.push_back(s.WallStarts[0]), s.WallEnds.push_back(s.WallEnds[0]);
  s.PointX = 2;
  s.PointZ = 1;
  ASSERT_TRUE(s.Run());
  EXPECT_NEAR(s.ResultArea, 12, 1e-6);
  EXPECT_EQ(s.Result.size(), 4u);
}

TEST(RoomSearch, ReadsTheFloorsWalls) {
  TGLFloor floor;
  const gl::TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, -3}, {0, 0, -3}};
  for (int i = 0; i < 4; ++i) floor.AddWall(p[i], p[(i + 1) % 4]);
  floor.AddWall({4, 0, 0}, {8, 0, 0});
  TRaumsuche s;
  s.SetFloor(floor);
  s.PointX = 1;
  s.PointZ = -1;
  s.StartIndex = 0;
  ASSERT_TRUE(s.Run());
  EXPECT_EQ(s.Result, (std::vector<int>{1, 2, 3, 0}));
  EXPECT_NEAR(s.ResultArea, 12, 1e-6);
}

}  // namespace
}  // namespace kelmoria
