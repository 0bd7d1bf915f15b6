#pragma once
// The viewer's camera as matrices, without a rendering context: the same
// projection and eye transform the renderer sets up, pixels to rays and
// world points to pixels, and the camera moves of the views (slide, lift,
// forward, distance to the target, orbit about it).

#include "GLObjects.h"

namespace kelmoria {

struct TViewMatrices {
  gl::TMatrix Projection{};
  gl::TMatrix ModelView{};
  int Width = 1, Height = 1;
};

// As the renderer builds them for a viewport of that size.
TViewMatrices CameraMatrices(const gl::TGLCamera& Camera, int Width, int Height);

bool IsOrthogonal(const gl::TGLCamera& Camera);

// The ray under a pixel (x right, y down, as the mouse gives it): its
// point on the near plane and its unit direction into the scene.
struct TPixelRay {
  gl::TAffineVector Origin{0, 0, 0};
  gl::TAffineVector Direction{0, 0, -1};
};
TPixelRay RayAtPixel(const TViewMatrices& View, float X, float Y);

// Pixel (y down) of a world point; false behind the camera.
bool PixelOfWorld(const TViewMatrices& View, const gl::TAffineVector& P, float& X, float& Y);

// The plan point (x, y horizontal, z the height) under a pixel of an
// orthogonal view, the coordinate along the viewing axis 0: top view
// (Tag 0) plan x and y, front and back (1, 2) plan x and height, sides
// (3, 4) plan y and height.
gl::TAffineVector PlanPointAtPixel(const TViewMatrices& View, int Tag, float X, float Y);

// World (y up) and plan coordinates: world (X, Y, Z) = plan (x, z, -y).
inline gl::TAffineVector PlanToWorld(const gl::TAffineVector& P) { return {P[0], P[2], -P[1]}; }
inline gl::TAffineVector WorldToPlan(const gl::TAffineVector& W) { return {W[0], -W[2], W[1]}; }
// A world point with its coordinate along the viewing axis of the view
// set to 0 (top view world y, front and back z, sides x).
gl::TAffineVector FlattenForTag(const gl::TAffineVector& W, int Tag);

// ---- camera moves, along the camera's own axes (right = direction x up)
void CameraSlide(gl::TGLCamera& Camera, float Distance);
void CameraLift(gl::TGLCamera& Camera, float Distance);
void CameraMoveForward(gl::TGLCamera& Camera, float Distance);
// The camera moves along the line to its target until the distance is
// Ratio times what it was; nothing without a target.
void CameraAdjustDistance(gl::TGLCamera& Camera, float Ratio);
// Orbits the target: pitch about the camera's right axis, turn about the
// world's vertical, degrees; the camera keeps looking at the target.
void CameraMoveAroundTarget(gl::TGLCamera& Camera, float PitchDelta, float TurnDelta);
// Mouse look: the camera turns on its place, about the world's vertical
// and its own right axis (degrees), never over the pole.
void CameraLook(gl::TGLCamera& Camera, float PitchDelta, float TurnDelta);
// Clamps the scene scale of the orthogonal views to 0.005 ... 15.
float ClampSceneScale(float Scale);

}  // namespace kelmoria
