// The modeller's window run modally on a planner graphic: which ways of
// closing ask, what they give back, the tree and the part commands, and a
// broken import that shows its message and changes nothing.
#include <gtest/gtest.h>

#include <QMenuBar>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <fstream>
#include <optional>

#include "ActionTableChecks.h"
#include "DlgBlockTreeView.h"
#include "DlgNavigation.h"
#include "DlgSingleView.h"
#include "FloorRuler.h"
#include "GLSceneViewerWidget.h"
#include "SalesBlockFile.h"
#include "ViewMath.h"
#include "IconTheme.h"
#include "qvoException.h"

namespace kelmoria {
namespace {

// One call of the window's Ask hook. Questions and plain messages both arrive there, so a test
// tells them apart by their text.
struct TAsked {
  QString Caption, Text;
};

// Holds the window, a graphic without a parent and a replacement for the message boxes. A test
// passes its steps to Run, which opens the window modally, runs them inside its event loop and
// closes it; afterwards the test reads the result, the recorded questions and the graphic.
class SingleViewWindowTest : public ::testing::Test {
 protected:
  SingleViewWindowTest() {
    // The graphic is made by the scene manager and taken out again at once, so the fixture owns it
    // and it has no parent. The position (2, 1, 0) differs from the origin so that a test can see
    // whether the placement survives the modeller.
    auto* g = m.Sceneqvo->AddGraphic(nullptr);
    g->SetPosition(2, 1, 0);
    graphic = m.Sceneqvo->Remove(g);
    // Stands in for the message box: it records the question and gives back the prepared answer
    // without waiting for a user. A test has to set the answer before it triggers the action that
    // asks.
    view.Ask = [this](QMessageBox::Icon, const QString& Caption, const QString& Text, QMessageBox::StandardButtons) {
      asked.push_back({Caption, Text});
      return answer;
    };
  }
  // Runs the window; Steps run inside its event loop, then it is closed by
  // Close unless a step closed it.
  int Run(std::function<void()> Steps, const char* Close) {
    // Execute blocks until the window closes, so the steps are queued first and run once its event
    // loop turns. Steps and Close are captured by value, and the view as context object drops the
    // call if the view is gone.
    QTimer::singleShot(0, &view, [&, Steps, Close] {
      // A failed ASSERT or a skip inside the steps leaves just their lambda. Control comes back
      // here and the window is still closed, so a failing test does not hang in Execute.
      Steps();
      if (view.isVisible()) view.Action(Close)->trigger();
      // Still visible after the closing action means that the close was refused. It is noted for
      // the test, then the window is brought into a state it can be left in, since Execute would
      // otherwise not return.
      if (view.isVisible()) {
        refusedClose = true;
        view.Model().Undo.SetModified(false);
        closeAnyway();
      }
    });
    // The graphic goes in as an lvalue unique_ptr, so Execute works on the fixture's own pointer,
    // and the next Run of the same test continues with whatever was left in it.
    return view.Execute(graphic);
  }
  void closeAnyway() {
    // a refused close leaves the window open; give it a part it can leave with
    TMyGLGraphic* g = view.Model().Graphic();
    // Repairs the two states that RefusedClosings shows to block a close: hidden parts are made
    // visible again, and a graphic without 3D parts gets a box.
    if (view.Model().CloseCheck() != TModellerCloseCheck::Allowed) {
      for (auto* h : {g->Proxys2D(), g->Proxys3D()})
        for (int i = 0; i < h->Count(); ++i) h->Children(i)->Visible = true;
      if (h3D() == 0) view.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
    }
    // Cleared after the repairs, so that a box added above does not count as a change and bring up
    // a question. An unchanged window closes on ActCloseCancel without asking.
    view.Model().Undo.SetModified(false);
    view.Action("ActCloseCancel")->trigger();
  }
  // Counts the direct children of the 3D side. A group counts as one, and the parts inside it are
  // not counted.
  int h3D() { return view.Model().Graphic()->Proxys3D()->Count(); }
  // A box whose corners in the plan are (0, 0) and (1, 1). Both corners are given with z 0, so the
  // height is not taken from a difference between them.
  TGLMaterialProxyObject* AddBox() { return view.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0}); }

  // Has to stay declared before the view, which is constructed with it. Members are destroyed in
  // reverse order, so the graphic goes first, then the window, and the manager last.
  TGLSceneManager m{false, nullptr, nullptr};
  TSingleView view{m};
  std::unique_ptr<gl::TGLBaseSceneObject> graphic;
  std::vector<TAsked> asked;
  // With No as the default, a test that forgets to expect a question gets its changes dropped, and
  // the question still shows up in the recorded list.
  QMessageBox::StandardButton answer = QMessageBox::No;
  // Set by Run when the closing action left the window open. It stays set for the rest of the
  // test.
  bool refusedClose = false;
};

// Crosses the closing action, the modified flag and the answer. The four cases share one graphic,
// so a box taken over in one case is still there in the next.
TEST_F(SingleViewWindowTest, WaysOfClosing) {
  struct Case {
    const char* why;
    const char* close;
    bool change;
    QMessageBox::StandardButton answer;
    int result;
    bool asks;
  };
  // The answer No in the first two rows is not used, because no question comes. In the last two
  // rows action and flag are the same, and the answer alone decides between Accepted and Rejected.
  const Case cases[] = {
      {"nothing changed: no question", "ActCloseCancel", false, QMessageBox::No, QDialog::Rejected, false},
      {"taken over: no question", "ActCloseSave", true, QMessageBox::No, QDialog::Accepted, false},
      {"changed, kept on Yes", "ActCloseCancel", true, QMessageBox::Yes, QDialog::Accepted, true},
      {"changed, dropped on No", "ActCloseCancel", true, QMessageBox::No, QDialog::Rejected, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    asked.clear();
    answer = c.answer;
    const int result = Run(
        [&] {
          // The box gives the window a visible part to close with. The modified flag is then set
          // by hand, so that it and not the added box decides whether closing asks; in the first
          // case the box is there and still nothing is asked.
          AddBox();
          view.Model().Undo.SetModified(c.change);
        },
        c.close);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks && !asked.empty()) {
      EXPECT_EQ(asked[0].Text, "Alle Änderungen übernehmen?");
    }
    // An ASSERT, since the next lines dereference the pointer. It holds after a rejected run as
    // well as after an accepted one.
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->Parent(), nullptr);
    EXPECT_EQ(graphic->Position(), (gl::TAffineVector{2, 1, 0})) << "the placement comes back";
  }
}

// A copy alone has to count as a change, with the modified flag raised by the command itself and
// not by the test.
TEST_F(SingleViewWindowTest, ClosingAfterACopyAsks) {
  const int result = Run(
      [&] {
        view.Model().SelectPart(AddBox());
        // Cleared after the box was added and selected, so the copy below is the one change that
        // can lead to the question.
        view.Model().Undo.SetModified(false);
        answer = QMessageBox::Yes;
        view.Action("Copy_Selected")->trigger();
        EXPECT_EQ(h3D(), 2);
        // The undo action carries the name of the step it would take back, which shows that the
        // copy was recorded as a step.
        EXPECT_TRUE(view.Action("Undo_Action")->text().endsWith("Kopieren"));
      },
      "ActCloseCancel");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Caption, "übernehmen?");
  EXPECT_EQ(result, QDialog::Accepted);
}

// Goes through two refused closings in one run: first with a part that is hidden, then with no
// part left and the deletion not confirmed.
TEST_F(SingleViewWindowTest, RefusedClosings) {
  Run(
      [&] {
        TGLMaterialProxyObject* a = AddBox();
        view.Model().SetPartVisible(*a, false);
        view.Action("ActCloseSave")->trigger();
        EXPECT_TRUE(view.isVisible()) << "all parts hidden";
        // Stops the steps here if nothing was recorded, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().Text, "Es muss mindestens ein Bauteil sichtbar sein.");
        // Takes back the hiding, so the second refusal comes from the missing part and not from
        // the visibility.
        view.Model().UndoLast();
        // The part is looked up again and not taken from the pointer above, so the test does not
        // depend on the object surviving the undo.
        view.Model().SelectPart(dynamic_cast<TGLMaterialProxyObject*>(view.Model().Graphic()->Proxys3D()->Children(0)));
        view.Model().DeleteSelected();
        // The Ask hook returns this for the question about the deletion, and Cancel keeps the
        // window open.
        answer = QMessageBox::Cancel;
        view.Action("ActCloseSave")->trigger();
        EXPECT_TRUE(view.isVisible()) << "no parts, not confirmed";
        EXPECT_TRUE(asked.back().Text.startsWith("Das Grafikobjekt wird gelöscht")) << asked.back().Text.toStdString();
      },
      "ActCloseSave");
  // The steps end with no part and with Cancel as the answer, so the closing attempt made by Run
  // is refused too. That sets the flag, and closeAnyway then adds a box to get out.
  EXPECT_TRUE(refusedClose);
}

