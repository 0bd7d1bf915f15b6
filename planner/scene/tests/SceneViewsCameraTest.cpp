// The view actions' camera geometry, the plan's zoom limits, the grid's
// one rule and the render modes' switches, on a real scene manager.
#include <gtest/gtest.h>

#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

using namespace gl;

struct ViewsFixture : ::testing::Test {
  testing_support::FakeViewer viewer;
  TGLSceneManager m{false, nullptr, &viewer};
  void SetUp() override { m.CameraManager->ActivateCamera(StandardCameraName); }
  TGLCamera& Camera() { return *viewer.Camera(); }
};

void ExpectVector(const TAffineVector& Got, const TAffineVector& Want, const char* What) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(Got[i], Want[i], 2e-3) << What << " component " << i;
}

// An empty scene spans (0, 0, 0) to (1, 1, -1); the camera looks along
// the view's direction at its centre from where the box's sphere just
// fits the 50 degrees of the 3D camera: 0.866 / sin 25 = 2.049 away.
TEST_F(ViewsFixture, StandardViewsLookAtTheSceneCentreAlongTheirAxis) {
  struct Case {
    TStandardView view;
    TAffineVector direction, position;
  } cases[] = {
      {TStandardView::Top, {0, -1, 0.001f}, {0.5f, 2.5493f, -0.50205f}},
      {TStandardView::Front, {0, 0, -1}, {0.5f, 0.5f, 1.5493f}},
      {TStandardView::Back, {0, 0, 1}, {0.5f, 0.5f, -2.5493f}},
      {TStandardView::Right, {-1, 0, 0}, {2.5493f, 0.5f, -0.5f}},
      {TStandardView::Left, {1, 0, 0}, {-1.5493f, 0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    Camera().SetPosition(7, 7, 7);
    ApplyStandardView(m, c.view);
    ExpectVector(Camera().Direction(), c.direction, "direction");
    ExpectVector(Camera().Position(), c.position, "position");
    EXPECT_EQ(Camera().CameraStyle, TGLCameraStyle::csCustom) << "reset to the 3D default first";
  }
}

// A flat scene: the cube's edge is the mean of the extents, so the camera
// stays above the floor; it looks from the cube's corner at the centre.
TEST_F(ViewsFixture, DiagonalViewsLookFromTheCornersOfTheMeanCube) {
  // A flat body in the building's part of the scene (a floor's slab).
  auto* cube = m.RoomManager->AddNewChild<TGLCube>();
  cube->CubeWidth = 6;
  // The room manager lies pitched: the cube's height runs along the world's z.
  cube->CubeHeight = 3;
  cube->CubeDepth = 0;
  TAffineVector min, max;
  m.GetSceneExtents(min, max);
  ASSERT_NEAR(max[1] - min[1], 0, 1e-4);
  struct Case {
    TDiagonalView view;
    float sx, sz;
  } cases[] = {{TDiagonalView::FrontLeft, -1, 1},
               {TDiagonalView::FrontRight, 1, 1},
               {TDiagonalView::BackLeft, -1, -1},
               {TDiagonalView::BackRight, 1, -1}};
  for (const auto& c : cases) {
    ApplyDiagonalView(m, c.view);
    const TAffineVector p = Camera().Position(), d = Camera().Direction();
    // Edge (6 + 0 + 3) / 3 = 3: the corner is 1.5 off the centre on every axis.
    const TAffineVector toCentre = VectorNormalize(TAffineVector{-c.sx * 1.5f, -1.5f, -c.sz * 1.5f});
    ExpectVector(d, toCentre, "direction");
    EXPECT_GT(p[1], 0.5f) << "above the floor";
    EXPECT_NEAR(p[0] * c.sx, p[1], 1e-3) << "on the corner's diagonal";
    EXPECT_NEAR(p[2] * c.sz, p[1], 1e-3) << "on the corner's diagonal";
  }
}

TEST_F(ViewsFixture, ElevationsTurnThePlanCameraAndTagIt) {
  struct Case {
    TElevation side;
    TAffineVector direction;
    int tag;
  } cases[] = {{TElevation::Front, {0, 0, -1}, 1},
               {TElevation::Back, {0, 0, 1}, 2},
               {TElevation::Right, {-1, 0, 0}, 3},
               {TElevation::Left, {1, 0, 0}, 4}};
  for (const auto& c : cases) {
    m.Sceneqvo->Render2D = true;
    ApplyElevation(m, c.side);
    ASSERT_EQ(&Camera(), m.CameraManager->FindCamera(Std2DCameraName));
    ExpectVector(Camera().Direction(), c.direction, "direction");
    ExpectVector(Camera().Up(), {0, 1, 0}, "up");
    EXPECT_EQ(Camera().Tag, c.tag);
    EXPECT_EQ(Camera().CameraStyle, TGLCameraStyle::csOrthogonal);
    EXPECT_FALSE(m.Sceneqvo->Render2D);
  }
  ApplyPlanView(m);
  EXPECT_EQ(Camera().Tag, 0);
  ExpectVector(Camera().Direction(), {0, -1, 0}, "plan direction");
  EXPECT_TRUE(m.Sceneqvo->Render2D);
}

// Front, then right elevation, then the plan: the plan camera from before
// the first elevation comes back.
TEST_F(ViewsFixture, PlanViewRestoresThePlanCameraKeptBeforeTheElevations) {
  std::unique_ptr<TGLCamera> kept;
  ApplyPlanView(m, &kept);
  Camera().SetPosition(7, 50, -2);
  Camera().SceneScale = 3;
  ApplyElevation(m, TElevation::Front, &kept);
  ASSERT_TRUE(kept);
  Camera().SceneScale = 0.5f;
  ApplyElevation(m, TElevation::Right, &kept);
  EXPECT_FLOAT_EQ(kept->SceneScale, 3) << "the second elevation keeps the first copy";
  ApplyPlanView(m, &kept);
  EXPECT_FALSE(kept);
  EXPECT_EQ(Camera().Tag, 0);
  EXPECT_FLOAT_EQ(Camera().SceneScale, 3);
  ExpectVector(Camera().Position(), {7, 50, -2}, "position");
  ExpectVector(Camera().Direction(), {0, -1, 0}, "direction");
}

TEST(PlanZoom, DoublesAndHalvesWithinItsLimits) {
  struct Case {
    float from;
    bool in;
    float to;
  } cases[] = {{1, true, 2}, {10, true, 15}, {15, true, 15}, {1, false, 0.5f}, {0.008f, false, 0.005f}, {0.005f, false, 0.005f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ZoomedSceneScale(c.from, c.in), c.to) << c.from << (c.in ? " in" : " out");
}

// One rule wherever the grid is switched: steps below 0.1 m stay hidden.
TEST(Grid, FinerStepsThanATenthOfAMetreStayHidden) {
  struct Case {
    float step;
    bool wanted, shown;
  } cases[] = {{0.05f, true, false}, {0.0999f, true, false}, {0.1f, true, true}, {0.127f, true, true},
               {1.0f, true, true},   {0.5f, false, false}};
  for (const auto& c : cases) {
    TGLGrid grid;
    grid.XSamplingScale.Step = c.step;
    EXPECT_EQ(ShowGrid(grid, c.wanted), c.shown) << c.step;
    EXPECT_EQ(grid.Visible, c.shown) << c.step;
  }
}

TEST(RenderModes, SwitchesAndContourModes) {
  struct Case {
    TRenderMode mode;
    TRenderModeRow row;
    int contourMode;
  } cases[] = {{TRenderMode::Textured, {2, false, true, false}, 1},
               {TRenderMode::Contours, {1, true, false, false}, 1},
               {TRenderMode::Both, {2, true, true, false}, 2},
               {TRenderMode::White, {2, true, true, true}, 2}};
  for (const auto& c : cases) {
    const TRenderModeRow r = RenderModeRow(c.mode);
    EXPECT_EQ(r.LineWidth, c.row.LineWidth);
    EXPECT_EQ(r.Lines, c.row.Lines);
    EXPECT_EQ(r.Meshes, c.row.Meshes);
    EXPECT_EQ(r.White, c.row.White);
    EXPECT_EQ(ContourMode(c.mode), c.contourMode);
  }
  EXPECT_EQ(ContourColour(true), 0x808080u);
  EXPECT_EQ(ContourColour(false), 0u);
}

}  // namespace
}  // namespace kelmoria
