// The modeller view's handle drags (move, turn, scale), the camera moves
// of the middle button, the space bar, the wheel and the keypad, and Esc,
// which puts a dragged part back.
#include "DlgSingleView.h"

#include <QCursor>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "GLSceneViewerWidget.h"
#include "FloorRuler.h"
#include "Picking.h"
#include "ViewMath.h"

namespace kelmoria {

using namespace gl;

// Picks in a box one pixel wider than the mouse point on each side. What the ray hits is a child
// of the handle, so the operation is looked up on the hit's parent; other hits are passed over
// rather than ending the search.
TGLPickOperation* TSingleView::HandleAt(int X, int Y) const {
  if (model_.Handles().empty()) return nullptr;
  const TViewMatrices view = CameraMatrices(*camera_, std::max(1, viewer_->Width()), std::max(1, viewer_->Height()));
  for (const TPickHit& h : PickObjects(const_cast<TGLScene&>(scene_), view, X - 1, Y - 1, X + 1, Y + 1, 64))
    if (auto* op = dynamic_cast<TGLPickOperation*>(h.Object->Parent()); op && !op->OpType.empty()) return op;
  return nullptr;
}

// The result is only good for comparing with the last one from the same handle: pixels on one axis
// for a move, a scene point otherwise. The zero vector stands for "no drag", which ViewerMouseMove
// tests by its length.
TAffineVector TSingleView::HandleDragPoint(int X, int Y) const {
  TGLMaterialProxyObject* part = model_.SelectedPart();
  TGLPickOperation* handle = model_.ActiveHandle();
  if (!part || !handle) return {0, 0, 0};
  // Six characters with this prefix leave exactly one for the axis: "Move_Y" gives 'Y' - 'X' = 1.
  if (handle->OpType.size() == 6 && handle->OpType.rfind("Move_", 0) == 0) {
    // The pixel row from the bottom, on the arrow's axis: a move follows
    // the vertical mouse motion whatever the axis.
    TAffineVector v{0, 0, 0};
    // Counted from the bottom so that moving the mouse up raises the value: in a view 600 high,
    // row 200 gives 400.
    v[static_cast<std::size_t>(handle->OpType[5] - 'X')] = static_cast<float>(viewer_->Height() - Y);
    return v;
  }
  // Elsewhere only whether there is a value counts: the ray's point at
  // the part's height.
  const TPixelRay ray = RayAtPixel(CameraMatrices(*camera_, std::max(1, viewer_->Width()), std::max(1, viewer_->Height())),
                                   static_cast<float>(X), static_cast<float>(Y));
  const float height = part->AbsolutePosition()[1];
  // A ray this close to horizontal has no usable crossing with the part's height, and the division
  // below would blow up.
  if (std::abs(ray.Direction[1]) < 1e-6f) return ray.Origin;
  // Solves origin + t * direction = height: from 5 down at -0.5 to height 1, t is 8.
  const float t = (height - ray.Origin[1]) / ray.Direction[1];
  return VectorAdd(ray.Origin, VectorScale(ray.Direction, t));
}

// An active handle takes the whole move and returns, so the camera never turns during a handle
// drag. The anchor and dragValue_ are renewed as the mouse goes, which makes the amounts handed to
// the model steps since the last event, not totals since the press.
void TSingleView::ViewerMouseMove(const TGLMouseEvent& E) {
  TGLCamera& cam = *camera_;
  if (topRuler_->isVisible()) {
    topRuler_->SetHairLine(E.X);
    leftRuler_->SetHairLine(E.Y);
  }
  if (model_.ActiveHandle()) {
    if (!(E.Shift & ssLeft)) return;
    const TAffineVector value = HandleDragPoint(E.X, E.Y);
    TGLPickOperation& h = *model_.ActiveHandle();
    if (model_.SelectedPart() && VectorLength(dragValue_) > 0) {
      if (h.OpType == "Scale") {
        // Up and right both enlarge: 10 pixels up and 5 to the right make 15, a factor of 1.15 on
        // top of the earlier ones.
        const int m = (dragAnchor_.y() - E.Y) + (E.X - dragAnchor_.x());
        model_.DragScale(1 + static_cast<float>(m) / 100);
        dragAnchor_ = {E.X, E.Y};
      } else if (h.OpType.rfind("Rot_", 0) == 0) {
        // The anchor stays put until the model reports a turn, so small motions add up instead of
        // being lost.
        if (model_.DragRotate(dragAnchor_.y() - E.Y, planner_.RotAngle)) dragAnchor_ = {E.X, E.Y};
      } else if (h.OpType.size() == 6) {
        const std::size_t a = static_cast<std::size_t>(h.OpType[5] - 'X');
        const float steps[3] = {grid_->XSamplingScale.Step, grid_->YSamplingScale.Step, grid_->ZSamplingScale.Step};
        // 64 pixels of vertical motion make one unit: 32 pixels up pass 0.5. The grid step is that
        // of the moved axis.
        model_.DragMove((value[a] - dragValue_[a]) / 64, Action("RasterFang")->isChecked(), steps[a < 3 ? a : 0]);
      }
    }
    dragValue_ = value;
    ViewChanged();
    return;
  }
  if (objectSnap_ && !addKind_.empty()) {
    // Called for its side effect: it shows or hides the snap arrow; the point itself is not needed
    // before a click.
    FindObjectSnap(PlanePointAt(E.X, E.Y));
    viewer_->Invalidate();
  }
  // mouseLook_ is set while the space bar is held and makes a plain move act like the middle
  // button.
  if ((E.Shift & ssMiddle) || mouseLook_) {
    // The signs differ on purpose of the axes: 10 pixels to the right give dx = -10, 10 pixels
    // down give dy = 10.
    const int dx = dragAnchor_.x() - E.X, dy = E.Y - dragAnchor_.y();
    if (cam.CameraStyle == TGLCameraStyle::csOrthogonal) {
      viewer_->setCursor(Qt::ClosedHandCursor);
      // The slide per pixel shrinks as the scale grows: at scale 0.5 a pixel is 0.002, so 20
      // pixels slide 0.04. The lower bound keeps a zero scale from dividing.
      const float per = 0.001f / std::max(cam.SceneScale, 1e-6f);
      CameraSlide(cam, static_cast<float>(dx) * per);
      CameraLift(cam, static_cast<float>(dy) * per);
    } else if (!beforeFirstFrame_) {
      CameraMoveAroundTarget(cam, static_cast<float>(-dy), static_cast<float>(dx));
    }
    // Renewed even when beforeFirstFrame_ held the camera still, or the skipped motion would come
    // later as one jump.
    dragAnchor_ = {E.X, E.Y};
    ViewChanged();
  }
}

void TSingleView::ViewerMouseUp(const TGLMouseEvent&) {
  if (model_.ActiveHandle()) {
    model_.EndHandleDrag();
    UpdateUndoAction();
  }
  if (addKind_.empty()) viewer_->unsetCursor();
  ViewChanged();
}

void TSingleView::ViewerMouseWheel(const TGLMouseEvent& E) {
  TGLCamera& cam = *camera_;
  if (cam.CameraStyle == TGLCameraStyle::csOrthogonal) {
    const float bias = cam.NearPlaneBias;
    // A delta of 120 enlarges by 8 percent. The limits grow with NearPlaneBias, so the range of
    // zoom stays the same relative to it.
    cam.SceneScale = std::clamp(cam.SceneScale + cam.SceneScale * static_cast<float>(E.WheelDelta) / 1500, 0.005f * bias,
                                15.0f * bias);
  } else if (E.WheelDelta != 0) {
    CameraAdjustDistance(cam, E.WheelDelta < 0 ? 1.05f : 0.95f);
  }
  ViewChanged();
}

void TSingleView::UpdateRulers() {
  const bool shown = tab_ == 0 && Action("ShowRuler")->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(topRuler_), static_cast<QWidget*>(leftRuler_), rulerCorner_}) w->setVisible(shown);
  if (!shown) return;
  const TViewMatrices view = CameraMatrices(*camera_, std::max(1, viewer_->Width()), std::max(1, viewer_->Height()));
  const TAffineVector origin = root_->AbsolutePosition();
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The distance between the origin and a point one unit along X gives the pixels per unit. If
  // either cannot be projected, the rulers keep their last view.
  if (!PixelOfWorld(view, origin, x0, y0) || !PixelOfWorld(view, VectorAdd(origin, XVector), x1, y1)) return;
  // pixels of 100 units (1 m, or 2.54 m in inch mode) over 100
  const int scale = static_cast<int>(std::lround((inch_ ? 254.0f : 100.0f) * (x1 - x0) / 100));
  topRuler_->SetView(static_cast<int>(std::lround(x0)), scale);
  // The left ruler reuses the scale measured along X, so it relies on a view that shows both axes
  // equally large.
  leftRuler_->SetView(static_cast<int>(std::lround(y0)), scale);
}

