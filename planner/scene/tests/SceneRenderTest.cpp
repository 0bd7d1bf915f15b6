// A first look at a plan: the scene manager's floor and grid with two
// boxes, seen through "Standardkamera", rendered off-screen.
#include <gtest/gtest.h>

#include <cmath>

#include "GLMemoryViewer.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "render/GLSceneDrawers.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

// Where the home camera's perspective (50 degrees, as the renderer sets
// it up) puts a world point in a picture of w x h.
QPoint Project(const TGLCamera& cam, const TAffineVector& p, int w, int h) {
  const TAffineVector eye = cam.AbsolutePosition();
  const TAffineVector f = VectorNormalize(cam.AbsoluteDirection());
  const TAffineVector s = VectorNormalize(VectorCrossProduct(f, cam.AbsoluteUp()));
  const TAffineVector u = VectorCrossProduct(s, f);
  const TAffineVector rel = VectorSubtract(p, eye);
  const float depth = VectorDotProduct(rel, f);
  const float t = std::tan(25 * cPIdiv180), aspect = static_cast<float>(w) / static_cast<float>(h);
  const float nx = VectorDotProduct(rel, s) / (depth * t * aspect), ny = VectorDotProduct(rel, u) / (depth * t);
  return {static_cast<int>((nx + 1) / 2 * static_cast<float>(w)), static_cast<int>((1 - ny) / 2 * static_cast<float>(h))};
}

TEST(SceneRender, FloorGridAndTwoBoxes) {
  TGLMemoryViewer viewer(320, 240);
  TGLSceneManager m(false, nullptr, &viewer);
  m.Grid->Visible = true;
  struct {
    TAffineVector plan;  // centre in plan coordinates
    TVector color;
  } boxes[] = {{{2, 3, 0.5f}, {1, 0, 0, 1}}, {{5, 2, 0.5f}, {0, 0, 1, 1}}};
  for (const auto& b : boxes) {
    auto* cube = m.Sceneqvo->AddNewChild<TGLCube>();
    cube->SetPosition(b.plan);
    cube->Material.FrontProperties.Diffuse = b.color;
  }
  ASSERT_EQ(viewer.Camera()->Name, "Standardkamera");

  const QImage img = viewer.Render();
  img.save(QString::fromStdString((testing::TempDir() / "erster-blick.png").string()));
  const TGLCamera& cam = *viewer.Camera();

  // Box tops, world = plan (x, z, -y).
  const QPoint red = Project(cam, {2, 1, -3}, 320, 240), blue = Project(cam, {5, 1, -2}, 320, 240);
  const QRgb r = img.pixel(red), b = img.pixel(blue);
  // Lit by the light that moves with the camera, so darker than full.
  EXPECT_GT(qRed(r), 40);
  EXPECT_LT(qGreen(r) + qBlue(r), qRed(r) / 2);
  EXPECT_GT(qBlue(b), 40);
  EXPECT_LT(qRed(b) + qGreen(b), qBlue(b) / 2);

  // Above the horizon the white background, on the floor its grey.
  EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
  const QRgb floor = img.pixel(Project(cam, {10, -0.01f, -8}, 320, 240));
  EXPECT_LT(qRed(floor), 250);
  EXPECT_NEAR(qRed(floor), qGreen(floor), 12);
  EXPECT_NEAR(qGreen(floor), qBlue(floor), 12);
}

bool Near(QRgb c, TColor want, int tolerance) {
  return std::abs(qRed(c) - static_cast<int>(want & 255)) <= tolerance &&
         std::abs(qGreen(c) - static_cast<int>(want >> 8 & 255)) <= tolerance &&
         std::abs(qBlue(c) - static_cast<int>(want >> 16 & 255)) <= tolerance;
}

// A primitive placed by two clicks into a fresh scene, as the planner's
// window shows it: the plan fills it and the floor in their own colours,
// the world lights it and the floor by the home camera's head light.
TEST(SceneRender, NewPrimitiveInItsColoursInPlanAndWorld) {
  // The plan camera looks straight down from any height: far above, or
  // below the cube's top as the window's fit of an empty plan leaves it.
  for (const float height : {50.0f, 0.5f}) {
    SCOPED_TRACE(height);
    RegisterSceneDrawers();
    TGLMemoryViewer viewer(320, 240);
    TGLSceneManager m(false, nullptr, &viewer);
    // A fresh plan: the plan camera shown, the head light on it.
    m.Sceneqvo->Render2D = true;
    m.CameraManager->ActivateCamera(Std2DCameraName);
    TMyGLGraphic* g = m.AddPrimitive("TGLCubeEx", {1.5f, 2.5f, 0}, {2.5f, 3.5f, 0});
    ASSERT_NE(g, nullptr);
    TGLCamera* plan = viewer.Camera();
    ASSERT_EQ(plan->Name, Std2DCameraName);
    plan->SetPosition(2, height, -3);  // above the cube's centre
    const QImage top = viewer.Render();
    const TColor floorColour = VectorToColor(m.Floor->Material.FrontProperties.Diffuse);
    EXPECT_TRUE(Near(top.pixel(160, 120), g->Color2D(), 3)) << std::hex << top.pixel(160, 120);
    EXPECT_TRUE(Near(top.pixel(160 + 60, 120), floorColour, 3)) << std::hex << top.pixel(220, 120);

    m.Sceneqvo->Render2D = false;
    m.CameraManager->ActivateCamera(StandardCameraName);
    const QImage world = viewer.Render();
    const TGLCamera& cam = *viewer.Camera();
    // The top of the cube and the floor near it, both facing the light.
    const QRgb body = world.pixel(Project(cam, {2, g->Position()[2] * 2, -3}, 320, 240));
    // New primitives are magenta in the world (the settings block's default).
    EXPECT_GT(qRed(body), 40) << std::hex << body;
    EXPECT_LT(qRed(body), 250) << "shaded by the light, not flat";
    EXPECT_NEAR(qRed(body), qBlue(body), 12) << std::hex << body;
    EXPECT_LT(qGreen(body), qRed(body) / 3) << std::hex << body;
    const QRgb floor = world.pixel(Project(cam, {0, -0.01f, 0}, 320, 240));
    EXPECT_GT(qRed(floor), 60) << std::hex << floor;
  }
}

}  // namespace
}  // namespace kelmoria