// Checks both directions between tree and model: rows are built from the parts, and a change of a
// row's check box arrives in the model as a step that can be undone.
TEST_F(SingleViewWindowTest, TreeShowsPartsAndGroupsAndHidesThroughItsBoxes) {
  Run(
      [&] {
        AddBox();
        view.Model().AddPrimitive("Plane", {0, 0, 0}, {1, 2, 0});
        // The parts were added to the model directly, so the tree is rebuilt by hand before its
        // rows are read.
        view.RefreshPartsTree();
        QTreeWidget* tree = view.PartsTree();
        // The two top rows are the sides of the graphic: row 0 holds the 2D objects and row 1 the
        // 3D objects, whose one child is the box.
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "2D-Objekte");
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 1);
        EXPECT_TRUE(tree->topLevelItem(1)->child(0)->text(0).startsWith("Quader_{"))
            << tree->topLevelItem(1)->child(0)->text(0).toStdString();
        // The current row decides where the button puts the new group. With the 3D row current,
        // the group becomes the second child there, after the box.
        tree->setCurrentItem(tree->topLevelItem(1));
        view.BlockTree()->BitBtn1->click();
        ASSERT_EQ(tree->topLevelItem(1)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "-[ Gruppe ]-");
        // Fetched after the group was made, so it is a row of the tree as it stands now even if
        // the tree was rebuilt in between.
        QTreeWidgetItem* box = tree->topLevelItem(1)->child(0);
        // Unticking the row stands for the user's click. The tree's change signal has to carry it
        // into the model, where the part becomes hidden under a step of its own.
        box->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(view.Model().Graphic()->Proxys3D()->Children(0)->Visible);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Sichtbarkeit");
        view.Action("Undo_Action")->trigger();
        EXPECT_TRUE(view.Model().Graphic()->Proxys3D()->Children(0)->Visible);
      },
      "ActCloseSave");
}

// The drop is made by calling the tree's two drag methods in the order a real drag would: first
// the question whether the target is allowed, then the drop itself.
TEST_F(SingleViewWindowTest, ADropInTheTreeMovesThePartAsOneStep) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        TMyGLGraphic* g = view.Model().Graphic();
        TGLMaterialProxyObject* group = view.Model().CreateGroup(*g->Proxys3D());
        view.RefreshPartsTree();
        TBlockTreeView& t = *view.BlockTree();
        // A part cannot be dropped on itself. The next line asks the same for the group, where the
        // drop is allowed.
        EXPECT_FALSE(t.GLTreeDragOver(t.NodeOf(box), t.NodeOf(box)));
        ASSERT_TRUE(t.GLTreeDragOver(t.NodeOf(box), t.NodeOf(group)));
        t.GLTreeDragDrop(t.NodeOf(box), t.NodeOf(group));
        // Lets queued work run before the tree is read, so that rows refreshed through the event
        // loop are up to date.
        QApplication::processEvents();
        EXPECT_EQ(box->Parent(), group);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Block verschieben");
        // The row is asked for again after the drop, because the move may have given the part a
        // new one. Model selection and tree selection both have to stay on the moved box.
        ASSERT_NE(t.NodeOf(box), nullptr);
        EXPECT_EQ(t.NodeOf(box)->parent(), t.NodeOf(group));
        EXPECT_EQ(view.Model().SelectedPart(), box);
        EXPECT_EQ(t.GetSelectedObject(), box);
        view.Action("Undo_Action")->trigger();
        QApplication::processEvents();
        // Box and group stand side by side again: two direct children, where the drop had left one
        // group with the box inside it.
        EXPECT_EQ(view.Model().Graphic()->Proxys3D()->Count(), 2);
        EXPECT_EQ(view.PartsTree()->topLevelItem(1)->childCount(), 2) << "the tree follows the undo";
      },
      "ActCloseSave");
}

// The file exists but is empty, so the import fails while reading. Part count, number of steps and
// modified flag are compared with their values from before.
TEST_F(SingleViewWindowTest, ABrokenImportShowsItsMessageAndChangesNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kaputt.3ds");
  std::ofstream(file.toStdString(), std::ios::binary) << "";  // not even a header
  // Replaces the file dialog, so the import action gets the path without opening a window.
  view.ChooseOpenFile = [&](const QString&, const QString&, const QString&) { return file; };
  Run(
      [&] {
        AddBox();
        // Clears the change made by adding the box. After that, an import that touched the model
        // would show up in Changed.
        view.Model().Undo.SetModified(false);
        const std::size_t steps = view.Model().Undo.Transactions.size();
        view.Action("BlockImport")->trigger();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].Text.contains("kein lesbares 3DS-Modell")) << asked[0].Text.toStdString();
        EXPECT_EQ(h3D(), 1);
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps);
        EXPECT_FALSE(view.Model().Changed());
      },
      "ActCloseCancel");
  // The one entry is the import's message. A question on closing would have made it two.
  EXPECT_EQ(asked.size(), 1u) << "nothing changed, so closing does not ask";
}

// Drives the drawing tools through the viewer's mouse handler, with pixels taken relative to the
// middle of the view, where the plan's origin lies.
TEST_F(SingleViewWindowTest, PartsDrawnOnThePlan) {
  Run(
      [&] {
        // Arms the box tool. The window starts in the 3D tab, and arming a tool brings the plan to
        // the front.
        view.Action("Add_Cube")->trigger();
        EXPECT_EQ(view.AddKind(), "TGLCubeEx");
        EXPECT_TRUE(view.Action("Add_Cube")->isVisible()) << "the plan tab is shown for drawing";
        // With the grid on, the clicked points would be rounded and the comparison of x and y
        // below would no longer follow from the pixels.
        view.Action("RasterFang")->setChecked(false);
        gl::TGLSceneViewer& v = *view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
        const int cx = v.Width() / 2, cy = v.Height() / 2;
        // Builds the viewer's event by hand: button, no modifier keys, pixel, no wheel motion. The
        // handler is called directly, so neither focus nor a real mouse matters.
        const auto click = [&](int X, int Y, gl::TMouseButton B = gl::TMouseButton::mbLeft) {
          view.ViewerMouseDown({B, 0, X, Y, 0});
        };
        // upper right of the centre, drawn from its lower right to its upper left corner
        click(cx + 60, cy - 20);
        // The two clicks span 40 by 40 pixels. Their middle is (cx + 40, cy - 40), equally far
        // right of and above the centre, so x and y of the box must be positive and equal. The y
        // of the screen grows downwards, the y of the plan upwards.
        click(cx + 20, cy - 60);
        TMyGLGraphic* g = view.Model().Graphic();
        ASSERT_EQ(g->Proxys3D()->Count(), 1);
        auto* cube = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0));
        EXPECT_GT(cube->Position()[0], 0) << "right on the screen is +x";
        EXPECT_GT(cube->Position()[1], 0) << "up on the screen is +y";
        EXPECT_NEAR(cube->Position()[0], cube->Position()[1], 0.05) << "a square drawn about the diagonal (to a pixel)";
        EXPECT_EQ(view.AddKind(), "TGLCubeEx") << "a box kind stays armed";
        // The pixel does not matter here: while a tool is armed, the right button ends the input.
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_TRUE(view.AddKind().empty());

        // Three points and a right click close the polygon, which lands on the 2D side. The 3D
        // side keeps its box.
        view.Action("Add_Polygon")->trigger();
        click(cx, cy);
        click(cx + 40, cy);
        click(cx + 40, cy + 40);
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_EQ(g->Proxys2D()->Count(), 1);
        // With two points there is no area, so the right click drops the input. The newest step is
        // then still the one of the first polygon.
        view.Action("Add_Polygon")->trigger();
        click(cx, cy);
        click(cx + 40, cy);
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_EQ(g->Proxys2D()->Count(), 1) << "a polygon of two points makes nothing";
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Polygon");
        // Pictures are written just when the environment names a folder; otherwise the block is
        // skipped and the result of the test does not change.
        if (const char* dir = std::getenv("KELMORIA_SCREENSHOT_DIR")) {
          view.RefreshPartsTree();
          view.resize(1200, 760);
          QApplication::processEvents();
          view.grab().save(QString(dir) + "/modeller-2d.png");
          view.findChild<QTabBar*>()->setCurrentIndex(1);
          QApplication::processEvents();
          view.grab().save(QString(dir) + "/modeller-3d.png");
        }
      },
      "ActCloseSave");
}

