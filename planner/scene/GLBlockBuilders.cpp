/*
 * Fills a drawing block with an optional triangle mesh and then a black outline, in that child
 * order. Rectangles and round shapes write their corners straight into one face group, tied to one
 * of two bones, while free polygons and prisms have their flat faces cut into triangles by
 * PolygonCapFill. That function appends a face group with each call that finds an area, so its
 * callers merge the groups before they map texture coordinates. Nothing is kept between calls; the
 * results live in the block alone.
 */
#include "GLBlockBuilders.h"

#include <algorithm>
#include <cmath>

#include "GLPrimitives.h"
#include "MeshUtils.h"
#include "PlannerGeometry.h"

namespace kelmoria {

using namespace gl;

namespace {
constexpr float DegToRad = 0.017453292f;

TGLLinesEx& NewOutline(TGLBlock& Block, bool Raised = true) {
  auto* l = Block.AddNewChild<TGLLinesEx>();
  l->NodesAspect = TLineNodesAspect::lnaInvisible;
  l->LineColor = {0, 0, 0, 1};
  l->LineWidth = 1;
  l->SplineMode = TLineSplineMode::lsmLines;
  if (Raised) l->SetPosition(0, 0, 0.0005f);
  return *l;
}

// Borrowed pointers into a form that is already a child of the block.
struct TSurface {
  TGLFreeForm* form;
  TMeshObject* mesh;
  TFGVertexNormalTexIndexList* group;
};

TSurface NewSurface(TGLBlock& Block) {
  auto* ff = Block.AddNewChild<TGLFreeForm>();
  auto* mo = ff->AddMeshObject();
  mo->Mode = TMeshObjectMode::momFaceGroups;
  auto* fg = mo->AddFaceGroup();
  fg->Mode = TFaceGroupMeshMode::fgmmTriangles;
  return {ff, mo, fg};
}

// One corner of a skinned triangle: vertex, normal and texture index alike.
void Skinned(TSurface& s, int Bone, const TAffineVector& V, const TAffineVector& N) {
  const int i = FindOrAddSkinnedVertex(*s.mesh, Bone, V, N);
  s.group->VertexIndices.push_back(i);
  s.group->NormalIndices.push_back(i);
  s.group->TexCoordIndices.push_back(i);
}

int RoundSegments(float Radius) { return SegmentsForSize(Radius, 16); }

// Expects neighbouring rim points in order and makes two triangles for each step, one per normal,
// so the disc has a lower and an upper face. Rim corners go to bone 0, the centre to bone 1. A rim
// of one point gives nothing.
void FanAroundCentre(TSurface& s, const std::vector<TAffineVector>& rim) {
  const TAffineVector centre{0, 0, 0}, down{0, 0, -1}, up{0, 0, 1};
  for (std::size_t k = 1; k < rim.size(); ++k) {
    Skinned(s, 0, rim[k - 1], down), Skinned(s, 0, rim[k], down), Skinned(s, 1, centre, down);
    Skinned(s, 0, rim[k], up), Skinned(s, 0, rim[k - 1], up), Skinned(s, 1, centre, up);
  }
}

// Exact comparison without tolerance: an end point that is off by rounding counts as a different
// point.
bool SamePoint(const TAffineVector& a, const TAffineVector& b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }
}  // namespace

namespace {
// With ends at 0.5 either side of the origin, the x and y lines are 1 long and the diagonal spans
// 1 along both axes.
void UnitLine(TGLBlock& Block, const TAffineVector& a, const TAffineVector& b) {
  auto& l = NewOutline(Block);
  l.AddNode(a);
  l.AddNode(b);
}
}  // namespace

void BuildLineXBlock(TGLBlock& Block) { UnitLine(Block, {-0.5f, 0, 0}, {0.5f, 0, 0}); }
void BuildLineYBlock(TGLBlock& Block) { UnitLine(Block, {0, -0.5f, 0}, {0, 0.5f, 0}); }
void BuildDiagonalLineBlock(TGLBlock& Block) { UnitLine(Block, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}); }

void BuildRectangleBlock(TGLBlock& Block, bool WithSurface, float Width, float Depth) {
  const float hw = Width / 2, hd = Depth / 2;
  if (WithSurface) {
    TSurface s = NewSurface(Block);
    const auto tri = [&](const TAffineVector& n, std::initializer_list<TAffineVector> corners) {
      // The right-hand corners go to bone 1, the left-hand ones to bone 0. Comparing floats with
      // == holds here because the corners carry hw itself, not a recomputed value.
      for (const auto& c : corners) Skinned(s, c[0] == hw ? 1 : 0, c, n);
    };
    tri({0, 0, 1}, {{-hw, -hd, 0}, {-hw, hd, 0}, {hw, hd, 0}});
    tri({0, 0, 1}, {{-hw, -hd, 0}, {hw, hd, 0}, {hw, -hd, 0}});
    tri({0, 0, -1}, {{hw, hd, 0}, {-hw, hd, 0}, {-hw, -hd, 0}});
    tri({0, 0, -1}, {{hw, -hd, 0}, {hw, hd, 0}, {-hw, -hd, 0}});
    BoxMapTexCoords(*s.mesh);
  }
  auto& l = NewOutline(Block);
  // The first corner is repeated as fifth node to close the line.
  for (const TAffineVector& p : {TAffineVector{hw, hd, 0}, {-hw, hd, 0}, {-hw, -hd, 0}, {hw, -hd, 0}, {hw, hd, 0}}) l.AddNode(p);
}

