// The wall being drawn in the floor editor's window: its outline on the
// screen and its inspector page; the element library's picks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "WallElementFixture.h"
#include "DlgDockProperties.h"
#include "DlgFloorEditor.h"
#include "DlgWallElementViewer.h"
#include "FloorEditorCore.h"
#include "GLFloor.h"
#include "GLSceneViewerWidget.h"
#include "GLWall.h"
#include "GLWallDrawingHelper.h"
#include "GLWallElement.h"
#include "PropertyPage.h"
#include "ViewMath.h"
#include "WallElementLibrary.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// Drives a real, visible editor window: world points are projected to pixels and sent to the
// viewer as synthetic mouse events. A test builds one of these and works through w; the editor
// owns the floor handed to it, so a reference to that floor is good only as long as this struct
// lives.
struct TShownEditor {
  std::unique_ptr<TGLFloorEditor> w = std::make_unique<TGLFloorEditor>(std::make_unique<TGLFloor>());
  TShownEditor() {
    w->resize(1280, 800);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // The camera is placed before a test asks for a pixel, since PixelOf projects through whatever
    // camera is current.
    w->Action("Homeposition")->trigger();
    QApplication::processEvents();
  }
  // Events go to the viewer's focus proxy where it has one, as that is the widget taking its
  // input; otherwise to the viewer itself.
  QWidget* View() const { return w->Viewer()->focusProxy() ? w->Viewer()->focusProxy() : w->Viewer(); }
  // Uses the camera and viewer size of the moment, so a pixel is out of date once either changes.
  // Rounds to the nearest whole pixel.
  QPoint PixelOf(const TAffineVector& P) const {
    const auto v = CameraMatrices(w->Camera(), w->Viewer()->width(), w->Viewer()->height());
    float x = 0, y = 0;
    PixelOfWorld(v, P, x, y);
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  // sendEvent delivers at once, without the event queue, so a test can check the editor's state on
  // the next line. Held is the button state after the event: the button itself on a press, none on
  // a release.
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(At), View()->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(View(), &e);
  }
  // The move comes first so that the editor has met the cursor at the target before the press. The
  // tests use the right button to leave a mode.
  void MoveAndClick(const TAffineVector& P, Qt::MouseButton Button = Qt::LeftButton) {
    const QPoint at = PixelOf(P);
    Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, at, Button, Button);
    Send(QEvent::MouseButtonRelease, at, Button, Qt::NoButton);
  }
};

// Pixels of the outline's dark blue in a column across the drawn line.
int OutlinePixels(const QImage& Shot, QPoint At) {
  // Looks at 81 rows of a single column; rows outside the picture are skipped, so a point near the
  // border is counted over fewer rows.
  int n = 0;
  for (int y = At.y() - 40; y <= At.y() + 40; ++y) {
    if (y < 0 || y >= Shot.height()) continue;
    const QColor c = Shot.pixelColor(At.x(), y);
    // The bounds leave room for blending at the line's edge: (0, 0, 128) counts, a full blue (0,
    // 0, 255) does not.
    if (c.blue() > 90 && c.blue() < 170 && c.red() < 40 && c.green() < 40) ++n;
  }
  return n;
}

