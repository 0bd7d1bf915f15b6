// The planner window as a dealer drives it at 1280 x 800: the keys its
// menus show from wherever the focus is, the undo entry naming its step,
// and the inspector following every change at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QDialog>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <iostream>

#include "GLBase.h"
#include "GLFloor.h"
#include "GLRoom.h"
#include "GLObjectGeometry.h"

#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "ViewMath.h"
#include "properties/DlgDockProperties.h"

namespace kelmoria {
namespace {

struct Window {
  QTemporaryDir dir;
  std::unique_ptr<TForm_Main> w;
  Window() {
    qputenv("KELMORIA_REGISTRY_ROOT", dir.filePath("registry").toUtf8());
    w = std::make_unique<TForm_Main>();
    w->resize(1280, 800);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QApplication::processEvents();
  }
  QWidget* View() const { return w->Viewer()->focusProxy() ? w->Viewer()->focusProxy() : w->Viewer(); }
  QPoint PixelOf(const gl::TAffineVector& P) const {
    const auto v = CameraMatrices(*w->Viewer()->Camera(), w->Viewer()->width(), w->Viewer()->height());
    float x = 0, y = 0;
    PixelOfWorld(v, P, x, y);
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(At), View()->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(View(), &e);
  }
  void Drag(QPoint From, QPoint To) {
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 8; ++i) Send(QEvent::MouseMove, From + (To - From) * i / 8, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
  }
  QString Shown(const std::vector<const char*>& Path) const { return w->Inspector()->ValueIndex(Path).data().toString(); }
};

// Ctrl+S, Ctrl+Z and Entf reach their commands from the view, the
// inspector's tree and the window itself.
TEST(PlannerShortcuts, MenuKeysWorkWhereverTheFocusIs) {
  Window x;
  std::map<std::string, int> fired;
  for (const char* a : {"SaveScene", "Undo_Action", "Delete_Selected"})
    QObject::connect(x.w->Action(a), &QAction::triggered, [&fired, a] { ++fired[a]; });
  x.w->ChooseFile = [](bool, const QString&, const QString&, const QString&) { return QString(); };
  TMyGLGraphic* g = testing_support::AddCubeGraphic(x.w->SceneManager(), "Tisch");
  x.w->Undo().BeginTransaction("Verschiebung");
  x.w->Undo().AddItem(2, 0, std::make_unique<TGLUndoObject>(g, &x.w->Undo(), true));
  x.w->Undo().EndTransaction();
  for (QWidget* focus : {x.View(), static_cast<QWidget*>(x.w->Inspector()->Tree()), static_cast<QWidget*>(x.w.get())}) {
    SCOPED_TRACE(focus->metaObject()->className());
    fired.clear();
    focus->setFocus();
    QApplication::processEvents();
    QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Delete);
    EXPECT_EQ(fired["SaveScene"], 1);
    EXPECT_EQ(fired["Delete_Selected"], 1);
  }
  // The undo entry names the step it undoes; with none it is the bare word.
  EXPECT_EQ(x.w->Action("Undo_Action")->text(), "Rückgängig - Verschiebung");
  QTest::keyClick(x.View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(fired["Undo_Action"], 1);
  EXPECT_EQ(x.w->Action("Undo_Action")->text(), "Rückgängig");
  EXPECT_FALSE(x.w->Action("Undo_Action")->isEnabled());
}

// A graphic moved with the mouse, with the arrow keys and by a menu
// command: the inspector shows the new place each time.
TEST(PlannerShortcuts, TheInspectorFollowsMouseKeysAndMenus) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
  g->SetID(m.GetFreeID());
  g->SetPosition(1, 1, 0);
  x.w->Action("Homeposition")->trigger();
  QApplication::processEvents();
  // the mouse: pressed on the graphic (which selects it), dragged right
  const QPoint from = x.PixelOf(g->AbsolutePosition());
  x.Send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(x.w->Interactor().Pick(), g);
  const std::vector<const char*> px{"Position", "X"};
  ASSERT_TRUE(x.w->Inspector()->ValueIndex(px).isValid());
  const QString before = x.Shown(px);
  for (int i = 1; i <= 8; ++i) x.Send(QEvent::MouseMove, from + QPoint(15 * i, 0), Qt::NoButton, Qt::LeftButton);
  x.Send(QEvent::MouseButtonRelease, from + QPoint(120, 0), Qt::LeftButton, Qt::NoButton);
  QApplication::processEvents();
  ASSERT_GT(g->Position()[0], 1.05f) << "the drag moved the graphic";
  const QString dragged = x.Shown(px);
  EXPECT_NE(dragged, before);

