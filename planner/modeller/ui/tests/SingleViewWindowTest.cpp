// The modeller's window run modally on a planner graphic: which ways of
// closing ask, what they give back, the tree and the part commands, and a
// broken import that shows its message and changes nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "DlgBlockTreeView.h"
#include "DlgSingleView.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria {
namespace {

struct TAsked {
  QString Caption, Text;
};

class SingleViewWindowTest : public ::testing::Test {
 protected:
  SingleViewWindowTest() {
    auto* g = m.Sceneqvo->AddGraphic(nullptr);
    g->SetPosition(2, 1, 0);
    graphic = m.Sceneqvo->Remove(g);
    view.Ask = [this](QMessageBox::Icon, const QString& Caption, const QString& Text, QMessageBox::StandardButtons) {
      asked.push_back({Caption, Text});
      return answer;
    };
  }
  // Runs the window; Steps run inside its event loop, then it is closed by
  // Close unless a step closed it.
  int Run(std::function<void()> Steps, const char* Close) {
    QTimer::singleShot(0, &view, [&, Steps, Close] {
      Steps();
      if (view.isVisible()) view.Action(Close)->trigger();
      if (view.isVisible()) {
        refusedClose = true;
        view.Model().Undo.SetModified(false);
        closeAnyway();
      }
    });
    return view.Execute(graphic);
  }
  void closeAnyway() {
    // a refused close leaves the window open; give it a part it can leave with
    TMyGLGraphic* g = view.Model().Graphic();
    if (view.Model().CloseCheck() != TModellerCloseCheck::Allowed) {
      for (auto* h : {g->Proxys2D(), g->Proxys3D()})
        for (int i = 0; i < h->Count(); ++i) h->Children(i)->Visible = true;
      if (h3D() == 0) view.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
    }
    view.Model().Undo.SetModified(false);
    view.Action("ActCloseCancel")->trigger();
  }
  int h3D() { return view.Model().Graphic()->Proxys3D()->Count(); }
  TGLMaterialProxyObject* AddBox() { return view.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0}); }

  TGLSceneManager m{false, nullptr, nullptr};
  TSingleView view{m};
  std::unique_ptr<gl::TGLBaseSceneObject> graphic;
  std::vector<TAsked> asked;
  QMessageBox::StandardButton answer = QMessageBox::No;
  bool refusedClose = false;
};

TEST_F(SingleViewWindowTest, WaysOfClosing) {
  struct Case {
    const char* why;
    const char* close;
    bool change;
    QMessageBox::StandardButton answer;
    int result;
    bool asks;
  };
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
          AddBox();
          view.Model().Undo.SetModified(c.change);
        },
        c.close);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
    if (c.asks && !asked.empty()) {
      EXPECT_EQ(asked[0].Text, "Alle Änderungen übernehmen?");
    }
    ASSERT_TRUE(graphic);
    EXPECT_EQ(graphic->Parent(), nullptr);
    EXPECT_EQ(graphic->Position(), (gl::TAffineVector{2, 1, 0})) << "the placement comes back";
  }
}

TEST_F(SingleViewWindowTest, ClosingAfterACopyAsks) {
  const int result = Run(
      [&] {
        view.Model().SelectPart(AddBox());
        view.Model().Undo.SetModified(false);
        answer = QMessageBox::Yes;
        view.Action("Copy_Selected")->trigger();
        EXPECT_EQ(h3D(), 2);
        EXPECT_TRUE(view.Action("Undo_Action")->text().endsWith("Kopieren"));
      },
      "ActCloseCancel");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Caption, "übernehmen?");
  EXPECT_EQ(result, QDialog::Accepted);
}

TEST_F(SingleViewWindowTest, RefusedClosings) {
  Run(
      [&] {
        TGLMaterialProxyObject* a = AddBox();
        view.Model().SetPartVisible(*a, false);
        view.Action("ActCloseSave")->trigger();
        EXPECT_TRUE(view.isVisible()) << "all parts hidden";
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().Text, "Es muss mindestens ein Bauteil sichtbar sein.");
        view.Model().UndoLast();
        view.Model().SelectPart(dynamic_cast<TGLMaterialProxyObject*>(view.Model().Graphic()->Proxys3D()->Children(0)));
        view.Model().DeleteSelected();
        answer = QMessageBox::Cancel;
        view.Action("ActCloseSave")->trigger();
        EXPECT_TRUE(view.isVisible()) << "no parts, not confirmed";
        EXPECT_TRUE(asked.back().Text.startsWith("Das Grafikobjekt wird gelöscht")) << asked.back().Text.toStdString();
      },
      "ActCloseSave");
  EXPECT_TRUE(refusedClose);
}

