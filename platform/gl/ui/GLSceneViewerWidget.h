#pragma once
// The on-screen viewer: draws its camera's scene in a compatibility-profile
// OpenGL context and passes mouse events to the handlers. Where the
// platform gives no OpenGL (the offscreen platform, a remote display
// without GLX) it shows a message in place of the picture instead.

#include <QWidget>

#include "GLRenderer.h"

class QLabel;

namespace kelmoria::gl {

class TGLSceneViewerWidget : public QWidget, public TGLSceneViewer {
  Q_OBJECT
 public:
  explicit TGLSceneViewerWidget(QWidget* parent = nullptr);
  ~TGLSceneViewerWidget() override;

  int Width() const override { return width(); }
  int Height() const override { return height(); }
  void Invalidate() override;
  // False where the message stands in place of the picture.
  bool DrawsWithOpenGL() const { return view_ != nullptr; }
  // The text shown without OpenGL (nullptr with it).
  QLabel* Message() const { return message_; }
  // The samples per pixel of the last picture (0: drawn straight into the
  // view, no multisampling); Buffer.AntiAliasing chooses them.
  int Samples() const;
  // What the view shows (empty without OpenGL).
  QImage Picture();

 private:
  class TView;
  TView* view_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace kelmoria::gl