TEST(WallDrawingWindow, TheWallBeingDrawnShowsItsOutlineAndTakesTypedValues) {
  TShownEditor e;
  TGLFloor& f = e.w->Floor();
  e.w->Action("AddWall240")->trigger();
  e.MoveAndClick({0, 0, 0});
  ASSERT_TRUE(e.w->Core().Helper());
  // Moves without clicking, so the wall stays unfinished and its preview spans 0 to 3 m while the
  // picture is taken.
  e.Send(QEvent::MouseMove, e.PixelOf({3, 0, 0}), Qt::NoButton, Qt::NoButton);
  e.w->Viewer()->Invalidate();
  QApplication::processEvents();
  auto* gl = e.w->Viewer()->findChild<QOpenGLWidget*>();
  ASSERT_TRUE(gl);
  const QImage shot = gl->grabFramebuffer();
  // Setting KEEP_SHOT to a file path saves the picture there for a look at a failure; unset, it
  // changes nothing.
  if (const char* keep = std::getenv("KEEP_SHOT")) shot.save(keep);
  // The long sides of the 24 cm rectangle cross the column at 1.5 m.
  EXPECT_GE(OutlinePixels(shot, e.PixelOf({1.5f, 0, 0})), 2) << "the rectangle is drawn";
  EXPECT_EQ(OutlinePixels(shot, e.PixelOf({4.5f, 0, 0})), 0) << "nothing beyond its end";

  // The inspector shows the helper's values; a typed length holds.
  TDockProperties* inspector = e.w->Inspector();
  ASSERT_TRUE(inspector->Manager());
  EXPECT_EQ(inspector->Manager()->Title(), "Wand");
  // Typed values are millimetres while the model holds metres: 2000 becomes the length 2.0 and 300
  // the thickness 0.3 checked below.
  EXPECT_TRUE(inspector->Commit(inspector->ValueIndex({"Länge"}), "2000"));
  EXPECT_TRUE(inspector->Commit(inspector->ValueIndex({"Wandstärke"}), "300"));
  // The click lands at 3 m, yet the finished wall must measure 2 m: the typed length wins over the
  // pointer.
  e.MoveAndClick({3, 0, 0});
  ASSERT_EQ(f.Walls().size(), 1u);
  TGLWall* w = f.Walls()[0];
  EXPECT_NEAR(VectorDistance(f.NodeList[w->point1], f.NodeList[w->point2]), 2.0f, 1e-4);
  EXPECT_FLOAT_EQ(w->thickness, 0.3f);
  ASSERT_TRUE(inspector->Manager()) << "the next wall's page";
  EXPECT_EQ(inspector->Manager()->Title(), "Wand");
  // The next wall takes the typed thickness; leaving the mode takes the page away.
  EXPECT_FLOAT_EQ(e.w->Core().Helper()->Thickness, 0.3f);
  e.MoveAndClick({2, 0, -2}, Qt::RightButton);
  EXPECT_FALSE(e.w->Core().Helper());
  EXPECT_FALSE(inspector->Manager());
}

// Magenta pixels in a square around a point.
int ArrowPixels(const QImage& Shot, QPoint At, int Reach) {
  // The square has sides of 2 * Reach + 1 pixels, so a Reach of 8 looks at 17 by 17 pixels, less
  // those outside the picture.
  int n = 0;
  for (int y = At.y() - Reach; y <= At.y() + Reach; ++y)
    for (int x = At.x() - Reach; x <= At.x() + Reach; ++x)
      if (x >= 0 && y >= 0 && x < Shot.width() && y < Shot.height()) {
        const QColor c = Shot.pixelColor(x, y);
        if (c.red() > 200 && c.blue() > 200 && c.green() < 60) ++n;
      }
  return n;
}

// Without an OpenGL child the result is a null picture, in which ArrowPixels counts 0.
QImage Shot(TShownEditor& E) {
  E.w->Viewer()->Invalidate();
  QApplication::processEvents();
  auto* gl = E.w->Viewer()->findChild<QOpenGLWidget*>();
  return gl ? gl->grabFramebuffer() : QImage();
}

