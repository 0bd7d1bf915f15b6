// Camera matrices without a context, pixels to plan points and back, and
// the ray test of a turned box.
#include <gtest/gtest.h>

#include "Picking.h"
#include "ViewMath.h"

namespace kelmoria {
namespace {

using namespace gl;

// The plan camera as the scene sets it up: above (3, -, -3), looking down.
TGLCamera PlanCamera() {
  TGLCamera c;
  c.CameraStyle = TGLCameraStyle::csOrthogonal;
  c.FocalLength = 100;
  c.SceneScale = 0.1f;
  c.DepthOfView = 200;
  c.SetPosition(3, 50, -3);
  c.SetDirection({0, -1, 0});
  c.SetUp({0, 0, -1});
  return c;
}

TEST(ViewMath, PlanViewPixelsArePlanPoints) {
  const TGLCamera c = PlanCamera();
  // 600 pixels show 10 m: 60 pixels a metre, the camera over the centre.
  const TViewMatrices v = CameraMatrices(c, 800, 600);
  struct Case {
    float x, y;
    TAffineVector plan;
  };
  const Case cases[] = {
      {399.5f, 299.5f, {3, 3, 0}},
      {459.5f, 299.5f, {4, 3, 0}},
      {399.5f, 239.5f, {3, 4, 0}},
      {-0.5f, -0.5f, {3 - 400 / 60.0f, 3 + 5, 0}},
  };
  for (const auto& k : cases) {
    const TAffineVector p = PlanPointAtPixel(v, 0, k.x, k.y);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(p[i], k.plan[i], 1e-4f) << k.x << "," << k.y << " axis " << i;
    float px, py;
    ASSERT_TRUE(PixelOfWorld(v, PlanToWorld(k.plan), px, py));
    EXPECT_NEAR(px, k.x, 1e-2f);
    EXPECT_NEAR(py, k.y, 1e-2f);
  }
}

TEST(ViewMath, PerspectiveRayGoesThroughTheProjectedPoint) {
  TGLCamera c;
  c.CameraStyle = TGLCameraStyle::csPerspective;
  c.SetPosition(-3, 4, 5);
  c.SetDirection(VectorSubtract({1, 0.5f, -1}, {-3, 4, 5}));
  const TViewMatrices v = CameraMatrices(c, 640, 480);
  for (const TAffineVector& w : {TAffineVector{1, 0.5f, -1}, TAffineVector{2, 0, 0}, TAffineVector{-1, 1, -2}}) {
    float x, y;
    ASSERT_TRUE(PixelOfWorld(v, w, x, y));
    const TPixelRay r = RayAtPixel(v, x, y);
    // The point lies on the ray.
    const TAffineVector to = VectorSubtract(w, r.Origin);
    EXPECT_NEAR(VectorLength(VectorCrossProduct(to, r.Direction)) / VectorLength(to), 0, 1e-3f);
  }
  // Behind the camera there is no pixel.
  float x, y;
  EXPECT_FALSE(PixelOfWorld(v, {-7, 7.5f, 11}, x, y));
}

TEST(ViewMath, RayMeetsTurnedAndScaledBoxWhereItIsDrawn) {
  TGLCube box;
  box.SetPosition(2, 0, 0);
  box.SetScale({2, 1, 1});
  box.SetUp({0, 1, 0});
  box.SetDirection({1, 0, 1});  // turned 45 degrees about y
  TAffineVector a, b;
  ASSERT_TRUE(box.LocalBounds(a, b));
  const TMatrix m = box.AbsoluteMatrix();
  struct Case {
    float x;
    bool hit;
  };
  // Turned by 45 degrees, the box meets the line z = 0 where its half
  // depth 0.5 along its direction allows: |x - 2| up to 0.707; the doubled
  // length along its own x does not widen that.
  for (const Case& k : {Case{2, true}, Case{2.6f, true}, Case{2.8f, false}, Case{1.35f, true}, Case{0.5f, false}}) {
    TPixelRay r{{k.x, 10, 0}, {0, -1, 0}};
    float d = 0;
    EXPECT_EQ(RayHitsBox(r, m, a, b, d), k.hit) << k.x;
    if (k.hit) {
      EXPECT_NEAR(d, 9.5f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace kelmoria
