#pragma once
// "Duplizieren": six arrows in the picked object's own axes, seen from
// the side of the planner view; each click on an arrow puts one more copy
// of the pick next to it in that direction. Stays open until OK.

#include <QDialog>

#include "GLObjects.h"
#include "GLScene.h"

class QPushButton;

namespace kelmoria {

class TGLInteractor;
namespace gl {
class TGLSceneViewerWidget;
}

class TFrmCloneObject : public QDialog {
 public:
  explicit TFrmCloneObject(QWidget* Parent = nullptr);
  ~TFrmCloneObject() override;

  // Binds the dialog when the interactor has a pick and turns the arrows
  // to match the planner's camera and the pick; unbound, the arrows light
  // up but duplicate nothing.
  void Setup(TGLInteractor* Interactor);
  bool Bound() const { return interactor_ != nullptr; }

  gl::TGLScene& Scene() { return scene_; }
  gl::TGLSceneViewerWidget* View() const { return view_; }
  gl::TGLBaseSceneObject& Root() const { return *root_; }
  gl::TGLBaseSceneObject& Root2() const { return *root2_; }
  gl::TGLCamera& Camera() const { return *camera_; }
  gl::TGLCustomSceneObject* Arrow(const char* Name) const;
  QPushButton* OkButton() const { return ok_; }

  // The view's mouse (pixels of the view).
  void Press(int X, int Y, bool Left);
  void Move(int X, int Y, bool Left);
  void Release();

 private:
  gl::TGLCustomSceneObject* ArrowAt(int X, int Y);

  gl::TGLScene scene_;
  gl::TGLBaseSceneObject* root_ = nullptr;
  gl::TGLBaseSceneObject* root2_ = nullptr;
  gl::TGLCamera* camera_ = nullptr;
  gl::TGLSceneViewerWidget* view_ = nullptr;
  QPushButton* ok_ = nullptr;
  TGLInteractor* interactor_ = nullptr;
  gl::TGLCustomSceneObject* pressed_ = nullptr;
  gl::TGLCustomSceneObject* hovered_ = nullptr;
  gl::TAffineVector savedScale_{1, 1, 1};
};

}  // namespace kelmoria
