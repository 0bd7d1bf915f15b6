/*
 * Builds rotated vectors, matrix products, inverses and transforms purely from the arguments, with
 * no shared state. Under the row-vector convention MatrixMultiply(a, b) applies a first, so a
 * child's matrix goes left of its parent's. The two transforms ignore column 3 and never divide by
 * w, so they fit affine matrices and not projections.
 */
#include "GLVectorGeometry.h"

namespace kelmoria::gl {

TAffineVector RotateVector(const TAffineVector& v, const TAffineVector& axis, float angle) {
  // Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos)
  const float c = std::cos(angle), s = std::sin(angle);
  const TAffineVector kxv = VectorCrossProduct(axis, v);
  const float kv = VectorDotProduct(axis, v);
  return {v[0] * c + kxv[0] * s + axis[0] * kv * (1 - c), v[1] * c + kxv[1] * s + axis[1] * kv * (1 - c),
          v[2] * c + kxv[2] * s + axis[2] * kv * (1 - c)};
}

TMatrix IdentityMatrix() {
  TMatrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

TMatrix MatrixMultiply(const TMatrix& a, const TMatrix& b) {
  TMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
  return r;
}

TMatrix MatrixInvert(const TMatrix& m) {
  // Gauss-Jordan with partial pivoting, in double for stability.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = m[i][j];
      // The right half starts as the identity and takes the same row steps, so it holds the
      // inverse once the left half has become the identity.
      a[i][j + 4] = i == j;
    }
  for (int c = 0; c < 4; ++c) {
    int p = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // The limit is absolute: a uniform scale of 1e-13 also counts as singular.
    if (std::fabs(a[p][c]) < 1e-12) return IdentityMatrix();
    if (p != c)
      for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
    // Copied first, because the loop overwrites a[c][c] while later columns still need the old
    // pivot.
    const double d = a[c][c];
    for (int j = 0; j < 8; ++j) a[c][j] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      const double f = a[r][c];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  TMatrix r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i][j] = static_cast<float>(a[i][j + 4]);
  return r;
}

TAffineVector VectorTransform(const TAffineVector& p, const TMatrix& m) {
  return {p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0], p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1],
          p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]};
}

TAffineVector VectorTransformDirection(const TAffineVector& v, const TMatrix& m) {
  return {v[0] * m[0][0] + v[1] * m[1][0] + v[2] * m[2][0], v[0] * m[0][1] + v[1] * m[1][1] + v[2] * m[2][1],
          v[0] * m[0][2] + v[1] * m[1][2] + v[2] * m[2][2]};
}

}  // namespace kelmoria::gl