// Also: an enabled action does something, no key is on two actions, no
// menu shows one text twice; with the slots given and without.
TEST_F(SingleViewWindowTest, ActionsWithoutTheirHandlingStayDisabled) {
  // Compares the list of faults with an empty one, so a failure prints the faults themselves and
  // not just their number.
  const auto noFaults = [&] {
    EXPECT_EQ(kelmoria::testing::ActionTableFaults(view.Actions(), view), std::vector<std::string>{});
  };
  // Both actions need a handler from outside, and none has been set yet. The second list names
  // actions that work without one.
  for (const char* n : {"BlockExport", "Material"})
    EXPECT_FALSE(view.Action(n)->isEnabled()) << n;
  for (const char* n : {"Copy_Selected", "Delete_Selected", "BlockImport", "LoadBlock", "ActCloseSave", "Show_Grid"})
    EXPECT_TRUE(view.Action(n)->isEnabled()) << n;
  Run(
      [&] {
        EXPECT_FALSE(view.Action("Material")->isEnabled()) << "no chooser given";
        noFaults();
      },
      "ActCloseCancel");
  // The slots are set on the finished window between two runs. The second run therefore also shows
  // that the enabled state is worked out again and not fixed when the window is built.
  view.Slots.ChooseMaterial = [](const std::string&) { return std::nullopt; };
  view.Slots.ExportDXF = [](gl::TGLBaseSceneObject&, const std::string&) { return false; };
  view.Slots.Export3DS = [](gl::TGLBaseSceneObject&, const std::string&) {};
  Run(
      [&] {
        EXPECT_TRUE(view.Action("Material")->isEnabled());
        EXPECT_TRUE(view.Action("BlockExport")->isEnabled());
        noFaults();
      },
      "ActCloseCancel");
}

// The plane's x under a pixel column. Row 0 will do because, in the plan seen from above, x does
// not depend on the row.
float ScreenX(TSingleView& View, int X) { return View.ScreenToPlane(X, 0)[0]; }

// The pixel of a part's centre in the window's view.
QPoint PixelOf(TSingleView& View, const gl::TGLBaseSceneObject& Part) {
  // The matrices are built from the camera and the size of the view at this moment. Resize the
  // window and place the camera before calling; a pixel kept from earlier is stale once either
  // changes.
  gl::TGLSceneViewer& v = *View.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
  float x = 0, y = 0;
  // A point that cannot be projected fails the test here, since the pixel returned would then mean
  // nothing.
  EXPECT_TRUE(PixelOfWorld(CameraMatrices(View.Camera(), v.Width(), v.Height()), Part.AbsolutePosition(), x, y));
  // Rounded to the nearest pixel, so a point read back from it can be off by up to half a pixel in
  // each direction.
  return {int(std::lround(x)), int(std::lround(y))};
}

// Runs a chain of clicks on two parts that lie apart, and after each one compares the selection,
// the kind of handles, the menu and the tree.
TEST_F(SingleViewWindowTest, ClicksInTheViewPickPartsAndTheTreeFollows) {
  Run(
      [&] {
        // Size and layout are settled first, because the pixels computed below depend on the size
        // of the view.
        view.resize(1000, 700);
        QApplication::processEvents();
        TGLMaterialProxyObject* left = view.Model().AddPrimitive("TGLCubeEx", {-1.5f, -0.5f, 0}, {-0.5f, 0.5f, 0});
        TGLMaterialProxyObject* right = view.Model().AddPrimitive("TGLCylinderEx", {0.5f, -0.5f, 0}, {1.5f, 0.5f, 0});
        // A click on a part that is already selected moves on to the next kind of handles. The
        // selection is emptied so that the first click counts as the first.
        view.Model().ClearSelection();
        view.CenterCamera();
        view.RefreshPartsTree();
        // Computed once for the whole table, which is possible because none of the steps moves the
        // camera.
        const QPoint atLeft = PixelOf(view, *left), atRight = PixelOf(view, *right);
        const auto press = [&](QPoint At, gl::TMouseButton B) { view.ViewerMouseDown({B, 0, At.x(), At.y(), 0}); };
        // The rows build on each other: the second click finds the box already selected and goes
        // to mode 1, selecting another part starts at 0 again, and the middle button leaves the
        // selection of the row before.
        struct Step {
          const char* why;
          QPoint at;
          gl::TMouseButton button;
          TGLMaterialProxyObject* selected;
          int handleMode;
          bool menu;
        } const steps[] = {
            {"left click on the box", atLeft, gl::TMouseButton::mbLeft, left, 0, false},
            {"again: the move handles", atLeft, gl::TMouseButton::mbLeft, left, 1, false},
            {"the other part", atRight, gl::TMouseButton::mbLeft, right, 0, false},
            {"right click: its menu", atLeft, gl::TMouseButton::mbRight, left, 0, true},
            {"the middle button picks nothing", atRight, gl::TMouseButton::mbMiddle, left, 0, false},
            {"a click beside everything clears", {3, 3}, gl::TMouseButton::mbLeft, nullptr, 0, false},
        };
        for (const Step& s : steps) {
          SCOPED_TRACE(s.why);
          press(s.at, s.button);
          EXPECT_EQ(view.Model().SelectedPart(), s.selected);
          EXPECT_EQ(view.Model().HandleMode(), s.handleMode);
          EXPECT_EQ(view.PartMenu()->isVisible(), s.menu);
          if (s.menu && std::getenv("KELMORIA_SCREENSHOT_DIR")) {
            QApplication::processEvents();
            view.grab().save(QString(std::getenv("KELMORIA_SCREENSHOT_DIR")) + "/modeller-picked.png");
            view.PartMenu()->grab().save(QString(std::getenv("KELMORIA_SCREENSHOT_DIR")) + "/modeller-part-menu.png");
          }
          // The menu would stay open into the next row and spoil its check of the menu's
          // visibility.
          view.PartMenu()->hide();
          QTreeWidgetItem* current = view.PartsTree()->currentItem();
          // The current row is compared just when something is selected. For the click beside the
          // parts, the tree's current row is left open.
          if (s.selected) {
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current->text(0), QString::fromStdString(s.selected->Block()->Nameqvo));
          }
        }
        // Set directly on the object, so no step is made. The selection is empty at this point,
        // and the click on the same pixel as in the first row must leave it so.
        left->Visible = false;
        press(atLeft, gl::TMouseButton::mbLeft);
        EXPECT_EQ(view.Model().SelectedPart(), nullptr) << "a hidden part is not picked";
      },
      "ActCloseCancel");
}

