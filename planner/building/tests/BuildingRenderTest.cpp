// The building model as the renderer draws it, checked by pixels from
// above (1 m = 20 pixels, the floor origin at the picture's centre).
#include <gtest/gtest.h>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMemoryViewer.h"
#include "GLWallElement.h"
#include "render/GLBuildingDrawers.h"

namespace kelmoria {
namespace {

using namespace gl;

struct PlanView {
  TGLScene scene;
  TGLCamera* camera;
  TGLMemoryViewer viewer{200, 200};
  TGLFloor* floor;
  PlanView() {
    RegisterBuildingDrawers();
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    camera->SetPosition(0, 10, 0);
    camera->SetDirection({0, -1, 0});
    camera->SetUp({0, 0, -1});  // plan y is -z
    camera->FocalLength = 50;
    camera->SceneScale = 0.2f;  // half height 5 m
    viewer.SetCamera(camera);
    floor = scene.Objects().AddNewChild<TGLFloor>();
    floor->RenderHelpers = false;
  }
  // Pixel of a floor point.
  static QPoint At(float x, float z) { return {static_cast<int>(100 + x * 20), static_cast<int>(100 + z * 20)}; }
};

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }
bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

TEST(BuildingRender, WallPlanPatternAndFill) {
  struct {
    int pattern;
    bool red;  // the pixel at the wall's middle shows the pattern colour
  } cases[] = {{1, false}, {0, true}};
  for (const auto& c : cases) {
    PlanView v;
    TGLWall* w = v.floor->AddWall({-3, 0, 0}, {3, 0, 0});
    w->SetThickness(1);
    v.floor->UpdateNodeJoints(w->point1, true);
    w->patternindex = c.pattern;
    w->PatternColor = {1, 0, 0, 1};
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    const QRgb mid = img.pixel(PlanView::At(0.1f, 0.1f));
    EXPECT_EQ(IsRed(mid), c.red) << std::hex << mid;
    if (!c.red) {
      EXPECT_NEAR(qRed(mid), 0xF2, 3);
    }
    EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(0, 1.5f))));
  }
  // Pattern 2: rising diagonals, one pixel in eight in the pattern colour,
  // the fill between them.
  PlanView v;
  TGLWall* w = v.floor->AddWall({-3, 0, 0}, {3, 0, 0});
  w->SetThickness(2);
  v.floor->UpdateNodeJoints(w->point1, true);
  w->patternindex = 2;
  w->PatternColor = {1, 0, 0, 1};
  v.floor->SetRender2D(true);
  const QImage img = v.viewer.Render();
  int red = 0, fill = 0;
  for (int y = 90; y < 110; ++y)
    for (int x = 60; x < 140; ++x) {
      const QRgb c = img.pixel(x, y);
      red += IsRed(c);
      fill += qRed(c) == 0xF2;
    }
  EXPECT_NEAR(red, 1600 / 8, 30);
  EXPECT_EQ(red + fill, 1600);
}

TEST(BuildingRender, RoomFloorFollowsItsOutline) {
  PlanView v;
  // An L of walls; the room is drawn solid red in plan display.
  const TAffineVector p[] = {{-4, 0, 4}, {4, 0, 4}, {4, 0, 0}, {0, 0, 0}, {0, 0, -4}, {-4, 0, -4}};
  for (int i = 0; i < 6; ++i) v.floor->AddWall(p[i], p[(i + 1) % 6]);
  TGLRoom* r = v.floor->AddRoom({0, 1, 2, 3, 4, 5});
  r->patternindex = 0;
  r->Material.FrontProperties.Diffuse = r->Material.BackProperties.Diffuse = {1, 0, 0, 1};
  r->Material.FrontProperties.Ambient = r->Material.BackProperties.Ambient = {1, 0, 0, 1};
  for (auto* w : v.floor->Walls()) w->Visible = false;
  const QImage img = v.viewer.Render();
  EXPECT_TRUE(IsRed(img.pixel(PlanView::At(-2, 2)))) << std::hex << img.pixel(PlanView::At(-2, 2));
  EXPECT_TRUE(IsRed(img.pixel(PlanView::At(-2, -2))));
  EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(2, -2)))) << "the notch of the L";
}

// Any dark pixel within a pixel of the point.
bool DarkNear(const QImage& img, QPoint p) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QRgb c = img.pixel(p.x() + dx, p.y() + dy);
      if (qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80) return true;
    }
  return false;
}

TEST(BuildingRender, DoorSymbolFillsTheOpeningAndSwingsToItsSide) {
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    PlanView v;
    TGLWall* w = v.floor->AddWall({-3, 0, 0}, {3, 0, 0});
    w->SetThickness(0.5f);
    v.floor->UpdateNodeJoints(w->point1, true);
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Mode = weDoor;
    e->SetWidth(2);
    w->RefitElements();
    e->SetAbstandP1(3);  // centred on the origin
    e->SetBruestung(0);
    e->SetAnschlagWechseln(swapped);
    e->WallElement2D->Diffuse = {1, 0, 0, 1};
    v.floor->SetRender2D(true);
    const QImage img = v.viewer.Render();
    EXPECT_TRUE(IsRed(img.pixel(PlanView::At(0.3f, 0.1f)))) << std::hex << img.pixel(PlanView::At(0.3f, 0.1f));
    // The leaf stands at the hinge side, on the second face (-z).
    const float leafX = swapped ? 1 : -1;
    EXPECT_TRUE(DarkNear(img, PlanView::At(leafX, -1.5f)));
    EXPECT_FALSE(DarkNear(img, PlanView::At(-leafX, -1.5f)));
  }
}

TEST(BuildingRender, DimensionLineWithArrows) {
  PlanView v;
  auto* d = static_cast<TGLDimensionLine*>(v.floor->Dimensions->AddChild(std::make_unique<TGLDimensionLine>(v.floor, nullptr)));
  d->SetMode(dmHorizontal);
  d->SetDistance(-1);
  d->V1 = {-3, 0, 0}, d->V2 = {3, 0, 0};
  d->Diffuse = {1, 0, 0, 1};
  const QImage img = v.viewer.Render();
  // The line at z = -1 from x = -3 to 3; nothing at the measured points' row.
  int red = 0;
  for (int x = 45; x <= 155; ++x) red += IsRed(img.pixel(x, PlanView::At(0, -1).y())) || IsRed(img.pixel(x, PlanView::At(0, -1).y() + 1));
  EXPECT_GT(red, 100);
  EXPECT_TRUE(IsWhite(img.pixel(PlanView::At(0, 0.5f))));
  d->V2 = d->V1;
  const QImage none = v.viewer.Render();
  EXPECT_TRUE(IsWhite(none.pixel(PlanView::At(0, -1))));
}

}  // namespace
}  // namespace kelmoria
