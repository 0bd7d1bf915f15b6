// The modeller window's picking in its view, the Ctrl line lock and the
// arrow-key nudges, and the commands that reach the planner through its
// slots: the material chooser and the export.
#include "DlgSingleView.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>

#include <cmath>

#include "GLObjectGeometry.h"
#include "GLSceneViewerWidget.h"
#include "Picking.h"
#include "QtText.h"
#include "Translation.h"
#include "UnitConfig.h"
#include "ViewMath.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

TGLMaterialProxyObject* TSingleView::PartAt(int X, int Y, int Radius) const {
  if (!camera_) return nullptr;
  const TViewMatrices view = CameraMatrices(*camera_, std::max(1, viewer_->Width()), std::max(1, viewer_->Height()));
  for (const TPickHit& h : PickObjects(const_cast<TGLScene&>(scene_), view, X - Radius, Y - Radius, X + Radius, Y + Radius, 64)) {
    // only what belongs to the edited graphic can be picked
    auto* p = dynamic_cast<TGLMaterialProxyObject*>(h.Object);
    if (!p) continue;
    for (TGLBaseSceneObject* up = p; up; up = up->Parent())
      if (up == model_.Edited()) return p;
  }
  return nullptr;
}

void TSingleView::ViewerPick(const TGLMouseEvent& E) {
  if (E.Button == TMouseButton::mbMiddle || E.Button == TMouseButton::mbNone) return;
  if (TGLPickOperation* h = HandleAt(E.X, E.Y)) {
    model_.BeginHandleDrag(*h);
    dragValue_ = HandleDragPoint(E.X, E.Y);
    viewer_->setCursor(Qt::SizeVerCursor);
    ViewChanged();
    return;
  }
  TGLMaterialProxyObject* p = PartAt(E.X, E.Y);
  model_.SelectPart(p, E.Button == TMouseButton::mbLeft);
  if (p) ShowPart(p);
  RefreshPartsTree();  // the tree follows the view
  ViewChanged();
  if (p && E.Button == TMouseButton::mbRight) partMenu_->popup(viewer_->mapToGlobal(QPoint(E.X, E.Y)));
}

TGLSnapMarker* TSingleView::SnapMarkerAt(int X, int Y) const {
  const TViewMatrices view = CameraMatrices(*camera_, std::max(1, viewer_->Width()), std::max(1, viewer_->Height()));
  TGLSnapMarker* best = nullptr;
  float nearest = 0;
  for (TGLSnapMarker* m : model_.SnapMarkers()) {
    float px = 0, py = 0;
    if (!PixelOfWorld(view, m->Point, px, py)) continue;
    const float dx = std::abs(px - static_cast<float>(X)), dy = std::abs(py - static_cast<float>(Y));
    if (dx > 3 || dy > 3) continue;
    if (!best || dx * dx + dy * dy < nearest) best = m, nearest = dx * dx + dy * dy;
  }
  return best;
}

void TSingleView::SnapModeClick(const TGLMouseEvent& E) {
  if (E.Button == TMouseButton::mbRight) {
    model_.EndSnapMode();
    viewer_->unsetCursor();
  } else if (E.Button == TMouseButton::mbLeft) {
    TGLSnapMarker* marker = SnapMarkerAt(E.X, E.Y);
    if (model_.WaitingForPart())
      if (TGLMaterialProxyObject* part = PartAt(E.X, E.Y, 3)) {
        bool shown = false;
        for (TGLSnapMarker* m : model_.SnapMarkers()) shown = shown || m->Owner == part;
        if (!shown) model_.ShowSnapMarkers(*part);
      }
    // A point shown before the press and under it counts at once.
    if (marker && (!model_.SnapSource() || marker->Owner != model_.SnapSource()->Owner)) {
      if (model_.ChooseSnapMarker(*marker)) {
        UpdateUndoAction();
        RefreshPartsTree();
      }
    }
  }
  ViewChanged();
}

std::optional<TAffineVector> TSingleView::FindObjectSnap(const TAffineVector& PlanePoint) {
  TMyGLGraphic* g = model_.Graphic();
  snapArrow_->Visible = false;
  if (!g || camera_->SceneScale <= 0) return std::nullopt;
  // The floor point in the scene's axes; the radius a few pixels at any zoom.
  const TAffineVector v{PlanePoint[0], 0, -PlanePoint[1]};
  const float r = 0.02f * camera_->NearPlaneBias / camera_->SceneScale;
  TGLMaterialProxyObject* proxy = nullptr;
  TAffineVector s{9999999, 9999999, 9999999};
  FindSnapPoint(v, g, proxy, r, s, 0);  // the modeller draws on its plan, whatever the planner shows
  s[1] = 0;
  if (VectorDistance(s, v) >= r) return std::nullopt;
  snapArrow_->Point = s;
  snapArrow_->Segments = {v, s};
  snapArrow_->Visible = true;
  return TAffineVector{s[0], -s[2], 0};
}

