#include "GLMemoryViewer.h"

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

#include "GLRenderer.h"
#include "Translation.h"

namespace kelmoria::gl {

struct TGLMemoryViewer::Impl {
  QOffscreenSurface surface;
  QOpenGLContext context;
  TGLRenderer renderer;
  bool ready = false;
  std::string rendererName;
  // Kept from picture to picture of the same tile size: a new one costs
  // the driver fresh memory for its colour and depth buffers every time.
  std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

TGLMemoryViewer::TGLMemoryViewer(int width, int height)
    : impl_(std::make_unique<Impl>()), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

TGLMemoryViewer::~TGLMemoryViewer() {
  if (impl_->ready && impl_->context.makeCurrent(&impl_->surface)) {
    impl_->fbo.reset();
    impl_->renderer.ReleaseTextures();
    impl_->context.doneCurrent();
  }
}

const std::string& TGLMemoryViewer::RendererName() const { return impl_->rendererName; }

bool TGLMemoryViewer::ViewMatrices(TMatrix& Projection, TMatrix& ModelView) const {
  return impl_->renderer.ViewMatrices(Projection, ModelView);
}

void TGLMemoryViewer::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

QImage TGLMemoryViewer::Render() {
  auto& d = *impl_;
  MakeOffscreenCurrent(d.surface, d.context, d.ready);
  if (d.rendererName.empty())
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) d.rendererName = name;

  GLint maxSize = 2048;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  glGetError();
  const int tile = std::clamp(static_cast<int>(maxSize), 64, 4096);
  const int tw = std::min(width_, tile), th = std::min(height_, tile);

  if (!d.fbo || d.fbo->size() != QSize(tw, th)) {
    d.fbo.reset();
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    d.fbo = std::make_unique<QOpenGLFramebufferObject>(tw, th, fmt);
  }
  if (!d.fbo->isValid()) {
    d.fbo.reset();
    d.context.doneCurrent();
    throw std::runtime_error(_("Framebuffer für das Offscreen-Rendering konnte nicht erstellt werden"));
  }
  QOpenGLFramebufferObject& fbo = *d.fbo;
  fbo.bind();
  TGLScene* scene = Camera() ? Camera()->Scene() : nullptr;
  QImage result(width_, height_, QImage::Format_RGB32);
  // Translucent parts of the picture (alpha below 1) are laid over the
  // background, not over whatever the new image's memory held.
  const auto& bg = Buffer.BackgroundColor;
  result.fill(QColor::fromRgbF(bg[0], bg[1], bg[2]));
  QPainter painter(&result);
  for (int y0 = 0; y0 < height_; y0 += th) {
    for (int x0 = 0; x0 < width_; x0 += tw) {
      const int w = std::min(tw, width_ - x0), h = std::min(th, height_ - y0);
      // The tile's part of the picture in normalised coordinates (y up).
      TGLRenderTile t;
      t.X0 = -1 + 2.0f * static_cast<float>(x0) / static_cast<float>(width_);
      t.X1 = -1 + 2.0f * static_cast<float>(x0 + w) / static_cast<float>(width_);
      t.Y1 = 1 - 2.0f * static_cast<float>(y0) / static_cast<float>(height_);
      t.Y0 = 1 - 2.0f * static_cast<float>(y0 + h) / static_cast<float>(height_);
      if (scene) {
        d.renderer.Render(*scene, Camera(), Buffer, w, h, t);
      } else {
        const auto& bg = Buffer.BackgroundColor;
        glViewport(0, 0, w, h);
        glClearColor(bg[0], bg[1], bg[2], bg[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      }
      glFinish();
      // a tile the size of the framebuffer needs no copy of its part
      const QImage whole = fbo.toImage();
      painter.drawImage(x0, y0, w == tw && h == th ? whole : whole.copy(0, th - h, w, h));
    }
  }
  painter.end();
  fbo.release();
  d.context.doneCurrent();
  return result;
}

}  // namespace kelmoria::gl
