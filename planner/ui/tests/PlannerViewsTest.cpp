// The planner window's docked inspector and its view actions, on a real
// window with a real scene.
#include <gtest/gtest.h>

#include <QAction>

#include <functional>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include "GLFloor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLWall.h"
#include "FloorRuler.h"
#include "PlannerMainWindow.h"
#include "PlannerRulers.h"
#include "ViewMath.h"
#include "properties/DlgDockProperties.h"

namespace kelmoria {
namespace {

using namespace gl;

// Runs the event queue five times, because handling one event can post others, such as those that
// open or close an editor. It waits for no time to pass, so a timer that is not yet due stays
// pending.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

TEST(PlannerViews, TheDockedInspectorEditsTheSelectedWallAndLetsGoOnUndo) {
  TForm_Main w;
  ASSERT_NE(w.Inspector(), nullptr);
  EXPECT_EQ(w.Inspector()->parentWidget(), w.DockPanel(0));
  auto* floor = w.SceneManager().RoomManager->AddNewChild<TGLFloor>();
  floor->SetSceneManager(&w.SceneManager());
  TGLWall* wall = floor->AddWall({0, 0, 0}, {4, 0, 0});
  // The window must have filled this slot itself; ASSERT stops the test here because the next line
  // calls it.
  ASSERT_TRUE(w.SceneManager().Slots.ShowProperties);
  w.SceneManager().Slots.ShowProperties(wall);
  TDockProperties& in = *w.Inspector();
  EXPECT_EQ(in.Tree()->model()->index(0, 0).data().toString(), "Wand");

  w.show();
  // Making the value cell current is enough to open its editor once the events have run. Item
  // views put their editors under the viewport, which is why the line edit is looked up there.
  in.Tree()->setCurrentIndex(in.ValueIndex({"Wandstärke"}));
  Settle();
  auto* e = in.Tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(e, nullptr);
  // The inspector takes millimetres while the wall stores metres: 365 typed here becomes a
  // thickness of 0.365 below.
  e->setText("365");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes straight to the line edit, so the test does not depend on the window having the
  // keyboard focus.
  QApplication::sendEvent(e, &enter);
  Settle();
  EXPECT_FLOAT_EQ(floor->Walls().front()->thickness, 0.365f);
  EXPECT_TRUE(w.Action("Undo_Action")->isEnabled());
  w.Action("Undo_Action")->trigger();
  // Read through the floor again and not through the wall pointer from above: undo puts new wall
  // objects in place, so the old pointer must not be used after it. 0.24 is the thickness the wall
  // had before the edit.
  EXPECT_FLOAT_EQ(floor->Walls().front()->thickness, 0.24f);
  EXPECT_EQ(in.Manager(), nullptr) << "undo replaced the floor's walls: their page is let go";

  // A new scene lets go of the page before its objects go.
  w.StartScene();
  EXPECT_EQ(in.Manager(), nullptr);
}

TEST(PlannerViews, ViewActionsSetTheirCameras) {
  TForm_Main w;
  // Page 2 is the 3D world and page 0 the plan; the two sets of view actions are each tried on
  // their own page.
  w.SetPage(2);
  struct Case {
    const char* action;
    TAffineVector direction;
  } views[] = {{"FrontView", {0, 0, -1}}, {"BackView", {0, 0, 1}}, {"RightView", {-1, 0, 0}}, {"LeftView", {1, 0, 0}}};
  for (const auto& c : views) {
    SCOPED_TRACE(c.action);
    w.Action(c.action)->trigger();
    TGLCamera* cam = w.Viewer()->Camera();
    // The action has to turn the standard camera found by its name, not show the scene through
    // another one.
    ASSERT_EQ(cam, w.SceneManager().CameraManager->FindCamera(StandardCameraName));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cam->Direction()[i], c.direction[i], 1e-4);
    // On the line through the empty scene's centre (0.5, 0.5, -0.5).
    const TAffineVector p = cam->Position();
    for (int i = 0; i < 3; ++i) {
      // Only the two axes across the view are checked; the distance along the viewing axis is left
      // open. FrontView looks along Z, so x and y must be 0.5 and z may be anything; RightView
      // looks along X, so y must be 0.5 and z -0.5.
      if (c.direction[i] == 0) {
        EXPECT_NEAR(p[i], i == 2 ? -0.5f : 0.5f, 1e-4);
      }
    }
  }

