// The pick's context menus: which entries a pick shows, the invoicing
// entries that call the sales host only when it serves them, the handle
// modes, "Eigenschaften", "Bearbeiten" on a graphic and a text, and the
// duplicate reported to the host.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>

#include <set>

#include "DlgMemoEditPopup.h"
#include "DlgSingleView.h"
#include "GLDuplicate.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"

namespace kelmoria {
namespace {

// The entries that pass the pick on to the sales host; without a matching handler on the host they
// must be disabled.
const char* const kInvoicing[] = {"ShowInvoiceProperties", "CopyFeatures", "ApplyFeatures", "DetachInvoice", "AssignInvoice"};

struct PickMenuTest : ::testing::Test {
  PickMenuTest() {
    // Collects error texts in a list so that they do not need a window of their own during a test.
    w.ShowError = [this](const QString& Text) { errors << Text; };
    w.show();
    QApplication::processEvents();
    g = testing_support::AddCubeGraphic(w.SceneManager(), "Tisch");
    g->SetID(w.SceneManager().GetFreeID());
  }
  // Switches the view by writing straight to the camera. The style decides between plan and 3D,
  // and tag 1 with the orthogonal style is the front view. Call it before RightClick, since the
  // menu is chosen and filled for the view at the time of the click.
  void View(gl::TGLCameraStyle Style, int Tag) {
    gl::TGLCamera* cam = w.Interactor().Camera();
    cam->CameraStyle = Style;
    cam->Tag = Tag;
  }
  // A right click on the pick: its menu, then hidden again.
  QMenu* RightClick(gl::TGLBaseSceneObject* O) {
    w.Interactor().SelectObject(O, gl::TMouseButton::mbRight, 0, 20, 20);
    // Returns the menu that opened, or null if neither did. Hiding it keeps a leftover menu from
    // being taken for the result of the next click; the visibility of its entries can still be
    // read afterwards.
    for (const char* n : {"PopupMenu_2D", "PopupMenu_3D"})
      if (auto* m = w.findChild<QMenu*>(n); m->isVisible()) {
        m->hide();
        return m;
      }
    return nullptr;
  }
  // Asks for both membership and visibility, because an action can be visible yet belong only to
  // the other menu. A null menu shows nothing.
  bool Shows(QMenu* M, const char* Name) { return M && M->actions().contains(w.Action(Name)) && w.Action(Name)->isVisible(); }

