// The drawing blocks: outlines and surfaces of rectangles, circles, arcs,
// polygons and prisms, and the cap filler on concave and self-crossing
// outlines (area by the odd rule, facing by the normal asked for).
#include <gtest/gtest.h>

#include <cmath>

#include "GLBlockBuilders.h"
#include "GLObjects.h"

namespace kelmoria {
namespace {

using namespace gl;

// The first line child in child order counts as the outline. Throwing turns a missing outline into
// a failed test instead of a null dereference; the returned reference stays owned by the block.
TGLLinesEx& Outline(TGLBlock& b) {
  for (int i = 0; i < b.Count(); ++i)
    if (auto* l = dynamic_cast<TGLLinesEx*>(b.Children(i))) return *l;
  throw std::runtime_error("no outline");
}

// Null is a valid answer here, unlike in Outline: the bare rectangle relies on it to show that no
// surface was built.
TGLFreeForm* Surface(TGLBlock& b) {
  for (int i = 0; i < b.Count(); ++i)
    if (auto* f = dynamic_cast<TGLFreeForm*>(b.Children(i))) return f;
  return nullptr;
}

void ExpectPoint(const TAffineVector& p, float x, float y, float z = 0) {
  EXPECT_NEAR(p[0], x, 1e-5f);
  EXPECT_NEAR(p[1], y, 1e-5f);
  EXPECT_NEAR(p[2], z, 1e-5f);
}

// Signed area in x-y of every triangle, summed (+ counter-clockwise).
double SignedArea(const TMeshObject& m) {
  // Triangles facing opposite ways cancel, so a two-sided surface sums to 0 while a one-sided cap
  // gives its full area with the sign of its facing. z plays no part.
  double a = 0;
  for (const auto& fg : m.FaceGroups)
    for (std::size_t t = 0; t + 2 < fg->VertexIndices.size(); t += 3) {
      const auto& p = m.Vertices[static_cast<std::size_t>(fg->VertexIndices[t])];
      const auto& q = m.Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 1])];
      const auto& r = m.Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 2])];
      a += ((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])) / 2.0;
    }
  return a;
}

bool InsideOdd(const std::vector<TAffineVector>& poly, double x, double y) {
  bool in = false;
  // j starts at the last corner, so the closing edge is tested without the first point being
  // repeated at the end.
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto &a = poly[i], &b = poly[j];
    // A ray runs towards +x and every edge it crosses flips the result. Comparing both ends with
    // the same > skips horizontal edges before the division, where b[1] - a[1] would be 0, and
    // keeps a corner shared by two edges from being counted inconsistently.
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
  }
  return in;
}

// Area of the outline by the odd rule, sampled on a fine grid.
double OddArea(const std::vector<TAffineVector>& poly, double lo, double hi) {
  const int n = 600;
  // With the limits -2.1 and 2.1 used below a cell is 4.2 / 600 = 0.007 wide. Cells count by their
  // centre, so the area is an approximation.
  const double step = (hi - lo) / n;
  int count = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (InsideOdd(poly, lo + (i + 0.5) * step, lo + (j + 0.5) * step)) ++count;
  return count * step * step;
}

