// The modeller opened by the planner's window: the slots it is given
// (the real DXF options and writers), and a graphic built in it that goes
// out as a block file and comes into another planning unchanged.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "DlgBlockTreeView.h"
#include "DlgDXFOptions.h"
#include "DlgSingleView.h"
#include "properties/DlgDockProperties.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"

namespace kelmoria {
namespace {

// Searches from the end, so the graphic added last wins; children of other types are skipped, and
// null means there is none.
TMyGLGraphic* LastGraphic(TGLSceneManager& M) {
  for (int i = M.Sceneqvo->Count() - 1; i >= 0; --i)
    if (auto* g = dynamic_cast<TMyGLGraphic*>(M.Sceneqvo->Children(i))) return g;
  return nullptr;
}

// What a part shows and where, group parts with their children.
std::string Describe(const gl::TGLBaseSceneObject& Holder) {
  std::string out;
  for (int i = 0; i < Holder.Count(); ++i) {
    auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Holder.Children(i));
    // Meshes and other children that are no parts are left out of the description.
    if (!p) continue;
    const gl::TAffineVector at = p->Position(), s = p->Scale();
    char line[200];
    // Three decimals hide rounding from a save and load. A part reads like "Tisch
    // @1.000,0.000,0.000 x1.000,1.000,1.000".
    std::snprintf(line, sizeof line, "%s @%.3f,%.3f,%.3f x%.3f,%.3f,%.3f", p->Block() ? p->Block()->Nameqvo.c_str() : "group",
                  at[0], at[1], at[2], s[0], s[1], s[2]);
    out += line;
    // Only parts without a block are descended into, so the braces show the nesting and a part
    // that changed its group alters the text.
    if (!p->Block()) out += " {" + Describe(*p) + "}";
    out += "; ";
  }
  return out;
}

// Answers the next modal DXF options dialog with OK.
void AcceptDXFOptions(bool& Shown) {
  // Must be called before the dialog opens: the timer fires in the dialog's own event loop, while
  // the export call is still waiting. If another window is modal then, Shown stays false.
  QTimer::singleShot(0, [&Shown] {
    if (auto* d = dynamic_cast<TDXF_Export*>(QApplication::activeModalWidget())) {
      Shown = true;
      d->accept();
    }
  });
}

// Follows one graphic all the way: built in the modeller, exported to both formats, taken over
// into the planning, saved as a block file and read by a second main window.
TEST(ModellerInPlanner, AGraphicBuiltInTheModellerTravelsAsABlock) {
  QTemporaryDir dir;
  QStringList errors;
  TForm_Main w;
  // Errors are collected so that the end of the test can demand that there were none.
  w.ShowError = [&](const QString& t) { errors << t; };
  bool dxfAsked = false;
  w.RunModeller = [&](TSingleView& m, std::unique_ptr<gl::TGLBaseSceneObject>& Graphic) {
    EXPECT_TRUE(m.Slots.ChooseMaterial && m.Slots.ExportDXF && m.Slots.Export3DS) << "the planner fills the slots";
    // Queued before Execute is entered, since that call returns only when the modeller closes.
    // With m as context the step is dropped if the window is gone.
    QTimer::singleShot(0, &m, [&] {
      TSingleViewModel& model = m.Model();
      model.AddPrimitive("TGLCubeEx", {0, 0, 0}, {1.2f, 0.6f, 0});
      TGLMaterialProxyObject* leg = model.AddPrimitive("TGLCylinderEx", {0.1f, 0.1f, 0}, {0.3f, 0.3f, 0});
      model.AddPrimitive("Plane", {0, 0, 0}, {1.2f, 0.6f, 0});
      // The group with the leg inside gives the comparison after loading a nested part to check.
      TGLMaterialProxyObject* group = model.CreateGroup(*model.Graphic()->Proxys3D());
      model.MovePartToGroup(*leg, *group);
      EXPECT_TRUE(m.Action("BlockExport")->isEnabled());
      // the real export: the options dialog, then the planner's writers
      const QString dxf = dir.filePath("theke"), tds = dir.filePath("theke.3ds");
      AcceptDXFOptions(dxfAsked);
      EXPECT_TRUE(m.ExportGraphic(dxf, 0));
      EXPECT_TRUE(m.ExportGraphic(tds, 1));
      m.Action("ActCloseSave")->trigger();
      // If saving did not close the window, this does, or Execute would never return and the test
      // would hang.
      if (m.isVisible()) m.reject();
    });
    return m.Execute(Graphic);
  };
  // Returns after the modeller has closed, so the checks below see the finished files and graphic.
  w.Action("Add_Graphic")->trigger();
  EXPECT_TRUE(dxfAsked) << "\"DXF-Export\" asked its options";
  QFile dxf(dir.filePath("theke.dxf")), tds(dir.filePath("theke.3ds"));
  ASSERT_TRUE(dxf.open(QIODevice::ReadOnly)) << "the name without extension got the filter's";
  EXPECT_TRUE(dxf.readAll().contains("ENTITIES"));
  ASSERT_TRUE(tds.open(QIODevice::ReadOnly));
  const QByteArray head = tds.read(2);
  EXPECT_EQ(head, QByteArray("\x4d\x4d", 2)) << "a 3DS main chunk";

  TMyGLGraphic* g = LastGraphic(w.SceneManager());
  ASSERT_NE(g, nullptr);
  // The block file is saved by ID, so a graphic still at 0 needs a free one first.
  if (g->ID() == 0) g->SetID(w.SceneManager().GetFreeID());
  const std::string parts3D = Describe(*g->Proxys3D()), parts2D = Describe(*g->Proxys2D());
  // Without a group in the text, the comparison below would say nothing about nesting.
  ASSERT_NE(parts3D.find("group @"), std::string::npos) << parts3D;

  const QString file = dir.filePath("theke.qvvb");
  ASSERT_TRUE(w.SaveBlockFileAs(file, {g->ID()}));
  // A separate window with its own scene: what it shows can only have come from the file.
  TForm_Main other;
  other.ShowError = w.ShowError;
  ASSERT_TRUE(other.OpenBlockFile(file));
  TMyGLGraphic* loaded = LastGraphic(other.SceneManager());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Describe(*loaded->Proxys3D()), parts3D);
  EXPECT_EQ(Describe(*loaded->Proxys2D()), parts2D);
  EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
}

