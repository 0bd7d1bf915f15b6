#pragma once
// Single-precision vectors and 4 x 4 matrices as the scene graph uses them.
// Matrices are stored row by row with the translation in row 3, so a point
// is transformed as p' = p * M and the array can go to glMultMatrixf as is.

#include <array>
#include <cmath>

namespace kelmoria::gl {

using TAffineVector = std::array<float, 3>;
using TVector = std::array<float, 4>;
using TMatrix = std::array<std::array<float, 4>, 4>;

inline constexpr TAffineVector XVector{1, 0, 0};
inline constexpr TAffineVector YVector{0, 1, 0};
inline constexpr TAffineVector ZVector{0, 0, 1};
inline constexpr TAffineVector NullVector{0, 0, 0};

inline TAffineVector AffineVectorMake(float x, float y, float z) { return {x, y, z}; }
inline TVector VectorMake(float x, float y, float z, float w = 1) { return {x, y, z, w}; }

inline TAffineVector VectorAdd(const TAffineVector& a, const TAffineVector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline TAffineVector VectorSubtract(const TAffineVector& a, const TAffineVector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline TAffineVector VectorScale(const TAffineVector& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float VectorDotProduct(const TAffineVector& a, const TAffineVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline TAffineVector VectorCrossProduct(const TAffineVector& a, const TAffineVector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float VectorLength(const TAffineVector& a) { return std::sqrt(VectorDotProduct(a, a)); }
inline float VectorDistance(const TAffineVector& a, const TAffineVector& b) { return VectorLength(VectorSubtract(a, b)); }
// The zero vector stays zero.
inline TAffineVector VectorNormalize(const TAffineVector& a) {
  const float l = VectorLength(a);
  return l > 0 ? VectorScale(a, 1 / l) : a;
}
// Rotates v about the unit axis by angle radians (right-handed).
TAffineVector RotateVector(const TAffineVector& v, const TAffineVector& axis, float angle);

TMatrix IdentityMatrix();
TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b);
// General inverse; the identity for a singular matrix.
TMatrix MatrixInvert(const TMatrix& m);
TAffineVector VectorTransform(const TAffineVector& p, const TMatrix& m);  // point, w = 1
TAffineVector VectorTransformDirection(const TAffineVector& v, const TMatrix& m);  // w = 0

inline constexpr float cPIdiv180 = 0.017453292f;

}  // namespace kelmoria::gl
