/*
 * Runs the modeller dialog: Execute gives a graphic to the model, shows the window modally and
 * takes the graphic back when it closes. Mouse, tree and menu input ends in calls on model_, and
 * Changed then brings the inspector, the parts tree, the undo caption and the view into line. The
 * first tab is an orthogonal floor plan on which new parts are drawn from clicked points, the
 * second a perspective view of the same scene. Both tabs share one camera, which SetTab converts.
 */
#include "DlgSingleView.h"

#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "DlgBlockTreeView.h"
#include "DlgNavigation.h"
#include "FloorRuler.h"
#include "GLObjects.h"
#include "GLPickMarkers.h"
#include "GLSceneViews.h"
#include "render/GLSceneDrawers.h"
#include "GLSceneViewerWidget.h"
#include "IconTheme.h"
#include "QtText.h"
#include "UnitConfig.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

TSingleView::TSingleView(TGLSceneManager& Planner, QWidget* Parent, bool Inch)
    : QDialog(Parent), planner_(Planner), model_(Planner, [this, Inch]() -> TGLBaseSceneObject& {
        // The lambda is called at once, so the scene is built while model_ is being initialised,
        // because the model needs root_ to exist. scene_ must therefore be declared ahead of
        // model_.
        CreateScene(Inch);
        return *root_;
      }()) {
  setObjectName("TSingleView");
  setWindowTitle(T("Modeller"));
  inch_ = Inch;
  snapArrow_ = scene_.Objects().AddNewChild<TGLSnapMarker>();
  snapArrow_->Name = "SnapArrow";
  snapArrow_->Colour = {1, 0, 1, 1};
  snapArrow_->Visible = false;
  RegisterSceneDrawers();
  Ask = [this](QMessageBox::Icon Icon, const QString& Caption, const QString& Text, QMessageBox::StandardButtons B) {
    QMessageBox box(Icon, Caption, Text, B, this);
    return static_cast<QMessageBox::StandardButton>(box.exec());
  };
  ChooseOpenFile = [this](const QString& Caption, const QString& Filter, const QString& Folder) {
    return QFileDialog::getOpenFileName(this, Caption, Folder, Filter);
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The actions come first: the menus and the toolbar look them up by name.
  CreateActions();
  CreateMenus();
  tabs_ = new QTabBar(this);
  tabs_->addTab(T("2D"));
  tabs_->addTab(T("3D"));
  // Set before currentChanged is connected, so no SetTab runs while the viewer and the navigation
  // are still missing. The constructor calls it itself near its end.
  tabs_->setCurrentIndex(1);
  layout->addWidget(tabs_);
  auto* bar = new QToolBar(this);
  for (const char* n : {"ActCloseSave", "ActCloseCancel", "", "Add_Plane", "Add_Cube", "", "Akt_Objektfang", "Copy_Selected",
                        "Delete_Selected", "", "Show_Grid", "RasterFang", "Show_2D", "Show_3D"}) {
    // An empty name stands for a separator.
    if (!*n) bar->addSeparator();
    else bar->addAction(Action(n));
  }
  layout->addWidget(bar);

  mainSplit_ = new QSplitter(Qt::Horizontal, this);
  mainSplit_->setObjectName("JvNetscapeSplitter1");
  // The view with its rulers above and at the left (the plan tab only).
  auto* viewArea = new QWidget(mainSplit_);
  viewArea->setObjectName("Panel1");
  auto* grid = new QGridLayout(viewArea);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  rulerCorner_ = new QWidget(viewArea);
  rulerCorner_->setFixedSize(17, 18);
  topRuler_ = new TFloorRuler(Qt::Horizontal, Inch, viewArea);
  leftRuler_ = new TFloorRuler(Qt::Vertical, Inch, viewArea);
  viewer_ = new TGLSceneViewerWidget(viewArea);
  grid->addWidget(rulerCorner_, 0, 0);
  grid->addWidget(topRuler_, 0, 1);
  grid->addWidget(leftRuler_, 1, 0);
  grid->addWidget(viewer_, 1, 1);
  viewer_->setObjectName("SceneViewer");
  viewer_->Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer_->SetCamera(camera_);
  // The right panel: parts tree, property inspector, navigation.
  panel_ = new QSplitter(Qt::Vertical, mainSplit_);
  panel_->setObjectName("Panel2");
  for (int i = 0; i < 3; ++i) {
    docks_[i] = new QWidget(panel_);
    docks_[i]->setObjectName(QString("DockPanel%1").arg(i + 1));
    auto* l = new QVBoxLayout(docks_[i]);
    l->setContentsMargins(0, 0, 0, 0);
  }
  blockTree_ = new TBlockTreeView(docks_[0]);
  blockTree_->GLTree->setContextMenuPolicy(Qt::CustomContextMenu);
  docks_[0]->layout()->addWidget(blockTree_);
  navigation_ = new TNavigation(docks_[2]);
  navigation_->TargetViewer = viewer_;
  navigation_->RotationToggle()->hide();
  docks_[2]->layout()->addWidget(navigation_);
  panel_->setSizes({300, 300, 125});
  mainSplit_->addWidget(viewArea);
  mainSplit_->addWidget(panel_);
  mainSplit_->setStretchFactor(0, 1);
  mainSplit_->setSizes({1000, 260});
  layout->addWidget(mainSplit_, 1);
  connect(mainSplit_, &QSplitter::splitterMoved, this, [this] { PanelsMoved(); });
  connect(panel_, &QSplitter::splitterMoved, this, [this] { PanelsMoved(); });

  connect(blockTree_->BitBtn1, &QPushButton::clicked, this, [this] { GroupButtonClick(); });
  blockTree_->OnSelectObject = [this](TGLBaseSceneObject* o) { TreeSelect(o); };
  blockTree_->OnVisibilityChange = [this](TGLBaseSceneObject* o, bool On) { TreeVisibility(o, On); };
  blockTree_->OnMoveObject = [this](TGLBaseSceneObject* o, TGLBaseSceneObject* Target) { TreeMove(o, Target); };
  connect(blockTree_->GLTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    // The menu's commands act on the model's selected part, so without one it does not open.
    if (model_.SelectedPart()) partMenu_->popup(blockTree_->GLTree->viewport()->mapToGlobal(At));
  });
  scene_.OnChange = [this] { viewer_->Invalidate(); };
  viewer_->OnMouseDown = [this](const TGLMouseEvent& E) { ViewerMouseDown(E); };
  viewer_->OnMouseMove = [this](const TGLMouseEvent& E) { ViewerMouseMove(E); };
  viewer_->OnMouseUp = [this](const TGLMouseEvent& E) { ViewerMouseUp(E); };
  viewer_->OnMouseWheel = [this](const TGLMouseEvent& E) { ViewerMouseWheel(E); };
  viewer_->installEventFilter(this);
  // When the viewer hands its focus to an inner widget, key events arrive there and not at the
  // viewer, so that widget needs the filter too.
  if (QWidget* keys = viewer_->focusProxy()) keys->installEventFilter(this);
  // While keypad keys are held the camera moves by the time gone.
  keypadTimer_ = new QTimer(this);
  keypadTimer_->setInterval(3);
  connect(keypadTimer_, &QTimer::timeout, this, [this] { KeypadTick(); });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int Index) { SetTab(Index); });
  SetTab(1);
  model_.Undo.SetUndoAction(nullptr);
  UpdateUndoAction();
}

