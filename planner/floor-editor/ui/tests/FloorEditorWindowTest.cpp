// The floor editor's window under a real X server: every action's state,
// the wizard through its parameter tree, selection and dragging by real
// mouse events, the tabs and closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include "ActionTableChecks.h"
#include "DlgFloorEditor.h"
#include "DlgFloorWizard.h"
#include "DlgMoveText.h"
#include "FloorEditorCore.h"
#include "FloorRuler.h"
#include "FloorWizard.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoom.h"
#include "GLMemoryViewer.h"
#include "GLSceneViewerWidget.h"
#include "ViewMath.h"
#include "GLFloorFiles.h"
#include "GLWall.h"
#include "GLWallDrawingHelper.h"
#include <pugixml.hpp>
#include <sstream>
#include <filesystem>
#include <fstream>
#include "WallElementFixture.h"
#include "GLWallElement.h"
#include "WallElementLibrary.h"
#include "DlgDockProperties.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// An editor on a new floor, shown at 1280 x 800.
struct Editor {
  // The hooks set in the constructor hold this, so an Editor has to stay where it was made.
  std::unique_ptr<TGLFloorEditor> w;
  // The questions put to the user, in order, as "Caption|Text"; they are noted before the scripted
  // answer is given.
  std::vector<QString> asked;
  bool answer = true;
  // The closing question: nothing is its "Abbrechen" or the box closed.
  std::optional<bool> closeAnswer = true;
  // Both question hooks are replaced before the window is shown, so no modal box can stop a test.
  // The answers are read from the fields at the moment of asking, which lets a test change them in
  // between.
  Editor() {
    w = std::make_unique<TGLFloorEditor>(std::make_unique<TGLFloor>());
    w->Ask = [this](const QString& Caption, const QString& Text) {
      asked.push_back(Caption + "|" + Text);
      return answer;
    };
    w->AskClose = [this](const QString& Caption, const QString& Text) {
      asked.push_back(Caption + "|" + Text);
      return closeAnswer;
    };
    w->resize(1280, 800);
    w->show();
    // Pixels are worked out from the viewer's size, so the window must really be on the screen
    // before a test computes any.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Short-cuts go to the active window; there is no window manager.
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QApplication::processEvents();
  }
  // The widget that takes the input: the viewer's focus proxy where it has one, otherwise the
  // viewer itself. Mouse and key events of the tests go to it.
  QWidget* View() const { return w->Viewer()->focusProxy() ? w->Viewer()->focusProxy() : w->Viewer(); }
  // Takes a floor point in metres, x to the right and plan y as negative z, to a whole pixel of
  // the viewer. It uses the camera as it is now, so a pixel kept from before a zoom, a pan or a
  // resize no longer fits.
  QPoint PixelOf(const TAffineVector& P) const {
    const auto v = CameraMatrices(w->Camera(), w->Viewer()->width(), w->Viewer()->height());
    float x = 0, y = 0;
    PixelOfWorld(v, P, x, y);
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  // Button is the one that changed with this event, Held the ones down after it; a plain move
  // passes NoButton for the first. sendEvent returns after delivery, so the effect can be checked
  // on the next line.
  void Send(QEvent::Type Type, QPoint At, Qt::MouseButton Button, Qt::MouseButtons Held) {
    QMouseEvent e(Type, QPointF(At), View()->mapToGlobal(QPointF(At)), Button, Held, Qt::NoModifier);
    QApplication::sendEvent(View(), &e);
  }
  // A press and a release at one pixel, with no move before them. Tests of tools that follow the
  // pointer send the move themselves.
  void Click(QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
    Send(QEvent::MouseButtonPress, At, Button, Button);
    Send(QEvent::MouseButtonRelease, At, Button, Qt::NoButton);
  }
  // Press, move in steps with the button held, release.
  void DragFromTo(QPoint From, QPoint To) {
    Send(QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
    // Eight equal steps, the last of them exactly at To: a drag of 80 px passes 10, 20 and so on
    // up to 80.
    for (int i = 1; i <= 8; ++i) Send(QEvent::MouseMove, From + (To - From) * i / 8, Qt::NoButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  }
  // The wizard answered by a script: shape, then typed entries per row.
  void Wizard(int Shape, std::vector<std::pair<const char*, const char*>> Entries, int Result = QDialog::Accepted) {
    // Stands in for the wizard's modal run. The shape is chosen first because the rows follow it:
    // "Länge c" does not exist until the shape has it. The entries are then committed in the given
    // order as typed text, and Result tells the editor how the dialog ended.
    w->RunWizard = [=](TFloorWizard& z) {
      z.RaumForm()->setCurrentIndex(Shape);
      for (const auto& [row, entry] : Entries) z.Tree()->Commit(z.Tree()->ValueIndex({row}), entry);
      return Result;
    };
    w->Action("StartWizard")->trigger();
  }
  // A 6 x 4 m room drawn with the wizard, then the view fitted.
  void Office() {
    // Entries are in millimetres. With walls of 0.24 m the room inside spans x 0.24 to 6.24 and z
    // -0.24 to -4.24, and the wall axes run at x 0.12 and 6.36 and at z -0.12 and -4.36. The
    // coordinates clicked in the tests below rest on these numbers.
    Wizard(fsRechteckig, {{"Länge a", "4000"}, {"Länge b", "6000"}});
    w->Action("Homeposition")->trigger();
    QApplication::processEvents();
  }
};

TEST(FloorEditorWindow, EveryActionsStateAsATable) {
  Editor e;
  struct {
    const char* Name;
    bool Enabled, Checked;
  } const rows[] = {
      {"Act_CloseSave", true, false},    {"Act_CloseCancel", true, false},  {"Homeposition", true, false},
      {"StartWizard", true, false},      {"Delete_Selected", true, false},  {"Undo_Action", false, false},
      {"ShowGrid", true, true},          {"RasterFang", true, true},        {"Act_DrawAngles", true, true},
      {"ShowqvoScene", true, false},     {"RasterAusrichten", true, false}, {"OrthoNachRechts", true, false},
      {"OrthoNachLinks", true, false},   {"OrthoNachOben", true, false},    {"OrthoNachUnten", true, false},
      {"SaveFloor", true, false},        {"LoadFloor", true, false},
      {"AddWall60", true, false},        {"AddWall115", true, false},       {"AddWall175", true, false},
      {"AddWall240", true, false},       {"AddWall365", true, false},       {"AddWall480", true, false},
      // Insertion and copying come with their modes.
      {"Add_Window", true, false},       {"Add_Door", true, false},        {"Add_Room", true, false},
      {"Add_Dimension_VH", true, false}, {"Add_Dimension_H", true, false}, {"Add_Dimension_V", true, false},
      {"Add_Dimension", true, false},   {"Copy_Selected", false, false},   {"Akt_Objektfang", true, false},
      {"ShowRuler", true, false},
  };
  // Collects the names that have a row, so that the check after the loop can find an action
  // without one: a new action needs a row here before the test passes.
  std::set<std::string> listed;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    listed.insert(r.Name);
    QAction* a = e.w->Action(r.Name);
    // Stops here for an unknown name, since the next lines use the pointer.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->isEnabled(), r.Enabled);
    EXPECT_EQ(a->isChecked(), r.Checked);
  }
  for (const auto& n : e.w->ActionNames()) EXPECT_TRUE(listed.count(n)) << n << " has no row";
  // an enabled action does something; no key on two, no text twice in a menu or the bar
  EXPECT_EQ(kelmoria::testing::ActionTableFaults(e.w->Actions(), *e.w), std::vector<std::string>{});
  EXPECT_EQ(e.w->Action("AddWall240")->text(), "24 cm Wand");
  EXPECT_EQ(e.w->Action("Delete_Selected")->shortcut(), QKeySequence(Qt::Key_Delete));
  // After a step the undo action names it.
  e.Office();
  // The table expects the undo action disabled on a new floor; drawing the office is the first
  // step and enables it.
  EXPECT_TRUE(e.w->Action("Undo_Action")->isEnabled());
  EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Wizard");
}

// The floor as its saved XML, which lets a whole state be compared as one string. What is not
// saved is not compared.
std::string FloorXML(const TGLFloor& Floor) {
  pugi::xml_document doc;
  SaveFloorToXML(Floor, doc.append_child("XML"));
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

TEST(FloorEditorWindow, AChainOfWallsDrawnByClicksIsUndoneStepByStep) {
  Editor e;
  e.Office();
  TGLFloor& f = e.w->Floor();
  e.w->Action("AddWall115")->trigger();
  EXPECT_TRUE(e.w->Action("AddWall115")->isChecked());
  EXPECT_TRUE(e.w->Core().WallMode);
  // floors[0] is the state before the first click and floors[i] the one after i clicks; the undo
  // loop at the end relies on this.
  std::vector<std::string> floors{FloorXML(f)};
  const std::size_t steps = e.w->Core().History().Transactions.size();
  // From the middle of the bottom wall into the room, then to the right.
  for (TAffineVector p : {TAffineVector{3.0f, 0, -0.1f}, {3.0f, 0, -2.0f}, {5.0f, 0, -2.0f}}) {
    // The move goes first, to the same pixel as the click, as a real pointer would arrive there
    // before pressing.
    const QPoint at = e.PixelOf(p);
    e.Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    e.Click(at);
    floors.push_back(FloorXML(f));
  }
  EXPECT_EQ(e.w->StatusText(1), "Wandausrichtung über mittlere Maustaste änderbar");
  // The split at the start, then two walls of 11.5 cm.
  EXPECT_EQ(f.Walls().size(), 7u);
  EXPECT_FLOAT_EQ(f.Walls().back()->thickness, 0.115f);
  // One step for each of the three clicks, so each can be undone by itself.
  EXPECT_EQ(e.w->Core().History().Transactions.size(), steps + 3);
  EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Wand einfügen");
  // A right press ends the chain without building the wall under the mouse.
  e.Send(QEvent::MouseMove, e.PixelOf({5.0f, 0, -4.0f}), Qt::NoButton, Qt::NoButton);
  // The pointer was moved to a new place before this press, so a wall built by mistake would show
  // up in the XML compared below.
  e.Click(e.PixelOf({5.0f, 0, -4.0f}), Qt::RightButton);
  EXPECT_FALSE(e.w->Core().WallMode);
  EXPECT_FALSE(e.w->Action("AddWall115")->isChecked());
  EXPECT_EQ(FloorXML(f), floors.back());
  // Four states were kept, so i runs 3, 2, 1, and each Ctrl+Z has to give exactly the state before
  // that click. After the last one the office's four walls are left.
  for (std::size_t i = floors.size() - 1; i > 0; --i) {
    SCOPED_TRACE(i);
    QTest::keyClick(e.View(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FloorXML(f), floors[i - 1]);
  }
  EXPECT_EQ(f.Walls().size(), 4u);
}

TEST(FloorEditorWindow, WindowsGoIntoTheClickedWallAndABrokenFileIsRefusedInGerman) {
  namespace fs = std::filesystem;
  // The process number in the name keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("floor-elements-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The window file is a real template, while the door file holds plain text that cannot be read
  // as a wall element. Windows therefore succeed in this test and the door fails.
  std::ofstream(dir / "fenster1.qvvw", std::ios::binary) << testing_support::MakeTemplate(weWindow)->SaveToBytes();
  std::ofstream(dir / "tür2.qvvw", std::ios::binary) << "kein Wandelement";
  // The folders are a global setting; they are kept here and put back at the end so that later
  // tests find their own.
  const TWallElementFolders saved = WallElementFolders;
  WallElementFolders = {dir.string(), (dir / "user").string()};
  {
    // The inner block closes the editor before the folders are restored and deleted.
    Editor e;
    std::vector<QString> errors;
    e.w->ShowError = [&](const QString& Text) { errors.push_back(Text); };
    e.Office();
    TGLFloor& f = e.w->Floor();
    e.w->Action("Add_Window")->trigger();
    EXPECT_TRUE(e.w->Action("Add_Window")->isChecked());
    // z = -0.1 lies within the bottom wall, which reaches from 0 to -0.24.
    e.Click(e.PixelOf({3.0f, 0, -0.1f}));
    e.Click(e.PixelOf({3.0f, 0, -2.0f}));  // in the room: nothing
    std::size_t elements = 0;
    for (TGLWall* w : f.Walls()) elements += w->Elements().size();
    EXPECT_EQ(elements, 1u);
    EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Wandelement einfügen");
    EXPECT_TRUE(e.w->Action("Add_Window")->isChecked()) << "the mode goes on";
    // A copy of the selected window goes into the opposite wall.
    e.Click(e.PixelOf({3.0f, 0, -2.0f}), Qt::RightButton);
    EXPECT_FALSE(e.w->Action("Copy_Selected")->isEnabled());
    // With the mode ended, the same place now selects the window in the wall instead of inserting
    // another.
    e.Click(e.PixelOf({3.0f, 0, -0.12f}));
    ASSERT_NE(e.w->Core().SelectedElement, nullptr);
    EXPECT_TRUE(e.w->Action("Copy_Selected")->isEnabled());
    // Noted before copying: the loop below expects this width of both windows.
    const float width = e.w->Core().SelectedElement->Width;
    e.w->Action("Copy_Selected")->trigger();
    EXPECT_TRUE(e.w->Action("Add_Window")->isChecked());
    // z = -4.3 lies within the top wall, which reaches from -4.24 to -4.48.
    e.Click(e.PixelOf({2.0f, 0, -4.3f}));
    elements = 0;
    for (TGLWall* w : f.Walls())
      for (auto* x : w->Elements()) {
        ++elements;
        EXPECT_FLOAT_EQ(static_cast<TGLWallElement*>(x)->Width, width);
      }
    EXPECT_EQ(elements, 2u);
    e.Click(e.PixelOf({2.0f, 0, -2.0f}), Qt::RightButton);
    // The floor before the failing door; the comparison after the click shows that the refused
    // insertion left nothing behind.
    const std::string before = FloorXML(f);
    errors.clear();
    e.w->Action("Add_Door")->trigger();
    e.Click(e.PixelOf({3.0f, 0, -4.3f}));
    EXPECT_EQ(FloorXML(f), before);
    ASSERT_EQ(errors.size(), 1u);
    // Just the beginning is compared, as the reason follows after the colon.
    EXPECT_TRUE(errors[0].startsWith("Das Wandelement konnte nicht eingefügt werden: ")) << errors[0].toStdString();
    EXPECT_FALSE(e.w->Action("Add_Door")->isChecked()) << "the mode ends";
  }
  WallElementFolders = saved;
  fs::remove_all(dir);
}

TEST(FloorEditorWindow, AFreshInstallationPlacesADoorAndAWindow) {
  // Nothing in either library folder and no settings: the standard doors
  // and windows are made on first use.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("floor-fresh-" + std::to_string(::getpid()));
  // A folder left over from an earlier run with the same process number would already hold
  // elements and spoil the test.
  fs::remove_all(dir);
  const TWallElementFolders saved = WallElementFolders;
  // Neither folder is created here, so whatever is placed below has to come from the standard
  // elements.
  WallElementFolders = {(dir / "programm").string(), (dir / "benutzer").string()};
  {
    Editor e;
    std::vector<QString> errors;
    e.w->ShowError = [&](const QString& Text) { errors.push_back(Text); };
    e.Office();
    e.w->Action("Add_Door")->trigger();
    e.Click(e.PixelOf({3.0f, 0, -0.1f}));
    e.w->Action("Add_Window")->trigger();
    e.Click(e.PixelOf({2.0f, 0, -4.3f}));
    // The message after << is evaluated only when the check fails, and then errors has a first
    // entry.
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    // Counts the placed elements by file name. Comparing the whole map also catches an element too
    // many or one from another file.
    std::map<std::string, int> placed;
    for (TGLWall* w : e.w->Floor().Walls())
      for (auto* x : w->Elements()) {
        auto* el = static_cast<TGLWallElement*>(x);
        ++placed[el->FileName];
        EXPECT_GT(el->Rahmen->Count(), 0) << el->FileName << " came with its geometry";
        EXPECT_FALSE(w->CutFailed);
      }
    EXPECT_EQ(placed, (std::map<std::string, int>{{"fenster1.qvvw", 1}, {"tür2.qvvw", 1}}));
  }
  WallElementFolders = saved;
  fs::remove_all(dir);
}

TEST(FloorEditorWindow, ARoomClickedTwiceIsMadeOnceAndThenReported) {
  Editor e;
  std::vector<QString> told;
  e.w->Inform = [&](const QString& Text) { told.push_back(Text); };
  e.Office();
  TGLFloor& f = e.w->Floor();
  // The wizard has made the room already. Taking it out leaves four closed walls without one,
  // which is what the first click needs.
  f.Rooms->Remove(f.RoomList()[0]);
  e.w->Action("Add_Room")->trigger();
  EXPECT_TRUE(e.w->Action("Add_Room")->isChecked());
  e.Click(e.PixelOf({3.0f, 0, -2.0f}));
  ASSERT_EQ(f.RoomList().size(), 1u);
  EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Raum anlegen");
  EXPECT_TRUE(told.empty());
  // Another point within the same walls: the room is recognised by its outline, not by the place
  // clicked.
  e.Click(e.PixelOf({2.0f, 0, -1.0f}));
  EXPECT_EQ(f.RoomList().size(), 1u);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "Raum existiert bereits!");
  e.Click(e.PixelOf({2.0f, 0, -1.0f}), Qt::RightButton);
  EXPECT_FALSE(e.w->Action("Add_Room")->isChecked());
  EXPECT_FALSE(e.w->Core().RoomMode);
}

TEST(FloorEditorWindow, ADimensionIsDrawnWithTwoClicksAsOneStep) {
  Editor e;
  e.Office();
  TGLFloor& f = e.w->Floor();
  // Also the index of the new dimension further down, which is looked up behind the existing ones.
  const int before = f.Dimensions->Count();
  e.w->Action("Add_Dimension_H")->trigger();
  EXPECT_TRUE(e.w->Action("Add_Dimension_H")->isChecked());
  for (TAffineVector p : {TAffineVector{1.0f, 0, -2.0f}, {4.0f, 0, -2.0f}}) {
    e.Send(QEvent::MouseMove, e.PixelOf(p), Qt::NoButton, Qt::NoButton);
    e.Click(e.PixelOf(p));
  }
  EXPECT_EQ(e.w->StatusText(1), "Maßausrichtung über mittlere Maustaste änderbar");
  ASSERT_EQ(f.Dimensions->Count(), before + 1);
  auto* d = static_cast<TGLDimensionLine*>(f.Dimensions->Children(before));
  EXPECT_EQ(d->Mode, 0);
  // The clicks fall on whole pixels, hence the 2 cm of tolerance on the 3 m between them.
  EXPECT_NEAR(d->V2[0] - d->V1[0], 3.0f, 0.02f);
  EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Bemaßung einfügen");
  // A started one goes with the right press.
  e.Click(e.PixelOf({1.0f, 0, -3.0f}));
  e.Click(e.PixelOf({1.0f, 0, -3.0f}), Qt::RightButton);
  EXPECT_EQ(f.Dimensions->Count(), before + 1);
  EXPECT_FALSE(e.w->Action("Add_Dimension_H")->isChecked());
  // The dimension took two clicks but goes with a single undo. The abandoned one left no step, or
  // this undo would have met that first.
  QTest::keyClick(e.View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(f.Dimensions->Count(), before);
}

TEST(FloorEditorWindow, TheWizardDrawsTheOfficeAndASecondTakeAsks) {
  Editor e;
  e.Office();
  TGLFloor& f = e.w->Floor();
  EXPECT_TRUE(e.asked.empty()) << "an empty floor is replaced without a question";
  ASSERT_EQ(f.Walls().size(), 4u);
  ASSERT_EQ(f.RoomList().size(), 1u);
  // The area is measured between the inner faces: 4 m by 6 m.
  EXPECT_NEAR(f.RoomList()[0]->UpdateArea(), 24, 1e-3);
  // The far axis lies behind the left wall, the room and half the right wall: 0.24 + 6 + 0.12 =
  // 6.36.
  EXPECT_NEAR(f.NodeList[2][0], 6.36f, 1e-5);
  for (int i = 0; i < f.Dimensions->Count(); ++i)
    EXPECT_TRUE(static_cast<TGLDimensionLine*>(f.Dimensions->Children(i))->Text.empty()) << "lengths, not letters";
  // The office is the single step so far; the later counts start from it.
  ASSERT_EQ(e.w->Core().History().Transactions.size(), 1u);

  // "No" keeps the floor and records nothing; "Yes" replaces it.
  e.answer = false;
  e.Wizard(fsTrennwand, {});
  // The question came once, and its "No" has to leave both the walls and the history as they were.
  ASSERT_EQ(e.asked.size(), 1u);
  EXPECT_TRUE(e.asked[0].startsWith("Etage ersetzen?|Existierende Etage ersetzen?"));
  EXPECT_EQ(f.Walls().size(), 4u);
  EXPECT_EQ(e.w->Core().History().Transactions.size(), 1u);
  e.answer = true;
  e.Wizard(fsTrennwand, {});
  EXPECT_EQ(f.Walls().size(), 7u);
  EXPECT_EQ(f.RoomList().size(), 2u);
  // One undo gives the office back.
  e.w->Action("Undo_Action")->trigger();
  EXPECT_EQ(f.Walls().size(), 4u);
  EXPECT_EQ(f.RoomList().size(), 1u);
  // A cancelled wizard changes nothing.
  e.Wizard(fsUForm, {}, QDialog::Rejected);
  // Still the office that the undo brought back, with its own step as the only one in the history.
  EXPECT_EQ(f.Walls().size(), 4u);
  EXPECT_EQ(e.w->Core().History().Transactions.size(), 1u);
}

TEST(FloorEditorWindow, BadSizesInTheWizardAreRefusedInGerman) {
  // The wizard is made directly, without an editor or a shown window, because its tree can be
  // driven from here.
  TFloorWizard z(std::make_unique<TGLFloor>());
  std::vector<QString> refused;
  z.Tree()->OnRefused = [&](const QString& t) { refused.push_back(t); };
  struct {
    const char* Entry;
    const char* Message;
  } const cases[] = {
      {"abc", "Bitte eine Zahl eingeben."},
      {"0", "Der Wert muss zwischen"},
      {"-500", "Der Wert muss zwischen"},
      {"10000001", "Der Wert muss zwischen"},
  };
  // The entries are millimetres: 0 and -500 lie below the smallest size of 1, and 10000001 is one
  // more than 10 km. A refused entry must be reported once and leave both the model and the
  // previewed floor alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Entry);
    refused.clear();
    EXPECT_FALSE(z.Tree()->Commit(z.Tree()->ValueIndex({"Länge a"}), c.Entry));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_TRUE(refused[0].startsWith(c.Message)) << refused[0].toStdString();
    EXPECT_FLOAT_EQ(z.Model().Values().a, 5) << "the shape stays as it was";
    EXPECT_EQ(z.Floor().Walls().size(), 4u);
  }
  EXPECT_TRUE(z.Tree()->Commit(z.Tree()->ValueIndex({"Länge a"}), "10000000")) << "10 km is the largest size";
  // 3000 mm is within the row's own limits, so the entry is accepted and the model cuts it to 2 m
  // afterwards. An accepted entry can thus differ from the stored value.
  EXPECT_TRUE(z.Tree()->Commit(z.Tree()->ValueIndex({"Wandstärke"}), "3000"));
  EXPECT_FLOAT_EQ(z.Model().Values().t, 2) << "the thickness is kept within 2 m";
}

TEST(FloorEditorWindow, WizardRowsFollowTheShape) {
  TFloorWizard z(std::make_unique<TGLFloor>());
  for (int shape = 0; shape < 4; ++shape) {
    z.RaumForm()->setCurrentIndex(shape);
    EXPECT_EQ(z.Subtitle()->text().toStdString(), ShapeSubtitle(shape));
    const auto* model = z.Tree()->Tree()->model();
    // The tree has one group at the top; the property rows are its children, four for shape 0 and
    // up to seven for shape 3.
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 4 + shape);
  }
}

TEST(FloorEditorWindow, ClicksSelectWhatLiesUnderThePointer) {
  Editor e;
  e.Office();
  auto& core = e.w->Core();
  // The corner where the axes of the bottom and the left wall meet, so a node lies there on top of
  // the walls.
  e.Click(e.PixelOf({0.12f, 0, -0.12f}));
  EXPECT_NE(core.SelectedMarker, nullptr) << "a node";
  // On the axis of the top wall, halfway between its nodes, where no marker is in the way.
  e.Click(e.PixelOf({3.0f, 0, -4.36f}));
  EXPECT_NE(core.SelectedWall, nullptr) << "a wall";
  EXPECT_NE(e.w->Inspector()->Manager(), nullptr) << "its page is shown";
  e.Click(e.PixelOf({3.0f, 0, -2.0f}));
  EXPECT_EQ(e.w->Room(), e.w->Floor().RoomList()[0]) << "the room";
  // Left of and below the building: a click on empty plan drops the selection and empties the
  // inspector.
  e.Click(e.PixelOf({-3.0f, 0, 3.0f}));
  EXPECT_FALSE(core.HasSelection()) << "nothing";
  EXPECT_EQ(e.w->Inspector()->Manager(), nullptr);
}

// A press picks what lies under the 3 x 3 pixels around it: a pixel beside
// a wall's face still takes the wall, two pixels beside it do not.
TEST(FloorEditorWindow, APressPicksWithinOnePixelOfWhatIsDrawn) {
  Editor e;
  e.Office();
  auto& core = e.w->Core();
  TGLFloor& floor = e.w->Floor();
  // The bottom wall (along x at the origin) and the left one (along z).
  TGLWall *bottom = nullptr, *left = nullptr;
  // The walls are found by their axes, not by their place in the list: both ends at z = -0.12 for
  // the bottom one, both at x = 0.12 for the left one.
  for (TGLWall* w : floor.Walls()) {
    const TAffineVector a = floor.NodeList[w->point1], b = floor.NodeList[w->point2];
    if (std::abs(a[2] - b[2]) < 1e-3f && std::abs(a[2] + 0.12f) < 1e-3f) bottom = w;
    if (std::abs(a[0] - b[0]) < 1e-3f && std::abs(a[0] - 0.12f) < 1e-3f) left = w;
  }
  ASSERT_TRUE(bottom && left);
  // The smallest and largest coordinate of the wall's four corners along one axis, which are its
  // two faces. With a braced list std::minmax returns values, so nothing refers to the list
  // afterwards.
  const auto faces = [](const TGLWall* w, int Axis) {
    return std::minmax({w->FirstStart[Axis], w->SecondStart[Axis], w->FirstEnd[Axis], w->SecondEnd[Axis]});
  };
  // The order differs between the two walls. The bottom wall's smaller z, -0.24, faces the room,
  // while the left wall's smaller x, 0, faces outwards.
  const auto [bottomIn, bottomOut] = faces(bottom, 2);
  const auto [leftOut, leftIn] = faces(left, 0);
  // Pixels away from the face: outwards down (bottom) or left, inwards into the room.
  const struct {
    const char* What;
    TGLWall* Wall;
    TAffineVector Face;
    int Dx, Dy;
    bool Picked;
  } cases[] = {
      {"below the bottom wall, 1 px", bottom, {3.0f, 0, bottomOut}, 0, 1, true},
      {"below the bottom wall, 2 px", bottom, {3.0f, 0, bottomOut}, 0, 2, false},
      {"in the room above it, 1 px", bottom, {3.0f, 0, bottomIn}, 0, -1, true},
      {"in the room above it, 2 px", bottom, {3.0f, 0, bottomIn}, 0, -2, false},
      {"left of the left wall, 1 px", left, {leftOut, 0, -2.0f}, -1, 0, true},
      {"left of the left wall, 2 px", left, {leftOut, 0, -2.0f}, -2, 0, false},
      {"in the room right of it, 1 px", left, {leftIn, 0, -2.0f}, 1, 0, true},
      {"in the room right of it, 2 px", left, {leftIn, 0, -2.0f}, 2, 0, false},
  };
  const auto v = CameraMatrices(e.w->Camera(), e.w->Viewer()->width(), e.w->Viewer()->height());
  for (const auto& c : cases) {
    // The offset is added to the unrounded pixel and the sum is rounded once: a face at 100.4 with
    // an offset of 1 is pressed at 101. Rounding both parts apart could shift the press by a
    // pixel.
    float x = 0, y = 0;
    ASSERT_TRUE(PixelOfWorld(v, c.Face, x, y));
    // The face lies within half a pixel of the press pixel's neighbour
    // towards it (1 px) or of the one after (2 px).
    const QPoint at(static_cast<int>(std::lround(x + static_cast<float>(c.Dx))), static_cast<int>(std::lround(y + static_cast<float>(c.Dy))));
    e.Click(at);
    EXPECT_EQ(core.SelectedWall == c.Wall, c.Picked) << c.What;
    // Up from the bottom wall and right from the left wall lead into the room; the other offsets
    // lead outside the building.
    const bool inside = c.Dy < 0 || c.Dx > 0;
    if (!c.Picked) {
      // A miss inside has to fall through to the room, a miss outside to nothing at all.
      EXPECT_EQ(e.w->Room() != nullptr, inside) << c.What << ": the room or nothing";
    }
  }
}

// The plane and the grid come from a kept picture while nothing of them
// changes: that picture is the one drawn live, and a change of the view or
// of the grid is drawn anew.
TEST(FloorEditorWindow, TheKeptGridGivesTheLivePicture) {
  Editor e;
  e.Office();
  // An off-screen viewer looks through the editor's own camera, so the pictures can be compared
  // pixel by pixel while the test changes that camera.
  gl::TGLMemoryViewer viewer(640, 400);
  viewer.Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer.SetCamera(&e.w->Camera());
  const QImage live = viewer.Render();
  // Tells about the latest rendering, so it has to be asked before the next one. The first picture
  // is drawn live, and the second has to come from the kept copy and be identical.
  EXPECT_FALSE(e.w->UnderlayKept());
  EXPECT_EQ(viewer.Render(), live);
  ASSERT_TRUE(e.w->UnderlayKept());
  const struct {
    const char* What;
    std::function<void()> Change;
  } changes[] = {
      {"zoomed", [&] { e.w->Camera().SceneScale *= 1.25f; }},
      {"panned", [&] { e.w->Camera().SetPosition(gl::VectorAdd(e.w->Camera().Position(), {0.37f, 0, 0})); }},
      {"grid hidden", [&] { e.w->Grid().Visible = false; }},
      {"grid shown in red", [&] { e.w->Grid().Visible = true, e.w->Grid().LineColor = {1, 0, 0, 1}; }},
      {"another background", [&] { viewer.Buffer.BackgroundColor = {0.5f, 0.6f, 0.7f, 1}; }},
  };
  QImage before = live;
  // After each change the first rendering must be live and look different, and the second must be
  // kept and look the same. The difference matters: without it a change with no visible effect
  // would pass unnoticed.
  for (const auto& c : changes) {
    c.Change();
    const QImage changed = viewer.Render();
    EXPECT_FALSE(e.w->UnderlayKept()) << c.What;
    EXPECT_NE(changed, before) << c.What;
    EXPECT_EQ(viewer.Render(), changed) << c.What << ": kept";
    EXPECT_TRUE(e.w->UnderlayKept()) << c.What;
    // The changes add up, so the next picture is compared with this one and not with the first.
    before = changed;
  }
}

// "Beschriftung verschieben" from the pop-up of a selected room: the
// arrows move the label by 0.1 m a press; OK keeps one step, cancelling
// puts the label back and leaves no step.
TEST(FloorEditorWindow, TheRoomLabelMovesInItsDialogAsOneStep) {
  // Two presses to the right and one up give x 0.2 and z -0.1, as up on the plan is negative z.
  // The two rows differ just in how the dialog ends.
  const struct {
    int Result;
    TAffineVector After;
    std::size_t NewSteps;
  } rows[] = {{QDialog::Accepted, {0.2f, 0, -0.1f}, 1}, {QDialog::Rejected, {0, 0, 0}, 0}};
  for (const auto& row : rows) {
    Editor e;
    e.Office();
    TGLRoom* room = e.w->Floor().RoomList()[0];
    // The text's place before the move, since the offset is added to it and does not replace it.
    const TAffineVector text = room->AreaTextObject->Position();
    e.Click(e.PixelOf({3.0f, 0, -2.0f}), Qt::RightButton);
    ASSERT_EQ(e.w->Room(), room);
    auto* popup = e.w->findChild<QMenu*>("MainPopup");
    ASSERT_NE(popup, nullptr);
    QAction* label = popup->findChild<QAction*>("Beschriftungverschieben1");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible()) << "shown for a room";
    // The pop-up is closed first and its entry triggered directly further down, which keeps the
    // open menu from taking the input.
    popup->close();
    const std::size_t steps = e.w->Core().History().Transactions.size();
    // Stands in for the dialog's modal run. The label has to move while the dialog is still open,
    // so the offset and the text are checked before it is accepted or rejected.
    e.w->RunMoveText = [&](TMoveText& d) {
      d.show();
      for (const char* b : {"Btn_Right", "Btn_Right", "Btn_Up"}) d.Button(b)->click();
      EXPECT_NEAR(room->textdeltapos[0], 0.2f, 1e-6);
      EXPECT_NEAR(room->AreaTextObject->Position()[0], text[0] + 0.2f, 1e-5) << "the texts follow";
      if (row.Result == QDialog::Accepted) d.accept();
      else d.reject();
      return d.result();
    };
    label->trigger();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(room->textdeltapos[k], row.After[k], 1e-6) << row.Result;
    // Counted against the steps before the dialog: three presses make one step when accepted and
    // none when cancelled.
    EXPECT_EQ(e.w->Core().History().Transactions.size(), steps + row.NewSteps);
    if (row.NewSteps) {
      EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Beschriftung verschieben");
      e.w->Action("Undo_Action")->trigger();
      // The room is taken from the floor again, so the check does not depend on the old pointer
      // outliving the undo.
      EXPECT_NEAR(e.w->Floor().RoomList()[0]->textdeltapos[0], 0, 1e-6) << "undo puts the label back";
    }
    // A wall's pop-up has no label entry.
    e.Click(e.PixelOf({3.0f, 0, -4.36f}), Qt::RightButton);
    EXPECT_FALSE(label->isVisible());
    popup->close();
  }
}

TEST(FloorEditorWindow, DraggingANodeIsOneStepAndUndoPutsItBack) {
  Editor e;
  e.Office();
  TGLFloor& f = e.w->Floor();
  const double area = f.RoomList()[0]->UpdateArea();
  const std::size_t steps = e.w->Core().History().Transactions.size();
  // Node 2, the corner of the top and the right wall, is dragged 1 m to the right.
  const QPoint from = e.PixelOf({6.36f, 0, -4.36f});
  e.DragFromTo(from, e.PixelOf({7.36f, 0, -4.36f}));
  // The grid snap keeps the node's 0.06 offset from the 0.1 grid.
  EXPECT_NEAR(f.NodeList[2][0], 7.36f, 0.011);
  // The right wall now leans outwards and adds a triangle of about 1 m by 4 m, roughly 2 square
  // metres; more than 1 is enough to show that the room followed.
  EXPECT_GT(f.RoomList()[0]->UpdateArea(), area + 1);
  // The drag sent eight moves, yet they count as one step.
  EXPECT_EQ(e.w->Core().History().Transactions.size(), steps + 1);
  EXPECT_EQ(e.w->Action("Undo_Action")->text(), "Rückgängig - Verschiebung");
  QTest::keyClick(e.View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_NEAR(f.NodeList[2][0], 6.36f, 1e-5);
  EXPECT_NEAR(f.RoomList()[0]->UpdateArea(), area, 1e-4);
}

TEST(FloorEditorWindow, ArrowKeysAndDelete) {
  Editor e;
  e.Office();
  TGLFloor& f = e.w->Floor();
  e.Click(e.PixelOf({0.12f, 0, -0.12f}));
  ASSERT_NE(e.w->Core().SelectedMarker, nullptr);
  // With Shift an arrow key moves the node by 1 cm, here from 0.12 to 0.13.
  QTest::keyClick(e.View(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_NEAR(f.NodeList[0][0], 0.13f, 1e-5);
  QTest::keyClick(e.View(), Qt::Key_Delete);
  // Deleting a corner node takes the two walls that meet there with it.
  EXPECT_EQ(f.Walls().size(), 2u);
  // One undo brings back both walls.
  e.w->Action("Undo_Action")->trigger();
  EXPECT_EQ(f.Walls().size(), 4u);
}

TEST(FloorEditorWindow, TheThreeDTabAndBackKeepsThePlanCamera) {
  Editor e;
  e.Office();
  // Position and scale are compared exactly at the end: the plan camera has to be restored, not
  // fitted again.
  const TAffineVector pos = e.w->Camera().Position();
  const float scale = e.w->Camera().SceneScale;
  e.w->Tabs()->setCurrentIndex(1);
  EXPECT_NE(e.w->Camera().CameraStyle, gl::TGLCameraStyle::csOrthogonal);
  EXPECT_FALSE(e.w->Menu("Einfügen")->isEnabled());
  EXPECT_FALSE(e.w->Grid().Visible);
  e.w->Tabs()->setCurrentIndex(0);
  EXPECT_EQ(e.w->Camera().Position(), pos);
  EXPECT_EQ(e.w->Camera().SceneScale, scale);
  EXPECT_TRUE(e.w->Grid().Visible);
  EXPECT_TRUE(e.w->Menu("Einfügen")->isEnabled());
}

TEST(FloorEditorWindow, ClosingAsksOnlyAfterAChange) {
  {
    // Nothing was changed in this editor, so cancelling closes it without a question.
    Editor e;
    e.w->Action("Act_CloseCancel")->trigger();
    EXPECT_EQ(e.w->result(), QDialog::Rejected);
    EXPECT_TRUE(e.asked.empty());
  }
  for (bool yes : {true, false}) {
    Editor e;
    e.Office();
    // Either answer closes the window; it decides whether the result is accepted or rejected.
    e.closeAnswer = yes;
    e.w->Action("Act_CloseCancel")->trigger();
    ASSERT_EQ(e.asked.size(), 1u);
    EXPECT_EQ(e.asked[0], "übernehmen?|Alle Änderungen übernehmen?");
    EXPECT_EQ(e.w->result(), yes ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_FALSE(e.w->isVisible());
  }
  {
    // The question closed by its title bar, after the window's close box
    // and after Escape: the editor stays open with every wall.
    Editor e;
    e.Office();
    e.closeAnswer = std::nullopt;
    e.w->close();
    QTest::keyClick(e.View(), Qt::Key_Escape);
    // One question from the close box and one from Escape, both left unanswered.
    ASSERT_EQ(e.asked.size(), 2u);
    EXPECT_TRUE(e.w->isVisible());
    EXPECT_EQ(e.w->Floor().Walls().size(), 4u);
    // Escape while a wall is drawn ends the drawing and asks nothing.
    e.w->Action("AddWall240")->trigger();
    // The count of questions stays at two: this Escape is used up by the drawing mode and does not
    // reach the closing.
    QTest::keyClick(e.View(), Qt::Key_Escape);
    EXPECT_EQ(e.asked.size(), 2u);
    EXPECT_TRUE(e.w->isVisible());
    EXPECT_FALSE(e.w->Action("AddWall240")->isChecked());
  }
  Editor e;
  e.Office();
  e.w->Action("Act_CloseSave")->trigger();
  EXPECT_TRUE(e.asked.empty()) << "taking the floor never asks";
  EXPECT_EQ(e.w->result(), QDialog::Accepted);
  // The floor can still be taken after the window has closed, with all its walls.
  EXPECT_EQ(e.w->TakeFloor()->Walls().size(), 4u);
}

TEST(FloorEditorWindow, KeypadKeysZoomWhileHeldWithinTheirBounds) {
  Editor e;
  // The keys are sent to the view and need it to have the focus.
  e.View()->setFocus();
  struct {
    const char* Why;
    float From;
    Qt::Key Key;
    bool Grows;
    float Bound;
  } const cases[] = {
      {"plus zooms in", 1, Qt::Key_Plus, true, 15},
      {"plus stops at 15", 14.99f, Qt::Key_Plus, true, 15},
      {"minus zooms out", 1, Qt::Key_Minus, false, 0.005f},
      {"minus stops at 0.005", 0.0051f, Qt::Key_Minus, false, 0.005f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // Each case starts from its own scale, so the order of the rows does not matter.
    e.w->Camera().SceneScale = c.From;
    QTest::keyPress(e.View(), c.Key, Qt::KeypadModifier);
    // The key is held for 150 ms of real time, because the zoom goes on for as long as it is down.
    QTest::qWait(150);
    QTest::keyRelease(e.View(), c.Key, Qt::KeypadModifier);
    const float s = e.w->Camera().SceneScale;
    if (c.Grows) {
      // From 1 the scale must grow by at least 5 %. From 14.99 there is hardly room left, so it
      // must merely not shrink; the small slack is for float rounding.
      EXPECT_GT(s, c.From * (c.From < 14 ? 1.05f : 1.0f) - 1e-6f);
      EXPECT_LE(s, c.Bound);
    } else {
      // The same downwards: at least 5 % smaller from 1, and from 0.0051 merely not larger.
      EXPECT_LT(s, c.From * (c.From > 0.006f ? 0.95f : 1.0f) + 1e-6f);
      EXPECT_GE(s, c.Bound);
    }
  }
  // Keypad 6 slides the plan to the right.
  const float x = e.w->Camera().Position()[0];
  // Back to a normal scale, as the last case ended near the lower bound.
  e.w->Camera().SceneScale = 1;
  QTest::keyPress(e.View(), Qt::Key_6, Qt::KeypadModifier);
  QTest::qWait(150);
  QTest::keyRelease(e.View(), Qt::Key_6, Qt::KeypadModifier);
  EXPECT_GT(e.w->Camera().Position()[0], x + 0.01f);
}

TEST(FloorEditorWindow, RulersShowTheOriginAndTheMillimetreScale) {
  Editor e;
  e.Office();
  EXPECT_FALSE(e.w->Ruler(true)->isVisible());
  e.w->Action("ShowRuler")->trigger();
  // Showing the rulers takes space from the view, so the layout has to settle before pixels are
  // worked out.
  QApplication::processEvents();
  ASSERT_TRUE(e.w->Ruler(true)->isVisible());
  ASSERT_TRUE(e.w->Ruler(false)->isVisible());
  e.w->UpdateRulers();
  // The rulers' zero must be the pixel where the plan's origin is drawn: its x for the upper
  // ruler, its y for the left one.
  const QPoint origin = e.PixelOf({0, 0, 0});
  EXPECT_EQ(e.w->Ruler(true)->Zero(), origin.x());
  EXPECT_EQ(e.w->Ruler(false)->Zero(), origin.y());
  // Both ends of the metre are rounded to whole pixels, so the scale may differ by one.
  const QPoint metre = e.PixelOf({1, 0, 0});
  EXPECT_NEAR(e.w->Ruler(true)->Scale(), metre.x() - origin.x(), 1) << "pixels per 1000 mm";
  // Gone in 3D, back in 2D.
  e.w->Tabs()->setCurrentIndex(1);
  EXPECT_FALSE(e.w->Ruler(true)->isVisible());
  EXPECT_FALSE(e.w->Action("ShowRuler")->isEnabled());
  e.w->Tabs()->setCurrentIndex(0);
  EXPECT_TRUE(e.w->Ruler(false)->isVisible());
}

TEST(FloorEditorWindow, HoldingSpacePansWithTheMouseAndLettingGoStops) {
  Editor e;
  e.View()->setFocus();
  // The real pointer is put where the first move will be sent, so that panning does not start with
  // a jump.
  QCursor::setPos(e.View()->mapToGlobal(QPoint(400, 300)));
  QTest::keyPress(e.View(), Qt::Key_Space);
  ASSERT_TRUE(e.w->SpacePan());
  const TAffineVector before = e.w->Camera().Position();
  // The first move stays at the starting point; the second goes 100 px to the left and has to
  // shift the camera to the right.
  e.Send(QEvent::MouseMove, {400, 300}, Qt::NoButton, Qt::NoButton);
  e.Send(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
  EXPECT_GT(e.w->Camera().Position()[0], before[0] + 0.05f) << "the plan follows the pointer to the left";
  EXPECT_EQ(e.View()->cursor().shape(), Qt::ClosedHandCursor);
  QTest::keyRelease(e.View(), Qt::Key_Space);
  EXPECT_FALSE(e.w->SpacePan());
  EXPECT_NE(e.View()->cursor().shape(), Qt::ClosedHandCursor);
  const TAffineVector after = e.w->Camera().Position();
  // With the key up, a further move of 100 px has to leave the camera exactly where it was.
  e.Send(QEvent::MouseMove, {200, 300}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(e.w->Camera().Position(), after);
}

TEST(FloorEditorWindow, AnEmptyFloorOpensOnTheDefaultArea) {
  Editor e;
  QApplication::processEvents();
  // Plan y -0.5 .. 8 fills 99 % of the height (the tighter axis here).
  EXPECT_NEAR(e.w->Camera().Position()[0], 4.75f, 1e-4);
  // The middle of plan y -0.5 and 8 is 3.75, negated for the floor's z.
  EXPECT_NEAR(e.w->Camera().Position()[2], -3.75f, 1e-4);
  // Half of the 8.5 m shown is 4.25 m. As that is 99 % of the camera's half height, the latter
  // comes to about 4.29.
  EXPECT_NEAR(0.99f * e.w->Camera().OrthoHalfHeight(), 4.25f, 0.01f);
}

}  // namespace
}  // namespace kelmoria
