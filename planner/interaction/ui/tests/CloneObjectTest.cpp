// "Duplizieren": copies land flush against each side of the pick in its
// own axes (also turned and scaled), each one undo step; the dialog's
// arrows make one copy per click, grow while pressed, follow the planner
// camera, and do nothing while unbound.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>

#include "DlgCloneObject.h"
#include "GLDuplicate.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLInteractor.h"
#include "PlannerMainWindow.h"
#include "InteractorView.h"
#include "MyGLGraphic.h"
#include "ViewMath.h"
#include "render/GLBuildingDrawers.h"
#include "render/GLSceneDrawers.h"
#include "PlannerTestSupport.h"

namespace kelmoria {
namespace {

using namespace gl;

// The viewer and the history are declared first because the scene keeps pointers to both and the
// view works on the viewer; members are destroyed in reverse order, so these two go last.
struct CloneObjectFixture : ::testing::Test {
  TGLSceneViewerWidget viewer;
  TUndo undo;
  std::unique_ptr<TGLSceneManager> scene;
  std::unique_ptr<TInteractorView> view;

  void SetUp() override {
    RegisterSceneDrawers();
    RegisterBuildingDrawers();
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    scene = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
    scene->Undo = &undo;
    scene->ClearScene();
    view = std::make_unique<TInteractorView>(*scene, viewer);
  }
  // The view goes before the scene its interactor was built on; the other way round the interactor
  // would be destroyed with a reference to a scene already gone.
  void TearDown() override {
    view.reset();
    scene.reset();
  }
  TGLInteractor& I() { return view->Interactor(); }
  // A unit cube graphic (0..1 in each axis of its own frame) at P.
  TMyGLGraphic* Cube(const TAffineVector& P) {
    TMyGLGraphic* g = testing_support::AddCubeGraphic(*scene, "Wuerfel");
    g->SetPosition(P);
    // DuplicateObject works on the pick and takes no object, so the cube has to be selected here.
    I().SelectObject(g, TMouseButton::mbLeft, 0, 0, 0);
    return g;
  }
  static void ExpectNear(const TAffineVector& A, const TAffineVector& B) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(A[i], B[i], 1e-4) << "axis " << i;
  }
};

TEST_F(CloneObjectFixture, CopiesLandFlushOnEachSide) {
  TMyGLGraphic* g = Cube({1, 2, 0});
  TAffineVector lo, hi;
  g->ContainerBounds(lo, hi);
  // The extent in the cube's own frame, without its scale or turn; the matrix below brings those
  // in.
  const TAffineVector size = VectorSubtract(hi, lo);
  ASSERT_GT(size[0], 0);
  const TAffineVector start = g->AbsolutePosition();
  const TMatrix m = g->AbsoluteMatrix();
  for (int d = 0; d < 6; ++d) {
    SCOPED_TRACE(d);
    // Each round leaves the copy picked and then unselected, so the original has to be picked
    // again.
    I().SelectObject(g, TMouseButton::mbLeft, 0, 0, 0);
    const int before = scene->Sceneqvo->Count();
    TGLBaseSceneObject* copy = DuplicateObject(I(), d);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, g);
    EXPECT_EQ(scene->Sceneqvo->Count(), before + 1);
    EXPECT_EQ(I().Pick(), copy) << "the copy is picked";
    EXPECT_EQ(undo.Transactions.back()->Name, "Objekt duplizieren");
    // the side's extent, along the object's own axis, in world terms
    TAffineVector axis{0, 0, 0};
    // d / 2 chooses the axis and the sign is negative for 0, 3 and 5: 0 is -x, 1 is +x, 2 is +y, 3
    // is -y, 4 is +z and 5 is -z. Direction 3, for example, expects the copy one depth towards -y.
    axis[d / 2] = (d == 0 || d == 3 || d == 5 ? -1.f : 1.f) * size[d / 2];
    ExpectNear(copy->AbsolutePosition(), VectorAdd(start, VectorTransformDirection(axis, m)));
    // The pick is still the copy that the undo is about to take out of the scene, so it is let go
    // first.
    I().UnselectObject(nullptr);  // as the planner's undo does
    undo.Undo();
    EXPECT_EQ(scene->Sceneqvo->Count(), before) << "undone";
  }
}

TEST_F(CloneObjectFixture, ATurnedAndScaledPickGetsItsCopyAgainstItsOwnSide) {
  TMyGLGraphic* g = Cube({0, 0, 0});
  // Only x is stretched, so a copy placed by the unscaled width, or along the wrong axis, would
  // miss the expected place.
  g->SetScale({2, 1, 1});
  g->SetRollAngle(90);  // its x axis now runs along the plan's y
  I().SelectObject(g, TMouseButton::mbLeft, 0, 0, 0);
  TAffineVector lo, hi;
  g->ContainerBounds(lo, hi);
  const float width = hi[0] - lo[0];
  TGLBaseSceneObject* copy = DuplicateObject(I(), 1);
  ASSERT_NE(copy, nullptr);
  const TAffineVector moved = VectorSubtract(copy->AbsolutePosition(), g->AbsolutePosition());
  // Transforming a direction applies turn and scale but not the position: a width of 1 becomes a
  // vector of length 2 along the turned axis.
  const TAffineVector along = VectorTransformDirection({width, 0, 0}, g->AbsoluteMatrix());
  ExpectNear(moved, along);
  EXPECT_NEAR(VectorLength(moved), 2 * width, 1e-4) << "the scale counts";
}