TEST(BlockBuilders, RectangleOutlineRaisedOverItsTwoSidedSurface) {
  TGLBlock b;
  BuildRectangleBlock(b, true, 2, 1);
  auto& l = Outline(b);
  ASSERT_EQ(l.Nodes.size(), 5u);
  // A width of 2 and a height of 1 centred on the origin put the corners at 1 and 0.5 either way;
  // the fifth node repeats the first to close the outline.
  const float expected[5][2] = {{1, 0.5f}, {-1, 0.5f}, {-1, -0.5f}, {1, -0.5f}, {1, 0.5f}};
  for (std::size_t i = 0; i < 5; ++i) ExpectPoint(l.Nodes[i].Point, expected[i][0], expected[i][1]);
  EXPECT_FLOAT_EQ(l.Position()[2], 0.0005f);
  EXPECT_EQ(l.NodesAspect, TLineNodesAspect::lnaInvisible);
  EXPECT_EQ(l.LineColor, (TVector{0, 0, 0, 1}));
  TGLFreeForm* f = Surface(b);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(b.IndexOfChild(f), 0) << "the surface comes before the outline";
  const auto& m = *f->MeshObjects[0];
  // 12 indices are four triangles: two for the upper side and two for the lower.
  EXPECT_EQ(m.FaceGroups[0]->VertexIndices.size(), 12u);
  EXPECT_NEAR(SignedArea(m), 0, 1e-5) << "one side up, one side down";
  // bones: 0 at x = -1, 1 at x = +1
  for (std::size_t i = 0; i < m.Vertices.size(); ++i) EXPECT_EQ(m.VerticesBonesWeights[i][0].BoneID, m.Vertices[i][0] > 0 ? 1 : 0);

  TGLBlock bare;
  BuildRectangleBlock(bare, false, 2, 1);
  EXPECT_EQ(bare.Count(), 1);
  EXPECT_EQ(Surface(bare), nullptr);
}

TEST(BlockBuilders, RoundShapesTakeTheirSegmentsByRadiusAndArcsRunClockwise) {
  const struct {
    float radius;
    std::size_t segments;
  } circles[] = {{0.25f, 16}, {0.3f, 24}, {0.6f, 32}, {1.5f, 48}, {3, 64}};
  for (const auto& c : circles) {
    TGLBlock b;
    BuildCircleBlock(b, true, c.radius);
    auto& l = Outline(b);
    ASSERT_EQ(l.Nodes.size(), c.segments + 1) << c.radius;
    ExpectPoint(l.Nodes.back().Point, c.radius, 0);  // closes at its start
    // Every segment has one triangle per side: 16 segments give 16 * 2 * 3 = 96 indices.
    EXPECT_EQ(Surface(b)->MeshObjects[0]->FaceGroups[0]->VertexIndices.size(), c.segments * 6);
  }
  const struct {
    // Both arcs start at angle 0 and take 16 steps in the negative direction: a sweep of 90 ends
    // at 90 - 360 = -270 in steps of -16.875 degrees, a sweep of -90 ends at -90 in steps of
    // -5.625.
    float sweep, endAngle, firstStep;
  } arcs[] = {{90, -270, -270.0f / 16}, {-90, -90, -90.0f / 16}};
  for (const auto& a : arcs) {
    TGLBlock b;
    BuildArcBlock(b, false, a.sweep, 0.2f);
    auto& l = Outline(b);
    ASSERT_EQ(l.Nodes.size(), 17u);
    ExpectPoint(l.Nodes[0].Point, 0.2f, 0);
    const float r1 = a.firstStep * 0.017453292f, r = a.endAngle * 0.017453292f;
    // The end point is the same for 90 and -270 degrees, so the first step is what shows the
    // direction.
    ExpectPoint(l.Nodes[1].Point, 0.2f * std::cos(r1), 0.2f * std::sin(r1));
    ExpectPoint(l.Nodes.back().Point, 0.2f * std::cos(r), 0.2f * std::sin(r));
  }
}