  // Declared before the window, which receives its address. Members are destroyed in reverse
  // order, so the window is gone before the host.
  TNachrichtenManager host;
  std::set<int> lined;
  TForm_Main w{&host};
  TMyGLGraphic* g = nullptr;
  QStringList errors;
};

TEST_F(PickMenuTest, EntriesFollowThePickAndItsDocumentLines) {
  host.OnHasSalesLines = [&](int ID) { return lined.count(ID) > 0; };
  TGLLight* light = w.SceneManager().LightManager->AddLight();
  auto* floor = w.SceneManager().RoomManager->AddNewChild<TGLFloor>();
  floor->SceneManager = &w.SceneManager();
  floor->AddWall({0, 0, 0}, {4, 0, 0});
  TGLObjectContainer* group = w.SceneManager().Sceneqvo->GroupObjects(
      {testing_support::AddCubeGraphic(w.SceneManager(), "Stuhl"), testing_support::AddCubeGraphic(w.SceneManager(), "Regal")});
  ASSERT_NE(group, nullptr);
  // These names index the picks array in the loop below and must keep its order: graphic, light,
  // floor, group.
  enum { graphic, lamp, storey, pair };
  const auto P = gl::TGLCameraStyle::csPerspective;
  const auto O = gl::TGLCameraStyle::csOrthogonal;
  // A name under hidden passes both when the entry is switched off and when the opened menu does
  // not contain it.
  struct Case {
    const char* why;
    gl::TGLCameraStyle style;
    int tag;
    bool lines;
    int pick;
    std::vector<const char*> shown, hidden;
  } const cases[] = {
      // Looks are changed only where a command exists for them.
      {"3D, a graphic of no line: its looks", P, 0, false, graphic,
       {"ChangeColor_3D", "ChangeMaterial_3D", "ChangeTransparent", "ChangeMultitextur"}, {"ChangeShadow"}},
      {"plan, a graphic: its plan looks", O, 0, false, graphic, {"ChangeColor_2D", "ChangeMaterial_2D"}, {"ChangeShadow"}},
      {"3D, a light: colour and shadow", P, 0, false, lamp, {"ChangeColor_3D", "ChangeShadow"}, {"ChangeMaterial_3D", "ChangeTransparent"}},
      {"3D, a floor: no looks", P, 0, false, storey, {"EditPick", "SetMoveMode"},
       {"ChangeColor_3D", "ChangeMaterial_3D", "ChangeTransparent", "ChangeMultitextur", "ChangeShadow"}},
      {"plan, a floor: no looks", O, 0, false, storey, {}, {"ChangeColor_2D", "ChangeMaterial_2D", "ChangeShadow"}},
      {"3D, a group: no looks", P, 0, false, pair, {"SetRotateMode", "EditPick"},
       {"ChangeColor_3D", "ChangeMaterial_3D", "ChangeTransparent", "ChangeMultitextur"}},
      {"plan, a group: no looks", O, 0, false, pair, {"Duplicate"}, {"ChangeColor_2D", "ChangeMaterial_2D"}},
      {"3D, a graphic of a document line", gl::TGLCameraStyle::csPerspective, 0, true, graphic,
       {"ShowInvoiceProperties", "CopyFeatures", "ApplyFeatures", "DetachInvoice", "ShowProperties", "EditPick", "SetMoveMode",
        "SetRotateMode"},
       {"AssignInvoice", "SetScaleMode", "ChangeColor_3D", "ChangeMaterial_3D"}},
      {"3D, a graphic of no line", gl::TGLCameraStyle::csPerspective, 0, false, graphic,
       {"AssignInvoice", "SetScaleMode", "EditPick", "SetRotateMode"},
       {"ShowInvoiceProperties", "CopyFeatures", "ApplyFeatures", "DetachInvoice"}},
      {"top view: turning offered", gl::TGLCameraStyle::csOrthogonal, 0, false, graphic, {"SetRotateMode", "SetMoveMode", "Duplicate"}, {}},
      {"front view: no turning", gl::TGLCameraStyle::csOrthogonal, 1, false, graphic, {"SetMoveMode", "SetScaleMode"}, {"SetRotateMode"}},
      {"3D, a light", gl::TGLCameraStyle::csPerspective, 0, false, lamp, {"SetMoveMode", "ShowProperties"},
       {"EditPick", "SetRotateMode", "SetScaleMode", "AssignInvoice"}},
      {"plan, a light", gl::TGLCameraStyle::csOrthogonal, 0, false, lamp, {"ShowProperties"}, {"SetMoveMode", "EditPick"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    View(c.style, c.tag);
    // Cleared for each case, so that only the rows that ask for it see the graphic as part of a
    // document line.
    lined.clear();
    if (c.lines) lined.insert(g->ID());
    gl::TGLBaseSceneObject* const picks[] = {g, light, floor, group};
    QMenu* m = RightClick(picks[c.pick]);
    ASSERT_NE(m, nullptr);
    // The front view opens the plan menu as well: the style decides, not the tag.
    EXPECT_EQ(m->objectName(), c.style == gl::TGLCameraStyle::csOrthogonal ? "PopupMenu_2D" : "PopupMenu_3D");
    for (const char* a : c.shown) EXPECT_TRUE(Shows(m, a)) << a;
    for (const char* a : c.hidden) EXPECT_FALSE(Shows(m, a)) << a;
  }
}

TEST_F(PickMenuTest, InvoicingEntriesCallTheHostOnlyWhenItServesThem) {
  View(gl::TGLCameraStyle::csPerspective, 0);
  // The graphic belongs to a document line here, yet the entries must stay disabled: being offered
  // and being served by the host are separate conditions.
  lined.insert(g->ID());
  host.OnHasSalesLines = [&](int ID) { return lined.count(ID) > 0; };
  RightClick(g);
  for (const char* a : kInvoicing) {
    EXPECT_FALSE(w.Action(a)->isEnabled()) << a << ": no host handler";
    w.Action(a)->trigger();  // nothing happens, nothing breaks
  }
  std::vector<std::string> calls;
  // Turns a call into one string, such as "Merkmale kopieren 7" for ID 7, so handlers taking one
  // ID and handlers taking a list can be compared the same way.
  const auto record = [&](const std::string& What, const std::vector<int>& IDs) {
    std::string s = What;
    for (int id : IDs) s += " " + std::to_string(id);
    calls.push_back(s);
  };
  // Installed after the window was built. The entries become enabled with the next right click,
  // which each case below makes before it looks.
  host.OnInvoiceProperties = [&](int ID) { record("Fakturaeigenschaften", {ID}); };
  host.OnCopyFeatures = [&](int ID) { record("Merkmale kopieren", {ID}); };
  host.OnApplyFeatures = [&](const std::vector<int>& IDs) { record("Merkmale anwenden", IDs); };
  host.OnDetachInvoicing = [&](const std::vector<int>& IDs) { record("Faktura abtrennen", IDs); };
  host.OnAssignInvoicing = [&](int ID) { record("Faktura zuweisen", {ID}); };
  const std::string id = std::to_string(g->ID());
  struct Case {
    const char* action;
    const char* call;
    bool lines;  // the entry is offered for a graphic of a document line
  } const cases[] = {
      {"ShowInvoiceProperties", "Fakturaeigenschaften", true}, {"CopyFeatures", "Merkmale kopieren", true},
      {"ApplyFeatures", "Merkmale anwenden", true},            {"AssignInvoice", "Faktura zuweisen", false},
      {"DetachInvoice", "Faktura abtrennen", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    calls.clear();
    lined.clear();
    if (c.lines) lined.insert(g->ID());
    // Picks the graphic anew for each case, after the set of lines has been adjusted, so the
    // entries match the case and a pick lost in an earlier one does no harm.
    RightClick(g);
    EXPECT_TRUE(w.Action(c.action)->isEnabled());
    // The menu text and the name the handler records are the same string, so one field of the case
    // serves both checks.
    EXPECT_EQ(w.Action(c.action)->text(), QString::fromUtf8(c.call));
    w.Action(c.action)->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::string(c.call) + " " + id);
  }
  // Holds only because detaching is the last row; with another action at the end the pick could
  // still be there.
  EXPECT_EQ(w.Interactor().Pick(), nullptr) << "detached: nothing stays picked";
}

TEST_F(PickMenuTest, HandleModesFromTheMenu) {
  // The mode is a position in the list of modes the view offers, not a fixed number for each
  // action. Scaling is 3 in 3D, 2 in the top view, and 1 in the front view, where turning is left
  // out.
  struct Case {
    gl::TGLCameraStyle style;
    int tag;
    const char* action;
    int mode;
  } const cases[] = {
      {gl::TGLCameraStyle::csPerspective, 0, "SetMoveMode", 1},  {gl::TGLCameraStyle::csPerspective, 0, "SetRotateMode", 2},
      {gl::TGLCameraStyle::csPerspective, 0, "SetScaleMode", 3}, {gl::TGLCameraStyle::csOrthogonal, 0, "SetMoveMode", 0},
      {gl::TGLCameraStyle::csOrthogonal, 0, "SetRotateMode", 1}, {gl::TGLCameraStyle::csOrthogonal, 0, "SetScaleMode", 2},
      {gl::TGLCameraStyle::csOrthogonal, 1, "SetScaleMode", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.tag) + (c.style == gl::TGLCameraStyle::csOrthogonal ? " plan" : " 3D"));
    View(c.style, c.tag);
    RightClick(g);
    w.Action(c.action)->trigger();
    EXPECT_EQ(w.Interactor().Pick(), g);
    EXPECT_EQ(w.Interactor().ManipulatorMode(), c.mode);
    // Mode 0, which is moving in the plan, works without handles; the other modes must show some.
    EXPECT_EQ(w.Interactor().Handles().empty(), c.mode == 0);
  }
}

TEST_F(PickMenuTest, PropertiesBringTheInspectorIntoView) {
  QSplitter* s = w.MainSplitter();
  const int total = s->sizes().value(0) + s->sizes().value(1);
  // Gives the whole width to the first pane, so the inspector starts out collapsed and the action
  // has to open it.
  s->setSizes({total, 0});
  RightClick(g);
  w.Action("ShowProperties")->trigger();
  EXPECT_GT(s->sizes().value(1), 1);
}

TEST_F(PickMenuTest, EditOpensTheModellerOnTheGraphicAsOneStep) {
  View(gl::TGLCameraStyle::csPerspective, 0);
  host.OnHasSalesLines = [&](int ID) { return lined.count(ID) > 0; };
  // Away from the origin, so a graphic that was not put back after editing would be noticed.
  const gl::TAffineVector placed{2, 3, 0};
  g->SetPosition(placed);
  const int id = g->ID();
  int opened = 0;
  bool take = true;
  // Stands in for the modeller. Ownership passes through the reference: Open takes the graphic,
  // Close gives it back, and the pointer must hold it again on return so that the window can put
  // it back into the scene.
  w.RunModeller = [&](TSingleView& M, std::unique_ptr<gl::TGLBaseSceneObject>& Graphic) {
    ++opened;
    EXPECT_EQ(Graphic.get(), g);
    M.Model().Open(std::move(Graphic));
    // The part is added in the cancelled run too, so there the window has to take back a real
    // change: the count goes from 1 to 2 and must end at 1.
    M.Model().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 0});
    Graphic = M.Model().Close();
    return take ? QDialog::Accepted : QDialog::Rejected;
  };
  TUndo& undo = *w.SceneManager().Undo;
  std::size_t steps = undo.Transactions.size();
  RightClick(g);
  w.Action("EditPick")->trigger();
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(g->Parent(), w.SceneManager().Sceneqvo);
  EXPECT_EQ(g->Position(), placed) << "back at its place";
  EXPECT_EQ(g->ID(), id);
  EXPECT_EQ(g->Proxys3D()->Count(), 2);
  ASSERT_EQ(undo.Transactions.size(), steps + 1);
  EXPECT_EQ(undo.Transactions.back()->Name, "Grafik bearbeiten");
  w.Action("Undo_Action")->trigger();
  EXPECT_EQ(g->Proxys3D()->Count(), 1) << "undone";

