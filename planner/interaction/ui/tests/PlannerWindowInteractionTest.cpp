// The interactor in the planner's window: clicks on its view select,
// the drawing and snap actions arm their tools, the navigation widget
// sits below the inspector and drives the view's camera.
#include <gtest/gtest.h>

#include <QAction>
#include <QTabBar>
#include <QTest>

#include "DlgNavigation.h"
#include "GLDimension.h"
#include "properties/DlgDockProperties.h"
#include "properties/PropertyPage.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"

namespace kelmoria {
namespace {

using namespace gl;

struct PlannerWindowFixture : ::testing::Test {
  TForm_Main w;
  QWidget* view = nullptr;
  void SetUp() override {
    w.resize(1102, 662);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    view = w.Viewer()->focusProxy();
    ASSERT_NE(view, nullptr);
  }
  QPoint PixelOf3D(const TAffineVector& World) {
    const TViewMatrices v = CameraMatrices(*w.Viewer()->Camera(), w.Viewer()->width(), w.Viewer()->height());
    float px = 0, py = 0;
    EXPECT_TRUE(PixelOfWorld(v, World, px, py));
    return {static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))};
  }
  QPoint PixelOf(float X, float Y) { return PixelOf3D(PlanToWorld({X, Y, 0})); }
  void Click(QPoint At, Qt::MouseButton B = Qt::LeftButton) {
    QTest::mousePress(view, B, {}, At);
    QTest::mouseRelease(view, B, {}, At);
  }
};

TEST_F(PlannerWindowFixture, ClicksSelectAndToolsDraw) {
  TGLSceneManager& m = w.SceneManager();
  m.Canvas->Hoehe = 0.7f;
  TMyGLGraphic* cab = m.AddPrimitive("TGLCubeEx", {1, 1, 0}, {2, 2, 0});
  ASSERT_NE(cab, nullptr);
  Click(PixelOf(1.5f, 1.5f));
  EXPECT_EQ(w.Interactor().Pick(), cab);
  // The inspector shows what the click selected, and nothing once it is let go.
  auto* page = dynamic_cast<TGLTreeViewManager*>(w.Inspector()->Manager());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->EditedObject, cab);
  Click(PixelOf(8, 8));
  EXPECT_EQ(w.Inspector()->Manager(), nullptr);
  Click(PixelOf(1.5f, 1.5f));

  // From the 3D world the cube tool opens the plan and draws there.
  w.SetPage(2);
  EXPECT_EQ(w.Interactor().Pick(), nullptr) << "a change of view clears the selection";
  EXPECT_FALSE(w.Action("Objektfang")->isEnabled());
  ASSERT_TRUE(w.Action("Add_Cube")->isEnabled());
  w.Action("Add_Cube")->trigger();
  EXPECT_EQ(w.Tabs()->currentIndex(), 0);
  EXPECT_TRUE(w.Interactor().AddWithBox);
  const int before = m.Sceneqvo->Count();
  Click(PixelOf(3, 1));
  Click(PixelOf(4, 2));
  EXPECT_EQ(m.Sceneqvo->Count(), before + 1);
  Click(PixelOf(5, 5), Qt::RightButton);
  EXPECT_FALSE(w.Interactor().AddWithBox);

  // The two-click snap: on with its action, off with the selection.
  w.Action("Objektfang")->trigger();
  EXPECT_TRUE(w.Interactor().ObjektFang);
  EXPECT_TRUE(w.Action("Objektfang")->isChecked());
  w.Interactor().UnselectObject(nullptr);
  EXPECT_FALSE(w.Action("Objektfang")->isChecked());

  // The grid snap follows its action.
  EXPECT_EQ(w.Action("RasterFang")->isChecked(), m.Grid->UseGrid);
  w.Action("RasterFang")->trigger();
  EXPECT_EQ(w.Action("RasterFang")->isChecked(), m.Grid->UseGrid);
}