TEST(BlockBuilders, PolygonClosesItsOutlineWithoutTouchingTheList) {
  std::vector<TAffineVector> open{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  std::vector<TAffineVector> closed = open;
  closed.push_back(open.front());
  // Three corners make four nodes in both cases: the open list gains a closing node, the closed
  // one must not gain a fifth.
  for (const std::vector<TAffineVector>* list : {&open, &closed}) {
    TGLBlock b;
    const auto copy = *list;
    BuildPolylineBlock(b, *list, true);
    EXPECT_EQ(Outline(b).Nodes.size(), 4u);
    EXPECT_EQ(*list, copy);
    const auto& m = *Surface(b)->MeshObjects[0];
    EXPECT_EQ(m.FaceGroups.size(), 1u) << "merged into the first";
    EXPECT_NEAR(std::fabs(SignedArea(m)), 0, 1e-5);  // both sides
  }
}

TEST(BlockBuilders, ExtrusionClosesTheCallersListAndSharesItsNodes) {
  std::vector<TAffineVector> square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  TGLBlock b;
  BuildExtrusionBlock(b, square, true, 2);
  // Unlike BuildPolylineBlock, this builder appends the first point to the caller's own vector, so
  // 4 points become 5; code that goes on using the list has to expect the repeat.
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(square.back(), square.front());
  auto& l = Outline(b);
  EXPECT_EQ(l.SplineMode, TLineSplineMode::lsmSegments);
  EXPECT_EQ(l.LineWidth, 2);
  EXPECT_EQ(l.Position()[2], 0);
  // Two indices describe one segment, so 13 segments give 26 indices. They point into 8 nodes, the
  // 4 corners at two heights, with no extra node for the repeated closing point.
  EXPECT_EQ(l.NodeIndices.size(), (8u + 5u) * 2);
  EXPECT_EQ(l.Nodes.size(), 8u);
  float zmin = 9, zmax = -9;
  for (const auto& n : l.Nodes) zmin = std::min(zmin, n.Point[2]), zmax = std::max(zmax, n.Point[2]);
  // The prism reaches as far below the plane of its outline as above it: from -1 to 1.
  EXPECT_FLOAT_EQ(zmin, -1);
  EXPECT_FLOAT_EQ(zmax, 1);
  const auto& m = *Surface(b)->MeshObjects[0];
  EXPECT_EQ(m.FaceGroups.size(), 1u);
  // 4 walls of 4 triangles, and 4 caps of 2 triangles each
  EXPECT_EQ(m.FaceGroups[0]->VertexIndices.size(), (16u + 8u) * 3);
}

TEST(BlockBuilders, CapFillerCoversTheOddRuleAreaFacingTheNormal) {
  const auto star = [](int points, int step, float r) {
    std::vector<TAffineVector> s;
    for (int i = 0; i < points; ++i) {
      // Taking every step-th point of the circle makes the outline cross itself: 5 points with
      // step 2 lie at 0, 144, 288, 72 and 216 degrees.
      const double a = 2 * M_PI * i * step / points;
      s.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0.5f});
    }
    return s;
  };
  std::vector<TAffineVector> lshape{{0, 0, 0.5f}, {2, 0, 0.5f}, {2, 1, 0.5f}, {1, 1, 0.5f}, {1, 2, 0.5f}, {0, 2, 0.5f}};
  // The same L with an area of 3, wound the other way, so that the facing cannot be taken from the
  // order of the points.
  std::vector<TAffineVector> clockwise(lshape.rbegin(), lshape.rend());
  const struct {
    const char* name;
    std::vector<TAffineVector> outline;
  } cases[] = {
      {"concave L", lshape},
      {"clockwise L", clockwise},
      {"pentagram", star(5, 2, 1)},
      // 7 corners and 14 crossings: more new vertices than outline points
      {"seven-pointed star", star(7, 3, 1)},
  };
  for (const auto& c : cases) {
    const double expected = OddArea(c.outline, -2.1, 2.1);
    for (const bool down : {false, true}) {
      TMeshObject m;
      PolygonCapFill(m, c.outline, {0, 0, down ? -1.0f : 1.0f});
      const double area = SignedArea(m);
      // One percent allows for the sampling in OddArea; for the L that is about 0.03 of 3.
      EXPECT_NEAR(std::fabs(area), expected, expected * 0.01) << c.name;
      EXPECT_EQ(area > 0, !down) << c.name << ": faces the normal";
      // Vertices added where edges cross have to stay in the plane of the outline as well.
      for (const auto& v : m.Vertices) EXPECT_FLOAT_EQ(v[2], 0.5f);
      for (const auto& n : m.Normals) EXPECT_EQ(n[2], down ? -1.0f : 1.0f);
    }
  }
}

}  // namespace
}  // namespace kelmoria
