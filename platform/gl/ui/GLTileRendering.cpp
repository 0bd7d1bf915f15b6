/*
 * Renders a picture tile by tile through an off-screen OpenGL context and gathers the pixels in
 * one QImage. TileSize and ImageSize feed Setup, which derives the grid and rewinds to the first
 * tile. Render then walks CurrentTile through that grid, asks TileAt for each tile's size and
 * slice, draws it into a framebuffer object and reads it back without its border. RenderPicture
 * flips the bottom-up result for display.
 */
#include "GLTileRendering.h"

#include <GL/gl.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <stdexcept>

#include "Translation.h"

namespace kelmoria::gl {

// Members are destroyed in reverse order, so the surface outlives the context that was current on
// it.
struct TGLTRMemoryViewer::Impl {
  QOffscreenSurface surface;
  QOpenGLContext context;
  TGLRenderer renderer;
  bool ready = false;
};

TGLTRMemoryViewer::TGLTRMemoryViewer() : impl_(std::make_unique<Impl>()) {}

TGLTRMemoryViewer::~TGLTRMemoryViewer() {
  // Textures can only be freed with their context current, and before the first Render there is no
  // context to free them in.
  if (impl_->ready && impl_->context.makeCurrent(&impl_->surface)) {
    impl_->renderer.ReleaseTextures();
    impl_->context.doneCurrent();
  }
}

void TGLTRMemoryViewer::SetSize(int Width, int Height) {
  width_ = std::max(Width, 1);
  height_ = std::max(Height, 1);
}

void TGLTRMemoryViewer::TileSize(int Width, int Height, int Border) {
  TileWidth = Width;
  TileHeight = Height;
  TileBorder = Border;
  TileWidthNB = Width - 2 * Border;
  TileHeightNB = Height - 2 * Border;
  Setup();
}

void TGLTRMemoryViewer::ImageSize(int Width, int Height) {
  ImageWidth = Width;
  ImageHeight = Height;
  Setup();
}

void TGLTRMemoryViewer::Setup() {
  // Rounds up so a partial tile covers the remainder: 600 pixels in tiles of 256 with border 8
  // (240 net) give 839 / 240 = 3 columns. A border that uses up the tile gives 0, hence no tiles.
  Columns = TileWidthNB > 0 ? (ImageWidth + TileWidthNB - 1) / TileWidthNB : 0;
  Rows = TileHeightNB > 0 ? (ImageHeight + TileHeightNB - 1) / TileHeightNB : 0;
  CurrentTile = 0;
}

TGLTRMemoryViewer::TTile TGLTRMemoryViewer::TileAt(int Index) const {
  TTile t;
  if (Columns <= 0) return t;
  t.Row = RowOrder == 1 ? Index / Columns : Rows - Index / Columns - 1;
  t.Column = Index % Columns;
  t.Height = t.Row < Rows - 1 ? TileHeight : ImageHeight - (Rows - 1) * TileHeightNB + 2 * TileBorder;
  // The last column takes what is left: 600 - 2 * 240 + 16 = 136 pixels.
  t.Width = t.Column < Columns - 1 ? TileWidth : ImageWidth - (Columns - 1) * TileWidthNB + 2 * TileBorder;
  // The tile's share of the whole frustum, border included.
  const auto iw = static_cast<double>(ImageWidth), ih = static_cast<double>(ImageHeight);
  // The border reaches past the picture's edge: in the example column 0 starts at -8 / 600, so X0
  // is about -1.027.
  const double left = (t.Column * TileWidthNB - TileBorder) / iw, bottom = (t.Row * TileHeightNB - TileBorder) / ih;
  t.Slice.X0 = static_cast<float>(-1 + 2 * left);
  t.Slice.X1 = static_cast<float>(-1 + 2 * (left + t.Width / iw));
  t.Slice.Y0 = static_cast<float>(-1 + 2 * bottom);
  t.Slice.Y1 = static_cast<float>(-1 + 2 * (bottom + t.Height / ih));
  return t;
}

void TGLTRMemoryViewer::Render(QImage& Image) {
  if (ImageWidth <= 0 || ImageHeight <= 0) return;
  if (Image.width() != ImageWidth || Image.height() != ImageHeight || Image.format() != QImage::Format_RGBA8888)
    Image = QImage(ImageWidth, ImageHeight, QImage::Format_RGBA8888);
  if (Image.isNull()) throw std::runtime_error(_("Bitmap konnte nicht im Speicher angelegt werden!"));
  auto& d = *impl_;
  MakeOffscreenCurrent(d.surface, d.context, d.ready);
  // Declared before the framebuffer object, so it is destroyed after it, also on a throw, and the
  // context is still current when the buffer goes.
  struct TDone {
    QOpenGLContext& c;
    ~TDone() { c.doneCurrent(); }
  } done{d.context};

  QOpenGLFramebufferObjectFormat fmt;
  fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  QOpenGLFramebufferObject fbo(std::max(width_, TileWidth), std::max(height_, TileHeight), fmt);
  if (!fbo.isValid()) throw std::runtime_error(_("Framebuffer für das Offscreen-Rendering konnte nicht erstellt werden"));
  fbo.bind();
  TGLScene* scene = Camera() ? Camera()->Scene() : nullptr;
  if (CurrentTile <= 0) Setup();
  const int total = Rows * Columns;
  for (; CurrentTile < total; ++CurrentTile) {
    const TTile t = TileAt(CurrentTile);
    if (scene) {
      d.renderer.Render(*scene, Camera(), Buffer, t.Width, t.Height, t.Slice);
    } else {
      const auto& bg = Buffer.BackgroundColor;
      glViewport(0, 0, t.Width, t.Height);
      glClearColor(bg[0], bg[1], bg[2], bg[3]);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Runs before this tile's pixels are read, so the handler must leave the context and
    // framebuffer binding as they are.
    if (OnProgress) OnProgress(CurrentTile + 1, total);
    glFlush();
    // Straight into the picture's memory at the tile's place.
    GLint rowLength, skipRows, skipPixels, alignment;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // With the picture's width as row length, each tile row lands one full picture row further on.
    glPixelStorei(GL_PACK_ROW_LENGTH, ImageWidth);
    glPixelStorei(GL_PACK_SKIP_ROWS, TileHeightNB * t.Row);
    glPixelStorei(GL_PACK_SKIP_PIXELS, TileWidthNB * t.Column);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(TileBorder, TileBorder, t.Width - 2 * TileBorder, t.Height - 2 * TileBorder, GL_RGBA, GL_UNSIGNED_BYTE,
                 Image.bits());
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  }
  fbo.release();
}

QImage TGLTRMemoryViewer::RenderPicture() {
  QImage image;
  Render(image);
  return std::move(image).mirrored(false, true);
}

}  // namespace kelmoria::gl
