/*
 * Draws single entities into a target that counts instead of rendering, then compares how many
 * segments and triangles arrive. The first test runs a table of entities through AddToGL with a
 * scale; its expected numbers pin how finely curves are split and how degenerate shapes end. The
 * second checks coordinates, which needs the segments TCounting stores beside its counters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "DXF_structs.h"

namespace kelmoria {
namespace {

// Storage stops at 100 segments while the counter runs on, so seg.back() is the true last segment
// only for shapes of at most 100.
struct TCounting : TDXFGLTarget {
  int segments = 0, triangles = 0, inserts = 0;
  std::vector<std::pair<Point3D, Point3D>> seg;
  void AddSegment(const Point3D& a, const Point3D& b) override {
    ++segments;
    if (seg.size() < 100) seg.push_back({a, b});
  }
  void AddTriangle(const Point3D&, const Point3D&, const Point3D&) override { ++triangles; }
  void AddInsert(Insert_&, double) override { ++inserts; }
};

TEST(DxfToGL, WhatEachEntityContributes) {
  const Point3D up{0, 0, 1}, o{0, 0, 0};
  const auto quad = std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // Curves are split by their scaled radius: radius 100 at 0.001 gives the 20 segments of radius
  // 0.1 at scale 1.
  struct {
    const char* why;
    std::function<std::unique_ptr<DXF_Entity>()> make;
    double scale;
    int segments, triangles;
  } cases[] = {
      {"circle of radius 0.02", [&] { return std::make_unique<Circle_>(up, o, 0.02, 1); }, 1, 8, 0},
      {"circle of radius 1", [&] { return std::make_unique<Circle_>(up, o, 1, 1); }, 1, 48, 0},
      {"circle of radius 0.1", [&] { return std::make_unique<Circle_>(up, o, 0.1, 1); }, 1, 20, 0},
      {"circle of radius 100 at 1:1000", [&] { return std::make_unique<Circle_>(up, o, 100, 1); }, 0.001, 20, 0},
      {"arc 0 to 90 of radius 1", [&] { return std::make_unique<Arc_>(up, o, 1, 0, 90, 1); }, 1, 40, 0},
      {"arc 0 to 90 of radius 0.1", [&] { return std::make_unique<Arc_>(up, o, 0.1, 0, 90, 1); }, 1, 6, 0},
      {"arc 350 to 10 spans 20 degrees", [&] { return std::make_unique<Arc_>(up, o, 1, 350, 10, 1); }, 1, 24, 0},
      // Equal angles used to give a step of 0 and a walk without end.
      {"arc with equal angles is a full circle", [&] { return std::make_unique<Arc_>(up, o, 1, 45, 45, 1); }, 1, 48, 0},
      {"arc with equal angles, tiny", [&] { return std::make_unique<Arc_>(up, o, 1e-9, 0, 0, 1); }, 1, 6, 0},
      {"arc with an angle that is no number", [&] { return std::make_unique<Arc_>(up, o, 1, 0, std::nan(""), 1); }, 1, 0, 0},
      {"3DFACE of four corners", [&] { return std::make_unique<Face3D_>(quad, 1, true); }, 1, 4, 4},
      {"SOLID of four corners with thickness 2", [&] { return std::make_unique<Solid_>(up, quad, 1, 2); }, 1, 12, 24},
      {"polygon mesh with one row gives lines only",
       [&] { return std::make_unique<Polygon_mesh_>(1, 3, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, 1); }, 1, 2, 0},
      {"polygon mesh of 2 x 2", [&] { return std::make_unique<Polygon_mesh_>(2, 2, quad, 0, 1); }, 1, 4, 4},
      {"polyface with a corner outside its vertices",
       [&] {
         TPolyfaceRecord ok, bad;
         ok.index = {0, 1, 2, 3};
         // The quad has vertices 0 to 3, so 99 points outside it; this record must not be read
         // past the list.
         bad.index = {0, 1, 99, -1};
         return std::make_unique<Polyface_mesh_>(quad, std::vector<TPolyfaceRecord>{ok, bad}, 1);
       },
       1, 1, 2},
      {"text gives nothing", [&] { return std::make_unique<Text_>(up, o, o, "x", 1, 1, 0); }, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TCounting t;
    c.make()->AddToGL(t, c.scale);
    EXPECT_EQ(t.segments, c.segments);
    EXPECT_EQ(t.triangles, c.triangles);
  }
}

TEST(DxfToGL, ArcSegmentsFollowTheCircle) {
  TCounting t;
  Arc_ arc({0, 0, 1}, {1, 2, 3}, 1, 0, 90, 1);
  arc.AddToGL(t, 2);
  // The scale of 2 raises the count from the 40 of the same arc at scale 1. ASSERT is needed
  // because front() and back() below must not run on an empty vector.
  ASSERT_EQ(t.segments, 48);  // radius 2 after scaling
  EXPECT_NEAR(t.seg.front().first.x, 4, 1e-9);  // centre (2, 4, 6) + radius 2
  // The arc ends at 90 degrees, straight above the scaled centre in y: (2, 4 + 2, 6).
  EXPECT_NEAR(t.seg.back().second.x, 2, 1e-9);
  EXPECT_NEAR(t.seg.back().second.y, 6, 1e-9);
  EXPECT_NEAR(t.seg.back().second.z, 6, 1e-9);
}

}  // namespace
}  // namespace kelmoria