TSingleView::~TSingleView() = default;

void TSingleView::CreateScene(bool Inch) {
  auto& root = scene_.Objects();
  // Without sorting, the objects are drawn in the order they are added. The overlay is added after
  // the grid and the root and so comes after the parts.
  scene_.ObjectsSorting = TGLObjectsSorting::osNone;
  grid_ = root.AddNewChild<TGLXYZGrid>();
  grid_->Name = "Grid";
  // Slightly below the floor, so the grid does not compete for depth with flat parts lying at
  // height 0.
  grid_->SetPosition(0, -0.001f, 0);
  grid_->LineColor = {0.9f, 0.9f, 0.9f, 1};
  // ScreenToPlane reads its step back from the grid, so snapped points fall on the lines that are
  // drawn.
  const float step = Inch ? 0.127f : 0.1f;
  grid_->XSamplingScale = {-8, 8, step};
  grid_->YSamplingScale = {-8, 8, step};
  grid_->ZSamplingScale.Step = step;
  grid_->SetPitchAngle(90);
  root_ = root.AddNewChild<TGLDummyCube>();
  root_->Name = "Root";
  root_->Tag = ObjectModellerRootTag;
  // Turned by the same angle as the grid: the graphic's x/y floor becomes the scene's horizontal
  // plane, and a point (x, y, z) of the graphic lies at (x, z, -y) in the scene. PlanePointAt and
  // CenterCamera rely on this.
  root_->SetPitchAngle(90);
  target_ = root.AddNewChild<TGLDummyCube>();
  target_->Name = "Dummy";
  overlay_ = root.AddNewChild<TGLDirectOpenGL>();
  overlay_->Name = "GLDirectOpenGL";
  overlay_->OnRender = [this](TGLRenderContext& C) { DrawOverlay(C); };
  camera_ = root.AddNewChild<TGLCamera>();
  camera_->Name = "Camera";
  camera_->DepthOfView = 200;
  camera_->FocalLength = 50;
  camera_->NearPlaneBias = 0.1f;
  // The camera keeps looking at this empty object, so moving target_ is enough to centre the
  // perspective view.
  camera_->TargetObject = target_;
  camera_->SetPosition(-2, 2, 3);
  for (int i = 0; i < 2; ++i) {
    // As children of the camera the lights move with it, so whatever it looks at is lit from the
    // viewer's side.
    auto* light = camera_->AddNewChild<TGLLightSource>();
    light->LightStyle = TLightStyle::lsOmni;
  }
}

