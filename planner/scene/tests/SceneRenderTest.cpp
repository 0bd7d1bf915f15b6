// A first look at a plan: the scene manager's floor and grid with two
// boxes, seen through "Standardkamera", rendered off-screen.
#include <gtest/gtest.h>

#include <cmath>

#include "GLMemoryViewer.h"
#include "GLSceneManager.h"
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

}  // namespace
}  // namespace kelmoria