TEST_F(CloneObjectFixture, WithoutAPickNothingIsCopied) {
  I().UnselectObject(nullptr);
  // Counted before the cube is added, so the comparison at the end covers the refused copies, the
  // dialog's Setup and the adding of the cube alike.
  const std::size_t steps = undo.Transactions.size();
  EXPECT_EQ(DuplicateObject(I(), 0), nullptr);
  TFrmCloneObject d;
  d.Setup(&I());
  EXPECT_FALSE(d.Bound());
  Cube({0, 0, 0});
  // Valid directions are 0 to 5. A cube is picked by now, so the null result comes from the
  // direction and not from a missing pick.
  EXPECT_EQ(DuplicateObject(I(), 6), nullptr) << "no such direction";
  EXPECT_EQ(undo.Transactions.size(), steps);
}

TEST_F(CloneObjectFixture, EachArrowClickMakesOneMoreCopyUntilOK) {
  Cube({0, 0, 0});
  TFrmCloneObject d;
  d.Setup(&I());
  ASSERT_TRUE(d.Bound());
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  TGLCustomSceneObject* right = d.Arrow("Arrow_Rechts");
  ASSERT_NE(right, nullptr);
  TGLSceneViewerWidget& v = *d.View();
  float x = 0, y = 0;
  // The arrow's centre is projected through the dialog's own camera, so the press hits it at
  // whatever size the view has.
  ASSERT_TRUE(PixelOfWorld(CameraMatrices(d.Camera(), v.width(), v.height()), right->AbsolutePosition(), x, y));
  const int before = scene->Sceneqvo->Count();
  // A copy taken before the first press; each round must grow to 1.1 times this and return to it,
  // so growth that piled up over the clicks would show.
  const TAffineVector scale = right->Scale();
  for (int i = 1; i <= 2; ++i) {
    d.Press(int(x), int(y), true);
    EXPECT_NEAR(right->Scale()[0], scale[0] * 1.1f, 1e-5) << "grown while pressed";
    d.Release();
    EXPECT_NEAR(right->Scale()[0], scale[0], 1e-5);
    EXPECT_EQ(scene->Sceneqvo->Count(), before + i);
    EXPECT_TRUE(d.isVisible()) << "stays open";
  }
  // A press that hits no arrow must not repeat the last direction: the count stays at two copies.
  d.Press(2, 2, true);  // beside every arrow
  d.Release();
  EXPECT_EQ(scene->Sceneqvo->Count(), before + 2);
  // The picture is written only when the environment variable is set; a normal run leaves no file.
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) d.grab().save(QString(dir) + "/duplicate-dialog.png");
  d.OkButton()->click();
  EXPECT_FALSE(d.isVisible());
}

TEST_F(CloneObjectFixture, TheArrowsFollowThePlannerCamera) {
  Cube({0, 0, 0});
  TGLCamera& cam = *viewer.Camera();
  struct Case {
    int tag;
    TAffineVector up;
    bool changed;
  } const cases[] = {{0, {0, 1, 0}, false}, {1, {0, 0, -1}, true}, {2, {0, 0, 1}, true}, {3, {1, 0, 0}, true}};
  ASSERT_TRUE(IsOrthogonal(cam)) << "the plan camera";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    // Set before Setup, and with a new dialog in each round, so each case shows the orientation
    // Setup derives from this tag and nothing left over from the round before.
    cam.Tag = c.tag;
    TFrmCloneObject d;
    d.Setup(&I());
    ExpectNear(d.Root().Up(), c.up);
  }
}

// The planner window's "Duplizieren" opens the dialog on the pick; two
// arrow clicks give two copies, each its own step of the planner's history.
TEST(CloneObjectInPlanner, DuplicateOpensTheDialogOnThePick) {
  TForm_Main w;
  TGLSceneManager& m = w.SceneManager();
  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Wuerfel");
  w.Interactor().SelectObject(g, TMouseButton::mbLeft, 0, 0, 0);
  const int before = m.Sceneqvo->Count();
  bool shown = false;
  // Triggering the action blocks while the modal dialog is open, so the clicks have to be queued
  // beforehand; the zero timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* d = dynamic_cast<TFrmCloneObject*>(QApplication::activeModalWidget());
    // Without the dialog nothing is clicked and shown stays false, which the check after the
    // trigger reports.
    if (!d) return;
    shown = true;
    EXPECT_TRUE(d->Bound());
    EXPECT_EQ(d->windowTitle(), "Duplizieren");
    float x = 0, y = 0;
    // Lets pending show and layout events run first, so that the view's width and height used for
    // the projection are the final ones.
    QApplication::processEvents();
    EXPECT_TRUE(PixelOfWorld(CameraMatrices(d->Camera(), d->View()->width(), d->View()->height()),
                             d->Arrow("Arrow_Oben")->AbsolutePosition(), x, y));
    for (int i = 0; i < 2; ++i) {
      d->Press(int(x), int(y), true);
      d->Release();
    }
    // Closing the dialog ends its event loop and lets the trigger below return; otherwise the test
    // would hang.
    d->OkButton()->click();
  });
  w.Action("Duplicate")->trigger();
  EXPECT_TRUE(shown);
  EXPECT_EQ(m.Sceneqvo->Count(), before + 2);
  // The tool tip names the step to be undone next, so it shows that the copies reached the
  // planner's own history.
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Objekt duplizieren");
}

}  // namespace
}  // namespace kelmoria
