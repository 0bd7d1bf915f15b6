#pragma once
// The handles the interactor hangs on a selected object to move, turn or
// scale it along an axis. They keep their size on the screen at any zoom;
// carriers hold three of them at each of two corners of the object's box.

#include <array>
#include <string>

#include "GLObjects.h"

namespace kelmoria {

// The eight corners of the box from A (minimum) to B (maximum) in the
// order c0 (max, max, max), c1 (max, min, max), c2 (max, min, min), c3
// (max, max, min), c4 (min, max, max), c5 (min, min, max), c6 (min, min,
// min), c7 (min, max, min): c6 faces c0, c7 c1, c4 c2, c5 c3.
std::array<gl::TAffineVector, 8> BoxCorners(const gl::TAffineVector& A, const gl::TAffineVector& B);
// Its twelve edges as 24 corner indices, two per edge.
inline constexpr int kBoxEdges[24] = {0, 1, 1, 2, 2, 3, 3, 0, 0, 4, 4, 5, 5, 1, 4, 7, 7, 6, 6, 5, 7, 3, 6, 2};

class TGLPickOperation : public gl::TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLPickOperation"; }
  gl::TGLBaseSceneObject* RefObject = nullptr;
  // "Move_X", "Move_Y", "Move_Z", "Rot_X", "Rot_Y", "Rot_Z", "Scale", "Rotate".
  std::string OpType;
  gl::TGLBaseSceneObject* OpObject = nullptr;
  // Before each frame: the scale that shows the same size for the camera;
  // the operated object's own scale is taken out along the handle's axis.
  void UpdateScale(const gl::TGLCamera& Camera);
};

class TGLPickOperationDummy : public gl::TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLPickOperationDummy"; }
  gl::TGLBaseSceneObject* RefObject = nullptr;
  gl::TGLBaseSceneObject* OpObject = nullptr;
  // In OpObject's coordinates.
  gl::TVector Corner1{0, 0, 0, 1}, Corner2{0, 0, 0, 1};
  // Children 0 to 2 at the first corner, 3 to 5 at the second (six children only).
  void UpdateCorners();
};

}  // namespace kelmoria
