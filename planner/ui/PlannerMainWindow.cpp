#include "PlannerMainWindow.h"
#include "PlannerUiSlots.h"

#include "UnitConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QActionGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <cmath>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "DlgCameraViewer.h"
#include "DlgDXFOptions.h"
#include "DlgEinstellungen.h"
#include "DlgXMLSaveOptions.h"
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
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "GLWall.h"
#include "IconTheme.h"
#include "GLSceneViewerWidget.h"
#include "NachrichtenManager.h"
#include "QtText.h"
#include "SceneFiles.h"
#include "qvoException.h"
#include "IconTheme.h"

static void InitPlannerIconResources() { Q_INIT_RESOURCE(PlannerIcons); }

namespace kelmoria {

using gl::TGLSceneViewerWidget;

struct TForm_Main::TActionDef {
  const char* Name;
  const char* Caption;
  const char* Hint;  // nullptr: the caption; "": none
  const char* Key;
};

namespace {

const TForm_Main::TActionDef* ActionTable(std::size_t& Count);

// The actions this window carries out itself; every other one waits for
// its part and stays disabled (Undo_Action and Info follow their state).
const char* const kBuilt[] = {"DateiNeu", "DateiOeffnen", "SaveScene", "SaveSceneAs", "LoadBlock", "SaveBlock", "Beenden", "ImportObject", "Export_ToDXF", "Export_Block", "ActEinstellungen_3D", "ActEinstellungen_2D", "Act_ObjectSettings", "ToolBar_Top_2D_Visible",
                              "ToolBar_Top_3D_Visible", "ToolBar_Left_2D_Visible", "ToolBar_Left_3D_Visible",
                              "StatusBar_Visible", "Ebenenverwaltung", "Kameraverwaltung", "Homeposition",
                              "Navigation", "Objektfang", "MouseFang", "RasterFang", "Zoom_Box", "Add_Cube",
                              "Add_Sphere", "Add_Cylinder", "Add_Cone", "Add_Plane", "Add_Circle", "Add_Line",
                              "Add_PolyLine", "Add_Polygone", "Add_Extrusion", "Add_Dimension", "Add_Dimension_VH",
                              "Add_Dimension_H", "Add_Dimension_V", "Add_Graphic", "Show_Eigenschaften", "TopView", "FrontView", "BackView",
                              "RightView", "LeftView", "FrontLeftView", "FrontRightView", "BackLeftView", "BackRightView",
                              "TopView_2D", "FrontView_2D", "BackView_2D", "RightView_2D", "LeftView_2D", "Zoom_In",
                              "Zoom_Out", "Rasteranzeigen", "LichtkugelnAnzeigen", "WaendeAnzeigen", "Texturiert", "Konturen",
                              "Beides", "Render_White", "Render_Shaded", "RM_Konturen_schwach", "Drucken", "Bild_Drucken", "PovRay",
                              "FastRendering", "ShowSceneTree", "Act_AddSceneToExe", "Add_Etage", "Gruppieren", "Import_Grundriss",
                              "GruppierungAufloesen", "Copy_Selected", "Delete_Selected", "Add_Light", "Add_Text", "ObjectText",
                              "ChangeColor_2D", "ChangeColor_3D", "ChangeMaterial_2D", "ChangeMaterial_3D", "ChangeShadow", "Duplicate", "MoveLabel", "AlignToGrid", "ResetRotation",
                              "ChangeTransparent", "ChangeMultitextur", "Act_DeleteLights", "Artivon_Open",
                              "ShowProperties", "EditPick", "SetMoveMode", "SetRotateMode", "SetScaleMode"};

// The drawing tools of the plan: action, kind, how it is drawn.
struct TDrawingTool {
  const char* Action;
  const char* Kind;
  TDrawingMode Mode;
};
constexpr TDrawingMode kBox = TDrawingMode::Box, kLines = TDrawingMode::Lines, kDimension = TDrawingMode::Dimension;
const TDrawingTool kDrawingTools[] = {
    {"Add_Cube", "TGLCubeEx", kBox},         {"Add_Sphere", "TGLSphereEx", kBox},   {"Add_Cylinder", "TGLCylinderEx", kBox},
    {"Add_Cone", "TGLConeEx", kBox},         {"Add_Plane", "Plane", kBox},          {"Add_Circle", "Circle", kBox},
    {"Add_Line", "Line", kLines},            {"Add_PolyLine", "PolyLine", kLines},  {"Add_Polygone", "Polygone", kLines},
    {"Add_Extrusion", "Extrusion", kLines},  {"Add_Dimension", "Dimension", kDimension},
    {"Add_Dimension_VH", "Dimension_VH", kDimension}, {"Add_Dimension_H", "Dimension_H", kDimension},
    {"Add_Dimension_V", "Dimension_V", kDimension}};

const char* const kChecked[] = {"LichtkugelnAnzeigen", "Texturiert", "WaendeAnzeigen", "ToolBar_Top_2D_Visible",
                                "ToolBar_Top_3D_Visible", "ToolBar_Left_2D_Visible", "ToolBar_Left_3D_Visible",
                                "StatusBar_Visible", "Show_Eigenschaften", "Render_Shaded", "ObjectText", "ShowLineal",
                                "ShowDimensions"};

const char* const kCheckable[] = {"Crosshair", "Rasteranzeigen", "RasterFang", "Objektfang", "MouseFang", "Only2DObjects",
                                  "Walls2D", "Konturen", "Beides", "Render_White", "RM_Konturen_schwach", "ChangeShadow",
                                  "ChangeTransparent", "ChangeMultitextur"};

template <std::size_t N>
bool In(const char* const (&List)[N], const std::string& Name) {
  for (const char* n : List)
    if (Name == n) return true;
  return false;
}

// Our own drawing where there is one, then the icon theme's picture, then
// the style's standard one, else the caption's initials.
QIcon ActionIcon(const std::string& Name, const QString& Caption, QStyle* Style) {
  InitPlannerIconResources();
  const QString own = ":/planner/icons/" + QString::fromStdString(Name) + ".svg";
  if (QFile::exists(own)) return QIcon(own);
  static const std::map<std::string, std::vector<const char*>> themed = {
      {"DateiNeu", {"document-new"}},
      {"DateiOeffnen", {"document-open"}},
      {"SaveScene", {"document-save"}},
      {"SaveSceneAs", {"document-save-as"}},
      {"SaveBlock", {"document-save-all"}},
      {"LoadBlock", {"document-import"}},
      {"Beenden", {"application-exit"}},
      {"Info", {"help-about"}},
      {"Navigation", {"transform-move"}},
      {"Homeposition", {"go-home"}},
      {"CenterCam", {"zoom-fit-best"}},
      {"Zoom_In", {"zoom-in"}},
      {"Zoom_Out", {"zoom-out"}},
      {"Zoom_Box", {"zoom-select"}},
      {"Crosshair", {"crosshairs"}},
      {"Texturiert", {"texture"}},
      {"Konturen", {"format-stroke-color"}},
      {"Render_White", {"draw-brush"}},
      {"Render_Shaded", {"contrast"}},
      {"Rasteranzeigen", {"view-grid", "show-grid"}},
      {"ShowLineal", {"tool-measure"}},
      {"Ebenenverwaltung", {"layer-visible-on", "dialog-layers"}},
      {"Undo_Action", {"edit-undo"}},
      {"Copy_Selected", {"edit-copy"}},
      {"Act_Paste", {"edit-paste"}},
      {"Delete_Selected", {"edit-delete"}},
      {"Gruppieren", {"object-group"}},
      {"GruppierungAufloesen", {"object-ungroup"}},
      {"ChangeColor_2D", {"color-picker"}},
      {"ChangeColor_3D", {"color-picker"}},
      {"ChangeMaterial_2D", {"color-management"}},
      {"ChangeMaterial_3D", {"color-management"}},
      {"ChangeTransparent", {"view-hidden"}},
      {"ChangeMultitextur", {"object-flip-horizontal"}},
      {"Add_Text", {"draw-text"}},
      {"Add_Cube", {"draw-cuboid"}},
      {"Add_Sphere", {"kstars_planets"}},
      {"Add_Plane", {"draw-rectangle"}},
      {"Add_Circle", {"draw-circle"}},
      {"Add_Line", {"draw-line"}},
      {"Add_PolyLine", {"draw-polyline"}},
      {"Add_Polygone", {"draw-polygon"}},
      {"Objektfang", {"snap-nodes-cusp"}},
      {"MouseFang", {"snap-angle"}},
      {"RasterFang", {"snap-grid-guide-intersections", "snap-page"}},
      {"ObjectText", {"insert-text"}},
      {"Act_DeleteLights", {"edit-clear-all"}},
      {"Show_Eigenschaften", {"view-list-details"}},
      {"Act_ObjectSettings", {"configure"}},
      {"ImportObject", {"document-import"}},
      {"Import_Grundriss", {"insert-image"}},
      {"Export_ToDXF", {"document-export"}},
      {"Drucken", {"document-print"}},
      {"Bild_Drucken", {"document-print-frame", "document-print-preview"}},
      {"PovRay", {"preview-render-on"}},
      {"ShowSceneTree", {"view-list-tree"}},
      {"Add_Dimension_VH", {"measure"}},
      {"Acthelp", {"help-contents"}},
      {"ActEinstellungen_3D", {"settings-configure"}},
      {"ActEinstellungen_2D", {"document-properties"}}};
  if (auto it = themed.find(Name); it != themed.end()) {
    for (const char* n : it->second) {
      QIcon icon = ThemeIcon({n});
      if (!icon.isNull()) return icon;
    }
  }
  static const std::map<std::string, QStyle::StandardPixmap> standard = {
      {"DateiNeu", QStyle::SP_FileIcon},        {"DateiOeffnen", QStyle::SP_DialogOpenButton},
      {"SaveScene", QStyle::SP_DialogSaveButton}, {"Undo_Action", QStyle::SP_ArrowBack},
      {"Delete_Selected", QStyle::SP_TrashIcon}, {"Homeposition", QStyle::SP_DirHomeIcon},
      {"Info", QStyle::SP_MessageBoxInformation}, {"Acthelp", QStyle::SP_DialogHelpButton},
      {"Beenden", QStyle::SP_DialogCloseButton}};
  if (auto it = standard.find(Name); it != standard.end()) return Style->standardIcon(it->second);
  QPixmap pm(24, 24);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x3c, 0x6e, 0xb4));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(1, 1, 22, 22), 4, 4);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  QString letters;
  for (const QString& w : Caption.split(QRegularExpression("[ +-]"), Qt::SkipEmptyParts))
    if (letters.size() < 2 && w[0].isLetterOrNumber()) letters += w[0].toUpper();
  p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, letters);
  return QIcon(pm);
}

}  // namespace

