/*
 * Computes intersections, distances and areas on float points, mostly in double, and narrows the
 * results back to float. SegmentIntersection falls back on PointsCollinear for parallel lines, and
 * PointSegmentDistance builds on ClosestPointOnSegment. BuildSmoothNormals works apart from these
 * on meshes: it takes one normal per triangle, blends them per corner, then stores each distinct
 * result once. Apart from the trigonometric tables, built at first use, nothing is kept between
 * calls.
 */
#include "PlannerGeometry.h"

#include <cmath>
#include <map>

#include "Translation.h"

namespace kelmoria {

using namespace gl;

bool PointsCollinear(const TPoint2D& P1, const TPoint2D& P2, const TPoint2D& P3) {
  // Cross product of the directions from P3 to P1 and to P2, zero when they share a line. The
  // tolerance is absolute and does not grow with the distances; coinciding points count as
  // collinear.
  const double cross = (static_cast<double>(P1.X) - P3.X) * (static_cast<double>(P2.Y) - P3.Y) -
                       (static_cast<double>(P1.Y) - P3.Y) * (static_cast<double>(P2.X) - P3.X);
  return std::fabs(cross) <= 1e-12;
}

void SegmentIntersection(const TPoint2D& P1, const TPoint2D& P2, const TPoint2D& P3, const TPoint2D& P4, float& X, float& Y) {
  const double d = (static_cast<double>(P2.X) - P1.X) * (static_cast<double>(P4.Y) - P3.Y) -
                   (static_cast<double>(P2.Y) - P1.Y) * (static_cast<double>(P4.X) - P3.X);
  if (d != 0) {
    // t is the place along P1-P2, 0 at P1 and 1 at P2. For (0,0)-(4,0) and (1,-1)-(1,1), d is 8
    // and t is 2/8, which gives (1,0).
    const double t = ((static_cast<double>(P4.X) - P3.X) * (static_cast<double>(P1.Y) - P3.Y) -
                      (static_cast<double>(P4.Y) - P3.Y) * (static_cast<double>(P1.X) - P3.X)) /
                     d;
    X = static_cast<float>(P1.X + t * (P2.X - P1.X));
    Y = static_cast<float>(P1.Y + t * (P2.Y - P1.Y));
    return;
  }
  const TPoint2D& r = PointsCollinear(P1, P2, P3) ? P3 : P4;
  X = r.X;
  Y = r.Y;
}

void ClosestPointOnSegment(const TPoint2D& S1, const TPoint2D& S2, const TPoint2D& P, float& X, float& Y) {
  const double dx = static_cast<double>(S2.X) - S1.X, dy = static_cast<double>(S2.Y) - S1.Y;
  const double len2 = dx * dx + dy * dy;
  // m is the projection of P as a fraction of the segment, held to the ends below. A segment
  // without length takes m = 0 and so S1, instead of dividing by zero.
  const double m = len2 > 0 ? ((P.X - S1.X) * dx + (P.Y - S1.Y) * dy) / len2 : 0;
  if (m < 0) {
    X = S1.X, Y = S1.Y;
  } else if (m > 1) {
    X = S2.X, Y = S2.Y;
  } else {
    X = static_cast<float>(S1.X + m * dx);
    Y = static_cast<float>(S1.Y + m * dy);
  }
}

float Distance2D(const TPoint2D& A, const TPoint2D& B) { return std::hypot(B.X - A.X, B.Y - A.Y); }

float PointSegmentDistance(const TPoint2D& P, const TPoint2D& S1, const TPoint2D& S2) {
  if (IsZeroEps(S1.X, S2.X) && IsZeroEps(S1.Y, S2.Y)) return Distance2D(P, S1);
  TPoint2D c;
  ClosestPointOnSegment(S1, S2, P, c.X, c.Y);
  return Distance2D(P, c);
}

bool PointInRect(const TPoint2D& P, const TPoint2D& Min, const TPoint2D& Max) {
  return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y;
}

float PolygonArea(const std::vector<TPoint2D>& Polygon) {
  double sum = 0;
  for (std::size_t i = 0; i < Polygon.size(); ++i) {
    const auto& a = Polygon[i];
    // The index wraps to close the outline; an empty polygon skips the loop and gives 0. A 2 x 3
    // rectangle sums to 12, halved to 6.
    const auto& b = Polygon[(i + 1) % Polygon.size()];
    sum += static_cast<double>(a.X) * b.Y - static_cast<double>(b.X) * a.Y;
  }
  return static_cast<float>(sum / 2);
}

bool SameValueEps(double Epsilon, double A, double B) { return std::fabs(A - B) <= Epsilon; }
bool IsZeroEps(double A, double B) { return SameValueEps(1e-12, A, B); }

std::vector<std::string> CreateStipplePatternNames() {
  return {_("gefüllt"),   _("nicht gefüllt"), _("schraffiert") + " //", _("schraffiert") + " \\\\",
          _("vertikal"),  _("horizontal"),    _("gekreuzt"),            _("diagonal gekreuzt")};
}

const TSinCosTanTables& SinCosTanTables() {
  static const TSinCosTanTables tables = [] {
    TSinCosTanTables t;
    for (int i = 0; i < 360; ++i) {
      // Radians per degree, cut slightly short, so Tan[90] comes out very large but finite.
      const double r = i * 0.017453292;
      t.Cos[static_cast<std::size_t>(i)] = static_cast<float>(std::cos(r));
      t.Sin[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(r));
      t.Tan[static_cast<std::size_t>(i)] = static_cast<float>(std::tan(r));
    }
    return t;
  }();
  return tables;
}

namespace {
bool Valid(const TAffineVector& n) {
  if (n[0] == 0 && n[1] == 0 && n[2] == 0) return false;
  for (float c : n)
    if (!std::isfinite(c)) return false;
  return true;
}
}  // namespace

void BuildSmoothNormals(TMeshObject& Mesh, float Angle) {
  if (Mesh.FaceGroups.empty()) return;
  auto& fg = *Mesh.FaceGroups.front();
  // Whole triangles only: 8 indices give 6 corners, and the 2 left over get ZVector below.
  const std::size_t corners = fg.VertexIndices.size() / 3 * 3;
  std::vector<TAffineVector> face(corners), value(corners);
  const auto vertex = [&](std::size_t k) -> TAffineVector {
    const int vi = fg.VertexIndices[k];
    return vi >= 0 && static_cast<std::size_t>(vi) < Mesh.Vertices.size() ? Mesh.Vertices[static_cast<std::size_t>(vi)] : NullVector;
  };
  for (std::size_t t = 0; t < corners; t += 3) {
    TAffineVector n = VectorCrossProduct(VectorSubtract(vertex(t + 1), vertex(t)), VectorSubtract(vertex(t + 2), vertex(t)));
    // A triangle without area has no direction to normalize and takes XVector.
    n = VectorLength(n) > 0 ? VectorNormalize(n) : XVector;
    for (std::size_t k = t; k < t + 3; ++k) face[k] = value[k] = n;
  }
  if (Angle != 180) {
    // Faces meeting at less than Angle: their normals' dot product is
    // above the cosine of the angle.
    const float limit = std::cos(Angle * cPIdiv180);
    // Corners are grouped by vertex index, not by position: duplicated vertices at one place are
    // not smoothed with each other.
    std::map<int, std::vector<std::size_t>> byVertex;
    for (std::size_t k = 0; k < corners; ++k) byVertex[fg.VertexIndices[k]].push_back(k);
    for (const auto& [vi, list] : byVertex)
      for (std::size_t i : list) {
        // Only the untouched face normals are compared and summed, so the order of corners does
        // not decide what blends. With Angle 30 the limit is about 0.866: faces whose normals are
        // 20 degrees apart (0.94) blend, at 90 degrees (0) the edge stays sharp.
        TAffineVector sum = face[i];
        for (std::size_t j : list)
          if (j != i && VectorDotProduct(face[i], face[j]) > limit) sum = VectorAdd(sum, face[j]);
        value[i] = VectorNormalize(sum);
      }
  }
  // Distinct normals only, the indices remapped.
  Mesh.Normals.clear();
  std::map<TAffineVector, int> index;
  fg.NormalIndices.assign(fg.VertexIndices.size(), 0);
  for (std::size_t k = 0; k < fg.VertexIndices.size(); ++k) {
    // The stored normal points against the cross product: (0,0,0), (1,0,0), (0,1,0) gives
    // (0,0,-1).
    TAffineVector n = k < corners ? VectorScale(value[k], -1) : ZVector;
    // A NaN must not become a map key, since it would break the map's ordering.
    if (!Valid(n)) n = ZVector;
    for (float& c : n)
      if (c == 0) c = 0;  // no -0 beside +0
    auto [it, added] = index.emplace(n, static_cast<int>(Mesh.Normals.size()));
    if (added) Mesh.Normals.push_back(n);
    fg.NormalIndices[k] = it->second;
  }
  // The groups share the normal list just replaced, so indices outside the new one are set to 0.
  for (std::size_t g = 1; g < Mesh.FaceGroups.size(); ++g) {
    auto& other = *Mesh.FaceGroups[g];
    for (int& ni : other.NormalIndices)
      if (ni < 0 || static_cast<std::size_t>(ni) >= Mesh.Normals.size()) ni = 0;
  }
}

}  // namespace kelmoria