// Draws the selection box, the handles and the snap marks over the finished scene. The depth
// buffer is cleared first, so parts in front do not hide them.
void TSingleView::DrawOverlay(TGLRenderContext& C) {
  beforeFirstFrame_ = false;
  std::vector<TGLBaseSceneObject*> top;
  if (TGLLines* box = model_.BoxLines(); box && box->Parent()) {
    top.push_back(box);
    // The move arrows hang in their holder beside the part.
    for (TGLPickOperation* h : model_.Handles())
      if (h->Parent() != box) top.push_back(h);
  }
  // The snap points are found by name among the top-level objects.
  for (int i = 0; i < scene_.Objects().Count(); ++i)
    if (TGLBaseSceneObject* o = scene_.Objects().Children(i); o->Name == "GLSnapPoints" && o->Visible) top.push_back(o);
  if (snapArrow_ && snapArrow_->Visible) top.push_back(snapArrow_);
  // Leaving here keeps the depth buffer intact when there is nothing to lay on top.
  if (top.empty()) return;
  C.ClearDepthBuffer();
  for (TGLBaseSceneObject* o : top) {
    glPushMatrix();
    // The objects are drawn outside their place in the tree, so their parents' transforms are not
    // on the stack and the absolute matrix replaces them. This expects the bare view matrix to be
    // current, as the overlay itself hangs untransformed at the top.
    const TMatrix m = o->AbsoluteMatrix();
    glMultMatrixf(&m[0][0]);
    C.RenderObject(*o);
    glPopMatrix();
  }
}

QAction* TSingleView::Action(const char* Name) const { return actions_.Find(Name); }

