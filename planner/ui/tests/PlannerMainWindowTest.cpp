// The planner's window: its actions, the page switch and scene files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>

#include "ActionTableChecks.h"
#include "PlannerUiSlots.h"
#include "BZip2Streams.h"
#include "GLBlockPool.h"
#include "GLFloor.h"
#include "GLMaterialProxyObject.h"
#include "filesloadsave.h"
#include "IconTheme.h"
#include "GLWall.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "DlgDXFOptions.h"
#include "DlgXMLSaveOptions.h"
#include "GLText.h"
#include "PlannerMainWindow.h"
#include "X3DEncodings.h"
#include "GLInteractor.h"
#include "DlgFloorEditor.h"
#include "DlgSingleView.h"
#include "FloorWizard.h"
#include "FloorEditorCore.h"
#include "PlannerTestSupport.h"
#include "SceneDocuments.h"
#include "UnitBase64.h"
#include "LegacyTestFiles.h"

namespace kelmoria {
namespace {

// The rows pin the state of selected actions in a window without a host, so commands only a host
// can serve are expected disabled here. The closing loop then goes over the whole action list for
// visibility and icons.
TEST(PlannerMainWindow, EveryActionWithItsStateAndNoneHidden) {
  TForm_Main w;
  EXPECT_EQ(w.windowTitle(), "Vistrel");
  // A change to the action table has to change this number too, so an action can't come or go
  // unnoticed.
  EXPECT_EQ(w.ActionNames().size(), 117u);
  const struct {
    const char* name;
    bool enabled, checked;
    const char* key;
  } rows[] = {
      {"DateiNeu", true, false, "Ctrl+N"},
      {"DateiOeffnen", true, false, "Ctrl+O"},
      {"SaveScene", true, false, "Ctrl+S"},
      {"SaveSceneAs", true, false, "Ctrl+Shift+S"},
      {"Beenden", true, false, "Alt+F4"},
      {"Ebenenverwaltung", true, false, ""},
      {"Kameraverwaltung", true, false, ""},
      {"Homeposition", true, false, "Ctrl+H"},
      {"ToolBar_Top_2D_Visible", true, true, ""},
      {"ToolBar_Left_3D_Visible", true, true, ""},
      {"StatusBar_Visible", true, true, ""},
      // an empty history has nothing to undo
      {"Undo_Action", false, false, "Ctrl+Z"},
      // without a host there is nobody to tell
      {"Info", false, false, ""},
      {"CenterCam", true, false, "F6"},
      // the views, the inspector, the render modes and the plan's box zoom are live
      {"Zoom_Box", true, false, "F9"},
      {"TopView", true, false, ""},
      {"Zoom_In", true, false, "F8"},
      {"Crosshair", true, false, "F12"},
      // the plan print, the 3D picture and the photos
      {"Drucken", true, false, "Ctrl+P"},
      {"Bild_Drucken", true, false, ""},
      {"PovRay", true, false, ""},
      {"FastRendering", true, false, ""},
      {"LoadBlock", true, false, "Ctrl+B"},
      {"ImportObject", true, false, ""},
      {"Export_ToDXF", true, false, ""},
      {"Import_Grundriss", true, false, ""},
      // saved from a selection, enabled as the Extras menu opens
      {"SaveBlock", false, false, "Ctrl+Alt+B"},
      {"Show_Eigenschaften", true, true, ""},
      {"Texturiert", true, true, ""},
      {"ShowDimensions", true, true, ""},
      {"Navigation", true, false, ""},
      // the configurator: the host's, or the test window
      {"Artivon_Open", true, false, "F3"},
      // a floor is drawn in the floor editor
      {"Add_Etage", true, false, ""},
      // the editing and insertion commands; paste and the clipboard only for a host
      {"Delete_Selected", true, false, "Del"},
      {"Copy_Selected", true, false, "Ctrl+C"},
      {"Gruppieren", true, false, "Ctrl+G"},
      {"Add_Light", true, false, ""},
      {"Add_Text", true, false, ""},
      {"ObjectText", true, true, "F11"},
      {"Act_DeleteLights", true, false, ""},
      {"Act_Paste", false, false, "Ctrl+V"},
      {"CopyToClipboard", false, false, ""},
      {"Act_ObjectSettings", true, false, ""},
      // the pick's menus: the invoicing entries only for a host that serves them
      {"ShowInvoiceProperties", false, false, ""},
      {"AssignInvoice", false, false, ""},
      {"EditPick", true, false, ""},
      {"SetScaleMode", true, false, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QAction* a = w.Action(r.name);
    // A missing action ends the test here, because the lines below use the pointer.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->isEnabled(), r.enabled);
    EXPECT_EQ(a->isChecked(), r.checked);
    // An empty key makes an empty key sequence, so the rows with "" check that the action has no
    // shortcut.
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(r.key)));
  }
  // ShowSceneTree is expected hidden in any case. Acthelp follows ManualFile(): with an empty path
  // it must be hidden, with a path it must be visible. For the other names the expression gives
  // true.
  for (const auto& n : w.ActionNames()) {
    // "Hilfe" shows only with a manual to open
    EXPECT_EQ(w.Action(n)->isVisible(), n != "ShowSceneTree" && (n != "Acthelp" || !TForm_Main::ManualFile().isEmpty())) << n;
    EXPECT_FALSE(w.Action(n)->icon().isNull()) << n;
  }
  EXPECT_EQ(w.Action("Add_Polygone")->toolTip(), "Polgon einfügen");
  EXPECT_EQ(w.Action("Zoom_Out")->text(), "Zoom ½");
}

// Alone and under a host that serves every command, on the plan and in the
// 3D world, with nothing and with an object selected: an enabled action
// does something, no key is on two actions (Qt would fire neither), no menu
// or bar shows one text twice. Under such a host the host's commands are live.
TEST(PlannerMainWindow, EveryEnabledActionHasAHandlerAndKeysAreUnique) {
  // Declared before the windows, so it outlives each window that holds a pointer to it. The
  // handlers do nothing, as this test looks at the state of the actions and counts no calls.
  TNachrichtenManager host;
  host.OnPaste = host.OnPasteFromClipboard = host.OnNewScene = host.OnSaveScene = host.OnSaveSceneAs = [](void*) {};
  host.OnCopyToClipboard = [](const TNachrichtenManager::TIDs&, TStream*) {};
  host.OnInvoiceProperties = host.OnCopyFeatures = host.OnAssignInvoicing = host.OnShowSceneInfo = [](int) {};
  host.OnApplyFeatures = host.OnDetachInvoicing = [](const TNachrichtenManager::TIDs&) {};
  // The cast gives both list entries the same pointer type; a bare nullptr beside &host would
  // leave the loop's list without a type.
  for (TNachrichtenManager* messages : {static_cast<TNachrichtenManager*>(nullptr), &host}) {
    TForm_Main w(messages);
    w.UpdateHostActions();
    for (const char* a : {"Act_Paste", "CopyToClipboard", "LoadFromClipboard", "ShowInvoiceProperties", "CopyFeatures",
                          "ApplyFeatures", "DetachInvoice", "AssignInvoice", "Info"})
      EXPECT_EQ(w.Action(a)->isEnabled(), messages != nullptr) << a;
    TMyGLGraphic* cube = w.SceneManager().AddPrimitive("TGLCubeEx", {0, 0, 0}, {1, 1, 1});
    // Page 0 is the plan and page 2 the 3D world. With two hosts and two selection states this
    // makes eight combinations.
    for (int page : {0, 2})
      for (bool selected : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "host " << (messages != nullptr) << ", selected " << selected << ", page "
                                          << page);
        // the page switch drops the selection
        w.SetPage(page);
        // The object is selected after SetPage and before the two updates: selected earlier it
        // would be lost again, and selected later the menu update would not see it for SaveBlock.
        if (selected) w.Interactor().SelectObject(cube, gl::TMouseButton::mbLeft, 0, 0, 0);
        w.UpdateHostActions();
        w.UpdateEditMenu();
        EXPECT_EQ(w.Action("SaveBlock")->isEnabled(), selected);
        // Comparing with an empty list, instead of asking whether the list is empty, makes a
        // failure print the faults themselves.
        EXPECT_EQ(kelmoria::testing::ActionTableFaults(w.Actions(), w), std::vector<std::string>{});
      }
  }
}

