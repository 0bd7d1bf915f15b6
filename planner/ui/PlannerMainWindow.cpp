/*
 * Builds the planner's main window around one scene and one undo history, and carries out its
 * commands: opening, saving, importing, exporting, inserting and undoing. The constructor sets up
 * in a fixed order: panels and viewer, then the scene drawn in that viewer, then the named
 * actions, and after these the interaction, menus and tool bars that look the actions up. SetPage
 * is the switch between plan and 3D world; it changes the menu bar, tool bars, camera and wall
 * drawing together, and the loading methods run it again. Commands drop the selection and the
 * inspector page before objects they may point at go away. Errors thrown by file operations are
 * caught here and shown through ShowError, with false as the result.
 */
#include "PlannerMainWindow.h"
#include "PlannerRulers.h"
#include "PlannerUiSlots.h"

#include "UnitConfig.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTreeView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProgressBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QCheckBox>
#include <QRadioButton>
#include <cmath>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "DlgCameraViewer.h"
#include "DlgDXFOptions.h"
#include "DlgEinstellungen.h"
#include "X3DEncodings.h"
#include "DlgObjectSettings.h"
#include "SceneDXF.h"
#include "DlgFloorEditor.h"
#include "DlgSingleView.h"
#include "ModellerConnection.h"
#include "UnitConfig.h"
#include "DlgNavigation.h"
#include "GLInteractor.h"
#include "InteractorView.h"
#include "DlgLayerViewer.h"
#include "DlgMaterialViewer.h"
#include "properties/DlgDockProperties.h"
#include "properties/PropertyPages.h"
#include "render/GLSceneDrawers.h"
#include "GLFloor.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "GLWall.h"
#include "GLRoom.h"
#include "GLSceneViewerWidget.h"
#include "NachrichtenManager.h"
#include "QtText.h"
#include "SceneFiles.h"
#include "qvoException.h"