// For each command: right click on the part, trigger the command from its menu, check the change
// and the name of the step, then undo and check that the change is gone.
TEST_F(SingleViewWindowTest, ThePickedPartsMenuCommandsAndTheirUndo) {
  // Needed for the third case, since Material stays disabled while no chooser is set.
  view.Slots.ChooseMaterial = [](const std::string&) { return std::optional<std::string>("Buche"); };
  Run(
      [&] {
        view.resize(1000, 700);
        QApplication::processEvents();
        AddBox();
        view.CenterCamera();
        // Looks the part up at each use, because every case ends with an undo and a pointer from
        // the case before might no longer be the part in the graphic.
        const auto part = [&] { return dynamic_cast<TGLMaterialProxyObject*>(view.Model().Graphic()->Proxys3D()->Children(0)); };
        struct Case {
          const char* action;
          const char* step;
          // Asked twice per case: it must hold after the command and must no longer hold after the
          // undo.
          std::function<bool(TGLMaterialProxyObject&)> changed;
        } const cases[] = {
            {"Spiegelung", "Spiegelung", [](TGLMaterialProxyObject& p) { return p.MultiTexture(); }},
            {"Transparent", "Transparent", [](TGLMaterialProxyObject& p) { return p.Transparent(); }},
            {"Material", "Material ändern", [](TGLMaterialProxyObject& p) { return p.UsedMaterialName() == "Buche"; }},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.action);
          const QPoint at = PixelOf(view, *part());
          view.ViewerMouseDown({gl::TMouseButton::mbRight, 0, at.x(), at.y(), 0});
          ASSERT_EQ(view.Model().SelectedPart(), part());
          ASSERT_TRUE(view.PartMenu()->isVisible());
          QAction* a = view.Action(c.action);
          // The menu holds the same action object as the window, so triggering it here is the same
          // as choosing the entry in the menu.
          EXPECT_TRUE(view.PartMenu()->actions().contains(a));
          EXPECT_FALSE(a->isChecked()) << "the item shows the part's state";
          a->trigger();
          view.PartMenu()->hide();
          EXPECT_TRUE(c.changed(*part()));
          EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, c.step);
          view.Action("Undo_Action")->trigger();
          EXPECT_FALSE(c.changed(*part())) << "undone";
        }
      },
      "ActCloseSave");
}

// Checks the size and direction of the move for plain and shifted arrow keys, and that each press
// is a step of its own.
TEST_F(SingleViewWindowTest, ArrowKeysNudgeTheSelectedPart) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        view.Model().ClearSelection();
        auto* viewer = view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
        // sendEvent delivers directly to the viewer and returns when it has been handled. Focus is
        // not needed, and the position can be read right after.
        const auto key = [&](int Key, Qt::KeyboardModifiers Mods) {
          QKeyEvent e(QEvent::KeyPress, Key, Mods);
          QApplication::sendEvent(viewer, &e);
        };
        const gl::TAffineVector start = box->Position();
        const std::size_t steps = view.Model().Undo.Transactions.size();
        // A press without a selection must change neither the part nor the list of steps.
        key(Qt::Key_Right, Qt::NoModifier);
        EXPECT_EQ(box->Position(), start) << "nothing selected: no move";
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps);
        view.Model().SelectPart(box);
        // A plain arrow moves by 0.001 and one with Shift by ten times as much. Left and right
        // change x, up and down change y.
        struct Case {
          int key;
          Qt::KeyboardModifiers mods;
          float dx, dy;
        } const cases[] = {
            {Qt::Key_Right, Qt::NoModifier, 0.001f, 0},  {Qt::Key_Left, Qt::ShiftModifier, -0.01f, 0},
            {Qt::Key_Up, Qt::NoModifier, 0, 0.001f},     {Qt::Key_Down, Qt::ShiftModifier, 0, -0.01f},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.key);
          // Taken anew for each press, since the moves add up.
          const gl::TAffineVector before = box->Position();
          key(c.key, c.mods);
          EXPECT_NEAR(box->Position()[0] - before[0], c.dx, 1e-6);
          EXPECT_NEAR(box->Position()[1] - before[1], c.dy, 1e-6);
          EXPECT_FLOAT_EQ(box->Position()[2], before[2]);
          EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Verschiebung");
        }
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps + 4) << "one step per press";
        // Four undos for four presses. Together the presses moved the part by 0.001 - 0.01 =
        // -0.009 in x and the same in y, so the comparison with the start fails if one of them is
        // not taken back.
        for (int i = 0; i < 4; ++i) view.Action("Undo_Action")->trigger();
        auto* back = view.Model().Graphic()->Proxys3D()->Children(0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back->Position()[i], start[i], 1e-6);
      },
      "ActCloseSave");
}

// Places the part off the grid by hand and lets the action round it; which coordinates are rounded
// depends on the tab.
TEST_F(SingleViewWindowTest, AlignToGridRoundsThePartsPlace) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        struct Case {
          // The lines are 0.1 apart, so 0.26 goes to 0.3 and -0.34 to -0.3. In the last row 0.25
          // is 2.5 lines and goes to 2, while 0.35 is 3.5 lines and goes to 4.
          int tab;
          gl::TAffineVector from, to;
        } const cases[] = {
            {1, {0.26f, -0.34f, 0.47f}, {0.3f, -0.3f, 0.5f}},  // 3D: z as well
            {0, {0.26f, -0.34f, 0.47f}, {0.3f, -0.3f, 0.47f}},  // plan: x and y only
            {1, {0.25f, 0.35f, 0}, {0.2f, 0.4f, 0}},            // halves to the even line
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.tab);
          view.SetTab(c.tab);
          view.Model().SelectPart(box);
          // Set on the object directly, past the undo list, so placing the part makes no step of
          // its own.
          box->SetPosition(c.from);
          view.Action("RasterAusrichten")->trigger();
          EXPECT_TRUE(view.PartMenu()->actions().contains(view.Action("RasterAusrichten")));
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(box->Position()[i], c.to[i], 1e-5) << i;
          EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "am Raster ausrichten");
        }
        view.Model().ClearSelection();
        const std::size_t steps = view.Model().Undo.Transactions.size();
        view.Action("RasterAusrichten")->trigger();
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps) << "nothing selected: no step";
      },
      "ActCloseSave");
}

// Asks for the input point with and without Ctrl at chosen pixels. The line tool has to be armed,
// because the point is worked out for the input in progress.
TEST_F(SingleViewWindowTest, CtrlKeepsADrawnLineAcrossOrAlong) {
  Run(
      [&] {
        view.Action("RasterFang")->setChecked(false);
        view.Action("Add_PolyLine")->trigger();
        gl::TGLSceneViewer& v = *view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
        const int cx = v.Width() / 2, cy = v.Height() / 2;
        // Asks where a click would land without making it, so the same pixel can be tried with and
        // without Ctrl.
        const auto at = [&](int X, int Y, bool Ctrl) {
          return view.InputPoint({gl::TMouseButton::mbLeft, Ctrl ? gl::ssCtrl : 0, X, Y, 0});
        };
        const gl::TAffineVector free = at(cx + 50, cy - 10, false);
        // The pixel lies 50 to the right and 10 up from the origin, so the line runs mostly
        // across: x is kept and y becomes that of the origin.
        const gl::TAffineVector first = at(cx + 50, cy - 10, true);
        EXPECT_FLOAT_EQ(first[0], free[0]);
        EXPECT_FLOAT_EQ(first[1], 0) << "the first point lies in line with the origin";
        // Now the first point is really set, and the following points are aligned with it and no
        // longer with the origin.
        view.ViewerMouseDown({gl::TMouseButton::mbLeft, gl::ssCtrl, cx + 50, cy - 10, 0});
        // Seen from the first point, this pixel is 5 to the right and 70 up. The larger part wins,
        // so x stays that of the first point and y follows the cursor.
        const gl::TAffineVector second = at(cx + 55, cy - 70, true);
        EXPECT_FLOAT_EQ(second[0], first[0]) << "mostly upwards: straight up from the last point";
        EXPECT_GT(second[1], first[1]);
        EXPECT_FLOAT_EQ(at(cx + 55, cy - 70, false)[0], ScreenX(view, cx + 55)) << "without Ctrl the cursor's own point";
      },
      "ActCloseSave");
}

