// Plan drawing onto a canvas, checked by pixels: hatch brushes by their
// diagonals, segments, spheres and rotated texts.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "PlanDrawing.h"

namespace kelmoria {
namespace {

using namespace gl;

// 1:1 at screen scale 1: one metre is 100000 paper units; a scale of
// 100000 makes one metre one pixel, so 200 m of plan fill the picture.
struct Canvas {
  QImage image{200, 200, QImage::Format_RGB32};
  QPainter painter;
  Canvas() {
    image.fill(Qt::white);
    painter.begin(&image);
    PlanPrintSettings = {};
    PlanPrintSettings.Scale = 100000;
    PlanPrintSettings.PaperHeight = 200;
  }
  QImage Done() {
    painter.end();
    return image;
  }
};

bool Ink(QRgb c) { return qRed(c) < 128; }

// A square of two triangles from (20, 20) to (180, 180) on the picture
// (plan x to the right, plan -z... world z up the picture).
void Square(TGLFreeForm& ff) {
  auto* mo = ff.AddMeshObject();
  mo->Vertices = {{20, 0, -20}, {180, 0, -20}, {180, 0, -180}, {20, 0, -180}};
  mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 2, 3};
}

// The square in black with the pattern, hatch printing on or off.
QImage HatchedSquare(int pattern, bool hatches = true) {
  Canvas cv;
  PlanPrintSettings.PrintHatches = hatches;
  TGLMaterial black;
  black.FrontProperties.Diffuse = {0, 0, 0, 1};
  TGLFreeForm sq;
  Square(sq);
  DrawMeshOnCanvas(sq, cv.painter, IdentityMatrix(), black, pattern);
  return cv.Done();
}

TEST(PlanDrawing, PatternPictures) {
  const auto images = CreateStipplePatternImages();
  ASSERT_EQ(images.size(), 8u);
  const auto ink = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) n += qRed(img.pixel(x, y)) < 128;
    return n;
  };
  EXPECT_EQ(images[0].size(), QSize(14, 14));
  EXPECT_EQ(ink(images[0]), 196);  // solid
  EXPECT_EQ(ink(images[1]), 0);    // clear
  for (int i = 2; i < 8; ++i) {
    EXPECT_GT(ink(images[static_cast<std::size_t>(i)]), 0) << i;
    EXPECT_LT(ink(images[static_cast<std::size_t>(i)]), 196) << i;
  }
  // Vertical lines: every ink pixel has ink above and below it.
  const QImage& v = images[4];
  for (int y = 1; y < 13; ++y)
    for (int x = 0; x < 14; ++x)
      if (qRed(v.pixel(x, y)) < 128) {
        EXPECT_LT(qRed(v.pixel(x, y + 1)), 128);
      }
}

TEST(PlanDrawing, WorldToPaper) {
  PlanPrintSettings = {21000, 50, 1.5, true};
  int x, y;
  WorldToPaper({1, 7, -2, 1}, x, y);
  EXPECT_EQ(x, 3000);                 // 1.5 * 1 * 100000 / 50
  EXPECT_EQ(y, 31500 - 6000);         // Round(H * S) - Round(S * 2 * 100000 / 50)
  PlanPrintSettings = {};
}