namespace {
void RoundBlock(TGLBlock& Block, bool WithSurface, float Radius, float Sweep) {
  const int n = RoundSegments(Radius);
  std::vector<TAffineVector> rim{{Radius, 0, 0}};
  for (int k = 1; k <= n; ++k) {
    // The rim has n + 1 points, both ends included. With n = 16 and a sweep of 360 a step is 22.5
    // degrees, so k = 4 lies at 90 degrees, on the y axis.
    const float a = Sweep / static_cast<float>(n) * static_cast<float>(k) * DegToRad;
    rim.push_back({Radius * std::cos(a), Radius * std::sin(a), 0});
  }
  if (WithSurface) {
    TSurface s = NewSurface(Block);
    FanAroundCentre(s, rim);
    BoxMapTexCoords(*s.mesh);
  }
  auto& l = NewOutline(Block);
  for (const auto& p : rim) l.AddNode(p);
}
}  // namespace

// The full turn goes to RoundBlock directly, since the subtraction in BuildArcBlock would turn 360
// into 0.
void BuildCircleBlock(TGLBlock& Block, bool WithSurface, float Radius) { RoundBlock(Block, WithSurface, Radius, 360); }

void BuildArcBlock(TGLBlock& Block, bool WithSurface, float Sweep, float Radius) {
  // A sweep of 90 becomes -270, which still ends on the positive y axis but covers the other three
  // quarters. Zero and negative sweeps pass unchanged.
  if (Sweep > 0) Sweep -= 360;
  RoundBlock(Block, WithSurface, Radius, Sweep);
}

void BuildPolylineBlock(TGLBlock& Block, const std::vector<TAffineVector>& Points, bool WithSurface) {
  if (WithSurface) {
    TSurface s = NewSurface(Block);
    // One cap per normal gives the polygon a front and a back. With fewer than three distinct
    // corners both calls add nothing and only the outline remains.
    PolygonCapFill(*s.mesh, Points, {0, 0, 1});
    PolygonCapFill(*s.mesh, Points, {0, 0, -1});
    MergeFaceGroups(*s.mesh);
    BoxMapTexCoords(*s.mesh);
  }
  auto& l = NewOutline(Block);
  for (const auto& p : Points) l.AddNode(p);
  if (!Points.empty() && !SamePoint(Points.back(), Points.front())) l.AddNode(Points.front());
}

void BuildExtrusionBlock(TGLBlock& Block, std::vector<TAffineVector>& Points, bool WithSurface, float Height) {
  // Must come before the copies below: the side loop joins neighbouring points only, so the wall
  // from last to first exists only through this repeated point.
  if (!Points.empty() && !SamePoint(Points.back(), Points.front())) Points.push_back(Points.front());
  std::vector<TAffineVector> top = Points, bottom = Points;
  for (auto& p : top) p[2] += Height / 2;
  for (auto& p : bottom) p[2] -= Height / 2;
  const std::size_t m = Points.size();
  if (WithSurface) {
    TSurface s = NewSurface(Block);
    const TAffineVector zero{0, 0, 0};
    for (std::size_t i = 1; i < m; ++i) {
      const auto& T0 = top[i - 1];
      const auto& T1 = top[i];
      const auto& B0 = bottom[i - 1];
      const auto& B1 = bottom[i];
      // Four triangles per wall: the two halves of the quad, each followed by its reverse, so the
      // wall shows from both sides. The zero normals are placeholders until BuildSmoothNormals
      // runs.
      for (const auto* c : {&T1, &T0, &B0, &T1, &B0, &T0, &B1, &T1, &B0, &B1, &B0, &T1}) AddMeshVertex(*s.mesh, *s.group, *c, zero);
    }
    PolygonCapFill(*s.mesh, top, {0, 0, 1});
    PolygonCapFill(*s.mesh, top, {0, 0, -1});
    PolygonCapFill(*s.mesh, bottom, {0, 0, -1});
    PolygonCapFill(*s.mesh, bottom, {0, 0, 1});
    MergeFaceGroups(*s.mesh);
    // Keep this order: texture mapping runs on the normals of the 180 pass, and the 25 pass then
    // leaves the final ones.
    BuildSmoothNormals(*s.mesh, 180);
    BoxMapTexCoords(*s.mesh);
    BuildSmoothNormals(*s.mesh, 25);
  }
  auto& l = NewOutline(Block, false);
  l.LineWidth = 2;
  // Nodes are read in pairs as separate lines, so every edge below adds both of its ends.
  l.SplineMode = TLineSplineMode::lsmSegments;
  for (std::size_t i = 1; i < m; ++i) {
    l.AddNodeUnique(top[i - 1]), l.AddNodeUnique(top[i]);
    l.AddNodeUnique(bottom[i - 1]), l.AddNodeUnique(bottom[i]);
  }
  for (std::size_t i = 0; i < m; ++i) l.AddNodeUnique(bottom[i]), l.AddNodeUnique(top[i]);
}

