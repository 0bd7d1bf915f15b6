#pragma once
// The on-screen viewer: a QOpenGLWidget in a compatibility-profile context
// that draws its camera's scene and passes mouse events to the handlers.

#include <QOpenGLWidget>

#include "GLRenderer.h"

namespace kelmoria::gl {

class TGLSceneViewerWidget : public QOpenGLWidget, public TGLSceneViewer {
  Q_OBJECT
 public:
  explicit TGLSceneViewerWidget(QWidget* parent = nullptr);
  ~TGLSceneViewerWidget() override;

  int Width() const override { return width(); }
  int Height() const override { return height(); }
  void Invalidate() override { update(); }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  TGLRenderer renderer_;
};

}  // namespace kelmoria::gl