namespace kelmoria {

using gl::TGLSceneViewerWidget;

// Filled by the window's constructor. OpenSceneFile copies it into the settings before a load, and
// EditObjectSettings derives the multitexture default from it, so it is empty for code that runs
// before the first window exists.
std::string GraphicsCardName;

// Makes a throwaway OpenGL context on an off-screen surface, so the adapter can be asked before a
// window is on screen. If one of the steps fails, the card comes back with the defaults of its
// type.
TGraphicsCardInfo QueryGraphicsCard() {
  TGraphicsCardInfo card;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  // The order counts: a context can be made current only on a valid surface and after it was
  // created, and glGetString below needs a current context.
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return card;
  QOpenGLFunctions* f = context.functions();
  // glGetString may return null, and a std::string must not be assigned from a null pointer.
  if (const auto* name = reinterpret_cast<const char*>(f->glGetString(GL_RENDERER))) card.Name = name;
  card.OffscreenBuffers = f->hasOpenGLFeature(QOpenGLFunctions::Framebuffers);
  // The context is released before both locals are destroyed, the context first and then the
  // surface it was current on.
  context.doneCurrent();
  return card;
}

// Stays silent when the card has off-screen buffers or when no message slot is set. It does not
// stop the start of the window.
void TForm_Main::ReportGraphicsCard(const TGraphicsCardInfo& Card, QWidget* Owner) {
  const auto& show = PlannerUiSlots().ShowGraphicsError;
  if (Card.OffscreenBuffers || !show) return;
  show(Owner, T("fehlende OpenGL Unterstützung"),
                    T("Ihre Grafikkarte unterstützt nicht die erforderlichen") + "\n" +
                        T("OpenGL Funktionen (WGL_ARB_pbuffer) um die Anwendung korrekt auszuführen."));
}

// With a SharedUndo the window records into the caller's history, otherwise into its own. The rest
// of the class goes through undo_ and need not know which one it is.
TForm_Main::TForm_Main(TNachrichtenManager* Messages, QWidget* Parent, TUndo* SharedUndo)
    : QMainWindow(Parent), messages_(Messages), undo_(SharedUndo ? *SharedUndo : ownUndo_) {
  RegisterSceneDrawers();
  setObjectName("Form_Main");
  setWindowTitle("Vistrel");
  resize(1102, 662);
  // The default is a message box. As it is a replaceable function, the file commands report
  // through it and do not open boxes of their own.
  ShowError = [this](const QString& Text) { QMessageBox::warning(this, windowTitle(), Text); };

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tabs_ = new QTabBar(central);
  tabs_->setObjectName("JvgPageControl1");
  tabs_->addTab(T("2D-Planung"));
  tabs_->addTab(T("Artikelliste"));
  tabs_->addTab(T("3D-Welt"));
  layout->addWidget(tabs_);
  // The central layout must exist already, because CreatePanels adds the splitter to it. The call
  // also creates viewer_ and rulers_, which the scene below needs.
  CreatePanels(central);
  setCentralWidget(central);

  scene_ = std::make_unique<TGLSceneManager>(false, nullptr, viewer_);
  rulers_->SetScene(scene_.get());
  scene_->Undo = &undo_;
  scene_->Messages = messages_;
  // The plan's background as the planner has always shown it.
  viewer_->Buffer.BackgroundColor = {192 / 255.f, 209 / 255.f, 250 / 255.f, 1};

  // The actions come first: the calls below look them up by name, and the tool bars use the result
  // without a null check. A menu would turn a name not yet known into a disabled entry.
  CreateActions();
  CreateInteraction();
  CreateRenderModeItems();
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  // One tick of AdvanceProgress every 20 ms once the timer runs; it is not started here.
  timer1_->setInterval(20);
  connect(timer1_, &QTimer::timeout, this, [this] { AdvanceProgress(); });
  // The adapter once per process; a card without off-screen buffers is
  // told of, and the window starts all the same.
  static const TGraphicsCardInfo card = QueryGraphicsCard();
  // The query ran once for the process, but the name is stored and the report given for each
  // window that is constructed.
  GraphicsCardName = card.Name;
  ReportGraphicsCard(card, this);
  // Undo copies of walls and floors: the building model's part of it.
  scene_->Slots.SetCopySwitches = [](bool On) { CopyTextFlagsOnAssign = AssignWallMeshes = On; };
  // Undo hands back a bare copy of an object. For a floor the walls are rebuilt first and the IDs
  // registered after that, so that the registration meets the new walls; other objects need
  // nothing here.
  scene_->Slots.RestoredByUndo = [](gl::TGLBaseSceneObject& Object) {
    if (auto* floor = dynamic_cast<TGLFloor*>(&Object)) {
      floor->RebuildWalls();
      floor->RegisterIDs();
    }
  };
  // The status bar has three text fields, 0 to 2; a text for another number is dropped.
  scene_->Slots.SetStatusText = [this](int Panel, const std::string& Text) {
    if (Panel >= 0 && Panel < 3) status_[Panel]->setText(Q(Text));
  };
  // The handler is set before the state object is given to the history, so the update requested
  // right after it can already reach the undo action.
  undoState_.OnUpdate = [this](const TUndoAction& State) { UpdateUndoAction(State); };
  undo_.SetUndoAction(&undoState_);
  undo_.UpdateAction();
  if (!scene_->Slots.HasArticleData)
    scene_->Slots.HasArticleData = [this](gl::TGLBaseSceneObject* Object) { return HasArticleData(Object); };
  UpdateHostActions();
  CreateInspector();

  // Connected this late on purpose: a QTabBar reports a current tab as soon as the first one is
  // added, when neither scene nor menus exist for SetPage to work on.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { SetPage(i); });
  PrepareFilesAtStart();
  StartScene();
}

// Takes the window apart by hand, because the child widgets are deleted only later, by the QWidget
// base. Whatever in them points at the scene or the interactor must be cut loose before those go.
TForm_Main::~TForm_Main() {
  // The page refers to objects of the scene.
  if (inspector_) inspector_->SetManager(nullptr);
  page_.reset();
  // A shared history can outlive the window, while undoState_ is a member of it. It is detached
  // only if it is still the one registered, so that another window's state stays in place.
  if (undo_.UndoAction == &undoState_) undo_.SetUndoAction(nullptr);
  // The navigation panel is a child widget and lives on after this body, whereas its interactor
  // dies with interaction_ below.
  navigation_->TargetViewer = nullptr;
  navigation_->Interactor = nullptr;
  interaction_.reset();
  // Deleted objects kept for undo still use the scene's pool blocks: the
  // history goes first, then the scene (which no longer records into it).
  undo_.Clear();
  scene_->Undo = nullptr;
  // The viewer is still alive here and must not be left tied to a scene that is deleted in the
  // next step.
  scene_->SetViewer(nullptr);
  scene_.reset();
}

// Valid from CreateInteraction until the destructor resets interaction_; it does not check for
// null.
TGLInteractor& TForm_Main::Interactor() const { return interaction_->Interactor(); }

// Needs scene_, viewer_, the dock panels and the actions. The navigation panel is given the same
// viewer and interactor as the mouse, so both steer one camera.
void TForm_Main::CreateInteraction() {
  interaction_ = std::make_unique<TInteractorView>(*scene_, *viewer_);
  ConnectFloorDoubleClick();
  ConnectPickMenus();
  navigation_ = new TNavigation(dockPanel2_);
  dockPanel2_->layout()->addWidget(navigation_);
  navigation_->TargetViewer = viewer_;
  navigation_->Interactor = &interaction_->Interactor();
  interaction_->Interactor().OnOrbitCentre = [this](bool Set) { navigation_->ShowOrbitCentre(Set); };
  // Tab: the inspector comes into view and its tree takes the keys, two
  // rows down from the title.
  interaction_->Interactor().OnTab = [this] {
    // A side panel of at most one pixel counts as closed, the same limit as in MainSplitterMoved.
    if (mainSplitter_->sizes().value(1) <= 1) {
      Action("Show_Eigenschaften")->setChecked(true);
      ShowInspector();
    }
    if (!inspector_) return;
    QWidget* tree = inspector_->Tree();
    tree->setFocus(Qt::TabFocusReason);
    // The key presses are posted, not sent: they arrive once control is back in the event loop,
    // after the focus change above. The event queue owns and deletes them.
    for (int i = 0; i < 2; ++i)
      QApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
  };
  // The snap switches go off with the selection; their actions follow.
  // The inspector shows the one selected object or the open group of a
  // multiple selection; it is rebuilt only when that changes, so an edit
  // in progress survives the interactor's refreshes.
  interaction_->Interactor().OnSelectionChanged = [this] {
    // One action stands for two switches, the snap of the plan and that of the 3D world.
    Action("Objektfang")->setChecked(Interactor().ObjektFang || Interactor().ObjektFang_3D);
    Action("MouseFang")->setChecked(Interactor().MouseFang);
    const auto& selected = Interactor().SelectedObjects();
    // An open group wins over the single object. With two objects selected and no group, shown
    // stays null and the inspector is emptied.
    gl::TGLBaseSceneObject* shown = Interactor().GroupedObjects();
    if (!shown && selected.size() == 1) shown = selected.front();
    // Without a page the edited object counts as null, so an empty selection after an empty one
    // only refreshes.
    if (shown != (page_ ? page_->EditedObject : nullptr)) ShowProperties(shown);
    else RefreshInspector();
  };
  Action("RasterFang")->setChecked(scene_->Grid->UseGrid);
}

// Drawing happens in the plan: from the 3D world the tool opens it first.
void TForm_Main::StartDrawingTool(const std::string& Name, const std::function<void()>& Start) {
  // The page must change before the tool starts, since SetPage drops the selection and activates
  // another camera. The article list counts as not being the plan, too.
  if (tabs_->currentIndex() != 0) SetPage(0);
  Start();
  KeepDrawingButton(Name);
  viewer_->setFocus();
}

// A widget created with a splitter as its parent is inserted into it at once, so the order of
// creation gives the indexes: 0 is the rulers with the viewer, 1 the side panel, and inside that 0
// is the inspector's dock and 1 the navigation's. The checks on sizes().value(1) rely on this.
void TForm_Main::CreatePanels(QWidget* Central) {
  mainSplitter_ = new QSplitter(Qt::Horizontal, Central);
  mainSplitter_->setObjectName("JvNetscapeSplitter1");
  rulers_ = new TPlannerRulers(mainSplitter_);
  viewer_ = new TGLSceneViewerWidget(rulers_);
  viewer_->setObjectName("GLSceneViewer1");
  rulers_->SetViewer(viewer_);
  auto* panel2 = new QWidget(mainSplitter_);
  panel2->setObjectName("Panel2");
  auto* panelLayout = new QVBoxLayout(panel2);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelSplitter_ = new QSplitter(Qt::Vertical, panel2);
  panelSplitter_->setObjectName("JvNetscapeSplitter2");
  panelSplitter_->setHandleWidth(10);
  dockPanel1_ = new QWidget(panelSplitter_);
  dockPanel1_->setObjectName("DockPanel1");
  dockPanel1_->setLayout(new QVBoxLayout);
  dockPanel1_->layout()->setContentsMargins(0, 0, 0, 0);
  dockPanel2_ = new QWidget(panelSplitter_);
  dockPanel2_->setObjectName("DockPanel2");
  dockPanel2_->setLayout(new QVBoxLayout);
  dockPanel2_->layout()->setContentsMargins(0, 0, 0, 0);
  // Extra height goes to the upper dock, so the navigation keeps its own when the window grows.
  panelSplitter_->setStretchFactor(0, 1);
  panelSplitter_->setStretchFactor(1, 0);
  // 537 and 125 add up to the 662 of the window's starting height. ShowNavigation uses the same
  // 125 when it reopens the panel.
  panelSplitter_->setSizes({537, 125});
  panelLayout->addWidget(panelSplitter_);
  mainSplitter_->setStretchFactor(0, 1);
  mainSplitter_->setStretchFactor(1, 0);
  // 852 and 250 add up to the starting width of 1102.
  mainSplitter_->setSizes({852, 250});
  Central->layout()->addWidget(mainSplitter_);
  // splitterMoved reports a handle that is dragged, not sizes set by code. Code that calls
  // setSizes has to run the matching method itself, as ShowNavigation does.
  connect(mainSplitter_, &QSplitter::splitterMoved, this, [this] { MainSplitterMoved(); });
  connect(panelSplitter_, &QSplitter::splitterMoved, this, [this] { PanelSplitterMoved(); });
}

// What the docks hold (the inspector, the navigation) goes with the room
// their panels are given.
void TForm_Main::MainSplitterMoved() {
  // value(1) gives 0 if the list has no second entry, which then counts as closed.
  const bool open = mainSplitter_->sizes().value(1) > 1;
  // Only the direct children are switched; widgets deeper inside keep their own visible or hidden
  // state for the next opening.
  for (QWidget* panel : {dockPanel1_, dockPanel2_})
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setVisible(open);
  Action("Show_Eigenschaften")->setChecked(open);
}

void TForm_Main::PanelSplitterMoved() {
  const bool open = panelSplitter_->sizes().value(1) > 1;
  for (QWidget* w : dockPanel2_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setVisible(open);
}

// Lets the bar run round while no percentage is known. With the usual range of 0 to 100 it goes 0,
// 2, up to 98 and then back to 0, which is 50 ticks or about one second at 20 ms each. A hidden
// bar is left alone.
void TForm_Main::AdvanceProgress() {
  if (!progress_->isVisible()) return;
  const int next = progress_->value() + 2;
  progress_->setValue(next >= progress_->maximum() ? 0 : next);
}

void TForm_Main::ConverterClosed() {
  // The converter reports its end from inside its own event.
  // Only the client that reported: a later conversion keeps its own.
  QObject* reported = converter_.get();
  // The reset is queued so that the client is not deleted while its own event is still running.
  // The stored pointer is only compared, never followed, and the call is dropped if the window is
  // destroyed first.
  QMetaObject::invokeMethod(
      this, [this, reported] {
        if (converter_.get() == reported) converter_.reset();
      },
      Qt::QueuedConnection);
}

// Gives null for an unknown name and, unlike the map's index operator, adds no empty entry.
QToolBar* TForm_Main::ToolBar(const std::string& Name) const {
  auto it = toolBars_.find(Name);
  return it == toolBars_.end() ? nullptr : it->second;
}

// Resolves a list of names to menu entries: null is a separator, a known action is shared with the
// other places that show it, and three captions without an action get a submenu or a command of
// their own. What is left becomes a disabled entry, so a mistyped name shows up as a grey item and
// not as an error.
QMenu* TForm_Main::AddMenu(QMenuBar* Bar, const char* Caption, std::initializer_list<const char*> Actions) {
  QMenu* m = Bar->addMenu(T(Caption));
  for (const char* a : Actions) {
    // Must be tested first, since the comparisons further down build a std::string from the
    // pointer.
    if (!a) {
      m->addSeparator();
    } else if (QAction* action = Action(a)) {
      m->addAction(action);
    } else if (std::string(a) == "Neu öffnen") {
      // Called for both menu bars, so the list ends up with one submenu per bar.
      // ConnectRecentMenus relies on them being collected and therefore runs after the loop in
      // CreateMenus.
      recentMenus_.push_back(m->addMenu(T(a)));
    } else if (std::string(a) == "Voreinstellungen speichern") {
      m->addAction(T(a), this, [this] { SaveDefaultsScene(); })->setObjectName(a);
    } else if (std::string(a) == "Drucker einrichten") {
      m->addAction(T(a), this, [this] { SetUpPrinter(); })->setObjectName("Drucker einrichten");
    } else {
      // Items without an action of their own wait for their part.
      m->addAction(T(a))->setEnabled(false);
    }
  }
  return m;
}

// Builds the bars of the plan and of the 3D world in one loop, so that common entries stay alike.
// Both show the same QAction objects; a check mark or a disabled state set once holds in both.
void TForm_Main::CreateMenus() {
  menus_ = new QStackedWidget(this);
  menu2D_ = new QMenuBar(menus_);
  menu2D_->setObjectName("MainMenu_2D");
  menu3D_ = new QMenuBar(menus_);
  menu3D_->setObjectName("MainMenu_3D");
  for (QMenuBar* bar : {menu2D_, menu3D_}) {
    const bool in3D = bar == menu3D_;
    if (in3D)
      AddMenu(bar, "Datei", {"DateiNeu", "DateiOeffnen", "Neu öffnen", "SaveScene", "SaveSceneAs", nullptr, "Bild_Drucken", "PovRay",
                             "FastRendering", "Act_AddSceneToExe", nullptr, "Import_Grundriss", "ImportObject", "Export_ToDXF",
                             nullptr, "Beenden"});
    else
      AddMenu(bar, "Datei", {"DateiNeu", "DateiOeffnen", "Neu öffnen", "SaveScene", "SaveSceneAs", nullptr, "Drucken",
                             "Drucker einrichten", "Bild_Drucken", "Act_AddSceneToExe", nullptr, "Import_Grundriss", "ImportObject",
                             "Export_ToDXF", nullptr, "Beenden"});
    QMenu* edit =
        in3D ? AddMenu(bar, "Bearbeiten", {"Undo_Action", nullptr, "Copy_Selected", "Act_Paste", "Delete_Selected", nullptr,
                                           "Gruppieren", "GruppierungAufloesen", nullptr, "ChangeColor_3D", "ChangeMaterial_3D",
                                           "ChangeShadow", "ChangeTransparent", "ChangeMultitextur"})
             : AddMenu(bar, "Bearbeiten", {"Undo_Action", nullptr, "Copy_Selected", "Act_Paste", "Delete_Selected", nullptr,
                                           "Gruppieren", "GruppierungAufloesen", nullptr, "ChangeColor_2D", "ChangeMaterial_2D",
                                           "ChangeShadow", "MoveLabel", "Duplicate"});
    edit->setObjectName(in3D ? "Bearbeiten3D" : "Bearbeiten1");
    // The state of the entries is worked out when the menu opens and need not be kept up to date
    // with each change of the selection.
    connect(edit, &QMenu::aboutToShow, this, [this] { UpdateEditMenu(); });
    if (in3D) {
      QMenu* view = AddMenu(bar, "Ansicht", {"Homeposition", "CenterCam"});
      QMenu* std = view->addMenu(T("Standardansicht"));
      for (const char* a : {"TopView", "FrontView", "BackView", "LeftView", "RightView", "FrontLeftView", "FrontRightView",
                            "BackLeftView", "BackRightView"})
        std->addAction(Action(a));
      for (const char* a : {"LichtkugelnAnzeigen", "Rasteranzeigen", "WaendeAnzeigen", "Only2DObjects"}) view->addAction(Action(a));
      AddAntiAliasingMenu(view);
      connect(view, &QMenu::aboutToShow, this, [this] { UpdateViewMenuState(); });
      QMenu* mode = view->addMenu(T("Rendermodus"));
      mode->setObjectName("Rendermodus");
      for (const char* a : {"Texturiert", "Konturen", "Beides", "Render_White", "Render_Shaded", "RM_Konturen_schwach"})
        mode->addAction(Action(a));
    } else {
      QMenu* view = AddMenu(bar, "Ansicht", {"Homeposition", "CenterCam"});
      QMenu* std = view->addMenu(T("Standardansichten"));
      for (const char* a : {"TopView_2D", "FrontView_2D", "BackView_2D", "RightView_2D", "LeftView_2D"}) std->addAction(Action(a));
      view->addAction(Action("Zoom_Out"));
      view->addAction(Action("Zoom_In"));
      CreateLabelItems(view->addMenu(T("Objektbeschriftung")));
      for (const char* a : {"Crosshair", "LichtkugelnAnzeigen", "ShowDimensions", "Rasteranzeigen", "WaendeAnzeigen", "Only2DObjects"})
        view->addAction(Action(a));
    }
    // the menu inserts; the command of the same German name pastes
    QMenu* insert = bar->addMenu(TC("Menü", "Einfügen"));
    insert->addAction(Action("Artivon_Open"));
    insert->addAction(Action("Add_Light"));
    // Text, primitives and dimensions are offered in the plan only, as drawing is done there.
    if (!in3D) insert->addAction(Action("Add_Text"));
    insert->addAction(Action("Add_Etage"));
    insert->addAction(Action("Add_Graphic"));
    if (!in3D) {
      QMenu* p2 = insert->addMenu(T("2D-Primitive"));
      for (const char* a : {"Add_Line", "Add_PolyLine", "Add_Plane", "Add_Circle", "Add_Polygone"}) p2->addAction(Action(a));
      QMenu* p3 = insert->addMenu(T("3D-Primitive"));
      for (const char* a : {"Add_Cube", "Add_Sphere", "Add_Cylinder", "Add_Cone", "Add_Extrusion"}) p3->addAction(Action(a));
      QMenu* dim = insert->addMenu(T("Bemaßung"));
      for (const char* a : {"Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"}) dim->addAction(Action(a));
    }
    QMenu* extras = AddMenu(bar, "Extras", {"Act_DeleteLights", nullptr, "LoadBlock", "SaveBlock", "Export_Block", nullptr,
                                            "LoadFromClipboard", "CopyToClipboard"});
    // the host's commands and the blocks of the selection, as the menu opens
    connect(extras, &QMenu::aboutToShow, this, [this] { UpdateHostActions(); });
    if (in3D)
      AddMenu(bar, "Voreinstellungen", {"ActEinstellungen_3D", "Voreinstellungen speichern"});
    else
      AddMenu(bar, "Voreinstellungen", {"ActEinstellungen_2D", "Act_ObjectSettings", "Voreinstellungen speichern"});
    QMenu* windows =
        in3D ? AddMenu(bar, "Fenster", {"ToolBar_Top_3D_Visible", "ToolBar_Left_3D_Visible", "StatusBar_Visible",
                                        "Show_Eigenschaften", "Ebenenverwaltung", "Kameraverwaltung", "Navigation"})
             : AddMenu(bar, "Fenster", {"ToolBar_Top_2D_Visible", "ToolBar_Left_2D_Visible", "StatusBar_Visible",
                                        "Show_Eigenschaften", "ShowLineal", "Ebenenverwaltung", "Navigation"});
    connect(windows, &QMenu::aboutToShow, this,
            [this] { Action("Show_Eigenschaften")->setChecked(mainSplitter_->sizes().value(1) > 1); });
    AddMenu(bar, "Hilfe", {"Info", "Acthelp"});
    menus_->addWidget(bar);
  }
  // The stack takes the place of the normal menu bar and shows one bar at a time; SetPage chooses
  // which.
  setMenuWidget(menus_);
  ConnectRecentMenus();
}

void TForm_Main::CreateToolBars() {
  // The key is the tool named in a bar's list below; the value holds the button's object name and
  // the tools in its drop-down menu. To give another kind of tool a shared button, add an entry
  // here and name its first tool in the bar.
  static const std::map<std::string, std::pair<const char*, std::vector<const char*>>> DrawingButtons = {
      {"Add_Plane", {"Primitive2DTB", {"Add_Plane", "Add_Circle", "Add_Line", "Add_PolyLine", "Add_Polygone"}}},
      {"Add_Cube", {"Primitive3DTB", {"Add_Cube", "Add_Sphere", "Add_Cylinder", "Add_Cone", "Add_Extrusion"}}},
      {"Add_Dimension_VH", {"AddDimensionBtn", {"Add_Dimension_VH", "Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"}}}};
  // The names are more than labels. SetPage puts them together from side and suffix, for example
  // ToolBar_Top and _3D, and looks for an action of that name with _Visible added. A renamed bar
  // would no longer be found there.
  const struct {
    const char* name;
    Qt::ToolBarArea area;
    std::vector<const char*> actions;
  } bars[] = {
      {"ToolBar_Top_2D", Qt::TopToolBarArea,
       {"DateiNeu", "DateiOeffnen", "SaveScene", "Drucken", "Bild_Drucken", nullptr, "Homeposition", nullptr,
        "LichtkugelnAnzeigen", "ShowDimensions", "WaendeAnzeigen", "Rasteranzeigen", "RasterFang", nullptr, "Undo_Action",
        "Copy_Selected", "Act_Paste", "Delete_Selected", "Gruppieren", "GruppierungAufloesen", nullptr, "Ebenenverwaltung",
        nullptr, "TopView_2D", "FrontView_2D", "BackView_2D", "RightView_2D", "LeftView_2D", "ShowSceneTree"}},
      {"ToolBar_Top_3D", Qt::TopToolBarArea,
       {"DateiNeu", "DateiOeffnen", "SaveScene", "Bild_Drucken", "PovRay", "FastRendering", nullptr, "Homeposition", nullptr,
        "LichtkugelnAnzeigen", "WaendeAnzeigen", "Walls2D", "Rasteranzeigen", "RasterFang", nullptr, "Undo_Action",
        "Copy_Selected", "Act_Paste", "Delete_Selected", "Gruppieren", "GruppierungAufloesen", nullptr, "Ebenenverwaltung",
        "Kameraverwaltung", nullptr, "TopView", "FrontView", "BackView", "RightView", "LeftView", "FrontLeftView",
        "FrontRightView", "BackLeftView", "BackRightView"}},
      {"ToolBar_Left_2D", Qt::LeftToolBarArea,
       {"Crosshair", "CenterCam", "Zoom_Box", "Zoom_Out", "Zoom_In", "Objektfang", "Add_Light", "Add_Text", "Artivon_Open",
        "Add_Etage", "Add_Graphic", "Add_Plane", "Add_Cube", "Add_Dimension_VH"}},
      {"ToolBar_Left_3D", Qt::LeftToolBarArea, {"CenterCam", "Artivon_Open", "Add_Light", "Add_Etage", "Add_Graphic", "Objektfang"}},
  };
  for (const auto& b : bars) {
    auto* t = new QToolBar(this);
    t->setObjectName(b.name);
    t->setIconSize(QSize(24, 24));
    t->setMovable(false);
    for (const char* a : b.actions) {
      // Null marks a separator and must be caught before the map lookup, which turns the pointer
      // into a std::string.
      if (!a) {
        t->addSeparator();
        continue;
      }
      // The drawing tools of a kind share one button showing the last used.
      const auto drop = DrawingButtons.find(a);
      if (drop == DrawingButtons.end()) {
        t->addAction(Action(a));
        continue;
      }
      auto* button = new QToolButton(t);
      button->setObjectName(drop->second.first);
      button->setPopupMode(QToolButton::MenuButtonPopup);
      auto* menu = new QMenu(button);
      for (const char* m : drop->second.second) menu->addAction(Action(m));
      button->setMenu(menu);
      // Until another tool of the group is used, the button shows and starts the one named in the
      // bar's list.
      button->setDefaultAction(Action(a));
      // The bar's entry shows what the button shows.
      QAction* entry = t->addWidget(button);
      // A tool bar wraps an added widget in an action of its own, which starts without name, icon
      // or text. Visibility also has to go through this action, because the tool bar lays out its
      // widgets by it.
      entry->setObjectName(drop->second.first);
      entry->setIcon(Action(a)->icon());
      entry->setText(Action(a)->text());
      // Hidden with its first tool (the viewer's build hides them).
      connect(Action(a), &QAction::visibleChanged, entry, [entry, tool = Action(a)] { entry->setVisible(tool->isVisible()); });
    }
    addToolBar(b.area, t);
    toolBars_[b.name] = t;
  }
}

void TForm_Main::CreateStatusBar() {
  for (auto& label : status_) {
    label = new QLabel(this);
    label->setMinimumWidth(160);
    statusBar()->addWidget(label);
  }
  // One bar serves two users: AdvanceProgress moves it without a known end, and TShownProgress
  // shows real percentages with its own caption. It is hidden until one of them needs it.
  progress_ = new QProgressBar(this);
  progress_->setFormat(T("lade Blockpool"));
  progress_->setValue(30);
  progress_->setVisible(false);
  statusBar()->addPermanentWidget(progress_, 1);
}

// Both a click on a tab and code end up here. After a click the bar already stands at Index; when
// code calls, it is moved first. FromHost marks a change the host asked for, which is not reported
// back to it.
void TForm_Main::SetPage(int Index, bool FromHost) {
  if (tabs_->currentIndex() != Index) {
    // Without the blocker, moving the bar would call SetPage again through currentChanged, with
    // FromHost false, and the host would be told of its own request.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(Index);
  }
  // The article list, index 1, changes just the tab; menus, tool bars and camera stay as the
  // previous page left them.
  if (Index == 0 || Index == 2) {
    const bool in3D = Index == 2;
    menus_->setCurrentWidget(in3D ? menu3D_ : menu2D_);
    const char* suffix = in3D ? "_3D" : "_2D";
    // For the 3D world, ToolBar_Top_2D and ToolBar_Left_2D are hidden, and their _3D partners
    // appear only if the user has them switched on.
    for (const char* side : {"ToolBar_Top", "ToolBar_Left"}) {
      const std::string own = std::string(side) + suffix, other = std::string(side) + (in3D ? "_2D" : "_3D");
      toolBars_[other]->setVisible(false);
      toolBars_[own]->setVisible(Action(own + "_Visible")->isChecked());
    }
    // Until the views come: the plan camera and plan drawing for 2D.
    scene_->Sceneqvo->Render2D = !in3D;
    // The plan needs its walls flat; in the 3D world the user decides with Walls2D.
    if (scene_->RoomManager) scene_->RoomManager->WallsIn2D = !in3D || Action("Walls2D")->isChecked();
    Interactor().UnselectObject(nullptr);
    // Through the camera manager: the head light goes along to the camera shown.
    scene_->CameraManager->ActivateCamera(in3D ? StandardCameraName : Std2DCameraName);
    // Follows the activation, since the panel has to match the camera that is now shown.
    navigation_->UpdateCameraStyle();
    // The snap of two clicks and the box zoom belong to the plan.
    // What was loaded or inserted meanwhile takes the current mode.
    if (in3D) ApplyRenderModes();
    Action("Objektfang")->setEnabled(!in3D);
    Action("Zoom_Box")->setEnabled(!in3D);
    viewer_->Invalidate();
  }
  if (!FromHost && messages_ && messages_->OnPageChanged) messages_->OnPageChanged(Index);
}

// Leaves an empty planning on the plan page. It also serves as the fallback of StartNewPlanning
// when no defaults can be loaded.
void TForm_Main::StartScene() {
  // The selection and the shown page point into the scene that goes.
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  keptPlanCamera_.reset();
  scene_->ClearScene();
  undo_.Clear();
  // An empty name makes the next save ask for one.
  fileName_.clear();
  SetPage(0);
  setWindowTitle("Vistrel");
  // Comes after SetPage, because it frames the scene with the camera of the current page.
  HomePosition();
}

// Frames the whole planning. Every page but the 3D world takes the plan branch, which changes the
// scale of the camera; the 3D branch changes its position.
void TForm_Main::HomePosition() {
  Interactor().UnselectObject(nullptr);
  TAffineVector min, max;
  scene_->GetSceneExtents(min, max);
  if (!viewer_->Camera()) return;
  // The plan camera is orthogonal: its scale fits, not its distance.
  if (tabs_->currentIndex() != 2) {
    scene_->FitSideView(min, max, 0);
    viewer_->Invalidate();
    return;
  }
  // The standard camera at its default angles, moved back along its own
  // line of sight through the planning's centre until all of it is seen:
  // a planning far from the origin is framed, not left behind the camera.
  if (scene_->CameraManager) {
    scene_->CameraManager->ResetCamera(StandardCameraName);
    scene_->CameraManager->ActivateCamera(StandardCameraName);
  }
  // Asked for again, as activating the standard camera may have replaced the one checked above.
  gl::TGLCamera* c = viewer_->Camera();
  if (!c) return;
  // A planning from (0, 0, 0) to (400, 200, 300) has its centre at (200, 100, 150).
  const TAffineVector centre = VectorScale(VectorAdd(min, max), 0.5f);
  TAffineVector d = VectorNormalize(c->Direction());
  // A camera without a direction is taken to look along negative Z, so the line of sight never has
  // zero length.
  if (VectorLength(d) == 0) d = {0, 0, -1};
  // One unit in front of the centre, against the line of sight: with d = (0, 0, -1) and the centre
  // above, this is (200, 100, 151). That fixes the line; the distance comes from the fit that
  // follows.
  c->SetPosition(VectorSubtract(centre, d));
  scene_->FitCameraToBox(min, max);
  navigation_->UpdateCameraStyle();
  viewer_->Invalidate();
}

namespace {

// The status bar's progress while a document is compressed or expanded;
// hidden again when the operation ends, also after an error.
struct TShownProgress {
  // Not owned, and null is allowed: then neither the report nor the destructor does anything.
  QProgressBar* bar;
  ~TShownProgress() {
    if (bar) bar->hide();
  }
  TDocumentProgress Report() const {
    // The callback holds its own copy of the pointer, not a reference to this struct, so it can be
    // passed on freely while the widget lives.
    return [bar = bar](const std::string& Caption, int Percent) {
      if (!bar) return;
      // QProgressBar replaces %p by the percentage, so a caption followed by this reads, for
      // example, 42% at the end.
      bar->setFormat(QString::fromStdString(Caption) + " %p%");
      bar->setValue(Percent);
      bar->show();
      // The work runs in the interface's own thread and keeps the event loop from painting, so the
      // bar is drawn at once.
      bar->repaint();
    };
  }
};

}  // namespace

// Replaces the planning by the file's. History, file name and caption change only after a
// successful load; on false they are as before, though the selection is already gone.
bool TForm_Main::OpenSceneFile(const QString& FileName) {
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  settings_.GraphicsCardName = GraphicsCardName;
  QElapsedTimer clock;
  clock.start();
  try {
    // Lives inside the try block, so on an exception the bar is hidden before the error box opens.
    const TShownProgress progress{progress_};
    // False: the older scene's reader has told the user already.
    if (!LoadSceneFile(*scene_, settings_, FileName.toStdString(), progress.Report())) return false;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  undo_.Clear();
  // Only a scene file is saved back under its own name.
  fileName_ = IsSceneDocumentFile(FileName.toStdString()) ? FileName : QString();
  // The area texts were made while the file's numbers were read with ".":
  // written again in the interface's own marks.
  if (scene_->RoomManager)
    for (int i = 0; i < scene_->RoomManager->Count(); ++i)
      if (auto* floor = dynamic_cast<TGLFloor*>(scene_->RoomManager->Children(i)))
        for (TGLRoom* room : floor->RoomList()) room->UpdateArea();
  // SetPage applies the render modes only for the 3D world; the plan needs them for the new
  // objects as well.
  ApplyRenderModes();
  // The tab does not change, but the loaded scene still has to take on the camera, the wall
  // drawing and the tool states of the current page.
  SetPage(tabs_->currentIndex());
  HomePosition();
  setWindowTitle(LoadedCaption(FileName, clock.elapsed()));
  return true;
}

// 1234 milliseconds become 1,234 s with a German locale and 1.234 s with an English one.
QString TForm_Main::LoadedCaption(const QString& FileName, qint64 Milliseconds) {
  // The planning's file and the seconds it took, in the interface's marks.
  return "Vistrel - " + QFileInfo(FileName).fileName() + " - " + T("Ladezeit: ") +
         QLocale().toString(static_cast<double>(Milliseconds) / 1000.0, 'f', 3) + " s";
}

// The planning takes over the new name and loses its modified mark only after the file was
// written. After an error the next save still goes to the old name.
bool TForm_Main::SaveSceneFileAs(const QString& FileName, bool SaveTextures) {
  try {
    const TShownProgress progress{progress_};
    SaveSceneFile(*scene_, settings_, FileName.toStdString(), SaveTextures, progress.Report());
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  fileName_ = FileName;
  undo_.SetModified(false);
  // saved under another name: the caption names the file now worked on
  setWindowTitle("Vistrel - " + QFileInfo(FileName).fileName());
  return true;
}

bool TForm_Main::OpenBlockFile(const QString& FileName) {
  std::vector<int> oldIDs, newIDs;
  const int before = scene_->Sceneqvo->Count();
  try {
    LoadBlockFile(*scene_, FileName.toStdString(), oldIDs, newIDs, true);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  // What the block brought is one step, and the planning has changed.
  if (scene_->Sceneqvo->Count() > before) {
    // New objects are taken to be the last children: with 5 before and 7 after, those at 5 and 6
    // are recorded. The 1 in AddItem marks an insertion, as in AddFloor and AddGraphic.
    undo_.BeginTransaction(T("Block laden").toStdString());
    for (int i = before; i < scene_->Sceneqvo->Count(); ++i)
      undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(scene_->Sceneqvo->Children(i), &undo_));
    undo_.EndTransaction();
  }
  undo_.SetModified(true);
  ApplyRenderModes();
  viewer_->Invalidate();
  return true;
}

// Lets the user model a new graphic and places it only if it was accepted and has content. Until
// then it belongs to this method and is deleted on an early return, so a cancel leaves no undo
// step.
void TForm_Main::AddGraphic() {
  Interactor().UnselectObject(nullptr);
  TGLqvoScene& placed = *scene_->Sceneqvo;
  // The scene creates the graphic and is then made to give it up at once, so it is not part of the
  // planning while the modeller works on it.
  std::unique_ptr<gl::TGLBaseSceneObject> graphic = placed.Remove(placed.AddGraphic(nullptr));
  int result = 0;
  {
    TSingleView modeller(*scene_, this, ObjectDefaults.Inch);
    ConnectModeller(modeller, *scene_);
    modeller.setWindowState(Qt::WindowMaximized);
    result = RunModeller ? RunModeller(modeller, graphic) : modeller.Execute(graphic);
  }
  // The modeller gets the owning pointer by reference and may leave something else in it, so type
  // and null are checked again afterwards.
  auto* g = dynamic_cast<TMyGLGraphic*>(graphic.get());
  // An empty graphic, or one the user did not take, does not enter the planning.
  if (result != QDialog::Accepted || !g || g->Proxys2D()->Count() + g->Proxys3D()->Count() == 0) return;
  // Ownership moves to the scene here; g still points to the same object and is used from now on,
  // while graphic is empty.
  placed.AddChild(std::move(graphic));
  const TSceneSlots& hooks = scene_->Slots;
  if (hooks.SetObjectLoaded) hooks.SetObjectLoaded(g);
  if (hooks.SelectObject) hooks.SelectObject(g);
  Interactor().DragUndoAllowed = false;
  if (scene_->Undo) {
    scene_->Undo->BeginTransaction(Translate("Grafik einfügen"));
    scene_->Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(g));
    scene_->Undo->EndTransaction();
  }
  ApplyRenderModes();
  viewer_->Invalidate();
}

// Takes 3ds files, with the extension in upper or lower case. Another extension gives false
// without a message, so the caller has to choose the right method.
bool TForm_Main::ImportModelFile(const QString& FileName) {
  if (QFileInfo(FileName).suffix().toLower() != "3ds") return false;
  try {
    if (!scene_->Import3DS(FileName.toStdString(), nullptr)) return false;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  ApplyRenderModes();
  viewer_->Invalidate();
  return true;
}

// An empty list of IDs stands for the current selection.
bool TForm_Main::SaveBlockFileAs(const QString& FileName, const std::vector<int>& IDs, bool SaveTextures) {
  // A folder or a bare extension would become a hidden file without a name.
  if (FileName.endsWith('/') || QFileInfo(FileName).completeBaseName().isEmpty()) {
    // A name of just .qvvb has an empty base name and is refused, while a.b.qvvb has the base name
    // a.b and passes.
    ShowError(T("Bitte einen Blocknamen angeben."));
    return false;
  }
  try {
    SaveBlockFile(*scene_, FileName.toStdString(), SaveTextures, IDs.empty() ? scene_->GetSelectedIDs() : IDs);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  return true;
}

// An empty caption or hint leaves the previous text standing; the enabled state is taken over in
// any case.
void TForm_Main::UpdateUndoAction(const TUndoAction& State) {
  if (QAction* a = Action("Undo_Action")) {
    a->setEnabled(State.Enabled);
    // "Rückgängig - " and the step it undoes, as the history names it.
    if (!State.Caption.empty()) a->setText(Q(State.Caption));
    if (!State.Hint.empty()) a->setToolTip(Q(State.Hint));
  }
}

// The scale is asked for during the import, once the drawing's size is known. The caller's Ask
// answers first, then the window's AskDXFScale, and without either the dialog is shown; an empty
// result means the user cancelled.
bool TForm_Main::ImportDXF(const QString& FileName, const std::function<std::optional<double>(TDXFImportOptions&)>& Ask) {
  try {
    const auto ask = [&](double Proposed, float X, float Y, float Z) -> std::optional<double> {
      TDXFImportOptions dialog(this);
      dialog.Prepare(Proposed, X, Y, Z);
      if (Ask) return Ask(dialog);
      if (AskDXFScale) return AskDXFScale(dialog);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return dialog.ChosenScale();
    };
    TMyGLGraphic* g = ImportDXFObject(*scene_, FileName.toStdString(), ask);
    // No object came out of the import; this is not an error and shows no message.
    if (!g) return false;
    // In the plan the drawing follows the mouse until a click drops it.
    if (tabs_->currentIndex() == 0 && scene_->Slots.SetObjectLoaded) {
      // The import's group goes as one, with everything the drawing brought.
      gl::TGLBaseSceneObject* placed = g;
      gl::TGLBaseSceneObject* parent = g->Parent();
      // The scene's root is a parent too but must not be taken: it would hang the whole planning
      // at the mouse instead of the imported drawing.
      if (dynamic_cast<TGLObjectContainer*>(parent) && parent != scene_->Sceneqvo) placed = parent;
      Interactor().UnselectObject(nullptr);
      scene_->Slots.SetObjectLoaded(placed);
      if (scene_->Slots.SelectObject) scene_->Slots.SelectObject(placed);
      Interactor().DragUndoAllowed = false;
      viewer_->setFocus();
    }
    ApplyRenderModes();
    viewer_->Invalidate();
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

bool TForm_Main::ExportDXF(const QString& FileName, bool Export3D, bool Contours, bool Fill) {
  try {
    // The null passes no single object, where ExportBlockFile names a selected one.
    ExportDXFDrawing(*scene_, nullptr, FileName.toStdString(), Export3D, Contours, Fill);
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

// Switches the 2D-only display off for the time of the export and back on afterwards. Missing
// textures are reported in one message but do not count as a failure.
bool TForm_Main::ExportX3DFile(const QString& FileName) {
  const bool textures = AskTextures();
  // the 3D objects must exist for the export
  QAction* only2D = Action("Only2DObjects");
  const bool was2D = only2D && only2D->isChecked();
  if (was2D) {
    only2D->setChecked(false);
    // setChecked does not trigger an action, so the command behind it is run by hand to really
    // change the scene.
    actions_.Run("Only2DObjects");
  }
  // The exporter is given this choice through a shared variable, so it must be set before
  // ExportX3D is called.
  X3DWithTextures = textures;
  bool ok = true;
  try {
    const std::vector<std::string> missing = scene_->ExportX3D(FileName.toStdString());
    if (!missing.empty()) {
      QStringList lines;
      for (const std::string& m : missing) lines << T("Die Textur %1 fehlt; die Teile werden in ihrer Farbe exportiert.").arg(Q(m));
      ShowError(lines.join("\n"));
    }
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    ok = false;
  }
  // Reached after success and after an exception alike, which is why the catch block sets ok and
  // does not return.
  if (was2D) {
    only2D->setChecked(true);
    actions_.Run("Only2DObjects");
  }
  return ok;
}

// The 3DS export is given the whole selection, the DXF export its first object. The last three
// switches matter to DXF only.
bool TForm_Main::ExportBlockFile(const QString& FileName, bool As3DS, bool Export3D, bool Contours, bool Fill) {
  try {
    const std::vector<gl::TGLBaseSceneObject*>& selected = Interactor().SelectedObjects();
    if (As3DS)
      ExportBlock3DS(selected, FileName.toStdString());
    else
      ExportDXFDrawing(*scene_, selected.empty() ? nullptr : selected.front(), FileName.toStdString(), Export3D, Contours, Fill);
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

// Opens the floor editor on a new floor and returns the inserted floor, or null if nothing was
// inserted. The scene takes ownership, so the result must not be deleted by the caller.
TGLFloor* TForm_Main::AddFloor() {
  Interactor().ClearSelection();
  auto made = std::make_unique<TGLFloor>();
  made->SetLayerManager(scene_->LayerManager.get());
  made->SetSceneManager(scene_.get());
  TGLFloorEditor editor(std::move(made), this, qvoConfig && qvoConfig->UseInch());
  if (scene_->MaterialManager) editor.SetMaterialLibrary(&scene_->MaterialManager->MaterialLibrary);
  // The grid size is the base plate's width counted in paper widths and rounded: 840 at a paper
  // width of 210 gives 4. The check on PaperWidth keeps the division from having a zero below the
  // line.
  if (scene_->Floor && PaperWidth > 0)
    editor.SetGridSize(static_cast<int>(std::lround(scene_->Floor->Scale()[0] / PaperWidth)), PaperWidth, PaperHeight);
  editor.SetBackgroundObjects(scene_->Sceneqvo);
  const int result = RunFloorEditor ? RunFloorEditor(editor) : editor.exec();
  // The editor owned the floor while it was open. It is taken back after a cancel, too, and then
  // deleted on return.
  std::unique_ptr<TGLFloor> floor = editor.TakeFloor();
  // A wall needs two nodes, so a floor with fewer counts as empty. EditFloor uses the same limit
  // when it removes an emptied floor.
  if (result != QDialog::Accepted || !floor || floor->NodeList.Count() < 2) return nullptr;
  // The room manager is pitched; its floors turn back into the plan.
  floor->ResetRotations();
  floor->SetPitchAngle(-90);
  auto* added = static_cast<TGLFloor*>(scene_->RoomManager->AddChild(std::move(floor)));
  added->RegisterIDs();
  added->SetShowDimensions(Action("ShowDimensions")->isChecked());
  undo_.BeginTransaction(T("Etage einfügen").toStdString());
  undo_.AddItem(1, 0, std::make_unique<TGLUndoObject>(added, &undo_));
  undo_.EndTransaction();
  ApplyRenderModes();
  // Triggered, not just checked, so that its command runs and the new walls appear.
  if (!Action("WaendeAnzeigen")->isChecked()) Action("WaendeAnzeigen")->trigger();
  viewer_->Invalidate();
  return added;
}

namespace {
const QString kSceneFilter = "Vistrel (*.qvv)";
}  // namespace

// A host that handles new scenes takes over completely; otherwise the window starts one from the
// defaults.
void TForm_Main::NewScene() {
  if (messages_ && messages_->OnNewScene) messages_->OnNewScene(this);
  else StartNewPlanning();
}

// Tries the sources in turn: a scene packed into the program file, the user's defaults,
// defaults.qvv beside the program, and finally an empty scene. ProgramFile names another program
// file to look into; empty means the running one.
void TForm_Main::StartNewPlanning(const QString& ProgramFile) {
  SetPage(0);
  const QString program = ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramFile;
  if (!LoadPackagedScene(program)) {
    const QString user = DefaultsFileName();
    const QString beside = QFileInfo(program).absolutePath() + "/defaults.qvv";
    bool loaded = false;
    // The second file is tried only if the user's does not exist. If the user's is there but
    // cannot be loaded, the planning starts empty.
    if (QFileInfo::exists(user)) loaded = OpenSceneFile(user);
    else if (QFileInfo::exists(beside)) loaded = OpenSceneFile(beside);
    if (!loaded) StartScene();
  }
  // The defaults are where it came from, never where it is saved.
  fileName_.clear();
  undo_.Clear();
  undo_.SetModified(false);
  // Replaces the caption with the loading time that OpenSceneFile set for the defaults file.
  setWindowTitle("Vistrel");
}

void TForm_Main::OpenSceneDialog() {
  if (messages_ && messages_->OnLoadScene) return messages_->OnLoadScene("");
  const QString all = T("Alle") + " (*.qvo *.qvos *.qvv);;" + kSceneFilter + ";;Kelmoria 4 (*.qvo);;Kelmoria 5 (*.qvos)";
  const QString f = QFileDialog::getOpenFileName(this, T("Datei öffnen"), QFileInfo(fileName_).path(), all);
  if (!f.isEmpty()) OpenSceneFile(f);
}

// Works only on the page the settings belong to, 2 for the world and 0 for the plan; otherwise
// nothing opens.
void TForm_Main::EditSettings(bool World) {
  if (tabs_->currentIndex() != (World ? 2 : 0)) return;
  std::unique_ptr<TEinstellungenBase> dialog;
  if (World) {
    auto d = std::make_unique<TEinstellungen_3D>(this);
    d->SetSceneManager(scene_.get());
    d->Buffer = &viewer_->Buffer;
    d->Fill();
    dialog = std::move(d);
  } else {
    auto d = std::make_unique<TEinstellungen_2D>(this);
    d->SetSceneManager(scene_.get());
    d->Fill(&Interactor());
    dialog = std::move(d);
  }
  if (RunSettingsDialog) RunSettingsDialog(*dialog);
  else dialog->exec();
  if (scene_->Grid) {
    // The grid control at its maximum means no grid: with a maximum of 100, 100 hides it and 99
    // shows it, provided the grid action is on as well. The dialog's result is not asked, so this
    // runs after a cancel, too.
    scene_->Grid->Visible = dialog->Edit_Raster->Value() < dialog->Edit_Raster->MaxValue && Action("Rasteranzeigen")->isChecked();
    Action("RasterFang")->setChecked(scene_->Grid->UseGrid);
  }
  viewer_->Invalidate();
}

void TForm_Main::EditObjectSettings() {
  // Without a choice stored in the settings, the value comes from the graphics card's name.
  const bool before = settings_.UseMultitexture.value_or(MultitextureForAdapter(GraphicsCardName));
  TObjectSettings d(GraphicsCardName, before, this);
  // Stored only when it differs. Accepting the dialog unchanged leaves the setting empty, and it
  // goes on following the card.
  if (d.exec() == QDialog::Accepted && d.UseMultitexture() != before) {
    settings_.UseMultitexture = d.UseMultitexture();
    scene_->RefreshMultiTextures();
  }
}

// Plan stands for importing a ground plan: it changes caption and filter, and leaves out 3ds.
void TForm_Main::ImportFileDialog(bool Plan) {
  const QString caption = T(Plan ? "Grundriss importieren" : "Grafik importieren");
  const QString filter = Plan ? QString("Autocad-DWG (dwg) (*.dwg *.DWG);;Autocad-DXF (dxf) (*.dxf *.DXF)")
                              : QString("Autocad-DXF (dxf) (*.dxf *.DXF);;Autocad-DWG (dwg) (*.dwg *.DWG);;"
                                        "3D Studio MAX (3ds) (*.3ds *.3DS)");
  const QString f = ChooseImportFile ? ChooseImportFile(caption, filter)
                                     : QFileDialog::getOpenFileName(
                                           this, caption, qvoConfig ? QString::fromStdString(qvoConfig->ImportPfad()) : QString(),
                                           filter);
  if (f.isEmpty()) return;
  const QString ext = QFileInfo(f).suffix().toLower();
  // With Plan set, a 3ds file falls through to the message about the expected formats below.
  if (ext == "3ds" && !Plan) {
    ImportModelFile(f);
    return;
  }
  // The open format is read here; only a DWG drawing needs the conversion
  // service, and only then is its upload asked for.
  if (ext == "dxf") {
    ImportDXF(f);
    return;
  }
  if (ext != "dwg") {
    ShowError(T("Ungültiges Dateiformat, *.dwg oder *.dxf erwartet"));
    return;
  }
  if (!ConversionServiceSet()) {
    ShowError(T("Für DWG-Zeichnungen ist kein Konvertierungsdienst eingerichtet. Bitte den Dienst in den Einstellungen "
                "eintragen lassen oder die Zeichnung als DXF-Datei speichern und diese importieren."));
    return;
  }
  if (!AskConverterUploadConsent()) return;
  // Lets the closed dialogs disappear from the screen before the import starts.
  QApplication::processEvents();
  ImportDrawing(f, Plan);
}

void TForm_Main::ExportFileDialog(bool Block) {
  const QString dxf = "AutoCAD (dxf) (*.dxf)";
  QString chosen;
  QString f = QFileDialog::getSaveFileName(this, T(Block ? "Block exportieren" : "Grafik exportieren"),
                                           qvoConfig ? QString::fromStdString(qvoConfig->ImportPfad()) : QString(),
                                           dxf + (Block ? ";;3D Studio (3ds) (*.3ds)" : ";;X3D (x3d) (*.x3d)"), &chosen);
  if (f.isEmpty()) return;
  // Only a name without extension gets the chosen kind's.
  const bool asDXF = chosen.isEmpty() || chosen == dxf;
  // Haus with the 3ds filter becomes Haus.3ds. A typed extension stays as it is, and the format
  // goes by the chosen filter, with DXF if the dialog names none.
  if (QFileInfo(f).suffix().isEmpty()) f += asDXF ? ".dxf" : Block ? ".3ds" : ".x3d";
  if (!asDXF && Block) {
    ExportBlockFile(f, true);
    return;
  }
  if (!asDXF) {
    ExportX3DFile(f);
    return;
  }
  // Only DXF has these options, so the dialog comes after the other two formats have returned; a
  // cancel here writes nothing.
  TDXF_Export options(this);
  if (options.exec() != QDialog::Accepted) return;
  const bool e3D = options.RadioButton_3D->isChecked(), contours = options.CheckBox_Konturen->isChecked(),
             fill = options.CheckBox_fill->isChecked();
  if (Block) ExportBlockFile(f, false, e3D, contours, fill);
  else ExportDXF(f, e3D, contours, fill);
}

void TForm_Main::UndoLast() {
  // An undone insertion takes its object away, and undo puts copies in
  // place of parts of the scene (a floor's walls): neither the selection
  // nor the shown page, nor what hangs at the mouse, may point at what is gone.
  Interactor().UnselectObject(nullptr);
  Interactor().ObjectLoaded = nullptr;
  ShowProperties(nullptr);
  try {
    undo_.Undo();
  } catch (...) {
    // The history stays as undo left it.
  }
  // Also reached after an exception, so the view shows whatever undo has changed by then.
  viewer_->Invalidate();
}

void TForm_Main::ToggleObjectSnap() {
  // Switched on here; the snap's second click switches it off.
  if (tabs_->currentIndex() == 0 && !Interactor().ObjektFang) {
    Interactor().UnselectObject(nullptr);
    if (scene_->Slots.SetCursor) scene_->Slots.SetCursor(3);
    Interactor().ObjektFang = true;
  } else if (tabs_->currentIndex() == 2 && !Interactor().ObjektFang_3D) {
    // In the 3D world the snap goes by the markers of the objects.
    Interactor().UnselectObject(nullptr);
    Interactor().ObjektFang_3D = true;
  }
  // A click has already flipped the action's check mark. Setting it from the switches brings it
  // back in line when nothing was changed, as on the article list or when the snap was already on.
  Action("Objektfang")->setChecked(Interactor().ObjektFang || Interactor().ObjektFang_3D);
}

// Outside of such drawing the switch stays as it is, and the last line takes back the check mark
// that the click has set.
void TForm_Main::ToggleMouseSnap() {
  // Only while a primitive is drawn in the plan from the top.
  if (Interactor().Orthogonal() && Interactor().ViewTag() == 0 && (Interactor().AddWithBox || Interactor().AddWithLines))
    Interactor().MouseFang = !Interactor().MouseFang;
  Action("MouseFang")->setChecked(Interactor().MouseFang);
}

void TForm_Main::ShowNavigation() {
  // The navigation panel opens again at its height.
  QList<int> sizes = panelSplitter_->sizes();
  // A panel that is open already keeps the height the user gave it.
  if (sizes.value(1) <= 1) {
    const int total = sizes.value(0) + sizes.value(1);
    // From sizes 662 and 0 this makes 537 and 125. With a total below 125 the upper part would be
    // negative, so it is held at 0 and the splitter fits the rest.
    panelSplitter_->setSizes({std::max(total - 125, 0), 125});
  }
  // Called directly, since setSizes sends no splitterMoved and the panel's content would stay
  // hidden.
  PanelSplitterMoved();
}

}  // namespace kelmoria