TEST(PlannerMainWindow, DrawingsComeInAndGoOutAsDXF) {
  TForm_Main w;
  QStringList errors;
  w.ShowError = [&](const QString& t) { errors << t; };
  QTemporaryDir dir;
  const QString in = dir.filePath("in.dxf"), out = dir.filePath("out.dxf");
  QFile f(in);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // A DXF file is pairs of lines, a group code and its value. This one holds a single LINE on
  // layer "Wand": codes 10, 20, 30 give its start (0, 0, 0) and 11, 21, 31 its end (2, 0, 0).
  f.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nLINE\r\n8\r\nWand\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n"
          "11\r\n2\r\n21\r\n0\r\n31\r\n0\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  f.close();
  // The checks below count from here, so they hold whatever a new scene already contains.
  const int before = w.SceneManager().Sceneqvo->Count();
  double shownScale = 0;
  // The callback answers in place of the options dialog. It notes the scale offered, which must be
  // 1, and returns 0.5 as the scale to import with.
  ASSERT_TRUE(w.ImportDXF(in, [&](TDXFImportOptions& d) -> std::optional<double> {
    shownScale = d.ChosenScale();
    return 0.5;
  }));
  EXPECT_DOUBLE_EQ(shownScale, 1);
  EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), before + 1);

  // a drawing of texts only comes in as labels, hanging at the mouse with their group
  const QString texts = dir.filePath("texte.dxf");
  QFile t(texts);
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  // One TEXT and no line: placed at (1, 2, 0), with code 40 giving the height 0.2 and code 1 the
  // words.
  t.write("0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nTEXT\r\n8\r\nSchrift\r\n10\r\n1\r\n20\r\n2\r\n30\r\n0\r\n"
          "40\r\n0.2\r\n1\r\nBesprechung\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n");
  t.close();
  ASSERT_TRUE(w.ImportDXF(texts, [](TDXFImportOptions&) { return std::optional<double>(1.0); }));
  // Messages collected so far are reported with their text before the count is checked, so a
  // failed import says why.
  for (const auto& e : errors) ADD_FAILURE() << e.toStdString();
  ASSERT_EQ(w.SceneManager().Sceneqvo->Count(), before + 2);
  // The first import went in at index before, the second at before + 1.
  gl::TGLBaseSceneObject* group = w.SceneManager().Sceneqvo->Children(before + 1);
  TGLText* label = nullptr;
  for (int i = 0; i < group->Count(); ++i)
    if (auto* l = dynamic_cast<TGLText*>(group->Children(i))) label = l;
  ASSERT_TRUE(label);
  // The file holds only the word; the label's text ends with a line break.
  EXPECT_EQ(label->GetText(), "Besprechung\r\n");
  EXPECT_EQ(w.Interactor().ObjectLoaded, group);
  // No mouse click sets the group down in this test, so it is released by hand. It stays in the
  // scene, which is why the last count is still before + 2.
  w.Interactor().ObjectLoaded = nullptr;

  EXPECT_TRUE(w.ExportDXF(out, false, true, false));
  EXPECT_TRUE(QFile::exists(out));
  EXPECT_FALSE(w.ImportDXF(dir.filePath("fehlt.dxf"), {}));
  // The list was not cleared since the start, so this one message also shows that the two imports
  // and the export gave none.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith("Die DXF-Datei kann nicht gelesen werden"));
  EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), before + 2) << "a failed import adds nothing";
}

// "Grafik exportieren" as X3D: "Speicheroptionen" first, then the whole
// plan with the 3D objects, "nur 2D Objekte" given back afterwards.
TEST(PlannerMainWindow, X3DExportAsksForTexturesAndKeepsThe2DSwitch) {
  TForm_Main w;
  QStringList errors;
  w.ShowError = [&](const QString& t) { errors << t; };
  QTemporaryDir dir;
  // The first two cases give opposite answers to both switches. The third names a folder that does
  // not exist, so the file can't be written: one message and no file.
  const struct {
    bool textures, only2D;
    QString file;
    bool ok;
  } cases[] = {
      {true, true, dir.filePath("plan.x3d"), true},
      {false, false, dir.filePath("plan2.x3d"), true},
      {false, false, dir.filePath("fehlt/plan.x3d"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    errors.clear();
    w.Action("Only2DObjects")->setChecked(c.only2D);
    bool asked = false;
    // Queued before the export, because the dialog blocks the call until it is closed; the timer
    // fires inside the dialog's own event loop. If another window or none is active, asked stays
    // false and the check below fails.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<TXMLSaveOptions*>(QApplication::activeModalWidget());
      if (!d) return;
      asked = true;
      EXPECT_EQ(d->windowTitle(), "Speicheroptionen");
      // The box starts unchecked in the second case too, although the first was answered with
      // textures, so the last answer is not offered again.
      EXPECT_FALSE(d->Chk_Textures->isChecked());
      d->Chk_Textures->setChecked(c.textures);
      d->Button1->click();
    });
    EXPECT_EQ(w.ExportX3DFile(c.file), c.ok);
    EXPECT_TRUE(asked);
    // The answer travels in a global variable, set by the dialog's result even where the file
    // can't be written.
    EXPECT_EQ(X3DWithTextures, c.textures);
    // The export needs the 3D objects and so has to lift this switch for a while; the first case,
    // with the switch on, shows it is set again.
    EXPECT_EQ(w.Action("Only2DObjects")->isChecked(), c.only2D);
    EXPECT_EQ(errors.size(), c.ok ? 0 : 1);
    if (c.ok) {
      QFile f(c.file);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_TRUE(f.readAll().contains("<X3D"));
    } else {
      EXPECT_FALSE(QFile::exists(c.file));
    }
  }
  // The variable is shared by the whole program, so it is put back for the tests that follow.
  X3DWithTextures = false;
}

