// The drawing canvas's live measures and overlay, and the pick markers'
// size on the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GLBase.h"
#include "GLPickMarkers.h"

namespace kelmoria {
namespace {

using namespace gl;

// Checks how a segment's length, angle and deltas are derived from the last point and the current
// one, and how typed values move the current point.
TEST(Canvas, SegmentMeasuresAndTypedValues) {
  TGLMyCanvas c;
  c.SetDrawLines(true);
  c.CurrentPoint = {3, 4, 0};
  // No point yet: everything reads 0 and typing changes nothing.
  c.SetLaenge(10);
  c.SetDeltaX(2);
  EXPECT_EQ(c.Laenge(), 0);
  EXPECT_EQ(c.Winkel(), 0);
  EXPECT_EQ(c.CurrentPoint, (TAffineVector{3, 4, 0}));
  EXPECT_FALSE(c.DeltaXEntered);

  // From the origin to 3, 4 the length is 5. The angle is the negated one, -atan2(4, 3) = -53.13
  // degrees, so a negative y counts as upwards.
  c.PointList.push_back({0, 0, 0});
  EXPECT_FLOAT_EQ(c.Laenge(), 5);
  EXPECT_FLOAT_EQ(c.DeltaX(), 3);
  EXPECT_FLOAT_EQ(c.DeltaY(), 4);
  EXPECT_NEAR(c.Winkel(), -53.13, 0.01);
  // A typed length keeps the direction: 3, 4 stretched from 5 to 10 gives 6, 8. A typed angle then
  // keeps the length, giving 10, 0.
  c.SetLaenge(10);
  EXPECT_NEAR(c.CurrentPoint[0], 6, 1e-5);
  EXPECT_NEAR(c.CurrentPoint[1], 8, 1e-5);
  c.SetWinkel(0);
  EXPECT_NEAR(c.CurrentPoint[0], 10, 1e-4);
  EXPECT_NEAR(c.CurrentPoint[1], 0, 1e-4);
  // Typing a length and an angle marks both deltas as entered.
  EXPECT_TRUE(c.DeltaXEntered && c.DeltaYEntered);

  // The four axis directions fix the sign and the ends of the range: straight left reads 180, not
  // -180.
  const struct {
    TAffineVector to;
    float angle;
  } directions[] = {{{0, -1, 0}, 90}, {{0, 1, 0}, -90}, {{-1, 0, 0}, 180}, {{1, 0, 0}, 0}};
  for (const auto& d : directions) {
    c.CurrentPoint = d.to;
    EXPECT_NEAR(c.Winkel(), d.angle, 1e-4) << d.to[0] << "," << d.to[1];
  }
  // A new figure forgets the points and the typed values.
  c.SetDrawLines(true);
  EXPECT_TRUE(c.PointList.empty());
  EXPECT_FALSE(c.DeltaXEntered || c.DeltaYEntered);

  // The box is measured from the start point: 1 + 2 = 3 across and 1 + 0.5 = 1.5 deep.
  c.StartPoint = {1, 1, 0};
  c.SetAddBox(true);
  c.SetBreite(2);
  c.SetTiefe(0.5f);
  EXPECT_EQ(c.CurrentPoint, (TAffineVector{3, 1.5f, 0}));
  EXPECT_FLOAT_EQ(c.Breite(), 2);
  c.SetAddBox(false);
  EXPECT_FALSE(c.WidthEntered || c.DepthEntered);
}

// 100 pixels a plan unit, y down the picture.
TGLMyCanvas::TOverlayView View(QPointF Mouse, bool Ctrl = false) {
  // Project and ToPlan must undo each other, and the size must match the 200 by 100 image below.
  TGLMyCanvas::TOverlayView v;
  v.Width = 200, v.Height = 100;
  v.Mouse = Mouse;
  v.Ctrl = Ctrl;
  v.Project = [](const TAffineVector& p) { return QPointF(p[0] * 100, p[1] * 100); };
  v.ToPlan = [](const QPointF& p) { return TAffineVector{static_cast<float>(p.x() / 100), static_cast<float>(p.y() / 100), 0}; };
  return v;
}

// Masks out the alpha byte, so a pixel compares with a plain RGB number.
QRgb At(const QImage& i, int x, int y) { return i.pixel(x, y) & 0xFFFFFF; }

TEST(Canvas, OverlayDrawsAtTheProjectedPixels) {
  TGLMyCanvas c;
  int refreshed = 0;
  c.OnPropertiesChanged = [&] { ++refreshed; };
  QImage img(200, 100, QImage::Format_RGB32);
  // The white fill removes what an earlier call drew, and the painter ends with the lambda, before
  // pixels are read.
  auto draw = [&](const TGLMyCanvas::TOverlayView& v) {
    img.fill(Qt::white);
    QPainter p(&img);
    c.DrawOverlay(p, v);
  };
  draw(View({50, 50}));
  EXPECT_EQ(At(img, 50, 20), 0xFFFFFFu) << "nothing while no switch is on";

  c.Crosshair = true;
  // Both pixels lie far from the mouse, so the lines must run across the picture.
  draw(View({50, 30}));
  EXPECT_EQ(At(img, 50, 90), 0xFF0000u);
  EXPECT_EQ(At(img, 190, 30), 0xFF0000u);
  c.Crosshair = false;

  // Ctrl with the mouse 0.5 right and 0.1 below the last point: a level segment.
  c.SetDrawLines(true);
  // The last point is at pixel 100, 20 and the mouse at 150, 30. The larger step is across, so the
  // segment stays at y = 0.2.
  c.PointList = {{0.2f, 0.2f, 0}, {1, 0.2f, 0}};
  draw(View({150, 30}, true));
  EXPECT_EQ(At(img, 60, 20), 0xFF0000u) << "first segment";
  EXPECT_EQ(At(img, 130, 20), 0xFF0000u) << "rubber segment kept level";
  EXPECT_NEAR(c.CurrentPoint[1], 0.2f, 1e-5);
  EXPECT_EQ(refreshed, 1);
  // A typed delta x holds the x whatever the mouse does.
  c.SetDeltaX(0.3f);
  // The mouse is at 1.9, 0.8; x stays at 1 + 0.3 = 1.3 and y follows the mouse.
  draw(View({190, 80}));
  EXPECT_NEAR(c.CurrentPoint[0], 1.3f, 1e-5);
  EXPECT_NEAR(c.CurrentPoint[1], 0.8f, 1e-5);
  c.SetDrawLines(false);

  c.BoxSelect = true;
  // This corner is in pixels, not plan units. The checks hit the top and the right edge.
  c.BoxScreenStart = {10, 10, 0};
  draw(View({60, 60}));
  EXPECT_EQ(At(img, 35, 10), 0x0000FFu);
  EXPECT_EQ(At(img, 60, 35), 0x0000FFu);
}

TEST(PickMarkers, KeepTheirScreenSize) {
  TGLCamera ortho;
  ortho.CameraStyle = TGLCameraStyle::csOrthogonal;
  ortho.SceneScale = 0.5f;
  ortho.NearPlaneBias = 1;
  TGLBaseSceneObject plain, half;
  // A child inherits its parent's scale, so the second handle needs twice its own scale to look
  // the same size.
  half.SetScale({0.5f, 0.5f, 0.5f});
  auto* a = plain.AddNewChild<TGLPickOperation>();
  auto* b = half.AddNewChild<TGLPickOperation>();
  a->UpdateScale(ortho);
  b->UpdateScale(ortho);
  EXPECT_NEAR(a->Scale()[0], 0.018f, 1e-6);
  EXPECT_NEAR(b->Scale()[0], 2 * a->Scale()[0], 1e-6) << "under a parent of half scale: twice the scale";

  TGLCamera far;
  far.SetPosition(0, 0, 10);
  a->UpdateScale(far);
  EXPECT_NEAR(a->Scale()[1], 0.1f, 1e-6);

  // With an operated object its scale is taken out along the handle's axis.
  TGLBaseSceneObject op;
  op.SetScale({2, 4, 8});
  a->OpObject = &op;
  // The handle's axes match the object's here: x is divided by 2 and z by 8.
  a->UpdateScale(ortho);  // along +z, the default direction
  EXPECT_NEAR(a->Scale()[0], 0.018f / 2, 1e-6);
  EXPECT_NEAR(a->Scale()[2], 0.018f / 8, 1e-6);
}

TEST(PickMarkers, CarrierPutsItsHandlesAtTheCorners) {
  TGLBaseSceneObject root;
  auto* op = root.AddNewChild<TGLBaseSceneObject>();
  op->SetPosition(1, 0, 0);
  op->SetScale({2, 2, 2});
  auto* carrier = root.AddNewChild<TGLPickOperationDummy>();
  carrier->SetPosition(0, 1, 0);
  carrier->OpObject = op;
  carrier->Corner1 = {0, 0, 0, 1};
  carrier->Corner2 = {1, 1, 1, 1};
  for (int i = 0; i < 5; ++i) carrier->AddNewChild<TGLPickOperation>();
  // The corners are in the operated object's coordinates. Corner 1, 1, 1 becomes 3, 2, 2 in the
  // scene and 3, 1, 2 below the carrier, which sits at 0, 1, 0. With six handles the first three
  // take one corner, the last three the other.
  carrier->UpdateCorners();
  EXPECT_EQ(carrier->Children(0)->Position(), (TAffineVector{0, 0, 0})) << "five handles: nothing moves";
  carrier->AddNewChild<TGLPickOperation>();
  carrier->UpdateCorners();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(carrier->Children(i)->Position(), (TAffineVector{1, -1, 0}));
  for (int i = 3; i < 6; ++i) EXPECT_EQ(carrier->Children(i)->Position(), (TAffineVector{3, 1, 2}));
}

}  // namespace
}  // namespace kelmoria
