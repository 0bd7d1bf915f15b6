// The planner window's editing and insertion commands, driven through
// their keys, tool-bar buttons and menus in a shown window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <set>

#include "DlgMemoEditPopup.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLText.h"
#include "GLWall.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "PlannerTestSupport.h"
#include "SceneDocuments.h"

namespace kelmoria {
namespace {

using testing_support::AddCubeGraphic;

// A shown, active window whose view has the keyboard.
struct TShownWindow {
  // Host may be null, which is how the tests get a window with no host at all. The lambda captures
  // this, so the struct must stay where it was built. Waiting for the exposed and then the active
  // window comes before the focus, because Qt matches shortcuts only in an active window and a key
  // sent too early would be lost.
  explicit TShownWindow(TNachrichtenManager* Host = nullptr) : w(Host) {
    w.ShowError = [this](const QString& Text) { errors << Text; };
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    Focus();
  }
  // Pending events are run at once so that the focus change has arrived before the next key is
  // sent.
  void Focus() {
    w.Viewer()->setFocus();
    QApplication::processEvents();
  }
  // The view gets the focus again before each key, since a click or another widget may have taken
  // it. A test that wants the key to land elsewhere has to call QTest itself, as the copy test
  // does with the tabs.
  void Key(Qt::Key K, Qt::KeyboardModifiers Mods = {}) {
    Focus();
    QTest::keyClick(w.Viewer(), K, Mods);
  }
  // The tool-bar button of the action, clicked.
  void Click(const char* Bar, const char* Name) {
    QWidget* b = w.ToolBar(Bar)->widgetForAction(w.Action(Name));
    // widgetForAction gives null when the action is not on that bar. The assertion leaves only
    // this helper: the calling test goes on, marked as failed.
    ASSERT_TRUE(b) << Name;
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // With gl::ssShift as Shift the object joins the current selection; with 0 it is a plain pick.
  void Select(gl::TGLBaseSceneObject* O, int Shift = 0) { w.Interactor().SelectObject(O, gl::TMouseButton::mbLeft, Shift, 0, 0); }
  QString UndoHint() const { return w.Action("Undo_Action")->toolTip(); }
  TGLqvoScene& Placed() { return *w.SceneManager().Sceneqvo; }
  TForm_Main w;
  QStringList errors;
};

TEST(PlannerEditing, GroupAndUngroupByTheirKeysAndUndoEach) {
  // Declared before the window, which keeps a pointer to it: locals are destroyed in reverse
  // order, so the host outlives the window.
  TNachrichtenManager host;
  std::vector<std::vector<int>> detached;
  host.OnDetachInvoicing = [&](const std::vector<int>& IDs) { detached.push_back(IDs); };
  TShownWindow s(&host);
  auto* a = AddCubeGraphic(s.w.SceneManager(), "A");
  auto* b = AddCubeGraphic(s.w.SceneManager(), "B");
  const int before = s.Placed().Count();
  s.Select(a);
  s.Select(b, gl::ssShift);
  s.Key(Qt::Key_G, Qt::ControlModifier);
  // Two cubes leave the top level and one container joins it: before - 2 + 1 = before - 1.
  ASSERT_EQ(s.Placed().Count(), before - 1) << "both went into one group";
  auto* group = dynamic_cast<TGLObjectContainer*>(a->Parent());
  ASSERT_TRUE(group && group->IsGroup);
  EXPECT_EQ(b->Parent(), group);
  EXPECT_EQ(s.UndoHint(), "Rückgängig - Objekte gruppieren");

  // A lone group grouped again is no new step: undo would take it apart.
  s.Select(group);
  s.Key(Qt::Key_G, Qt::ControlModifier);
  // Still only the first grouping. A second step here would mean that one Ctrl+Z no longer
  // releases the cubes.
  EXPECT_EQ(s.w.Undo().Transactions.size(), 1u);

  // Ungrouping needs exactly that one group, and tells the host of it.
  s.w.Interactor().UnselectObject(nullptr);
  s.Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(detached.empty()) << "nothing selected: nothing dissolved, nobody told";
  s.Select(group);
  // Read before the ungrouping, because the group leaves the scene with it and the host is told of
  // it by this number.
  const int groupID = group->ID();
  s.Key(Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(s.Placed().Count(), before);
  EXPECT_EQ(a->Parent(), &s.Placed());
  ASSERT_EQ(detached.size(), 1u);
  EXPECT_EQ(detached[0], std::vector<int>{groupID});
  EXPECT_EQ(s.UndoHint(), "Rückgängig - Gruppierung auflösen");

  // The steps come back in reverse order: this undo restores the group, the next one takes the
  // first grouping apart.
  s.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(s.Placed().Count(), before - 1) << "the group is back";
  // The cubes' parents are compared with each other and not with the old group pointer, so the
  // test does not depend on undo bringing back the same object.
  EXPECT_EQ(a->Parent(), b->Parent());
  EXPECT_NE(a->Parent(), &s.Placed());
  s.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(s.Placed().Count(), before) << "and the grouping undone";
  EXPECT_EQ(a->Parent(), &s.Placed());
  EXPECT_EQ(b->Parent(), &s.Placed());
}

TEST(PlannerEditing, UngroupWithTwoSelectedOrAnOpenGroupDoesNothing) {
  TNachrichtenManager host;
  int told = 0;
  host.OnDetachInvoicing = [&](const std::vector<int>&) { ++told; };
  TShownWindow s(&host);
  // Grouped directly on the scene and not through the action, which records no step. That is why
  // the undo list can be expected to be empty at the end.
  auto* g = s.Placed().GroupObjects({AddCubeGraphic(s.w.SceneManager(), "A"), AddCubeGraphic(s.w.SceneManager(), "B")});
  auto* c = AddCubeGraphic(s.w.SceneManager(), "C");
  s.Select(g);
  s.Select(c, gl::ssShift);  // the open group of a multiple selection
  const int before = s.Placed().Count();
  // Triggered without the key, so it is the command itself that must turn down a selection of two,
  // whatever has the focus.
  s.w.Action("GruppierungAufloesen")->trigger();
  EXPECT_EQ(s.Placed().Count(), before);
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(s.w.Undo().Transactions.empty());
}

// Each row sets who is there (host, focus, kind of object) and what must follow: how many copies
// appear in the planning and how often the host is called. No row expects both, so a copy made by
// the host is not made here a second time.
TEST(PlannerEditing, CopyNeedsTheViewsFocusAndGoesToTheHostExceptForFloors) {
  struct {
    const char* why;
    bool host, focus, floor;
    int localCopies, hostCalls;
  } const cases[] = {
      {"no host: a local duplicate", false, true, false, 1, 0},
      {"the view without the keyboard: nothing", false, false, false, 0, 0},
      {"a host copies the lines with their graphics", true, true, false, 0, 1},
      {"a floor is always copied here", true, true, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TNachrichtenManager host;
    std::vector<int> given;
    int calls = 0;
    host.OnCopyObjects = [&](const std::vector<int>& IDs) {
      ++calls;
      given = IDs;
    };
    // The host object exists in each round, but the window learns of it only in the rows that ask
    // for one.
    TShownWindow s(c.host ? &host : nullptr);
    TGLSceneManager& m = s.w.SceneManager();
    gl::TGLBaseSceneObject* picked = nullptr;
    gl::TGLBaseSceneObject* holder = nullptr;
    if (c.floor) {
      // Floors live under the room manager and not among the placed objects, so the copy has to be
      // counted there. AddChild takes over the unique_ptr, and the raw pointer it hands back is
      // only borrowed.
      auto* f = static_cast<TGLFloor*>(m.RoomManager->AddChild(std::make_unique<TGLFloor>()));
      f->SetSceneManager(&m);
      f->AddWall({0, 0, 0}, {3, 0, 0});
      f->RegisterIDs();
      picked = f;
      holder = m.RoomManager;
    } else {
      picked = AddCubeGraphic(m, "A");
      holder = &s.Placed();
    }
    // Counted in the holder of the picked object. For the floor this is 1, and 2 after the local
    // copy.
    const int before = holder->Count();
    s.Select(picked);
    if (c.focus) {
      s.Key(Qt::Key_C, Qt::ControlModifier);
    } else {
      // The key goes straight to the tabs, because Key would give the focus back to the view and
      // spoil the case.
      s.w.Tabs()->setFocus();
      QApplication::processEvents();
      QTest::keyClick(s.w.Tabs(), Qt::Key_C, Qt::ControlModifier);
    }
    EXPECT_EQ(holder->Count(), before + c.localCopies);
    EXPECT_EQ(calls, c.hostCalls);
    if (c.hostCalls) {
      EXPECT_EQ(given, std::vector<int>{static_cast<TGLObjectContainer*>(picked)->ID()});
    }
    // The count guards the access to child 1 when the copy is missing; that failure has already
    // been reported by the comparison of the counts.
    if (c.floor && holder->Count() == 2) {
      auto* copy = dynamic_cast<TGLFloor*>(holder->Children(1));
      ASSERT_TRUE(copy);
      ASSERT_EQ(copy->Walls().size(), 1u);
      EXPECT_NE(copy->Walls()[0]->id, static_cast<TGLFloor*>(picked)->Walls()[0]->id) << "ids of its own";
      // The copy is moved by 0.25 on the first axis, so it does not lie exactly on top of its
      // original.
      EXPECT_FLOAT_EQ(copy->Position()[0], picked->Position()[0] + 0.25f);
    }
  }
}

TEST(PlannerEditing, PasteAndTheClipboardGoOnlyToAHostThatServesThem) {
  {
    TShownWindow s;
    for (const char* a : {"Act_Paste", "CopyToClipboard", "LoadFromClipboard"})
      EXPECT_FALSE(s.w.Action(a)->isEnabled()) << a << ": no host, no local paste";
  }
  TNachrichtenManager host;
  TShownWindow s(&host);
  // A host alone is not enough: no paste handler is set yet, so the action stays disabled.
  EXPECT_FALSE(s.w.Action("Act_Paste")->isEnabled());
  int pastes = 0, blockPastes = 0;
  std::vector<std::vector<int>> copied;
  TForm_Main other;  // where the host would paste the block
  std::vector<int> oldIDs, newIDs;
  host.OnPaste = [&](void* Sender) {
    // The window passes its own address as the sender, by which a host can tell which window
    // asked.
    EXPECT_EQ(Sender, &s.w);
    ++pastes;
  };
  host.OnPasteFromClipboard = [&](void*) { ++blockPastes; };
  host.OnCopyToClipboard = [&](const std::vector<int>& IDs, TStream* Block) {
    copied.push_back(IDs);
    // The block is read from its beginning, wherever writing left the stream's position.
    Block->SetPosition(0);
    std::string message;
    EXPECT_TRUE(LoadFromBlockStream(other.SceneManager(), Block, oldIDs, newIDs, false, message)) << message;
  };
  // The handlers were set after the window was built, so the window has to look at them again.
  // Without this call the action would still be disabled and Ctrl+V would do nothing.
  s.w.UpdateHostActions();
  s.Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pastes, 1);
  s.w.Action("LoadFromClipboard")->trigger();
  EXPECT_EQ(blockPastes, 1);
  s.w.Action("CopyToClipboard")->trigger();
  EXPECT_TRUE(copied.empty()) << "an empty selection gives nothing";
  auto* g = AddCubeGraphic(s.w.SceneManager(), "A");
  s.Select(g);
  s.w.Action("CopyToClipboard")->trigger();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0], std::vector<int>{g->ID()});
  // The ids read back out of the block match the selected graphic, so the handler received both
  // the right id list and the right contents.
  EXPECT_EQ(oldIDs, std::vector<int>{g->ID()}) << "the block holds the copied graphic";
}

TEST(PlannerEditing, DeleteByItsKeyAndUndo) {
  TShownWindow s;
  auto* g = AddCubeGraphic(s.w.SceneManager(), "A");
  const int before = s.Placed().Count();
  // Adding a graphic does not select it, so this first Del finds an empty selection and must leave
  // the count alone.
  s.Key(Qt::Key_Delete);
  EXPECT_EQ(s.Placed().Count(), before) << "nothing selected";
  s.Select(g);
  s.Key(Qt::Key_Delete);
  EXPECT_EQ(s.Placed().Count(), before - 1);
  EXPECT_EQ(s.UndoHint(), "Rückgängig - Löschen");
  s.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(s.Placed().Count(), before);
}

TEST(PlannerEditing, ALightComesAt260AndFollowsTheMouseUntilTheMaximum) {
  TShownWindow s;
  TGLLightManager& lights = *s.w.SceneManager().LightManager;
  QStringList refused;
  // This slot is not a member of the window, and the lambda refers to the local refused. It
  // therefore has to be cleared before the test ends.
  PlannerSceneSlots().SceneErrorMessage = [&](const std::string& Text) { refused << QString::fromStdString(Text); };
  const int before = lights.Count();
  s.Click("ToolBar_Left_2D", "Add_Light");
  ASSERT_EQ(lights.Count(), before + 1);
  auto* l = dynamic_cast<TGLLight*>(lights.Children(lights.Count() - 1));
  ASSERT_TRUE(l);
  EXPECT_FLOAT_EQ(l->Position()[2], 2.6f);
  // The new light hangs at the mouse and is also the only selected object, so moving the mouse
  // places it and the next command applies to it.
  EXPECT_EQ(s.w.Interactor().ObjectLoaded, l);
  EXPECT_EQ(s.w.Interactor().SelectedObjects(), std::vector<gl::TGLBaseSceneObject*>{l});
  EXPECT_FALSE(s.w.Interactor().DragUndoAllowed) << "placing it is part of the insertion";
  EXPECT_EQ(s.UndoHint(), "Rückgängig - Licht einfügen");
  while (lights.Count() < 7) s.w.Action("Add_Light")->trigger();
  // Taken with seven lights present. The eighth request must add neither a light nor a step, or
  // the next undo would appear to do nothing.
  const std::size_t steps = s.w.Undo().Transactions.size();
  s.w.Action("Add_Light")->trigger();
  EXPECT_EQ(lights.Count(), 7);
  EXPECT_EQ(s.w.Undo().Transactions.size(), steps) << "none made, no step";
  EXPECT_EQ(refused.size(), 1);
  PlannerSceneSlots().SceneErrorMessage = nullptr;
  // Lets go of the light still hanging at the mouse, so that the undo deals with a finished
  // insertion and the count goes from 7 to 6.
  s.w.Interactor().ObjectLoaded = nullptr;
  s.w.Action("Undo_Action")->trigger();
  EXPECT_EQ(lights.Count(), 6);
}

TEST(PlannerEditing, ATextFromTheTextWindowInItsFontAndDelGivenBack) {
  TShownWindow s;
  struct {
    const char* why;
    const char* text;
    bool ok;
    int added;
  } const cases[] = {
      {"cancelled", "Tisch", false, 0},
      {"only blanks: no label", "  \n ", true, 0},
      {"two lines", "Empfang\nTheke", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const int before = s.Placed().Count();
    const std::size_t steps = s.w.Undo().Transactions.size();
    // Stands in for the modal window, and runs while the window would be open. This is the only
    // moment at which the missing Del shortcut can be observed; after the click it must be back,
    // also when the window was cancelled.
    s.w.RunTextWindow = [&](TMemoEditPopUp& Window) {
      EXPECT_EQ(Window.windowTitle(), "Textfenster");
      EXPECT_TRUE(s.w.Action("Delete_Selected")->shortcut().isEmpty()) << "Del edits the text";
      Window.Memo->setPlainText(c.text);
      Window.SetFontName("Liberation Serif");
      return c.ok ? QDialog::Accepted : QDialog::Rejected;
    };
    s.Click("ToolBar_Left_2D", "Add_Text");
    EXPECT_EQ(s.w.Action("Delete_Selected")->shortcut(), QKeySequence(Qt::Key_Delete));
    ASSERT_EQ(s.Placed().Count(), before + c.added);
    // One label is one step, and a cancelled or blank text is none: steps + 0 or steps + 1.
    EXPECT_EQ(s.w.Undo().Transactions.size(), steps + c.added);
    if (!c.added) continue;
    auto* t = dynamic_cast<TGLText*>(s.Placed().Children(s.Placed().Count() - 1));
    ASSERT_TRUE(t);
    // Each line ends in CR LF, the last one too: "Empfang\nTheke" from the window is kept as
    // "Empfang\r\nTheke\r\n".
    EXPECT_EQ(t->GetText(), "Empfang\r\nTheke\r\n");
    EXPECT_EQ(t->GetFontName(), "Liberation Serif");
    EXPECT_EQ(s.UndoHint(), "Rückgängig - Text einfügen");
  }
}

TEST(PlannerEditing, F11SwitchesBetweenNoLabelsAndPositions) {
  TNachrichtenManager host;
  int refreshed = 0;
  host.OnObjectTextChanged = [&](void*) { ++refreshed; };
  TShownWindow s(&host);
  auto* layer = s.w.SceneManager().GraphicsText;
  // A new window starts in mode 1. Mode 2 is chosen first so that F11 leaves from a mode it does
  // not itself lead to.
  EXPECT_EQ(s.w.LabelMode(), 1);
  s.w.LabelItem(2)->trigger();
  EXPECT_EQ(s.w.LabelMode(), 2);
  EXPECT_TRUE(layer->Visible);
  EXPECT_TRUE(s.w.LabelItem(2)->isChecked());
  EXPECT_FALSE(s.w.LabelItem(3)->isChecked());
  EXPECT_EQ(refreshed, 1) << "the host fills the article numbers";
  s.Key(Qt::Key_F11);
  EXPECT_EQ(s.w.LabelMode(), 0);
  EXPECT_FALSE(layer->Visible);
  EXPECT_TRUE(s.w.LabelItem(0)->isChecked());
  EXPECT_FALSE(s.w.Action("ObjectText")->isChecked());
  s.Key(Qt::Key_F11);
  // F11 goes from 2 to 0 and then to 1. It does not return to the mode that was active before the
  // labels were hidden.
  EXPECT_EQ(s.w.LabelMode(), 1);
  EXPECT_TRUE(layer->Visible);
  EXPECT_TRUE(s.w.Action("ObjectText")->isChecked());
  EXPECT_FALSE(s.w.LabelItem(0)->isChecked());
  // One call came from choosing mode 2, so just one of the two F11 presses asked the host for its
  // texts.
  EXPECT_EQ(refreshed, 2);
  EXPECT_EQ(s.w.SceneSettings().GraphicsTextIndex.value_or(-1), 1) << "what the bridge reads";
}

TEST(PlannerEditing, TheEditMenuOffersWhatThePickAllows) {
  TNachrichtenManager host;
  std::set<int> lined;
  host.OnHasSalesLines = [&](int ID) { return lined.count(ID) > 0; };
  TShownWindow s(&host);
  auto* free = AddCubeGraphic(s.w.SceneManager(), "A");
  auto* ordered = AddCubeGraphic(s.w.SceneManager(), "B");
  // Already transparent, yet the row for this graphic expects the transparency command to be
  // hidden: the document line decides, not the present look.
  ordered->Transparent = true;
  lined.insert(ordered->ID());
  auto* inGroup = AddCubeGraphic(s.w.SceneManager(), "C");
  auto* group = s.Placed().GroupObjects({inGroup, AddCubeGraphic(s.w.SceneManager(), "D")});
  // One member of the group has a document line. The group is still judged as a group and offers
  // none of the commands.
  lined.insert(inGroup->ID());
  TGLLight* light = s.w.SceneManager().LightManager->AddLight();
  const char* names[] = {"ChangeColor_2D", "ChangeColor_3D", "ChangeMaterial_2D", "ChangeMaterial_3D",
                         "ChangeTransparent", "ChangeMultitextur", "ChangeShadow"};
  struct {
    const char* why;
    gl::TGLBaseSceneObject* pick;
    // The digits follow the order of names: "1010000" shows ChangeColor_2D and ChangeMaterial_2D,
    // "1100001" the two colours and ChangeShadow.
    std::string shown;  // one letter per name: 1 shown
  } const cases[] = {
      {"nothing picked: none", nullptr, "0000000"},
      {"a free graphic: all but the shadow", free, "1111110"},
      {"a graphic of a document line: only the plan's look", ordered, "1010000"},
      {"a group: no look of its own", group, "0000000"},
      {"a light: colours and the shadow", light, "1100001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    s.w.Interactor().UnselectObject(nullptr);
    if (c.pick) s.Select(c.pick);
    // The menu as the user opens it.
    QMenu* edit = s.w.MainMenu(false)->findChild<QMenu*>("Bearbeiten1");
    ASSERT_TRUE(edit);
    // The visibility is worked out when the menu is about to open, so the signal is sent by hand;
    // without it the actions would keep their state from the previous pick.
    emit edit->aboutToShow();
    std::string shown;
    for (const char* n : names) shown += s.w.Action(n)->isVisible() ? '1' : '0';
    EXPECT_EQ(shown, c.shown);
  }
  // The light of the last row is still selected, and the check mark shows that it casts a shadow.
  EXPECT_TRUE(s.w.Action("ChangeShadow")->isChecked());
}

TEST(PlannerEditing, LookCommandsAreOneStepEachAndNoneWhenCancelled) {
  TShownWindow s;
  auto* g = AddCubeGraphic(s.w.SceneManager(), "A");
  s.Select(g);
  const TColor old2D = g->Color2D();
  // An empty optional stands for a cancelled colour dialog. The lambda reads it by reference, so
  // setting it later changes the answer.
  std::optional<TColor> answer;
  s.w.ChooseColour = [&](TColor) { return answer; };
  s.w.Action("ChangeColor_2D")->trigger();
  EXPECT_TRUE(s.w.Undo().Transactions.empty()) << "cancelled: no step";
  answer = 0x0000FF;
  s.w.Action("ChangeColor_2D")->trigger();
  EXPECT_EQ(g->Color2D(), 0x0000FFu);
  EXPECT_EQ(s.UndoHint(), "Rückgängig - 2D Farbe ändern");
  s.w.Action("ChangeTransparent")->trigger();
  EXPECT_TRUE(g->Transparent);
  auto* body = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys3D()->Children(0));
  ASSERT_TRUE(body);
  // The flag on the graphic alone would not change the picture; it has to reach the body in the 3D
  // proxy as well.
  EXPECT_TRUE(body->Transparent());
  s.w.ChooseMaterial = [](const std::string&) { return std::optional<std::string>("Holz"); };
  s.w.Action("ChangeMaterial_2D")->trigger();
  EXPECT_EQ(g->Texture2D(), "Holz");
  // Colour, transparency and material, one step each. The three undos below take them back in the
  // opposite order.
  EXPECT_EQ(s.w.Undo().Transactions.size(), 3u);
  s.w.Action("Undo_Action")->trigger();
  s.Select(g);
  EXPECT_EQ(g->Texture2D(), "");
  s.w.Action("Undo_Action")->trigger();
  EXPECT_FALSE(g->Transparent);
  s.w.Action("Undo_Action")->trigger();
  EXPECT_EQ(g->Color2D(), old2D);

  TGLLight* l = s.w.SceneManager().LightManager->AddLight();
  s.Select(l);
  s.w.Action("ChangeShadow")->trigger();
  EXPECT_FALSE(l->CastShadow);
  EXPECT_EQ(s.UndoHint(), "Rückgängig - Schatten werfen");
}

TEST(PlannerEditing, AllLightsGoInOneStepAfterTheQuestion) {
  TShownWindow s;
  TGLLightManager& lights = *s.w.SceneManager().LightManager;
  while (lights.Count() < 3) lights.AddLight();
  QString asked;
  bool yes = false;
  s.w.Confirm = [&](const QString& Text, const QString& Caption) {
    asked = Caption + ": " + Text;
    return yes;
  };
  s.w.Action("Act_DeleteLights")->trigger();
  EXPECT_EQ(asked, "Lichtquellen löschen?: Wollen sie alle Lichtquellen in der Planung löschen?");
  EXPECT_EQ(lights.Count(), 3) << "no: nothing";
  yes = true;
  // The pointers are kept to show that undo returns the very same objects. The deletion therefore
  // has to keep the lights alive for as long as its step can be undone.
  std::vector<gl::TGLBaseSceneObject*> kept;
  for (int i = 0; i < lights.Count(); ++i) kept.push_back(lights.Children(i));
  s.w.Action("Act_DeleteLights")->trigger();
  EXPECT_EQ(lights.Count(), 0);
  EXPECT_EQ(s.UndoHint(), "Rückgängig - alle Lichtquellen löschen");
  s.Key(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(lights.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lights.Children(i), kept[i]) << "the same lights in their order";
}

TEST(PlannerEditing, DrawingButtonsKeepTheLastToolAndMouseFangOnlyWhileDrawing) {
  TShownWindow s;
  auto* button = s.w.findChild<QToolButton*>("Primitive2DTB");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->defaultAction(), s.w.Action("Add_Plane"));
  s.w.Action("Add_Circle")->trigger();
  EXPECT_EQ(button->defaultAction(), s.w.Action("Add_Circle"));
  EXPECT_TRUE(button->menu()) << "the other tools stay at hand";
  EXPECT_TRUE(s.w.Interactor().AddWithBox);
  // The snap is compared with its own value before the key, so the test holds whichever way it was
  // set when the drawing began.
  const bool fang = s.w.Interactor().MouseFang;
  s.Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(s.w.Interactor().MouseFang, !fang);
  EXPECT_EQ(s.w.Action("MouseFang")->isChecked(), !fang);
  s.w.Interactor().UnselectObject(nullptr);  // ends the drawing
  // Read afresh, because ending the drawing may itself change the snap; only what the key does
  // afterwards matters.
  const bool now = s.w.Interactor().MouseFang;
  s.Key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(s.w.Interactor().MouseFang, now) << "nothing drawn: no change";
  EXPECT_EQ(s.w.Action("MouseFang")->isChecked(), now);

  // The two-click snap is switched on, never off, by its button.
  s.Click("ToolBar_Left_2D", "Objektfang");
  EXPECT_TRUE(s.w.Interactor().ObjektFang);
  s.Click("ToolBar_Left_2D", "Objektfang");
  // A second click would switch an ordinary check button off. Here both the flag and the check
  // mark must stay on.
  EXPECT_TRUE(s.w.Interactor().ObjektFang);
  EXPECT_TRUE(s.w.Action("Objektfang")->isChecked());
}

}  // namespace
}  // namespace kelmoria