// A part whose texture is gone: the export is written all the same, and the
// window names the texture once in a warning.
TEST(PlannerMainWindow, X3DExportWarnsOfAMissingTextureOnce) {
  TForm_Main w;
  QStringList errors;
  w.ShowError = [&](const QString& t) { errors << t; };
  TGLSceneManager& m = w.SceneManager();
  // One block with one cube serves as master for both parts below.
  TGLBlock* block = m.BlockPool->AddBlock("Teil", "1");
  block->AddNewChild<TGLCubeEx>();
  TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
  // Two parts with the same material name: a warning per part would give two messages, while one
  // is expected.
  for (int i = 0; i < 2; ++i) {
    TGLMaterialProxyObject* p = g->AddProxy3D();
    p->SetMasterObject(block);
    p->Material.MaterialLibrary = &m.MaterialManager->MaterialLibrary;
    // The name is set without adding such a material to the library, which makes it the missing
    // texture.
    p->Material.LibMaterialName = "Nussbaum";
  }
  QTemporaryDir dir;
  // Takes the dialog with its boxes as they stand.
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<TXMLSaveOptions*>(QApplication::activeModalWidget())) d->Button1->click();
  });
  EXPECT_TRUE(w.ExportX3DFile(dir.filePath("plan.x3d")));
  EXPECT_TRUE(QFile::exists(dir.filePath("plan.x3d")));
  // The export has returned true and the file exists, yet there is a message: it is a warning and
  // not a failure.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], "Die Textur Nussbaum fehlt; die Teile werden in ihrer Farbe exportiert.");
}

// "Block speichern" for the sales host: after the file name "Speicheroptionen"
// asks, and the block handed to the host carries the textures as answered.
TEST(PlannerMainWindow, TheSalesBlockTakesItsTexturesAsAnswered) {
  TNachrichtenManager host;
  std::string saved, file;
  std::vector<int> savedIDs;
  // The bytes are copied within the call, so the test keeps no pointer to the stream afterwards.
  // The cast holds only as long as the window hands over a TMemoryStream.
  host.OnSaveBlock = [&](const TNachrichtenManager::TIDs& ids, const std::string& name, TStream* block) {
    savedIDs = ids;
    file = name;
    saved = static_cast<TMemoryStream*>(block)->DataString();
  };
  TForm_Main w(&host);
  w.show();
  TGLSceneManager& m = w.SceneManager();
  QTemporaryDir dir;
  // The graphic needs a real texture, or a block with textures would be the same as one without.
  TMyGLGraphic* g = testing_support::AddTexturedCubeGraphic(m, dir.filePath("gruen.jpg").toStdString());
  ASSERT_NE(g, nullptr);
  w.Interactor().SelectObject(g, gl::TMouseButton::mbLeft, 0, 0, 0);
  // The command saves what is selected, so exactly this graphic must be selected before it runs.
  ASSERT_EQ(m.GetSelectedIDs(), std::vector<int>{g->ID()});
  // Writes the same graphic straight to a stream, giving the bytes the host should receive for
  // each answer.
  const auto block = [&](bool textures) {
    TMemoryStream s;
    SaveToBlockStream(m, textures, &s, {g->ID()}, false);
    return s.DataString();
  };
  // The comparison at the end means something only if the two answers give different bytes.
  ASSERT_NE(block(true), block(false));
  for (const bool textures : {true, false}) {
    SCOPED_TRACE(textures);
    // Cleared for each round, so bytes left from the first can't pass for the second, and the
    // checks in the dialogs can tell whether the host was called too early.
    saved.clear();
    bool asked = false;
    // A repeating timer, not a single shot, because two dialogs come one after the other. Each
    // timeout looks at the active one: the file dialog gets the name, the options dialog the
    // answer.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* f = qobject_cast<QFileDialog*>(modal)) {
        EXPECT_TRUE(saved.empty());
        f->setDirectory(dir.path());
        // Qt's own file dialog gives its name field this object name.
        if (auto* name = f->findChild<QLineEdit*>("fileNameEdit")) name->setText("tisch");
        QTest::keyClick(f, Qt::Key_Return);
      } else if (auto* d = qobject_cast<TXMLSaveOptions*>(modal)) {
        // The host must not have the block yet: it gets it only once this question is answered
        // too.
        EXPECT_TRUE(saved.empty());
        asked = true;
        d->Chk_Textures->setChecked(textures);
        d->Button1->click();
      }
    });
    answer.start(20);
    w.Action("SaveBlock")->setEnabled(true);  // as the "Extras" menu does on opening with a selection
    // The call runs through both dialogs and comes back when they are closed, so the timer can be
    // stopped right after it.
    w.Action("SaveBlock")->trigger();
    answer.stop();
    EXPECT_TRUE(asked);
    // Only "tisch" was typed, so the window has added the suffix ".qvvsb".
    EXPECT_EQ(file, dir.filePath("tisch.qvvsb").toStdString());
    EXPECT_EQ(savedIDs, std::vector<int>{g->ID()});
    EXPECT_EQ(saved, block(textures));
  }
}