std::string GraphicsCardName;

TGraphicsCardInfo QueryGraphicsCard() {
  TGraphicsCardInfo card;
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext context;
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return card;
  QOpenGLFunctions* f = context.functions();
  if (const auto* name = reinterpret_cast<const char*>(f->glGetString(GL_RENDERER))) card.Name = name;
  card.OffscreenBuffers = f->hasOpenGLFeature(QOpenGLFunctions::Framebuffers);
  context.doneCurrent();
  return card;
}

void TForm_Main::ReportGraphicsCard(const TGraphicsCardInfo& Card, QWidget* Owner) {
  const auto& show = PlannerUiSlots().ShowGraphicsError;
  if (Card.OffscreenBuffers || !show) return;
  show(Owner, T("fehlende OpenGL Unterstützung"),
                    T("Ihre Grafikkarte unterstützt nicht die erforderlichen") + "\n" +
                        T("OpenGL Funktionen (WGL_ARB_pbuffer) um die Anwendung korrekt auszuführen."));
}

TForm_Main::TForm_Main(TNachrichtenManager* Messages, QWidget* Parent, TUndo* SharedUndo)
    : QMainWindow(Parent), messages_(Messages), undo_(SharedUndo ? *SharedUndo : ownUndo_) {
  RegisterSceneDrawers();
  setObjectName("Form_Main");
  setWindowTitle("Vistrel");
  resize(1102, 662);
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
  CreatePanels(central);
  setCentralWidget(central);

  scene_ = std::make_unique<TGLSceneManager>(false, nullptr, viewer_);
  scene_->Undo = &undo_;
  scene_->Messages = messages_;
  // The plan's background as the planner has always shown it.
  viewer_->Buffer.BackgroundColor = {192 / 255.f, 209 / 255.f, 250 / 255.f, 1};

  CreateActions();
  CreateInteraction();
  CreateRenderModeItems();
  CreateMenus();
  CreateToolBars();
  CreateStatusBar();
  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setInterval(20);
  connect(timer1_, &QTimer::timeout, this, [this] { AdvanceProgress(); });
  // The adapter once per process; a card without off-screen buffers is
  // told of, and the window starts all the same.
  static const TGraphicsCardInfo card = QueryGraphicsCard();
  GraphicsCardName = card.Name;
  ReportGraphicsCard(card, this);
  // Undo copies of walls and floors: the building model's part of it.
  scene_->Slots.SetCopySwitches = [](bool On) { CopyTextFlagsOnAssign = AssignWallMeshes = On; };
  scene_->Slots.RestoredByUndo = [](gl::TGLBaseSceneObject& Object) {
    if (auto* floor = dynamic_cast<TGLFloor*>(&Object)) {
      floor->RebuildWalls();
      floor->RegisterIDs();
    }
  };
  scene_->Slots.SetStatusText = [this](int Panel, const std::string& Text) {
    if (Panel >= 0 && Panel < 3) status_[Panel]->setText(Q(Text));
  };
  undoState_.OnUpdate = [this](const TUndoAction& State) { UpdateUndoAction(State); };
  undo_.SetUndoAction(&undoState_);
  undo_.UpdateAction();
  if (!scene_->Slots.HasArticleData)
    scene_->Slots.HasArticleData = [this](gl::TGLBaseSceneObject* Object) { return HasArticleData(Object); };
  UpdateHostActions();
  CreateInspector();

  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { SetPage(i); });
  StartScene();
}