// Runs the chooser twice, first cancelled and then with a material, while the part shows the edit
// colour in place of its own material.
TEST_F(SingleViewWindowTest, MaterialComesFromTheChooserAsOneStep) {
  std::vector<std::string> offered;
  // Hides the fixture's answer of the same name. The chooser holds it by reference, so the
  // assignments in the steps below decide what it returns next.
  std::optional<std::string> answer;
  view.Slots.ChooseMaterial = [&](const std::string& Current) {
    offered.push_back(Current);
    return answer;
  };
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        view.Model().SetPartMaterial(*box, "Eiche");
        const std::string before = box->UsedMaterialName();
        view.Model().SelectPart(box);
        view.Model().SelectPart(box);  // the move handles show the edit colour
        // Makes sure that the shown material really differs from the part's own. Otherwise the
        // check of what the chooser was offered would prove nothing.
        ASSERT_NE(box->Material.LibMaterialName, before);
        const std::size_t steps = view.Model().Undo.Transactions.size();
        // An empty optional stands for a cancelled chooser.
        answer = std::nullopt;
        view.Action("Material")->trigger();
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps) << "cancelled: no step";
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0], before) << "offered with its own material, not the edit colour";
        answer = "Buche";
        view.Action("Material")->trigger();
        EXPECT_EQ(box->UsedMaterialName(), "Buche");
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Material ändern");
        EXPECT_TRUE(view.Model().Changed());
        // Deselecting ends the edit colour, and what comes back has to be the new material and not
        // the one from before the selection.
        view.Model().ClearSelection();
        EXPECT_EQ(box->UsedMaterialName(), "Buche") << "deselecting keeps the chosen material";
        view.Action("Undo_Action")->trigger();
        auto* back = dynamic_cast<TGLMaterialProxyObject*>(view.Model().Graphic()->Proxys3D()->Children(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->UsedMaterialName(), before);
      },
      "ActCloseSave");
}

// Runs the export once per row with a prepared file name and filter, and looks at which slot was
// called with which path. The slots just note the call, so nothing is written to the disk.
TEST_F(SingleViewWindowTest, ExportTakesTheChosenFilterAndItsExtension) {
  std::vector<std::pair<std::string, std::string>> written;  // kind, file
  view.Slots.ExportDXF = [&](gl::TGLBaseSceneObject& G, const std::string& Path) {
    // The fixture put the graphic at (2, 1, 0); inside the modeller it stands at the origin and is
    // handed to the export like that.
    EXPECT_EQ(G.Position(), (gl::TAffineVector{0, 0, 0})) << "exported as it stands in the modeller";
    written.emplace_back("dxf", Path);
    return true;
  };
  view.Slots.Export3DS = [&](gl::TGLBaseSceneObject&, const std::string& Path) { written.emplace_back("3ds", Path); };
  // A null kind means that no slot may be called. A null message together with it means that the
  // export ends silently.
  struct Case {
    const char* file;
    int filter;
    const char* kind;
    const char* path;
    const char* message;
  } const cases[] = {
      {"/tmp/theke", 0, "dxf", "/tmp/theke.dxf", nullptr},
      {"/tmp/theke", 1, "3ds", "/tmp/theke.3ds", nullptr},
      {"/tmp/theke.DXF", 0, "dxf", "/tmp/theke.DXF", nullptr},
      {"", 0, nullptr, nullptr, nullptr},
      {"/tmp/", 0, nullptr, nullptr, "Bitte einen Dateinamen angeben."},
      {"/tmp/.3ds", 1, nullptr, nullptr, "Bitte einen Dateinamen angeben."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    written.clear();
    asked.clear();
    // Set anew for each row, because the answer comes from that row. Both export slots are given,
    // so two filters are offered, and Chosen reports back the index of the one picked.
    view.ChooseSaveFile = [&](const QString&, const QStringList& Filters, int& Chosen) {
      EXPECT_EQ(Filters.size(), 2);
      Chosen = c.filter;
      return QString(c.file);
    };
    Run(
        [&] {
          // The part is selected before exporting so that the check below can tell whether the
          // export disturbed the selection.
          view.Model().SelectPart(AddBox());
          view.Action("BlockExport")->trigger();
          EXPECT_EQ(view.Model().SelectedPart() != nullptr, true) << "the selection stays";
        },
        "ActCloseSave");
    if (!c.kind) {
      EXPECT_TRUE(written.empty());
      if (c.message) {
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Text, c.message);
      } else {
        EXPECT_TRUE(asked.empty());
      }
      // Nothing was written in these rows, so there is no kind or path to compare.
      continue;
    }
    // An ASSERT, since the next lines read the first entry.
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, c.kind);
    EXPECT_EQ(written[0].second, c.path);
  }
}

TEST_F(SingleViewWindowTest, AFailedExportShowsItsMessage) {
  // The return type has to be written out: a lambda that just throws would be deduced as void and
  // would not fit a slot that returns bool.
  view.Slots.ExportDXF = [](gl::TGLBaseSceneObject&, const std::string&) -> bool { throw Tqvo_exception("kaputt"); };
  view.Slots.Export3DS = [](gl::TGLBaseSceneObject&, const std::string&) {};
  view.ChooseSaveFile = [](const QString&, const QStringList&, int& Chosen) {
    // Index 0 is the DXF filter, which leads to the slot that throws.
    Chosen = 0;
    return QString("/tmp/x");
  };
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        view.Model().SelectPart(box);
        // Without the change from adding the box, the check of Changed at the end speaks about the
        // export alone.
        view.Model().Undo.SetModified(false);
        view.Action("BlockExport")->trigger();
        ASSERT_EQ(asked.size(), 1u);
        // The text of the exception reaches the user unchanged, and the window goes on with the
        // same selection.
        EXPECT_EQ(asked[0].Text, "kaputt");
        EXPECT_EQ(view.Model().SelectedPart(), box);
        EXPECT_FALSE(view.Model().Changed());
      },
      "ActCloseCancel");
}

// The drawing child of the view, which takes the real mouse and keys.
QWidget* ViewInput(TSingleView& View) {
  auto* v = View.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
  // The test functions deliver to exactly the widget they are given. If the viewer passes its
  // focus on to a child, mouse and keys have to go to that child.
  return v->focusProxy() ? v->focusProxy() : v;
}

// The pixel of the visible body of the first handle of that kind.
QPoint HandlePixel(TSingleView& View, const char* Op, std::size_t Index = 0) {
  std::size_t n = 0;
  for (TGLPickOperation* h : View.Model().Handles())
    if (h->OpType == Op && n++ == Index) return PixelOf(View, *h->Children(0));
  ADD_FAILURE() << "no handle " << Op;
  return {};
}

// Sends mouse and key events through Qt to the drawing widget, where the tests above mostly call
// the viewer's handlers directly. Selected prepares the box and its handles, and Drag makes a
// complete drag with the left button.
class SingleViewDragTest : public SingleViewWindowTest {
 protected:
  // A box in the 3D view, selected with Clicks real left clicks.
  TGLMaterialProxyObject* Selected(int Clicks) {
    view.resize(1000, 700);
    QApplication::processEvents();
    TGLMaterialProxyObject* box = view.Model().AddPrimitive("TGLCubeEx", {-0.4f, -0.3f, 0}, {0.4f, 0.3f, 0});
    // Starts the count of clicks from an empty selection: one click selects the box, two show the
    // move handles, three the turn handles and four the scale handles. With none, the box stays
    // unselected.
    view.Model().ClearSelection();
    view.CenterCamera();
    // The drags below compare exact distances, which rounding to the grid would change.
    view.Action("RasterFang")->setChecked(false);
    // beside the centre, where the turn arrows stand
    gl::TGLDummyCube beside;
    // The offset is given in the box's own axes and carried into the scene by its matrix, so the
    // click stays on the box wherever it stands.
    beside.SetPosition(gl::VectorTransform(gl::TAffineVector{0.25f, 0.15f, 0}, box->AbsoluteMatrix()));
    for (int i = 0; i < Clicks; ++i) QTest::mouseClick(ViewInput(view), Qt::LeftButton, {}, PixelOf(view, beside));
    // From here on, a raised modified flag comes from what the test does.
    view.Model().Undo.SetModified(false);
    return box;
  }
  void Drag(QPoint From, QPoint To, int Moves = 4) {
    QWidget* w = ViewInput(view);
    QTest::mousePress(w, Qt::LeftButton, {}, From);
    // Splits the way into equal moves and ends exactly on To. A drag of 64 pixels in four moves
    // reports 16, 32, 48 and 64 pixels.
    for (int i = 1; i <= Moves; ++i) QTest::mouseMove(w, From + (To - From) * i / Moves);
    QTest::mouseRelease(w, Qt::LeftButton, {}, To);
  }
};

