#include "GLWallDrawingHelper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "GLFloor.h"

namespace kelmoria {

using namespace gl;

namespace {

constexpr double cDegree = std::numbers::pi / 180;

// The angle between two plan directions in degrees; 0 when one of them
// has no length.
double AngleBetween(const TAffineVector& A, const TAffineVector& B) {
  const double la = std::hypot(A[0], A[1], A[2]), lb = std::hypot(B[0], B[1], B[2]);
  if (la < 1e-9 || lb < 1e-9) return 0;
  const double c = std::clamp((A[0] * B[0] + A[1] * B[1] + A[2] * B[2]) / (la * lb), -1.0, 1.0);
  return std::acos(c) / cDegree;
}

double Distance(const TAffineVector& A, const TAffineVector& B) { return std::hypot(A[0] - B[0], A[1] - B[1], A[2] - B[2]); }

// Where the line through A and B crosses the line through C and D in the
// plan (y 0); false for parallel lines.
bool LineCrossing(const TAffineVector& A, const TAffineVector& B, const TAffineVector& C, const TAffineVector& D, TAffineVector& P) {
  const double rx = B[0] - A[0], rz = B[2] - A[2], sx = D[0] - C[0], sz = D[2] - C[2];
  const double den = rx * sz - rz * sx;
  if (std::fabs(den) < 1e-12) return false;
  const double t = ((C[0] - A[0]) * sz - (C[2] - A[2]) * sx) / den;
  P = {static_cast<float>(A[0] + t * rx), 0, static_cast<float>(A[2] + t * rz)};
  return true;
}

}  // namespace

TGLWallDrawingHelper::TGLWallDrawingHelper() {
  AxisHolder = AddNewChild<TGLDummyCube>();
  Outline = AxisHolder->AddNewChild<TGLWallHelperOutline>();
  Outline->SetPosition(0, 0.005f, 0);
  Thickness = ObjectDefaults.Inch ? 0.1524f : 0.24f;
  HeightStart = HeightEnd = ObjectDefaults.Metres(ObjectDefaults.WallHeight);
}

float TGLWallDrawingHelper::AxisOffset() const {
  if (CentreMode) return 0;
  return BodyOnFirstSide ? Thickness * 0.5f : Thickness * -0.5f;
}

TAffineVector TGLWallDrawingHelper::AlongAxis(float X, float Z) const {
  // The turn about y: (x, z) -> (x cos a + z sin a, -x sin a + z cos a).
  const double c = std::cos(angle_ * cDegree), s = std::sin(angle_ * cDegree);
  return {static_cast<float>(start_[0] + X * c + Z * s), start_[1], static_cast<float>(start_[2] - X * s + Z * c)};
}

void TGLWallDrawingHelper::SetStartPoint(const TAffineVector& P) {
  start_ = P;
  AxisHolder->SetPosition(P);
}

TAffineVector TGLWallDrawingHelper::GetEndPoint() const { return AlongAxis(length_, 0); }
TAffineVector TGLWallDrawingHelper::GetAxisStart() const { return AlongAxis(0, AxisOffset()); }
TAffineVector TGLWallDrawingHelper::GetAxisEnd() const { return AlongAxis(length_, AxisOffset()); }

void TGLWallDrawingHelper::SetEndPoint(const TAffineVector& P) {
  TAffineVector v = P;
  const TAffineVector end = GetEndPoint();
  if (DeltaXFixed) v[0] = end[0];
  if (DeltaZFixed) v[2] = end[2];
  const TAffineVector d{v[0] - start_[0], v[1] - start_[1], v[2] - start_[2]};
  const double len = std::hypot(d[0], d[1], d[2]);
  if (!LengthFixed) length_ = static_cast<float>(len);
  if (!AngleFixed && len > 0) {
    const auto a = static_cast<float>(AngleBetween(d, {1, 0, 0}));
    angle_ = d[2] > 0 ? -a : a;
    AxisHolder->SetTurnAngle(angle_);
  }
}

void TGLWallDrawingHelper::SetSide(bool Value) {
  if (CentreMode) return;
  if (StartWall && Value != BodyOnFirstSide) {
    if (StartWallEnd == 2)
      StartCorner = StartCorner == 2 ? 4 : 2;
    else
      StartCorner = StartCorner == 1 ? 3 : 1;
    const TAffineVector* corners[] = {&StartWall->FirstStart, &StartWall->FirstEnd, &StartWall->SecondStart, &StartWall->SecondEnd};
    SetStartPoint(*corners[StartCorner - 1]);
  }
  BodyOnFirstSide = Value;
}

void TGLWallDrawingHelper::SetLength(float V) {
  LengthFixed = true;
  length_ = V;
}

void TGLWallDrawingHelper::SetAngle(float V) {
  AngleFixed = true;
  angle_ = V;
  AxisHolder->SetTurnAngle(V);
}

float TGLWallDrawingHelper::GetDeltaX() const { return GetEndPoint()[0] - start_[0]; }
float TGLWallDrawingHelper::GetDeltaZ() const { return GetEndPoint()[2] - start_[2]; }

void TGLWallDrawingHelper::SetDeltaX(float V) {
  TAffineVector e = GetEndPoint();
  e[0] = start_[0] + V;
  SetEndPoint(e);
  DeltaXFixed = true;
}

void TGLWallDrawingHelper::SetDeltaZ(float V) {
  TAffineVector e = GetEndPoint();
  e[2] = start_[2] + V;
  SetEndPoint(e);
  DeltaZFixed = true;
}

TGLWall* TGLWallDrawingHelper::CreateWall(TGLFloor& Floor) {
  if (StartWall && StartWall == EndWall) return nullptr;
  TAffineVector s = GetAxisStart(), e = GetAxisEnd();
  if (Distance(s, e) < 0.001) return nullptr;
  auto& nodes = Floor.NodeList;
  auto uses = [&](int n) { return n >= 0 && static_cast<std::size_t>(n) < Floor.NodesUsed.size() ? Floor.NodesUsed[static_cast<std::size_t>(n)] : 0; };
  // Joins the drawn end to the wall's node n: a free end (used by that
  // wall alone) moves to where the two axes cross, unless the walls run
  // nearly straight on or the crossing lies beyond the other wall's middle.
  // A node other walls share stays where it is and the new wall ends there.
  auto join = [&](TGLWall& Wall, int Which, const TAffineVector& From, TAffineVector& Point) {
    const int n = Which == 1 ? Wall.point1 : Wall.point2, m = Which == 1 ? Wall.point2 : Wall.point1;
    if (!nodes.Valid(n) || !nodes.Valid(m)) return;
    const TAffineVector pn = nodes[n], pm = nodes[m];
    if (uses(n) != 1) {
      Point = pn;
      return;
    }
    const double f = AngleBetween({From[0] - Point[0], From[1] - Point[1], From[2] - Point[2]}, {pn[0] - pm[0], pn[1] - pm[1], pn[2] - pm[2]});
    TAffineVector p = pn;
    if (f > 0 && f < 165) {
      if (!LineCrossing(s, e, pn, pm, p) || Distance(pn, p) > Distance(pn, pm) / 2) p = pn;
      Point = p;
    }
    nodes.SetPoint(n, p);
    if (f == 0) Point = p;
  };
  if (EndWall) join(*EndWall, EndWallEnd == 1 ? 1 : 2, s, e);
  if (StartWall && !CentreMode) join(*StartWall, StartWallEnd == 1 ? 1 : 2, e, s);
  TGLWall* w = Floor.AddWall(s, e);
  if (!w) return nullptr;
  w->SetThickness(Thickness);
  Floor.UpdateNodeJoints(w->point1, true);
  Floor.UpdateNodeJoints(w->point2, true);
  w->heightp1 = HeightStart;
  w->heightp2 = HeightEnd;
  return w;
}

}  // namespace kelmoria