TForm_Main::~TForm_Main() {
  // The page refers to objects of the scene.
  if (inspector_) inspector_->SetManager(nullptr);
  page_.reset();
  if (undo_.UndoAction == &undoState_) undo_.SetUndoAction(nullptr);
  navigation_->TargetViewer = nullptr;
  navigation_->Interactor = nullptr;
  interaction_.reset();
  // Deleted objects kept for undo still use the scene's pool blocks: the
  // history goes first, then the scene (which no longer records into it).
  undo_.Clear();
  scene_->Undo = nullptr;
  scene_->SetViewer(nullptr);
  scene_.reset();
}

TGLInteractor& TForm_Main::Interactor() const { return interaction_->Interactor(); }

void TForm_Main::CreateInteraction() {
  interaction_ = std::make_unique<TInteractorView>(*scene_, *viewer_);
  ConnectFloorDoubleClick();
  ConnectPickMenus();
  navigation_ = new TNavigation(dockPanel2_);
  dockPanel2_->layout()->addWidget(navigation_);
  navigation_->TargetViewer = viewer_;
  navigation_->Interactor = &interaction_->Interactor();
  interaction_->Interactor().OnOrbitCentre = [this](bool Set) { navigation_->ShowOrbitCentre(Set); };
  // The snap switches go off with the selection; their actions follow.
  // The inspector shows the one selected object or the open group of a
  // multiple selection; it is rebuilt only when that changes, so an edit
  // in progress survives the interactor's refreshes.
  interaction_->Interactor().OnSelectionChanged = [this] {
    Action("Objektfang")->setChecked(Interactor().ObjektFang);
    Action("MouseFang")->setChecked(Interactor().MouseFang);
    const auto& selected = Interactor().SelectedObjects();
    gl::TGLBaseSceneObject* shown = Interactor().GroupedObjects();
    if (!shown && selected.size() == 1) shown = selected.front();
    if (shown != (page_ ? page_->EditedObject : nullptr)) ShowProperties(shown);
  };
  Action("RasterFang")->setChecked(scene_->Grid->UseGrid);
}

// Drawing happens in the plan: from the 3D world the tool opens it first.
void TForm_Main::StartDrawingTool(const std::string& Name) {
  for (const auto& t : kDrawingTools) {
    if (Name != t.Action) continue;
    if (tabs_->currentIndex() != 0) SetPage(0);
    if (t.Mode == kBox) scene_->StartAddPrimitive(t.Kind);
    else if (t.Mode == kLines) scene_->StartAddLines(t.Kind);
    else scene_->StartAddDimension(t.Kind);
    KeepDrawingButton(Name);
    viewer_->setFocus();
    return;
  }
}

QAction* TForm_Main::Action(const std::string& Name) const {
  auto it = actions_.find(Name);
  return it == actions_.end() ? nullptr : it->second;
}

std::vector<std::string> TForm_Main::ActionNames() const { return order_; }

void TForm_Main::CreatePanels(QWidget* Central) {
  mainSplitter_ = new QSplitter(Qt::Horizontal, Central);
  mainSplitter_->setObjectName("JvNetscapeSplitter1");
  viewer_ = new TGLSceneViewerWidget(mainSplitter_);
  viewer_->setObjectName("GLSceneViewer1");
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
  panelSplitter_->setStretchFactor(0, 1);
  panelSplitter_->setStretchFactor(1, 0);
  panelSplitter_->setSizes({537, 125});
  panelLayout->addWidget(panelSplitter_);
  mainSplitter_->setStretchFactor(0, 1);
  mainSplitter_->setStretchFactor(1, 0);
  mainSplitter_->setSizes({852, 250});
  Central->layout()->addWidget(mainSplitter_);
  connect(mainSplitter_, &QSplitter::splitterMoved, this, [this] { MainSplitterMoved(); });
  connect(panelSplitter_, &QSplitter::splitterMoved, this, [this] { PanelSplitterMoved(); });
}

// What the docks hold (the inspector, the navigation) goes with the room
// their panels are given.
void TForm_Main::MainSplitterMoved() {
  const bool open = mainSplitter_->sizes().value(1) > 1;
  for (QWidget* panel : {dockPanel1_, dockPanel2_})
    for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setVisible(open);
  Action("Show_Eigenschaften")->setChecked(open);
}