  take = false;
  // Counted again because the undo above may have changed the length of the list.
  steps = undo.Transactions.size();
  RightClick(g);
  w.Action("EditPick")->trigger();
  EXPECT_EQ(g->Proxys3D()->Count(), 1) << "cancelled: as it was";
  EXPECT_EQ(undo.Transactions.size(), steps);

  lined.insert(id);
  RightClick(g);
  w.Action("EditPick")->trigger();
  // The counter stays at 2, from the accepted and the cancelled run, so this trigger did not open
  // the modeller.
  EXPECT_EQ(opened, 2) << "a graphic of a document line is the article's";
}

TEST_F(PickMenuTest, EditOnATextOpensTheTextWindow) {
  TGLText* t = w.SceneManager().Sceneqvo->AddText({"Empfang"});
  ASSERT_NE(t, nullptr);
  // The window shows the text without its closing line break, and the edit adds a second line.
  w.RunTextWindow = [](TMemoEditPopUp& Window) {
    EXPECT_EQ(Window.Memo->toPlainText(), "Empfang");
    Window.Memo->setPlainText("Empfang\nTheke");
    return int(QDialog::Accepted);
  };
  w.Interactor().SelectObject(t, gl::TMouseButton::mbLeft, 0, 0, 0);
  w.Action("EditPick")->trigger();
  // The stored text ends each line with CR LF, the last one included, so two lines in the window
  // become two terminated lines here.
  EXPECT_EQ(t->GetText(), "Empfang\r\nTheke\r\n");
  EXPECT_EQ(w.SceneManager().Undo->Transactions.back()->Name, "Text bearbeiten");
  w.Action("Undo_Action")->trigger();
  EXPECT_EQ(t->GetText(), "Empfang\r\n");
}

TEST_F(PickMenuTest, ADuplicateIsReportedToTheHost) {
  // Each entry holds one report: the IDs of the copies first, then the IDs of the originals.
  std::vector<std::pair<std::vector<int>, std::vector<int>>> told;
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  // No handler is installed yet, and duplicating must still succeed.
  ASSERT_NE(DuplicateObject(w.Interactor(), 1), nullptr);
  EXPECT_TRUE(told.empty());
  host.OnObjectsDuplicated = [&](const std::vector<int>& New, const std::vector<int>& Old) { told.emplace_back(New, Old); };
  // Picks the original again, so the report must name its ID as the old one and not that of the
  // first copy.
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  auto* copy = dynamic_cast<TMyGLGraphic*>(DuplicateObject(w.Interactor(), 1));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, std::vector<int>{copy->ID()});
  EXPECT_EQ(told[0].second, std::vector<int>{g->ID()});
  EXPECT_NE(copy->ID(), g->ID());
}

}  // namespace
}  // namespace kelmoria