// The first three names have no base name and must be refused before writing; the last is a proper
// name in a folder that does not exist and must fail on saving.
TEST(ModellerInPlanner, ABlockNeedsAName) {
  QTemporaryDir dir;
  QStringList errors;
  TForm_Main w;
  w.ShowError = [&](const QString& t) { errors << t; };
  TMyGLGraphic* g = w.SceneManager().Sceneqvo->AddGraphic(nullptr);
  g->SetID(w.SceneManager().GetFreeID());
  const struct {
    const char* why;
    QString file;
    const char* message;
  } cases[] = {
      {"empty", "", "Bitte einen Blocknamen angeben."},
      {"a folder", dir.path() + "/", "Bitte einen Blocknamen angeben."},
      {"only the extension", dir.filePath(".qvvb"), "Bitte einen Blocknamen angeben."},
      {"a folder that is not there", dir.filePath("theke/links.qvvb"), "Der Block konnte nicht gespeichert werden: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared for each case, so exactly one message has to come from this attempt.
    errors.clear();
    EXPECT_FALSE(w.SaveBlockFileAs(c.file, {g->ID()}));
    // Stops here on a mismatch, since the next line reads the first entry.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
    // Hidden entries are listed too, because a file named just ".qvvb" would otherwise escape the
    // check on some platforms.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "nothing written";
  }
}

TEST(ModellerInPlanner, TheDockedInspectorEditsTheSelectedPartAsAModellerStep) {
  TForm_Main w;
  bool ran = false;
  w.RunModeller = [&](TSingleView& m, std::unique_ptr<gl::TGLBaseSceneObject>& Graphic) {
    QTimer::singleShot(0, &m, [&] {
      // the checks, then the window closes whatever they found
      [&] {
      // A failed ASSERT returns from the function it stands in. Here that is the inner lambda, so
      // the closing steps after it still run and Execute can return.
      ran = true;
      auto* inspector = dynamic_cast<TDockProperties*>(m.Inspector());
      ASSERT_NE(inspector, nullptr) << "the planner's inspector in the modeller's dock";
      EXPECT_EQ(inspector->parentWidget(), m.DockPanel(1));
      TSingleViewModel& model = m.Model();
      TGLMaterialProxyObject* box = model.AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
      // Cleared first, so that the selection checked below can only come from the tree.
      model.ClearSelection();
      m.RefreshPartsTree();
      m.PartsTree()->setCurrentItem(m.BlockTree()->NodeOf(box));
      ASSERT_EQ(model.SelectedPart(), box);
      ASSERT_NE(inspector->Manager(), nullptr) << "the part's page";
      const std::size_t steps = model.Undo.Transactions.size();
      QModelIndex x;
      // Tries the captions in turn and keeps the first row found, so the test does not hang on one
      // spelling.
      for (const char* caption : {"X", "Position X", "x"})
        if (!x.isValid()) x = inspector->ValueIndex({"Position", caption});
      if (x.isValid()) {
        EXPECT_TRUE(inspector->Commit(x, "250"));
        EXPECT_EQ(model.Undo.Transactions.size(), steps + 1) << "an edit there is the modeller's step";
        EXPECT_TRUE(m.Action("Undo_Action")->isEnabled());
      } else {
        ADD_FAILURE() << "no position row on the part's page";
      }
      // A click beside everything, in a view wide enough to have a beside.
      m.resize(1000, 700);
      // Lets the new size reach the view before the click is placed in its corner.
      QApplication::processEvents();
      m.ViewerMouseDown({gl::TMouseButton::mbLeft, 0, 2, 2, 0});
      EXPECT_EQ(model.SelectedPart(), nullptr);
      EXPECT_EQ(inspector->Manager(), nullptr) << "nothing selected: no page";
      }();
      m.Action("ActCloseSave")->trigger();
      if (m.isVisible()) m.reject();
    });
    return m.Execute(Graphic);
  };
  w.Action("Add_Graphic")->trigger();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kelmoria