void TSingleView::CreateActions() {
  // a new part of a kind, drawn as a box or by its points
  const auto add = [this](const char* Name, const char* Caption, const char* Hint, const char* Kind, bool Box) {
    return TActionRow(Name, Caption, Hint, nullptr, nullptr, [this, Kind, Box] {
      // The tab has to change first: SetTab clears the kind, the points and the object snap, and
      // would wipe what the next lines set.
      if (tabs_->currentIndex() != 0) tabs_->setCurrentIndex(0);
      model_.ClearSelection();
      addKind_ = Kind;
      addingBox_ = Box;
      objectSnap_ = true;
      points_.clear();
    });
  };
  const auto part = [this] { return model_.SelectedPart(); };
  const auto showProxies = [this](bool In2D) {
    return [this, In2D] {
      // A checkable action has already changed its state when it is triggered, so the check is the
      // wanted visibility.
      if (TMyGLGraphic* g = model_.Graphic())
        (In2D ? g->Proxys2D() : g->Proxys3D())->Visible = Action(In2D ? "Show_2D" : "Show_3D")->isChecked();
    };
  };
  const auto loadParts = [this](bool Block) {
    return [this, Block] {
      const QString folder =
          qvoConfig ? QString::fromStdString(Block ? qvoConfig->BlockPfad() : qvoConfig->ImportPfad()) : QString();
      const QString f = Block ? ChooseOpenFile(T("Block laden"), "QVO-Sales Block (qvvsb) (*.qvvsb)", folder)
                              : ChooseOpenFile(T("Bauteile importieren"), "3D Studio MAX (3ds) (*.3ds *.3DS)", folder);
      // An empty name means that the file dialog was cancelled.
      if (f.isEmpty()) return;
      if (Block) model_.LoadSalesBlock(f.toStdString());
      else model_.ImportParts(f.toStdString());
      // Reached only if the load succeeded; an exception goes to the handler wrapper at the end of
      // this method, which shows the message.
      CenterCamera();
      Changed();
    };
  };
  const bool checkable = true, checked = true;
  std::vector<TActionRow> rows = {
      {"Delete_Selected", "Löschen", "Selektiertes Objekt löschen", "Del", nullptr,
       [=, this] {
         // part is captured by copy because the handler runs long after CreateActions has
         // returned.
         if (!part()) return;
         model_.DeleteSelected();
         Changed();
       }},
      {"ActCloseSave", "Übernehmen && Schließen", "Grafik in Planung übernehmen", nullptr, nullptr,
       [this] {
         model_.Undo.SetModified(false);
         done(Accepted);
       }},
      {"ActCloseCancel", "Schließen", "Änderungen verwerfen", nullptr, nullptr, [this] { done(Rejected); }},
      {"BlockImport", "Bauteile importieren", "Bauteile importieren", nullptr, nullptr, loadParts(false)},
      {"Show_2D", "2D Bauteile anzeigen", "2D Bauteile anzeigen", nullptr, nullptr, showProxies(true), {}, checkable,
       checked},
      {"Show_3D", "3D Bauteile anzeigen", "3D Bauteile anzeigen", nullptr, nullptr, showProxies(false), {}, checkable,
       checked},
      add("Add_Cube", "Quader", "Quader einfügen", "TGLCubeEx", true),
      add("Add_Sphere", "Kugel", "Kugel einfügen", "TGLSphereEx", true),
      add("Add_Cylinder", "Zylinder", "Zylinder einfügen", "TGLCylinderEx", true),
      add("Add_Cone", "Kegel", "Kegel einfügen", "TGLConeEx", true),
      add("Add_Plane", "Quadrat", "Quadrat einfügen", "Plane", true),
      add("Add_Circle", "Kreis", "Kreis einfügen", "Circle", true),
      add("Add_Extrusion", "Extruder", "hochgezogenes Polygon einfügen", "Extrusion", false),
      add("Add_Line", "Linie", "Linie einfügen", "Line", false),
      add("Add_PolyLine", "Polylinie", "Polylinie einfügen", "PolyLine", false),
      add("Add_Polygon", "Polygon", "Polygon einfügen", "Polygone", false),
      {"Copy_Selected", "Kopieren", "Selektierte Objekte kopieren", "Ctrl+C", nullptr,
       [this] {
         // Null means that nothing was copied, so there is nothing to refresh.
         if (model_.CopySelected()) Changed();
       }},
      {"Show_Grid", "Raster anzeigen", "Raster anzeigen", "Ctrl+R", nullptr,
       [this] { grid_->Visible = Action("Show_Grid")->isChecked(); }, {}, checkable, checked},
      // the check is the switch: placing and dragging read it
      {"RasterFang", "Rasterfang aktiv", "Rasterfang aktiv", "Alt+R", nullptr, [] {}, {}, checkable, checked},
      {"Akt_MouseFang", "Akt_MouseFang", nullptr, "Ctrl+F", nullptr,
       [this] {
         // Only while a part is drawn on the plan.
         if (!addKind_.empty() && camera_->CameraStyle == TGLCameraStyle::csOrthogonal && camera_->Tag == 0)
           objectSnap_ = !objectSnap_;
         // Switching the snap off must also take away a mark that is still showing.
         if (!objectSnap_) snapArrow_->Visible = false;
         ViewChanged();
       }},
      {"Eigenschaften", "Eigenschaften", nullptr, nullptr, nullptr,
       [this] {
         // The total width is only divided anew: with 1260 pixels, opening gives 1000 and 260,
         // closing 1260 and 0. Below 260 the view's share is held at 0 and does not go negative.
         const int total = mainSplit_->sizes().value(0) + mainSplit_->sizes().value(1);
         mainSplit_->setSizes(Action("Eigenschaften")->isChecked() ? QList<int>{std::max(total - 260, 0), 260}
                                                                  : QList<int>{total, 0});
         PanelsMoved();
       },
       {}, checkable, checked},
      {"Bauteilliste", "Bauteilliste", nullptr, nullptr, nullptr,
       [this] {
         // The navigation at the bottom keeps its height and the inspector takes the rest. From
         // 300, 300 and 125 (725 in all), switching off gives 0, 600 and 125, switching on 362,
         // 238 and 125.
         QList<int> s = panel_->sizes();
         const int total = s.value(0) + s.value(1) + s.value(2);
         s[0] = Action("Bauteilliste")->isChecked() ? total / 2 : 0;
         s[1] = total - s[0] - s.value(2);
         panel_->setSizes(s);
         PanelsMoved();
       },
       {}, checkable, checked},
      {"Undo_Action", "Rückgängig", "Rückgängig", "Ctrl+Z", nullptr,
       [this] {
         model_.UndoLast();
         Changed();
         // The undo may have changed which parts exist, so the camera's target is worked out
         // again.
         CenterCamera();
       }},
      {"RasterAusrichten", "am Raster ausrichten", "am Raster ausrichten", nullptr, nullptr, [this] { AlignToGrid(); }},
      {"Akt_Objektfang", "Akt_Objektfang", "Objektfang", nullptr, nullptr,
       [this] {
         // Starting again while the mode is running would do nothing useful, so it is ignored.
         // Otherwise any drawing is ended first, since both modes take their input from clicks.
         if (model_.SnapMode()) return;
         addKind_.clear();
         points_.clear();
         model_.StartSnapMode();
         viewer_->setCursor(Qt::PointingHandCursor);
         ViewChanged();
       }},
      {"ShowRuler", "Lineal", "Lineal anzeigen", nullptr, nullptr, [this] { UpdateRulers(); }, {}, checkable, checked},
      {"LoadBlock", "Block laden", "Block laden", nullptr, nullptr, loadParts(true)},
      // written by the planner's exchange formats when the program has them
      {"BlockExport", "Bauteile exportieren", "Bauteile exportieren", nullptr, nullptr, [this] { ExportPartsDialog(); },
       [this] { return bool(Slots.ExportDXF) && bool(Slots.Export3DS); }},
      // the context menu of a part
      {"Farbe", "Farbe Ändern", nullptr, nullptr, nullptr,
       [=, this] {
         TGLMaterialProxyObject* p = part();
         if (!p) return;
         const QColor c = QColorDialog::getColor(Qt::white, this);
         // An invalid colour means that the dialog was cancelled. The alpha passed on is always 1,
         // so choosing a colour makes no part see-through.
         if (!c.isValid()) return;
         model_.SetPartColor(*p, {float(c.redF()), float(c.greenF()), float(c.blueF()), 1});
         Changed();
       }},
      {"Material", "Material Ändern", nullptr, nullptr, nullptr, [this] { ChoosePartMaterial(); },
       [this] { return bool(Slots.ChooseMaterial); }},
      {"Spiegelung", "Spiegelung", nullptr, nullptr, nullptr,
       [=, this] {
         if (TGLMaterialProxyObject* p = part()) {
           // Passes the check as it stands after the click; ShowPart sets it to the part's own
           // state on selection in the tree, so a click flips that state.
           model_.SetPartMirror(*p, Action("Spiegelung")->isChecked());
           Changed();
         }
       },
       {}, checkable},
      {"Transparent", "Transparent", nullptr, nullptr, nullptr,
       [=, this] {
         if (TGLMaterialProxyObject* p = part()) {
           model_.SetPartTransparent(*p, Action("Transparent")->isChecked());
           Changed();
         }
       },
       {}, checkable},
  };
  // The pictures of the menus and the toolbar, from the icon theme.
  static const std::map<std::string, const char*> icons = {
      {"Delete_Selected", "edit-delete"},    {"ActCloseSave", "dialog-ok-apply"},    {"ActCloseCancel", "window-close"},
      {"BlockImport", "document-import"},    {"BlockExport", "document-export"},     {"LoadBlock", "document-open"},
      {"Show_2D", "draw-rectangle"},         {"Show_3D", "draw-cuboid"},             {"Add_Cube", "shape-cuboid"},
      {"Add_Sphere", "draw-circle"},         {"Add_Cylinder", "draw-donut"},         {"Add_Cone", "draw-triangle"},
      {"Add_Plane", "draw-rectangle"},       {"Add_Circle", "draw-ellipse"},         {"Add_Extrusion", "draw-arrow-up"},
      {"Add_Line", "draw-line"},             {"Add_PolyLine", "draw-polyline"},      {"Add_Polygon", "draw-polygon"},
      {"Copy_Selected", "edit-copy"},        {"Show_Grid", "show-grid"},             {"RasterFang", "snap-page"},
      {"Akt_MouseFang", "snap-nodes-cusp"},  {"Undo_Action", "edit-undo"},           {"RasterAusrichten", "grid-rectangular"},
      {"Akt_Objektfang", "snap-intersection"}, {"ShowRuler", "tool-measure"},        {"Eigenschaften", "document-properties"},
      {"Bauteilliste", "view-list-tree"},    {"Farbe", "color-picker"},              {"Material", "color-management"},
      {"Spiegelung", "object-flip-horizontal"}, {"Verschieben", "transform-move"},   {"Rotieren", "transform-rotate"},
      {"Skalieren", "transform-scale"},
  };
  TActionLook look;
  look.Text = [](const char* s) { return T(s); };
  // The icon table is static, so the lambda uses it without a capture and it outlives this method.
  // A name that is not in it gets an empty icon.
  look.Icon = [](const TActionRow& Row, const QString&) {
    const auto it = icons.find(Row.Name);
    return it == icons.end() ? QIcon() : ThemeIcon({it->second});
  };
  // Runs an action's handler and turns an exception into a message, so it does not travel on into
  // Qt's event loop. Changed follows, because the handler may have stopped before its own refresh.
  look.Run = [this](const std::function<void()>& Handler) {
    try {
      Handler();
    } catch (const std::exception& e) {
      Ask(QMessageBox::Warning, windowTitle(), QString::fromStdString(e.what()), QMessageBox::Ok);
      Changed();
    }
  };
  actions_.Build(this, std::move(rows), std::move(look));
}