  // the keys: Right moves by the key distance
  x.View()->setFocus();
  QTest::keyClick(x.View(), Qt::Key_Right);
  QApplication::processEvents();
  EXPECT_NE(x.Shown(px), dragged);

  // a menu command: aligned to the grid
  g->SetPosition(1.234f, 1, 0);
  x.w->Action("AlignToGrid")->trigger();
  QApplication::processEvents();
  const QString aligned = x.Shown(px);
  EXPECT_FALSE(aligned.contains("1234")) << aligned.toStdString();
}

// German numbers wherever the window writes them: the status bar's scale,
// the room's area after the planning is opened again, the caption with the
// planning's file and its load time. The English interface keeps the point.
TEST(PlannerNumbers, TheInterfaceMarksInStatusBarRoomsAndCaption) {
  struct TCase {
    QLocale Locale;
    const char* Scale;
    const char* Area;
    const char* Caption;
  };
  const QLocale before;
  for (const TCase& c : {TCase{QLocale(QLocale::German, QLocale::Germany), "Skal: 1,3333 ; 1 ; 0,5", "24,24 m²",
                               "Vistrel - buero.qvv - Ladezeit: 1,234 s"},
                         TCase{QLocale(QLocale::English, QLocale::UnitedStates), "Skal: 1.3333 ; 1 ; 0.5", "24.24 m²",
                               "Vistrel - buero.qvv - Ladezeit: 1.234 s"}}) {
    SCOPED_TRACE(c.Caption);
    QLocale::setDefault(c.Locale);
    Window x;
    TGLSceneManager& m = x.w->SceneManager();
    TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
    g->SetScale({4.0f / 3, 1, 0.5f});
    x.w->Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
    QApplication::processEvents();
    bool found = false;
    for (QLabel* l : x.w->statusBar()->findChildren<QLabel*>()) found = found || l->text() == c.Scale;
    EXPECT_TRUE(found) << c.Scale;
    x.w->Interactor().UnselectObject(nullptr);

    // a room of 5.2 m by 5.127 m between walls of their default width
    auto floor = std::make_unique<TGLFloor>();
    const gl::TAffineVector p[] = {{0, 0, 0}, {5.2f, 0, 0}, {5.2f, 0, -5.127f}, {0, 0, -5.127f}};
    for (int i = 0; i < 4; ++i) floor->AddWall(p[i], p[(i + 1) % 4]);
    floor->AddRoom({0, 1, 2, 3})->UpdateArea();
    floor->SetLayerManager(m.LayerManager.get());
    floor->SetSceneManager(&m);
    m.RoomManager->AddChild(std::move(floor));
    const QString file = x.dir.filePath("buero.qvv");
    EXPECT_EQ(x.w->windowTitle(), "Vistrel") << "a new planning has no file yet";
    ASSERT_TRUE(x.w->SaveSceneFileAs(file));
    EXPECT_EQ(x.w->windowTitle(), "Vistrel - buero.qvv") << "saved as: the file it is now";
    ASSERT_TRUE(x.w->OpenSceneFile(file));
    auto* opened = dynamic_cast<TGLFloor*>(m.RoomManager->Children(0));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->RoomList().size(), 1u);
    EXPECT_EQ(opened->RoomList()[0]->AreaTextObject->Text, c.Area);
    EXPECT_TRUE(x.w->windowTitle().startsWith("Vistrel - buero.qvv - Ladezeit: ")) << x.w->windowTitle().toStdString();
    EXPECT_EQ(TForm_Main::LoadedCaption(file, 1234), c.Caption);
  }
  QLocale::setDefault(before);
}