TEST(PlannerMainWindow, PageSwitchShowsTheTabsMenusAndToolBarsAndTellsTheHost) {
  TNachrichtenManager host;
  std::vector<int> told;
  host.OnPageChanged = [&](int i) { told.push_back(i); };
  TForm_Main w(&host);
  w.show();
  // Anything told while the window was built and shown is dropped; from here on only the test's
  // own switches count.
  told.clear();
  // The head light shines from the camera shown, on both pages.
  const auto headLightShown = [&w] {
    // A head light is a light hung under the camera, with layer -2. Without a camera the loop does
    // not run and the answer is false.
    const TGLCamera* c = w.Viewer()->Camera();
    for (int i = 0; c && i < c->Count(); ++i)
      if (const auto* l = dynamic_cast<const TGLLight*>(c->Children(i)); l && l->Layer == -2) return true;
    return false;
  };
  EXPECT_TRUE(headLightShown());
  // Changing the tab is the user's way to switch, so the host is expected to hear of page 2.
  w.Tabs()->setCurrentIndex(2);
  EXPECT_EQ(w.Viewer()->Camera()->Name, StandardCameraName);
  EXPECT_TRUE(headLightShown());
  EXPECT_TRUE(w.ToolBar("ToolBar_Top_3D")->isVisible());
  EXPECT_FALSE(w.ToolBar("ToolBar_Top_2D")->isVisible());
  EXPECT_TRUE(w.MainMenu(true)->isVisible());
  EXPECT_FALSE(w.SceneManager().Sceneqvo->Render2D);
  // The article list belongs to the host: only it hears of the switch.
  w.Tabs()->setCurrentIndex(1);
  // Page 1 has no view of its own here, so the tool bars of the 3D page stay.
  EXPECT_TRUE(w.ToolBar("ToolBar_Top_3D")->isVisible());
  // A switch the host asked for is not reported back.
  w.SetPage(0, true);
  EXPECT_TRUE(headLightShown());
  EXPECT_TRUE(w.ToolBar("ToolBar_Top_2D")->isVisible());
  EXPECT_TRUE(w.SceneManager().Sceneqvo->Render2D);
  // The two tab changes are told in their order; the switch to page 0, made with true as second
  // argument, is missing from the list.
  EXPECT_EQ(told, (std::vector<int>{2, 1}));
  // A tool bar switched off stays off over a page switch.
  w.Action("ToolBar_Left_2D_Visible")->trigger();
  EXPECT_FALSE(w.ToolBar("ToolBar_Left_2D")->isVisible());
  // There and back, as the return to the plan is what shows the plan's tool bars again.
  w.SetPage(2);
  w.SetPage(0);
  EXPECT_FALSE(w.ToolBar("ToolBar_Left_2D")->isVisible());
  // The other bar of the same page does come back, so only the one switched off is held back.
  EXPECT_TRUE(w.ToolBar("ToolBar_Top_2D")->isVisible());
}