TEST_F(SingleViewWindowTest, TreeShowsPartsAndGroupsAndHidesThroughItsBoxes) {
  Run(
      [&] {
        AddBox();
        view.Model().AddPrimitive("Plane", {0, 0, 0}, {1, 2, 0});
        view.RefreshPartsTree();
        QTreeWidget* tree = view.PartsTree();
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), "2D-Objekte");
        EXPECT_EQ(tree->topLevelItem(1)->childCount(), 1);
        EXPECT_TRUE(tree->topLevelItem(1)->child(0)->text(0).startsWith("Quader_{"))
            << tree->topLevelItem(1)->child(0)->text(0).toStdString();
        tree->setCurrentItem(tree->topLevelItem(1));
        view.BlockTree()->BitBtn1->click();
        ASSERT_EQ(tree->topLevelItem(1)->childCount(), 2);
        EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "-[ Gruppe ]-");
        QTreeWidgetItem* box = tree->topLevelItem(1)->child(0);
        box->setCheckState(0, Qt::Unchecked);
        EXPECT_FALSE(view.Model().Graphic()->Proxys3D()->Children(0)->Visible);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Sichtbarkeit");
        view.Action("Undo_Action")->trigger();
        EXPECT_TRUE(view.Model().Graphic()->Proxys3D()->Children(0)->Visible);
      },
      "ActCloseSave");
}

TEST_F(SingleViewWindowTest, ADropInTheTreeMovesThePartAsOneStep) {
  Run(
      [&] {
        TGLMaterialProxyObject* box = AddBox();
        TMyGLGraphic* g = view.Model().Graphic();
        TGLMaterialProxyObject* group = view.Model().CreateGroup(*g->Proxys3D());
        view.RefreshPartsTree();
        TBlockTreeView& t = *view.BlockTree();
        EXPECT_FALSE(t.GLTreeDragOver(t.NodeOf(box), t.NodeOf(box)));
        ASSERT_TRUE(t.GLTreeDragOver(t.NodeOf(box), t.NodeOf(group)));
        t.GLTreeDragDrop(t.NodeOf(box), t.NodeOf(group));
        QApplication::processEvents();
        EXPECT_EQ(box->Parent(), group);
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Block verschieben");
        ASSERT_NE(t.NodeOf(box), nullptr);
        EXPECT_EQ(t.NodeOf(box)->parent(), t.NodeOf(group));
        EXPECT_EQ(view.Model().SelectedPart(), box);
        EXPECT_EQ(t.GetSelectedObject(), box);
        view.Action("Undo_Action")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(view.Model().Graphic()->Proxys3D()->Count(), 2);
        EXPECT_EQ(view.PartsTree()->topLevelItem(1)->childCount(), 2) << "the tree follows the undo";
      },
      "ActCloseSave");
}

TEST_F(SingleViewWindowTest, ABrokenImportShowsItsMessageAndChangesNothing) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kaputt.3ds");
  std::ofstream(file.toStdString(), std::ios::binary) << "";  // not even a header
  view.ChooseOpenFile = [&](const QString&, const QString&) { return file; };
  Run(
      [&] {
        AddBox();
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
  EXPECT_EQ(asked.size(), 1u) << "nothing changed, so closing does not ask";
}

TEST_F(SingleViewWindowTest, PartsDrawnOnThePlan) {
  Run(
      [&] {
        view.Action("Add_Cube")->trigger();
        EXPECT_EQ(view.AddKind(), "TGLCubeEx");
        EXPECT_TRUE(view.Action("Add_Cube")->isVisible()) << "the plan tab is shown for drawing";
        view.Action("RasterFang")->setChecked(false);
        gl::TGLSceneViewer& v = *view.findChild<gl::TGLSceneViewerWidget*>("SceneViewer");
        const int cx = v.Width() / 2, cy = v.Height() / 2;
        const auto click = [&](int X, int Y, gl::TMouseButton B = gl::TMouseButton::mbLeft) {
          view.ViewerMouseDown({B, 0, X, Y, 0});
        };
        // upper right of the centre, drawn from its lower right to its upper left corner
        click(cx + 60, cy - 20);
        click(cx + 20, cy - 60);
        TMyGLGraphic* g = view.Model().Graphic();
        ASSERT_EQ(g->Proxys3D()->Count(), 1);
        auto* cube = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0));
        EXPECT_GT(cube->Position()[0], 0) << "right on the screen is +x";
        EXPECT_GT(cube->Position()[1], 0) << "up on the screen is +y";
        EXPECT_NEAR(cube->Position()[0], cube->Position()[1], 0.05) << "a square drawn about the diagonal (to a pixel)";
        EXPECT_EQ(view.AddKind(), "TGLCubeEx") << "a box kind stays armed";
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_TRUE(view.AddKind().empty());

        view.Action("Add_Polygon")->trigger();
        click(cx, cy);
        click(cx + 40, cy);
        click(cx + 40, cy + 40);
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_EQ(g->Proxys2D()->Count(), 1);
        view.Action("Add_Polygon")->trigger();
        click(cx, cy);
        click(cx + 40, cy);
        click(0, 0, gl::TMouseButton::mbRight);
        EXPECT_EQ(g->Proxys2D()->Count(), 1) << "a polygon of two points makes nothing";
        EXPECT_EQ(view.Model().Undo.Transactions.back()->Name, "Polygon");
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

TEST_F(SingleViewWindowTest, ActionsWithoutTheirHandlingStayDisabled) {
  for (const char* n : {"LoadBlock", "BlockExport", "Material"})
    EXPECT_FALSE(view.Action(n)->isEnabled()) << n;
  for (const char* n : {"Copy_Selected", "Delete_Selected", "BlockImport", "ActCloseSave", "Show_Grid"})
    EXPECT_TRUE(view.Action(n)->isEnabled()) << n;
}

}  // namespace
}  // namespace kelmoria
