/*
 * Runs the dialog that edits one storey: a plan tab for drawing and a lit 3D tab for looking, with
 * rulers, a property inspector and a navigation panel beside the view. Mouse, keys and actions
 * become calls on core_, which keeps the modes, the selection, the snapping and the undo history,
 * and which answers through the callbacks set in the constructor. A new mode starts by ending the
 * old one with EndCurrentMode, and cursor, checks and mode flags are set only afterwards. The
 * inspector borrows the property page from page_, so the page is detached before it is destroyed.
 * The floor is moved into the scene on construction and handed back by TakeFloor.
 */
#include "DlgFloorEditor.h"

#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "DlgFloorWizard.h"
#include "DlgMoveText.h"
#include "DlgNavigation.h"
#include "FloorEditorCore.h"
#include "FloorEditorPages.h"
#include "FloorRuler.h"
#include "FloorWizard.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLBase.h"
#include "GLFloorFiles.h"
#include "GLObjectGeometry.h"
#include "GLRoom.h"
#include "GLSceneViewerWidget.h"
#include "GLWallDrawingHelper.h"
#include "GLWallElement.h"
#include "WallDrawingPage.h"
#include "StandardWallElements.h"
#include "WallElementLibrary.h"
#include "DlgWallElementViewer.h"
#include "WallHelperOutline.h"
#include "IconTheme.h"
#include "QtText.h"
#include "UnitConfig.h"
#include "ViewMath.h"
#include "DlgDockProperties.h"
#include "PropertyPages.h"
#include "render/GLBuildingDrawers.h"