TEST_F(PlannerWindowFixture, NavigationWidgetDrivesTheView) {
  TNavigation* nav = w.Navigation();
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->parentWidget(), w.DockPanel(1));
  EXPECT_EQ(nav->TargetViewer, w.Viewer());
  EXPECT_EQ(nav->Interactor, &w.Interactor());
  // In the 3D world a picked object becomes the orbit centre: the sphere
  // turns yellow, and back when the selection goes.
  TGLSceneManager& m = w.SceneManager();
  m.Canvas->Hoehe = 0.7f;
  TMyGLGraphic* cab = m.AddPrimitive("TGLCubeEx", {1, 1, 0}, {2, 2, 0});
  w.SetPage(2);
  m.Sceneqvo->Render2D = false;
  TGLCamera& c3 = *w.Viewer()->Camera();
  c3.SetPosition(1.5f, 3, 3);
  c3.SetDirection(VectorSubtract(PlanToWorld({1.5f, 1.5f, 0.35f}), {1.5f, 3, 3}));
  Click(PixelOf3D(PlanToWorld({1.5f, 1.5f, 0.7f})));
  ASSERT_EQ(w.Interactor().Pick(), cab);
  EXPECT_EQ(nav->Control("Sphere")->Material.FrontProperties.Diffuse[0], 1);
  w.Interactor().UnselectObject(nullptr);
  EXPECT_EQ(nav->Control("Sphere")->Material.FrontProperties.Diffuse[0], 0);
  w.SetPage(0);

  TGLCamera& cam = *w.Viewer()->Camera();
  const float s = cam.SceneScale;
  nav->Press(0, 0, true);  // nothing there
  nav->Release();
  const TViewMatrices v = CameraMatrices(*nav->View()->Camera(), nav->View()->width(), nav->View()->height());
  float x = 0, y = 0;
  ASSERT_TRUE(PixelOfWorld(v, nav->Control("Minus")->AbsolutePosition(), x, y));
  nav->Press(static_cast<int>(x), static_cast<int>(y), true);
  nav->Step(0.05f);
  nav->Release();
  EXPECT_NEAR(cam.SceneScale, s * 0.95f, 1e-5f);
}

// A dimension line of the scene is picked by a click on its line, shown
// red, deleted by the window's command in one step and brought back, as
// it was, by undo.
TEST_F(PlannerWindowFixture, APickedDimensionLineIsDeletedInOneUndoStep) {
  TGLSceneManager& m = w.SceneManager();
  ASSERT_NE(m.Dimensions, nullptr);
  auto* d = static_cast<TGLDimensionLine*>(m.Dimensions->AddChild(std::make_unique<TGLDimensionLine>(nullptr, &m)));
  d->SetMode(dmHorizontal);
  d->V1 = {1, 0, -1};
  d->V2 = {4, 0, -1};
  const int count = m.Dimensions->Count();
  TGLDimensionLine::TGeometry g = d->Geometry();
  ASSERT_FALSE(g.Empty);
  const TMatrix at = d->AbsoluteMatrix();
  const QPoint a = PixelOf3D(VectorTransform(g.A, at)), b = PixelOf3D(VectorTransform(g.B, at));
  const QPoint mid = (a + b) / 2;
  ASSERT_GT((b - a).manhattanLength(), 40) << "the line is long enough on the screen";
  const QPoint across = std::abs(b.x() - a.x()) > std::abs(b.y() - a.y()) ? QPoint(0, 1) : QPoint(1, 0);

  const struct {
    const char* where;
    QPoint pixel;
    bool picked;
  } clicks[] = {{"on the line", mid, true},
                {"two pixels beside it", mid + 2 * across, true},
                {"near its end", a + (b - a) / 10, true},
                {"well beside it", mid + 15 * across, false}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.where);
    Click(c.pixel);
    EXPECT_EQ(w.Interactor().PickedDimension(), c.picked ? d : nullptr);
    EXPECT_EQ(d->Diffuse, (c.picked ? TVector{1, 0, 0, 1} : TVector{0, 0, 0, 1})) << "red while picked, else its own colour";
    EXPECT_TRUE(w.Interactor().SelectedObjects().empty());
  }

  Click(mid);
  ASSERT_EQ(w.Interactor().PickedDimension(), d);
  ASSERT_TRUE(w.Action("Delete_Selected")->isEnabled());
  w.Action("Delete_Selected")->trigger();
  EXPECT_EQ(m.Dimensions->Count(), count - 1);
  EXPECT_EQ(w.Interactor().PickedDimension(), nullptr);
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Löschen");
  w.Action("Delete_Selected")->trigger();  // nothing picked now: nothing more goes
  EXPECT_EQ(m.Dimensions->Count(), count - 1);

  w.Action("Undo_Action")->trigger();
  ASSERT_EQ(m.Dimensions->Count(), count);
  EXPECT_EQ(m.Dimensions->Children(count - 1), d) << "the same line, in its place";
  EXPECT_EQ(d->Diffuse, (TVector{0, 0, 0, 1})) << "back unhighlighted";
  EXPECT_FALSE(w.Action("Undo_Action")->isEnabled()) << "the deletion was one step";
  Click(mid);
  EXPECT_EQ(w.Interactor().PickedDimension(), d) << "it can be picked again";
}

}  // namespace
}  // namespace kelmoria
