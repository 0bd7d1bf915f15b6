// The view fits on the memory viewer, the rulers and the object labels,
// checked by the pictures the renderer makes.
#include <gtest/gtest.h>

#include "GLMemoryViewer.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "MyGLGraphic.h"
#include "render/GLSceneDrawers.h"

namespace kelmoria {
namespace {

struct ViewScene {
  TGLMemoryViewer viewer;
  std::unique_ptr<TGLSceneManager> m;
  TGLBlock* block;
  ViewScene(bool blockViewer, int w, int h) : viewer(w, h) {
    RegisterSceneDrawers();
    m = std::make_unique<TGLSceneManager>(blockViewer, nullptr, &viewer);
    m->SetViewer(&viewer);
    block = m->BlockPool->AddBlock("Korpus", "1");
    auto* cube = block->AddNewChild<TGLCubeEx>();
    cube->CubeWidth = 2, cube->CubeHeight = 1, cube->CubeDepth = 0.7f;
    cube->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  }
  TMyGLGraphic* Graphic() {
    auto* g = m->Sceneqvo->AddGraphic(nullptr);
    auto* p = g->AddProxy3D();
    p->SetMasterObject(block);
    p->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
    return g;
  }
  TGLCamera* PlanCamera() {
    TGLCamera* c = m->CameraManager->FindCamera(Std2DCameraName);
    viewer.SetCamera(c);
    return c;
  }
};

bool Background(QRgb c) { return qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235; }

// Pixels that are not background: their bounding rectangle.
QRect Ink(const QImage& img, const std::function<bool(QRgb)>& is) {
  QRect r;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (is(img.pixel(x, y))) r |= QRect(x, y, 1, 1);
  return r;
}

TEST(SceneViews, BlockFitFillsTheViewWithinItsRenderBound) {
  ViewScene s(true, 240, 160);
  s.Graphic();
  TGLCamera* c = s.PlanCamera();
  c->SetPosition(0, 50, 0);  // the block viewer looks at the origin
  s.m->Grid->Visible = false;  // its red axis would count as the block
  TAffineVector a, b;
  s.m->GetSceneExtents(a, b);
  const int renders = s.m->ZoomSceneScaleToBox(a, b, 160, 240);
  EXPECT_GE(renders, 1);
  EXPECT_LE(renders, 51);
  EXPECT_NE(c->SceneScale, 1) << "the scale moved";
  const QImage shot = s.viewer.Render();
  const QRect ink = Ink(shot, [](QRgb p) { return !Background(p) && qRed(p) > 150 && qGreen(p) < 100; });
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GT(ink.left(), 0);
  EXPECT_LT(ink.right(), 239);
  EXPECT_GT(ink.top(), 0);
  EXPECT_LT(ink.bottom(), 159);
  EXPECT_GT(std::max(ink.width() / 240.0, ink.height() / 160.0), 0.8) << "the block fills the view";
}

TEST(SceneViews, SideViewScalesStayBetweenTheirBounds) {
  const struct {
    const char* name;
    float half;
    float expectedScale;  // 0: anything in the bounds
  } cases[] = {{"a millimetre", 0.0005f, 15}, {"ten kilometres", 5000, 0.005f}, {"a room", 3, 0}};
  for (const auto& c : cases) {
    ViewScene s(false, 1000, 600);
    TGLCamera* cam = s.PlanCamera();
    const TAffineVector lo{-c.half, -c.half, -c.half}, hi{c.half, c.half, c.half};
    s.m->FitSideView(lo, hi, 0);
    s.m->FitSideView(lo, hi, 0);  // the window fits twice, from the first pass's scale
    EXPECT_GE(cam->SceneScale, 0.005f) << c.name;
    EXPECT_LE(cam->SceneScale, 15) << c.name;
    if (c.expectedScale != 0) EXPECT_FLOAT_EQ(cam->SceneScale, c.expectedScale) << c.name;
    else EXPECT_NEAR(cam->OrthoHalfHeight(), c.half, c.half * 0.05f) << c.name << ": the box just fits the height";
  }
}

TEST(SceneViews, RulersOfThePlanAndNoneInPerspective) {
  ViewScene s(false, 400, 300);
  TGLCamera* c = s.PlanCamera();
  c->SetPosition(1, 50, 0);
  s.viewer.Render();
  const float pixelsPerMetre = 300 / (2 * c->OrthoHalfHeight());
  EXPECT_EQ(s.m->Rulers.Scale, static_cast<int>(std::lround(pixelsPerMetre)));
  EXPECT_NEAR(s.m->Rulers.TopZero, 200 - pixelsPerMetre * 1, 1);
  EXPECT_FALSE(s.m->Rulers.TopInverted);
  c->CameraStyle = TGLCameraStyle::csPerspective;
  c->Tag = 9;
  s.viewer.Render();
  EXPECT_EQ(s.m->Rulers.Scale, 1);
  EXPECT_EQ(s.m->Rulers.TopZero, 0);
}

TEST(SceneViews, LabelTextInkWhereItsPointProjectsInThePlan) {
  ViewScene s(false, 400, 300);
  auto* g = s.Graphic();
  g->SetPosition(2, 1, 0);
  g->ObjectText = "TISCH";
  s.m->Sceneqvo->Render2D = true;
  TGLCamera* c = s.PlanCamera();
  c->SetPosition(2, 50, -1);
  c->SceneScale = 0.5f;
  s.m->Floor->Visible = s.m->Grid->Visible = s.m->Sky->Visible = false;
  if (s.m->FloorLines) s.m->FloorLines->Visible = false;
  const auto navy = [](QRgb p) { return qBlue(p) > qRed(p) + 30 && qBlue(p) > qGreen(p) + 30; };
  const QImage shot = s.viewer.Render();
  const QRect ink = Ink(shot, navy);
  ASSERT_FALSE(ink.isEmpty());
  // the label point is the graphic's centre, straight below the camera
  EXPECT_NEAR(ink.center().x(), 200, 4);
  EXPECT_NEAR(ink.center().y(), 150, 4);
  g->ObjectText.clear();
  EXPECT_TRUE(Ink(s.viewer.Render(), navy).isEmpty()) << "no text, no label";
}


// The standard and diagonal views of a small, a room-sized and a huge
// planning: the whole box stays in the picture, inside the far plane, and
// takes a fair share of it; the floor plane stays visible as in use.
TEST(SceneViews, StandardViewsShowTheWholePlanning) {
  const struct {
    const char* name;
    float w, h, d;
  } boxes[] = {{"half a metre", 0.5f, 0.5f, 0.5f}, {"a room", 12, 6, 8}, {"a hall", 200, 120, 160}};
  const std::function<void(TGLSceneManager&)> views[] = {
      [](TGLSceneManager& m) { ApplyStandardView(m, TStandardView::Top); },
      [](TGLSceneManager& m) { ApplyStandardView(m, TStandardView::Front); },
      [](TGLSceneManager& m) { ApplyStandardView(m, TStandardView::Back); },
      [](TGLSceneManager& m) { ApplyStandardView(m, TStandardView::Right); },
      [](TGLSceneManager& m) { ApplyStandardView(m, TStandardView::Left); },
      [](TGLSceneManager& m) { ApplyDiagonalView(m, TDiagonalView::FrontLeft); },
      [](TGLSceneManager& m) { ApplyDiagonalView(m, TDiagonalView::FrontRight); },
      [](TGLSceneManager& m) { ApplyDiagonalView(m, TDiagonalView::BackLeft); },
      [](TGLSceneManager& m) { ApplyDiagonalView(m, TDiagonalView::BackRight); },
  };
  const auto red = [](QRgb p) { return qRed(p) > qGreen(p) + 40 && qRed(p) > qBlue(p) + 40; };
  for (const auto& b : boxes) {
    ViewScene s(false, 240, 160);
    auto* cube = static_cast<TGLCubeEx*>(s.block->Children(0));
    cube->CubeWidth = b.w, cube->CubeHeight = b.h, cube->CubeDepth = b.d;
    s.Graphic();
    s.m->Grid->Visible = false;  // its red axis would count as the box
    s.viewer.SetCamera(s.m->CameraManager->FindCamera(StandardCameraName));
    for (std::size_t v = 0; v < std::size(views); ++v) {
      SCOPED_TRACE(std::string(b.name) + ", view " + std::to_string(v));
      views[v](*s.m);
      const QImage shot = s.viewer.Render();
      const QRect ink = Ink(shot, red);
      ASSERT_FALSE(ink.isEmpty()) << "the planning is on screen";
      // The diagonal views fit the mean cube of the extents: only a cube
      // is sure to keep off the edges there.
      if (v < 5 || (b.w == b.h && b.h == b.d)) {
        EXPECT_GT(ink.left(), 0);
        EXPECT_LT(ink.right(), 239);
        EXPECT_GT(ink.top(), 0);
        EXPECT_LT(ink.bottom(), 159);
      }
      EXPECT_GT(std::max(ink.width() / 240.0, ink.height() / 160.0), 0.3) << "it fills a fair share";
    }
  }
}

}  // namespace
}  // namespace kelmoria