TEST(PlanDrawing, HatchBrushesByTheirDiagonals) {
  struct {
    int pattern;
    int dx;  // -1: ink continues up and to the right, +1: down to the right, 0: solid
  } cases[] = {{2, -1}, {3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const QImage img = HatchedSquare(c.pattern);
    int ink = 0, along = 0, across = 0;
    for (int y = 40; y < 160; ++y)
      for (int x = 40; x < 160; ++x) {
        if (!Ink(img.pixel(x, y))) continue;
        ++ink;
        along += Ink(img.pixel(x + 1, y + c.dx));
        across += Ink(img.pixel(x + 1, y - c.dx));
      }
    EXPECT_GT(ink, 120 * 120 / 16);
    EXPECT_LT(ink, 120 * 120 / 2);
    EXPECT_EQ(along, ink);  // each ink pixel continues along its diagonal
    EXPECT_LT(across, ink / 10);
    EXPECT_TRUE(img.pixel(10, 10) == qRgb(255, 255, 255));
  }
}

TEST(PlanDrawing, PatternsAndTheHatchSwitch) {
  struct {
    int pattern;
    bool hatches;
    int inkMin, inkMax;
  } cases[] = {
      {0, true, 19600, 19600},   // solid: the whole 140 x 140 sample
      {1, true, 0, 0},           // empty: no faces at all
      {-1, true, 19600, 19600},  // none: the solid brush
      {6, false, 19600, 19600},  // hatch printing off: solid
      {6, true, 1000, 8000},     // cross hatch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const QImage img = HatchedSquare(c.pattern, c.hatches);
    int ink = 0;
    for (int y = 30; y < 170; ++y)
      for (int x = 30; x < 170; ++x) ink += Ink(img.pixel(x, y));
    EXPECT_GE(ink, c.inkMin);
    EXPECT_LE(ink, c.inkMax);
  }
}

TEST(PlanDrawing, SegmentsAndPolylines) {
  Canvas cv;
  TGLLinesEx l;
  l.LineColor = {0, 0, 0, 1};
  l.LineWidth = 0.1f;  // one paper unit
  l.SplineMode = TLineSplineMode::lsmSegments;
  l.AddNodeUnique(TAffineVector{10, 0, -100});
  l.AddNodeUnique(TAffineVector{190, 0, -100});
  l.AddNodeUnique(TAffineVector{50, 0, -50});
  l.AddNodeUnique(TAffineVector{50.2f, 0, -50});  // the same pixel: not drawn
  DrawLinesOnCanvas(l, cv.painter, IdentityMatrix());
  const QImage img = cv.Done();
  EXPECT_TRUE(Ink(img.pixel(100, 100)));
  EXPECT_FALSE(Ink(img.pixel(100, 90)));
  EXPECT_FALSE(Ink(img.pixel(50, 150)));
}

TEST(PlanDrawing, SphereFacesAndOutline) {
  struct {
    int pattern;
    bool centreInk;
  } cases[] = {{0, true}, {1, false}};
  for (const auto& c : cases) {
    Canvas cv;
    TGLSphereEx s;
    s.Radius = 60;
    s.Slices = s.Stacks = 16;
    s.LineWidth = 3;
    s.SetPosition(100, 0, -100);
    TGLMaterial red;
    red.FrontProperties.Diffuse = {1, 0, 0, 1};
    DrawSphereOnCanvas(s, cv.painter, IdentityMatrix(), red, c.pattern);
    const QImage img = cv.Done();
    const QRgb centre = img.pixel(103, 103);
    EXPECT_EQ(qRed(centre) > 200 && qGreen(centre) < 60, c.centreInk) << c.pattern;
    // The outline (black) is drawn in both cases: its rim circle.
    int outline = 0;
    for (int x = 30; x < 170; ++x) outline += qRed(img.pixel(x, 100)) < 60 && qGreen(img.pixel(x, 100)) < 60;
    EXPECT_GT(outline, 0);
    EXPECT_TRUE(img.pixel(5, 5) == qRgb(255, 255, 255));
  }
}

// Ink bounds of a text drawn at an angle.
QRect InkBounds(int angle) {
  Canvas cv;
  QFont f("Liberation Sans");
  f.setPixelSize(20);
  cv.painter.setFont(f);
  cv.painter.setPen(Qt::black);
  DrawRotatedText(cv.painter, 100, 100, "Schreibtisch", angle);
  const QImage img = cv.Done();
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Ink(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(PlanDrawing, RotatedTexts) {
  const QRect flat = InkBounds(0), up = InkBounds(90);
  ASSERT_FALSE(flat.isEmpty());
  ASSERT_FALSE(up.isEmpty());
  EXPECT_GT(flat.width(), 3 * flat.height());
  EXPECT_GT(up.height(), 3 * up.width());
  // Angle 0 starts at (x, y - Round(h / 1.29)), angle 90 at (x - h, y):
  // the turned text reads upwards from its start.
  EXPECT_NEAR(flat.left(), 100, 3);
  EXPECT_LT(flat.top(), 100 - 15 + 8);
  EXPECT_LT(up.bottom(), 101);
  EXPECT_LE(up.right(), 100 - 20 + 20);
}

}  // namespace
}  // namespace kelmoria

#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"

namespace kelmoria {
namespace {

// A placed container draws its proxies' blocks with the proxies' colour
// and hatch, placed by the proxy.
TEST(PlanDrawing, ContainerDrawsItsProxies) {
  TGLSceneManager m(false, nullptr, nullptr);
  TGLBlock* b = m.BlockPool->AddBlock("B", "1");
  auto* ff = b->AddNewChild<gl::TGLFreeForm>();
  auto* mo = ff->AddMeshObject();
  // A 60 x 60 square in block coordinates (plan x, y).
  mo->Vertices = {{0, 0, 0}, {60, 0, 0}, {60, 60, 0}, {0, 60, 0}};
  mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 2, 3};
  auto* c = m.Sceneqvo->AddGroup(nullptr);
  auto* p = c->AddNewChild<TGLMaterialProxyObject>(&m);
  p->SetMasterObject(b);
  p->SetColor({0, 0, 1, 1});
  p->SetPosition(100, 100, 0);
  Canvas cv;
  c->Draw2D(cv.painter);
  const QImage img = cv.Done();
  // Plan (x, y) lies at world (x, -y) after the pitch: paper (x, 200 - y).
  const QRgb inside = img.pixel(130, 70);
  EXPECT_GT(qBlue(inside), 200);
  EXPECT_LT(qRed(inside), 60);
  EXPECT_EQ(img.pixel(130, 130), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kelmoria
