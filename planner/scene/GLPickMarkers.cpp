#include "GLPickMarkers.h"

#include <cmath>

namespace kelmoria {

using namespace gl;

std::array<TAffineVector, 8> BoxCorners(const TAffineVector& a, const TAffineVector& b) {
  return {{{b[0], b[1], b[2]}, {b[0], a[1], b[2]}, {b[0], a[1], a[2]}, {b[0], b[1], a[2]},
           {a[0], b[1], b[2]}, {a[0], a[1], b[2]}, {a[0], a[1], a[2]}, {a[0], b[1], a[2]}}};
}

void TGLPickOperation::UpdateScale(const TGLCamera& Camera) {
  float a;
  if (Camera.CameraStyle == TGLCameraStyle::csOrthogonal)
    a = 0.009f / (Camera.SceneScale / Camera.NearPlaneBias);
  else
    a = 0.01f * VectorLength(VectorSubtract(Camera.AbsolutePosition(), AbsolutePosition()));
  if (!OpObject) {
    // The parent's own scale cancelled.
    float mean = 1;
    if (Parent()) {
      const TMatrix inv = MatrixInvert(Parent()->AbsoluteMatrix());
      float sum = 0;
      for (int r = 0; r < 3; ++r) sum += VectorLength(TAffineVector{inv[r][0], inv[r][1], inv[r][2]});
      mean = sum / 3;
    }
    SetScale({a * mean, a * mean, a * mean});
    return;
  }
  const TAffineVector s = OpObject->Scale();
  auto div = [&](float v) { return std::abs(v) > 1e-9f ? a / v : a; };
  const TAffineVector d = Direction();
  if (std::abs(d[0]) > 0.5f) SetScale({div(s[2]), div(s[1]), div(s[0])});
  else if (std::abs(d[1]) > 0.5f) SetScale({div(s[0]), div(s[2]), div(s[1])});
  else SetScale({div(s[0]), div(s[1]), div(s[2])});
}

void TGLPickOperationDummy::UpdateCorners() {
  if (Count() != 6 || !OpObject) return;
  const TMatrix toAbsolute = OpObject->AbsoluteMatrix();
  const TMatrix toLocal = MatrixInvert(AbsoluteMatrix());
  auto place = [&](const TVector& c) {
    return VectorTransform(VectorTransform(TAffineVector{c[0], c[1], c[2]}, toAbsolute), toLocal);
  };
  const TAffineVector p1 = place(Corner1), p2 = place(Corner2);
  for (int i = 0; i < 6; ++i) Children(i)->SetPosition(i < 3 ? p1 : p2);
}

}  // namespace kelmoria
