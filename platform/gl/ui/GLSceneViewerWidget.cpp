#include "GLSceneViewerWidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "Translation.h"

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

// The drawing itself; the owner holds camera, buffer and handlers.
class TGLSceneViewerWidget::TView : public QOpenGLWidget {
 public:
  explicit TView(TGLSceneViewerWidget& owner) : QOpenGLWidget(&owner), owner_(owner) {
    setFormat(CompatibilityFormat());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
  }
  ~TView() override {
    makeCurrent();
    if (context()) renderer_.ReleaseTextures();
    doneCurrent();
  }

 protected:
  void paintGL() override {
    const qreal dpr = devicePixelRatioF();
    const int w = static_cast<int>(width() * dpr), h = static_cast<int>(height() * dpr);
    if (TGLCamera* cam = owner_.Camera(); cam && cam->Scene()) {
      renderer_.Render(*cam->Scene(), cam, owner_.Buffer, w, h);
    } else {
      TGLScene empty;
      renderer_.Render(empty, nullptr, owner_.Buffer, w, h);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner_.OnMouseDown) owner_.OnMouseDown(EventOf(e));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (owner_.OnMouseUp) owner_.OnMouseUp(EventOf(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (owner_.OnMouseMove) owner_.OnMouseMove(EventOf(e));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    auto ev = EventOf(e);
    ev.Shift |= ssDouble;
    if (owner_.OnDblClick) owner_.OnDblClick(ev);
  }
  void wheelEvent(QWheelEvent* e) override {
    TGLMouseEvent ev;
    ev.Shift = ShiftOf(e->modifiers(), e->buttons());
    ev.X = static_cast<int>(e->position().x());
    ev.Y = static_cast<int>(e->position().y());
    ev.WheelDelta = e->angleDelta().y();
    if (owner_.OnMouseWheel) owner_.OnMouseWheel(ev);
  }

 private:
  TGLSceneViewerWidget& owner_;
  TGLRenderer renderer_;
};

TGLSceneViewerWidget::TGLSceneViewerWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // A window with an OpenGL child where the platform has no OpenGL
  // crashes when it is shown, so the child is made only where a context
  // can be had.
  if (OpenGLAvailable()) {
    view_ = new TView(*this);
    layout->addWidget(view_);
    setFocusProxy(view_);
  } else {
    message_ = new QLabel(QString::fromStdString(NoOpenGLMessage()), this);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    layout->addWidget(message_);
  }
}

TGLSceneViewerWidget::~TGLSceneViewerWidget() = default;

void TGLSceneViewerWidget::Invalidate() {
  if (view_) view_->update();
}

}  // namespace kelmoria::gl
