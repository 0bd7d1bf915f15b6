#pragma once
// The navigation widget ("Navigation"): a small 3D view of arrows, a plus
// and a minus sign and a sphere; holding one of them with the mouse
// slides, lifts, zooms or turns the camera of the target viewer, in the
// plan view as in the 3D view (where the sphere orbits the pick).

#include <QElapsedTimer>
#include <QWidget>

#include <memory>

#include "GLObjects.h"

class QTimer;
class QFrame;

namespace kelmoria {

class TGLInteractor;
namespace gl {
class TGLSceneViewer;
class TGLSceneViewerWidget;
}  // namespace gl

class TNavigation : public QWidget {
 public:
  explicit TNavigation(QWidget* Parent = nullptr);
  ~TNavigation() override;

  // The viewer whose camera is driven; nullptr makes the widget inert.
  gl::TGLSceneViewer* TargetViewer = nullptr;
  // The planner's interactor, or nullptr (the camera-rotation toggle then
  // does nothing).
  TGLInteractor* Interactor = nullptr;

  // Sphere and up/down arrows dimmed while the target camera is orthogonal.
  void UpdateCameraStyle();
  void SetNavigationEnabled(bool On);
  // The sphere turns yellow while the 3D camera orbits a picked object.
  void ShowOrbitCentre(bool Set);

  // The widget's own scene and view, and its controls by name ("Plus_1",
  // "Plus_2", "Minus", "Arrow_Links", "Arrow_Rechts", "Arrow_Vorn",
  // "Arrow_Hinten", "Arrow_Oben", "Arrow_Unten", "Sphere").
  gl::TGLScene& Scene() { return scene_; }
  gl::TGLSceneViewerWidget* View() const { return view_; }
  gl::TGLCustomSceneObject* Control(const char* Name) const;
  gl::TGLBaseSceneObject* Pressed() const { return pressed_; }
  // The perspective arrows' speed for a planning of this diagonal (metres).
  static float SpeedForExtent(float Diagonal);
  float Speed() const { return speed_; }
  QFrame* RotationToggle() const { return toggle_; }
  QTimer* Timer() const { return timer_; }

  // One step of the held control, Dt seconds.
  void Step(float Dt);
  // The press, move and release of the widget's view (pixels of the view).
  void Press(int X, int Y, bool Left);
  void Move(int X, int Y, bool Left);
  void Release();
  void ToggleRotation();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  gl::TGLCustomSceneObject* ObjectAt(int X, int Y);
  bool Inert(gl::TGLBaseSceneObject* o) const;
  void SetAlpha(const char* Name, float Alpha);
  void Highlight(gl::TGLCustomSceneObject* o, bool On);

  gl::TGLScene scene_;
  gl::TGLCamera* camera_ = nullptr;
  gl::TGLSceneViewerWidget* view_ = nullptr;
  QFrame* toggle_ = nullptr;
  QTimer* timer_ = nullptr;
  QElapsedTimer clock_;
  gl::TGLCustomSceneObject* pressed_ = nullptr;
  // Metres per second of the perspective moves, from the planning's size
  // at the press: a hall is crossed as quickly as a room.
  float speed_ = 4;
  gl::TGLCustomSceneObject* hovered_ = nullptr;
  gl::TAffineVector savedScale_{1, 1, 1};
  int anchorX_ = 0, anchorY_ = 0;
};

}  // namespace kelmoria