TEST(PlannerMainWindow, OpenEditSaveReopenAndUndo) {
  QTemporaryDir dir;
  const QString file = dir.filePath("buero.qvv");
  QStringList errors;
  TForm_Main w;
  w.ShowError = [&](const QString& t) { errors << t; };
  auto& m = w.SceneManager();
  auto* g = testing_support::AddCubeGraphic(m, "Tisch");
  g->SetPosition(1, 2, 0);
  ASSERT_TRUE(w.SaveSceneFileAs(file));

  TForm_Main other;
  // Both windows write into the same list, so the message counts further down cover the two
  // together.
  other.ShowError = w.ShowError;
  ASSERT_TRUE(other.OpenSceneFile(file));
  auto& o = other.SceneManager();
  ASSERT_EQ(o.Sceneqvo->Count(), 1);
  auto* loaded = dynamic_cast<TMyGLGraphic*>(o.Sceneqvo->Children(0));
  ASSERT_TRUE(loaded);
  EXPECT_FLOAT_EQ(loaded->Position()[1], 2);
  EXPECT_TRUE(other.RecentFiles().isEmpty());  // the host keeps the recent files
  EXPECT_EQ(other.FileName(), file);

  // An edit with its undo step, saved, reopened; then undone.
  other.Undo().BeginTransaction("Verschieben");
  // The undo object is made before the move, since undo gives back the state of this moment: x is
  // 1 here and 4 after the next line.
  other.Undo().AddItem(2, 0, std::make_unique<TGLUndoObject>(loaded, &other.Undo(), true));
  loaded->SetPosition(4, 4, 0);
  other.Undo().EndTransaction();
  EXPECT_TRUE(other.Action("Undo_Action")->isEnabled());
  ASSERT_TRUE(other.SaveSceneFileAs(file));
  ASSERT_TRUE(w.OpenSceneFile(file));
  // Opening has replaced the planning in w, so the graphic is fetched from the scene again and not
  // reached through g.
  EXPECT_FLOAT_EQ(dynamic_cast<TMyGLGraphic*>(m.Sceneqvo->Children(0))->Position()[0], 4);
  other.Action("Undo_Action")->trigger();
  // x is back from 4 to 1. The transaction was the only one, so the action is disabled again.
  EXPECT_FLOAT_EQ(loaded->Position()[0], 1);
  EXPECT_FALSE(other.Action("Undo_Action")->isEnabled());

  // Bad input: nothing changes but the message.
  QFile junk(dir.filePath("kaputt.qvv"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("keine Planung");
  junk.close();
  EXPECT_FALSE(w.OpenSceneFile(junk.fileName()));
  EXPECT_FALSE(w.OpenSceneFile(dir.filePath("fehlt.qvv")));
  // One message for each of the two refused files, and none from the opens and saves before them.
  ASSERT_EQ(errors.size(), 2);
  EXPECT_TRUE(errors[0].startsWith("Die Datei ist keine lesbare Planung"));
  EXPECT_EQ(m.Sceneqvo->Count(), 1);
  // The name of the last good file is kept, so a refused file can't become the target of the next
  // save.
  EXPECT_EQ(w.FileName(), file);
  // The folder does not exist, so the save fails and adds the third message.
  EXPECT_FALSE(w.SaveSceneFileAs(dir.filePath("kein/ordner/x.qvv")));
  EXPECT_EQ(errors.size(), 3);

  w.Action("DateiNeu")->trigger();
  EXPECT_EQ(m.Sceneqvo->Count(), 0);
  // The name goes with the planning; otherwise a save of the new scene would land in the old file.
  EXPECT_TRUE(w.FileName().isEmpty());
}

// Every kind of file offered to the scene and block open: the right kind
// loads, any other gives its message and leaves the planning as it was.
TEST(PlannerMainWindow, FilesOfEachKindOfferedToEachOpen) {
  QTemporaryDir dir;
  QStringList errors;
  TForm_Main w;
  w.ShowError = [&](const QString& t) { errors << t; };
  auto& m = w.SceneManager();
  auto* g = testing_support::AddCubeGraphic(m, "Tisch");
  // A block is saved by the ids of its objects, so the graphic needs one first.
  g->SetID(m.GetFreeID());
  // The colour serves as a mark: a window that has loaded this scene must show it afterwards.
  w.SceneSettings().BackColor = 0x0000FF;
  const QString scene = dir.filePath("raum.qvv"), upper = dir.filePath("RAUM.QVV"), blockFile = dir.filePath("tisch.qvvb"),
                blockAsScene = dir.filePath("tisch.qvv"), sales = dir.filePath("auftrag.qvos");
  ASSERT_TRUE(w.SaveSceneFileAs(scene));
  // The same bytes under an upper-case name, to show that the case of the suffix does not matter.
  ASSERT_TRUE(QFile::copy(scene, upper));
  ASSERT_TRUE(w.SaveBlockFileAs(blockFile, {g->ID()}));
  // A block under a scene's suffix: the window must refuse it by its content, as the name would
  // let it pass.
  ASSERT_TRUE(QFile::copy(blockFile, blockAsScene));
  {
    QFile f(scene);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A sales file carries the scene's bytes as Base64 text inside XML, and the whole is then
    // packed with bzip2.
    const std::string xml = "<sales_qvo><T_VORGANG><T_PLANUNGEN><PLANUNG_BIN>" + Base64Encode(f.readAll().toStdString()) +
                            "</PLANUNG_BIN></T_PLANUNGEN></T_VORGANG></sales_qvo>";
    TMemoryStream plain(xml);
    // The block around these lines closes the output stream, so the file is complete before it is
    // opened below.
    TFileStream out(sales.toStdString(), TFileMode::fmCreate);
    BZCompressStream(&plain, &out);
  }
  const struct {
    QString file;
    bool asBlock, loads;
    const char* message;  // the second line of the error
    int objects;          // placed objects afterwards
  } cases[] = {
      {scene, false, true, nullptr, 1},
      {upper, false, true, nullptr, 1},
      {sales, false, true, nullptr, 1},
      {blockAsScene, false, false, "Die Datei ist kein Szenendokument.", 1},
      {scene, true, false, "Die Datei ist kein Blockdokument.", 1},
      {blockFile, true, true, nullptr, 2},
  };
  TForm_Main other;
  other.ShowError = w.ShowError;
  // The cases run in order on one window, so the counts build on each other: each scene replaces
  // the last and leaves 1, a refused file changes nothing, and the block is added for 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    errors.clear();
    // Before a scene the colour is set to 0, so finding 0x0000FF afterwards proves the scene
    // brought it. Before a block it is already 0x0000FF and must stay, as a block does not touch
    // the scene's settings.
    other.SceneSettings().BackColor = c.asBlock ? 0x0000FF : 0;
    EXPECT_EQ(c.asBlock ? other.OpenBlockFile(c.file) : other.OpenSceneFile(c.file), c.loads);
    EXPECT_EQ(other.SceneManager().Sceneqvo->Count(), c.objects);
    if (c.loads) {
      EXPECT_TRUE(errors.isEmpty());
      EXPECT_EQ(other.SceneSettings().BackColor, 0x0000FFu);
    } else {
      ASSERT_EQ(errors.size(), 1);
      // The first line of the message is left out of the comparison; only its ending tells the
      // cases apart.
      EXPECT_TRUE(errors[0].endsWith(QString::fromUtf8(c.message))) << errors[0].toStdString();
    }
  }
  // An older text scene its reader refuses: its own message only.
  {
    QFile junk(dir.filePath("alt.qvo"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("keine Planung");
  }
  std::vector<std::string> legacy;
  // The reader of the older format reports through this slot, not through ShowError, so both ways
  // are collected.
  PlannerFormatsSlots().LegacyFileMessage = [&](TLegacyMessageKind, const std::string& t) { legacy.push_back(t); };
  errors.clear();
  EXPECT_FALSE(other.OpenSceneFile(dir.filePath("alt.qvo")));
  // The slot is shared by the program and the lambda refers to a local list, so it is emptied
  // before the test ends.
  PlannerFormatsSlots().LegacyFileMessage = nullptr;
  // The sum is 1 only if either the reader or the window spoke, and not both.
  EXPECT_EQ(legacy.size() + errors.size(), 1u);
  EXPECT_EQ(other.SceneManager().Sceneqvo->Count(), 2);

  // Only a scene file's name is kept for "Speichern".
  ASSERT_TRUE(other.OpenSceneFile(sales));
  // The load succeeded and yet no name is kept, so a later save can't write a plain scene over the
  // sales file.
  EXPECT_TRUE(other.FileName().isEmpty());
  // The file and the load time in the caption; the progress gone.
  EXPECT_TRUE(QRegularExpression("^Vistrel - " + QRegularExpression::escape(QFileInfo(sales).fileName()) +
                                 " - Ladezeit: [0-9]+[.,][0-9]{3} s$")
                  .match(other.windowTitle())
                  .hasMatch())
      << other.windowTitle().toStdString();
  EXPECT_FALSE(other.ProgressBar()->isVisible());
}

// Every tool-bar button shows a picture: the style's, the theme's or our
// own drawing, never the caption's initials on the blue tile.
TEST(PlannerMainWindow, OlderBlockFilesAddTheirObjects) {
  using namespace legacytest;
  QTemporaryDir dir;
  QStringList errors;
  TForm_Main w;
  w.ShowError = [&](const QString& t) { errors << t; };
  // The older file is put together as text lines: a header, a pool with the block "TISCH", and one
  // object that inserts it.
  TLines lines = {"Kelmoria d"};
  Append(lines, Pool({PoolBlock("TISCH", SquareFace())}));
  Append(lines, Object("tblockpoly", 7, {Insert("TISCH")}, {}));
  const QString good = dir.filePath("tisch.qvb"), bad = dir.filePath("kaputt.QVB");
  // The second file is the first 120 bytes of the same container, cut off so that unpacking fails.
  // Its suffix is in upper case, so it must still be recognised as an older block file to give
  // that message.
  for (const auto& [file, bytes] : {std::pair{good, Container(lines)}, std::pair{bad, Container(lines).substr(0, 120)}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  EXPECT_TRUE(w.OpenBlockFile(good));
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), 1);
  EXPECT_FALSE(w.OpenBlockFile(bad));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].endsWith("Fehler beim Entpacken")) << errors[0].toStdString();
  // The count is still 1, so nothing of the broken file reached the scene.
  EXPECT_EQ(w.SceneManager().Sceneqvo->Count(), 1);
  EXPECT_FALSE(w.ImportModelFile(dir.filePath("kein.txt")));
  EXPECT_FALSE(w.ImportModelFile(dir.filePath("fehlt.3ds")));
  // The list still holds the message about the broken file, so the two refused imports add one
  // message between them.
  EXPECT_EQ(errors.size(), 2);
}

TEST(PlannerMainWindow, ToolBarButtonsHavePictures) {
  // Runs before the window and its actions are made.
  InitIconTheme();
  TForm_Main w;
  for (const char* bar : {"ToolBar_Top_2D", "ToolBar_Top_3D", "ToolBar_Left_2D", "ToolBar_Left_3D"})
    for (QAction* a : w.ToolBar(bar)->actions()) {
      // Separators are actions as well, but have no picture to check.
      if (a->isSeparator()) continue;
      SCOPED_TRACE(a->objectName().toStdString() + " " + a->text().toStdString());
      const QImage picture = a->icon().pixmap(24, 24).toImage();
      ASSERT_FALSE(picture.isNull());
      // The point lies near the left edge at half height, where a filled tile would show its own
      // blue.
      EXPECT_NE(picture.pixelColor(3, 12).rgb(), QColor(0x3c, 0x6e, 0xb4).rgb());
    }
}

TEST(PlannerMainWindow, HostTakesOverTheFileCommands) {
  TNachrichtenManager host;
  std::vector<std::string> calls;
  host.OnNewScene = [&](void*) { calls.push_back("neu"); };
  // The file name is kept in the entry to show what the host is given: an empty string, so the
  // entry is just "öffnen:".
  host.OnLoadScene = [&](const std::string& f) { calls.push_back("öffnen:" + f); };
  host.OnSaveScene = [&](void*) { calls.push_back("speichern"); };
  host.OnSaveSceneAs = [&](void*) { calls.push_back("speichern unter"); };
  host.OnClosePlanner = [&](void*) { calls.push_back("beenden"); };
  host.OnShowSceneInfo = [&](int n) { calls.push_back("info:" + std::to_string(n)); };
  TForm_Main w(&host);
  for (const char* a : {"DateiNeu", "DateiOeffnen", "SaveScene", "SaveSceneAs", "Beenden", "Info"}) w.Action(a)->trigger();
  // One entry for each trigger, in the same order.
  EXPECT_EQ(calls, (std::vector<std::string>{"neu", "öffnen:", "speichern", "speichern unter", "beenden", "info:0"}));
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// The window fills the building model's part of undo: a floor's change
// undone gives its walls back, built again.
TEST(PlannerMainWindow, FloorChangeUndone) {
  TForm_Main w;
  auto& m = w.SceneManager();
  auto* floor = m.RoomManager->AddNewChild<TGLFloor>();
  // The two walls meet at (4, 0, 0); this is the state that undo must bring back.
  floor->AddWall({0, 0, 0}, {4, 0, 0});
  floor->AddWall({4, 0, 0}, {4, 0, -3});
  w.Undo().BeginTransaction("Wand");
  // Added while the floor has two walls, so the third wall below belongs to the step.
  w.Undo().AddItem(2, 0, std::make_unique<TGLUndoObject>(floor, &w.Undo(), true));
  floor->AddWall({4, 0, -3}, {0, 0, -3});
  w.Undo().EndTransaction();
  ASSERT_EQ(floor->Walls().size(), 3u);
  w.Action("Undo_Action")->trigger();
  ASSERT_EQ(floor->Walls().size(), 2u);
  // The restored walls must hang under the floor again, not merely be in its list.
  EXPECT_EQ(floor->Walls()[1]->Parent(), floor);
  EXPECT_EQ(floor->RebuildChangedWalls(), 0) << "the walls were built when they came back";
}

// "Etage einfügen" opens the floor editor; a floor drawn there goes into
// the room manager as one undo step, a cancelled or empty one does not.
TEST(PlannerMainWindow, AFloorDrawnInTheEditorJoinsThePlanning) {
  TForm_Main w;
  auto& rooms = *w.SceneManager().RoomManager;
  // The first two cases must leave the room manager empty, so the count in each row is the whole
  // count and not an increase.
  struct {
    const char* Why;
    bool Draw;
    int Result;
    int Floors;
  } const cases[] = {
      {"cancelled: nothing", true, QDialog::Rejected, 0},
      {"taken without walls: nothing", false, QDialog::Accepted, 0},
      {"taken with the wizard's room", true, QDialog::Accepted, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    // This hook takes the place of showing the dialog: it draws what a user would and returns the
    // dialog's result.
    w.RunFloorEditor = [&](TGLFloorEditor& e) {
      EXPECT_EQ(e.windowTitle(), "Etagen Editor");
      if (c.Draw) {
        TGLFloor working;
        working.SceneManager = e.Floor().SceneManager;  // as the editor's wizard has it
        BuildFloorShape(working, fsRechteckig, TFloorWizardValues{});
        // The drawing is recorded in the editor's own history. The planning's undo gets a single
        // step, however many were made in the editor.
        TakeWizardFloor(e.Floor(), working, e.Core().History());
      }
      return c.Result;
    };
    w.Action("Add_Etage")->trigger();
    ASSERT_EQ(rooms.Count(), c.Floors);
  }
  auto* floor = dynamic_cast<TGLFloor*>(rooms.Children(0));
  ASSERT_NE(floor, nullptr);
  EXPECT_EQ(floor->Walls().size(), 4u);
  EXPECT_NE(floor->Walls()[0]->id, 0) << "its walls have ids of the scene";
  // Adding 360 before taking the remainder lets -90 and 270 count as the same angle: -90 + 360 =
  // 270.
  EXPECT_FLOAT_EQ(std::fmod(floor->PitchAngle() + 360, 360), 270) << "pitched back by -90";
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Etage einfügen");
  w.Action("Undo_Action")->trigger();
  EXPECT_EQ(rooms.Count(), 0);
}

// A floor of the planning edited in the floor editor (the double-click on
// it): OK keeps the edit as one step "Etage bearbeiten" that undo takes
// back, cancel leaves the floor exactly as it was, and a floor emptied in
// the editor leaves the planning until undo.
TEST(PlannerMainWindow, AFloorEditedInTheEditorKeepsItsPlaceAndUndoes) {
  TForm_Main w;
  auto& rooms = *w.SceneManager().RoomManager;
  // The first editor run only provides a floor with a rectangular room for the edits that follow.
  w.RunFloorEditor = [&](TGLFloorEditor& e) {
    TGLFloor working;
    working.SceneManager = e.Floor().SceneManager;
    BuildFloorShape(working, fsRechteckig, TFloorWizardValues{});
    TakeWizardFloor(e.Floor(), working, e.Core().History());
    return int(QDialog::Accepted);
  };
  w.Action("Add_Etage")->trigger();
  ASSERT_EQ(rooms.Count(), 1);
  auto* floor = static_cast<TGLFloor*>(rooms.Children(0));
  // Moved off the origin on purpose: the editor must see the floor at 0, and the planning must
  // have it at x = 2 again after each case.
  floor->SetPosition(2, 0, 1);
  // A copy of the point, so the edits below don't change the value they are compared with.
  const TAffineVector node = floor->NodeList[2];
  const std::size_t steps = w.Undo().Transactions.size();
  struct {
    const char* Why;
    int Result;
    bool Empty;
    float Moved;
    std::size_t NewSteps;
  } const cases[] = {
      {"cancelled: as it was", QDialog::Rejected, false, 0, 0},
      {"kept: the node moved", QDialog::Accepted, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    w.RunFloorEditor = [&](TGLFloorEditor& e) {
      EXPECT_EQ(e.Floor().Position()[0], 0) << "the editor draws the floor at the origin";
      // Both cases move node 2 by 1 along x. Cancel must bring it back to node[0], OK must leave
      // it at node[0] + 1.
      e.Floor().NodeList.SetPoint(2, {node[0] + 1, node[1], node[2]});
      return c.Result;
    };
    EXPECT_EQ(w.EditFloor(floor), c.Result == QDialog::Accepted);
    ASSERT_EQ(rooms.Count(), 1);
    EXPECT_EQ(rooms.Children(0), floor) << "the same floor in its place";
    EXPECT_NEAR(floor->NodeList[2][0], node[0] + c.Moved, 1e-5);
    EXPECT_FLOAT_EQ(floor->Position()[0], 2);
    EXPECT_FLOAT_EQ(std::fmod(floor->PitchAngle() + 360, 360), 270);
    // A cancelled edit adds no undo step, a kept one adds exactly one.
    EXPECT_EQ(w.Undo().Transactions.size(), steps + c.NewSteps);
  }
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Etage bearbeiten");
  w.Action("Undo_Action")->trigger();
  // The floor is fetched from the room manager again, as undo may have put another object in its
  // place.
  EXPECT_NEAR(static_cast<TGLFloor*>(rooms.Children(0))->NodeList[2][0], node[0], 1e-5) << "undo";
  // Emptied in the editor: the floor leaves, undo brings it back.
  floor = static_cast<TGLFloor*>(rooms.Children(0));
  w.RunFloorEditor = [&](TGLFloorEditor& e) {
    e.Floor().Clear();
    return int(QDialog::Accepted);
  };
  // An emptied floor still counts as an accepted edit, so the result is true although the floor
  // has left the planning.
  EXPECT_TRUE(w.EditFloor(floor));
  EXPECT_EQ(rooms.Count(), 0);
  w.Action("Undo_Action")->trigger();
  EXPECT_EQ(rooms.Count(), 1);
  // The viewer's double-click with the floor picked opens the editor on it.
  ASSERT_TRUE(w.Viewer()->OnDblClick);
  // Fetched anew, because the floor was taken out and brought back in between.
  floor = static_cast<TGLFloor*>(rooms.Children(0));
  TGLFloor* opened = nullptr;
  w.RunFloorEditor = [&](TGLFloorEditor& e) {
    // The address is kept to show that the editor works on the planning's own floor and not on a
    // copy, so cancel has to take changes back.
    opened = &e.Floor();
    return int(QDialog::Rejected);
  };
  w.Interactor().SelectObject(floor, gl::TMouseButton::mbLeft, 0, 0, 0);
  gl::TGLMouseEvent click;
  // Only the button is set in the event; which floor to open comes from the object selected above.
  click.Button = gl::TMouseButton::mbLeft;
  w.Viewer()->OnDblClick(click);
  EXPECT_EQ(opened, floor);
  EXPECT_EQ(w.Interactor().Pick(), nullptr) << "the pick is dropped";
}

TEST(PlannerMainWindow, AGraphicBuiltInTheModellerJoinsThePlanning) {
  TForm_Main w;
  TGLqvoScene& placed = *w.SceneManager().Sceneqvo;
  const int before = placed.Count();
  struct {
    const char* Why;
    int Parts;
    bool Take;
    int Added;
  } const cases[] = {
      {"cancelled: nothing", 1, false, 0},
      {"taken without parts: nothing", 0, true, 0},
      {"taken with three parts and a group", 3, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Why);
    w.RunModeller = [&](TSingleView& m, std::unique_ptr<gl::TGLBaseSceneObject>& Graphic) {
      EXPECT_EQ(m.windowTitle(), "Modeller");
      // Queued before Execute, which blocks until the modeller closes; the timer then fires while
      // it is open. The captured variables live on, as the hook is still waiting in Execute.
      QTimer::singleShot(0, &m, [&] {
        const char* kinds[] = {"TGLCubeEx", "TGLCylinderEx", "Plane"};
        for (int i = 0; i < c.Parts; ++i) m.Model().AddPrimitive(kinds[i], {float(i), 0, 0}, {float(i) + 1, 1, 0});
        // The group takes the parts in the 3D list. With three parts these are the cube and the
        // cylinder, as the plane goes to the 2D list; the group itself is then the third 3D entry.
        if (c.Parts) m.Model().CreateGroup(*m.Model().Graphic()->Proxys3D());
        // Any question is answered with Ok at once, so no message box can hold up the test.
        m.Ask = [](auto&&...) { return QMessageBox::Ok; };
        m.Action(c.Take ? "ActCloseSave" : "ActCloseCancel")->trigger();
        // If the action has left the modeller open, it is closed here, or Execute would not
        // return.
        if (m.isVisible()) m.reject();
      });
      return m.Execute(Graphic);
    };
    w.Action("Add_Graphic")->trigger();
    ASSERT_EQ(placed.Count(), before + c.Added);
  }
  // A new graphic is added at the end of the scene's list.
  auto* g = dynamic_cast<TMyGLGraphic*>(placed.Children(placed.Count() - 1));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Proxys3D()->Count(), 3) << "two bodies and the group";
  EXPECT_EQ(g->Proxys2D()->Count(), 1);
  EXPECT_EQ(w.Action("Undo_Action")->toolTip(), "Rückgängig - Grafik einfügen");
  w.Action("Undo_Action")->trigger();
  EXPECT_EQ(placed.Count(), before);
}

// Closing the right panel (dragged to nothing) hides what its docks hold
// and unchecks the inspector's action; the navigation opens again at its
// height.
TEST(PlannerMainWindow, SplittersShowAndHideTheDockedWindows) {
  TForm_Main w;
  // A set size gives the splitters known room before their parts are measured.
  w.resize(1102, 662);
  w.show();
  // Lets the show and layout events run, without which the sizes read below would not be settled.
  QApplication::processEvents();
  // Plain labels stand in the docks for the real inspector and navigation.
  auto* inspector = new QLabel("inspector", w.DockPanel(0));
  w.DockPanel(0)->layout()->addWidget(inspector);
  auto* navigation = new QLabel("navigation", w.DockPanel(1));
  w.DockPanel(1)->layout()->addWidget(navigation);
  QApplication::processEvents();
  EXPECT_EQ(w.MainSplitter()->sizes().value(1), 250);
  EXPECT_EQ(w.PanelSplitter()->sizes().value(1), 125);

  // The panel is closed and opened twice, once to a width other than its first one. The last move
  // leaves it open for the part about the navigation.
  const struct {
    int panelWidth;
    bool shown;
  } moves[] = {{0, false}, {100, true}, {0, false}, {250, true}};
  for (const auto& m : moves) {
    SCOPED_TRACE(m.panelWidth);
    const int total = w.MainSplitter()->sizes().value(0) + w.MainSplitter()->sizes().value(1);
    w.MainSplitter()->setSizes({total - m.panelWidth, m.panelWidth});
    // setSizes does not send this signal, so it is sent by hand as a drag would. With a total of
    // 1000 and a panel of 100 the handle stands at 900.
    emit w.MainSplitter()->splitterMoved(total - m.panelWidth, 1);
    EXPECT_EQ(inspector->isVisibleTo(&w), m.shown);
    EXPECT_EQ(navigation->isVisibleTo(&w), m.shown);
    EXPECT_EQ(w.Action("Show_Eigenschaften")->isChecked(), m.shown);
  }

  const int height = w.PanelSplitter()->sizes().value(0) + w.PanelSplitter()->sizes().value(1);
  w.PanelSplitter()->setSizes({height, 0});
  emit w.PanelSplitter()->splitterMoved(height, 1);
  EXPECT_FALSE(navigation->isVisibleTo(&w));
  // Closing the lower part must hide only the navigation and leave the inspector above it.
  EXPECT_TRUE(inspector->isVisibleTo(&w));
  w.Action("Navigation")->trigger();
  // The height before closing, 125, is used again, not the 0 it was dragged to.
  EXPECT_EQ(w.PanelSplitter()->sizes().value(1), 125);
  EXPECT_TRUE(navigation->isVisibleTo(&w));
}

TEST(PlannerMainWindow, ProgressTimerRunsTheShownBarRound) {
  TForm_Main w;
  w.show();
  QProgressBar* bar = w.ProgressBar();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->value(), 30);
  EXPECT_EQ(w.ProgressTimer()->interval(), 20);
  EXPECT_FALSE(w.ProgressTimer()->isActive()) << "only a long operation starts it";
  // runs until the bar moves (at most two seconds, for a loaded machine);
  // one pass of the event loop at a time, so one timeout moves it once
  const auto tick = [&](int limit = 2000) {
    const int from = bar->value();
    QElapsedTimer t;
    t.start();
    // Ends as soon as the value changes, or at the limit when it does not.
    while (bar->value() == from && t.elapsed() < limit) {
      QApplication::processEvents();
      // Much shorter than the timer's 20 ms, so the loop sees each step before the next one is
      // due.
      QThread::msleep(2);
    }
  };
  w.ProgressTimer()->start();
  // 300 ms is room for about fifteen timeouts, enough to show that the bar stays at 30.
  tick(300);
  EXPECT_EQ(bar->value(), 30) << "a hidden bar stays where it is";
  bar->setVisible(true);
  tick();
  // One timeout adds 2 to the starting value of 30.
  EXPECT_EQ(bar->value(), 32);
  // One step below the end: the next one reaches the maximum, and the bar must then show 0.
  bar->setValue(bar->maximum() - 2);
  tick();
  EXPECT_EQ(bar->value(), 0) << "round again at the maximum";
}

TEST(PlannerMainWindow, GraphicsCardReadAndAMissingOffscreenBufferTold) {
  std::vector<QString> told;
  const auto kept = PlannerUiSlots().ShowGraphicsError;
  // Set before the window is made, because the window checks the card while it is built.
  PlannerUiSlots().ShowGraphicsError = [&](QWidget*, const QString& Title, const QString& Text) { told.push_back(Title + "|" + Text); };
  {
    TForm_Main w;
    const TGraphicsCardInfo card = QueryGraphicsCard();
    EXPECT_EQ(GraphicsCardName, card.Name);
    // Holds on any machine: a card with offscreen buffers gives no message, one without gives at
    // least one.
    EXPECT_EQ(told.empty(), card.OffscreenBuffers);
  }
  told.clear();
  // Both answers are passed in directly, so each is tested whatever card the machine has.
  TForm_Main::ReportGraphicsCard({"Karte", true}, nullptr);
  EXPECT_TRUE(told.empty());
  TForm_Main::ReportGraphicsCard({"", false}, nullptr);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0],
            "fehlende OpenGL Unterstützung|Ihre Grafikkarte unterstützt nicht die erforderlichen\n"
            "OpenGL Funktionen (WGL_ARB_pbuffer) um die Anwendung korrekt auszuführen.");
  // The slot is shared by the program and the lambda refers to a local list, so the earlier
  // handler goes back in.
  PlannerUiSlots().ShowGraphicsError = kept;
}

// The converter's client outlives the event that reported its end.
TEST(PlannerMainWindow, ConverterFreedAfterItsClosedEvent) {
  TForm_Main w;
  auto converter = std::make_unique<QObject>();
  // A QPointer turns null when its object is deleted, which lets the test watch the object without
  // owning it.
  QPointer<QObject> alive = converter.get();
  w.SetConverter(std::move(converter));
  w.ConverterClosed();
  // The client may still be in the middle of sending the event, so deleting it inside this call
  // would pull it away under its own code.
  EXPECT_TRUE(alive);
  EXPECT_EQ(w.Converter(), alive.data());
  // The deletion waits for the event loop; after this pass the object is gone and the window no
  // longer returns it.
  QApplication::processEvents();
  EXPECT_FALSE(alive);
  EXPECT_EQ(w.Converter(), nullptr);
}

}  // namespace
}  // namespace kelmoria
