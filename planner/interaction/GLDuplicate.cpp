/*
 * Implements the commands that copy the pick, put it on the grid or reset its rotation. The copy
 * is a clone under the same parent, shifted by the pick's own extent along one axis; both sets of
 * ids go to the host while the undo step is still open, and the copy is selected last. Grid
 * alignment records its undo item before it moves the pick. Without a pick each command returns
 * before it changes the scene.
 */
#include "GLDuplicate.h"

#include <cmath>
#include <memory>

#include "GLBase.h"
#include "GLInteractor.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "NachrichtenManager.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

namespace {
bool Bounds(const TGLBaseSceneObject& o, TAffineVector& a, TAffineVector& b) {
  if (auto* c = dynamic_cast<const TGLObjectContainer*>(&o)) {
    c->ContainerBounds(a, b);
    return true;
  }
  return o.LocalBounds(a, b);
}
}  // namespace

TGLBaseSceneObject* DuplicateObject(TGLInteractor& Interactor, int Direction) {
  TGLBaseSceneObject* pick = Interactor.Pick();
  if (!pick || !pick->Parent() || Direction < 0 || Direction > 5) return nullptr;
  // The selection frame is a child of the pick, so it has to go before the pick is cloned.
  Interactor.UnselectObject(nullptr);
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  Bounds(*pick, a, b);
  std::unique_ptr<TGLBaseSceneObject> clone = pick->Clone();  // fresh ids, below as well
  if (!clone) return nullptr;
  TGLBaseSceneObject* copy = pick->Parent()->AddChild(std::move(clone));
  // The extent along the axis, measured through the copy's own matrix, so
  // a turned or scaled object lands against its side.
  const int axis = Direction / 2;
  const bool negative = Direction == 0 || Direction == 3 || Direction == 5;
  TAffineVector far = a;
  far[axis] = b[axis];
  const TMatrix m = copy->AbsoluteMatrix();
  // The two points differ in one coordinate, so the difference is the box edge in world terms and
  // the translation cancels out. A box from -0.5 to 0.5 under a matrix that scales by 2 gives a
  // shift 2 long.
  TAffineVector shift = VectorSubtract(VectorTransform(far, m), VectorTransform(a, m));
  if (negative) shift = VectorScale(shift, -1);
  // Position is kept in the parent's frame while the shift is a world vector, so it is turned back
  // before it is added.
  const TMatrix toParent = MatrixInvert(copy->Parent()->AbsoluteMatrix());
  copy->SetPosition(VectorAdd(copy->Position(), VectorTransformDirection(shift, toParent)));
  TUndo* undo = Interactor.Scene.Undo;
  if (undo) {
    undo->BeginTransaction(_("Objekt duplizieren"));
    undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(copy));
  }
  // The host copies the document lines: the copy's ids, and those of the
  // source in the same order (a copy keeps no old id of its own).
  const TNachrichtenManager* host = Interactor.Scene.Messages;
  auto* made = dynamic_cast<TGLObjectContainer*>(copy);
  auto* source = dynamic_cast<TGLObjectContainer*>(pick);
  if (made && source && host && host->OnObjectsDuplicated) {
    std::vector<int> newIDs, oldIDs, ignored;
    TGLSceneManager::GetObjectIDs(*made, newIDs, ignored);
    TGLSceneManager::GetObjectIDs(*source, oldIDs, ignored);
    host->OnObjectsDuplicated(newIDs, oldIDs);
  }
  if (undo) undo->EndTransaction();
  // Selecting adds a frame to the copy, which is why it waits until the undo item and the ids are
  // taken.
  Interactor.SelectObject(copy, TMouseButton::mbLeft, 0, 0, 0);
  return copy;
}

TAffineVector SnapPointToGrid(const TGLInteractor& Interactor, const TAffineVector& P) {
  const TGLGrid* grid = Interactor.Scene.Grid;
  if (!grid) return P;
  const auto snap = [](float V, float Step) { return Step > 0 ? std::round(V / Step) * Step : V; };
  // ViewTag is 0 in the perspective view too, so the top view needs both tests.
  const bool ortho = Interactor.Orthogonal(), top = ortho && Interactor.ViewTag() == 0;
  TAffineVector s = P;
  if (!ortho || top) {
    s[0] = snap(P[0], grid->XSamplingScale.Step);
    s[1] = snap(P[1], grid->YSamplingScale.Step);
  }
  if (!top) s[2] = snap(P[2], grid->ZSamplingScale.Step);
  return s;
}

bool AlignPickToGrid(TGLInteractor& Interactor) {
  TGLBaseSceneObject* pick = Interactor.Pick();
  if (!pick) return false;
  TUndo* undo = Interactor.Scene.Undo;
  if (undo) {
    undo->BeginTransaction(_("am Raster ausrichten"));
    undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(pick, undo, true));
  }
  pick->SetPosition(SnapPointToGrid(Interactor, pick->Position()));
  if (undo) undo->EndTransaction();
  return true;
}

bool ResetPickRotation(TGLInteractor& Interactor) {
  TGLBaseSceneObject* pick = Interactor.Pick();
  if (!pick) return false;
  pick->ResetRotations();
  return true;
}

}  // namespace kelmoria
