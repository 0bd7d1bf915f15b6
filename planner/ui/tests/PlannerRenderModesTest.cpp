// The 3D world's render modes, lighting and anti-aliasing in a shown
// planner window, checked by the pictures its view shows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <map>
#include <set>

#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "GLMaterialProxyObject.h"

namespace kelmoria {
namespace {

using namespace gl;

bool Red(QRgb p) { return qRed(p) > 120 && qGreen(p) < 70 && qBlue(p) < 70; }
bool Black(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }
bool Grey(QRgb p) {
  return qRed(p) > 90 && qRed(p) < 170 && std::abs(qRed(p) - qGreen(p)) < 12 && std::abs(qRed(p) - qBlue(p)) < 12;
}

int Count(const QImage& Img, bool (*Is)(QRgb)) {
  int n = 0;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x) n += Is(Img.pixel(x, y));
  return n;
}

// A red box alone in the 3D world, looked at from a corner, with a light.
struct TRenderWindow {
  TForm_Main w;
  TRenderWindow() {
    w.resize(900, 640);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    TGLSceneManager& m = w.SceneManager();
    m.Grid->Visible = false;
    if (m.Floor) m.Floor->Visible = false;
    auto* block = m.BlockPool->AddBlock("Box", "1");
    auto* cube = block->AddNewChild<TGLCubeEx>();
    cube->CubeWidth = 12, cube->CubeHeight = 6, cube->CubeDepth = 8;
    cube->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
    TGLMaterialProxyObject* p = g->AddProxy3D();
    p->SetMasterObject(block);
    p->Material.FrontProperties.Diffuse = {1, 0, 0, 1};
    if (m.LightManager->Count() == 0) m.LightManager->AddLight();
    w.SetPage(2);
    // From a corner in front, to the right and above, towards the box.
    TGLCamera* c = w.Viewer()->Camera();
    c->TargetObject = nullptr;
    c->SetPosition(16, 12, 20);
    c->SetDirection({-16, -12, -20});
    c->SetUp({0, 1, 0});
  }
  QImage Picture() {
    QApplication::processEvents();
    return w.Viewer()->Picture().convertToFormat(QImage::Format_RGB32);
  }
  QImage In(const char* Mode) {
    w.Action(Mode)->trigger();
    return Picture();
  }
};

// A planning opened while "Konturen" is the mode is drawn in contours,
// not in the textured look it was saved with.
TEST(PlannerRenderModes, AnOpenedPlanningTakesTheCurrentMode) {
  TRenderWindow s;
  if (!s.w.Viewer()->DrawsWithOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
  const int faces = Count(s.In("Texturiert"), Red);
  ASSERT_GT(faces, 1000);
  QTemporaryDir dir;
  const QString file = dir.filePath("box.qvv");
  ASSERT_TRUE(s.w.SaveSceneFileAs(file));
  s.w.Action("Konturen")->trigger();
  ASSERT_TRUE(s.w.OpenSceneFile(file));
  s.w.SetPage(2);
  TGLCamera* c = s.w.Viewer()->Camera();
  c->TargetObject = nullptr;
  c->SetPosition(16, 12, 20);
  c->SetDirection({-16, -12, -20});
  c->SetUp({0, 1, 0});
  EXPECT_LT(Count(s.Picture(), Red), faces / 50) << "faces not filled";
  s.w.Action("Texturiert")->trigger();
}

TEST(PlannerRenderModes, EachModeDrawsTheBoxAsItSays) {
  TRenderWindow s;
  if (!s.w.Viewer()->DrawsWithOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
  const QImage textured = s.In("Texturiert");
  const int faces = Count(textured, Red);
  ASSERT_GT(faces, 2000) << "the box fills a good part of the view";
  EXPECT_LT(Count(textured, Black), faces / 50) << "no contours";

  const QImage contours = s.In("Konturen");
  EXPECT_LT(Count(contours, Red), faces / 50) << "faces not filled";
  EXPECT_GT(Count(contours, Black), 100) << "the edges drawn";

  const QImage both = s.In("Beides");
  EXPECT_GT(Count(both, Red), faces / 2);
  EXPECT_GT(Count(both, Black), 100);

  const QImage white = s.In("Render_White");
  EXPECT_EQ(Count(white, Red), 0) << "no colours";
  EXPECT_GT(Count(white, Black), 100);

  // Weak contours: the same lines in grey.
  s.In("Konturen");
  s.w.Action("RM_Konturen_schwach")->trigger();
  const QImage weak = s.Picture();
  EXPECT_LT(Count(weak, Black), Count(contours, Black) / 10);
  EXPECT_GT(Count(weak, Grey), 100);
  s.w.Action("RM_Konturen_schwach")->trigger();
  EXPECT_GT(Count(s.Picture(), Black), 100) << "black again";
}

TEST(PlannerRenderModes, ShadedSwitchesTheLightingAndTheMenuFollowsTheBuffer) {
  TRenderWindow s;
  QAction* shaded = s.w.Action("Render_Shaded");
  ASSERT_TRUE(shaded->isEnabled());
  ASSERT_TRUE(shaded->isChecked());
  ASSERT_TRUE(s.w.Viewer()->Buffer.Lighting);
  const QImage lit = s.Picture();
  shaded->trigger();
  EXPECT_FALSE(shaded->isChecked());
  EXPECT_FALSE(s.w.Viewer()->Buffer.Lighting);
  const QImage unlit = s.Picture();
  if (s.w.Viewer()->DrawsWithOpenGL()) {
    // Unlit, every face shows the plain material colour; lit, the faces
    // turned differently from the light differ.
    std::set<QRgb> litReds, unlitReds;
    for (int y = 0; y < lit.height(); y += 3)
      for (int x = 0; x < lit.width(); x += 3) {
        if (Red(lit.pixel(x, y))) litReds.insert(lit.pixel(x, y));
        if (Red(unlit.pixel(x, y))) unlitReds.insert(unlit.pixel(x, y));
      }
    EXPECT_GT(litReds.size(), 1u);
    EXPECT_EQ(unlitReds, std::set<QRgb>{qRgb(255, 0, 0)});
  }
  shaded->trigger();
  EXPECT_TRUE(s.w.Viewer()->Buffer.Lighting);

  // Opening the view menu or the view's pop-up reads the buffer.
  QMenu* view = nullptr;
  for (QAction* a : s.w.MainMenu(true)->actions())
    if (a->menu() && a->menu()->actions().contains(s.w.Action("Only2DObjects"))) view = a->menu();
  ASSERT_NE(view, nullptr);
  auto* popup = s.w.findChild<QMenu*>("JvPopup3D");
  ASSERT_NE(popup, nullptr);
  for (QMenu* m : {view, popup}) {
    s.w.Viewer()->Buffer.Lighting = false;
    emit m->aboutToShow();
    EXPECT_FALSE(shaded->isChecked());
    s.w.Viewer()->Buffer.Lighting = true;
    emit m->aboutToShow();
    EXPECT_TRUE(shaded->isChecked());
  }
  for (const char* a : {"Texturiert", "Konturen", "Beides", "Render_White", "Render_Shaded", "RM_Konturen_schwach"})
    EXPECT_TRUE(popup->actions().contains(s.w.Action(a))) << a;

  // A right click on empty space in the 3D view opens it.
  if (QWidget* gl = s.w.Viewer()->focusProxy()) {
    QTest::mousePress(gl, Qt::RightButton, {}, QPoint(4, 4));
    QTest::mouseRelease(gl, Qt::RightButton, {}, QPoint(4, 4));
    EXPECT_TRUE(popup->isVisible());
    popup->close();
  }
}

// Pixels on the box's outline that are neither background nor box.
int Blended(const QImage& Img, QRgb Background) {
  int n = 0;
  for (int y = 0; y < Img.height(); ++y)
    for (int x = 0; x < Img.width(); ++x) {
      const QRgb p = Img.pixel(x, y);
      const bool red = qGreen(p) < 8 && qBlue(p) < 8;
      if (!red && p != Background && qRed(p) > qGreen(p) + 20) ++n;
    }
  return n;
}

TEST(PlannerRenderModes, AntiAliasingItemsAreHiddenAndSetTheViewsSamples) {
  TRenderWindow s;
  // Both anti-aliasing submenus stay hidden.
  std::vector<QMenu*> menus;
  for (QMenu* m : s.w.findChildren<QMenu*>("AntiAliasing")) menus.push_back(m);
  ASSERT_EQ(menus.size(), 2u) << "the 3D main menu's and the pop-up's";
  for (QMenu* m : menus) {
    EXPECT_FALSE(m->menuAction()->isVisible());
    ASSERT_EQ(m->actions().size(), 6);
  }
  if (!s.w.Viewer()->DrawsWithOpenGL()) GTEST_SKIP() << "no OpenGL on this display";
  s.In("Texturiert");
  s.w.Action("Render_Shaded")->trigger();  // one flat red: edges blend only by the samples
  const struct {
    int item;
    int samples;
  } cases[] = {{1, 0}, {4, 4}, {2, 2}, {5, 4}, {3, 2}, {0, 0}};
  std::map<int, int> blended;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    menus.front()->actions()[c.item]->trigger();
    EXPECT_EQ(s.w.Viewer()->Buffer.AntiAliasing, c.item);
    for (QMenu* m : menus) EXPECT_TRUE(m->actions()[c.item]->isChecked()) << "checked in both menus";
    const QImage p = s.Picture();
    // The driver may give more samples than asked, never fewer.
    if (c.samples == 0) EXPECT_EQ(s.w.Viewer()->Samples(), 0);
    else EXPECT_GE(s.w.Viewer()->Samples(), c.samples);
    blended[c.item] = Blended(p, p.pixel(0, 0));
  }
  EXPECT_LT(blended[1], 10) << "no samples: hard edges";
  EXPECT_GT(blended[4], 100) << "four samples soften the box's edges";
  EXPECT_GE(blended[4], blended[2]);
  EXPECT_GT(blended[2], 50);
  EXPECT_LT(blended[0], 10) << "the platform's default: no samples";
}

}  // namespace
}  // namespace kelmoria