  w.SetPage(0);
  struct Side {
    const char* action;
    TAffineVector direction;
    int tag;
  } sides[] = {{"FrontView_2D", {0, 0, -1}, 1}, {"BackView_2D", {0, 0, 1}, 2}, {"RightView_2D", {-1, 0, 0}, 3}, {"LeftView_2D", {1, 0, 0}, 4}};
  for (const auto& c : sides) {
    SCOPED_TRACE(c.action);
    w.Action(c.action)->trigger();
    TGLCamera* cam = w.Viewer()->Camera();
    ASSERT_EQ(cam, w.SceneManager().CameraManager->FindCamera(Std2DCameraName));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(cam->Direction()[i], c.direction[i], 1e-4);
    // All side views share one 2D camera, so the tag tells which side it shows: 1 to 4 here, 0 for
    // the plan from above.
    EXPECT_EQ(cam->Tag, c.tag);
  }
  w.Action("TopView_2D")->trigger();
  EXPECT_EQ(w.Viewer()->Camera()->Tag, 0);
  EXPECT_NEAR(w.Viewer()->Camera()->Direction()[1], -1, 1e-4);

  w.Viewer()->Camera()->SceneScale = 10;
  w.Action("Zoom_In")->trigger();
  EXPECT_FLOAT_EQ(w.Viewer()->Camera()->SceneScale, 15);
  // Undoing a step in by half would give about 0.0053 from here, but 0.005 is expected: at this
  // small scale zooming out is no plain division by 1.5.
  w.Viewer()->Camera()->SceneScale = 0.008f;
  w.Action("Zoom_Out")->trigger();
  EXPECT_FLOAT_EQ(w.Viewer()->Camera()->SceneScale, 0.005f);
}

// The same rule for every step: below 0.1 m the grid stays hidden, the
// action checked all the same.
TEST(PlannerViews, GridActionFollowsTheOneStepRule) {
  TForm_Main w;
  TGLGrid& grid = *w.SceneManager().Grid;
  QAction* a = w.Action("Rasteranzeigen");
  struct Case {
    float step;
    bool shown;
  } cases[] = {{0.05f, false}, {0.1f, true}, {0.5f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    // The step is set before the trigger, which decides on it. 0.1 itself counts as shown, so the
    // limit belongs to the visible side.
    grid.XSamplingScale.Step = c.step;
    // trigger() flips a checkable action, so each case has to start unchecked for the first
    // trigger to switch it on.
    a->setChecked(false);
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(grid.Visible, c.shown);
    a->trigger();
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(grid.Visible);
  }
}

TEST(PlannerViews, ExactlyOneRenderModeIsChecked) {
  TForm_Main w;
  const char* modes[] = {"Texturiert", "Konturen", "Beides", "Render_White"};
  for (const char* m : modes) {
    w.Action(m)->trigger();
    // All four are checked after each trigger, so a mode that stays checked beside the new one
    // fails as well as one that never gets checked.
    for (const char* other : modes) EXPECT_EQ(w.Action(other)->isChecked(), std::string(m) == other) << m << " " << other;
  }
}

TEST(PlannerViews, DisplayTogglesFollowTheirActions) {
  TForm_Main w;
  struct Case {
    const char* action;
    std::function<bool(TForm_Main&)> shown;
  } cases[] = {{"WaendeAnzeigen", [](TForm_Main& f) { return f.SceneManager().RoomManager->Visible; }},
               {"LichtkugelnAnzeigen", [](TForm_Main& f) { return f.SceneManager().LightManager->ShowLights; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // The first trigger must switch off, so the test needs both actions checked in a new window;
    // otherwise the two expectations below would be the wrong way round.
    ASSERT_TRUE(w.Action(c.action)->isChecked());
    w.Action(c.action)->trigger();
    EXPECT_FALSE(c.shown(w));
    w.Action(c.action)->trigger();
    EXPECT_TRUE(c.shown(w));
  }
}

// The rulers beside the plan: drawn from the plan's origin at the view's
// scale after each picture, shown while "Lineal" is checked and the plan
// is shown, hidden in the 3D world.
TEST(PlannerViews, TheRulersFollowThePlanAndTheirAction) {
  TForm_Main w;
  w.resize(1000, 700);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  TPlannerRulers* rulers = w.Rulers();
  ASSERT_NE(rulers, nullptr);
  QAction* lineal = w.Action("ShowLineal");
  ASSERT_TRUE(lineal->isEnabled());
  ASSERT_TRUE(lineal->isChecked());
  // What comes after needs drawn pictures, since the rulers take their origin and scale from them.
  if (!w.Viewer()->DrawsWithOpenGL()) GTEST_SKIP() << "no OpenGL";
  const auto frame = [&] {
    w.Viewer()->Invalidate();
    // qWait keeps the event loop running, so the picture, the rulers' update and the layout get
    // about 100 ms in all.
    for (int i = 0; i < 5; ++i) QTest::qWait(20);
  };
  frame();
  ASSERT_EQ(w.Viewer()->Camera()->CameraStyle, TGLCameraStyle::csOrthogonal) << "the window starts in the plan";
  EXPECT_TRUE(rulers->TopPanel()->isVisible());
  EXPECT_TRUE(rulers->LeftRuler()->isVisible());
  // The plan's origin and its metre at the view's scale.
  const TViewMatrices v = CameraMatrices(*w.Viewer()->Camera(), w.Viewer()->width(), w.Viewer()->height());
  float ox = 0, oy = 0, mx = 0, my = 0;
  ASSERT_TRUE(PixelOfWorld(v, {0, 0, 0}, ox, oy));
  // A second point one metre along X gives the pixels per metre as mx - ox: with the origin at
  // pixel 400 and this point at 450, the scale is 50.
  ASSERT_TRUE(PixelOfWorld(v, {1, 0, 0}, mx, my));
  EXPECT_NEAR(rulers->TopRuler()->Zero(), ox, 1.5);
  EXPECT_NEAR(rulers->LeftRuler()->Zero(), oy, 1.5);
  EXPECT_NEAR(rulers->TopRuler()->Scale(), mx - ox, 1);
  // Zooming in doubles the scale.
  const int scale = rulers->TopRuler()->Scale();
  w.Viewer()->Camera()->SceneScale *= 2;
  frame();
  // The scale is held in whole pixels, so doubling may miss by one: 50.4 is held as 50, and its
  // double 100.8 may be held as 101, not 100.
  EXPECT_NEAR(rulers->TopRuler()->Scale(), 2 * scale, 1);
  EXPECT_FALSE(rulers->TopRuler()->Inverted());
  // The back view counts the top ruler the other way.
  w.Action("BackView_2D")->trigger();
  frame();
  // Seen from behind, the world's X runs from right to left across the window.
  EXPECT_TRUE(rulers->TopRuler()->Inverted());
  w.Action("TopView_2D")->trigger();
  frame();
  EXPECT_FALSE(rulers->TopRuler()->Inverted());
  // The view takes all the room the rulers leave, with and without them.
  const auto viewFills = [&](int rulerWidth) {
    // The view's place is relative to the rulers' widget, so its left edge lies where the left
    // ruler ends, or at 0 without rulers.
    EXPECT_EQ(w.Viewer()->width(), rulers->width() - rulerWidth);
    EXPECT_EQ(w.Viewer()->x(), rulerWidth);
  };
  viewFills(rulers->LeftRuler()->width());
  lineal->trigger();
  EXPECT_FALSE(rulers->TopPanel()->isVisible());
  EXPECT_FALSE(rulers->LeftRuler()->isVisible());
  // The panels hide at once, but the view's new size is measured only after the layout has had
  // time to run.
  frame();
  viewFills(0);
  lineal->trigger();
  EXPECT_TRUE(rulers->TopPanel()->isVisible());
  // "Lineal" is checked again by now, so the page alone hides the rulers, and going back to page 0
  // brings them back without another trigger.
  w.SetPage(2);
  frame();
  EXPECT_FALSE(rulers->TopPanel()->isVisible()) << "no rulers in the 3D world";
  viewFills(0);
  // a wider window widens the view of the 3D world as well
  w.resize(1280, 800);
  frame();
  viewFills(0);
  w.SetPage(0);
  frame();
  EXPECT_TRUE(rulers->TopPanel()->isVisible());
  viewFills(rulers->LeftRuler()->width());
}

}  // namespace
}  // namespace kelmoria
