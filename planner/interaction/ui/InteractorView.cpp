/*
 * Turns Qt input on the planner's viewer into calls on the interactor. Mouse and wheel events go
 * through callbacks set on the viewer, while keys are caught by an event filter on the widget with
 * the focus and translated by KeyOf. From there keys take two ways: keypad keys are collected in
 * held_ and acted on by the timer, the other known keys go straight to KeyDown and KeyUp. The
 * first held key starts clock and timer together, and the timer stops itself once the set is
 * empty.
 */
#include "InteractorView.h"

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "DlgStellhoehe.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"

namespace kelmoria {

using namespace gl;

namespace {
// A range test, so the keypad enumerators must stay together in TInteractorKey: one added between
// them would count as a held camera key.
bool IsKeypadMove(TInteractorKey k) { return k >= TInteractorKey::Keypad0 && k <= TInteractorKey::KeypadMinus; }

Qt::CursorShape ShapeOf(int Cursor) {
  switch (Cursor) {
    case icDraw: return Qt::CrossCursor;
    case icPan: return Qt::ClosedHandCursor;
    case icSnap: return Qt::PointingHandCursor;
    case icMove: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

TInteractorKey TInteractorView::KeyOf(int QtKey, bool Keypad) {
  using K = TInteractorKey;
  if (Keypad) {
    // Maps by offset, so Keypad0 to Keypad9 must be consecutive: Key_7 gives Keypad0 + 7.
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) return static_cast<K>(static_cast<int>(K::Keypad0) + (QtKey - Qt::Key_0));
    if (QtKey == Qt::Key_Plus) return K::KeypadPlus;
    if (QtKey == Qt::Key_Minus) return K::KeypadMinus;
    // Keypad keys without Num Lock arrive as moves of the cursor.
    switch (QtKey) {
      case Qt::Key_Insert: return K::Keypad0;
      case Qt::Key_End: return K::Keypad1;
      case Qt::Key_Down: return K::Keypad2;
      case Qt::Key_PageDown: return K::Keypad3;
      case Qt::Key_Left: return K::Keypad4;
      case Qt::Key_Clear: return K::Keypad5;
      case Qt::Key_Right: return K::Keypad6;
      case Qt::Key_Home: return K::Keypad7;
      case Qt::Key_Up: return K::Keypad8;
      case Qt::Key_PageUp: return K::Keypad9;
      // Leaves the inner switch only; a keypad key without a match, such as Enter, is then looked
      // up below and ends as Other.
      default: break;
    }
  }
  switch (QtKey) {
    case Qt::Key_Escape: return K::Escape;
    case Qt::Key_Tab: return K::Tab;
    case Qt::Key_Space: return K::Space;
    case Qt::Key_PageUp: return K::PageUp;
    case Qt::Key_PageDown: return K::PageDown;
    case Qt::Key_End: return K::End;
    case Qt::Key_Left: return K::Left;
    case Qt::Key_Right: return K::Right;
    case Qt::Key_Up: return K::Up;
    case Qt::Key_Down: return K::Down;
    default: return K::Other;
  }
}

TInteractorView::TInteractorView(TGLSceneManager& Scene, TGLSceneViewerWidget& Viewer, QObject* Parent)
    : QObject(Parent), viewer_(Viewer), keyTarget_(Viewer.focusProxy() ? Viewer.focusProxy() : &Viewer),
      interactor_(std::make_unique<TGLInteractor>(Scene)), cadencer_(new QTimer(this)) {
  TGLInteractor& i = *interactor_;
  // The callbacks hold a reference to the interactor, so they must not outlive it; the destructor
  // empties them.
  Viewer.OnMouseDown = [&i](const TGLMouseEvent& e) { i.MouseDown(e); };
  Viewer.OnMouseMove = [&i](const TGLMouseEvent& e) { i.MouseMove(e); };
  Viewer.OnMouseUp = [&i](const TGLMouseEvent& e) { i.MouseUp(e); };
  Viewer.OnMouseWheel = [&i](const TGLMouseEvent& e) { i.MouseWheel(e); };
  i.OnFocusViewer = [this] { keyTarget_->setFocus(Qt::MouseFocusReason); };
  i.OnCursor = [this](int c) { keyTarget_->setCursor(ShapeOf(c)); };
  i.OnAskDropHeight = [this](float& Height) { return AskDropHeight(viewer_.window(), Height); };
  keyTarget_->setFocusPolicy(Qt::StrongFocus);
  keyTarget_->installEventFilter(this);
  // As fast as the event loop allows with a short rest; the step is the
  // time measured, so the speed does not depend on the frame rate.
  cadencer_->setInterval(3);
  connect(cadencer_, &QTimer::timeout, this, [this] { Tick(); });
}

// The viewer must still exist here, since the filter and the callbacks are taken off it. This body
// runs before interactor_ is destroyed, so no mouse event can reach a dead interactor.
TInteractorView::~TInteractorView() {
  keyTarget_->removeEventFilter(this);
  viewer_.OnMouseDown = viewer_.OnMouseMove = viewer_.OnMouseUp = viewer_.OnMouseWheel = nullptr;
}

void TInteractorView::Tick() {
  // Losing the focus lets go of every key (see the event filter).
  if (held_.empty()) {
    cadencer_->stop();
    return;
  }
  // A reading of 0 ms counts as 1 ms and a stall of 400 ms as 50 ms, so the camera does not leap
  // after a pause.
  const float dt = std::clamp(static_cast<float>(clock_.restart()) / 1000.0f, 0.001f, 0.05f);
  interactor_->CadencerProgress(dt, held_);
}

bool TInteractorView::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != keyTarget_) return false;
  if (Event->type() == QEvent::FocusOut) {
    // The key releases will go to whichever widget has the focus next, so without this the keys
    // would count as held and the camera would keep moving.
    held_.clear();
    interactor_->SetKeypadLook(false);
    cadencer_->stop();
    return false;
  }
  if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease) return false;
  auto* e = static_cast<QKeyEvent*>(Event);
  const TInteractorKey key = KeyOf(e->key(), e->modifiers() & Qt::KeypadModifier);
  if (key == TInteractorKey::Other) return false;
  if (Event->type() == QEvent::KeyRelease) {
    // Auto-repeat sends releases while the key is still down; acting on them would drop a held key
    // or call KeyUp too early.
    if (e->isAutoRepeat()) return IsKeypadMove(key);
    if (IsKeypadMove(key)) {
      held_.erase(key);
      if (key == TInteractorKey::Keypad0) interactor_->SetKeypadLook(false);
      return true;
    }
    interactor_->KeyUp(key);
    return false;
  }
  if (IsKeypadMove(key)) {
    // Only the first key starts the clock; a second one joining must not cut short the step being
    // measured. Repeated presses change nothing, as held_ is a set.
    if (held_.empty()) {
      clock_.start();
      cadencer_->start();
    }
    held_.insert(key);
    if (key == TInteractorKey::Keypad0) interactor_->SetKeypadLook(true);
    return true;
  }
  int shift = 0;
  if (e->modifiers() & Qt::ShiftModifier) shift |= ssShift;
  if (e->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
  // Escape ends what the view does; it never travels on to close the
  // window or dialog the planner sits in.
  return interactor_->KeyDown(key, shift) || key == TInteractorKey::Escape;
}

}  // namespace kelmoria
