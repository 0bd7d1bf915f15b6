// What each entity contributes to the planner's geometry when a drawing is
// imported into pool blocks: segments and triangles, placed by the scale
// and the entity's OCS; inserts go to the target whole.

#include <algorithm>
#include <cmath>

#include "DXF_structs.h"

namespace kelmoria {

namespace {

constexpr double kPi = 3.14159265358979323846;

Point3D Scaled(const Point3D& p, double s) { return {p.x * s, p.y * s, p.z * s}; }

// Points of a circle of radius r around c (in its plane z = c.z).
Point3D OnCircle(const Point3D& c, double r, double degrees) {
  const double a = degrees * kPi / 180;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a), c.z};
}

// Adds the triangle a second time with its first two corners swapped, which turns its normal
// round. A renderer that culls back faces then shows the face from both sides.
void BothWindings(TDXFGLTarget& t, const Point3D& a, const Point3D& b, const Point3D& c) {
  t.AddTriangle(a, b, c);
  t.AddTriangle(b, a, c);
}

}  // namespace

// Scales first and applies the OCS afterwards. For the axis matrices of SetExtrusion the order
// makes no difference, as their translation row is zero; a matrix with a translation would keep
// that part unscaled.
Point3D DXF_Entity::Placed(const Point3D& p, double scale) const {
  const Point3D s = Scaled(p, scale);
  return OCS ? TransformPoint3D(*OCS, s) : s;
}

void Block_::AddToGL(TDXFGLTarget& target, double scale) {
  // A block that inserts itself would recurse without end.
  if (busy_) return;
  busy_ = true;
  for (auto& e : Entities) e->AddToGL(target, scale);
  busy_ = false;
}

void Insert_::AddToGL(TDXFGLTarget& target, double scale) { target.AddInsert(*this, scale); }

// Other alignment values, 0 among them, use Position. The constructor copies Position into
// AlignPoint when it is given (0, 0, 0), so a centred text without an alignment point still lands
// in its place.
void Text_::AddToGL(TDXFGLTarget& target, double scale) {
  // 1 centred, 2 right, 4 middle: placed by the alignment point
  const bool aligned = HorzAlign == 1 || HorzAlign == 2 || HorzAlign == 4;
  target.AddText(*this, Placed(aligned ? AlignPoint : Position, scale), Height * scale);
}

void Line_::AddToGL(TDXFGLTarget& target, double scale) {
  target.AddSegment(Placed(Position, scale), Placed(EndPoint, scale));
}

void Circle_::AddToGL(TDXFGLTarget& target, double scale) {
  const float r = static_cast<float>(scale * Radius);
  if (!std::isfinite(r)) return;
  // The number of segments grows with the scaled radius: 0.1 gives 20, 0.01 gives 2 and is raised
  // to 8, 0.5 gives 100 and is cut to 48.
  const int c = std::clamp(static_cast<int>(std::lround(200.0f * r)), 8, 48);
  const Point3D centre = Placed(Position, scale);
  for (int k = 1; k < c; ++k)
    target.AddSegment(OnCircle(centre, r, (k - 1) * 360.0 / c), OnCircle(centre, r, k * 360.0 / c));
  // The loop stops one segment short; this one joins the last point to angle 0. With c = 8 the
  // loop ends at 315 degrees.
  target.AddSegment(OnCircle(centre, r, 0), OnCircle(centre, r, (c - 1) * 360.0 / c));
}