void TSingleView::CreateMenus() {
  auto* bar = new QMenuBar(this);
  layout()->setMenuBar(bar);
  const auto fill = [this](QMenu* m, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (!*n) m->addSeparator();
      else m->addAction(Action(n));
    }
  };
  fill(bar->addMenu(T("Datei")), {"LoadBlock", "BlockImport", "BlockExport", "", "ActCloseSave", "ActCloseCancel"});
  fill(bar->addMenu(T("Bearbeiten")), {"Undo_Action", "", "Copy_Selected", "Delete_Selected"});
  fill(bar->addMenu(T("Ansicht")), {"Show_Grid", "Show_2D", "Show_3D"});
  fill(bar->addMenu(T("Fenster")), {"Eigenschaften", "Bauteilliste", "ShowRuler"});
  partMenu_ = new QMenu(this);
  partMenu_->setObjectName("PopupMenu1");
  fill(partMenu_, {"Farbe", "Material", "Spiegelung", "Transparent", "Eigenschaften", "", "RasterAusrichten"});
}

int TSingleView::Execute(std::unique_ptr<TGLBaseSceneObject>& Graphic) {
  // The 0 returned for null equals QDialog::Rejected, so a caller reads it as a dialog that was
  // closed without accepting.
  if (!Graphic) return 0;
  // The model holds the graphic while the dialog is open and the caller's pointer is empty until
  // Close below.
  model_.Open(std::move(Graphic));
  CenterCamera();
  RefreshPartsTree();
  // Both settings default to on and stay so when there is no configuration.
  bool raster = true, rasterOn = true;
  if (qvoConfig) qvoConfig->LoadModellerSettings(raster, rasterOn);
  Action("Show_Grid")->setChecked(raster);
  // Set directly as well, because setChecked emits toggled but not triggered.
  grid_->Visible = raster;
  Action("RasterFang")->setChecked(rasterOn);
  // done leaves this flag set, so it is reset for the next run of the same dialog.
  closing_ = false;
  EnableHookedActions();
  const int result = exec();
  // Handed back for either result: nothing is undone on Rejected, so the caller has to go by the
  // return value to keep or drop the edits.
  Graphic = model_.Close();
  return result;
}

