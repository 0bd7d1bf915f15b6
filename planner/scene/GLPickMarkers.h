#pragma once
// The handles the interactor hangs on a selected object to move, turn or
// scale it along an axis. They keep their size on the screen at any zoom;
// carriers hold three of them at each of two corners of the object's box.

#include <string>

#include "GLObjects.h"

namespace kelmoria {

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
