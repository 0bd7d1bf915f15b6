/*
 * Transfers a placement record to a scene object; the two entry points share scale and position
 * and differ in whether the angles replace or add to the current ones.
 */
#include "LegacyPlacement.h"

#include <cmath>

namespace kelmoria {

namespace {
constexpr double ToDegrees = 180 / M_PI;

// The scale is a factor, so applying a record twice squares it, while the position is simply
// replaced.
void ScaleAndPosition(gl::TGLBaseSceneObject& Object, const LegacyPlacement& P) {
  gl::TAffineVector s = Object.Scale();
  for (std::size_t i = 0; i < 3; ++i) s[i] *= P.Scale[i];
  Object.SetScale(s);
  Object.SetPosition({P.Position[0], P.Position[1], P.Position[2]});
}
}  // namespace

void ApplyPlacement(gl::TGLBaseSceneObject& Object, const LegacyPlacement& P) {
  ScaleAndPosition(Object, P);
  Object.SetRollAngle(static_cast<float>(-P.Rotation[2] * ToDegrees));
  Object.SetTurnAngle(static_cast<float>(-P.Rotation[1] * ToDegrees));
  Object.SetPitchAngle(static_cast<float>(P.Rotation[0] * ToDegrees));
}

// A roll of 30 with r[2] = pi/2 becomes -60.
void ApplyPlacementAddRotation(gl::TGLBaseSceneObject& Object, const LegacyPlacement& P) {
  ScaleAndPosition(Object, P);
  Object.SetRollAngle(static_cast<float>(Object.RollAngle() - P.Rotation[2] * ToDegrees));
  Object.SetTurnAngle(static_cast<float>(Object.TurnAngle() - P.Rotation[1] * ToDegrees));
  Object.SetPitchAngle(static_cast<float>(Object.PitchAngle() + P.Rotation[0] * ToDegrees));
}

}  // namespace kelmoria