// The view switches do what they say: crosshair, dimension lines with
// their tools, the camera centred on the pick in the plan.
TEST(PlannerViewSwitches, CrosshairDimensionsAndCentredCamera) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  ASSERT_TRUE(m.Canvas);
  x.w->Action("Crosshair")->trigger();
  EXPECT_TRUE(m.Canvas->Crosshair);
  x.w->Action("Crosshair")->trigger();
  EXPECT_FALSE(m.Canvas->Crosshair);

  ASSERT_TRUE(x.w->Action("ShowDimensions")->isChecked());
  x.w->Action("ShowDimensions")->trigger();
  if (m.Dimensions) EXPECT_FALSE(m.Dimensions->Visible);
  EXPECT_FALSE(x.w->Action("Add_Dimension_H")->isEnabled());
  x.w->Action("ShowDimensions")->trigger();
  if (m.Dimensions) EXPECT_TRUE(m.Dimensions->Visible);
  EXPECT_TRUE(x.w->Action("Add_Dimension_H")->isEnabled());

  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
  g->SetPosition(7, 3, 0);
  x.w->Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  gl::TGLCamera& c = *x.w->Viewer()->Camera();
  const float height = c.Position()[1];
  x.w->Action("CenterCam")->trigger();
  gl::TAffineVector a, b, lo, hi;
  ASSERT_TRUE(gl::SubtreeBounds(*g, g, a, b));
  TransformBox(a, b, g->AbsoluteMatrix(), lo, hi);
  EXPECT_NEAR(c.Position()[0], (lo[0] + hi[0]) / 2, 1e-3);
  EXPECT_NEAR(c.Position()[2], (lo[2] + hi[2]) / 2, 1e-3);
  EXPECT_FLOAT_EQ(c.Position()[1], height);
  // "Hilfe" only where a manual is installed
  EXPECT_EQ(x.w->Action("Acthelp")->isVisible(), !TForm_Main::ManualFile().isEmpty());
}

// "Löschen" on a selected light takes it away in one step that undo puts
// back; "Block laden" is one step and marks the planning changed.
TEST(PlannerViewSwitches, DeletingALightAndLoadingABlockAreOneStepEach) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  TGLLight* light = m.LightManager->AddLight();
  ASSERT_TRUE(light);
  gl::TGLBaseSceneObject* parent = light->Parent();
  const int lights = parent->Count();
  x.w->Interactor().SelectObject(light, gl::TMouseButton::mbLeft, 0, 0, 0);
  ASSERT_FALSE(x.w->Interactor().SelectedObjects().empty());
  const std::size_t steps = x.w->Undo().Transactions.size();
  x.w->Action("Delete_Selected")->trigger();
  EXPECT_EQ(parent->Count(), lights - 1);
  EXPECT_EQ(x.w->Undo().Transactions.size(), steps + 1);
  EXPECT_EQ(x.w->Action("Undo_Action")->text(), "Rückgängig - Löschen");
  x.w->Action("Undo_Action")->trigger();
  EXPECT_EQ(parent->Count(), lights);

  // a block of one graphic, saved and loaded back
  TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
  g->SetID(m.GetFreeID());
  const QString block = x.dir.filePath("tisch.qvvb");
  ASSERT_TRUE(x.w->SaveBlockFileAs(block, {g->ID()}));
  const int before = m.Sceneqvo->Count();
  x.w->Undo().SetModified(false);
  ASSERT_TRUE(x.w->OpenBlockFile(block));
  EXPECT_EQ(m.Sceneqvo->Count(), before + 1);
  // the block hangs at the mouse until a click drops it, not left where it was saved
  EXPECT_EQ(x.w->Interactor().ObjectLoaded, m.Sceneqvo->Children(before));
  EXPECT_TRUE(x.w->Undo().Modified);
  EXPECT_EQ(x.w->Action("Undo_Action")->text(), "Rückgängig - Block laden");
  x.w->Action("Undo_Action")->trigger();
  EXPECT_EQ(m.Sceneqvo->Count(), before);
  EXPECT_EQ(x.w->Interactor().ObjectLoaded, nullptr) << "nothing gone hangs at the mouse";
}

