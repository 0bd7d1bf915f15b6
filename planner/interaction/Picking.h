#pragma once
// Ray picking: what lies under a small rectangle of pixels, nearest
// first, as the viewer's selection buffer would list it. Each drawn
// object is tested by its own box (a proxy by its master's) in its own
// frame, so turned and scaled objects are hit where they are drawn.

#include <vector>

#include "GLScene.h"
#include "ViewMath.h"

namespace kelmoria {

struct TPickHit {
  gl::TGLBaseSceneObject* Object = nullptr;
  float Depth = 0;  // distance along the ray from the near plane
};

// Every visible object of the scene whose box a ray through the pixels
// X0..X1, Y0..Y1 (inclusive, y down) meets, nearest first, at most
// MaxHits. Rectangles wider than 3 pixels test the box's outline on the
// screen instead of rays (box selection).
std::vector<TPickHit> PickObjects(gl::TGLScene& Scene, const TViewMatrices& View, int X0, int Y0, int X1, int Y1,
                                  std::size_t MaxHits = 64);

// The distance along the ray at which it enters the box Min-Max given in
// the frame of Matrix (object to world); false when it misses.
bool RayHitsBox(const TPixelRay& Ray, const gl::TMatrix& Matrix, const gl::TAffineVector& Min, const gl::TAffineVector& Max,
                float& Distance);

}  // namespace kelmoria