void TForm_Main::PanelSplitterMoved() {
  const bool open = panelSplitter_->sizes().value(1) > 1;
  for (QWidget* w : dockPanel2_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->setVisible(open);
}

void TForm_Main::AdvanceProgress() {
  if (!progress_->isVisible()) return;
  const int next = progress_->value() + 2;
  progress_->setValue(next >= progress_->maximum() ? 0 : next);
}

void TForm_Main::ConverterClosed() {
  // The converter reports its end from inside its own event.
  // Only the client that reported: a later conversion keeps its own.
  QObject* reported = converter_.get();
  QMetaObject::invokeMethod(
      this, [this, reported] {
        if (converter_.get() == reported) converter_.reset();
      },
      Qt::QueuedConnection);
}

QToolBar* TForm_Main::ToolBar(const std::string& Name) const {
  auto it = toolBars_.find(Name);
  return it == toolBars_.end() ? nullptr : it->second;
}

void TForm_Main::CreateActions() {
  std::size_t count = 0;
  const TActionDef* table = ActionTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto& d = table[i];
    const QString caption = T(d.Caption);
    auto* a = new QAction(ActionIcon(d.Name, caption, style()), caption, this);
    a->setObjectName(d.Name);
    a->setToolTip(d.Hint ? T(d.Hint) : caption);
    a->setStatusTip(a->toolTip());
    if (*d.Key) a->setShortcut(QKeySequence(QString::fromLatin1(d.Key)));
    const bool checked = In(kChecked, d.Name);
    a->setCheckable(checked || In(kCheckable, d.Name));
    a->setChecked(checked);
    a->setEnabled(In(kBuilt, d.Name));
    const std::string name = d.Name;
    connect(a, &QAction::triggered, this, [this, name] { Execute(name); });
    // Keys work also for actions on no menu or bar (MouseFang).
    addAction(a);
    actions_[name] = a;
    order_.push_back(name);
  }
  Action("ShowSceneTree")->setVisible(false);
  Action("Info")->setEnabled(messages_ && messages_->OnShowSceneInfo);
  // Exactly one render mode is current.
  auto* modes = new QActionGroup(this);
  for (const char* a : {"Texturiert", "Konturen", "Beides", "Render_White"}) modes->addAction(Action(a));
}

QMenu* TForm_Main::AddMenu(QMenuBar* Bar, const char* Caption, std::initializer_list<const char*> Actions) {
  QMenu* m = Bar->addMenu(T(Caption));
  for (const char* a : Actions) {
    if (!a) {
      m->addSeparator();
    } else if (QAction* action = Action(a)) {
      m->addAction(action);
    } else if (std::string(a) == "Neu öffnen") {
      recentMenus_.push_back(m->addMenu(T(a)));
    } else if (std::string(a) == "Voreinstellungen speichern") {
      m->addAction(T(a), this, [this] { SaveDefaultsScene(); })->setObjectName(a);
    } else if (std::string(a) == "Drucker einrichten") {
      m->addAction(T(a), this, [this] { ExecuteOutput("Drucker einrichten"); })->setObjectName("Drucker einrichten");
    } else {
      // Items without an action of their own wait for their part.
      m->addAction(T(a))->setEnabled(false);
    }
  }
  return m;
}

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
    connect(extras, &QMenu::aboutToShow, this, [this] { UpdateHostActions(); });
    // A block is saved from the selection: enabled as the menu opens.
    Action("SaveBlock")->setEnabled(false);
    Action("Export_Block")->setEnabled(false);
    connect(extras, &QMenu::aboutToShow, this, [this] {
      Action("SaveBlock")->setEnabled(!scene_->GetSelectedIDs().empty());
      // Lights and floors alone give no block.
      bool block = false;
      for (gl::TGLBaseSceneObject* o : Interactor().SelectedObjects())
        block = block || (!dynamic_cast<gl::TGLLightSource*>(o) && !dynamic_cast<TGLFloor*>(o));
      Action("Export_Block")->setEnabled(block);
    });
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
  setMenuWidget(menus_);
  ConnectRecentMenus();
}

void TForm_Main::CreateToolBars() {
  static const std::map<std::string, std::pair<const char*, std::vector<const char*>>> DrawingButtons = {
      {"Add_Plane", {"Primitive2DTB", {"Add_Plane", "Add_Circle", "Add_Line", "Add_PolyLine", "Add_Polygone"}}},
      {"Add_Cube", {"Primitive3DTB", {"Add_Cube", "Add_Sphere", "Add_Cylinder", "Add_Cone", "Add_Extrusion"}}},
      {"Add_Dimension_VH", {"AddDimensionBtn", {"Add_Dimension_VH", "Add_Dimension_H", "Add_Dimension_V", "Add_Dimension"}}}};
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
      button->setDefaultAction(Action(a));
      // The bar's entry shows what the button shows.
      QAction* entry = t->addWidget(button);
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
  progress_ = new QProgressBar(this);
  progress_->setFormat(T("lade Blockpool"));
  progress_->setValue(30);
  progress_->setVisible(false);
  statusBar()->addPermanentWidget(progress_, 1);
}

void TForm_Main::SetPage(int Index, bool FromHost) {
  if (tabs_->currentIndex() != Index) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(Index);
  }
  if (Index == 0 || Index == 2) {
    const bool in3D = Index == 2;
    menus_->setCurrentWidget(in3D ? menu3D_ : menu2D_);
    const char* suffix = in3D ? "_3D" : "_2D";
    for (const char* side : {"ToolBar_Top", "ToolBar_Left"}) {
      const std::string own = std::string(side) + suffix, other = std::string(side) + (in3D ? "_2D" : "_3D");
      toolBars_[other]->setVisible(false);
      toolBars_[own]->setVisible(Action(own + "_Visible")->isChecked());
    }
    // Until the views come: the plan camera and plan drawing for 2D.
    scene_->Sceneqvo->Render2D = !in3D;
    Interactor().UnselectObject(nullptr);
    // Through the camera manager: the head light goes along to the camera shown.
    scene_->CameraManager->ActivateCamera(in3D ? StandardCameraName : Std2DCameraName);
    navigation_->UpdateCameraStyle();
    // The snap of two clicks and the box zoom belong to the plan.
    Action("Objektfang")->setEnabled(!in3D);
    Action("Zoom_Box")->setEnabled(!in3D);
    viewer_->Invalidate();
  }
  if (!FromHost && messages_ && messages_->OnPageChanged) messages_->OnPageChanged(Index);
}

void TForm_Main::StartScene() {
  // The selection and the shown page point into the scene that goes.
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  keptPlanCamera_.reset();
  scene_->ClearScene();
  undo_.Clear();
  fileName_.clear();
  SetPage(0);
  setWindowTitle("Vistrel");
  HomePosition();
}

void TForm_Main::HomePosition() {
  TAffineVector min, max;
  scene_->GetSceneExtents(min, max);
  // The plan camera is orthogonal: its scale fits, not its distance.
  if (!viewer_->Camera()) return;
  if (tabs_->currentIndex() == 2) scene_->FitCameraToBox(min, max);
  else scene_->FitSideView(min, max, 0);
  viewer_->Invalidate();
}

namespace {

// The status bar's progress while a document is compressed or expanded;
// hidden again when the operation ends, also after an error.
struct TShownProgress {
  QProgressBar* bar;
  ~TShownProgress() {
    if (bar) bar->hide();
  }
  TDocumentProgress Report() const {
    return [bar = bar](const std::string& Caption, int Percent) {
      if (!bar) return;
      bar->setFormat(QString::fromStdString(Caption) + " %p%");
      bar->setValue(Percent);
      bar->show();
      bar->repaint();
    };
  }
};

}  // namespace

