// "Beschriftung verschieben" on a picked graphic: the text-position dialog
// moves its label by 0.05 a press; OK keeps it as one undo step, Cancel
// (also after "zurücksetzen") gives back the offset from before.
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include "DlgMoveText.h"
#include "GLDuplicate.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "ViewerBuild.h"

namespace kelmoria {
namespace {

TEST(PlannerMoveLabel, ArrowsMoveThePickedGraphicsLabel) {
  TNachrichtenManager host;
  std::set<int> lined;
  // The handler captures the set by reference, so inserting an ID later changes the answer without
  // installing a new handler.
  host.OnHasSalesLines = [&](int ID) { return lined.count(ID) > 0; };
  TForm_Main w(&host);
  TGLSceneManager& m = w.SceneManager();
  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
  g->SetID(m.GetFreeID());
  g->ObjectTextOffset = {0.3f, 0, 0.1f};
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  const auto menuShows = [&] {
    QMenu* edit = w.findChild<QMenu*>("Bearbeiten1");
    // The menu is not opened here. Its signal is sent by hand so that the entry's visibility is
    // brought up to date before it is read.
    if (edit) emit edit->aboutToShow();
    return w.Action("MoveLabel")->isVisible();
  };
  EXPECT_FALSE(menuShows()) << "a graphic without document lines shows no label";
  lined.insert(g->ID());
  EXPECT_TRUE(menuShows());

  // The cases run in order on one graphic, and each starts from the offset the previous one left.
  // From x 0.3, two presses right give 0.4; the cancelled run returns to 0.4; up and left give x
  // 0.35 and z 0.05; down brings z back to 0.1. Reordering the rows changes the expected numbers.
  struct Case {
    const char* why;
    std::vector<const char*> presses;
    bool ok;
    gl::TAffineVector after;
    bool step;
  } const cases[] = {
      {"two to the right, OK", {"Btn_Right", "Btn_Right"}, true, {0.4f, 0, 0.1f}, true},
      {"two to the right, Cancel", {"Btn_Right", "Btn_Right"}, false, {0.4f, 0, 0.1f}, false},
      {"up and left, OK", {"Btn_Up", "Btn_Left"}, true, {0.35f, 0, 0.05f}, true},
      {"down, OK", {"Btn_Down"}, true, {0.35f, 0, 0.1f}, true},
      {"reset, OK", {"SpeedButton1"}, true, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::size_t steps = w.SceneManager().Undo->Transactions.size();
    // Takes the place of the dialog's run: it presses the buttons as a user would and hands back
    // the result, from which the window decides between keeping and restoring. The dialog is shown
    // without a blocking loop, so the clicks follow directly.
    w.RunMoveText = [&](TMoveText& d) {
      EXPECT_EQ(d.windowTitle(), "Textposition");
      d.show();
      for (const char* b : c.presses) d.Button(b)->click();
      if (c.ok) d.accept();
      else d.reject();
      return d.result();
    };
    w.Action("MoveLabel")->trigger();
    // Compared with a tolerance because repeated float steps of 0.05 do not add up to the exact
    // decimal.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g->ObjectTextOffset[i], c.after[i], 1e-5) << i;
    EXPECT_EQ(w.SceneManager().Undo->Transactions.size(), steps + (c.step ? 1 : 0));
    if (c.step) {
      EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Beschriftung verschieben");
    }
  }
  // "zurücksetzen" then Cancel: the offset from before the dialog
  w.RunMoveText = [&](TMoveText& d) {
    d.show();
    d.Button("Btn_Right")->click();
    d.Button("SpeedButton1")->click();
    d.reject();
    return d.result();
  };
  // The last case left the offset at zero, where a reset and a restored offset would look the
  // same. A value other than zero tells them apart.
  g->ObjectTextOffset = {0.2f, 0, 0.2f};
  w.Action("MoveLabel")->trigger();
  EXPECT_NEAR(g->ObjectTextOffset[0], 0.2f, 1e-5);
  EXPECT_NEAR(g->ObjectTextOffset[2], 0.2f, 1e-5);
}

// A right click on a pick opens the menu of the view with the entries the
// pick allows; a light has no duplicate.
TEST(PlannerPickMenus, ARightClickedPickOpensTheMenuOfItsView) {
  TForm_Main w;
  w.show();
  QApplication::processEvents();
  TGLSceneManager& m = w.SceneManager();
  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
  auto* menu2D = w.findChild<QMenu*>("PopupMenu_2D");
  auto* menu3D = w.findChild<QMenu*>("PopupMenu_3D");
  ASSERT_TRUE(menu2D && menu3D);
  // The test takes whichever view the window starts in and works out from it which menu must open
  // and which must stay closed.
  const bool plan = w.Interactor().Orthogonal();
  QMenu* shown = plan ? menu2D : menu3D;
  QMenu* other = plan ? menu3D : menu2D;
  w.Interactor().SelectObject(g, gl::TMouseButton::mbRight, 0, 20, 20);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_FALSE(other->isVisible());
  // The entry to look for depends on the view: the duplicate in the plan's menu, the multitexture
  // entry in the 3D menu.
  const char* entry = plan ? "Duplicate" : "ChangeMultitextur";
  EXPECT_TRUE(shown->actions().contains(w.Action(entry)));
  EXPECT_TRUE(w.Action(entry)->isVisible()) << "a graphic offers " << entry;
  for (const char* a : {"AlignToGrid", "ResetRotation"}) EXPECT_TRUE(shown->actions().contains(w.Action(a))) << a;
  shown->hide();
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 20, 20);
  EXPECT_FALSE(shown->isVisible()) << "a left click opens nothing";

  // "am Raster ausrichten" is one step, "Rotation zurücksetzen" none
  g->SetPosition(0.26f, 0.34f, 0.07f);
  g->SetTurnAngle(30);
  // Counted after the direct position and angle changes, so the difference below comes from the
  // two actions alone.
  const std::size_t steps = m.Undo->Transactions.size();
  w.Action("AlignToGrid")->trigger();
  // Computed from the original point, not from the graphic's position, which the action has
  // already changed. The inequality further down keeps this comparison from passing on a point
  // that lay on the grid anyway.
  const gl::TAffineVector snapped = SnapPointToGrid(w.Interactor(), {0.26f, 0.34f, 0.07f});
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(g->Position()[i], snapped[i]) << i;
  EXPECT_NE(snapped, (gl::TAffineVector{0.26f, 0.34f, 0.07f})) << "the grid moved it";
  EXPECT_EQ(m.Undo->Transactions.size(), steps + 1);
  EXPECT_EQ(m.Undo->Transactions.back()->Name, "am Raster ausrichten");
  w.Action("ResetRotation")->trigger();
  EXPECT_EQ(g->Up(), (gl::TAffineVector{0, 1, 0}));
  EXPECT_EQ(g->Direction(), (gl::TAffineVector{0, 0, 1}));
  EXPECT_EQ(m.Undo->Transactions.size(), steps + 1);

  // Comes last because the checks above need the menus that the restrictions turn off.
  ApplyViewerRestrictions(w);
  w.Interactor().SelectObject(g, gl::TMouseButton::mbRight, 0, 20, 20);
  EXPECT_FALSE(menu2D->isVisible() || menu3D->isVisible()) << "the viewer edits nothing";
}

// Which axes the grid takes in each kind of view.
TEST(PlannerPickMenus, GridAxesFollowTheView) {
  TForm_Main w;
  TGLSceneManager& m = w.SceneManager();
  gl::TGLCamera* cam = w.Interactor().Camera();
  ASSERT_NE(cam, nullptr);
  // With a step of 0.5 a coordinate goes to the nearest multiple: 0.3 to 0.5, 0.8 to 1 and 1.2 to
  // 1.
  m.Grid->XSamplingScale.Step = m.Grid->YSamplingScale.Step = m.Grid->ZSamplingScale.Step = 0.5f;
  const gl::TAffineVector p{0.3f, 0.8f, 1.2f};
  // The tag tells the two orthogonal views apart. An axis the view does not snap must come back
  // unchanged, as z 1.2 does in the top view.
  struct Case {
    gl::TGLCameraStyle style;
    int tag;
    gl::TAffineVector snapped;
  } const cases[] = {
      {gl::TGLCameraStyle::csOrthogonal, 0, {0.5f, 1, 1.2f}},    // top view: x and y
      {gl::TGLCameraStyle::csOrthogonal, 1, {0.3f, 0.8f, 1}},    // front view: height only
      {gl::TGLCameraStyle::csPerspective, 0, {0.5f, 1, 1}},      // 3D: all three
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    cam->CameraStyle = c.style;
    cam->Tag = c.tag;
    const gl::TAffineVector s = SnapPointToGrid(w.Interactor(), p);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s[i], c.snapped[i]) << i;
  }
}

}  // namespace
}  // namespace kelmoria