// The checks that may stop the dialog from closing. A return without calling QDialog::done keeps
// it open, as with hidden parts only or a cancelled question. Once closing_ is set, further calls
// go straight to the base class.
void TSingleView::done(int Result) {
  if (closing_) return QDialog::done(Result);
  switch (model_.CloseCheck()) {
    case TModellerCloseCheck::AllPartsHidden:
      Ask(QMessageBox::Information, T("Alle Bauteile unsichtbar!"), T("Es muss mindestens ein Bauteil sichtbar sein."),
          QMessageBox::Ok);
      return;
    case TModellerCloseCheck::NoParts:
      if (Ask(QMessageBox::Question, T("Grafik enthält keine Bauteile!"),
              T("Das Grafikobjekt wird gelöscht, da es keine Bauteile mehr enthält.") + "\n\r" + T("Wollen sie fortfahren?"),
              QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
      break;
    case TModellerCloseCheck::Allowed:
      break;
  }
  // Closing without accepting asks only if something changed, and a Yes turns the result into
  // Accepted. For example, Esc after an edit, answered with Yes, returns the same as the accept
  // button.
  if (Result == Rejected && model_.Changed())
    Result = Ask(QMessageBox::Question, T("übernehmen?"), T("Alle Änderungen übernehmen?"), QMessageBox::Yes | QMessageBox::No) ==
                     QMessageBox::Yes
                 ? Accepted
                 : Rejected;
  // The box hangs under the selected part, so the selection has to go before the graphic leaves
  // the dialog. SyncInspector then sees that no part is selected and lets go of the old one.
  model_.ClearSelection();
  SyncInspector();
  if (qvoConfig) qvoConfig->SaveModellerSettings(Action("Show_Grid")->isChecked(), Action("RasterFang")->isChecked());
  closing_ = true;
  QDialog::done(Result);
}

// Changing the tab drops the selection and any half-drawn part, then converts the shared camera.
// Code that wants to arm a kind of part must do so after this has run.
void TSingleView::SetTab(int Index) {
  tab_ = Index;
  model_.ClearSelection();
  addKind_.clear();
  points_.clear();
  objectSnap_ = false;
  if (snapArrow_) snapArrow_->Visible = false;
  TGLCamera& c = *camera_;
  if (Index == 0) {
    c.CameraStyle = TGLCameraStyle::csOrthogonal;
    c.SceneScale = stored2DScale_;
    c.NearPlaneBias = 1;
    c.FocalLength = 100;
    // With a target set, the camera would turn towards it and not keep the straight downward view
    // set below.
    c.TargetObject = nullptr;
    c.SetPosition(stored2DPosition_);
    c.SetDirection({0, -1, 0});
    // Up on the screen is the scene's -z, which is the graphic's +y, so the plan reads like a
    // drawing with y pointing up.
    c.SetUp({0, 0, -1});
  } else if (c.CameraStyle == TGLCameraStyle::csOrthogonal) {
    // Saved before the perspective values overwrite them, so going back to the plan restores its
    // pan and zoom. This branch runs only when leaving the plan; a camera already in perspective
    // keeps its view.
    stored2DPosition_ = c.Position();
    stored2DScale_ = c.SceneScale;
    c.SetDirection({0, 0, -1});
    c.SetUp({0, 1, 0});
    c.NearPlaneBias = 0.1f;
    c.SetPosition(-2, 2, 3);
    c.SceneScale = 1;
    c.FocalLength = 50;
    c.CameraStyle = TGLCameraStyle::csPerspective;
    c.TargetObject = target_;
    CenterCamera();
  }
  navigation_->UpdateCameraStyle();
  scene_.Unlit = [Index] { return Index == 0; };
  Action("ShowRuler")->setEnabled(Index == 0);
  UpdateRulers();
  // New parts are drawn on the floor plan only.
  for (QAction* a : actions_.Actions())
    if (a->objectName().startsWith("Add_")) a->setVisible(Index == 0);
  viewer_->Invalidate();
}

// Turns a pixel into a point on the graphic's floor; valid for the plan's camera only. With an 800
// x 600 view and a half height of 3, a pixel is 0.01 wide; with the camera at x = 1 and z = -2,
// pixel (500, 200) gives x = 1 + 100 * 0.01 = 2 and y = 2 + 100 * 0.01 = 3.
TAffineVector TSingleView::PlanePointAt(int X, int Y) const {
  // At least 1, so a view that has no size yet causes no division by zero.
  const float h = std::max(1, viewer_->Height()), w = std::max(1, viewer_->Width());
  const float perPixel = 2 * camera_->OrthoHalfHeight() / h;
  const TAffineVector at = camera_->Position();
  // The root turns the graphic's floor into the scene's x/-z plane.
  return {at[0] + (X - w / 2) * perPixel, -at[2] + (h / 2 - Y) * perPixel, 0};
}

TAffineVector TSingleView::ScreenToPlane(int X, int Y) const {
  TAffineVector p = PlanePointAt(X, Y);
  if (Action("RasterFang")->isChecked()) {
    const float step = grid_->XSamplingScale.Step;
    // With a step of 0.1, 0.234 becomes 0.2 and 0.26 becomes 0.3. Only x and y are rounded; z is 0
    // on the floor.
    for (int i = 0; i < 2; ++i) p[i] = std::round(p[i] / step) * step;
  }
  return p;
}

// A click goes to the first taker: the snap mode, then picking if no kind of part is armed, then
// drawing, which works on the plan only.
void TSingleView::ViewerMouseDown(const TGLMouseEvent& E) {
  dragAnchor_ = {E.X, E.Y};
  viewer_->setFocus(Qt::MouseFocusReason);
  if (model_.SnapMode()) return SnapModeClick(E);
  if (addKind_.empty()) return ViewerPick(E);
  if (tabs_->currentIndex() != 0) return;
  try {
    // A polyline is passed on whatever its number of points, the other point kinds only with three
    // or more, so a polygon begun with two is dropped. Box kinds are never finished here.
    if (E.Button == TMouseButton::mbRight) {
      // a right click ends the input; point kinds make their part of it
      if (!addingBox_ && (addKind_ == "PolyLine" || points_.size() > 2)) model_.AddLines(addKind_, points_);
      addKind_.clear();
      points_.clear();
      objectSnap_ = false;
      snapArrow_->Visible = false;
      Changed();
      return;
    }
    if (E.Button != TMouseButton::mbLeft) return;
    points_.push_back(InputPoint(E));
    if (addingBox_ && points_.size() == 2) {
      // The points are taken out before the model is called: AddPrimitive can throw, for instance
      // on a box without width, and the next click must start a new pair. The clear is needed
      // because a moved-from vector has no guaranteed content.
      const std::vector<TAffineVector> corners = std::move(points_);
      points_.clear();  // the box stays armed for the next one
      model_.AddPrimitive(addKind_, corners[0], corners[1]);
      Changed();
    } else if (addKind_ == "Line" && points_.size() == 2) {
      const std::vector<TAffineVector> ends = std::move(points_);
      // As with boxes, the kind stays armed, so the next two clicks draw another line.
      points_.clear();
      model_.AddLines(addKind_, ends);
      Changed();
    }
  } catch (const std::exception& e) {
    // The collected points go but the kind stays armed, so the user can start the shape again at
    // once.
    points_.clear();
    Ask(QMessageBox::Warning, windowTitle(), QString::fromStdString(e.what()), QMessageBox::Ok);
  }
}

// Takes the state from the splitters, so dragging a panel shut by hand and closing it from the
// menu end in the same checks. A right panel of at most one pixel counts as closed.
void TSingleView::PanelsMoved() {
  const bool open = mainSplit_->sizes().value(1) > 1;
  // An edit in progress is ended before its panel disappears.
  if (!open && inspector_ && Slots.EndInspectorEdit) Slots.EndInspectorEdit();
  for (QWidget* d : docks_) d->setVisible(open);
  Action("Eigenschaften")->setChecked(open);
  Action("Bauteilliste")->setChecked(open && panel_->sizes().value(0) > 1);
}

void TSingleView::SyncInspector() {
  if (!inspector_ || !Slots.ShowInInspector) return;
  TGLMaterialProxyObject* part = model_.SelectedPart();
  // For the part already on show only the values are read again. inspected_ is compared and not
  // dereferenced.
  if (part == inspected_) {
    if (Slots.RefreshInspector) Slots.RefreshInspector();
    return;
  }
  inspected_ = part;
  // The inspector gets the dialog's own history, so its edits are undone along with all others.
  // Its callback refreshes only the undo caption and the view; Changed would lead back into the
  // inspector.
  Slots.ShowInInspector(part, model_.Undo, [this] {
    UpdateUndoAction();
    ViewChanged();
  });
}

// To be called after an edit of the model. It reloads the whole tree, so it must not run inside
// one of the tree's own signals; those handlers queue it.
void TSingleView::Changed() {
  SyncInspector();
  RefreshPartsTree();
  UpdateUndoAction();
  viewer_->Invalidate();
}

void TSingleView::UpdateUndoAction() {
  QAction* a = Action("Undo_Action");
  const bool any = !model_.Undo.Transactions.empty();
  a->setEnabled(any);
  QString text = T("Rückgängig");
  // The caption names the step that would be undone, for example "Rückgängig - Löschen".
  if (any) text += " - " + QString::fromStdString(model_.Undo.Transactions.back()->Name);
  a->setText(text);
  a->setToolTip(text);
}

QTreeWidget* TSingleView::PartsTree() const { return blockTree_->GLTree; }

void TSingleView::RefreshPartsTree() {
  // The tree's own focus events while it is filled are no choice of the user.
  filling_ = true;
  blockTree_->LoadGraphic(model_.Graphic());
  // Loading reports focus changes through OnSelectObject; without filling_ TreeSelect would take
  // them for clicks and could clear the model's selection.
  blockTree_->SelectObject(model_.SelectedPart());
  filling_ = false;
}

void TSingleView::TreeSelect(TGLBaseSceneObject* Object) {
  if (filling_) return;
  auto* p = dynamic_cast<TGLMaterialProxyObject*>(Object);
  // Containers and hidden parts cannot be selected, so choosing one clears the selection.
  if (!p || !p->Visible) {
    model_.ClearSelection();
  } else if (p != model_.SelectedPart()) {
    // Reached only for another part than the selected one, since selecting the same part again
    // would move its handles on to the next mode.
    model_.SelectPart(p, true);
    ShowPart(p);
  }
  ViewChanged();
}

// Sets the checks of the context menu to the part's own state; setChecked does not trigger the
// actions, so the part is not changed.
void TSingleView::ShowPart(TGLMaterialProxyObject* Part) {
  Action("Transparent")->setChecked(Part->Transparent());
  Action("Spiegelung")->setChecked(Part->MultiTexture());
}

void TSingleView::TreeVisibility(TGLBaseSceneObject* Object, bool Visible) {
  if (filling_) return;
  if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Object)) {
    model_.SetPartVisible(*p, Visible);
    // Queued, because the tree is still in its own handler and uses the node again after this
    // returns. Reloading at once would delete that node.
    QMetaObject::invokeMethod(this, [this] { Changed(); }, Qt::QueuedConnection);
  }
}

