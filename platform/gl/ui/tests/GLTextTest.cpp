// Texts through the glyph atlas: ink in the text's colour where its
// glyphs fall, laid out as the measure says, on the Liberation faces.
#include <gtest/gtest.h>

#include "GLFonts.h"
#include "GLMemoryViewer.h"

namespace kelmoria::gl {
namespace {

TEST(GLText, MeasureFollowsTheFaceAndTheText) {
  const TTextExtent one = MeasureText("M", "Arial"), two = MeasureText("MM", "Arial");
  EXPECT_NEAR(two.Width, 2 * one.Width, 1e-4);
  EXPECT_GT(one.Ascent, 0.5f);
  EXPECT_LT(one.Ascent, 1);
  EXPECT_EQ(MeasureText("", "Arial").Width, 0);
  EXPECT_EQ(PlannerFont("Arial", 10).family(), "Liberation Sans");
  EXPECT_EQ(PlannerFont("Times New Roman", 10).family(), "Liberation Serif");
  EXPECT_EQ(PlannerFont("Courier New", 10).family(), "Liberation Mono");
}

TEST(GLText, GlyphsInkWhereTheLineRuns) {
  TGLScene scene;
  auto* text = scene.Objects().AddNewChild<TGLSpaceText>();
  text->Text = "HHHH";
  text->Material.FrontProperties.Diffuse = {0, 0, 0.5f, 1};
  text->SetScale({1, 1, 1});
  auto* camera = scene.Objects().AddNewChild<TGLCamera>();
  camera->CameraStyle = TGLCameraStyle::csOrthogonal;
  camera->SetPosition(0, 0, 10);
  camera->SetDirection({0, 0, -1});
  camera->SetUp({0, 1, 0});
  camera->FocalLength = 50;
  camera->SceneScale = 1;  // half height 1
  TGLMemoryViewer viewer(200, 200);  // 100 pixels per unit, origin in the middle
  viewer.SetCamera(camera);
  const QImage img = viewer.Render();
  const TTextExtent e = MeasureText(text->Text, text->FontName);
  int inkInside = 0, inkOutside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      const QRgb c = img.pixel(x, y);
      const bool ink = qBlue(c) > 60 && qRed(c) < 80 && qGreen(c) < 80;
      const float ux = (x - 100) / 100.0f, uy = (100 - y) / 100.0f;
      const bool inside = ux >= -0.02f && ux <= e.Width + 0.02f && uy >= -0.02f && uy <= e.Ascent + 0.02f;
      (inside ? inkInside : inkOutside) += ink;
    }
  EXPECT_GT(inkInside, 1000) << "four H of 0.7 units height";
  EXPECT_EQ(inkOutside, 0);
  // the H's bar at half its height and its left stem
  EXPECT_NE(img.pixel(100 + static_cast<int>(e.Width * 100 / 8), 100 - static_cast<int>(e.Ascent * 50)), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kelmoria::gl
