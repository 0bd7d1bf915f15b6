// The main window's docked inspector and its view actions: cameras of the
// 3D views and of the plan's elevations, the plan's zoom, the grid, the
// light spheres and the render modes.
#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

#include "DlgMaterialViewer.h"
#include "GLFloor.h"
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
  inspector_->ChooseMaterial = [this]() -> std::optional<std::string> {
    auto* chooser = dynamic_cast<TMaterialViewer*>(scene_->MaterialManager->MaterialViewer());
    if (!chooser || chooser->Execute("") != QDialog::Accepted) return std::nullopt;
    return chooser->MaterialName;
  };
  scene_->Slots.ShowProperties = [this](gl::TGLBaseSceneObject* Object) { ShowProperties(Object); };
  // The figure being drawn shows its measures as they change.
  if (scene_->Canvas && !scene_->Canvas->OnPropertiesChanged)
    scene_->Canvas->OnPropertiesChanged = [this] {
      if (inspector_ && page_ && page_->EditedObject == scene_->Canvas) inspector_->Refresh();
    };
}

void TForm_Main::ShowProperties(gl::TGLBaseSceneObject* Object) {
  if (!inspector_) return;
  // The edit in progress is committed on the old object first.
  inspector_->SetManager(nullptr);
  page_.reset();
  if (!Object) return;
  page_ = CreatePropertyPage(*Object, scene_.get());
  if (!page_) return;
  page_->Undo = &undo_;
  page_->Redraw = [this] { viewer_->Invalidate(); };
  if (auto* p = dynamic_cast<TObjectContainerTreeViewManager*>(page_.get()); p && scene_->Slots.HasArticleData)
    p->LinkedToDocumentLine = scene_->Slots.HasArticleData(Object);
  inspector_->SetManager(page_.get());
}

namespace {

TRenderMode CheckedMode(const TForm_Main& W) {
  if (W.Action("Konturen")->isChecked()) return TRenderMode::Contours;
  if (W.Action("Beides")->isChecked()) return TRenderMode::Both;
  if (W.Action("Render_White")->isChecked()) return TRenderMode::White;
  return TRenderMode::Textured;
}

template <class F>
void EachFloor(TGLSceneManager& M, F&& Do) {
  if (!M.RoomManager) return;
  for (int i = 0; i < M.RoomManager->Count(); ++i)
    if (auto* f = dynamic_cast<TGLFloor*>(M.RoomManager->Children(i))) Do(*f);
}

}  // namespace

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

bool TForm_Main::ExecuteView(const std::string& Name) {
  static const std::pair<const char*, TStandardView> standard[] = {{"TopView", TStandardView::Top},
                                                                   {"FrontView", TStandardView::Front},
                                                                   {"BackView", TStandardView::Back},
                                                                   {"RightView", TStandardView::Right},
                                                                   {"LeftView", TStandardView::Left}};
  static const std::pair<const char*, TDiagonalView> diagonal[] = {{"FrontLeftView", TDiagonalView::FrontLeft},
                                                                   {"FrontRightView", TDiagonalView::FrontRight},
                                                                   {"BackLeftView", TDiagonalView::BackLeft},
                                                                   {"BackRightView", TDiagonalView::BackRight}};
  static const std::pair<const char*, TElevation> elevations[] = {{"FrontView_2D", TElevation::Front},
                                                                  {"BackView_2D", TElevation::Back},
                                                                  {"RightView_2D", TElevation::Right},
                                                                  {"LeftView_2D", TElevation::Left}};
  const bool plan = tabs_->currentIndex() == 0;
  for (const auto& [n, v] : standard)
    if (Name == n) {
      ApplyStandardView(*scene_, v);
      viewer_->Invalidate();
      return true;
    }
  for (const auto& [n, v] : diagonal)
    if (Name == n) {
      ApplyDiagonalView(*scene_, v);
      viewer_->Invalidate();
      return true;
    }
  for (const auto& [n, v] : elevations)
    if (Name == n) {
      if (scene_->Slots.ClearSelection) scene_->Slots.ClearSelection();
      ApplyElevation(*scene_, v, &keptPlanCamera_);
      viewer_->Invalidate();
      return true;
    }
  if (Name == "TopView_2D") {
    if (scene_->Slots.ClearSelection) scene_->Slots.ClearSelection();
    ApplyPlanView(*scene_, &keptPlanCamera_);
    viewer_->Invalidate();
  } else if (Name == "Zoom_In" || Name == "Zoom_Out") {
    // The plan's zoom; the 3D world zooms with the mouse.
    if (gl::TGLCamera* c = viewer_->Camera(); c && plan) c->SceneScale = ZoomedSceneScale(c->SceneScale, Name == "Zoom_In");
    viewer_->Invalidate();
  } else if (Name == "Rasteranzeigen") {
    if (scene_->Grid) ShowGrid(*scene_->Grid, Action(Name)->isChecked());
    viewer_->Invalidate();
  } else if (Name == "WaendeAnzeigen") {
    if (scene_->RoomManager) scene_->RoomManager->Visible = Action(Name)->isChecked();
    viewer_->Invalidate();
  } else if (Name == "LichtkugelnAnzeigen") {
    if (scene_->LightManager) scene_->LightManager->SetShowLights(Action(Name)->isChecked());
    viewer_->Invalidate();
  } else if (Name == "Texturiert" || Name == "Konturen" || Name == "Beides" || Name == "Render_White" ||
             Name == "RM_Konturen_schwach") {
    ApplyRenderModes();
  } else if (Name == "Render_Shaded") {
    SetShaded();
  } else if (Name == "Show_Eigenschaften") {
    const QList<int> sizes = mainSplitter_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    mainSplitter_->setSizes(Action(Name)->isChecked() ? QList<int>{std::max(total - 250, 0), 250} : QList<int>{total, 0});
    MainSplitterMoved();
  } else {
    return false;
  }
  return true;
}

}  // namespace kelmoria