void Arc_::AddToGL(TDXFGLTarget& target, double scale) {
  const double s = StartAngle * 180 / kPi;
  double e = EndAngle * 180 / kPi;
  const float r = static_cast<float>(scale * Radius);
  if (!std::isfinite(s) || !std::isfinite(e) || !std::isfinite(r)) return;
  // An arc across the zero direction: 350 to 10 degrees becomes 350 to 370, a span of 20.
  if (e < s) e += 360;
  // Equal angles would give a step of 0 and a walk without end: such an
  // arc is a full circle.
  if (e == s) e = s + 360;
  // The angles are kept in radians; back in degrees they may miss a
  // threshold by a rounding error.
  const double span = std::round(std::abs(e - s) * 1e9) / 1e9;
  const int base = span > 180 ? 48 : span >= 90 ? 40 : span >= 30 ? 32 : span >= 20 ? 24 : span >= 10 ? 16 : 6;
  // A quarter circle has base 40: a scaled radius of 0.5 gives 20 segments of 4.5 degrees, 0.1
  // gives 4 and is raised to 6.
  const int k = std::clamp(static_cast<int>(std::lround(base * r)), 6, 48);
  const double step = (e - s) / k;
  const Point3D centre = Placed(Position, scale);
  double reached = s;
  // Rounding may push the last step just past e and end the loop early, so reached remembers how
  // far the arc got and the line after the loop closes the gap.
  for (int i = 1; i <= k && s + i * step <= e; ++i) {
    target.AddSegment(OnCircle(centre, r, s + (i - 1) * step), OnCircle(centre, r, s + i * step));
    reached = s + i * step;
  }
  if (reached < e) target.AddSegment(OnCircle(centre, r, reached), OnCircle(centre, r, e));
}

void Polyline_::AddToGL(TDXFGLTarget& target, double scale) {
  for (std::size_t i = 1; i < Vertices.size(); ++i) target.AddSegment(Placed(Vertices[i - 1], scale), Placed(Vertices[i], scale));
  // When the constructor found equal ends it dropped the repeated last vertex; this edge takes its
  // place.
  if (Closed && Vertices.size() > 1) target.AddSegment(Placed(Vertices.back(), scale), Placed(Vertices.front(), scale));
}

void Face3D_::AddToGL(TDXFGLTarget& target, double scale) {
  if (Vertices.size() != 3 && Vertices.size() != 4) return;
  Point3D p[4];
  for (std::size_t i = 0; i < Vertices.size(); ++i) p[i] = Placed(Vertices[i], scale);
  if (Vertices.size() == 3) {
    BothWindings(target, p[0], p[1], p[2]);
    target.AddSegment(p[0], p[1]), target.AddSegment(p[1], p[2]), target.AddSegment(p[2], p[0]);
  } else {
    // The corners run round the outline, so the quad is split along P0-P2; the last two triangles
    // are the first two with reversed winding.
    target.AddTriangle(p[0], p[1], p[2]);
    target.AddTriangle(p[0], p[2], p[3]);
    target.AddTriangle(p[1], p[0], p[2]);
    target.AddTriangle(p[0], p[3], p[2]);
    target.AddSegment(p[0], p[1]), target.AddSegment(p[1], p[2]), target.AddSegment(p[2], p[3]), target.AddSegment(p[3], p[0]);
  }
}

void Solid_::AddToGL(TDXFGLTarget& target, double scale) {
  std::vector<Point3D> p;
  for (const auto& v : Vertices) p.push_back(Placed(v, scale));
  if (p.size() != 3 && p.size() != 4) return;
  // The outline of four corners runs P0, P1, P3, P2.
  const auto face = [&](const std::vector<Point3D>& q) {
    if (q.size() == 3) {
      BothWindings(target, q[0], q[1], q[2]);
      target.AddSegment(q[0], q[1]), target.AddSegment(q[1], q[2]), target.AddSegment(q[2], q[0]);
    } else {
      // Here the corners run in a zigzag, so the split is along P1-P2.
      target.AddTriangle(q[0], q[1], q[2]);
      target.AddTriangle(q[1], q[2], q[3]);
      target.AddTriangle(q[1], q[0], q[2]);
      target.AddTriangle(q[2], q[1], q[3]);
      target.AddSegment(q[0], q[1]), target.AddSegment(q[1], q[3]), target.AddSegment(q[3], q[2]), target.AddSegment(q[2], q[0]);
    }
  };
  face(p);
  if (Thickness == 0) return;
  const double t = scale * Thickness;
  // The points in p have been through the OCS already, so the shift is simply added: thickness 50
  // at scale 0.001 along (0, 0, 1) lifts the second face by 0.05.
  const Point3D d{Extrusion.x * t, Extrusion.y * t, Extrusion.z * t};
  std::vector<Point3D> q;
  for (const auto& v : p) q.push_back(AddPoint3D(v, d));
  face(q);
  // Pairs of corners that share an outline edge; each becomes a side wall. With four corners the
  // diagonals 0-3 and 1-2 are left out.
  static constexpr int sides3[][2] = {{0, 1}, {0, 2}, {1, 2}};
  static constexpr int sides4[][2] = {{0, 1}, {2, 3}, {1, 3}, {0, 2}};
  const auto side = [&](int a, int b) {
    BothWindings(target, p[static_cast<std::size_t>(a)], q[static_cast<std::size_t>(a)], p[static_cast<std::size_t>(b)]);
    BothWindings(target, q[static_cast<std::size_t>(a)], q[static_cast<std::size_t>(b)], p[static_cast<std::size_t>(b)]);
  };
  if (p.size() == 3)
    for (const auto& s : sides3) side(s[0], s[1]);
  else
    for (const auto& s : sides4) side(s[0], s[1]);
  for (std::size_t i = 0; i < p.size(); ++i) target.AddSegment(p[i], q[i]);
}