// Drags the z arrow and then the x arrow. For both it is the vertical mouse motion that counts: 64
// pixels up move the part by 1 along the arrow's axis.
TEST_F(SingleViewDragTest, AMoveArrowFollowsTheVerticalMouseMotion) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = Selected(2);
        ASSERT_EQ(view.Model().HandleMode(), 1);
        const std::size_t steps = view.Model().Undo.Transactions.size();
        const gl::TAffineVector start = box->Position();
        for (const char* op : {"Move_Z", "Move_X"}) {
          SCOPED_TRACE(op);
          const gl::TAffineVector before = box->Position();
          // Looked up in each round, since the handles move along with the part.
          const QPoint at = HandlePixel(view, op);
          // 64 pixels up, and sideways, which does not count
          Drag(at, at + QPoint(17, -64));
          // The sixth character of the kind names the axis: Z gives index 2, X gives index 0. The
          // other two coordinates must not change.
          const std::size_t a = op[5] == 'Z' ? 2 : 0;
          for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(box->Position()[i] - before[i], i == a ? 1.0f : 0.0f, 1e-4) << i;
        }
        ASSERT_EQ(view.Model().Undo.Transactions.size(), steps + 2) << "one step per drag";
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Verschiebung");
        EXPECT_TRUE(view.Model().Changed());
        // One undo for each of the two drags.
        view.Action("Undo_Action")->trigger();
        view.Action("Undo_Action")->trigger();
        auto* back = view.Model().Graphic()->Proxys3D()->Children(0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back->Position()[i], start[i], 1e-5) << "undone";
      },
      "ActCloseSave");
}

// First drags less than one step, which must do nothing, and then three steps in one drag.
TEST_F(SingleViewDragTest, ATurnArrowTurnsInStepsAboutTheBoxCentre) {
  // The angle of one step in degrees. It is also the number of pixels the mouse has to travel for
  // that step.
  m.RotAngle = 15;
  Run(
      [&] {
        TGLMaterialProxyObject* box = Selected(3);
        ASSERT_EQ(view.Model().HandleMode(), 2);
        // Averages the ends of the box's edges in the lines' own axes and carries the result into
        // the scene. Twelve edges have 24 ends, each corner is among them three times, and so no
        // corner weighs more than another.
        const auto centre = [&] {
          // each corner of the box is in three of its edges
          const gl::TGLLines& lines = *view.Model().BoxLines();
          gl::TAffineVector sum{0, 0, 0};
          for (const auto& n : lines.Nodes) sum = gl::VectorAdd(sum, n.Point);
          return gl::VectorTransform(gl::VectorScale(sum, 1.0f / lines.Nodes.size()), lines.AbsoluteMatrix());
        };
        const gl::TAffineVector c0 = centre(), up0 = box->Up();
        const QPoint at = HandlePixel(view, "Rot_Z");
        const std::size_t steps = view.Model().Undo.Transactions.size();
        // One move of 10 pixels stays below the 15 of a step. The part must not turn, and the
        // finished drag must not leave an empty step behind.
        Drag(at, at + QPoint(0, -10), 1);
        EXPECT_EQ(box->Up(), up0) << "less than the angle in pixels: no turn";
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps);
        Drag(at, at + QPoint(0, -45), 3);  // three steps of 15 pixels
        // The angle between the old and the new up direction. Rounding can push the product
        // slightly past 1, where acos gives no number, hence the clamp.
        const float turned = std::acos(std::clamp(gl::VectorDotProduct(box->Up(), up0), -1.0f, 1.0f)) * 180 / 3.14159265f;
        EXPECT_NEAR(turned, 45, 0.1);
        // Turning about the centre may shift the part's origin, so the centre and not the position
        // is compared.
        const gl::TAffineVector c1 = centre();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c1[i], c0[i], 1e-4) << "the centre stays";
        // The three turns belong to one drag and make one step.
        ASSERT_EQ(view.Model().Undo.Transactions.size(), steps + 1);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Rotation");
      },
      "ActCloseSave");
}

// Drags one corner handle and checks the factor and that the corner across from it does not move.
TEST_F(SingleViewDragTest, AScaleCornerKeepsTheOppositeCornerInPlace) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = Selected(4);
        ASSERT_EQ(view.Model().HandleMode(), 3);
        const auto handles = view.Model().Handles();
        // Guards the index below, and pins that scaling shows nine handles.
        ASSERT_EQ(handles.size(), 9u);
        TGLPickOperation* corner = handles[1];  // the first corner; its reference the opposite one
        ASSERT_NE(corner->RefObject, corner);
        const gl::TAffineVector fixed = corner->RefObject->AbsolutePosition();
        const gl::TAffineVector scale = box->Scale();
        const QPoint at = PixelOf(view, *corner->Children(0));
        // 10 up and 10 right: 1.2 times
        QWidget* w = ViewInput(view);
        // Pressed and moved by hand and not with Drag, because the caught handle is checked in
        // between and the result depends on the single moves.
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        ASSERT_EQ(view.Model().ActiveHandle(), corner);
        QTest::mouseMove(w, at + QPoint(1, 0));
        QTest::mouseMove(w, at + QPoint(10, -10));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(10, -10));
        // Each move multiplies by 1 plus a hundredth of its pixels to the right and up. The first
        // gives 1.01; the second goes 9 right and 10 up, 19 in all, and gives 1.19. Together that
        // is 1.2019.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(box->Scale()[i], scale[i] * 1.01f * (1 + 19.0f / 100), 1e-4) << i;
        const gl::TAffineVector now = corner->RefObject->AbsolutePosition();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], fixed[i], 1e-4) << "the opposite corner stays";
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Skalierung");
      },
      "ActCloseSave");
}

// Breaks off a drag in the middle. The motion that follows with the button still down must no
// longer reach the part.
TEST_F(SingleViewDragTest, EscDuringADragPutsThePartBackWithoutAStep) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = Selected(2);
        const gl::TAffineVector before = box->Position();
        const std::size_t steps = view.Model().Undo.Transactions.size();
        QWidget* w = ViewInput(view);
        const QPoint at = HandlePixel(view, "Move_Z");
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseMove(w, at + QPoint(0, -32));
        QTest::mouseMove(w, at + QPoint(0, -64));
        // Two moves of 32 pixels make 64, which is a distance of 1. Without this the test would
        // also pass if the drag had not begun.
        ASSERT_NEAR(box->Position()[2] - before[2], 1, 1e-4);
        QTest::keyClick(w, Qt::Key_Escape);
        // The drag ended with Esc, so a further move and the release have nothing left to act on.
        QTest::mouseMove(w, at + QPoint(0, -128));
        QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(0, -128));
        EXPECT_TRUE(view.isVisible()) << "Esc does not close the window";
        // Compared exactly: the old position has to be put back as it was, not reached by moving
        // back.
        EXPECT_EQ(box->Position(), before);
        EXPECT_EQ(view.Model().SelectedPart(), nullptr);
        EXPECT_EQ(view.Model().Undo.Transactions.size(), steps);
        EXPECT_FALSE(view.Model().Changed());
      },
      "ActCloseCancel");
  EXPECT_TRUE(asked.empty()) << "nothing changed, no question";
}

