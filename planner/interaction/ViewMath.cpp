/*
 * Turns a camera into view and projection matrices, converts between pixels and world points, and
 * moves the camera. CameraMatrices builds the TViewMatrices that RayAtPixel and PixelOfWorld use
 * in opposite directions, and PlanPointAtPixel reads its point from such a ray. Matrices act on
 * row vectors throughout, so ModelView stands left of Projection in a product. The camera
 * functions change only the camera passed in, so matrices made earlier must be built again after a
 * move.
 */
#include "ViewMath.h"

#include <algorithm>
#include <cmath>

namespace kelmoria {

using namespace gl;

namespace {
using TVec4 = std::array<float, 4>;

TVec4 Transform4(const TVec4& p, const TMatrix& m) {
  TVec4 r{0, 0, 0, 0};
  for (std::size_t j = 0; j < 4; ++j)
    for (std::size_t i = 0; i < 4; ++i) r[j] += p[i] * m[i][j];
  return r;
}

TMatrix Zero() { return TMatrix{}; }

// A TargetObject overrides the camera's own direction, so a camera that has one keeps facing it
// wherever it is moved.
TAffineVector EyeDirection(const TGLCamera& c) {
  TAffineVector dir = c.AbsoluteDirection();
  if (c.TargetObject) dir = VectorSubtract(c.TargetObject->AbsolutePosition(), c.AbsolutePosition());
  return VectorNormalize(dir);
}
}  // namespace

bool IsOrthogonal(const TGLCamera& Camera) {
  return Camera.CameraStyle == TGLCameraStyle::csOrthogonal || Camera.CameraStyle == TGLCameraStyle::cs2D;
}

TViewMatrices CameraMatrices(const TGLCamera& Camera, int Width, int Height) {
  TViewMatrices v;
  // A view without size would otherwise divide by zero in the aspect.
  v.Width = std::max(Width, 1);
  v.Height = std::max(Height, 1);
  const float aspect = static_cast<float>(v.Width) / static_cast<float>(v.Height);
  const float depth = Camera.DepthOfView > 0 ? Camera.DepthOfView : 100;
  TMatrix p = Zero();
  if (IsOrthogonal(Camera)) {
    // A half height of 5 in a 200 x 100 view gives a half width of 10, so the scales become 0.1
    // and 0.2.
    const float hh = Camera.OrthoHalfHeight(), hw = hh * aspect;
    p[0][0] = 1 / hw;
    p[1][1] = 1 / hh;
    p[2][2] = -1 / depth;  // near -depth, far +depth: -2 / (2 depth)
    p[3][3] = 1;
  } else {
    float fov = Camera.FieldOfView(), zn = 0.1f * Camera.NearPlaneBias, zf = depth;
    // The callback replaces the angle and both planes together; a custom camera without one keeps
    // the ordinary values.
    if (Camera.CameraStyle == TGLCameraStyle::csCustom && Camera.OnCustomPerspective) {
      const auto c = Camera.OnCustomPerspective(v.Width, v.Height);
      fov = c.FieldOfView, zn = c.Near, zf = c.Far;
    }
    // The angle is in degrees and spans the height of the view; 90 gives f = 1. The width follows
    // from the aspect.
    const float f = 1 / std::tan(fov * cPIdiv180 / 2);
    p[0][0] = f / aspect;
    p[1][1] = f;
    p[2][2] = (zf + zn) / (zn - zf);
    // Makes w the distance in front of the eye, which is why PixelOfWorld can reject points by its
    // sign. In the orthogonal case w stays 1 and nothing is rejected.
    p[2][3] = -1;
    p[3][2] = 2 * zf * zn / (zn - zf);
  }
  v.Projection = p;

  const TAffineVector eye = Camera.AbsolutePosition();
  const TAffineVector f = EyeDirection(Camera);
  const TAffineVector s = VectorNormalize(VectorCrossProduct(f, Camera.AbsoluteUp()));
  // Recomputed from the other two axes, so the three stay perpendicular even if the camera's up
  // vector leans. That vector must not be parallel to the viewing direction, or there is no side
  // axis.
  const TAffineVector u = VectorCrossProduct(s, f);
  TMatrix m = IdentityMatrix();
  for (std::size_t i = 0; i < 3; ++i) {
    m[i][0] = s[i];
    m[i][1] = u[i];
    m[i][2] = -f[i];
  }
  m[3][0] = -VectorDotProduct(s, eye);
  m[3][1] = -VectorDotProduct(u, eye);
  m[3][2] = VectorDotProduct(f, eye);
  v.ModelView = m;
  return v;
}

// Aims through the pixel's centre: in a view 200 wide, X = 0 gives nx = -0.995. The origin lies on
// the near plane, which in an orthogonal view is behind the camera position, so objects there can
// be met as well.
TPixelRay RayAtPixel(const TViewMatrices& View, float X, float Y) {
  const float nx = 2 * (X + 0.5f) / static_cast<float>(View.Width) - 1;
  const float ny = 1 - 2 * (Y + 0.5f) / static_cast<float>(View.Height);
  const TMatrix inv = MatrixInvert(MatrixMultiply(View.ModelView, View.Projection));
  const auto at = [&](float z) {
    const TVec4 w = Transform4({nx, ny, z, 1}, inv);
    const float d = std::abs(w[3]) > 1e-12f ? w[3] : 1e-12f;
    return TAffineVector{w[0] / d, w[1] / d, w[2] / d};
  };
  TPixelRay r;
  r.Origin = at(-1);
  r.Direction = VectorNormalize(VectorSubtract(at(1), r.Origin));
  return r;
}

// Undoes RayAtPixel, including its half pixel. The result is not limited to the window, and X and
// Y stay untouched when false is returned.
bool PixelOfWorld(const TViewMatrices& View, const TAffineVector& P, float& X, float& Y) {
  const TVec4 c = Transform4({P[0], P[1], P[2], 1}, MatrixMultiply(View.ModelView, View.Projection));
  if (c[3] <= 0) return false;
  X = (c[0] / c[3] + 1) / 2 * static_cast<float>(View.Width) - 0.5f;
  Y = (1 - c[1] / c[3]) / 2 * static_cast<float>(View.Height) - 0.5f;
  return true;
}

// Zeroes the axis the view looks along but stays in world axes, unlike PlanPointAtPixel: y for tag
// 0, z up to tag 2, x otherwise.
TAffineVector FlattenForTag(const TAffineVector& W, int Tag) {
  TAffineVector r = W;
  r[Tag == 0 ? 1 : Tag <= 2 ? 2 : 0] = 0;
  return r;
}

// Plan coordinates are world x, minus world z, and height. The ray's origin is enough because an
// orthogonal ray runs along the component set to 0. A pixel over world (3, 2, -4) gives (3, 4, 0)
// for tag 0 and (3, 0, 2) for tag 1.
TAffineVector PlanPointAtPixel(const TViewMatrices& View, int Tag, float X, float Y) {
  const TAffineVector w = RayAtPixel(View, X, Y).Origin;
  if (Tag == 0) return {w[0], -w[2], 0};
  if (Tag <= 2) return {w[0], 0, w[1]};
  return {0, -w[2], w[1]};
}

void CameraSlide(TGLCamera& Camera, float Distance) {
  const TAffineVector right = VectorNormalize(VectorCrossProduct(Camera.Direction(), Camera.Up()));
  Camera.SetPosition(VectorAdd(Camera.Position(), VectorScale(right, Distance)));
}

void CameraLift(TGLCamera& Camera, float Distance) {
  Camera.SetPosition(VectorAdd(Camera.Position(), VectorScale(VectorNormalize(Camera.Up()), Distance)));
}

void CameraMoveForward(TGLCamera& Camera, float Distance) {
  Camera.SetPosition(VectorAdd(Camera.Position(), VectorScale(VectorNormalize(Camera.Direction()), Distance)));
}

// Scales the offset from the target: 0.9 brings a camera 10 away to 9. The target's absolute
// position is combined with the camera's Position(), so both must be in the same frame.
void CameraAdjustDistance(TGLCamera& Camera, float Ratio) {
  if (!Camera.TargetObject) return;
  const TAffineVector t = Camera.TargetObject->AbsolutePosition();
  Camera.SetPosition(VectorAdd(t, VectorScale(VectorSubtract(Camera.Position(), t), Ratio)));
}

void CameraMoveAroundTarget(TGLCamera& Camera, float PitchDelta, float TurnDelta) {
  if (!Camera.TargetObject) return;
  const TAffineVector t = Camera.TargetObject->AbsolutePosition();
  TAffineVector v = VectorSubtract(Camera.Position(), t);
  if (VectorLength(v) <= 0) return;
  v = RotateVector(v, YVector, -TurnDelta * cPIdiv180);
  const TAffineVector right = VectorNormalize(VectorCrossProduct(VectorScale(v, -1), YVector));
  // The pitch is tried on a copy, so a refused one still keeps the turn. The 0.02 is the sine of
  // the angle to the vertical, about 1.1 degrees. The sign test catches larger steps: 80 degrees
  // of elevation plus 20 lands beyond the pole, where the side axis is reversed.
  const TAffineVector pitched = RotateVector(v, right, PitchDelta * cPIdiv180);
  // Never over the pole: the view would turn upside down.
  if (VectorLength(VectorCrossProduct(VectorNormalize(pitched), YVector)) > 0.02f &&
      VectorDotProduct(VectorCrossProduct(VectorScale(pitched, -1), YVector), right) > 0)
    v = pitched;
  Camera.SetPosition(VectorAdd(t, v));
  Camera.SetUp(YVector);
  Camera.SetDirection(VectorScale(v, -1));
}

// Turns the view in place with the same pole limit as the orbit, but an equal PitchDelta tilts the
// line of sight the opposite way. EyeDirection ignores this direction while a TargetObject is set.
void CameraLook(TGLCamera& Camera, float PitchDelta, float TurnDelta) {
  TAffineVector d = VectorNormalize(Camera.Direction());
  if (VectorLength(d) <= 0) return;
  d = RotateVector(d, YVector, -TurnDelta * cPIdiv180);
  const TAffineVector right = VectorNormalize(VectorCrossProduct(d, YVector));
  const TAffineVector pitched = RotateVector(d, right, -PitchDelta * cPIdiv180);
  if (VectorLength(VectorCrossProduct(VectorNormalize(pitched), YVector)) > 0.02f &&
      VectorDotProduct(VectorCrossProduct(pitched, YVector), right) > 0)
    d = pitched;
  Camera.SetUp(YVector);
  Camera.SetDirection(d);
}

// Keeps the scale positive: 0 becomes 0.005 and 20 becomes 15.
float ClampSceneScale(float Scale) { return std::clamp(Scale, 0.005f, 15.0f); }

}  // namespace kelmoria
