// The planner window's actions as one table: name, caption, hint, key,
// icon theme names, what each does and when the ruled ones may be used.
// A row without a handler keeps its place in menus and bars, disabled,
// until its part is there.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>

#include <map>
#include <memory>

#include "DlgCameraViewer.h"
#include "DlgLayerViewer.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLSceneViews.h"
#include "IconTheme.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"
#include "PlannerRulers.h"
#include "QtText.h"

// Q_INIT_RESOURCE declares a function of the global namespace, so it must be expanded outside any
// namespace; hence this wrapper ahead of kelmoria.
static void InitPlannerIconResources() { Q_INIT_RESOURCE(PlannerIcons); }

namespace kelmoria {

namespace {

// Our own drawing where there is one, then the icon theme's picture, then
// the style's standard one, else the caption's initials.
QIcon ActionIcon(const TActionRow& Row, const QString& Caption, QStyle* Style) {
  InitPlannerIconResources();
  // The row's name is also the file name: SaveScene looks for SaveScene.svg. Renaming a row
  // therefore loses its drawing without any error and falls through to the next source.
  const QString own = ":/planner/icons/" + QString::fromLatin1(Row.Name) + ".svg";
  if (QFile::exists(own)) return QIcon(own);
  // Several names can stand in one string, split at spaces and tried in order: "view-grid
  // show-grid" asks for view-grid first and for show-grid if that gives no icon.
  if (Row.Icon)
    for (const QString& n : QString::fromLatin1(Row.Icon).split(' ', Qt::SkipEmptyParts)) {
      QIcon icon = ThemeIcon({n.toLatin1().constData()});
      if (!icon.isNull()) return icon;
    }
  // Keyed by the row's name, not by its icon name; built once, on the first call that gets this
  // far.
  static const std::map<std::string, QStyle::StandardPixmap> standard = {
      {"DateiNeu", QStyle::SP_FileIcon},        {"DateiOeffnen", QStyle::SP_DialogOpenButton},
      {"SaveScene", QStyle::SP_DialogSaveButton}, {"Undo_Action", QStyle::SP_ArrowBack},
      {"Delete_Selected", QStyle::SP_TrashIcon}, {"Homeposition", QStyle::SP_DirHomeIcon},
      {"Info", QStyle::SP_MessageBoxInformation}, {"Acthelp", QStyle::SP_DialogHelpButton},
      {"Beenden", QStyle::SP_DialogCloseButton}};
  if (auto it = standard.find(Row.Name); it != standard.end()) return Style->standardIcon(it->second);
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
  // Takes the initials of the first two words that begin with a letter or digit: "Textur + Kontur"
  // gives TK, "3D-Welt Eigenschaften" gives 3W.
  QString letters;
  for (const QString& w : Caption.split(QRegularExpression("[ +-]"), Qt::SkipEmptyParts))
    if (letters.size() < 2 && w[0].isLetterOrNumber()) letters += w[0].toUpper();
  p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, letters);
  return QIcon(pm);
}

}  // namespace