TAffineVector TSingleView::InputPoint(const TGLMouseEvent& E) const {
  std::optional<TAffineVector> snapped;
  if (objectSnap_) snapped = const_cast<TSingleView*>(this)->FindObjectSnap(PlanePointAt(E.X, E.Y));
  TAffineVector p = snapped ? *snapped : ScreenToPlane(E.X, E.Y);
  if (addingBox_ || !(E.Shift & ssCtrl)) return p;
  const TAffineVector q = points_.empty() ? TAffineVector{0, 0, 0} : points_.back();
  if (std::abs(q[1] - p[1]) >= std::abs(q[0] - p[0])) p[0] = q[0];
  else p[1] = q[1];
  return p;
}

bool TSingleView::eventFilter(QObject* Watched, QEvent* Event) {
  const bool view = Watched == viewer_ || Watched == viewer_->focusProxy();
  if (Watched == viewer_ && Event->type() == QEvent::Resize) UpdateRulers();
  if (view && (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease))
    if (ViewerKey(*static_cast<QKeyEvent*>(Event), Event->type() == QEvent::KeyPress)) return true;
  return QDialog::eventFilter(Watched, Event);
}

void TSingleView::EnableHookedActions() {
  if (!inspector_ && Slots.CreateInspector) {
    inspector_ = Slots.CreateInspector(docks_[1]);
    if (inspector_) docks_[1]->layout()->addWidget(inspector_);
  }
  // the material chooser and the export formats come through the slots
  actions_.Refresh();
}

bool TSingleView::ExportGraphic(QString File, int Filter) {
  TGLBaseSceneObject* g = model_.Edited();
  if (!g || File.isEmpty()) return false;
  // A folder or a bare extension would write a hidden file without a name.
  if (File.endsWith('/') || QFileInfo(File).completeBaseName().isEmpty())
    throw Tqvo_exception(_("Bitte einen Dateinamen angeben."));
  if (QFileInfo(File).suffix().isEmpty()) File += Filter == 0 ? ".dxf" : ".3ds";
  // The graphic leaves the modeller as it stands there: at the origin,
  // unturned and unscaled; handles and edit colours stay out of the file.
  TGLMaterialProxyObject* selected = model_.SelectedPart();
  model_.ClearSelection();
  bool written = true;
  try {
    if (Filter == 0) written = Slots.ExportDXF(*g, File.toStdString());
    else Slots.Export3DS(*g, File.toStdString());
  } catch (...) {
    if (selected) model_.SelectPart(selected);
    throw;
  }
  if (selected) model_.SelectPart(selected);
  return written;
}

TAffineVector TSingleView::SnapToGrid(const TAffineVector& P) const {
  const auto snap = [](float V, float Step) { return Step > 0 ? std::nearbyint(V / Step) * Step : V; };
  TAffineVector s = P;
  s[0] = snap(P[0], grid_->XSamplingScale.Step);
  s[1] = snap(P[1], grid_->YSamplingScale.Step);
  if (camera_->CameraStyle != TGLCameraStyle::csOrthogonal) s[2] = snap(P[2], grid_->ZSamplingScale.Step);
  return s;
}

void TSingleView::AlignToGrid() {
  if (TGLMaterialProxyObject* part = model_.SelectedPart())
    model_.PlaceSelected(SnapToGrid(part->Position()), _("am Raster ausrichten"));
  UpdateUndoAction();
  viewer_->Invalidate();
}

void TSingleView::ChoosePartMaterial() {
  TGLMaterialProxyObject* part = model_.SelectedPart();
  if (!part || !Slots.ChooseMaterial) return;
  // The edit colour of a selected part must not be taken for its own.
  model_.ClearSelection();
  const std::optional<std::string> chosen = Slots.ChooseMaterial(part->UsedMaterialName());
  if (chosen) model_.SetPartMaterial(*part, *chosen);
  model_.SelectPart(part);
  Changed();
}

void TSingleView::ExportPartsDialog() {
  if (!Slots.ExportDXF || !Slots.Export3DS) return;
  const QStringList filters{"AutoCAD (dxf) (*.dxf)", "3D Studio (3ds) (*.3ds)"};
  int chosen = 0;
  QString f;
  if (ChooseSaveFile) {
    f = ChooseSaveFile(T("Bauteile exportieren"), filters, chosen);
  } else {
    const QString folder = qvoConfig ? QString::fromStdString(qvoConfig->ImportPfad()) : QString();
    QString selected = filters.front();
    f = QFileDialog::getSaveFileName(this, T("Bauteile exportieren"), folder, filters.join(";;"), &selected);
    chosen = std::max<int>(0, static_cast<int>(filters.indexOf(selected)));
  }
  ExportGraphic(f, chosen);
}

}  // namespace kelmoria
