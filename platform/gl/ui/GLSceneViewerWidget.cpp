#include "GLSceneViewerWidget.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace kelmoria::gl {

namespace {
TMouseButton ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbNone;
  }
}

int ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TGLMouseEvent EventOf(const QMouseEvent* e) {
  TGLMouseEvent ev;
  ev.Button = ButtonOf(e->button());
  ev.Shift = ShiftOf(e->modifiers(), e->buttons());
  ev.X = static_cast<int>(e->position().x());
  ev.Y = static_cast<int>(e->position().y());
  return ev;
}
}  // namespace

TGLSceneViewerWidget::TGLSceneViewerWidget(QWidget* parent) : QOpenGLWidget(parent) {
  setFormat(CompatibilityFormat());
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

TGLSceneViewerWidget::~TGLSceneViewerWidget() {
  makeCurrent();
  renderer_.ReleaseTextures();
  doneCurrent();
}

void TGLSceneViewerWidget::initializeGL() {}

void TGLSceneViewerWidget::paintGL() {
  const qreal dpr = devicePixelRatioF();
  const int w = static_cast<int>(width() * dpr), h = static_cast<int>(height() * dpr);
  if (TGLCamera* cam = Camera(); cam && cam->Scene()) {
    renderer_.Render(*cam->Scene(), cam, Buffer, w, h);
  } else {
    TGLScene empty;
    renderer_.Render(empty, nullptr, Buffer, w, h);
  }
}

void TGLSceneViewerWidget::mousePressEvent(QMouseEvent* e) {
  if (OnMouseDown) OnMouseDown(EventOf(e));
}
void TGLSceneViewerWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (OnMouseUp) OnMouseUp(EventOf(e));
}
void TGLSceneViewerWidget::mouseMoveEvent(QMouseEvent* e) {
  if (OnMouseMove) OnMouseMove(EventOf(e));
}
void TGLSceneViewerWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  auto ev = EventOf(e);
  ev.Shift |= ssDouble;
  if (OnDblClick) OnDblClick(ev);
}
void TGLSceneViewerWidget::wheelEvent(QWheelEvent* e) {
  TGLMouseEvent ev;
  ev.Shift = ShiftOf(e->modifiers(), e->buttons());
  ev.X = static_cast<int>(e->position().x());
  ev.Y = static_cast<int>(e->position().y());
  ev.WheelDelta = e->angleDelta().y();
  if (OnMouseWheel) OnMouseWheel(ev);
}

}  // namespace kelmoria::gl