// Gathers small factories that return handlers, builds the table of rows with them and hands it to
// actions_. No handler runs here: each is called later, when its action is used, so it may capture
// this and copies but no reference to a local. The actions exist from Build() on, hence the
// adjustments by name at the end.
void TForm_Main::CreateActions() {
  using TNM = TNachrichtenManager;
  // a command the host answers: live only while it serves it
  const auto host = [this](auto TNM::*Slot) { return [this, Slot] { return messages_ && bool(messages_->*Slot); }; };
  const auto invalidate = [this] { viewer_->Invalidate(); };
  // [=, this] copies invalidate and V into the returned handler. A capture by reference would
  // point into this function's frame, gone by the time of the click.
  const auto standard = [=, this](TStandardView V) {
    return [=, this] {
      ApplyStandardView(*scene_, V);
      invalidate();
    };
  };
  const auto diagonal = [=, this](TDiagonalView V) {
    return [=, this] {
      ApplyDiagonalView(*scene_, V);
      invalidate();
    };
  };
  const auto elevation = [=, this](TElevation V) {
    return [=, this] {
      // Only the selection (or the open group) stands in the elevation;
      // with nothing selected everything does.
      ShowSelectionOnly();
      // ShowSelectionOnly() goes by the selection, so clearing has to follow it; cleared first,
      // the elevation would show everything.
      if (scene_->Slots.ClearSelection) scene_->Slots.ClearSelection();
      // ApplyElevation() gets the same keptPlanCamera_ that TopView_2D hands to ApplyPlanView(),
      // so the way to an elevation and the way back to the plan share this one state.
      ApplyElevation(*scene_, V, &keptPlanCamera_);
      invalidate();
    };
  };
  // the plan's zoom; the 3D world zooms with the mouse
  const auto zoom = [=, this](bool In) {
    return [=, this] {
      // Tab 0 is the plan. On the other tabs, or without a camera, the scale is left alone and the
      // view is just repainted.
      if (gl::TGLCamera* c = viewer_->Camera(); c && tabs_->currentIndex() == 0)
        c->SceneScale = ZoomedSceneScale(c->SceneScale, In);
      invalidate();
    };
  };
  // The bar's name does double duty: with "_Visible" added it is the row whose check mark is read,
  // and its ending tells which tab it belongs to. ToolBar_Top_3D shows when its row is checked and
  // tab 2, the 3D world, is current; ToolBar_Top_2D shows when its row is checked and another tab
  // is current.
  const auto toolBar = [this](const char* Bar) {
    // Bar stays a bare pointer in the handler, which holds because the rows pass string literals;
    // the characters of a temporary string would be gone by the click. The appearance and tool
    // helpers rely on the same.
    return [this, Bar] {
      const bool in3D = std::string(Bar).ends_with("_3D");
      toolBars_[Bar]->setVisible(Action(std::string(Bar) + "_Visible")->isChecked() && (tabs_->currentIndex() == 2) == in3D);
    };
  };
  const auto renderModes = [this] { ApplyRenderModes(); };
  // a manager's window, modal; the view then shows what it changed
  const auto modal = [=, this](auto Make) {
    // Make is called at the click, so the window is built on the managers as they are then, and
    // the temporary unique_ptr destroys it once exec() has returned, before the repaint.
    return [=, this] {
      Make()->exec();
      invalidate();
    };
  };
  const auto appearance = [this](const char* Name) { return [this, Name] { ChangeAppearance(Name); }; };
  // the drawing tools of the plan: how each is drawn
  const auto tool = [this](const char* Name, const char* Caption, const char* Hint, const char* Icon,
                           void (TGLSceneManager::*Start)(const std::string&), const char* Kind) {
    // Makes a complete row from the few things that differ between the drawing tools. Such rows
    // have no key, no rule and no check mark. Name goes to StartDrawingTool() as well, and Kind is
    // the string the Start method receives.
    return TActionRow(Name, Caption, Hint, nullptr, Icon, [this, Name, Start, Kind] {
      // Start is a pointer to a member and needs an object to be called on: Add_Cube ends in
      // scene_->StartAddPrimitive("TGLCubeEx") when StartDrawingTool() runs the function it is
      // given.
      StartDrawingTool(Name, [this, Start, Kind] { ((*scene_).*Start)(Kind); });
    });
  };
  // Three ways of drawing, picked by a row through its member pointer; a further Start method must
  // take the same single string to fit the tool helper.
  const auto box = &TGLSceneManager::StartAddPrimitive, lines = &TGLSceneManager::StartAddLines,
             dimension = &TGLSceneManager::StartAddDimension;
  // lights and floors alone give no block
  const auto blockSelected = [this] {
    // One fitting object is enough: a cube selected beside a light gives true, a light alone or an
    // empty selection gives false.
    for (gl::TGLBaseSceneObject* o : Interactor().SelectedObjects())
      if (!dynamic_cast<gl::TGLLightSource*>(o) && !dynamic_cast<TGLFloor*>(o)) return true;
    return false;
  };
  // Names for the two trailing flags, so that a row does not end in a bare true, true.
  const bool checkable = true, checked = true;
  // A row reads name, caption, hint, key, icon names, handler, rule, checkable, checked. Trailing
  // fields may be left out, but a checkable row without a rule needs {} in the rule's place. The
  // name is the handle used by Action(), by the icon lookup and by the tool bar handlers, so a
  // renamed row has to be changed in each of them.
  std::vector<TActionRow> rows = {
      {"DateiNeu", "Neu", "neue Planung anlegen", "Ctrl+N", "document-new", [this] { NewScene(); }},
      {"DateiOeffnen", "Öffnen", "Datei öffnen", "Ctrl+O", "document-open", [this] { OpenSceneDialog(); }},
      {"SaveScene", "Speichern", "Planung speichern", "Ctrl+S", "document-save", [this] { SaveSceneAction(false); }},
      {"SaveSceneAs", "Speichern unter", "Planung speichern unter", "Ctrl+Shift+S", "document-save-as",
       [this] { SaveSceneAction(true); }},
      // saved from the selection
      {"SaveBlock", "Block speichern", "", "Ctrl+Alt+B", "document-save-all", [this] { SaveBlockAction(); },
       [this] { return !scene_->GetSelectedIDs().empty(); }},
      {"LoadBlock", "Block laden", "", "Ctrl+B", "document-import", [this] { LoadBlockAction(); }},
      {"Beenden", "Beenden", "", "Alt+F4", "application-exit",
       [this] {
         // Where the host has set OnClosePlanner it decides about closing, and the window does not
         // close itself here. Unlike the host() rows this one has no rule, as it also works
         // without a host.
         if (messages_ && messages_->OnClosePlanner) messages_->OnClosePlanner(this);
         else close();
       }},
      {"Info", "Info", "", nullptr, "help-about",
       [this] {
         // The host() rule is there to disable the action without this slot; the handler still
         // tests it, since messages_ may have changed after the rule was last asked.
         if (messages_ && messages_->OnShowSceneInfo) messages_->OnShowSceneInfo(scene_->CountObjects());
       },
       host(&TNM::OnShowSceneInfo)},
      {"Navigation", "Navigation", "", nullptr, "transform-move", [this] { ShowNavigation(); }},
      {"ToolBar_Top_2D_Visible", "Toolbar oben", "", nullptr, nullptr, toolBar("ToolBar_Top_2D"), {}, checkable, checked},
      {"ToolBar_Top_3D_Visible", "Toolbar oben", "", nullptr, nullptr, toolBar("ToolBar_Top_3D"), {}, checkable, checked},
      {"ToolBar_Left_2D_Visible", "Toolbar links", "", nullptr, nullptr, toolBar("ToolBar_Left_2D"), {}, checkable,
       checked},
      {"ToolBar_Left_3D_Visible", "Toolbar links", "", nullptr, nullptr, toolBar("ToolBar_Left_3D"), {}, checkable,
       checked},
      {"StatusBar_Visible", "Statusziele", nullptr, nullptr, nullptr,
       [this] { statusBar()->setVisible(Action("StatusBar_Visible")->isChecked()); }, {}, checkable, checked},
      {"Homeposition", "Homeposition", "", "Ctrl+H", "go-home", [this] { HomePosition(); }},
      {"CenterCam", "Kamera zentrieren", "Kamera auf gewähltes Objekt zentrieren", "F6", "zoom-fit-best", [this] { CenterCamera(); }},
      {"TopView", "Draufsicht", "", nullptr, nullptr, standard(TStandardView::Top)},
      {"TopView_2D", "Draufsicht", "", nullptr, nullptr,
       [=, this] {
         // The way back from an elevation: the selection goes, the plan view is applied, and
         // ShowAllObjects() brings back what ShowSelectionOnly() had hidden.
         if (scene_->Slots.ClearSelection) scene_->Slots.ClearSelection();
         ApplyPlanView(*scene_, &keptPlanCamera_);
         ShowAllObjects();
         invalidate();
       }},
      {"FrontView", "Vorderansicht", "", nullptr, nullptr, standard(TStandardView::Front)},
      {"FrontView_2D", "Vorderansicht", "", nullptr, nullptr, elevation(TElevation::Front)},
      {"BackView", "Rückansicht", "", nullptr, nullptr, standard(TStandardView::Back)},
      {"BackView_2D", "Rückansicht", "", nullptr, nullptr, elevation(TElevation::Back)},
      {"RightView", "Seitenansicht Rechts", "", nullptr, nullptr, standard(TStandardView::Right)},
      {"RightView_2D", "Seitenansicht Rechts", "", nullptr, nullptr, elevation(TElevation::Right)},
      {"LeftView", "Seitenansicht Links", "", nullptr, nullptr, standard(TStandardView::Left)},
      {"LeftView_2D", "Seitenansicht Links", "", nullptr, nullptr, elevation(TElevation::Left)},
      {"FrontLeftView", "Ansicht vorn links", "", nullptr, nullptr, diagonal(TDiagonalView::FrontLeft)},
      {"FrontRightView", "Ansicht vorn rechts", "", nullptr, nullptr, diagonal(TDiagonalView::FrontRight)},
      {"BackLeftView", "Ansicht hinten links", "", nullptr, nullptr, diagonal(TDiagonalView::BackLeft)},
      {"BackRightView", "Ansicht hinten rechts", "", nullptr, nullptr, diagonal(TDiagonalView::BackRight)},
      {"Zoom_In", "Zoom 2x", "", "F8", "zoom-in", zoom(true)},
      {"Zoom_Out", "Zoom ½", "", "F7", "zoom-out", zoom(false)},
      {"Zoom_Box", "Zoom Box", "", "F9", "zoom-select",
       [this] {
         Interactor().UnselectObject(nullptr);
         Interactor().BoxZoom = true;
       }},
      {"Crosshair", "Fadenkreuz", "Fadenkreuz anzeigen", "F12", "crosshairs",
       [=, this] {
         // On the other tabs, or without a Canvas, Crosshair is not touched and the view is just
         // repainted.
         if (tabs_->currentIndex() == 0 && scene_->Canvas) scene_->Canvas->Crosshair = Action("Crosshair")->isChecked();
         invalidate();
       },
       {}, checkable},
      {"Texturiert", "Texturiert", nullptr, nullptr, "texture", renderModes, {}, checkable, checked},
      {"Konturen", "Konturen", nullptr, nullptr, "format-stroke-color", renderModes, {}, checkable},
      {"Beides", "Textur + Kontur", nullptr, nullptr, nullptr, renderModes, {}, checkable},
      {"Render_White", "Skizze-Weiss", nullptr, nullptr, "draw-brush", renderModes, {}, checkable},
      {"Render_Shaded", "Schattiert", nullptr, nullptr, "contrast", [this] { SetShaded(); }, {}, checkable, checked},
      {"RM_Konturen_schwach", "Konturen schwach", nullptr, nullptr, nullptr, renderModes, {}, checkable},
      {"Only2DObjects", "nur 2D Objekte", "es werden nur 2D Objekte angezeigt", nullptr, nullptr,
       [this] { SetOnly2DObjects(Action("Only2DObjects")->isChecked()); }, {}, checkable},
      {"LichtkugelnAnzeigen", "Lichtkugeln anzeigen", "", nullptr, nullptr,
       [=, this] {
         // The check mark has already flipped when the handler runs, so isChecked() gives the new
         // state and is copied as it is; inverting the manager's own value instead could drift
         // apart from the mark.
         if (scene_->LightManager) scene_->LightManager->SetShowLights(Action("LichtkugelnAnzeigen")->isChecked());
         invalidate();
       },
       {}, checkable, checked},
      {"Rasteranzeigen", "Raster anzeigen", "", "Ctrl+R", "view-grid show-grid",
       [=, this] {
         // ShowGrid() is given the grid itself, so the pointer must be tested before it is
         // dereferenced.
         if (scene_->Grid) ShowGrid(*scene_->Grid, Action("Rasteranzeigen")->isChecked());
         invalidate();
       },
       {}, checkable},
      {"WaendeAnzeigen", "Wände anzeigen", "", nullptr, nullptr,
       [=, this] {
         if (scene_->RoomManager) scene_->RoomManager->Visible = Action("WaendeAnzeigen")->isChecked();
         invalidate();
       },
       {}, checkable, checked},
      {"Walls2D", "Wände in 2D", "", nullptr, nullptr,
       [=, this] {
         // The plan draws its walls flat whatever this says.
         if (scene_->RoomManager && tabs_->currentIndex() == 2) scene_->RoomManager->WallsIn2D = Action("Walls2D")->isChecked();
         invalidate();
       },
       {}, checkable},
      {"ShowDimensions", "Bemaßung anzeigen", "", nullptr, nullptr,
       [this] { SetDimensionsVisible(Action("ShowDimensions")->isChecked()); }, {}, checkable, checked},
      {"ShowLineal", "Lineal", "Lineal anzeigen", nullptr, "tool-measure",
       [this] { rulers_->SetShown(Action("ShowLineal")->isChecked()); }, {}, checkable, checked},
      {"ShowSceneTree", "ShowSceneTree", "", nullptr, "view-list-tree", [this] { ShowSceneTree(); }},
      {"Ebenenverwaltung", "Ebenenverwaltung", "", nullptr, "layer-visible-on dialog-layers",
       modal([this] { return std::make_unique<TGLLayerViewer>(*scene_->LayerManager, this); })},
      {"Kameraverwaltung", "Kameraverwaltung", "", nullptr, nullptr,
       modal([this] { return std::make_unique<TGLCameraViewer>(*scene_->CameraManager, this); })},
      // enabled by the history's state
      {"Undo_Action", "Rückgängig", "", "Ctrl+Z", "edit-undo", [this] { UndoLast(); }},
      {"Copy_Selected", "Kopieren", "Selektierte Objekte kopieren", "Ctrl+C", "edit-copy",
       [this] {
         // The two tests keep Ctrl+C away from the objects while a value is being edited in the
         // inspector or the focus is elsewhere than in the view.
         if (!InspectorEditing() && viewer_->hasFocus()) CopySelected();
       }},
      {"Act_Paste", "Einfügen", "", "Ctrl+V", "edit-paste",
       [this] {
         // Guarded like copying; LoadFromClipboard further down calls another slot and does not
         // ask for the focus.
         if (!InspectorEditing() && viewer_->hasFocus() && messages_ && messages_->OnPaste) messages_->OnPaste(this);
       },
       host(&TNM::OnPaste)},
      {"Delete_Selected", "Löschen", "Selektierte Objekte löschen", "Del", "edit-delete", [this] { DeleteSelected(); }},
      {"Gruppieren", "Gruppieren", "", "Ctrl+G", "object-group", [this] { Group(); }},
      {"GruppierungAufloesen", "Gruppierung auflösen", "", "Ctrl+U", "object-ungroup", [this] { UnGroup(); }},
      {"ChangeColor_2D", "Farbe ändern", "", nullptr, "color-picker", appearance("ChangeColor_2D")},
      {"ChangeColor_3D", "Farbe ändern", "", nullptr, "color-picker", appearance("ChangeColor_3D")},
      {"ChangeMaterial_2D", "Material ändern", "", nullptr, "color-management", appearance("ChangeMaterial_2D")},
      {"ChangeMaterial_3D", "Material ändern", "", nullptr, "color-management", appearance("ChangeMaterial_3D")},
      {"ChangeShadow", "Schatten werfen", "", nullptr, nullptr, appearance("ChangeShadow"), {}, checkable},
      {"ChangeTransparent", "Transparent", "", nullptr, "view-hidden", appearance("ChangeTransparent"), {}, checkable},
      {"ChangeMultitextur", "Spiegelung", "", nullptr, "object-flip-horizontal", appearance("ChangeMultitextur"), {},
       checkable},
      {"Duplicate", "Duplizieren", "", nullptr, nullptr, [this] { DuplicatePick(); }},
      {"MoveLabel", "Beschriftung verschieben", "", nullptr, nullptr, [this] { MoveLabel(); }},
      {"AlignToGrid", "am Raster ausrichten", "", nullptr, nullptr, [this] { AlignPick(true); }},
      {"ResetRotation", "Rotation zurücksetzen", "", nullptr, nullptr, [this] { AlignPick(false); }},
      // the invoicing entries of the pick's menus answer only through the host
      {"ShowInvoiceProperties", "Fakturaeigenschaften", "", nullptr, nullptr,
       [this] {
         // The pick can be something other than an object container, or nothing; the cast then
         // gives null and the command does nothing.
         auto* c = dynamic_cast<TGLObjectContainer*>(Interactor().Pick());
         if (c && messages_ && messages_->OnInvoiceProperties) messages_->OnInvoiceProperties(c->ID());
       },
       host(&TNM::OnInvoiceProperties)},
      {"CopyFeatures", "Merkmale kopieren", "", nullptr, nullptr,
       [this] {
         auto* c = dynamic_cast<TGLObjectContainer*>(Interactor().Pick());
         if (c && messages_ && messages_->OnCopyFeatures) messages_->OnCopyFeatures(c->ID());
       },
       host(&TNM::OnCopyFeatures)},
      {"ApplyFeatures", "Merkmale anwenden", "", nullptr, nullptr,
       [this] {
         // The pick has to be a container for the command to act, but the features go to the whole
         // selection, by its IDs. An empty selection is not passed on.
         if (!dynamic_cast<TGLObjectContainer*>(Interactor().Pick()) || !messages_ || !messages_->OnApplyFeatures) return;
         const std::vector<int> ids = scene_->GetSelectedIDs();
         if (!ids.empty()) messages_->OnApplyFeatures(ids);
       },
       host(&TNM::OnApplyFeatures)},
      {"DetachInvoice", "Faktura abtrennen", "", nullptr, nullptr, [this] { DetachInvoicing(); },
       host(&TNM::OnDetachInvoicing)},
      {"AssignInvoice", "Faktura zuweisen", "", nullptr, nullptr, [this] { AssignInvoicing(); },
       host(&TNM::OnAssignInvoicing)},
      {"ShowProperties", "Eigenschaften", "", nullptr, nullptr,
       [this] {
         // Show_Eigenschaften is the checkable row for the same ShowInspector(); its mark is set
         // before the call, so this command asks for the inspector whatever the mark was.
         Action("Show_Eigenschaften")->setChecked(true);
         ShowInspector();
       }},
      {"EditPick", "Bearbeiten", "", nullptr, nullptr, [this] { EditPick(); }},
      {"SetMoveMode", "Verschieben", "", nullptr, nullptr, [this] { SetHandleMode(0); }},
      {"SetRotateMode", "Rotieren", "", nullptr, nullptr, [this] { SetHandleMode(1); }},
      {"SetScaleMode", "Skalieren", "", nullptr, nullptr, [this] { SetHandleMode(2); }},
      {"Artivon_Open", "Artivon öffnen", "", "F3", nullptr, [this] { OpenConfigurator(); }},
      {"Add_Light", "Licht einfügen", "Lichtquelle einfügen", nullptr, nullptr, [this] { AddLight(); }},
      {"Add_Etage", "Etage einfügen", "", nullptr, nullptr, [this] { AddFloor(); }},
      {"Add_Text", "Text", "Text einfügen", nullptr, "draw-text", [this] { AddText(); }},
      {"Add_Graphic", "Modeller öffnen ", "Modeller öffnen", nullptr, nullptr, [this] { AddGraphic(); }},
      tool("Add_Cube", "Quader", "Quader einfügen", "draw-cuboid", box, "TGLCubeEx"),
      tool("Add_Sphere", "Kugel", "Kugel einfügen", "kstars_planets", box, "TGLSphereEx"),
      tool("Add_Cylinder", "Zylinder", "Zylinder einfügen", nullptr, box, "TGLCylinderEx"),
      tool("Add_Cone", "Kegel", "Kegel einfügen", nullptr, box, "TGLConeEx"),
      tool("Add_Plane", "Rechteck", "Rechteck einfügen", "draw-rectangle", box, "Plane"),
      tool("Add_Circle", "Kreis", "Kreis einfügen", "draw-circle", box, "Circle"),
      tool("Add_Line", "Linie", "Linie einfügen", "draw-line", lines, "Line"),
      tool("Add_PolyLine", "Polylinie", "Polylinie einfügen", "draw-polyline", lines, "PolyLine"),
      tool("Add_Polygone", "Polygon", "Polgon einfügen", "draw-polygon", lines, "Polygone"),
      tool("Add_Extrusion", "Extruder", "hochgezogenes Polygon einfügen", nullptr, lines, "Extrusion"),
      tool("Add_Dimension", "Bemaßung diagonal", "Bemaßung einfügen", nullptr, dimension, "Dimension"),
      tool("Add_Dimension_VH", "Bemaßung", "Bemaßung einfügen", "measure", dimension, "Dimension_VH"),
      tool("Add_Dimension_H", "Bemaßung horizontal", "horizontale Bemaßung einfügen", nullptr, dimension,
           "Dimension_H"),
      tool("Add_Dimension_V", "Bemaßung vertikal", "vertikale Bemaßung einfügen", nullptr, dimension, "Dimension_V"),
      {"Objektfang", "Objektfang", "", nullptr, "snap-nodes-cusp", [this] { ToggleObjectSnap(); }, {}, checkable},
      {"MouseFang", "MouseFang", nullptr, "Ctrl+F", "snap-angle", [this] { ToggleMouseSnap(); }, {}, checkable},
      {"RasterFang", "Rasterfang aktiv", "", "Alt+R", "snap-grid-guide-intersections snap-page",
       [this] { scene_->Grid->UseGrid = Action("RasterFang")->isChecked(); }, {}, checkable},
      {"ObjectText", "Position", nullptr, "F11", "insert-text", [this] { ToggleObjectText(); }, {}, checkable, checked},
      {"Act_DeleteLights", "alle Lichtquellen löschen", "", nullptr, "edit-clear-all", [this] { DeleteAllLights(); }},
      {"Show_Eigenschaften", "Eigenschaften", "Eigenschaften anzeigen", nullptr, "view-list-details",
       [this] { ShowInspector(); }, {}, checkable, checked},
      {"Act_ObjectSettings", "Objekt-Voreinstellungen", "", nullptr, "configure", [this] { EditObjectSettings(); }},
      {"ImportObject", "Grafik importieren", "", nullptr, "document-import", [this] { ImportFileDialog(false); }},
      {"Import_Grundriss", "Grundriss importieren", nullptr, nullptr, "insert-image", [this] { ImportFileDialog(true); }},
      {"Export_ToDXF", "Grafik exportieren", "", nullptr, "document-export", [this] { ExportFileDialog(false); }},
      {"Export_Block", "Block exportieren", "", nullptr, nullptr, [this] { ExportFileDialog(true); }, blockSelected},
      {"CopyToClipboard", "in Zwischenablage kopieren", "", nullptr, nullptr, [this] { CopyToHostClipboard(); },
       host(&TNM::OnCopyToClipboard)},
      {"LoadFromClipboard", "aus Zwischenablage einfügen", "", nullptr, nullptr,
       [this] {
         if (messages_ && messages_->OnPasteFromClipboard) messages_->OnPasteFromClipboard(this);
       },
       host(&TNM::OnPasteFromClipboard)},
      {"Drucken", "Planung drucken", "", "Ctrl+P", "document-print", [this] { PrintPlan(); }},
      {"Bild_Drucken", "Ansicht drucken", "aktuelle Ansicht drucken", nullptr,
       "document-print-frame document-print-preview", [this] { PrintView(); }},
      {"PovRay", "POV-Ray Export", "", nullptr, "preview-render-on", [this] { RenderPhoto(false); }},
      {"FastRendering", "Foto erzeugen", "", nullptr, nullptr, [this] { RenderPhoto(true); }},
      {"Act_AddSceneToExe", "Viewer-Paket erstellen", "Planung zur Weitergabe an Endkunden speichern", nullptr, nullptr,
       [this] {
         // a program file: no extension on this platform
         const QString f = QFileDialog::getSaveFileName(this, T("Viewer-Paket erstellen"), {}, T("Anwendung") + " (*)");
         // An empty name means the file dialog was cancelled.
         if (!f.isEmpty()) SaveViewerPackage(f);
       }},
      {"Acthelp", "Hilfe", nullptr, nullptr, "help-contents",
       [] { QDesktopServices::openUrl(QUrl::fromLocalFile(ManualFile())); }, [] { return !ManualFile().isEmpty(); }},
      {"ActEinstellungen_3D", "3D-Welt Eigenschaften", "", nullptr, "settings-configure", [this] { EditSettings(true); }},
      {"ActEinstellungen_2D", "Seite einrichten", "", "Ctrl+Alt+P", "document-properties", [this] { EditSettings(false); }},
  };
  TActionLook look;
  // The table holds bare captions and hints; they pass through T() here rather than in each row.
  look.Text = [](const char* s) { return T(s); };
  look.Icon = [this](const TActionRow& Row, const QString& Caption) { return ActionIcon(Row, Caption, style()); };
  look.StatusTips = true;
  // What a command changed on the shown object shows at once.
  look.Run = [this](const std::function<void()>& Handler) {
    // Run wraps a row's handler, so the refresh follows a command without the row having to ask
    // for it, also where the handler returned early. An exception from the handler would skip it.
    Handler();
    RefreshInspector();
  };
  // rows and look are moved from and must not be read afterwards; what follows goes through
  // Action().
  actions_.Build(this, std::move(rows), std::move(look));
  // The row stays in the table, so Action("ShowSceneTree") still answers; hiding takes it out of
  // sight in menus and bars.
  Action("ShowSceneTree")->setVisible(false);
  // Without a manual beside the program there is nothing to open.
  Action("Acthelp")->setVisible(!ManualFile().isEmpty());
  // Exactly one render mode is current.
  auto* modes = new QActionGroup(this);
  // A QActionGroup is exclusive by default: checking one action unchecks the other three, and
  // Texturiert starts checked from its row. Render_Shaded and RM_Konturen_schwach stay outside, so
  // they combine with any of the four. A further mode needs its name in this list, or it could be
  // checked beside another.
  for (const char* a : {"Texturiert", "Konturen", "Beides", "Render_White"}) modes->addAction(Action(a));
}

// To be called when the host or its slots change: the host() rules read messages_ when they are
// asked, so a change made in between does not reach the actions by itself.
void TForm_Main::UpdateHostActions() { actions_.Refresh(); }

}  // namespace kelmoria