TEST(WallDrawingWindow, TheSnapArrowPointsAtTheCornerCaughtAndTheObjectSnapFollowsItsSwitch) {
  TShownEditor e;
  TGLFloor& f = e.w->Floor();
  f.AddWall({0, 0, 0}, {3, 0, 0});
  e.w->Action("Add_Dimension_H")->trigger();
  // Beside the wall's end, within the catch radius of its corner.
  TGLWall* w = f.Walls()[0];
  const TAffineVector corner = w->FirstEnd;
  // The cursor stands about 7 pixels off the corner, so the snap has a distance to bridge.
  const QPoint cornerPixel = e.PixelOf(corner), cursor = cornerPixel + QPoint(6, 4);
  e.Send(QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
  ASSERT_TRUE(e.w->Core().SnapArrow.Shown);
  EXPECT_GT(ArrowPixels(Shot(e), cornerPixel, 8), 0) << "the arrow is drawn at the corner";
  e.Send(QEvent::MouseMove, e.PixelOf({1.5f, 0, -2}), Qt::NoButton, Qt::NoButton);
  EXPECT_FALSE(e.w->Core().SnapArrow.Shown) << "nothing near: no arrow";
  // The same square as before must now be empty, which shows that the repaint removed the arrow
  // and not just its flag.
  EXPECT_EQ(ArrowPixels(Shot(e), cornerPixel, 8), 0);
  e.MoveAndClick({1.5f, 0, -2}, Qt::RightButton);

  // The wall mode switches the object snap on while the planning's
  // objects are shown; the switch and leaving the mode take it off.
  e.w->Action("AddWall240")->trigger();
  EXPECT_FALSE(e.w->Core().ObjectSnap) << "the objects are hidden";
  e.MoveAndClick({1.5f, 0, -2}, Qt::RightButton);
  e.w->Action("ShowqvoScene")->trigger();
  e.w->Action("AddWall240")->trigger();
  EXPECT_TRUE(e.w->Core().ObjectSnap);
  EXPECT_TRUE(e.w->Action("Akt_Objektfang")->isChecked());
  // Ctrl+F is pressed twice so that the snap is on again; the right click after it then proves
  // that leaving the mode switches it off.
  QTest::keyClick(e.View(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_FALSE(e.w->Core().ObjectSnap);
  QTest::keyClick(e.View(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(e.w->Core().ObjectSnap);
  e.MoveAndClick({1.5f, 0, -2}, Qt::RightButton);
  EXPECT_FALSE(e.w->Core().ObjectSnap);
  EXPECT_FALSE(e.w->Action("Akt_Objektfang")->isChecked());
}

TEST(WallDrawingWindow, AWindowOrDoorPickedInTheLibraryIsInsertedAndStaysTheDefault) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("library-picks-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // All three files are made from a window template, so here a door differs from a window by its
  // file name alone.
  for (const char* name : {"fenster1.qvvw", "tür2.qvvw", "tür7.qvvw"})
    std::ofstream(dir / name, std::ios::binary) << testing_support::MakeTemplate(weWindow)->SaveToBytes();
  // The folders are a global that other tests share. The inner block destroys the editor before
  // they are put back and the files removed.
  const TWallElementFolders saved = WallElementFolders;
  WallElementFolders = {dir.string(), (dir / "user").string()};
  {
    TShownEditor e;
    const std::string door7 = (dir / "tür7.qvvw").string();
    e.w->ShowElementLibrary(1);
    TGLWallElementViewer& library = e.w->ElementLibrary();
    EXPECT_TRUE(library.isVisible());
    EXPECT_EQ(library.CurrentTab(), 1);
    e.w->ElementPicked(door7);
    EXPECT_TRUE(e.w->Action("Add_Door")->isChecked());
    EXPECT_EQ(e.w->Core().ElementFile, door7);
    // Leaves the mode the pick started, so that the next trigger has to find the door file by
    // itself.
    e.MoveAndClick({0, 0, -1}, Qt::RightButton);
    e.w->Action("Add_Door")->trigger();
    EXPECT_EQ(e.w->Core().ElementFile, door7) << "the pick is the door from now on";
    e.MoveAndClick({0, 0, -1}, Qt::RightButton);
    e.w->Action("Add_Window")->trigger();
    EXPECT_EQ(e.w->Core().ElementFile, (dir / "fenster1.qvvw").string()) << "the window keeps its default";
    library.hide();
  }
  WallElementFolders = saved;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kelmoria
