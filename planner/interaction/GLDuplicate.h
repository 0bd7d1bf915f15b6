#pragma once
// Commands of the pick's context menu. "Duplizieren": a copy of the pick
// put flush beside it on one of its six sides (in the pick's own axes,
// whatever its rotation and scale), one undo step "Objekt duplizieren",
// the copy picked afterwards.

#include "GLVectorGeometry.h"

namespace kelmoria {

class TGLInteractor;
namespace gl {
class TGLBaseSceneObject;
}

// Direction 0 left (-x), 1 right (+x), 2 front (+y), 3 back (-y), 4 top
// (+z), 5 bottom (-z). The copy, or nullptr without a pick or direction.
gl::TGLBaseSceneObject* DuplicateObject(TGLInteractor& Interactor, int Direction);

// A point on the planner's grid: x and y in the plan's top view and in 3D,
// the height in 3D and in the front, back and side views.
gl::TAffineVector SnapPointToGrid(const TGLInteractor& Interactor, const gl::TAffineVector& P);
// "am Raster ausrichten": the pick onto the grid, one undo step.
bool AlignPickToGrid(TGLInteractor& Interactor);
// "Rotation zurücksetzen": the pick unturned (no undo step).
bool ResetPickRotation(TGLInteractor& Interactor);

}  // namespace kelmoria
