#include <gtest/gtest.h>

#include <QGuiApplication>

#include "GLMemoryViewer.h"
#include "GLTileRendering.h"

namespace kelmoria::gl {
namespace {

TEST(GLTileRendering, GridAndSlicesOfTheTiles) {
  struct TCase {
    const char* Why;
    int ImageW, ImageH, TileW, TileH, Border, RowOrder, Index;
    int Columns, Rows, Row, Column, Width, Height;
    float Y0, Y1;
  };
  const TCase cases[] = {
      {"first tile at the bottom", 512, 288, 256, 128, 0, 1, 0, 2, 3, 0, 0, 256, 128, -1, -1 + 2 * 128 / 288.f},
      {"the last row is what is left", 512, 288, 256, 128, 0, 1, 5, 2, 3, 2, 1, 256, 32, -1 + 2 * 256 / 288.f, 1},
      {"top row first", 512, 288, 256, 128, 0, 0, 0, 2, 3, 2, 0, 256, 32, -1 + 2 * 256 / 288.f, 1},
      {"a picture within one tile", 200, 100, 256, 256, 0, 1, 0, 1, 1, 0, 0, 200, 100, -1, 1},
      {"a border is rendered around the tile", 300, 300, 100, 100, 10, 1, 0, 4, 4, 0, 0, 100, 100, -1 - 2 * 10 / 300.f,
       -1 + 2 * 90 / 300.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    TGLTRMemoryViewer v;
    v.RowOrder = c.RowOrder;
    v.TileSize(c.TileW, c.TileH, c.Border);
    v.ImageSize(c.ImageW, c.ImageH);
    EXPECT_EQ(v.Columns, c.Columns);
    EXPECT_EQ(v.Rows, c.Rows);
    EXPECT_EQ(v.CurrentTile, 0);
    const auto t = v.TileAt(c.Index);
    EXPECT_EQ(t.Row, c.Row);
    EXPECT_EQ(t.Column, c.Column);
    EXPECT_EQ(t.Width, c.Width);
    EXPECT_EQ(t.Height, c.Height);
    EXPECT_NEAR(t.Slice.Y0, c.Y0, 1e-6);
    EXPECT_NEAR(t.Slice.Y1, c.Y1, 1e-6);
  }
}

// Coloured boxes in front of a perspective camera: edges in every tile.
struct TBoxes {
  TGLScene scene;
  TGLCamera* camera;
  TBoxes() {
    const TVector colours[] = {{1, 0, 0, 1}, {0, 0.8f, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1}};
    for (int i = 0; i < 5; ++i) {
      auto* box = scene.Objects().AddNewChild<TGLCube>();
      box->Material.FrontProperties.Diffuse = colours[i];
      box->Material.FrontProperties.Ambient = colours[i];
      box->SetPosition(-2.f + static_cast<float>(i), 0.3f * static_cast<float>(i % 3) - 0.3f, 0);
      box->CubeWidth = 0.7f;
    }
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->SetPosition(0, 0, 6);
    camera->SetDirection({0, 0, -1});
    camera->SetUp({0, 1, 0});
    camera->FocalLength = 50;
  }
};

int Distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// 8000 × 6000 in tiles of 256: the rows and columns at every tile border
// show what a single 800 × 600 render shows at the same place.
TEST(GLTileRendering, TilesJoinWithoutSeams) {
  TBoxes s;
  TGLMemoryViewer single(800, 600);
  single.SetCamera(s.camera);
  const QImage small = single.Render().convertToFormat(QImage::Format_RGB32);

  TGLTRMemoryViewer tiled;
  tiled.SetCamera(s.camera);
  int calls = 0, last = 0;
  tiled.OnProgress = [&](int current, int total) {
    ++calls;
    EXPECT_EQ(current, last + 1);
    last = current;
    EXPECT_EQ(total, 32 * 24);
  };
  tiled.TileSize(256, 256, 0);
  tiled.ImageSize(8000, 6000);
  const QImage big = tiled.RenderPicture();
  ASSERT_EQ(big.size(), QSize(8000, 6000));
  EXPECT_EQ(calls, 32 * 24);
  EXPECT_EQ(tiled.CurrentTile, 32 * 24);

  // Compare away from the boxes' edges (within 2 small pixels of a colour
  // change the two pictures may round differently).
  auto steady = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int sx = std::clamp(x + dx, 0, 799), sy = std::clamp(y + dy, 0, 599);
        if (Distance(small.pixel(sx, sy), small.pixel(x, y)) > 8) return false;
      }
    return true;
  };
  int compared = 0, wrong = 0;
  auto check = [&](int X, int Y) {
    const int x = X / 10, y = Y / 10;
    if (!steady(x, y)) return;
    ++compared;
    if (Distance(big.pixel(X, Y), small.pixel(x, y)) > 12) ++wrong;
  };
  for (int b = 256; b < 6000; b += 256)
    for (int X = 0; X < 8000; X += 7) {
      check(X, 6000 - b);  // the rows on both sides of a border (OpenGL rows count from the bottom)
      check(X, 6000 - b - 1);
    }
  for (int b = 256; b < 8000; b += 256)
    for (int Y = 0; Y < 6000; Y += 7) {
      check(b, Y);
      check(b - 1, Y);
    }
  EXPECT_GT(compared, 10000);
  EXPECT_EQ(wrong, 0);
  // The boxes are there at all: not one flat colour.
  EXPECT_GT(Distance(big.pixel(4000, 3000), big.pixel(10, 10)), 50);
}

}  // namespace
}  // namespace kelmoria::gl