// Anything that alters the camera, the selection or a part ends here: the handles are updated from
// the camera and the rulers from its projection, so both go stale without this call.
void TSingleView::ViewChanged() {
  SyncInspector();
  UpdateRulers();
  model_.UpdateHandles(*camera_);
  viewer_->Invalidate();
}

void TSingleView::CancelDrag() {
  if (!model_.SelectedPart()) return;
  model_.CancelDrag();
  RefreshPartsTree();
  UpdateUndoAction();
  ViewChanged();
}

// True means the key is used up, and eventFilter then keeps it from the dialog. Keypad keys only
// enter or leave heldKeypad_; KeypadTick does the moving.
bool TSingleView::ViewerKey(QKeyEvent& Key, bool Press) {
  const int k = Key.key();
  const bool keypad = (Key.modifiers() & Qt::KeypadModifier) &&
                      ((k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Plus || k == Qt::Key_Minus);
  if (keypad) {
    if (!Press) {
      // A held key may send repeated releases as well; taking those for real would interrupt the
      // motion.
      if (!Key.isAutoRepeat()) heldKeypad_.erase(k);
      return true;
    }
    if (heldKeypad_.empty()) {
      // Started with the first key, so the first tick measures from this press and not from an
      // earlier motion.
      keypadClock_.start();
      keypadTimer_->start();
    }
    heldKeypad_.insert(k);
    return true;
  }
  if (k == Qt::Key_Space) {
    if (Key.isAutoRepeat()) return true;
    mouseLook_ = Press;
    if (Press) {
      // No mouse press has set the anchor here; an old one would make the view jump at the first
      // move.
      dragAnchor_ = viewer_->mapFromGlobal(QCursor::pos());
    } else if (addKind_.empty()) {
      viewer_->unsetCursor();
    }
    return true;
  }
  if (!Press) return false;
  if (k == Qt::Key_Escape) {
    // Esc belongs to the view: it puts a dragged part back and never
    // closes the window.
    CancelDrag();
    return true;
  }
  if (!model_.SelectedPart()) return false;
  // metres, whatever the inch setting
  const float step = Key.modifiers() & Qt::ShiftModifier ? 0.01f : 0.001f;
  float dx = 0, dy = 0;
  switch (k) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = step; break;
    case Qt::Key_Down: dy = -step; break;
    default: return false;
  }
  model_.NudgeSelected(dx, dy);
  UpdateUndoAction();
  ViewChanged();
  return true;
}

