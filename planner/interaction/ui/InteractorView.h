#pragma once
// The interactor on the planner's viewer widget: mouse and wheel events
// go to it, key presses while the view has the focus (Esc, space bar,
// page and arrow keys), and a timer moves the camera while keypad keys
// are held, scaled by the time since the last tick.

#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <set>

#include "GLInteractor.h"

class QTimer;
class QWidget;

namespace kelmoria {

namespace gl {
class TGLSceneViewerWidget;
}

class TInteractorView : public QObject {
 public:
  TInteractorView(TGLSceneManager& Scene, gl::TGLSceneViewerWidget& Viewer, QObject* Parent = nullptr);
  ~TInteractorView() override;

  TGLInteractor& Interactor() { return *interactor_; }
  // The widget that takes the keys (the drawing child where there is one).
  QWidget* KeyTarget() const { return keyTarget_; }
  QTimer* Cadencer() const { return cadencer_; }
  const std::set<TInteractorKey>& HeldKeys() const { return held_; }
  // The Qt key as the interactor knows it (keypad keys by the modifier).
  static TInteractorKey KeyOf(int QtKey, bool Keypad);

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void Tick();
  gl::TGLSceneViewerWidget& viewer_;
  QWidget* keyTarget_;
  std::unique_ptr<TGLInteractor> interactor_;
  QTimer* cadencer_;
  QElapsedTimer clock_;
  std::set<TInteractorKey> held_;
};

}  // namespace kelmoria
