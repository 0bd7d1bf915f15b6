// The main window's docked inspector and the render modes of its views.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QVBoxLayout>

#include "DlgMaterialViewer.h"
#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLObjectGeometry.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLSceneViews.h"
#include "PlannerMainWindow.h"
#include "QtText.h"
#include "properties/DlgDockProperties.h"
#include "properties/PropertyPages.h"

namespace kelmoria {

void TForm_Main::CreateInspector() {
  inspector_ = new TDockProperties(dockPanel1_);
  dockPanel1_->layout()->addWidget(inspector_);
  inspector_->MaterialLibrary = &scene_->MaterialManager->MaterialLibrary;
  // An empty answer means that no material viewer is there or its dialog was not accepted, so the
  // inspector can tell a cancel from a chosen name.
  inspector_->ChooseMaterial = [this]() -> std::optional<std::string> {
    auto* chooser = dynamic_cast<TMaterialViewer*>(scene_->MaterialManager->MaterialViewer());
    if (!chooser || chooser->Execute("") != QDialog::Accepted) return std::nullopt;
    return chooser->MaterialName;
  };
  scene_->Slots.ShowProperties = [this](gl::TGLBaseSceneObject* Object) { ShowProperties(Object); };
  // The figure being drawn shows its measures as they change.
  if (scene_->Canvas && !scene_->Canvas->OnPropertiesChanged)
    scene_->Canvas->OnPropertiesChanged = [this] {
      // The canvas reports each change, but the page on show may belong to another object; only
      // the canvas's own page is read again.
      if (inspector_ && page_ && page_->EditedObject == scene_->Canvas) inspector_->Refresh();
    };
}

void TForm_Main::ShowProperties(gl::TGLBaseSceneObject* Object) {
  if (!inspector_) return;
  // The edit in progress is committed on the old object first.
  inspector_->SetManager(nullptr);
  // Freed only now: until the line before, the inspector held a plain pointer to this page.
  page_.reset();
  if (!Object) return;
  page_ = CreatePropertyPage(*Object, scene_.get());
  if (!page_) return;
  // The page gets its history and its redraw before SetManager hands it to the inspector, so an
  // edit finds both in place.
  page_->Undo = &undo_;
  page_->Redraw = [this] { viewer_->Invalidate(); };
  if (auto* p = dynamic_cast<TObjectContainerTreeViewManager*>(page_.get()); p && scene_->Slots.HasArticleData)
    p->LinkedToDocumentLine = scene_->Slots.HasArticleData(Object);
  inspector_->SetManager(page_.get());
}

// The paths are tried in this order from the program's directory and the first that exists wins;
// an empty string means that there is no manual.
QString TForm_Main::ManualFile() {
  const QDir dir(QCoreApplication::applicationDirPath());
  for (const char* f : {"help/Handbuch.pdf", "help/index.html", "../share/doc/kelmoria/Handbuch.pdf"})
    if (QFileInfo::exists(dir.filePath(f))) return QDir::cleanPath(dir.filePath(f));
  return {};
}

void TForm_Main::CenterCamera() {
  gl::TGLBaseSceneObject* pick = Interactor().Pick();
  gl::TGLCamera* c = viewer_->Camera();
  if (!pick || !c) return;
  // In the 3D world the camera turns to the interactor's target and stays where it is; in the
  // other views it is moved sideways instead.
  if (tabs_->currentIndex() == 2) {
    c->ResetRotations();
    c->TargetObject = Interactor().CamTarget();
  } else {
    gl::TAffineVector a, b, lo, hi;
    // The box is measured in the picked object's own frame and then brought into the world by its
    // matrix. World corners (1, 0, 2) and (3, 2, 4) give the middle m = (2, 1, 3). An object
    // without bounds leaves the camera alone.
    if (!gl::SubtreeBounds(*pick, pick, a, b)) return;
    TransformBox(a, b, pick->AbsoluteMatrix(), lo, hi);
    const gl::TAffineVector m = gl::VectorScale(gl::VectorAdd(lo, hi), 0.5f), p = c->Position();
    // The camera moves across its line of sight only.
    const gl::TAffineVector d = c->Direction();
    // The coordinate along the line of sight is kept. In the plan (tag 0) that is y: with m = (2,
    // 1, 3) and the camera at (0, 10, 0) it goes to (2, 10, 3). An elevation that looks mostly
    // along z keeps z, the others keep x.
    if (c->Tag == 0) c->SetPosition(m[0], p[1], m[2]);
    else if (std::fabs(d[2]) > std::fabs(d[0])) c->SetPosition(m[0], m[1], p[2]);
    else c->SetPosition(p[0], m[1], m[2]);
  }
  Interactor().ViewChanged();
  viewer_->Invalidate();
}

void TForm_Main::SetDimensionsVisible(bool On) {
  if (scene_->Dimensions) scene_->Dimensions->Visible = On;
  if (scene_->RoomManager)
    for (int i = 0; i < scene_->RoomManager->Count(); ++i)
      if (auto* f = dynamic_cast<TGLFloor*>(scene_->RoomManager->Children(i))) f->SetShowDimensions(On);
  // An added dimension still in progress loses its selection when the dimensions are switched off.
  if (!On && Interactor().AddDimension) Interactor().UnselectObject(nullptr);
  for (const char* a : {"Add_Dimension", "Add_Dimension_VH", "Add_Dimension_H", "Add_Dimension_V"}) Action(a)->setEnabled(On);
  Action("ShowDimensions")->setChecked(On);
  viewer_->Invalidate();
}

void TForm_Main::SetOnly2DObjects(bool On) {
  Interactor().UnselectObject(nullptr);
  if (QMenu* modes = menu3D_->findChild<QMenu*>("Rendermodus")) modes->setEnabled(!On);
  gl::TGLSceneBuffer& b = viewer_->Buffer;
  // Kept marks that the 3D settings are stored. Without it a second call with On would store the
  // plan's own values, such as lighting off, and the 3D look would be lost.
  if (On && !saved3D_.Kept) {
    saved3D_ = {true, !scene_->Floor || scene_->Floor->Visible, !scene_->Sky || scene_->Sky->Visible, b.Lighting,
                b.BackgroundColor, b.AntiAliasing};
    b.AntiAliasing = 0;
    b.Lighting = false;
    b.BackgroundColor = {1, 1, 1, 1};
    if (scene_->Floor) scene_->Floor->Visible = false;
    if (scene_->Sky) scene_->Sky->Visible = false;
  } else if (!On && saved3D_.Kept) {
    b.AntiAliasing = saved3D_.AntiAliasing;
    // Lighting returns only if it was on before and Render_Shaded is checked at this moment.
    b.Lighting = saved3D_.Lighting && Action("Render_Shaded")->isChecked();
    b.BackgroundColor = saved3D_.Background;
    if (scene_->Floor) scene_->Floor->Visible = saved3D_.Floor;
    if (scene_->Sky) scene_->Sky->Visible = saved3D_.Sky;
    saved3D_.Kept = false;
  }
  // In the plan (view tag 0) the objects draw as plan symbols with their
  // dimensions; in an elevation as bodies without.
  const gl::TGLCamera* c = viewer_->Camera();
  // No camera yet counts as the plan. With On false this is false too, so the call also hides the
  // dimensions and ends the plan symbols in the 3D world.
  const bool plan = On && (!c || c->Tag == 0);
  scene_->Sceneqvo->Render2D = plan;
  if (scene_->Dimensions) scene_->Dimensions->Visible = plan && Action("ShowDimensions")->isChecked();
  Action("Only2DObjects")->setChecked(On);
  viewer_->Invalidate();
}

void TForm_Main::RefreshInspector() {
  // An edit in progress keeps its rows; the inspector reads them after it.
  if (inspector_ && page_ && inspector_->Manager() == page_.get() && !inspector_->Editing()) inspector_->Refresh();
}

namespace {

// The first checked action in this order decides; with none of the three checked the mode is
// Textured.
TRenderMode CheckedMode(const TForm_Main& W) {
  if (W.Action("Konturen")->isChecked()) return TRenderMode::Contours;
  if (W.Action("Beides")->isChecked()) return TRenderMode::Both;
  if (W.Action("Render_White")->isChecked()) return TRenderMode::White;
  return TRenderMode::Textured;
}

// Runs Do on the room manager's direct children that are floors and passes over the others;
// without a room manager nothing happens.
template <class F>
void EachFloor(TGLSceneManager& M, F&& Do) {
  if (!M.RoomManager) return;
  for (int i = 0; i < M.RoomManager->Count(); ++i)
    if (auto* f = dynamic_cast<TGLFloor*>(M.RoomManager->Children(i))) Do(*f);
}

}  // namespace

// The menu's checked actions are the only source of the mode, so this can be called again whenever
// the scene has changed. It sets the flags on the floors present at the time, which is why
// LoadPackagedScene runs it after its load.
void TForm_Main::ApplyRenderModes() {
  const TRenderMode mode = CheckedMode(*this);
  ApplyRenderMode(*scene_, mode);
  const TRenderModeRow row = RenderModeRow(mode);
  const TColor contour = ContourColour(Action("RM_Konturen_schwach")->isChecked());
  if (scene_->Sceneqvo) scene_->Sceneqvo->SetRenderMode2D(ContourMode(mode), contour);
  EachFloor(*scene_, [&](TGLFloor& f) {
    f.SetRender3DLines(row.Lines);
    f.SetRender3DMeshes(row.Meshes);
    f.SetRender3DWhite(row.White);
    f.SetLineColor(contour);
  });
  viewer_->Invalidate();
}

void TForm_Main::ShowInspector() {
  const QList<int> sizes = mainSplitter_->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // The inspector gets 250 pixels out of the sum of both parts: 1200 becomes 950 and 250. Below
  // 250 the view's part stops at 0 instead of turning negative. Unchecked, the view takes the
  // whole sum.
  mainSplitter_->setSizes(Action("Show_Eigenschaften")->isChecked() ? QList<int>{std::max(total - 250, 0), 250}
                                                                     : QList<int>{total, 0});
  MainSplitterMoved();
}

}  // namespace kelmoria