void TSingleView::KeypadTick() {
  // Once the focus is gone the releases may go elsewhere, so the held keys are dropped rather than
  // left moving the camera.
  if (heldKeypad_.empty() || !(viewer_->hasFocus() || (viewer_->focusProxy() && viewer_->focusProxy()->hasFocus()))) {
    heldKeypad_.clear();
    keypadTimer_->stop();
    return;
  }
  // The motion follows elapsed time, not the number of ticks. A stall of 300 ms counts as 50 ms,
  // which avoids a leap.
  const float dt = std::clamp(static_cast<float>(keypadClock_.restart()) / 1000.0f, 0.001f, 0.05f);
  TGLCamera& cam = *camera_;
  const auto held = [this](int K) { return heldKeypad_.count(K) > 0; };
  if (cam.CameraStyle == TGLCameraStyle::csOrthogonal) {
    // As fast as dragging 125 pixels a second at any zoom: dt / 8 against 0.001 per pixel, both
    // divided by the scale.
    const float d = dt / 8 / std::max(cam.SceneScale, 1e-6f);
    if (held(Qt::Key_4)) CameraSlide(cam, -d);
    if (held(Qt::Key_6)) CameraSlide(cam, d);
    if (held(Qt::Key_8)) CameraLift(cam, d);
    if (held(Qt::Key_2)) CameraLift(cam, -d);
    if (held(Qt::Key_Plus)) cam.SceneScale = std::min(cam.SceneScale * (1 + 2 * dt), 15.0f);
    if (held(Qt::Key_Minus)) cam.SceneScale = std::max(cam.SceneScale * (1 - 2 * dt), 0.005f);
  } else {
    if (held(Qt::Key_Plus)) {
      // With a target the distance shrinks by a share of itself; without one the camera travels 8
      // units a second.
      if (cam.TargetObject) CameraAdjustDistance(cam, 1 - dt);
      else CameraMoveForward(cam, 8 * dt);
    }
    if (held(Qt::Key_Minus)) {
      if (cam.TargetObject) CameraAdjustDistance(cam, 1 + dt);
      else CameraMoveForward(cam, -8 * dt);
    }
  }
  ViewChanged();
}

}  // namespace kelmoria
