#pragma once
// Small shared pieces of the planner core: the 2D geometry of the building
// model and the interactor, the eight hatch patterns of 2D fills, the
// per-degree trigonometric tables and the rebuilding of mesh normals.

#include <array>
#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

struct TPoint2D {
  float X = 0, Y = 0;
  bool operator==(const TPoint2D&) const = default;
};

bool PointsCollinear(const TPoint2D& P1, const TPoint2D& P2, const TPoint2D& P3);
// The meeting point of the lines through P1-P2 and P3-P4, beyond the
// segments too; parallel lines give P3 when P1, P2, P3 are collinear, else P4.
void SegmentIntersection(const TPoint2D& P1, const TPoint2D& P2, const TPoint2D& P3, const TPoint2D& P4, float& X, float& Y);
void ClosestPointOnSegment(const TPoint2D& S1, const TPoint2D& S2, const TPoint2D& P, float& X, float& Y);
float PointSegmentDistance(const TPoint2D& P, const TPoint2D& S1, const TPoint2D& S2);
float Distance2D(const TPoint2D& A, const TPoint2D& B);
// Edges included.
bool PointInRect(const TPoint2D& P, const TPoint2D& Min, const TPoint2D& Max);
// Signed: counter-clockwise is positive.
float PolygonArea(const std::vector<TPoint2D>& Polygon);
bool SameValueEps(double Epsilon, double A, double B);
bool IsZeroEps(double A, double B);

// Index 0 solid, 1 clear, 2 to 7 hatches (see HatchPatternNames).
inline constexpr int HatchPatternCount = 8;
// The eight translated names, in index order.
std::vector<std::string> CreateStipplePatternNames();

// Per-degree tables, 0 to 359, built once.
struct TSinCosTanTables {
  std::array<float, 360> Cos{}, Sin{}, Tan{};
};
const TSinCosTanTables& SinCosTanTables();

// Rebuilds the normals of the mesh object from its first face group:
// corners of one vertex whose faces meet at less than Angle degrees are
// smoothed together; 180 keeps every face normal.
void BuildSmoothNormals(gl::TMeshObject& Mesh, float Angle);

}  // namespace kelmoria
