// Texts of the converter's preview go through the glyph atlas: ink in the
// layer's colour over the text's height and aspect ratio.
#include <gtest/gtest.h>

#include "Frm_UserInterface.h"
#include "GLMemoryViewer.h"
#include "SceneImplGL.h"

namespace kelmoria::cadopus {
namespace {

TEST(PreviewText, DrawnInItsLayerColourAtItsHeight) {
  RegisterPreviewView();
  gl::TGLScene scene;
  auto* text = scene.Objects().AddNewChild<TMyGLSpaceText>();
  text->Text = "HH";
  text->TextHeight = 0.5f;
  text->AspectRatio = 2;
  text->Material.FrontProperties.Ambient = {0, 0.6f, 0, 1};
  auto* camera = scene.Objects().AddNewChild<gl::TGLCamera>();
  camera->CameraStyle = gl::TGLCameraStyle::csOrthogonal;
  camera->SetPosition(0, 0, 10);
  camera->SetDirection({0, 0, -1});
  camera->SetUp({0, 1, 0});
  camera->FocalLength = 50;
  camera->SceneScale = 1;  // 100 pixels per unit, origin in the middle
  gl::TGLMemoryViewer viewer(200, 200);
  viewer.SetCamera(camera);
  const QImage img = viewer.Render();
  QRect ink;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if (const QRgb c = img.pixel(x, y); qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40) ink |= QRect(x, y, 1, 1);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 99);
  EXPECT_LE(ink.bottom(), 101) << "on the baseline";
  // two capitals of 0.5 height: about 36 pixels high, stretched twice as wide
  EXPECT_NEAR(ink.height(), 36, 6);
  EXPECT_GT(ink.width(), 2 * ink.height());
}

}  // namespace
}  // namespace kelmoria::cadopus
