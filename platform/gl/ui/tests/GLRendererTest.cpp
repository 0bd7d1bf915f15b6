#include <gtest/gtest.h>

#include <QApplication>

#include <vector>

#include "GLMemoryViewer.h"
#include "GLRenderer.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria::gl {
namespace {

// A red box in front of a top-down orthogonal camera on white.
struct BoxScene {
  TGLScene scene;
  TGLCamera* camera;
  TGLCube* box;
  BoxScene() {
    box = scene.Objects().AddNewChild<TGLCube>();
    box->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
    camera = scene.Objects().AddNewChild<TGLCamera>();
    camera->CameraStyle = TGLCameraStyle::csOrthogonal;
    camera->SetPosition(0, 10, 0);
    camera->SetUp({0, 0, -1});
    camera->SetDirection({0, -1, 0});
    camera->FocalLength = 50;
    camera->SceneScale = 0.5f;  // half height 2: 25 pixels per metre at height 100
  }
};

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 50 && qBlue(c) < 50; }
bool IsWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

TEST(GLMemoryViewer, RendersTheCameraView) {
  BoxScene s;
  TGLMemoryViewer viewer(200, 100);
  viewer.SetCamera(s.camera);
  EXPECT_TRUE(viewer.RendererName().empty());
  const QImage img = viewer.Render();
  ASSERT_EQ(img.size(), QSize(200, 100));
  EXPECT_FALSE(viewer.RendererName().empty());
  EXPECT_TRUE(IsRed(img.pixel(100, 50)));
  EXPECT_TRUE(IsWhite(img.pixel(5, 5)));
  EXPECT_TRUE(IsWhite(img.pixel(100, 33)));  // box spans y 37.5..62.5
  EXPECT_TRUE(IsRed(img.pixel(100, 40)));
  EXPECT_TRUE(IsRed(img.pixel(111, 50)));
  EXPECT_TRUE(IsWhite(img.pixel(115, 50)));

  s.box->Visible = false;
  EXPECT_TRUE(IsWhite(viewer.Render().pixel(100, 50)));
}

// Lights alike but for their colours add up; lights elsewhere light on
// their own: the top of a grey box lit from above, by its red channel.
TEST(GLMemoryViewer, LightsAtOnePlaceAddUp) {
  struct TLight {
    float y, diffuse;
  };
  const auto topOfTheBox = [](std::vector<TLight> lights) {
    BoxScene s;
    s.box->Material.FrontProperties.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    s.box->Material.FrontProperties.Ambient = {0, 0, 0, 1};
    for (const TLight& l : lights) {
      auto* light = s.scene.Objects().AddNewChild<TGLLightSource>();
      light->LightStyle = TLightStyle::lsOmni;
      light->SetPosition(0, l.y, 0);
      light->Diffuse = {l.diffuse, l.diffuse, l.diffuse, 1};
    }
    TGLMemoryViewer viewer(200, 100);
    viewer.SetCamera(s.camera);
    return qRed(viewer.Render().pixel(100, 50));
  };
  struct Case {
    const char* why;
    std::vector<TLight> lights, alike;
  } cases[] = {
      {"two at one place", {{10, 0.4f}, {10, 0.4f}}, {{10, 0.8f}}},
      {"three at one place", {{10, 0.3f}, {10, 0.3f}, {10, 0.3f}}, {{10, 0.9f}}},
      {"one below lights no top", {{10, 0.4f}, {-10, 0.4f}}, {{10, 0.4f}}},
      {"two above, one below", {{10, 0.4f}, {-10, 0.4f}, {10, 0.4f}}, {{10, 0.8f}}},
  };
  for (const auto& c : cases) {
    const int got = topOfTheBox(c.lights), expected = topOfTheBox(c.alike);
    EXPECT_NEAR(got, expected, 2) << c.why;
    EXPECT_GT(got, 40) << c.why << ": lit at all";
  }
}

// A class whose drawer comes only after the first picture: the renderer
// remembers what it found for each class, and must not keep "none" then.
struct TLateDrawnCube : TGLCube {};

TEST(GLMemoryViewer, ADrawerRegisteredLaterDrawsTheNextPicture) {
  BoxScene s;
  auto* late = s.scene.Objects().AddNewChild<TLateDrawnCube>();
  late->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
  late->SetPosition(0, 1, 0);
  s.box->Visible = false;
  TGLMemoryViewer viewer(200, 100);
  viewer.SetCamera(s.camera);
  EXPECT_TRUE(IsRed(viewer.Render().pixel(100, 50))) << "drawn as a cube";
  int drawn = 0;
  TGLRenderer::RegisterDrawer(typeid(TLateDrawnCube), [&](TGLRenderer&, TGLBaseSceneObject&) { ++drawn; });
  EXPECT_TRUE(IsWhite(viewer.Render().pixel(100, 50))) << "by its own drawer, which draws nothing";
  EXPECT_EQ(drawn, 1);
  TGLRenderer::RegisterDrawer(typeid(TLateDrawnCube), [](TGLRenderer& r, TGLBaseSceneObject& o) {
    auto& c = static_cast<TLateDrawnCube&>(o);
    c.Material.FrontProperties.Diffuse = {0, 0, 1, 1};
    TGLCube plain;
    plain.Material = c.Material;
    r.RenderObject(plain);
  });
  EXPECT_EQ(qBlue(viewer.Render().pixel(100, 50)), 255) << "by the drawer registered last";
}

TEST(GLMemoryViewer, LargePicturesAreTiledSeamlessly) {
  BoxScene s;
  s.box->SetPosition(0, 0, 0);
  s.box->CubeWidth = 3.9f;  // almost the whole width at aspect 1
  TGLMemoryViewer viewer(5000, 5000);
  viewer.SetCamera(s.camera);
  const QImage img = viewer.Render();
  ASSERT_EQ(img.size(), QSize(5000, 5000));
  for (int x : {200, 2400, 2500, 4095, 4096, 4800}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(IsRed(img.pixel(x, 2500)));
    EXPECT_TRUE(IsWhite(img.pixel(x, 500)));
  }
}

// On screen: the widget draws its camera's scene through its OpenGL child.
TEST(GLSceneViewerWidget, DrawsTheCameraView) {
  ASSERT_TRUE(OpenGLAvailable());
  BoxScene s;
  TGLSceneViewerWidget view;
  EXPECT_TRUE(view.DrawsWithOpenGL());
  EXPECT_EQ(view.Message(), nullptr);
  view.resize(200, 100);
  view.SetCamera(s.camera);
  view.show();
  QCoreApplication::processEvents();
  const QImage img = view.grab().toImage();
  EXPECT_TRUE(IsRed(img.pixel(100, 50))) << std::hex << img.pixel(100, 50);
  EXPECT_TRUE(IsWhite(img.pixel(5, 5)));
}

}  // namespace
}  // namespace kelmoria::gl