bool TForm_Main::OpenSceneFile(const QString& FileName) {
  Interactor().UnselectObject(nullptr);
  ShowProperties(nullptr);
  settings_.GraphicsCardName = GraphicsCardName;
  QElapsedTimer clock;
  clock.start();
  try {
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
  SetPage(tabs_->currentIndex());
  HomePosition();
  // Seconds with "." whatever the locale.
  setWindowTitle(T("Vistrel - Ladezeit: ") + QString::number(clock.elapsed() / 1000.0, 'g', 12) + " s");
  return true;
}

bool TForm_Main::SaveSceneFileAs(const QString& FileName) {
  try {
    const TShownProgress progress{progress_};
    SaveSceneFile(*scene_, settings_, FileName.toStdString(), false, progress.Report());
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  fileName_ = FileName;
  undo_.SetModified(false);
  return true;
}

bool TForm_Main::OpenBlockFile(const QString& FileName) {
  std::vector<int> oldIDs, newIDs;
  try {
    LoadBlockFile(*scene_, FileName.toStdString(), oldIDs, newIDs, true);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  viewer_->Invalidate();
  return true;
}

void TForm_Main::AddGraphic() {
  Interactor().UnselectObject(nullptr);
  TGLqvoScene& placed = *scene_->Sceneqvo;
  std::unique_ptr<gl::TGLBaseSceneObject> graphic = placed.Remove(placed.AddGraphic(nullptr));
  int result = 0;
  {
    TSingleView modeller(*scene_, this, ObjectDefaults.Inch);
    ConnectModeller(modeller, *scene_);
    modeller.setWindowState(Qt::WindowMaximized);
    result = RunModeller ? RunModeller(modeller, graphic) : modeller.Execute(graphic);
  }
  auto* g = dynamic_cast<TMyGLGraphic*>(graphic.get());
  // An empty graphic, or one the user did not take, does not enter the planning.
  if (result != QDialog::Accepted || !g || g->Proxys2D()->Count() + g->Proxys3D()->Count() == 0) return;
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
  viewer_->Invalidate();
}

bool TForm_Main::ImportModelFile(const QString& FileName) {
  if (QFileInfo(FileName).suffix().toLower() != "3ds") return false;
  try {
    if (!scene_->Import3DS(FileName.toStdString(), nullptr)) return false;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  viewer_->Invalidate();
  return true;
}

bool TForm_Main::SaveBlockFileAs(const QString& FileName, const std::vector<int>& IDs) {
  // A folder or a bare extension would become a hidden file without a name.
  if (FileName.endsWith('/') || QFileInfo(FileName).completeBaseName().isEmpty()) {
    ShowError(T("Bitte einen Blocknamen angeben."));
    return false;
  }
  try {
    SaveBlockFile(*scene_, FileName.toStdString(), false, IDs.empty() ? scene_->GetSelectedIDs() : IDs);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  return true;
}

void TForm_Main::UpdateUndoAction(const TUndoAction& State) {
  if (QAction* a = Action("Undo_Action")) {
    a->setEnabled(State.Enabled);
    if (!State.Hint.empty()) a->setToolTip(Q(State.Hint));
  }
}

bool TForm_Main::ImportDXF(const QString& FileName, const std::function<std::optional<double>(TDXFImportOptions&)>& Ask) {
  try {
    const auto ask = [&](double Proposed, float X, float Y, float Z) -> std::optional<double> {
      TDXFImportOptions dialog(this);
      dialog.Prepare(Proposed, X, Y, Z);
      if (Ask) return Ask(dialog);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return dialog.ChosenScale();
    };
    if (!ImportDXFObject(*scene_, FileName.toStdString(), ask)) return false;
    viewer_->Invalidate();
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

bool TForm_Main::ExportDXF(const QString& FileName, bool Export3D, bool Contours, bool Fill) {
  try {
    ExportDXFDrawing(*scene_, nullptr, FileName.toStdString(), Export3D, Contours, Fill);
    return true;
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
}

bool TForm_Main::ExportX3DFile(const QString& FileName) {
  TXMLSaveOptions options(this);
  options.exec();
  // the 3D objects must exist for the export
  QAction* only2D = Action("Only2DObjects");
  const bool was2D = only2D && only2D->isChecked();
  if (was2D) {
    only2D->setChecked(false);
    Execute("Only2DObjects");
  }
  X3DWithTextures = options.Chk_Textures->isChecked();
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
  if (was2D) {
    only2D->setChecked(true);
    Execute("Only2DObjects");
  }
  return ok;
}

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

TGLFloor* TForm_Main::AddFloor() {
  Interactor().ClearSelection();
  auto made = std::make_unique<TGLFloor>();
  made->SetLayerManager(scene_->LayerManager.get());
  made->SetSceneManager(scene_.get());
  TGLFloorEditor editor(std::move(made), this, qvoConfig && qvoConfig->UseInch());
  if (scene_->MaterialManager) editor.SetMaterialLibrary(&scene_->MaterialManager->MaterialLibrary);
  if (scene_->Floor && PaperWidth > 0)
    editor.SetGridSize(static_cast<int>(std::lround(scene_->Floor->Scale()[0] / PaperWidth)), PaperWidth, PaperHeight);
  editor.SetBackgroundObjects(scene_->Sceneqvo);
  const int result = RunFloorEditor ? RunFloorEditor(editor) : editor.exec();
  std::unique_ptr<TGLFloor> floor = editor.TakeFloor();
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
  if (!Action("WaendeAnzeigen")->isChecked()) Action("WaendeAnzeigen")->trigger();
  viewer_->Invalidate();
  return added;
}

void TForm_Main::Execute(const std::string& Name) {
  if (ExecuteView(Name) || ExecuteOutput(Name) || ExecuteEditing(Name) || ExecutePick(Name)) return;
  const QString filter = "Vistrel (*.qvv)";
  const QString blockFilter = "Vistrel Block (*.qvvb)";
  if (Name == "DateiNeu") {
    if (messages_ && messages_->OnNewScene) messages_->OnNewScene(this);
    else StartScene();
  } else if (Name == "DateiOeffnen") {
    if (messages_ && messages_->OnLoadScene) return messages_->OnLoadScene("");
    const QString all = T("Alle") + " (*.qvo *.qvos *.qvv);;" + filter + ";;Kelmoria 4 (*.qvo);;Kelmoria 5 (*.qvos)";
    const QString f = QFileDialog::getOpenFileName(this, T("Datei öffnen"), QFileInfo(fileName_).path(), all);
    if (!f.isEmpty()) OpenSceneFile(f);
  } else if (Name == "ActEinstellungen_3D" || Name == "ActEinstellungen_2D") {
    const bool world = Name == "ActEinstellungen_3D";
    if (tabs_->currentIndex() != (world ? 2 : 0)) return;
    std::unique_ptr<TEinstellungenBase> dialog;
    if (world) {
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
      scene_->Grid->Visible =
          dialog->Edit_Raster->Value() < dialog->Edit_Raster->MaxValue && Action("Rasteranzeigen")->isChecked();
      Action("RasterFang")->setChecked(scene_->Grid->UseGrid);
    }
    viewer_->Invalidate();
  } else if (Name == "Act_ObjectSettings") {
    const bool before = settings_.UseMultitexture.value_or(MultitextureForAdapter(GraphicsCardName));
    TObjectSettings d(GraphicsCardName, before, this);
    if (d.exec() == QDialog::Accepted && d.UseMultitexture() != before) {
      settings_.UseMultitexture = d.UseMultitexture();
      scene_->RefreshMultiTextures();
    }
  } else if (Name == "Add_Etage") {
    AddFloor();
  } else if (Name == "Add_Graphic") {
    AddGraphic();
  } else if (Name == "Act_AddSceneToExe") {
    // a program file: no extension on this platform
    const QString f = QFileDialog::getSaveFileName(this, T("Viewer-Paket erstellen"), {}, T("Anwendung") + " (*)");
    if (!f.isEmpty()) SaveViewerPackage(f);
  } else if (Name == "LoadBlock") {
    if (messages_ && messages_->OnLoadBlock) {
      const QString f = QFileDialog::getOpenFileName(this, T("Block laden"), {},
                                                     "QVO-Sales Block (*.qvvsb);;Kelmoria Block (*.qvb)");
      if (!f.isEmpty()) messages_->OnLoadBlock(f.toStdString());
      return;
    }
    const QString f = QFileDialog::getOpenFileName(this, T("Block laden"), {}, blockFilter + ";;Kelmoria 4 Block (*.qvb)");
    if (!f.isEmpty()) OpenBlockFile(f);
  } else if (Name == "ImportObject" || Name == "Import_Grundriss") {
    const bool plan = Name == "Import_Grundriss";
    // The floor plan goes only through the converter: asked first.
    if (plan && !AskConverterUploadConsent()) return;
    const QString caption = T(plan ? "Grundriss importieren" : "Grafik importieren");
    const QString filter = plan ? QString("Autocad-DWG (dwg) (*.dwg *.DWG);;Autocad-DXF (dxf) (*.dxf *.DXF)")
                                : QString("Autocad-DXF (dxf) (*.dxf *.DXF);;Autocad-DWG (dwg) (*.dwg *.DWG);;"
                                          "3D Studio MAX (3ds) (*.3ds *.3DS)");
    const QString f = ChooseImportFile ? ChooseImportFile(caption, filter)
                                       : QFileDialog::getOpenFileName(
                                             this, caption, qvoConfig ? QString::fromStdString(qvoConfig->ImportPfad()) : QString(),
                                             filter);
    if (f.isEmpty()) return;
    const QString ext = QFileInfo(f).suffix().toLower();
    if (plan) {
      QApplication::processEvents();
      ImportDrawing(f, true);
    } else if (ext == "3ds") {
      ImportModelFile(f);
    } else if (AskConverterUploadConsent()) {
      ImportDrawing(f, false);
    } else if (ext == "dxf") {
      // Without the upload a drawing of the open format is read here.
      ImportDXF(f);
    }
  } else if (Name == "Export_ToDXF" || Name == "Export_Block") {
    const bool block = Name == "Export_Block";
    const QString dxf = "AutoCAD (dxf) (*.dxf)";
    QString chosen;
    QString f = QFileDialog::getSaveFileName(this, T(block ? "Block exportieren" : "Grafik exportieren"),
                                             qvoConfig ? QString::fromStdString(qvoConfig->ImportPfad()) : QString(),
                                             dxf + (block ? ";;3D Studio (3ds) (*.3ds)" : ";;X3D (x3d) (*.x3d)"), &chosen);
    if (f.isEmpty()) return;
    // Only a name without extension gets the chosen kind's.
    const bool asDXF = chosen.isEmpty() || chosen == dxf;
    if (QFileInfo(f).suffix().isEmpty()) f += asDXF ? ".dxf" : block ? ".3ds" : ".x3d";
    if (!asDXF && block) {
      ExportBlockFile(f, true);
      return;
    }
    if (!asDXF) {
      ExportX3DFile(f);
      return;
    }
    TDXF_Export options(this);
    if (options.exec() != QDialog::Accepted) return;
    const bool e3D = options.RadioButton_3D->isChecked(), contours = options.CheckBox_Konturen->isChecked(),
               fill = options.CheckBox_fill->isChecked();
    if (block) ExportBlockFile(f, false, e3D, contours, fill);
    else ExportDXF(f, e3D, contours, fill);
  } else if (Name == "SaveBlock") {
    const std::vector<int> ids = scene_->GetSelectedIDs();
    if (ids.empty()) return;
    const bool host = messages_ && messages_->OnSaveBlock;
    const QString ext = host ? ".qvvsb" : ".qvvb";
    QString f = QFileDialog::getSaveFileName(this, T("Block speichern"), {},
                                             host ? QString("QVO-Sales Block (*.qvvsb)") : blockFilter);
    if (f.isEmpty()) return;
    if (QFileInfo(f).suffix().isEmpty()) f += ext;
    if (!host) {
      SaveBlockFileAs(f, ids);
      return;
    }
    TXMLSaveOptions options(this);
    options.exec();
    TMemoryStream stream;
    SaveToBlockStream(*scene_, options.Chk_Textures->isChecked(), &stream, ids, false);
    // The stream lives for the call; the host copies what it keeps.
    messages_->OnSaveBlock(ids, f.toStdString(), &stream);
  } else if (Name == "SaveScene" || Name == "SaveSceneAs") {
    const bool as = Name == "SaveSceneAs";
    if (messages_ && (as ? bool(messages_->OnSaveSceneAs) : bool(messages_->OnSaveScene)))
      return as ? messages_->OnSaveSceneAs(this) : messages_->OnSaveScene(this);
    QString f = as ? QString() : fileName_;
    if (f.isEmpty()) f = QFileDialog::getSaveFileName(this, T("Planung speichern unter"), fileName_, filter);
    if (f.isEmpty()) return;
    if (!f.endsWith(".qvv", Qt::CaseInsensitive)) f += ".qvv";
    SaveSceneFileAs(f);
  } else if (Name == "Beenden") {
    if (messages_ && messages_->OnClosePlanner) messages_->OnClosePlanner(this);
    else close();
  } else if (Name == "Undo_Action") {
    // An undone insertion takes its object away, and undo puts copies in
    // place of parts of the scene (a floor's walls): neither the selection
    // nor the shown page may point at what is gone.
    Interactor().UnselectObject(nullptr);
    ShowProperties(nullptr);
    try {
      undo_.Undo();
    } catch (...) {
      // The history stays as undo left it.
    }
    viewer_->Invalidate();
  } else if (Name == "Info") {
    if (messages_ && messages_->OnShowSceneInfo) messages_->OnShowSceneInfo(scene_->CountObjects());
  } else if (Name == "StatusBar_Visible") {
    statusBar()->setVisible(Action(Name)->isChecked());
  } else if (Name.starts_with("ToolBar_")) {
    const std::string bar = Name.substr(0, Name.size() - std::string("_Visible").size());
    const bool in3D = bar.ends_with("_3D");
    toolBars_[bar]->setVisible(Action(Name)->isChecked() && (tabs_->currentIndex() == 2) == in3D);
  } else if (Name == "Ebenenverwaltung") {
    TGLLayerViewer w(*scene_->LayerManager, this);
    w.exec();
    viewer_->Invalidate();
  } else if (Name == "Kameraverwaltung") {
    TGLCameraViewer w(*scene_->CameraManager, this);
    w.exec();
    viewer_->Invalidate();
  } else if (Name == "Homeposition") {
    HomePosition();
  } else if (Name == "Objektfang") {
    // Switched on here; the snap's second click switches it off.
    if (tabs_->currentIndex() == 0 && !Interactor().ObjektFang) {
      Interactor().UnselectObject(nullptr);
      if (scene_->Slots.SetCursor) scene_->Slots.SetCursor(3);
      Interactor().ObjektFang = true;
    }
    Action(Name)->setChecked(Interactor().ObjektFang);
  } else if (Name == "MouseFang") {
    // Only while a primitive is drawn in the plan from the top.
    if (Interactor().Orthogonal() && Interactor().ViewTag() == 0 && (Interactor().AddWithBox || Interactor().AddWithLines))
      Interactor().MouseFang = !Interactor().MouseFang;
    Action(Name)->setChecked(Interactor().MouseFang);
  } else if (Name == "RasterFang") {
    scene_->Grid->UseGrid = Action(Name)->isChecked();
  } else if (Name == "Zoom_Box") {
    Interactor().UnselectObject(nullptr);
    Interactor().BoxZoom = true;
  } else if (Name.starts_with("Add_")) {
    StartDrawingTool(Name);
  } else if (Name == "Navigation") {
    // The navigation panel opens again at its height.
    QList<int> sizes = panelSplitter_->sizes();
    if (sizes.value(1) <= 1) {
      const int total = sizes.value(0) + sizes.value(1);
      panelSplitter_->setSizes({std::max(total - 125, 0), 125});
    }
    PanelSplitterMoved();
  }
}

namespace {
const TForm_Main::TActionDef* ActionTable(std::size_t& Count) {
  static const TForm_Main::TActionDef table[] = {
    {"DateiNeu", "Neu", "neue Planung anlegen", "Ctrl+N"},
    {"DateiOeffnen", "Öffnen", "Datei öffnen", "Ctrl+O"},
    {"SaveScene", "Speichern", "Planung speichern", "Ctrl+S"},
    {"SaveSceneAs", "Speichern unter", "Planung speichern unter", "Ctrl+Shift+S"},
    {"SaveBlock", "Block speichern", nullptr, "Ctrl+Alt+B"},
    {"LoadBlock", "Block laden", nullptr, "Ctrl+B"},
    {"Beenden", "Beenden", nullptr, "Alt+F4"},
    {"Info", "Info", nullptr, ""},
    {"Navigation", "Navigation", nullptr, ""},
    {"ToolBar_Top_2D_Visible", "Toolbar oben", nullptr, ""},
    {"ToolBar_Top_3D_Visible", "Toolbar oben", nullptr, ""},
    {"ToolBar_Left_2D_Visible", "Toolbar links", nullptr, ""},
    {"ToolBar_Left_3D_Visible", "Toolbar links", nullptr, ""},
    {"StatusBar_Visible", "Statusziele", "", ""},
    {"Homeposition", "Homeposition", nullptr, "Ctrl+H"},
    {"CenterCam", "Kamera zentrieren", "Kamera auf gewähltes Objekt zentrieren", "F6"},
    {"TopView", "Draufsicht", nullptr, ""},
    {"TopView_2D", "Draufsicht", nullptr, ""},
    {"FrontView", "Vorderansicht", nullptr, ""},
    {"FrontView_2D", "Vorderansicht", nullptr, ""},
    {"BackView", "Rückansicht", nullptr, ""},
    {"BackView_2D", "Rückansicht", nullptr, ""},
    {"RightView", "Seitenansicht Rechts", nullptr, ""},
    {"RightView_2D", "Seitenansicht Rechts", nullptr, ""},
    {"LeftView", "Seitenansicht Links", nullptr, ""},
    {"LeftView_2D", "Seitenansicht Links", nullptr, ""},
    {"FrontLeftView", "Ansicht vorn links", nullptr, ""},
    {"FrontRightView", "Ansicht vorn rechts", nullptr, ""},
    {"BackLeftView", "Ansicht hinten links", nullptr, ""},
    {"BackRightView", "Ansicht hinten rechts", nullptr, ""},
    {"Zoom_In", "Zoom 2x", nullptr, "F8"},
    {"Zoom_Out", "Zoom ½", nullptr, "F7"},
    {"Zoom_Box", "Zoom Box", nullptr, "F9"},
    {"Crosshair", "Fadenkreuz", "Fadenkreuz anzeigen", "F12"},
    {"Texturiert", "Texturiert", "", ""},
    {"Konturen", "Konturen", "", ""},
    {"Beides", "Textur + Kontur", "", ""},
    {"Render_White", "Skizze-Weiss", "", ""},
    {"Render_Shaded", "Schattiert", "", ""},
    {"RM_Konturen_schwach", "Konturen schwach", "", ""},
    {"Only2DObjects", "nur 2D Objekte", "es werden nur 2D Objekte angezeigt", ""},
    {"LichtkugelnAnzeigen", "Lichtkugeln anzeigen", nullptr, ""},
    {"Rasteranzeigen", "Raster anzeigen", nullptr, "Ctrl+R"},
    {"WaendeAnzeigen", "Wände anzeigen", nullptr, ""},
    {"Walls2D", "Wände in 2D", nullptr, ""},
    {"ShowDimensions", "Bemaßung anzeigen", nullptr, ""},
    {"ShowLineal", "Lineal", "Lineal anzeigen", ""},
    {"ShowSceneTree", "ShowSceneTree", nullptr, ""},
    {"Ebenenverwaltung", "Ebenenverwaltung", nullptr, ""},
    {"Kameraverwaltung", "Kameraverwaltung", nullptr, ""},
    {"Undo_Action", "Rückgangig", nullptr, "Ctrl+Z"},
    {"Copy_Selected", "Kopieren", "Selektierte Objekte kopieren", "Ctrl+C"},
    {"Act_Paste", "Einfügen", nullptr, "Ctrl+V"},
    {"Delete_Selected", "Löschen", "Selektierte Objekte löschen", "Del"},
    {"Gruppieren", "Gruppieren", nullptr, "Ctrl+G"},
    {"GruppierungAufloesen", "Gruppierung auflösen", nullptr, "Ctrl+U"},
    {"ChangeColor_2D", "Farbe ändern", nullptr, ""},
    {"ChangeColor_3D", "Farbe ändern", nullptr, ""},
    {"ChangeMaterial_2D", "Material ändern", nullptr, ""},
    {"ChangeMaterial_3D", "Material ändern", nullptr, ""},
    {"ChangeShadow", "Schatten werfen", nullptr, ""},
    {"ChangeTransparent", "Transparent", nullptr, ""},
    {"ChangeMultitextur", "Spiegelung", nullptr, ""},
    {"Duplicate", "Duplizieren", nullptr, ""},
    {"MoveLabel", "Beschriftung verschieben", nullptr, ""},
    {"AlignToGrid", "am Raster ausrichten", nullptr, ""},
    {"ResetRotation", "Rotation zurücksetzen", nullptr, ""},
    {"ShowInvoiceProperties", "Fakturaeigenschaften", nullptr, ""},
    {"CopyFeatures", "Merkmale kopieren", nullptr, ""},
    {"ApplyFeatures", "Merkmale anwenden", nullptr, ""},
    {"DetachInvoice", "Faktura abtrennen", nullptr, ""},
    {"AssignInvoice", "Faktura zuweisen", nullptr, ""},
    {"ShowProperties", "Eigenschaften", nullptr, ""},
    {"EditPick", "Bearbeiten", nullptr, ""},
    {"SetMoveMode", "Verschieben", nullptr, ""},
    {"SetRotateMode", "Rotieren", nullptr, ""},
    {"SetScaleMode", "Skalieren", nullptr, ""},
    {"Artivon_Open", "Artivon öffnen", nullptr, "F3"},
    {"Add_Light", "Licht einfügen", "Lichtquelle einfügen", ""},
    {"Add_Etage", "Etage einfügen", nullptr, ""},
    {"Add_Text", "Text", "Text einfügen", ""},
    {"Add_Graphic", "Modeller öffnen ", "Modeller öffnen", ""},
    {"Add_Cube", "Quader", "Quader einfügen", ""},
    {"Add_Sphere", "Kugel", "Kugel einfügen", ""},
    {"Add_Cylinder", "Zylinder", "Zylinder einfügen", ""},
    {"Add_Cone", "Kegel", "Kegel einfügen", ""},
    {"Add_Plane", "Rechteck", "Rechteck einfügen", ""},
    {"Add_Circle", "Kreis", "Kreis einfügen", ""},
    {"Add_Line", "Linie", "Linie einfügen", ""},
    {"Add_PolyLine", "Polylinie", "Polylinie einfügen", ""},
    {"Add_Polygone", "Polygon", "Polgon einfügen", ""},
    {"Add_Extrusion", "Extruder", "hochgezogenes Polygon einfügen", ""},
    {"Add_Dimension", "Bemaßung diagonal", "Bemaßung einfügen", ""},
    {"Add_Dimension_VH", "Bemaßung", "Bemaßung einfügen", ""},
    {"Add_Dimension_H", "Bemaßung horizontal", "horizontale Bemaßung einfügen", ""},
    {"Add_Dimension_V", "Bemaßung vertikal", "vertikale Bemaßung einfügen", ""},
    {"Objektfang", "Objektfang", nullptr, ""},
    {"MouseFang", "MouseFang", "", "Ctrl+F"},
    {"RasterFang", "Rasterfang aktiv", nullptr, "Alt+R"},
    {"ObjectText", "Position", "", "F11"},
    {"Act_DeleteLights", "alle Lichtquellen löschen", nullptr, ""},
    {"Show_Eigenschaften", "Eigenschaften", "Eigenschaften anzeigen", ""},
    {"Act_ObjectSettings", "Objekt-Voreinstellungen", nullptr, ""},
    {"ImportObject", "Grafik importieren", nullptr, ""},
    {"Import_Grundriss", "Grundriss importieren", "", ""},
    {"Export_ToDXF", "Grafik exportieren", nullptr, ""},
    {"Export_Block", "Block exportieren", nullptr, ""},
    {"CopyToClipboard", "in Zwischenablage kopieren", nullptr, ""},
    {"LoadFromClipboard", "aus Zwischenablage einfügen", nullptr, ""},
    {"Drucken", "Planung drucken", nullptr, "Ctrl+P"},
    {"Bild_Drucken", "Ansicht drucken", "aktuelle Ansicht drucken", ""},
    {"PovRay", "POV-Ray Export", nullptr, ""},
    {"FastRendering", "Foto erzeugen", nullptr, ""},
    {"Act_AddSceneToExe", "Viewer-Paket erstellen", "Planung zur Weitergabe an Endkunden speichern", ""},
    {"Acthelp", "Hilfe", "", ""},
    {"ActEinstellungen_3D", "3D-Welt Eigenschaften", nullptr, ""},
    {"ActEinstellungen_2D", "Seite einrichten", nullptr, "Ctrl+Alt+P"},
  };
  Count = std::size(table);
  return table;
}
}  // namespace

}  // namespace kelmoria