// In the 3D tab the wheel changes the distance of the camera, while in the plan the zoom is the
// camera's scale, so the two are measured differently.
TEST_F(SingleViewDragTest, TheWheelAndTheKeypadMoveTheCamera) {
  Run(
      [&] {
        Selected(0);
        QWidget* w = ViewInput(view);
        gl::TGLCamera& cam = view.Camera();
        const auto distance = [&] { return gl::VectorLength(gl::VectorSubtract(cam.Position(), view.Target().AbsolutePosition())); };
        const float d0 = distance();
        // An angle of 120 is one notch in Qt. The event goes straight to the drawing widget.
        QWheelEvent wheel(QPointF(50, 50), w->mapToGlobal(QPointF(50, 50)), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &wheel);
        EXPECT_NEAR(distance(), d0 * 0.95f, 1e-3) << "a notch forward: nearer";
        view.SetTab(0);
        const float s0 = cam.SceneScale;
        w->setFocus();
        // The key is held for 60 milliseconds while the event loop runs, so a zoom that works
        // while the key is down has time to act. The release ends it.
        QTest::keyPress(w, Qt::Key_Plus, Qt::KeypadModifier);
        QTest::qWait(60);
        QTest::keyRelease(w, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_GT(cam.SceneScale, s0) << "keypad + zooms in the plan";
      },
      "ActCloseCancel");
}

// The 3D camera does not orbit before the view has drawn its first
// picture; the overlay then draws the selection box over the parts, so its
// edges behind the body show too.
TEST_F(SingleViewDragTest, TheOverlayComesFirstThenTheCameraOrbits) {
  // The window has not been shown yet at this point, so the first half of the test runs before any
  // picture was drawn.
  EXPECT_TRUE(view.BeforeFirstFrame());
  gl::TGLMouseEvent middle;
  middle.Shift = gl::ssMiddle;
  const gl::TAffineVector before = view.Camera().Position();
  // Two moves are needed: the first gives the starting pixel, the second a distance of 40 pixels
  // from it.
  for (int x : {100, 140}) {
    middle.X = x, middle.Y = 100;
    view.ViewerMouseMove(middle);
  }
  EXPECT_EQ(view.Camera().Position(), before) << "no orbit before the first frame";
  Run(
      [&] {
        Selected(1);
        auto* viewer = view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
        // Waits for the first picture, for about a second at most, and goes on as soon as it is
        // there.
        for (int i = 0; i < 50 && view.BeforeFirstFrame(); ++i) QTest::qWait(20);
        ASSERT_FALSE(view.BeforeFirstFrame());
        // Counts the clearly red pixels of the rendered picture, the colour in which the edges of
        // the selection box are drawn.
        const auto red = [&] {
          const QImage p = viewer->Picture();
          int n = 0;
          for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
              const QRgb c = p.pixel(x, y);
              n += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
            }
          return n;
        };
        // Leaves the steps without a verdict where the picture is not drawn with OpenGL. Run still
        // closes the window.
        if (!viewer->DrawsWithOpenGL()) GTEST_SKIP() << "no OpenGL";
        const int withOverlay = red();
        // The same picture is counted with and without the overlay. What the overlay adds are
        // edges that the body covers otherwise.
        view.Overlay()->Visible = false;
        const int without = red();
        view.Overlay()->Visible = true;
        EXPECT_GT(without, 0) << "the box's front edges";
        EXPECT_GT(withOverlay, without) << "its hidden edges drawn over the body";
        const gl::TAffineVector at = view.Camera().Position();
        // The same two moves as before the first picture, so that the picture alone makes the
        // difference.
        for (int x : {100, 140}) {
          middle.X = x, middle.Y = 100;
          view.ViewerMouseMove(middle);
        }
        EXPECT_NE(view.Camera().Position(), at) << "now the middle button orbits";
      },
      "ActCloseCancel");
}

// Every entry of the menu bar and the toolbar has its picture.
TEST_F(SingleViewWindowTest, MenuAndToolbarEntriesHaveIcons) {
  // Without a theme the icons could be missing for reasons that have nothing to do with the
  // actions.
  if (!InitIconTheme()) GTEST_SKIP() << "no icon theme installed";
  auto* bar = view.findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  int checked = 0;
  // findChildren also searches below the direct children, so menus nested in others are reached
  // too.
  for (QMenu* m : bar->findChildren<QMenu*>())
    for (QAction* a : m->actions()) {
      // Separators have no picture, and an entry that opens a submenu is not a command itself.
      if (a->isSeparator() || a->menu()) continue;
      EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
      ++checked;
    }
  // Keeps the test from passing when the loops found no entries to check.
  EXPECT_GT(checked, 10);
  for (const char* n : {"Add_Cube", "Add_Plane", "Akt_Objektfang", "Copy_Selected", "ShowRuler"})
    EXPECT_FALSE(view.Action(n)->icon().isNull()) << n;
}

// Loads a block with one part on each side, takes it back, then loads the same path again after
// its content was replaced.
TEST_F(SingleViewWindowTest, LoadingASalesBlockShowsItsPartsInTheTree) {
  QTemporaryDir dir;
  const QString file = dir.filePath("theke.qvvsb");
  WriteTwoPartSalesBlock(file.toStdString());
  QString offeredFilter;
  // Gives the same path each time and notes the offered filter. What is loaded depends on what the
  // file holds at that moment.
  view.ChooseOpenFile = [&](const QString&, const QString& Filter, const QString&) {
    offeredFilter = Filter;
    return file;
  };
  Run(
      [&] {
        view.Action("LoadBlock")->trigger();
        EXPECT_TRUE(offeredFilter.contains("*.qvvsb"));
        EXPECT_TRUE(asked.empty());
        QTreeWidget* tree = view.PartsTree();
        // Side 0 is the 2D row and side 1 the 3D row. On both, the loaded part sits inside a group
        // of its own.
        for (int side = 0; side < 2; ++side) {
          SCOPED_TRACE(side);
          ASSERT_EQ(tree->topLevelItem(side)->childCount(), 1);
          QTreeWidgetItem* group = tree->topLevelItem(side)->child(0);
          EXPECT_EQ(group->text(0), "-[ Gruppe ]-");
          ASSERT_EQ(group->childCount(), 1);
          EXPECT_TRUE(group->child(0)->text(0).startsWith(side == 0 ? "Rechteck_{" : "Quader_{")) << group->child(0)->text(0).toStdString();
        }
        EXPECT_TRUE(view.Action("Undo_Action")->text().endsWith("Block laden"));
        // The 2D and the 3D part came in as one step, so one undo removes the block.
        view.Action("Undo_Action")->trigger();
        EXPECT_EQ(view.PartsTree()->topLevelItem(1)->childCount(), 0);
        // a file that is none: its message, nothing changed
        std::ofstream(file.toStdString(), std::ios::binary) << "kaputt";
        view.Action("LoadBlock")->trigger();
        // The successful load asked nothing, so this message is the first entry.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].Text.contains("keine lesbare Blockdatei")) << asked[0].Text.toStdString();
        EXPECT_EQ(view.Model().Graphic()->Proxys3D()->Count(), 0);
      },
      "ActCloseCancel");
}

// Goes through the snap mode click by click: a click on a part shows its points, a click on one of
// them makes it the source, and a click on a point of another part moves that other part onto the
// source.
TEST_F(SingleViewDragTest, TheSnapModePutsAPointOfOnePartOnAPointOfAnother) {
  Run(
      [&] {
        view.resize(1000, 700);
        QApplication::processEvents();
        TGLMaterialProxyObject* a = view.Model().AddPrimitive("TGLCubeEx", {-1.5f, -0.4f, 0}, {-0.7f, 0.4f, 0});
        TGLMaterialProxyObject* b = view.Model().AddPrimitive("TGLCubeEx", {0.6f, -0.3f, 0}, {1.2f, 0.3f, 0});
        view.Model().ClearSelection();
        view.CenterCamera();
        QWidget* w = ViewInput(view);
        const auto click = [&](QPoint At, Qt::MouseButton B = Qt::LeftButton) { QTest::mouseClick(w, B, {}, At); };
        // A pixel on the part but away from its middle, given in the part's own axes, where the
        // marker of the origin is not in the way.
        const auto beside = [&](TGLMaterialProxyObject* P) {
          gl::TGLDummyCube d;
          d.SetPosition(gl::VectorTransform(gl::TAffineVector{0.1f, 0.1f, 0}, P->AbsoluteMatrix()));
          return PixelOf(view, d);
        };
        // The pixel of a shown point of the part: its corner K (1 to 8 after the origin).
        const auto corner = [&](TGLMaterialProxyObject* P, std::size_t K, gl::TAffineVector& At) {
          std::size_t n = 0;
          // Counts just the markers of the given part, so the number does not depend on which
          // other parts show theirs. Point 0 is the origin. The part has to be clicked first, or
          // there are no markers to find.
          for (TGLSnapMarker* m : view.Model().SnapMarkers())
            if (m->Owner == P && n++ == K) {
              At = m->Point;
              gl::TGLDummyCube d;
              d.SetPosition(m->Point);
              return PixelOf(view, d);
            }
          ADD_FAILURE() << "no point " << K;
          return QPoint();
        };
        view.Action("Akt_Objektfang")->trigger();
        ASSERT_TRUE(view.Model().SnapMode());
        click(beside(a));
        EXPECT_EQ(view.Model().SnapMarkers().size(), 9u) << "origin and eight corners";
        gl::TAffineVector source, target;
        click(corner(a, 1, source));
        ASSERT_NE(view.Model().SnapSource(), nullptr);
        const gl::TAffineVector bBefore = b->Position();
        gl::TAffineVector ignored;
        // The second point belongs to the same part as the source, so nothing may move.
        click(corner(a, 7, ignored));
        EXPECT_EQ(b->Position(), bBefore) << "a point of the source's own part is no target";
        // Taken right before the target is chosen, so the one further step is the move itself.
        const std::size_t steps = view.Model().Undo.Transactions.size();
        click(beside(b));
        click(corner(b, 7, target));
        // the target's chosen corner (its lowest) now lies on the source's
        gl::TAffineVector lo, hi;
        // The bounds are in the axes of b, so the low corner is carried into the scene with b's
        // matrix after the move and compared with the source point there.
        gl::SubtreeBounds(*b, b, lo, hi);
        const gl::TAffineVector now = gl::VectorTransform(lo, b->AbsoluteMatrix());
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(now[i], source[i], 1e-4) << i;
        ASSERT_EQ(view.Model().Undo.Transactions.size(), steps + 1);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Objektfang");
        EXPECT_TRUE(view.Model().SnapMode()) << "the mode stays for the next pair";
        EXPECT_TRUE(view.Model().SnapMarkers().empty());
        // The right button leaves the mode, even when it is pressed over a part.
        click(beside(a), Qt::RightButton);
        EXPECT_FALSE(view.Model().SnapMode());
        view.Action("Undo_Action")->trigger();
        // b was added second, so it is the child with index 1.
        auto* back = view.Model().Graphic()->Proxys3D()->Children(1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back->Position()[i], bBefore[i], 1e-5) << "undone";
      },
      "ActCloseSave");
}

