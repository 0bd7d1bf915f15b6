#pragma once
// One picture larger than any off-screen buffer: the picture is cut into a
// grid of tiles, each tile is one render of the camera's scene with its
// slice of the whole picture's frustum into a small framebuffer object,
// and its pixels are read straight into their place in the picture's
// memory. Needs a QGuiApplication.

#include <QImage>

#include <functional>
#include <memory>

#include "GLRenderer.h"
#include "GLViewer.h"

namespace kelmoria::gl {

class TGLTRMemoryViewer : public TGLSceneViewer {
 public:
  TGLTRMemoryViewer();
  ~TGLTRMemoryViewer() override;

  // The off-screen buffer; at least one tile.
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void SetSize(int Width, int Height);

  void TileSize(int Width, int Height, int Border);
  void ImageSize(int Width, int Height);
  void Setup();

  // Where a tile goes: its grid place, its size with border and its slice
  // of the whole picture (normalised, y up).
  struct TTile {
    int Row = 0, Column = 0, Width = 0, Height = 0;
    TGLRenderTile Slice;
  };
  TTile TileAt(int Index) const;

  // Renders every tile into Image (RGBA, ImageWidth × ImageHeight, rows
  // bottom-up as OpenGL reads them). Throws std::runtime_error without an
  // OpenGL context or framebuffer; the image then holds what was done.
  void Render(QImage& Image);
  // The same, turned top-down as a QImage shows it.
  QImage RenderPicture();

  int ImageWidth = 0, ImageHeight = 0;
  int TileWidth = 256, TileHeight = 256, TileBorder = 0;
  int TileWidthNB = 256, TileHeightNB = 256;
  // 1: tile 0 is the bottom row; 0: tile 0 is the top row.
  int RowOrder = 1;
  int Rows = 0, Columns = 0;
  int CurrentTile = -1;
  // Called once per tile with (tile number from 1, tiles in all).
  std::function<void(int Current, int Total)> OnProgress;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int width_ = 256, height_ = 256;
};

}  // namespace kelmoria::gl