void TSingleView::TreeMove(TGLBaseSceneObject* Object, TGLBaseSceneObject* Target) {
  auto* p = dynamic_cast<TGLMaterialProxyObject*>(Object);
  if (!p || !Target) return;
  model_.MovePartToGroup(*p, *Target);
  // The tree moved its node itself; read it again from the graphic.
  QMetaObject::invokeMethod(this, [this] { Changed(); }, Qt::QueuedConnection);
}

void TSingleView::GroupButtonClick() {
  TMyGLGraphic* g = model_.Graphic();
  TGLBaseSceneObject* object = blockTree_->GetSelectedObject();
  if (!object || !g) return;
  TGLBaseSceneObject* parent = object;
  // For a part that places a block, the group is created beside it, in its parent. With a group or
  // a container selected, it is created inside.
  if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(object); p && p->Block()) parent = p->Parent();
  if (!parent) return;
  TGLMaterialProxyObject* group = model_.CreateGroup(*parent);
  // The branch is rebuilt first, because SelectObject ignores an object that has no node yet.
  blockTree_->ReinitObject(parent);
  blockTree_->SelectObject(group);
  UpdateUndoAction();
  viewer_->Invalidate();
}

void TSingleView::CenterCamera() {
  TMyGLGraphic* g = model_.Graphic();
  if (!g) return;
  TAffineVector lo{0, 0, 0}, hi{0, 0, 0};
  // The 3D parts decide the centre if there are any, the 2D parts only otherwise. With neither,
  // the camera looks at the origin.
  TGLObjectContainer* holder = g->Proxys3D()->Count() > 0 ? g->Proxys3D() : g->Proxys2D()->Count() > 0 ? g->Proxys2D() : nullptr;
  if (!holder) {
    target_->SetPosition(0, 0, 0);
    return;
  }
  // A graphic with 2D parts only would show nothing while these are switched off. trigger, unlike
  // setChecked, also runs the handler that makes them visible.
  if (holder == g->Proxys2D() && !Action("Show_2D")->isChecked()) Action("Show_2D")->trigger();
  holder->ContainerBounds(lo, hi);
  const TAffineVector s = g->Scale();
  TAffineVector c{0, 0, 0};
  // The middle of the bounds is divided by the graphic's scale: from 2 to 6 at scale 2 gives 4 / 2
  // = 2. A scale of 0 counts as 1 to avoid dividing by zero.
  for (int i = 0; i < 3; ++i) c[i] = (lo[i] + hi[i]) / 2 / (s[i] != 0 ? s[i] : 1);
  // From the graphic's axes to the scene's: a centre of (1, 2, 0.5) puts the target at (1, 0.5,
  // -2).
  target_->SetPosition(c[0], c[2], -c[1]);
}

}  // namespace kelmoria