void Polygon_mesh_::AddToGL(TDXFGLTarget& target, double scale) {
  // size_t keeps the product from overflowing int; with too few vertices the index function below
  // would run past p.
  if (M < 1 || N < 1 || Vertices.size() < static_cast<std::size_t>(M) * static_cast<std::size_t>(N)) return;
  std::vector<Point3D> p;
  p.reserve(Vertices.size());
  for (const auto& v : Vertices) p.push_back(Placed(v, scale));
  // Stored row by row: with N = 4, v(2, 1) is p[9].
  const auto v = [&](int i, int j) -> const Point3D& { return p[static_cast<std::size_t>(i) * static_cast<std::size_t>(N) + static_cast<std::size_t>(j)]; };
  for (int i = 0; i < M; ++i) {
    for (int j = 1; j < N; ++j) target.AddSegment(v(i, j - 1), v(i, j));
    if (ClosedN) target.AddSegment(v(i, 0), v(i, N - 1));
  }
  for (int j = 0; j < N; ++j) {
    for (int k = 1; k < M; ++k) target.AddSegment(v(k - 1, j), v(k, j));
    if (ClosedM) target.AddSegment(v(M - 1, j), v(0, j));
  }
  if (M < 2) return;
  const auto cell = [&](const Point3D& a, const Point3D& b, const Point3D& c, const Point3D& d) {
    target.AddTriangle(a, b, c);
    target.AddTriangle(b, c, d);
    target.AddTriangle(b, a, c);
    target.AddTriangle(c, b, d);
  };
  for (int i = 1; i < M; ++i)
    for (int j = 1; j < N; ++j) cell(v(i - 1, j - 1), v(i - 1, j), v(i, j - 1), v(i, j));
  // Closing adds the missing strips. For M = 3, N = 4 the grid has 6 cells, ClosedN adds 2,
  // ClosedM adds 3, and both together one more corner cell, 12 in all.
  if (ClosedN)
    for (int i = 1; i < M; ++i) cell(v(i - 1, 0), v(i - 1, N - 1), v(i, 0), v(i, N - 1));
  if (ClosedM)
    for (int j = 1; j < N; ++j) cell(v(M - 1, j - 1), v(M - 1, j), v(0, j - 1), v(0, j));
  if (ClosedM && ClosedN) cell(v(M - 1, 0), v(M - 1, N - 1), v(0, 0), v(0, N - 1));
}

void Polyface_mesh_::AddToGL(TDXFGLTarget& target, double scale) {
  const auto at = [&](int i, Point3D& out) {
    if (i < 0 || static_cast<std::size_t>(i) >= Vertices.size()) return false;
    out = Placed(Vertices[static_cast<std::size_t>(i)], scale);
    return true;
  };
  for (const auto& f : Faces) {
    Point3D a, b, c, d;
    if (!at(f.index[0], a) || !at(f.index[1], b) || !at(f.index[2], c)) continue;
    target.AddTriangle(a, b, c);
    // -1 marks a triangle. A fourth corner that names no vertex leaves the first triangle
    // standing, while a bad one among the first three drops the face.
    if (f.index[3] != -1 && at(f.index[3], d)) target.AddTriangle(a, c, d);
    target.AddSegment(a, b);
  }
}

}  // namespace kelmoria