namespace kelmoria {

using namespace gl;

// The order of the parts matters. CreateScene makes the camera and the grid that the viewer and
// the core are wired to, the actions must exist before the tool bar and the menus list them, and
// the stored grid switches come last because their handlers use the finished widgets. Floor must
// not be null.
TGLFloorEditor::TGLFloorEditor(std::unique_ptr<TGLFloor> Floor, QWidget* Parent, bool Inch)
    : QDialog(Parent), inch_(Inch) {
  setWindowTitle(T("Etagen Editor"));
  setObjectName("TGLFloorEditor");
  RegisterBuildingDrawers();
  RegisterWallHelperDrawer();
  CreateScene();
  // The scene owns the floor from here on; floor_ is a plain pointer into it until TakeFloor
  // clears it.
  floor_ = static_cast<TGLFloor*>(scene_.Objects().AddChild(std::move(Floor)));
  floor_->SetRender2D(true);
  core_ = std::make_unique<TFloorEditorCore>(*floor_, inch_);
  // However the helper goes, its page goes first.
  core_->ShowHelper = [this](TGLWallDrawingHelper* H) {
    if (H || !page_ || page_->EditedObject != core_->Helper()) return;
    inspector_->SetManager(nullptr);
    page_.reset();
  };
  // The drawn lines take the step that the core snaps to, so that the cursor lands on lines that
  // can be seen.
  grid_->XSamplingScale.Step = grid_->YSamplingScale.Step = core_->GridStep;

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu_ = new QMenuBar(this);
  layout->setMenuBar(menu_);
  CreateActions();
  CreateToolBar(this);
  layout->addWidget(toolBar_);
  tabs_ = new QTabBar(this);
  tabs_->addTab(T("2D"));
  tabs_->addTab(T("3D"));
  layout->addWidget(tabs_);

  splitter1_ = new QSplitter(Qt::Horizontal, this);
  auto* viewArea = new QWidget(splitter1_);
  auto* grid = new QGridLayout(viewArea);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  rulerCorner_ = new QWidget(viewArea);
  rulerCorner_->setFixedSize(17, 18);
  topRuler_ = new TFloorRuler(Qt::Horizontal, inch_, viewArea);
  leftRuler_ = new TFloorRuler(Qt::Vertical, inch_, viewArea);
  for (QWidget* r : {rulerCorner_, static_cast<QWidget*>(topRuler_), static_cast<QWidget*>(leftRuler_)}) r->setVisible(false);
  viewer_ = new TGLSceneViewerWidget(viewArea);
  grid->addWidget(rulerCorner_, 0, 0);
  grid->addWidget(topRuler_, 0, 1);
  grid->addWidget(leftRuler_, 1, 0);
  grid->addWidget(viewer_, 1, 1);
  viewer_->setObjectName("Viewer");
  viewer_->Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer_->SetCamera(camera_);
  // The viewer may pass its focus on to an inner widget. Keys arrive at that one, so the event
  // filter, the focus and the mode cursors all go to keyTarget_ and not to the viewer.
  keyTarget_ = viewer_->focusProxy() ? viewer_->focusProxy() : viewer_;
  keyTarget_->setFocusPolicy(Qt::StrongFocus);
  keyTarget_->installEventFilter(this);
  splitter2_ = new QSplitter(Qt::Vertical, splitter1_);
  inspector_ = new TDockProperties(splitter2_);
  inspector_->setObjectName("Inspector");
  navigation_ = new TNavigation(splitter2_);
  navigation_->TargetViewer = viewer_;
  navigation_->SetNavigationEnabled(true);
  splitter1_->addWidget(viewArea);
  splitter1_->addWidget(splitter2_);
  // Only the view takes part in the stretch; the side panels keep their width when the window
  // grows.
  splitter1_->setStretchFactor(0, 1);
  splitter1_->setSizes({1000, 260});
  splitter2_->setSizes({400, 200});
  layout->addWidget(splitter1_, 1);
  connect(splitter1_, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
  // Dragged down to a pixel or less, the navigation counts as closed and is hidden.
  connect(splitter2_, &QSplitter::splitterMoved, this, [this] {
    navigation_->setVisible(splitter2_->sizes().value(1) > 1);
  });

  status_ = new QStatusBar(this);
  for (auto& p : panels_) {
    p = new QLabel(status_);
    status_->addWidget(p, 1);
  }
  layout->addWidget(status_);
  // Not before this point: the menus connect their switches to the tool bar, the status bar and
  // the splitters made above.
  CreateMenus();

  viewer_->OnMouseDown = [this](const TGLMouseEvent& e) { MouseDown(static_cast<int>(e.Button), e.Shift, e.X, e.Y); };
  viewer_->OnMouseMove = [this](const TGLMouseEvent& e) { MouseMove(e.Shift, e.X, e.Y); };
  viewer_->OnMouseUp = [this](const TGLMouseEvent& e) { MouseUp(static_cast<int>(e.Button), e.X, e.Y); };
  viewer_->OnMouseWheel = [this](const TGLMouseEvent& e) { Wheel(e.WheelDelta); };
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { SetPage(i); });
  cadencer_ = new QTimer(this);
  // The timer only sets the rhythm. How far a held key moves the view comes from the time that
  // clock_ measured, in Tick.
  cadencer_->setInterval(10);
  clock_ = new QElapsedTimer;
  connect(cadencer_, &QTimer::timeout, this, [this] { Tick(); });

  core_->ShowPage = [this](TGLBaseSceneObject* o) { ShowPage(o); };
  core_->UpdateProperties = [this] { UpdateProperties(); };
  core_->ShowHelper = [this](TGLWallDrawingHelper* h) { ShowPage(h); };
  // The second panel; the first shows the cursor position, written by MouseMove.
  core_->SetStatus = [this](const std::string& Text) { panels_[1]->setText(Q(Text)); };
  // Copying wall elements comes with the insertion modes.
  core_->SetCopyEnabled = [this](bool On) { Action("Copy_Selected")->setEnabled(On); };
  // The history reports through this object, which belongs to the dialog, so the destructor takes
  // it out of the history again.
  undoAction_ = std::make_unique<TUndoAction>();
  undoAction_->OnUpdate = [this](const TUndoAction& s) { UpdateUndo(s); };
  core_->History().SetUndoAction(undoAction_.get());

  // Modal boxes are opened through these function members; the rest of the class calls them and
  // does not depend on how the answer is obtained.
  RunWizard = [](TFloorWizard& w) { return w.exec(); };
  Ask = [this](const QString& Caption, const QString& Text) {
    return QMessageBox::question(this, Caption, Text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  AskClose = [this](const QString& Caption, const QString& Text) -> std::optional<bool> {
    // Three answers: true to keep, false to drop, nullopt to go on editing. Escape and the box's
    // close button count as Cancel and so end in nullopt.
    QMessageBox box(QMessageBox::Question, Caption, Text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setEscapeButton(QMessageBox::Cancel);
    const int r = box.exec();
    if (r == QMessageBox::Yes) return true;
    if (r == QMessageBox::No) return false;
    return std::nullopt;
  };
  ChooseFile = [this](bool Save, const QString& Filter) {
    return Save ? QFileDialog::getSaveFileName(this, QString(), QString(), Filter)
                : QFileDialog::getOpenFileName(this, QString(), QString(), Filter);
  };
  ShowError = [this](const QString& Text) { QMessageBox::critical(this, windowTitle(), Text); };
  Inform = [this](const QString& Text) { QMessageBox::information(this, windowTitle(), Text); };

  // The stored grid switches: set to the opposite, then toggled once.
  bool show = true, snap = true;
  // Without a configuration both switches stay on. QAction::setChecked does not emit triggered,
  // while trigger() flips the check and does: for a stored true the action is set to false and
  // triggered back to true.
  if (qvoConfig) qvoConfig->LoadE_EditorSettings(show, snap);
  Action("ShowGrid")->setChecked(!show);
  Action("RasterFang")->setChecked(!snap);
  Action("ShowGrid")->trigger();
  Action("RasterFang")->trigger();
}

// The widgets are children of the dialog and are destroyed by its base class, after the members
// here are gone. Whatever in them points back to the page, the core or this object is therefore
// cut first.
TGLFloorEditor::~TGLFloorEditor() {
  delete clock_;
  inspector_->SetManager(nullptr);
  viewer_->OnMouseDown = viewer_->OnMouseMove = viewer_->OnMouseUp = viewer_->OnMouseWheel = nullptr;
  keyTarget_->removeEventFilter(this);
  core_->History().SetUndoAction(nullptr);
}

// Runs before tabs_ and core_ exist, which is why the callbacks for the arrow and the unlit plan
// test for them.
void TGLFloorEditor::CreateScene() {
  auto& root = scene_.Objects();
  backgroundNode_ = root.AddNewChild<TGLDirectOpenGL>();
  backgroundNode_->Name = "GLBackground";
  backgroundNode_->Visible = false;
  // Draws the planning's placed objects, on the plan only and only when a background scene was
  // given.
  backgroundNode_->OnRender = [this](TGLRenderContext& Context) {
    if (!background_ || tabs_->currentIndex() != 0) return;
    for (int i = 0; i < background_->Count(); ++i) Context.RenderObject(*background_->Children(i));
    // The floor is drawn over the placed objects.
    Context.ClearDepthBuffer();
  };
  // The plane and the grid are drawn by the underlay node, from a kept
  // picture while the view stays; their holder is not drawn itself.
  auto* underlay = root.AddNewChild<TGLDirectOpenGL>();
  underlay->Name = "GLUnderlay";
  auto* holder = root.AddNewChild<TGLDummyCube>();
  holder->Name = "GLUnderlayObjects";
  // Hidden, or the scene would draw plane and grid a second time beside the underlay.
  holder->Visible = false;
  plane_ = holder->AddNewChild<TGLPlane>();
  plane_->Name = "GLPlane1";
  plane_->Width = plane_->Height = 60;
  plane_->Material.FrontProperties.Diffuse = {1, 1, 1, 0.7f};
  plane_->SetPosition(0, -1, 0);
  plane_->SetPitchAngle(90);
  grid_ = holder->AddNewChild<TGLXYZGrid>();
  grid_->Name = "Grid";
  grid_->LineColor = {0.9f, 0.9f, 0.9f, 1};
  grid_->XSamplingScale = {-10, 30, 0.1f};
  grid_->YSamplingScale = {-10, 30, 0.1f};
  grid_->SetPosition(0, -0.01f, 0);
  grid_->SetPitchAngle(90);
  underlay->OnRender = [this](TGLRenderContext& Context) {
    const bool background = backgroundNode_->Visible && background_ && tabs_->currentIndex() == 0;
    // The key gathers the values that shape the picture of plane and grid: visibility, placement,
    // size, colours and sampling. A new property that changes their look has to be added here, or
    // the kept picture would go on showing the old one.
    std::vector<float> key;
    for (TGLBaseSceneObject* o : {static_cast<TGLBaseSceneObject*>(plane_), static_cast<TGLBaseSceneObject*>(grid_)}) {
      const TMatrix m = o->LocalMatrix();
      key.push_back(o->Visible ? 1.0f : 0.0f);
      for (const auto& row : m) key.insert(key.end(), row.begin(), row.end());
    }
    key.insert(key.end(), {plane_->Width, plane_->Height});
    const auto& d = plane_->Material.FrontProperties.Diffuse;
    key.insert(key.end(), d.begin(), d.end());
    for (const TGLSamplingScale* s : {&grid_->XSamplingScale, &grid_->YSamplingScale, &grid_->ZSamplingScale})
      key.insert(key.end(), {s->Min, s->Max, s->Step});
    key.insert(key.end(), grid_->LineColor.begin(), grid_->LineColor.end());
    key.insert(key.end(), {static_cast<float>(grid_->Parts), grid_->ShowAxes ? 1.0f : 0.0f});
    underlay_.Draw(Context, {plane_, grid_}, !background, key);
  };
  // The arrow from the cursor to the point it snapped to.
  auto* arrow = root.AddNewChild<TGLDirectOpenGL>();
  arrow->Name = "ArrowDummy";
  // The size is divided by the scene scale, so the arrow keeps its size on the screen: at twice
  // the scale it is drawn half as large in the plan.
  arrow->OnRender = [this](TGLRenderContext&) {
    if (core_ && core_->SnapArrow.Shown && tabs_->currentIndex() == 0)
      DrawSnapArrow(core_->SnapArrow.From, core_->SnapArrow.To, 1.0f / camera_->SceneScale / 20.0f);
  };
  dummy_ = root.AddNewChild<TGLDummyCube>();
  dummy_->Name = "GLDummy";
  // Only a first place. SetPage moves this node to the middle of the floor, where the 3D camera
  // aims.
  dummy_->SetPosition(5, 0, -4);
  // The rulers follow the view with every picture of the plan.
  auto* rulerHook = root.AddNewChild<TGLDirectOpenGL>();
  rulerHook->Name = "GLUpdateRuler";
  // Tied to the drawing, so that panning, zooming and resizing need no ruler call of their own.
  rulerHook->OnRender = [this](TGLRenderContext&) { UpdateRulers(); };
  camera_ = root.AddNewChild<TGLCamera>();
  camera_->Name = "GLCamera";
  SetEditor2DCamera(*camera_);
  // A child of the camera, so the light moves along with the eye.
  auto* light = camera_->AddNewChild<TGLLightSource>();
  light->LightStyle = TLightStyle::lsOmni;
  // The plan shows the materials' own colours; the 3D tab is lit.
  scene_.Unlit = [this] { return !tabs_ || tabs_->currentIndex() == 0; };
}

// Selection and page refer to objects of the floor and go first. A second call gives null. Take
// the floor when the dialog is finished: SetPage, done and others use floor_ without a test.
std::unique_ptr<TGLFloor> TGLFloorEditor::TakeFloor() {
  if (!floor_) return nullptr;
  ClearSelection();
  inspector_->SetManager(nullptr);
  page_.reset();
  // Remove returns the owner typed as the base class, so ownership is released and taken up again
  // as TGLFloor.
  auto owned = std::unique_ptr<TGLFloor>(static_cast<TGLFloor*>(scene_.Objects().Remove(floor_).release()));
  floor_ = nullptr;
  return owned;
}

TGLRoom* TGLFloorEditor::Room() const { return core_->SelectedRoom; }

void TGLFloorEditor::SetMaterialLibrary(TGLMaterialLibrary* Library) {
  library_ = Library;
  inspector_->MaterialLibrary = Library;
}

void TGLFloorEditor::SetGridSize(int N, float PaperWidth, float PaperHeight) {
  grid_->XSamplingScale.Min = 0;
  grid_->XSamplingScale.Max = static_cast<float>(N) * PaperWidth;
  // The grid is pitched: its y runs along -z.
  grid_->YSamplingScale.Min = 0;
  grid_->YSamplingScale.Max = static_cast<float>(N) * PaperHeight;
}

QAction* TGLFloorEditor::Action(const std::string& Name) const { return actions_.Find(Name); }

// Looks up the caption as written in CreateMenus, not its translation; null for an unknown one.
QMenu* TGLFloorEditor::Menu(const std::string& Caption) const {
  auto it = menus_.find(Caption);
  return it == menus_.end() ? nullptr : it->second;
}

QString TGLFloorEditor::StatusText(int Panel) const { return panels_[Panel == 0 ? 0 : 1]->text(); }

// ---- actions

void TGLFloorEditor::CreateActions() {
  // The rows below capture this lambda by copy, since it ends with CreateActions while the
  // handlers live on.
  const auto invalidate = [this] { viewer_->Invalidate(); };
  // The handler keeps Name as a bare pointer, so it must be a string literal.
  const auto wall = [this](const char* Name, const char* Caption, const char* Hint) {
    return TActionRow(Name, Caption, Hint, nullptr, "draw-rectangle", [this, Name] { StartWallMode(Name); }, {}, true);
  };
  // The combined action and the vertical one share kind 1; they differ in the flag, which lets the
  // measured span choose the direction. The tool button then takes over the action, so that its
  // next click repeats the last kind used.
  const auto dimension = [this](const char* Name, const char* Caption, const char* Hint, int Kind) {
    return TActionRow(Name, Caption, Hint, nullptr, "measure",
                      [this, Name, Kind] {
                        EndCurrentMode();
                        ClearSelection();
                        To2D();
                        Action(Name)->setChecked(true);
                        keyTarget_->setCursor(Qt::CrossCursor);
                        core_->EnterDimensionMode(Kind, std::string(Name) == "Add_Dimension_VH");
                        if (auto* b = findChild<QToolButton*>("AddDimensionBtn")) b->setDefaultAction(Action(Name));
                      },
                      {}, true);
  };
  // DefaultElementFile may come back empty after an error message. StartElementInsertion then
  // stops, with the former mode already ended.
  const auto element = [this](bool Door) {
    return [this, Door] {
      EndCurrentMode();
      To2D();
      StartElementInsertion(Door ? 1 : 0, DefaultElementFile(Door));
    };
  };
  const auto straighten = [this](int Kind) { return [this, Kind] { Straighten(Kind); }; };
  const bool checkable = true, checked = true;
  std::vector<TActionRow> rows = {
      {"Act_CloseSave", "Übernehmen && Schließen", "Etage in Planung übernehmen", nullptr, "dialog-ok-apply",
       [this] {
         ClearSelection();
         // done() asks its question only for a result other than Accepted, so this way out closes
         // at once.
         core_->History().SetModified(false);
         done(QDialog::Accepted);
       }},
      {"Act_CloseCancel", "Schließen", "Änderungen verwerfen", nullptr, "dialog-cancel",
       [this] { done(QDialog::Rejected); }},
      {"Homeposition", "Homeposition", "", nullptr, "go-home",
       [this] {
         // HomeView does nothing off the plan or without homeNeeded_, so both are arranged first.
         To2D();
         homeNeeded_ = true;
         HomeView();
       }},
      {"StartWizard", "Etagen-Wizard", "Etagen-Wizard aufrufen", nullptr, "tools-wizard", [this] { StartWizard(); }},
      wall("AddWall60", "6 cm Wand", "6 cm Wand setzen"),
      wall("AddWall115", "11,5 cm Wand", "11,5 cm Wand setzen"),
      wall("AddWall175", "17,5 cm Wand", "17,5 cm Wand setzen"),
      wall("AddWall240", "24 cm Wand", "24 cm Wand setzen"),
      wall("AddWall365", "36,5 cm Wand", "36,5 cm Wand setzen"),
      wall("AddWall480", "48 cm Wand", "48 cm Wand setzen"),
      {"Add_Window", "Fenster setzen", "", nullptr, "window", element(false), {}, checkable},
      {"Add_Door", "Tür setzen", "", nullptr, "draw-halfcircle1", element(true), {}, checkable},
      {"Add_Room", "Raum anlegen", "", nullptr, "draw-polygon",
       [this] {
         // First, because it also clears RoomMode and the check that are set below.
         EndCurrentMode();
         ClearSelection();
         To2D();
         keyTarget_->setCursor(Qt::CrossCursor);
         core_->RoomMode = true;
         Action("Add_Room")->setChecked(true);
       },
       {}, checkable},
      dimension("Add_Dimension_VH", "Bemaßung", "Bemaßung einfügen", 1),
      dimension("Add_Dimension_H", "Bemaßung horizontal", "horizontale Bemaßung einfügen", 0),
      dimension("Add_Dimension_V", "Bemaßung vertikal", "vertikale Bemaßung einfügen", 1),
      dimension("Add_Dimension", "Bemaßung diagonal", "Bemaßung einfügen", 2),
      // follows the wall-element selection
      {"Copy_Selected", "Kopieren", "Selektierte Objekte kopieren", "Ctrl+C", "edit-copy", [this] { CopyElement(); }},
      {"Delete_Selected", "Löschen", "Selektierte Objekte löschen", "Del", "edit-delete",
       [=, this] {
         // While a value is being typed, Del belongs to the text and must not delete the selected
         // object.
         if (inspector_->Editing()) return;
         EndCurrentMode();
         To2D();
         core_->DeleteSelected();
         invalidate();
       }},
      {"ShowGrid", "Raster anzeigen", "", "Ctrl+R", "view-grid",
       [=, this] {
         // On the 3D tab only the check changes; SetPage reads it when the plan comes back.
         if (tabs_->currentIndex() == 0) grid_->Visible = Action("ShowGrid")->isChecked();
         invalidate();
       },
       {}, checkable, checked},
      {"RasterFang", "Rasterfang aktiv", "", "Alt+R", "snap-grid-guide-intersections",
       [this] { core_->GridSnap = Action("RasterFang")->isChecked(); }, {}, checkable, checked},
      {"Act_DrawAngles", "Winkel anzeigen", "", "Ctrl+W", "draw-triangle",
       [=, this] {
         // The floor's flag is the state that counts and the check is set from it, so the two
         // cannot drift apart.
         floor_->DrawAngles = !floor_->DrawAngles;
         Action("Act_DrawAngles")->setChecked(floor_->DrawAngles);
         invalidate();
       },
       {}, checkable, checked},
      {"ShowqvoScene", "Grafikobjekte anzeigen", "alle Grafikobjekte anzeigen", nullptr, "view-visible",
       [=, this] {
         if (tabs_->currentIndex() == 0) backgroundNode_->Visible = Action("ShowqvoScene")->isChecked();
         invalidate();
       },
       {}, checkable},
      {"Akt_Objektfang", "Objektfang", "", "Ctrl+F", "snap-nodes-cusp",
       [=, this] {
         core_->ObjectSnap = Action("Akt_Objektfang")->isChecked();
         // Without this the last arrow would stay on the plan until the next snap.
         core_->SnapArrow.Shown = false;
         invalidate();
       },
       {}, checkable},
      // enabled by the history's state
      {"Undo_Action", "Rückgängig", "", "Ctrl+Z", "edit-undo",
       [=, this] {
         EndCurrentMode();
         To2D();
         // The undo may delete the object being edited, so its page goes before the step is taken
         // back.
         inspector_->SetManager(nullptr);
         page_.reset();
         core_->UndoLast();
         invalidate();
       }},
      {"RasterAusrichten", "am Raster ausrichten", "", nullptr, nullptr,
       [=, this] {
         core_->AlignToGrid();
         invalidate();
       }},
      {"OrthoNachRechts", "nach rechts ausrichten", "", nullptr, nullptr, straighten(1)},
      {"OrthoNachLinks", "nach links ausrichten", "", nullptr, nullptr, straighten(0)},
      {"OrthoNachOben", "nach oben ausrichten", "", nullptr, nullptr, straighten(2)},
      {"OrthoNachUnten", "nach unten ausrichten", "", nullptr, nullptr, straighten(3)},
      {"SaveFloor", "Etage in Datei speichern", "", nullptr, "document-save", [this] { SaveFloor(); }},
      {"LoadFloor", "Etage aus Datei laden", "", nullptr, "document-open", [this] { LoadFloor(); }},
      {"ShowRuler", "Lineal", "Lineal anzeigen", nullptr, "tool-measure",
       [this] {
         // Rulers belong to the plan: on the 3D tab this gives false even with the action checked.
         const bool on = Action("ShowRuler")->isChecked() && tabs_->currentIndex() == 0;
         for (QWidget* r : {rulerCorner_, static_cast<QWidget*>(topRuler_), static_cast<QWidget*>(leftRuler_)})
           r->setVisible(on);
         UpdateRulers();
       },
       {}, checkable},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  look.Icon = [](const TActionRow& Row, const QString&) { return Row.Icon ? ThemeIcon({Row.Icon}) : QIcon(); };
  // The shortcuts work only while the focus is in this dialog or its children, so the same keys in
  // another window do not compete with them.
  look.ShortcutContext = Qt::WidgetWithChildrenShortcut;
  look.StatusTips = true;
  actions_.Build(this, std::move(rows), std::move(look));
  // "Copy" starts disabled and follows the wall-element selection.
  Action("Copy_Selected")->setEnabled(false);
  Action("Undo_Action")->setEnabled(false);
  // The wall presets carry their unit's captions.
  static const char* const presets[] = {"AddWall60", "AddWall115", "AddWall175", "AddWall240", "AddWall365", "AddWall480"};
  static const char* const metric[] = {"6 cm ", "11,5 cm ", "17,5 cm ", "24 cm ", "36,5 cm ", "48 cm "};
  // The three tables run in step, and the action names stay metric in an inch editor: AddWall60 is
  // then the 2 inch wall. StartWallMode has its thicknesses in the same order.
  static const char* const inch[] = {"2 inch ", "4 inch ", "6 inch ", "8 inch ", "10 inch ", "12 inch "};
  for (int i = 0; i < 6; ++i) {
    QAction* a = Action(presets[i]);
    const QString lead = QString::fromUtf8(inch_ ? inch[i] : metric[i]);
    a->setText(lead + T("Wand"));
    a->setToolTip(lead + T("Wand setzen"));
  }
}

void TGLFloorEditor::CreateToolBar(QWidget* Parent) {
  toolBar_ = new QToolBar(Parent);
  toolBar_->setObjectName("Toolbar1");
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolBar_->addAction(Action("Act_CloseSave"));
  toolBar_->addAction(Action("Act_CloseCancel"));
  toolBar_->addSeparator();
  toolBar_->addAction(Action("Homeposition"));
  toolBar_->addSeparator();
  toolBar_->addAction(Action("StartWizard"));
  // The face of the button runs the Shown action, and the small arrow beside it opens the menu
  // with all Items.
  const auto dropDown = [this](const char* Name, const char* Shown, std::initializer_list<const char*> Items) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(Name);
    b->setPopupMode(QToolButton::MenuButtonPopup);
    auto* m = new QMenu(b);
    for (const char* i : Items) m->addAction(Action(i));
    b->setMenu(m);
    b->setDefaultAction(Action(Shown));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar_->addWidget(b);
  };
  // The preset named 175 is the 6 inch wall in an inch editor; a metric one starts with 24 cm.
  dropDown("AddWallBtn", inch_ ? "AddWall175" : "AddWall240",
           {"AddWall60", "AddWall115", "AddWall175", "AddWall240", "AddWall365", "AddWall480"});
  toolBar_->addAction(Action("Add_Window"));
  toolBar_->addAction(Action("Add_Door"));
  // Beside each button its library tab.
  for (const auto& [name, tab] : {std::pair{"Add_Window", 0}, std::pair{"Add_Door", 1}})
    if (auto* b = qobject_cast<QToolButton*>(toolBar_->widgetForAction(Action(name)))) {
      // This is the button that the tool bar made for the action, so it exists only after
      // addAction above.
      auto* m = new QMenu(b);
      m->addAction(T("Bibliothek"), this, [this, tab = tab] { ShowElementLibrary(tab); })
          ->setObjectName(tab == 0 ? "Bibliothek1" : "Bibliothek2");
      b->setMenu(m);
      b->setPopupMode(QToolButton::MenuButtonPopup);
    }
  toolBar_->addAction(Action("Add_Room"));
  dropDown("AddDimensionBtn", "Add_Dimension_VH", {"Add_Dimension_VH", "Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"});
  toolBar_->addSeparator();
  toolBar_->addAction(Action("Copy_Selected"));
  toolBar_->addAction(Action("Delete_Selected"));
  toolBar_->addSeparator();
  toolBar_->addAction(Action("ShowGrid"));
  toolBar_->addAction(Action("RasterFang"));
  toolBar_->addAction(Action("Act_DrawAngles"));
  toolBar_->addAction(Action("ShowqvoScene"));
  toolBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TGLFloorEditor::CreateMenus() {
  // An empty item stands for a separator. The menu is filed under its untranslated caption, which
  // lets SetPage find it in any language.
  const auto menu = [this](const char* Caption, std::initializer_list<const char*> Items) {
    // "Einfügen" is also the clipboard's paste; the menu has its own entry.
    QMenu* m = menu_->addMenu(std::string(Caption) == "Einfügen" ? TC("Menü", Caption) : T(Caption));
    menus_[Caption] = m;
    for (const char* i : Items) {
      if (!*i) m->addSeparator();
      else m->addAction(Action(i));
    }
    return m;
  };
  menu("Datei", {"LoadFloor", "SaveFloor", "", "Act_CloseSave", "Act_CloseCancel"});
  QMenu* edit = menu("Bearbeiten", {"Undo_Action", "Delete_Selected", "", "OrthoNachRechts", "OrthoNachLinks", "OrthoNachOben",
                                    "OrthoNachUnten"});
  connect(edit, &QMenu::aboutToShow, this, [this, edit] {
    // The straighten items only for a selected wall.
    const bool wall = core_->SelectedWall != nullptr;
    // Items 0 and 1 are undo and delete. From 2 on come the separator and the four straighten
    // items, which hide together, so no lone line is left at the end. A new entry in this menu
    // shifts these indices.
    const auto items = edit->actions();
    for (int i = 2; i < items.size(); ++i) items[i]->setVisible(wall);
  });
  menu("Ansicht", {"Homeposition", "", "ShowGrid", "Act_DrawAngles", "ShowqvoScene"});
  QMenu* insert = menu("Einfügen", {"StartWizard", ""});
  QMenu* walls = insert->addMenu(T("Wand"));
  for (const char* w : {"AddWall60", "AddWall115", "AddWall175", "AddWall240", "AddWall365", "AddWall480"}) walls->addAction(Action(w));
  insert->addAction(Action("Add_Window"));
  insert->addAction(Action("Add_Door"));
  // The library inserts with the insertion modes.
  insert->addAction(T("Wandelement-Bibliothek"), this, [this] { ShowElementLibrary(0); })
      ->setObjectName("WandelementBibliothek1");
  insert->addAction(Action("Add_Room"));
  QMenu* dims = insert->addMenu(T("Bemaßung"));
  for (const char* d : {"Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"}) dims->addAction(Action(d));
  QMenu* window = menu("Fenster", {});
  QAction* bar = window->addAction(T("Toolbar"));
  bar->setCheckable(true);
  bar->setChecked(true);
  connect(bar, &QAction::toggled, toolBar_, &QWidget::setVisible);
  QAction* line = window->addAction(T("Statuszeile"));
  line->setCheckable(true);
  line->setChecked(true);
  connect(line, &QAction::toggled, status_, &QWidget::setVisible);
  QAction* props = window->addAction(T("Eigenschaften"));
  props->setObjectName("Eigenschaften");
  props->setCheckable(true);
  // Connected to triggered and not to toggled: the check is also set by code each time the menu
  // opens, and that must not move the splitter.
  connect(props, &QAction::triggered, this, [this](bool On) {
    if (!On) inspector_->EndEdit();
    const int total = splitter1_->width();
    splitter1_->setSizes(On ? QList<int>{total - 260, 260} : QList<int>{total, 0});
    // QSplitter reports splitterMoved for a dragged handle, not for setSizes, so the follow-up is
    // called by hand.
    Splitter1Moved();
  });
  window->addAction(Action("ShowRuler"));
  connect(window, &QMenu::aboutToShow, this, [this, props] { props->setChecked(splitter2_->width() > 1 && inspector_->isVisible()); });

  // ShowMainPopup addresses these entries by position: 0 aligns to the grid, 1 is the separator, 2
  // to 5 straighten, the last moves the room label. Keep the order, or change both.
  mainPopup_ = new QMenu(this);
  mainPopup_->setObjectName("MainPopup");
  mainPopup_->addAction(Action("RasterAusrichten"));
  mainPopup_->addSeparator();
  for (const char* o : {"OrthoNachRechts", "OrthoNachLinks", "OrthoNachOben", "OrthoNachUnten"}) mainPopup_->addAction(Action(o));
  QAction* label = mainPopup_->addAction(T("Beschriftung verschieben"));
  label->setObjectName("Beschriftungverschieben1");
  connect(label, &QAction::triggered, this, [this] { MoveRoomLabel(); });
}

// Shows only what fits the selection. With seven entries the loop covers 1 to 5, leaving the first
// and the last to their own rules. popup() returns at once, without waiting for a choice.
void TGLFloorEditor::ShowMainPopup(const QPoint& Global) {
  const auto items = mainPopup_->actions();
  const bool wall = core_->SelectedWall != nullptr;
  items[0]->setVisible(!core_->SelectedDimension && !core_->SelectedElement);
  for (int i = 1; i + 1 < items.size(); ++i) items[i]->setVisible(wall);
  items.back()->setVisible(core_->SelectedRoom != nullptr);
  mainPopup_->popup(Global);
}

// The move is one bracket: BeginLabelMove opens it, or refuses and nothing happens, and
// EndLabelMove is told whether the dialog was accepted. The dialog asks for the room through a
// function and redraws the plan as it goes.
void TGLFloorEditor::MoveRoomLabel() {
  if (!core_->BeginLabelMove()) return;
  TMoveText dialog(this);
  dialog.SetRoom([this] { return Room(); }, [this] { viewer_->Invalidate(); });
  const int result = RunMoveText ? RunMoveText(dialog) : dialog.exec();
  core_->EndLabelMove(result == QDialog::Accepted);
  viewer_->Invalidate();
}

// The copy is taken first, since going back to the plan may clear the selection it is made from.
// It has no parent yet; clicks place it in a wall as in the insertion modes. With nothing selected
// the call only ends the current mode.
void TGLFloorEditor::CopyElement() {
  if (inspector_->Editing()) return;
  TGLWallElement* selected = core_->SelectedElement;
  std::unique_ptr<TGLWallElement> copy;
  if (selected) {
    copy = std::make_unique<TGLWallElement>(nullptr);
    copy->Assign(*selected);
  }
  EndCurrentMode();
  To2D();
  if (!copy) return;
  // Mode 0 is a window; other values are treated as a door, as the checked action shows.
  const bool door = copy->Mode != 0;
  core_->CopyTemplate = std::move(copy);
  Action(door ? "Add_Door" : "Add_Window")->setChecked(true);
  ClearSelection();
  keyTarget_->setCursor(Qt::CrossCursor);
}

// Kind indexes this table directly: 0 left, 1 right, 2 up, 3 down, as CreateActions passes it.
// Other values are out of range.
void TGLFloorEditor::Straighten(int Kind) {
  static const TStraighten kinds[] = {TStraighten::Links, TStraighten::Rechts, TStraighten::Oben, TStraighten::Unten};
  core_->Straighten(kinds[Kind]);
  viewer_->Invalidate();
}

// Called by the history through undoAction_. A caption names the step that would be undone;
// without one the plain word is shown.
void TGLFloorEditor::UpdateUndo(const TUndoAction& State) {
  if (QAction* a = Action("Undo_Action")) {
    a->setText(State.Caption.empty() ? T("Rückgängig") : Q(State.Caption));
    a->setEnabled(State.Enabled);
  }
}

// ---- modes and selection

namespace {
// The position in this list selects the thickness in StartWallMode, so the order must match its
// two tables.
const char* const kWallPresets[] = {"AddWall60", "AddWall115", "AddWall175", "AddWall240", "AddWall365", "AddWall480"};
}

// An unknown preset returns before anything is touched, so a running mode goes on. Otherwise the
// old mode ends first, because EndCurrentMode also resets the cursor and the checks set further
// down.
void TGLFloorEditor::StartWallMode(const std::string& Preset) {
  static const float metric[] = {0.06f, 0.115f, 0.175f, 0.24f, 0.365f, 0.48f};
  static const float inch[] = {0.0508f, 0.1016f, 0.1524f, 0.2032f, 0.254f, 0.3048f};
  std::size_t i = 0;
  while (i < std::size(kWallPresets) && Preset != kWallPresets[i]) ++i;
  if (i == std::size(kWallPresets)) return;
  EndCurrentMode();
  ClearSelection();
  To2D();
  keyTarget_->setCursor(Qt::CrossCursor);
  const int radius = ObjectDefaults.WallSnapRadius;
  // The setting is a whole number, of millimetres in a metric editor and of hundredths of an inch
  // in the other. 200 gives 200 / 1000 = 0.2 m; 787 gives 7.87 inches, divided by 39.37 inches per
  // metre also about 0.2 m.
  core_->WallSnapRadius = inch_ ? static_cast<float>(radius) / 100.0f / 39.370079f : static_cast<float>(radius) / 1000.0f;
  core_->EnterWallMode(inch_ ? inch[i] : metric[i]);
  // With the planning's objects shown their points catch the cursor.
  if (Action("ShowqvoScene")->isChecked()) {
    // EndCurrentMode cleared this check. setChecked does not run the action's handler, so the core
    // is told separately.
    Action("Akt_Objektfang")->setChecked(true);
    core_->ObjectSnap = true;
  }
  if (auto* b = findChild<QToolButton*>("AddWallBtn")) b->setDefaultAction(Action(Preset));
  Action(Preset)->setChecked(true);
  viewer_->Invalidate();
}

// Made on first use and then kept, so the window holds its state between openings. As a child of
// the dialog it is deleted with it.
TGLWallElementViewer& TGLFloorEditor::ElementLibrary() {
  if (!elementLibrary_) {
    elementLibrary_ = new TGLWallElementViewer(this);
    elementLibrary_->OnElementChosen = [this](const std::string& Path) { ElementPicked(Path); };
  }
  return *elementLibrary_;
}

void TGLFloorEditor::ShowElementLibrary(int Tab) {
  To2D();
  // Goes through the accessor, which creates the window if needed; the plain pointer can be used
  // after it.
  ElementLibrary().SelectTab(Tab);
  elementLibrary_->show();
  elementLibrary_->raise();
}

// Tabs other than 0 and 1 leave both defaults as they are, but the file picked there is still
// inserted.
void TGLFloorEditor::ElementPicked(const std::string& File) {
  if (!elementLibrary_) return;
  // A window or door picked here is what the buttons insert from now on.
  const int tab = elementLibrary_->CurrentTab();
  if (tab == 0) defaultWindow_ = File;
  else if (tab == 1) defaultDoor_ = File;
  StartElementInsertion(tab, File);
}

// Looks in three places in turn: the file last picked in the library, the standard file, and the
// standard file again after the set has been created. When all fail, the user is told and the
// result is empty.
std::string TGLFloorEditor::DefaultElementFile(bool Door) const {
  if (const std::string& picked = Door ? defaultDoor_ : defaultWindow_; !picked.empty()) return picked;
  const std::string name = Door ? "tür2.qvvw" : "fenster1.qvvw";
  std::string path = FindWallElementFile(name);
  if (!path.empty()) return path;
  // A fresh installation makes its standard doors and windows.
  std::string error;
  if (EnsureStandardWallElements(error)) path = FindWallElementFile(name);
  if (path.empty() && ShowError)
    ShowError(T("Die Wandelement-Datei wurde nicht gefunden: ") + Q(name) + (error.empty() ? QString() : "\n" + Q(error)));
  return path;
}

// The former mode ends and the selection goes even when File is empty; only then does the check
// for a file decide whether a new mode begins.
void TGLFloorEditor::StartElementInsertion(int Tab, const std::string& File) {
  EndCurrentMode();
  ClearSelection();
  if (File.empty()) return;
  core_->ElementFile = File;
  Action(Tab != 0 ? "Add_Door" : "Add_Window")->setChecked(true);
  keyTarget_->setCursor(Qt::CrossCursor);
}

// A negative DimensionKind means that no dimension mode is on. The helper is asked for as well as
// WallMode, so a wall still being drawn counts by itself.
bool TGLFloorEditor::InCurrentMode() const {
  return core_ && (core_->WallMode || core_->Helper() || core_->ElementMode() || core_->RoomMode || core_->DimensionKind >= 0);
}

// Brings the dialog back to plain selecting. It may be called with no mode running, and the tests
// for null let it run while parts of the dialog are absent. The page of the helper goes first,
// because EndWallMode frees the helper that the page edits.
void TGLFloorEditor::EndCurrentMode() {
  // The helper's page goes with the helper.
  if (core_ && core_->Helper() && page_ && page_->EditedObject == core_->Helper()) {
    inspector_->SetManager(nullptr);
    page_.reset();
  }
  if (core_ && (core_->WallMode || core_->Helper())) core_->EndWallMode();
  if (QAction* a = Action("Akt_Objektfang")) a->setChecked(false);
  if (core_) core_->EndElementMode();
  if (core_) core_->RoomMode = false;
  if (core_) core_->EndDimensionMode();
  for (const char* p : {"Add_Door", "Add_Window", "Add_Room", "Add_Dimension_VH", "Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"})
    if (QAction* a = Action(p)) a->setChecked(false);
  for (const char* p : kWallPresets)
    if (QAction* a = Action(p)) a->setChecked(false);
  if (keyTarget_) keyTarget_->unsetCursor();
  unsetCursor();
  if (viewer_) viewer_->Invalidate();
}

// An open edit is ended while its object is still selected.
void TGLFloorEditor::ClearSelection() {
  if (inspector_->isVisible()) inspector_->EndEdit();
  core_->ClearSelection();
  viewer_->Invalidate();
}

// Replaces what the inspector shows; null just clears it. The old page is detached before it is
// destroyed, and the new one is handed over last, when its floor, undo and redraw are set.
void TGLFloorEditor::ShowPage(TGLBaseSceneObject* Object) {
  inspector_->SetManager(nullptr);
  page_.reset();
  if (!Object) return;
  if (auto* m = dynamic_cast<TGLNodeMarker*>(Object)) {
    auto p = std::make_unique<TFloorNodeTreeViewManager>();
    p->Floor = floor_;
    p->EditedObject = m;
    page_ = std::move(p);
  } else {
    TGLBaseSceneObject* target = Object;
    // A plan drawing is only the picture of a wall; the properties are those of its parent.
    if (auto* plan = dynamic_cast<TGLWallPlanDrawing*>(Object)) target = plan->Parent();
    page_ = CreatePropertyPage(*target, floor_->SceneManager);
    if (!page_) return;
    page_->EditedObject = target;
    if (auto* f = dynamic_cast<TFloorObjectPage*>(page_.get())) f->Floor = floor_;
  }
  page_->Undo = &core_->History();
  // Runs when a value on the page changed the object: the walls concerned are rebuilt before the
  // view is drawn again.
  page_->Redraw = [this] {
    floor_->RebuildChangedWalls();
    viewer_->Invalidate();
  };
  inspector_->SetManager(page_.get());
}

// Gives the page no Undo, unlike ShowPage: values typed here change only the helper, and the step
// comes with the click that builds the wall. After a click that left no helper nothing is shown.
void TGLFloorEditor::ShowHelperPage() {
  TGLWallDrawingHelper* h = core_->Helper();
  if (!h) return;
  auto p = std::make_unique<TWallDrawingHelperTreeViewManager>();
  p->EditedObject = h;
  p->SceneManager = floor_->SceneManager;
  // A typed value moves the rectangle; the mouse goes on from there.
  p->Redraw = [this] { viewer_->Invalidate(); };
  page_ = std::move(p);
  inspector_->SetManager(page_.get());
}

void TGLFloorEditor::UpdateProperties() {
  if (inspector_->isVisible() && inspector_->Manager()) inspector_->PostRefresh();
}

// One pixel or less counts as closed. The inner splitter itself stays visible and only its
// contents hide, since a hidden widget would take its handle out of the outer splitter and could
// not be dragged open again.
void TGLFloorEditor::Splitter1Moved() {
  const bool shown = splitter1_->sizes().value(1) > 1;
  if (!shown) inspector_->EndEdit();
  splitter2_->setVisible(true);
  inspector_->setVisible(shown);
  navigation_->setVisible(shown);
}

// ---- the view

TAffineVector TGLFloorEditor::WorldAt(int X, int Y) const {
  // The plan's y axis runs against z in the scene: the plan point (3, 2) is (3, 0, -2) here.
  const TViewMatrices v = CameraMatrices(*camera_, viewer_->width(), viewer_->height());
  const TAffineVector plan = PlanPointAtPixel(v, 0, static_cast<float>(X), static_cast<float>(Y));
  return {plan[0], 0, -plan[1]};
}

// The length in the plan that one pixel covers: with a half height of 5 m and 1000 pixels it is 10
// / 1000 = 0.01 m. The lower bound of 1 avoids a division by zero while the viewer has no height.
float TGLFloorEditor::PixelSize() const {
  return 2 * camera_->OrthoHalfHeight() / static_cast<float>(std::max(viewer_->height(), 1));
}

// Frames the floor once per request. Off the plan it returns with homeNeeded_ still set, so the
// request is kept for a later call.
void TGLFloorEditor::HomeView() {
  if (tabs_->currentIndex() != 0 || !homeNeeded_) return;
  TAffineVector a, b;
  HomeBox(*floor_, a, b);
  // Exact in one pass; the second refines nothing but costs nothing.
  ZoomToBox(*camera_, viewer_->width(), viewer_->height(), a, b);
  ZoomToBox(*camera_, viewer_->width(), viewer_->height(), a, b);
  homeNeeded_ = false;
  viewer_->Invalidate();
}

void TGLFloorEditor::UpdateRulers() {
  if (!topRuler_ || tabs_->currentIndex() != 0) return;
  const TViewMatrices v = CameraMatrices(*camera_, viewer_->width(), viewer_->height());
  float x0 = 0, y0 = 0, xl = 0, yl = 0;
  PixelOfWorld(v, {0, 0, 0}, x0, y0);
  // 100 m (254 m = 10000 in) across, in whole pixels per 1000 mm (100 in).
  PixelOfWorld(v, {inch_ ? 254.0f : 100.0f, 0, 0}, xl, yl);
  // Pixels per metre, or per 100 inches: if the 100 m span 5000 pixels, the scale is 50. Both
  // rulers get the same value, since the plan is scaled alike in both directions.
  const int scale = static_cast<int>(std::lround((xl - x0) / 100));
  topRuler_->SetView(static_cast<int>(std::lround(x0)), scale);
  leftRuler_->SetView(static_cast<int>(std::lround(y0)), scale);
}

// Coming from the 3D tab this runs SetPage through the tab signal before it returns, and that ends
// the mode and clears the selection. Call it before setting up a new mode.
void TGLFloorEditor::To2D() {
  if (tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
}

// Entered from the tab bar's signal or from code. When the tab does not match yet, setting it
// raises the signal and the work is done in that nested call.
void TGLFloorEditor::SetPage(int Index) {
  if (tabs_->currentIndex() != Index) {
    tabs_->setCurrentIndex(Index);  // comes back here through the signal
    return;
  }
  EndCurrentMode();
  ClearSelection();
  const bool to3D = Index == 1;
  if (to3D) {
    // The plan's view is kept here, because the 3D tab moves the same camera.
    saved2DPosition_ = camera_->Position();
    saved2DScale_ = camera_->SceneScale;
    floor_->SetRender2D(false);
    floor_->RebuildWalls();
    // The storey stands up as in the planning: pitched, its height along -z.
    floor_->ResetRotations();
    floor_->SetPitchAngle(90);
    // Taken out and added again, which moves it to the end of the floor's children.
    if (floor_->GLDirectScheibe && floor_->GLDirectScheibe->Index() != floor_->Count() - 1)
      floor_->AddChild(floor_->Remove(floor_->GLDirectScheibe));
    TAffineVector lo{0, 0, 0}, hi{0, 0, 0};
    // After the pitch the floor's y, its height, runs along -z, and its z along y. Bounds from (0,
    // 0, -4) to (6, 2.5, 0) put the target at (3, -2, -1.25). An empty floor leaves the target
    // where it was.
    if (floor_->LocalBounds(lo, hi))
      dummy_->SetPosition((lo[0] + hi[0]) / 2, (lo[2] + hi[2]) / 2, -(lo[1] + hi[1]) / 2);
    camera_->CameraStyle = TGLCameraStyle::csCustom;
    // Hands the perspective's values to the camera itself; it is taken away again on the way back
    // to the plan.
    camera_->OnCustomPerspective = [this](int W, int H) {
      (void)W, (void)H;
      return TGLCamera::TPerspective{camera_->FocalLength, camera_->NearPlaneBias, camera_->DepthOfView};
    };
    camera_->FocalLength = 50;
    camera_->SceneScale = 1;
    camera_->TargetObject = dummy_;
    camera_->SetPosition(0, 5, -6);
    camera_->SetUp({0, 0, -1});
    // Computed from both positions, so it follows once target and camera are in place.
    camera_->SetDirection(VectorSubtract(dummy_->Position(), camera_->Position()));
    grid_->Visible = plane_->Visible = backgroundNode_->Visible = false;
    toolBar_->setVisible(false);
    // The index operator would add a null entry for an unknown caption, so these must match
    // CreateMenus.
    for (const char* m : {"Einfügen", "Ansicht", "Bearbeiten"}) menus_[m]->setEnabled(false);
    for (QWidget* r : {rulerCorner_, static_cast<QWidget*>(topRuler_), static_cast<QWidget*>(leftRuler_)}) r->setVisible(false);
    Action("ShowRuler")->setEnabled(false);
    floor_->SetRender3DMeshes(true);
  } else {
    SetEditor2DCamera(*camera_);
    camera_->OnCustomPerspective = nullptr;
    floor_->ResetRotations();
    // The plan camera was set up afresh above; position and scale from before the 3D tab go in
    // after that, or they would be overwritten.
    camera_->SetPosition(saved2DPosition_);
    camera_->SceneScale = saved2DScale_;
    floor_->SetRender2D(true);
    // Taken from the checks, which may have changed while the 3D tab was shown.
    grid_->Visible = Action("ShowGrid")->isChecked();
    plane_->Visible = true;
    backgroundNode_->Visible = Action("ShowqvoScene")->isChecked();
    toolBar_->setVisible(true);
    for (const char* m : {"Einfügen", "Ansicht", "Bearbeiten"}) menus_[m]->setEnabled(true);
    const bool rulers = Action("ShowRuler")->isChecked();
    for (QWidget* r : {rulerCorner_, static_cast<QWidget*>(topRuler_), static_cast<QWidget*>(leftRuler_)}) r->setVisible(rulers);
    Action("ShowRuler")->setEnabled(true);
  }
  navigation_->UpdateCameraStyle();
  viewer_->Invalidate();
}

// On the plan the scale changes; in 3D the distance to the target changes by 5 percent for each
// event, whatever the size of Delta.
void TGLFloorEditor::Wheel(int Delta) {
  if (tabs_->currentIndex() == 0) camera_->SceneScale = WheelScale(camera_->SceneScale, Delta);
  else CameraAdjustDistance(*camera_, Delta < 0 ? 1.05f : 0.95f);
  viewer_->Invalidate();
}

// The middle button pans in every mode and on both tabs. On the plan the modes are asked in turn,
// and the first active one takes the press: left acts, right ends the mode, other buttons are
// ignored. Only without a mode does the press select.
void TGLFloorEditor::MouseDown(int Button, int Shift, int X, int Y) {
  (void)Shift;
  lastX_ = X, lastY_ = Y;
  keyTarget_->setFocus(Qt::MouseFocusReason);
  const auto button = static_cast<TMouseButton>(Button);
  if (button == TMouseButton::mbMiddle) {
    panning_ = true;
    return;
  }
  if (tabs_->currentIndex() != 0) return;
  if (core_->DimensionKind >= 0) {
    if (button == TMouseButton::mbRight) {
      EndCurrentMode();
      return;
    }
    if (button != TMouseButton::mbLeft) return;
    // The press counts at its own place, even if no move came before it. The radius shrinks with
    // the scale and so stays the same on the screen: 0.02 at scale 1, 0.01 at scale 2.
    core_->DimensionMove(WorldAt(X, Y), 0.02f / camera_->SceneScale);
    core_->DimensionClick();
    viewer_->Invalidate();
    return;
  }
  if (core_->RoomMode) {
    if (button == TMouseButton::mbRight) {
      EndCurrentMode();
      return;
    }
    if (button != TMouseButton::mbLeft) return;
    core_->SetCursor(WorldAt(X, Y));
    // Override cursors are stacked, so each must be restored. The catch below lets a failed search
    // reach the restore as well.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int made = 0;
    try {
      // Positive for a room made, 0 where none was found, negative for one already there; only the
      // last is reported.
      made = core_->CreateRoomAtCursor();
    } catch (const std::exception&) {
      // The floor is as it was; the search found nothing to add.
    }
    QApplication::restoreOverrideCursor();
    if (made < 0) Inform(T("Raum existiert bereits!"));
    viewer_->Invalidate();
    return;
  }
  if (core_->ElementMode()) {
    if (button == TMouseButton::mbRight) {
      EndCurrentMode();
      return;
    }
    if (button != TMouseButton::mbLeft) return;
    core_->SetCursor(WorldAt(X, Y));
    try {
      core_->InsertElement(1.5f * PixelSize());
    } catch (const std::exception& Error) {
      // The mode ends before the message opens, so that the next click does not run into the same
      // failure.
      EndCurrentMode();
      ShowError(T("Das Wandelement konnte nicht eingefügt werden: ") + QString::fromUtf8(Error.what()));
    }
    viewer_->Invalidate();
    return;
  }
  if (core_->WallMode) {
    if (button == TMouseButton::mbRight) {
      EndCurrentMode();
      return;
    }
    if (button != TMouseButton::mbLeft) return;
    if (inspector_->isVisible()) inspector_->EndEdit();
    core_->SetCursor(WorldAt(X, Y));
    // The walls under a 3 x 3 pixel square around the press.
    inspector_->SetManager(nullptr);
    // The page edits the helper that the click is about to free, so it goes first; ShowHelperPage
    // brings up a page for the next helper.
    page_.reset();
    core_->WallClick(1.5f * PixelSize());
    ShowHelperPage();
    viewer_->Invalidate();
    return;
  }
  if (inspector_->isVisible()) inspector_->EndEdit();
  inspector_->SetManager(nullptr);
  page_.reset();
  const TAffineVector raw = WorldAt(X, Y);
  // Press gets the raw point as well as the pixel, while the core holds the snapped cursor, so
  // that picking goes by where the mouse really is.
  core_->DragOffset = {0, 0, 0};
  core_->SetCursor(raw);
  // What lies under the 3 x 3 pixels around the press.
  core_->Press(X, Y, raw, 1.5f * PixelSize());
  viewer_->Invalidate();
  if (button == TMouseButton::mbRight) EndCurrentMode();
}

// Panning comes first and hides the move from everything else, then turning in 3D, then the plan's
// modes and dragging.
void TGLFloorEditor::MouseMove(int Shift, int X, int Y) {
  if (panning_ || spacePan_) {
    if (tabs_->currentIndex() == 0) {
      if (!handCursor_) {
        keyTarget_->setCursor(Qt::ClosedHandCursor);
        handCursor_ = true;
      }
      // The camera moves against the mouse, so the plan stays under it: 10 pixels to the right
      // slide the camera to the left. Divided by the scale, the same gesture covers less of the
      // plan when zoomed in.
      CameraSlide(*camera_, static_cast<float>(lastX_ - X) * 0.001f / camera_->SceneScale);
      CameraLift(*camera_, static_cast<float>(Y - lastY_) * 0.001f / camera_->SceneScale);
    }
    lastX_ = X, lastY_ = Y;
    viewer_->Invalidate();
    return;
  }
  if (tabs_->currentIndex() == 1) {
    if (Shift & (ssLeft | ssRight | ssMiddle)) {
      CameraMoveAroundTarget(*camera_, static_cast<float>(lastY_ - Y), static_cast<float>(lastX_ - X));
      viewer_->Invalidate();
    }
    // Kept up to date without a button too, so that turning starts from the press and does not
    // jump.
    lastX_ = X, lastY_ = Y;
    return;
  }
  const TAffineVector raw = WorldAt(X, Y);
  // Scene and radius are renewed before SetCursor, which snaps with them; the radius depends on
  // the current zoom.
  core_->SnapScene = background_;
  core_->ObjectSnapRadius = 0.02f / camera_->SceneScale;
  core_->SetCursor(raw);
  topRuler_->SetHairLine(X);
  leftRuler_->SetHairLine(Y);
  // Shows the raw cursor, not the snapped one, with z negated so that the second number grows
  // upwards as on the plan.
  panels_[0]->setText(" " + T("Cursor: (") + Q(FormatLength(raw[0])) + " ; " + Q(FormatLength(-raw[2])) + ")");
  if (core_->DimensionKind >= 0) {
    // Gets the raw point, since a dimension catches corners by its own rule before it falls back
    // on the grid.
    core_->DimensionMove(raw, 0.02f / camera_->SceneScale);
    viewer_->Invalidate();
    return;
  }
  if (core_->WallMode) {
    core_->WallMove(Shift & ssCtrl);
    viewer_->Invalidate();
    return;
  }
  // Dragging needs the left button and a candidate found by Press; the view is drawn again only
  // when Drag says that something moved.
  if ((Shift & ssLeft) && core_->DragCandidate() && core_->Drag(X, Y)) viewer_->Invalidate();
}

void TGLFloorEditor::MouseUp(int Button, int X, int Y) {
  (void)X, (void)Y;
  // The middle button turns the wall being drawn to the other side.
  if (static_cast<TMouseButton>(Button) == TMouseButton::mbMiddle) {
    if (core_->Helper()) core_->ToggleWallSide();
    core_->FlipDimension();
  }
  panning_ = false;
  // With the space bar still down the hand stays, as panning goes on without a button.
  if (handCursor_ && !spacePan_) {
    keyTarget_->unsetCursor();
    handCursor_ = false;
  }
  // The drag is finished before the popup, whose actions work on the selection.
  core_->Release();
  if (static_cast<TMouseButton>(Button) == TMouseButton::mbRight && core_->HasSelection())
    ShowMainPopup(QCursor::pos());
  keyTarget_->setFocus(Qt::MouseFocusReason);
  viewer_->Invalidate();
}

// Moves the view for the keys held down. It stops itself when none is left or the focus has gone:
// the release would then reach another widget, and the key would stay held for good.
void TGLFloorEditor::Tick() {
  if (held_.empty() || !keyTarget_->hasFocus()) {
    held_.clear();
    cadencer_->stop();
    return;
  }
  // The time since the last tick, held between 1 and 50 ms. After a stall of 300 ms the view moves
  // by 50 ms worth and does not leap.
  const float dt = std::clamp(static_cast<float>(clock_->restart()) / 1000.0f, 0.001f, 0.05f);
  TGLCamera& c = *camera_;
  const bool plan = tabs_->currentIndex() == 0;
  for (int key : held_) {
    if (plan) {
      // One unit per second at scale 1 and less when zoomed in, so the speed on the screen stays
      // the same. Zooming grows by a factor of 1 + 2 dt, 1.02 for a tick of 10 ms, between the
      // limits 0.005 and 15.
      const float step = dt / c.SceneScale;
      if (key == Qt::Key_4) CameraSlide(c, -step);
      else if (key == Qt::Key_6) CameraSlide(c, step);
      else if (key == Qt::Key_8) CameraLift(c, step);
      else if (key == Qt::Key_2) CameraLift(c, -step);
      else if (key == Qt::Key_Plus) c.SceneScale = std::min(c.SceneScale * (1 + 2 * dt), 15.0f);
      else if (key == Qt::Key_Minus) c.SceneScale = std::max(c.SceneScale * (1 - 2 * dt), 0.005f);
    } else if (key == Qt::Key_Plus || key == Qt::Key_Minus) {
      const bool in = key == Qt::Key_Plus;
      // With a target the distance shrinks or grows in proportion; without one the camera moves
      // straight ahead at 8 units per second.
      if (c.TargetObject) CameraAdjustDistance(c, in ? 1 - dt : 1 + dt);
      else CameraMoveForward(c, in ? 8 * dt : -8 * dt);
    }
  }
  viewer_->Invalidate();
}

// True means that the key is used up and does not reach the viewer. Keypad keys are told apart by
// their modifier, so the digits of the main row pass through; keypad keys outside the list go on
// to the switch.
bool TGLFloorEditor::KeyPress(int Key, int Modifiers, bool Repeat) {
  const bool shift = Modifiers & Qt::ShiftModifier;
  if (Modifiers & Qt::KeypadModifier) {
    static const int keypad[] = {Qt::Key_4, Qt::Key_6, Qt::Key_8, Qt::Key_2, Qt::Key_Plus, Qt::Key_Minus};
    if (std::find(std::begin(keypad), std::end(keypad), Key) != std::end(keypad)) {
      // Repeats are ignored, as the timer does the repeating. The clock starts before the timer,
      // so the first tick has a time to measure from.
      if (!Repeat && held_.insert(Key).second && !cadencer_->isActive()) {
        clock_->start();
        cadencer_->start();
      }
      return true;
    }
  }
  switch (Key) {
    case Qt::Key_Space:
      // No mouse press gives a starting point here, so the current cursor position is taken;
      // otherwise the first move would jump from an old one.
      if (!spacePan_ && !Repeat) {
        spacePan_ = true;
        const QPoint p = keyTarget_->mapFromGlobal(QCursor::pos());
        lastX_ = p.x(), lastY_ = p.y();
      }
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int dx = Key == Qt::Key_Left ? -1 : Key == Qt::Key_Right ? 1 : 0;
      // Up on the plan is towards smaller z.
      const int dz = Key == Qt::Key_Up ? -1 : Key == Qt::Key_Down ? 1 : 0;
      core_->ArrowKey(dx, dz, shift);
      viewer_->Invalidate();
      return true;
    }
    case Qt::Key_Tab:
      // Opens the inspector, even a collapsed one, and moves the focus into its tree.
      splitter1_->setSizes({splitter1_->width() - 260, 260});
      Splitter1Moved();
      inspector_->Tree()->setFocus();
      return true;
    default: return false;
  }
}

// Held keypad keys are let go first. Repeats do not count, since a key held down may send releases
// of its own in between.
bool TGLFloorEditor::KeyRelease(int Key, bool Repeat) {
  if (!Repeat && held_.erase(Key)) return true;
  if (Key != Qt::Key_Space || Repeat) return false;
  if (handCursor_) {
    keyTarget_->unsetCursor();
    handCursor_ = false;
  }
  core_->DragOffset = {0, 0, 0};
  spacePan_ = false;
  // Letting go of the space bar turns the wall or the dimension being drawn to the other side, as
  // the middle button does.
  if (core_->Helper() || core_->DimensionInProgress) {
    core_->ToggleWallSide();
    core_->FlipDimension();
    viewer_->Invalidate();
  }
  return true;
}

// Sees the keys before the viewer does; false lets the event go on to it.
bool TGLFloorEditor::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != keyTarget_) return false;
  if (Event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(Event);
    return KeyPress(k->key(), k->modifiers(), k->isAutoRepeat());
  }
  if (Event->type() == QEvent::KeyRelease) {
    auto* k = static_cast<QKeyEvent*>(Event);
    return KeyRelease(k->key(), k->isAutoRepeat());
  }
  return false;
}

// Qt sends this event each time the window is shown again, so the first placing and framing run
// behind a flag.
void TGLFloorEditor::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  if (!firstActivation_) return;
  firstActivation_ = false;
  // Maximised; without a window manager to do it, the screen less a title
  // bar, so its bottom row of buttons stays on the screen.
  if (QScreen* s = screen(); s && !testAttribute(Qt::WA_Resized)) {
    const QRect a = s->availableGeometry();
    // Before the window has its frame both heights may be equal, so at least 30 pixels are set
    // aside. On a screen of 1080 pixels the window then starts at 30 and is 1050 high.
    const int title = std::max(30, frameGeometry().height() - geometry().height());
    setGeometry(a.x(), a.y() + title, a.width(), a.height() - title);
    setWindowState(windowState() | Qt::WindowMaximized);
  }
  floor_->DrawAngles = true;
  // Once the viewer has its size.
  QTimer::singleShot(0, this, [this] { HomeView(); });
}

// ---- wizard, files, closing

void TGLFloorEditor::StartWizard() {
  To2D();
  EndCurrentMode();
  ClearSelection();
  // The wizard works on a copy, so a cancelled wizard leaves the floor in the editor as it is.
  auto working = std::make_unique<TGLFloor>();
  working->SceneManager = floor_->SceneManager;
  working->Assign(*floor_);
  working->RenderHelpers = false;
  TFloorWizard wizard(std::move(working), inch_, this);
  const int result = RunWizard(wizard);
  if (result == QDialog::Accepted) {
    // With fewer than two nodes there is no wall to lose, and the question is skipped.
    const bool take = floor_->NodeList.Count() < 2 ||
                      Ask(T("Etage ersetzen?"), T("Existierende Etage ersetzen?") + "\n\r" + T("(alte Etage geht dadurch verloren)"));
    if (take) {
      TakeWizardFloor(*floor_, wizard.Floor(), core_->History());
      floor_->SetRender2D(true);
      homeNeeded_ = true;
      HomeView();
    }
  }
  floor_->RenderHelpers = true;
  viewer_->Invalidate();
}

void TGLFloorEditor::SaveFloor() {
  ClearSelection();
  To2D();
  QString name = ChooseFile(true, T("Etage") + " (qvve) (*.qvve)");
  if (name.isEmpty()) return;
  // The ending is added only to a name without one: plan becomes plan.qvve, while plan.v2 stays as
  // typed.
  if (QFileInfo(name).suffix().isEmpty()) name += ".qvve";
  try {
    SaveFloorToFile(*floor_, name.toStdString());
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
}

void TGLFloorEditor::LoadFloor() {
  ClearSelection();
  To2D();
  const QString name = ChooseFile(false, T("Etage") + " (qvve) (*.qvve)");
  if (name.isEmpty()) return;
  try {
    // The reader checks the whole file before it touches the floor.
    LoadFloorFromFile(*floor_, name.toStdString());
    // Reached only when the file was read; an exception goes past it to the message and leaves the
    // view as it is.
    floor_->SetRender2D(true);
    homeNeeded_ = true;
    HomeView();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
  }
  viewer_->Invalidate();
}

// QDialog closes on Escape, so the key is taken here while a mode is on. With a modifier or
// without a mode it goes on to the dialog.
void TGLFloorEditor::keyPressEvent(QKeyEvent* Event) {
  // Escape while drawing ends the drawing; the window stays.
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && InCurrentMode()) {
    EndCurrentMode();
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

// Accepting, rejecting and closing the window all come through here. The mode ends first, so an
// unfinished wall or dimension is dropped before the history is asked for changes.
void TGLFloorEditor::done(int Result) {
  EndCurrentMode();
  // The answer replaces the result: a window closed with changes still ends as accepted when the
  // user wants to keep them.
  if (Result != QDialog::Accepted && core_->History().Modified) {
    const std::optional<bool> keep = AskClose(T("übernehmen?"), T("Alle Änderungen übernehmen?"));
    // Closing the question's box is no answer: the work goes on.
    if (!keep) return;
    Result = *keep ? QDialog::Accepted : QDialog::Rejected;
  }
  ClearSelection();
  // The floor may be taken out of the dialog next, so nothing in the inspector should refer to it.
  inspector_->SetManager(nullptr);
  page_.reset();
  floor_->RebuildWalls();
  if (qvoConfig) qvoConfig->SaveE_EditorSettings(Action("ShowGrid")->isChecked(), Action("RasterFang")->isChecked());
  QDialog::done(Result);
}

}  // namespace kelmoria
