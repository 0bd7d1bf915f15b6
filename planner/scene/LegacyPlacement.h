#pragma once
// The placement record of the older text files applied to a scene object.

#include "GLScene.h"
#include "filesloadsave.h"

namespace kelmoria {

// Scale multiplied, position taken, then roll, turn and pitch set from the
// rotation (radians): roll -r[2], turn -r[1], pitch r[0].
void ApplyPlacement(gl::TGLBaseSceneObject& Object, const LegacyPlacement& P);
// The same, the angles added to the current ones.
void ApplyPlacementAddRotation(gl::TGLBaseSceneObject& Object, const LegacyPlacement& P);

}  // namespace kelmoria