// ---- cap filler
// The outline is cut into horizontal slabs at every corner and every
// crossing of two edges; inside a slab no edges cross, so the edges that
// span it, ordered by x, bound the filled pieces in pairs (odd rule).

void PolygonCapFill(TMeshObject& Mesh, const std::vector<TAffineVector>& Outline, const TAffineVector& Normal) {
  std::vector<TAffineVector> pts = Outline;
  // Without the repeated end point, the modulo below closes the outline with a real edge.
  if (pts.size() > 1 && SamePoint(pts.back(), pts.front())) pts.pop_back();
  const std::size_t n = pts.size();
  if (n < 3) return;
  const float z = pts.front()[2];
  struct TEdge {
    double x0, y0, x1, y1;  // y0 < y1
  };
  std::vector<TEdge> edges;
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % n];
    if (a[1] == b[1]) continue;  // horizontal edges bound no slab
    if (a[1] < b[1]) edges.push_back({a[0], a[1], b[0], b[1]});
    else edges.push_back({b[0], b[1], a[0], a[1]});
  }
  if (edges.empty()) return;
  std::vector<double> ys;
  ys.reserve(n * 2);
  for (const auto& p : pts) ys.push_back(p[1]);
  // Crossing heights: the scratch store grows with every crossing found.
  for (std::size_t i = 0; i < edges.size(); ++i)
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      const TEdge &e = edges[i], &f = edges[j];
      const double lo = std::max(e.y0, f.y0), hi = std::min(e.y1, f.y1);
      if (hi <= lo) continue;
      const auto xAt = [](const TEdge& g, double y) { return g.x0 + (g.x1 - g.x0) * (y - g.y0) / (g.y1 - g.y0); };
      const double d0 = xAt(e, lo) - xAt(f, lo), d1 = xAt(e, hi) - xAt(f, hi);
      // A change of sign in the x distance means a crossing, placed by linear interpolation. Edges
      // (0,0)-(2,2) and (2,0)-(0,2) give d0 = -2 and d1 = 2, hence y = 1. Edges that merely meet
      // at lo or hi need no entry, as those are corner heights already.
      if ((d0 < 0 && d1 > 0) || (d0 > 0 && d1 < 0)) ys.push_back(lo + (hi - lo) * d0 / (d0 - d1));
    }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return b - a < 1e-9; }), ys.end());

  auto* group = Mesh.AddFaceGroup();
  group->Mode = TFaceGroupMeshMode::fgmmTriangles;
  // Triangles come out counter-clockwise seen from +z, whichever way the
  // outline turns; they are turned round to face a downward normal.
  const bool flip = Normal[2] < 0;
  const auto vertex = [&](double x, double y) { return TAffineVector{static_cast<float>(x), static_cast<float>(y), z}; };
  const auto triangle = [&](const TAffineVector& a, const TAffineVector& b, const TAffineVector& c) {
    const double cross = (static_cast<double>(b[0]) - a[0]) * (static_cast<double>(c[1]) - a[1]) -
                         (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(c[0]) - a[0]);
    // Drops triangles without area, such as the one at a slab's tip where both bounding edges
    // meet.
    if (std::fabs(cross) < 1e-12) return;
    AddMeshVertex(Mesh, *group, a, Normal);
    AddMeshVertex(Mesh, *group, flip ? c : b, Normal);
    AddMeshVertex(Mesh, *group, flip ? b : c, Normal);
  };
  struct TSpan {
    double mid, lo, hi;
  };
  std::vector<TSpan> spans;
  for (std::size_t s = 0; s + 1 < ys.size(); ++s) {
    const double y0 = ys[s], y1 = ys[s + 1], ym = (y0 + y1) / 2;
    spans.clear();
    for (const auto& e : edges) {
      // Testing the middle avoids deciding about edges that only touch the slab's border.
      if (e.y0 > ym || e.y1 < ym) continue;
      const auto xAt = [&](double y) { return e.x0 + (e.x1 - e.x0) * (y - e.y0) / (e.y1 - e.y0); };
      spans.push_back({xAt(ym), xAt(y0), xAt(y1)});
    }
    // Sorted by the middle, because edges sharing a corner have equal x at the border.
    std::sort(spans.begin(), spans.end(), [](const TSpan& a, const TSpan& b) { return a.mid < b.mid; });
    // Middles at 0, 1, 3 and 4 fill 0 to 1 and 3 to 4 and leave the gap open.
    for (std::size_t k = 0; k + 1 < spans.size(); k += 2) {
      const TSpan &l = spans[k], &r = spans[k + 1];
      const auto a0 = vertex(l.lo, y0), b0 = vertex(r.lo, y0), b1 = vertex(r.hi, y1), a1 = vertex(l.hi, y1);
      triangle(a0, b0, b1);
      triangle(a0, b1, a1);
    }
  }
}

}  // namespace kelmoria