// Asks for the input point at one pixel near a corner of the box, once with the object snap on and
// once after it was switched off with the keyboard.
TEST_F(SingleViewWindowTest, DrawnPointsSnapToThePartsPointsUntilCtrlFSwitchesItOff) {
  Run(
      [&] {
        view.resize(1000, 700);
        QApplication::processEvents();
        // Has to come before the pixels are computed, because the plan has its own view of the
        // scene.
        view.SetTab(0);
        view.Action("RasterFang")->setChecked(false);
        view.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
        view.Model().ClearSelection();
        const auto pixel = [&](float X, float Y) {
          gl::TGLDummyCube d;
          d.SetPosition(X, 0, -Y);  // the floor in the scene's axes
          return PixelOf(view, d);
        };
        view.Action("Add_Line")->trigger();
        EXPECT_TRUE(view.ObjectSnapActive()) << "on with the input";
        // The point lies 0.04 to the right of and 0.03 below the corner at (1, 1), near enough to
        // be drawn onto it.
        const QPoint near = pixel(1.04f, 0.97f);
        const gl::TAffineVector p = view.InputPoint({gl::TMouseButton::mbLeft, 0, near.x(), near.y(), 0});
        EXPECT_NEAR(p[0], 1, 1e-4);
        EXPECT_NEAR(p[1], 1, 1e-4);
        EXPECT_TRUE(view.SnapArrow()->Visible);
        // A keyboard shortcut is delivered to the active window, so the test waits until this one
        // is active and gives the view the focus before it sends the keys.
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ViewInput(view)->setFocus();
        QTest::keyClick(ViewInput(view), Qt::Key_F, Qt::ControlModifier);
        EXPECT_FALSE(view.ObjectSnapActive());
        const gl::TAffineVector free = view.InputPoint({gl::TMouseButton::mbLeft, 0, near.x(), near.y(), 0});
        EXPECT_NEAR(free[0], 1.04f, 0.03f) << "the cursor's own point (to a pixel)";
        // The two distances from the corner add up to about 0.07 at this pixel, far above the
        // limit, so a point still caught by the corner would be noticed.
        EXPECT_GT(std::abs(free[0] - 1) + std::abs(free[1] - 1), 1e-3) << "not the corner";
        EXPECT_FALSE(view.SnapArrow()->Visible);
        // Ends the armed line tool. With nothing armed, triggering the switch leaves the object
        // snap inactive.
        view.ViewerMouseDown({gl::TMouseButton::mbRight, 0, 0, 0, 0});
        view.Action("Akt_MouseFang")->trigger();
        EXPECT_FALSE(view.ObjectSnapActive()) << "nothing armed: no object snap";
      },
      "ActCloseSave");
}

// Checks that the splitter sizes, the visibility of the tree and the ticks of the two actions stay
// in step when the panel or just the parts list is folded.
TEST_F(SingleViewWindowTest, TheRightPanelFoldsAwayAndComesBack) {
  Run(
      [&] {
        view.resize(1000, 700);
        QApplication::processEvents();
        EXPECT_EQ(view.Navigation()->TargetViewer, view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer"));
        EXPECT_EQ(view.Navigation()->parentWidget(), view.DockPanel(2));
        EXPECT_TRUE(view.PartMenu()->actions().contains(view.Action("Eigenschaften")));
        view.Action("Eigenschaften")->trigger();  // checked at start: folds away
        // Index 1 is the right side of the splitter. A width of at most 1 counts as folded, which
        // allows for a leftover pixel.
        EXPECT_LE(view.MainSplitter()->sizes().value(1), 1);
        EXPECT_FALSE(view.PartsTree()->isVisible());
        EXPECT_FALSE(view.Action("Bauteilliste")->isChecked());
        view.Action("Eigenschaften")->trigger();
        EXPECT_GT(view.MainSplitter()->sizes().value(1), 1);
        EXPECT_TRUE(view.PartsTree()->isVisible());
        EXPECT_TRUE(view.Action("Eigenschaften")->isChecked());
        // Folds the parts list alone: its own panel loses its height, while the step before had
        // opened the right side again.
        view.Action("Bauteilliste")->trigger();
        EXPECT_LE(view.DockPanel(0)->height(), 1);
        EXPECT_FALSE(view.Action("Bauteilliste")->isChecked());
      },
      "ActCloseSave");
}

// Compares the rulers with pixels worked out separately through the camera, so zero point and
// scale are checked against what the view really shows.
TEST_F(SingleViewWindowTest, RulersStartAtTheGraphicsOriginInThePlan) {
  Run(
      [&] {
        view.resize(1000, 700);
        QApplication::processEvents();
        EXPECT_FALSE(view.TopRuler()->isVisible()) << "not in the 3D tab";
        EXPECT_FALSE(view.Action("ShowRuler")->isEnabled());
        view.SetTab(0);
        QApplication::processEvents();
        ASSERT_TRUE(view.TopRuler()->isVisible());
        EXPECT_TRUE(view.LeftRuler()->isVisible());
        // One point at the origin and one at x = 1. Their distance in pixels is what the ruler
        // should report as its scale, with a pixel of play for rounding.
        gl::TGLDummyCube origin, metre;
        metre.SetPosition(1, 0, 0);
        const QPoint at = PixelOf(view, origin), oneMetre = PixelOf(view, metre);
        EXPECT_NEAR(view.TopRuler()->Zero(), at.x(), 1);
        EXPECT_NEAR(view.LeftRuler()->Zero(), at.y(), 1);
        EXPECT_NEAR(view.TopRuler()->Scale(), oneMetre.x() - at.x(), 1) << "pixels of 100 units over 100";
        // the wheel zooms: the scale follows
        const int before = view.TopRuler()->Scale();
        // Five notches of 120 in one event. This calls the window's handler directly, and the
        // ruler has to show the larger scale right after it.
        view.ViewerMouseWheel({gl::TMouseButton::mbNone, 0, 10, 10, 600});
        EXPECT_GT(view.TopRuler()->Scale(), before);
        view.Action("ShowRuler")->trigger();
        EXPECT_FALSE(view.TopRuler()->isVisible()) << "Lineal off";
      },
      "ActCloseSave");
}

}  // namespace
}  // namespace kelmoria