// "nur 2D Objekte" in the 3D world: lighting, sky, floor plane and the
// background go and come back as they were, with a non-default
// anti-aliasing.
TEST(PlannerViewSwitches, Only2DObjectsKeepsAndRestoresThe3DDisplay) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  x.w->SetPage(2);
  gl::TGLSceneBuffer& b = x.w->Viewer()->Buffer;
  b.AntiAliasing = 3;
  b.BackgroundColor = {0.2f, 0.3f, 0.4f, 1};
  const bool sky = m.Sky && m.Sky->Visible, floor = m.Floor && m.Floor->Visible;
  x.w->Action("Only2DObjects")->trigger();
  EXPECT_EQ(b.AntiAliasing, 0);
  EXPECT_FALSE(b.Lighting);
  EXPECT_EQ(b.BackgroundColor, (gl::TVector{1, 1, 1, 1}));
  if (m.Sky) EXPECT_FALSE(m.Sky->Visible);
  if (m.Floor) EXPECT_FALSE(m.Floor->Visible);
  x.w->Action("Only2DObjects")->trigger();
  EXPECT_EQ(b.AntiAliasing, 3);
  EXPECT_TRUE(b.Lighting);
  EXPECT_EQ(b.BackgroundColor, (gl::TVector{0.2f, 0.3f, 0.4f, 1}));
  if (m.Sky) EXPECT_EQ(m.Sky->Visible, sky);
  if (m.Floor) EXPECT_EQ(m.Floor->Visible, floor);
  EXPECT_FALSE(m.Sceneqvo->Render2D);
}

// An elevation shows the selection alone when there is one, everything
// when there is none; the plan view shows everything again.
TEST(PlannerViewSwitches, ElevationsShowTheSelectionOnlyWhenThereIsOne) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  TMyGLGraphic* a = testing_support::AddCubeGraphic(m, "Tisch");
  TMyGLGraphic* b = testing_support::AddCubeGraphic(m, "Tisch");
  b->SetPosition(3, 0, 0);
  x.w->Action("FrontView_2D")->trigger();
  EXPECT_TRUE(a->Visible && b->Visible) << "nothing selected: all";
  x.w->Action("TopView_2D")->trigger();
  x.w->Interactor().SelectObject(a, gl::TMouseButton::mbLeft, 0, 0, 0);
  x.w->Action("FrontView_2D")->trigger();
  EXPECT_TRUE(a->Visible);
  EXPECT_FALSE(b->Visible);
  x.w->Action("TopView_2D")->trigger();
  EXPECT_TRUE(a->Visible && b->Visible);
}

// A thousand objects spread over 60 m, far from the origin: "Homeposition"
// in the 3D world has every one of them in the picture, in front of the camera.
TEST(PlannerCamera, HomePositionFramesALargePlanning) {
  Window x;
  TGLSceneManager& m = x.w->SceneManager();
  std::vector<TMyGLGraphic*> placed;
  for (int i = 0; i < 1000; ++i) {
    TMyGLGraphic* g = testing_support::AddCubeGraphic(m, "Tisch");
    g->SetPosition(20 + static_cast<float>(i % 40) * 1.5f, 15 + static_cast<float>(i / 40) * 2.4f, 0);
    placed.push_back(g);
  }
  x.w->SetPage(2);
  x.w->Action("Homeposition")->trigger();
  QApplication::processEvents();
  const gl::TGLCamera& c = *x.w->Viewer()->Camera();
  const auto v = CameraMatrices(c, x.w->Viewer()->width(), x.w->Viewer()->height());
  int outside = 0, behind = 0;
  for (TMyGLGraphic* g : placed) {
    const gl::TAffineVector p = g->AbsolutePosition();
    float px = 0, py = 0;
    if (!PixelOfWorld(v, p, px, py)) ++behind;
    if (VectorDotProduct(VectorSubtract(p, c.Position()), c.Direction()) <= 0) ++behind;
    if (px < 0 || py < 0 || px > x.w->Viewer()->width() || py > x.w->Viewer()->height()) ++outside;
  }
  EXPECT_EQ(behind, 0);
  EXPECT_EQ(outside, 0);
  if (const char* dir = std::getenv("KELMORIA_SCREENSHOTS"); dir && *dir) x.w->grab().save(QString(dir) + "/home-1000.png");
}

