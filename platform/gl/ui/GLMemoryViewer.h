#pragma once
// Renders a scene off-screen into a picture of any size: an off-screen
// surface with a framebuffer object; pictures larger than the largest
// framebuffer are rendered in tiles. Needs a QGuiApplication.

#include <QImage>

#include <memory>
#include <string>

#include "GLViewer.h"

namespace kelmoria::gl {

class TGLMemoryViewer : public TGLSceneViewer {
 public:
  TGLMemoryViewer(int width, int height);
  ~TGLMemoryViewer() override;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int width, int height);

  // The camera's scene as a picture; throws std::runtime_error when no
  // OpenGL context can be made.
  QImage Render();
  // The OpenGL renderer of the context (empty before the first picture).
  const std::string& RendererName() const;
  // The camera matrices of the last picture (see TGLRenderContext).
  bool ViewMatrices(TMatrix& Projection, TMatrix& ModelView) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_, height_;
};

}  // namespace kelmoria::gl
