#include "GLSceneViewerWidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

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

// Samples per pixel of an anti-aliasing mode; 0 draws straight into the
// view as the platform gives it.
int SamplesOf(int Mode) {
  switch (Mode) {
    case 2: case 3: return 2;
    case 4: case 5: return 4;
    default: return 0;
  }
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
    samples_.reset();
    doneCurrent();
  }
  int Samples() const { return drawnSamples_; }

 protected:
  void paintGL() override {
    const qreal dpr = devicePixelRatioF();
    const int w = static_cast<int>(width() * dpr), h = static_cast<int>(height() * dpr);
    // Anti-aliasing: the picture is drawn into a multisampled buffer of
    // the view's size and resolved into the view. The view itself stays
    // as it was made, so whoever holds it keeps it.
    const int wanted = SamplesOf(owner_.Buffer.AntiAliasing);
    const bool multisample = wanted > 0 && QOpenGLFramebufferObject::hasOpenGLFramebufferBlit() &&
                             QOpenGLFramebufferObject::hasOpenGLFramebufferObjects();
    if (!multisample) {
      samples_.reset();
    } else if (!samples_ || samples_->size() != QSize(w, h) || samplesAsked_ != wanted) {
      QOpenGLFramebufferObjectFormat f;
      f.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
      f.setSamples(wanted);
      samples_ = std::make_unique<QOpenGLFramebufferObject>(QSize(w, h), f);
      samplesAsked_ = wanted;
    }
    const bool into = multisample && samples_->isValid() && samples_->bind();
    if (into && owner_.Buffer.AntiAliasing % 2 == 1) {
      // The high-quality modes ask for the nicest resolve where the
      // driver offers a choice.
      constexpr unsigned kMultisampleFilterHint = 0x8534;
      if (context()->hasExtension("GL_NV_multisample_filter_hint")) glHint(kMultisampleFilterHint, GL_NICEST);
    }
    if (TGLCamera* cam = owner_.Camera(); cam && cam->Scene()) {
      renderer_.Render(*cam->Scene(), cam, owner_.Buffer, w, h);
    } else {
      TGLScene empty;
      renderer_.Render(empty, nullptr, owner_.Buffer, w, h);
    }
    drawnSamples_ = 0;
    if (into) {
      drawnSamples_ = samples_->format().samples();
      const QRect all(0, 0, w, h);
      QOpenGLFramebufferObject::blitFramebuffer(nullptr, all, samples_.get(), all, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      QOpenGLFramebufferObject::bindDefault();
      // bindDefault binds the context's own buffer, not the view's.
      context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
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
  std::unique_ptr<QOpenGLFramebufferObject> samples_;
  int samplesAsked_ = 0, drawnSamples_ = 0;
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

int TGLSceneViewerWidget::Samples() const { return view_ ? view_->Samples() : 0; }

QImage TGLSceneViewerWidget::Picture() { return view_ ? view_->grabFramebuffer() : QImage(); }

}  // namespace kelmoria::gl