// Without a pick the middle button, the space bar and keypad 0 turn the
// camera on its place with the mouse; the camera does not move away.
TEST(PlannerCamera, MouseLookWithoutAPick) {
  Window x;
  testing_support::AddCubeGraphic(x.w->SceneManager(), "Tisch");
  x.w->SetPage(2);
  x.w->Action("Homeposition")->trigger();
  QApplication::processEvents();
  gl::TGLCamera& c = *x.w->Viewer()->Camera();
  const QPoint at(200, 200);
  enum class How { Middle, Space, Keypad0 };
  for (How how : {How::Middle, How::Space, How::Keypad0}) {
    SCOPED_TRACE(static_cast<int>(how));
    x.View()->setFocus();
    const gl::TAffineVector place = c.Position(), looked = VectorNormalize(c.Direction());
    Qt::MouseButtons held = Qt::NoButton;
    if (how == How::Middle) {
      x.Send(QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
      held = Qt::MiddleButton;
    } else {
      x.Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
      if (how == How::Space) QTest::keyPress(x.View(), Qt::Key_Space);
      else QTest::keyPress(x.View(), Qt::Key_0, Qt::KeypadModifier);
    }
    for (int i = 1; i <= 5; ++i) x.Send(QEvent::MouseMove, at + QPoint(20 * i, 6 * i), Qt::NoButton, held);
    if (how == How::Middle) x.Send(QEvent::MouseButtonRelease, at + QPoint(100, 30), Qt::MiddleButton, Qt::NoButton);
    else if (how == How::Space) QTest::keyRelease(x.View(), Qt::Key_Space);
    else QTest::keyRelease(x.View(), Qt::Key_0, Qt::KeypadModifier);
    EXPECT_NEAR(VectorDistance(c.Position(), place), 0, 1e-4);
    const float turned = std::acos(std::clamp(VectorDotProduct(VectorNormalize(c.Direction()), looked), -1.0f, 1.0f)) * 180 / 3.14159f;
    EXPECT_GT(turned, 10);
    EXPECT_LT(turned, 40);
    // once let go, the mouse alone turns nothing
    const gl::TAffineVector after = VectorNormalize(c.Direction());
    x.Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    EXPECT_NEAR(VectorDistance(VectorNormalize(c.Direction()), after), 0, 1e-5);
  }
}

// Tab in the view brings the inspector up with the keys; Escape in the
// view stays in the planner and never closes the window around it.
TEST(PlannerCamera, TabGoesToTheInspectorAndEscapeStaysInThePlanner) {
  QTemporaryDir dir;
  qputenv("KELMORIA_REGISTRY_ROOT", dir.filePath("registry").toUtf8());
  QDialog host;
  auto* w = new TForm_Main;
  w->setParent(&host, Qt::Widget);
  auto* l = new QVBoxLayout(&host);
  l->addWidget(w);
  host.resize(1280, 800);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  host.activateWindow();
  QApplication::processEvents();
  QWidget* view = w->Viewer()->focusProxy() ? w->Viewer()->focusProxy() : w->Viewer();
  w->MainSplitter()->setSizes({1280, 0});
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(host.isVisible());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Tab);
  QApplication::processEvents();
  EXPECT_GT(w->MainSplitter()->sizes().value(1), 1);
  EXPECT_TRUE(w->Inspector()->Tree()->hasFocus());
}

}  // namespace
}  // namespace kelmoria
