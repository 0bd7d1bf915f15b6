/*
 * Turns mouse, wheel, key and timer input of the scene's viewer into selection, drags, snapping,
 * drawing and camera moves. A press goes to the armed tool, or is tested against handles and then
 * objects; moves work on the difference from a remembered mouse or drag point; the release applies
 * a snap, closes the undo step and clears the drag state. Most steps act on pick_, while selected_
 * and group_ hold what is framed and manipulatorMode_ decides which handles show. The scene calls
 * back through slots that the constructor fills and the destructor empties, so the scene must
 * outlive this object.
 */
#include "GLInteractor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"
#include "GLPickMarkers.h"
#include "GLRoom.h"
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "GLText.h"
#include "GLWall.h"
#include "MyGLGraphic.h"
#include "Picking.h"
#include "RoomSearch.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

namespace {
// Marks the frame that ShowSelectionBox adds as a child, so that SelectionBox can tell it from
// other line objects of the same parent.
constexpr int kSelectionBoxTag = 201;
// Pixels the mouse must exceed in x or y before the pick starts to move: 10 does not start a drag,
// 11 does. It keeps a slightly shaky click from shifting the object.
constexpr int kDragThreshold = 10;

bool IsGroupContainer(const TGLBaseSceneObject* o) {
  auto* c = dynamic_cast<const TGLObjectContainer*>(o);
  return c && c->IsGroup;
}

template <class T>
T* AncestorOf(TGLBaseSceneObject* o) {
  // The search starts at the parent, so the object itself is not returned even if it has the
  // wanted type. Null in gives null out.
  for (TGLBaseSceneObject* p = o ? o->Parent() : nullptr; p; p = p->Parent())
    if (auto* t = dynamic_cast<T*>(p)) return t;
  return nullptr;
}

// A container reports its bounds and true in every case; other objects can return false, and a and
// b must not be relied on then.
bool OwnBounds(const TGLBaseSceneObject& o, TAffineVector& a, TAffineVector& b) {
  if (auto* c = dynamic_cast<const TGLObjectContainer*>(&o)) {
    c->ContainerBounds(a, b);
    return true;
  }
  return SubtreeBounds(o, &o, a, b);
}

// A step of zero or less switches the rounding off and also keeps the division from failing. With
// step 0.25 the value 0.37 becomes 0.25.
float RoundTo(float v, float step) { return step > 0 ? std::round(v / step) * step : v; }

// The steady clock does not jump when the system time is changed, so click durations stay correct.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The visible part of a handle: its first child.
TGLCustomSceneObject* HandleBody(TGLBaseSceneObject& h) {
  return h.Count() > 0 ? dynamic_cast<TGLCustomSceneObject*>(h.Children(0)) : nullptr;
}
}  // namespace

// The slots are lambdas that hold this, so they are valid only while the interactor lives. A slot
// added here also needs its entry in the destructor's list, or the scene would later call into a
// destroyed object.
TGLInteractor::TGLInteractor(TGLSceneManager& S) : Scene(S) {
  camTarget_ = static_cast<TGLDummyCube*>(Scene.Objects().AddChild(std::make_unique<TGLDummyCube>()));
  camTarget_->Name = "CamTarget";
  camTarget_->CubeSize = 0.001f;
  camTarget_->SetPitchAngle(180);
  snapMarker_ = Scene.Objects().AddNewChild<TGLSnapMarker>();
  snapMarker_->Name = "SnapMarker";
  snapMarker_->Visible = false;
  snapMarker_->Colour = {1, 0, 1, 1};

  TSceneSlots& s = Scene.Slots;
  s.SelectedObjects = [this] { return selected_; };
  s.ClearSelection = [this] { UnselectObject(nullptr); };
  // The last mouse position is passed on because SelectObject starts a drag from it; another
  // position would make the object jump on the next move.
  s.SelectObject = [this](TGLBaseSceneObject* o) { SelectObject(o, TMouseButton::mbLeft, 0, lastMouseX_, lastMouseY_); };
  s.UnselectObject = [this](TGLBaseSceneObject* o) { UnselectObject(o); };
  s.GroupedObjects = [this] { return group_; };
  // This drops the pointer only. The group is neither dissolved nor removed, which is left to the
  // caller.
  s.ForgetGroupedObjects = [this] { group_ = nullptr; };
  s.ClearGroupSelectionBoxes = [this] { ClearGroupSelectionBoxes(); };
  s.SetObjectLoaded = [this](TGLBaseSceneObject* o) { ObjectLoaded = o; };
  s.SetAutoFangObject = [this](TGLBaseSceneObject* o, const TAffineVector& p) { SetAutoFangObject(o, p); };
  s.SetDragOpensUndoStep = [this](bool On) { DragUndoAllowed = On; };
  s.StartDrawing = [this](const std::string& Type, TDrawingMode Mode) {
    NewPrimitiveType = Type;
    AddWithBox = Mode == TDrawingMode::Box;
    AddWithLines = Mode == TDrawingMode::Lines;
    AddDimension = Mode == TDrawingMode::Dimension;
    firstPointSet_ = false;
    SetCursor(icDraw);
  };
  s.Pick = [this] { return pick_; };
  s.TakeDimension = [this]() -> TGLDimension* {
    // The pointer is copied first because ReleaseDimension clears the member while it restores the
    // line's colour. The loop then returns the line only if it is still a child of the scene's
    // dimensions, so a line that has gone gives null.
    TGLDimensionLine* d = pickedDimension_;
    ReleaseDimension();
    for (int i = 0; d && Scene.Dimensions && i < Scene.Dimensions->Count(); ++i)
      if (Scene.Dimensions->Children(i) == d) return d;
    return nullptr;
  };
  // An open group is reported by its members, not as one object. Without a group the selected
  // objects that are containers are returned, and other kinds are left out.
  Scene.OnGetSelection = [this] {
    std::vector<TGLObjectContainer*> r;
    if (group_) {
      for (int i = 0; i < group_->Count(); ++i)
        if (auto* c = dynamic_cast<TGLObjectContainer*>(group_->Children(i))) r.push_back(c);
    } else {
      for (auto* o : selected_)
        if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) r.push_back(c);
    }
    return r;
  };
  // The climb makes a part inside a selected group count as selected. The const_cast is needed
  // because IsSelected takes a plain pointer, though it changes nothing.
  s.IsObjectSelected = [this](const TGLObjectContainer& c) { return IsSelected(const_cast<TGLObjectContainer*>(&c), true); };
}

namespace {
template <class... M>
void ResetSlots(TSceneSlots& S, M TSceneSlots::*... Members) {
  ((S.*Members = nullptr), ...);
}
}  // namespace

TGLInteractor::~TGLInteractor() {
  using P = TSceneSlots;
  ResetSlots(Scene.Slots, &P::SelectedObjects, &P::ClearSelection, &P::SelectObject, &P::UnselectObject, &P::GroupedObjects,
             &P::ForgetGroupedObjects, &P::ClearGroupSelectionBoxes, &P::SetObjectLoaded, &P::SetAutoFangObject,
             &P::SetDragOpensUndoStep, &P::StartDrawing, &P::Pick, &P::TakeDimension, &P::IsObjectSelected);
  Scene.OnGetSelection = nullptr;
}

// ---------------------------------------------------------------- view

TGLCamera* TGLInteractor::Camera() const { return Scene.Viewer() ? Scene.Viewer()->Camera() : nullptr; }

TViewMatrices TGLInteractor::View() const {
  // Default matrices stand in when there is no viewer or camera, so callers need no null test
  // before they use the result.
  TGLSceneViewer* v = Scene.Viewer();
  if (!v || !v->Camera()) return {};
  return CameraMatrices(*v->Camera(), v->Width(), v->Height());
}

// The result lies within 0 to 4, so a camera tag of 7 reads as 4. The perspective view also gives
// 0, the number of the top view; code that means the plan alone must ask Orthogonal() as well.
int TGLInteractor::ViewTag() const {
  TGLCamera* c = Camera();
  return c && IsOrthogonal(*c) ? std::clamp(c->Tag, 0, 4) : 0;
}

bool TGLInteractor::Orthogonal() const {
  TGLCamera* c = Camera();
  return c && IsOrthogonal(*c);
}

TAffineVector TGLInteractor::ScreenToPlane(int X, int Y, bool Force) const {
  // Without Force the point is worked out only while one of these tools is on. The zero vector
  // returned otherwise is also a possible point, so a caller cannot tell the two apart and should
  // pass Force when it needs a real position.
  if (!Force && !ObjektFang && !autoFangActive_ && !AddWithBox && !AddWithLines && !BoxZoom && !MouseFang) return {0, 0, 0};
  if (!Orthogonal()) return {0, 0, 0};
  return PlanPointAtPixel(View(), ViewTag(), static_cast<float>(X), static_cast<float>(Y));
}

// Gives just the coordinates a drag may change in the current view: x and y in the top view, the
// height in the others. A plan point (3, 2, 1.2) seen from the front becomes (0, 0, 1.2), so
// adding a difference of two such points cannot shift the object in depth.
TAffineVector TGLInteractor::ScreenToDragPoint(int X, int Y) const {
  if (!pick_ && !ObjektFang && !ObjectLoaded) return {0, 0, 0};
  if (!Orthogonal()) return {0, 0, 0};
  const TAffineVector p = PlanPointAtPixel(View(), ViewTag(), static_cast<float>(X), static_cast<float>(Y));
  return ViewTag() == 0 ? TAffineVector{p[0], p[1], 0} : TAffineVector{0, 0, p[2]};
}

void TGLInteractor::Refresh() {
  Scene.UpdateStatusBar();
  if (OnSelectionChanged) OnSelectionChanged();
  ViewChanged();
}

// Handles live in two places: the perspective move arrows under moveHolder_, the others under the
// frame of the pick. A holder that does not exist is passed over.
std::vector<TGLPickOperation*> TGLInteractor::Handles() const {
  std::vector<TGLPickOperation*> r;
  for (TGLBaseSceneObject* holder : {static_cast<TGLBaseSceneObject*>(moveHolder_),
                                     static_cast<TGLBaseSceneObject*>(pick_ ? SelectionBox(*pick_) : nullptr)}) {
    if (!holder) continue;
    for (int i = 0; i < holder->Count(); ++i)
      if (auto* h = dynamic_cast<TGLPickOperation*>(holder->Children(i))) r.push_back(h);
  }
  return r;
}

void TGLInteractor::FreeMoveHandles() {
  if (!moveHolder_) return;
  // The active handle is dropped before its holder is removed, since it would otherwise point to
  // an object that is no longer in the scene.
  if (activeHandle_ && activeHandle_->Parent() == moveHolder_) activeHandle_ = nullptr;
  if (moveHolder_->Parent()) moveHolder_->Parent()->Remove(moveHolder_);
  moveHolder_ = nullptr;
}

// Handles are sized from the camera, so this has to run after a change of the camera or of the
// pick, not just a repaint.
void TGLInteractor::ViewChanged() {
  if (moveHolder_) moveHolder_->UpdateCorners();
  if (TGLCamera* c = Camera())
    for (TGLPickOperation* h : Handles()) h->UpdateScale(*c);
  if (Scene.Viewer()) Scene.Viewer()->Invalidate();
}

// Rotate handles on the top face's corners and the centre (top view, mode
// 1); scale handles on the eight corners, each working about the opposite
// one, and the centre (top view mode 2, the other views' mode 1).
void TGLInteractor::AddHandles(TGLBaseSceneObject& Obj, TGLLines& Box, const std::array<TAffineVector, 8>& c) {
  FreeMoveHandles();
  // Mode 0 means a frame without handles. Objects other than the pick get none either, because the
  // drag code moves pick_ whatever the handle belongs to.
  if (manipulatorMode_ == 0 || &Obj != pick_) return;
  // In the perspective view mode 1 gives move arrows and mode 2 turn arrows. Mode 3 passes on to
  // the scale cubes below.
  if (!Orthogonal() && manipulatorMode_ <= 2) {
    // Arrows along the parent's axes (move, at two opposite corners) or
    // the object's own (turn, at the centre): red x, green y, blue z.
    const auto arrow = [&](TGLBaseSceneObject& Holder, const TAffineVector& At, const TAffineVector& Axis, const char* Op,
                           float Length) {
      auto* h = Holder.AddNewChild<TGLPickOperation>();
      h->OpType = Op;
      // A handle is its own reference at first, so the point under it stays in place during a
      // drag. Only the corner scale handles get another reference later.
      h->RefObject = h;
      h->SetPosition(At);
      h->SetDirection(Axis);
      // The handle has no size until UpdateScale fits it to the camera; without the ViewChanged
      // call that follows it would stay invisible.
      h->SetScale({0, 0, 0});
      auto* body = h->AddNewChild<TGLCube>();
      body->CubeWidth = body->CubeHeight = 0.8f;  // a few pixels wide: easy to grab
      body->CubeDepth = Length;
      body->SetPosition(0, 0, Length / 2);
      body->Material.FrontProperties.Diffuse = {Axis[0], Axis[1], Axis[2], 1};
      return h;
    };
    // Both tables run in the order z, x, y and are read with the same index. DragHandle3D takes
    // the operation and the axis from these names, so their spelling and length are part of the
    // contract.
    const TAffineVector axes[3] = {ZVector, XVector, YVector};
    const char* names[2][3] = {{"Move_Z", "Move_X", "Move_Y"}, {"Rot_Z", "Rot_X", "Rot_Y"}};
    if (manipulatorMode_ == 1 && Obj.Parent()) {
      // In the frame of the object's parent, but not among the placed
      // objects (they are counted, saved and searched).
      moveHolder_ = Scene.Objects().AddNewChild<TGLPickOperationDummy>();
      moveHolder_->SetLocalMatrix(Obj.Parent()->AbsoluteMatrix());
      moveHolder_->OpObject = &Obj;
      // Corners 0 and 6 are diagonally opposite, as the table further down also has it. They are
      // given in the object's own frame.
      moveHolder_->Corner1 = {c[0][0], c[0][1], c[0][2], 1};
      moveHolder_->Corner2 = {c[6][0], c[6][1], c[6][2], 1};
      // Six arrows in two runs of z, x, y, all created at the origin. UpdateCorners is called once
      // the corners, the object and the arrows are in place.
      for (int corner = 0; corner < 2; ++corner)
        for (int a = 0; a < 3; ++a) arrow(*moveHolder_, {0, 0, 0}, axes[a], names[0][a], 8);
      moveHolder_->UpdateCorners();
    } else {
      const TAffineVector m = VectorScale(VectorAdd(c[0], c[6]), 0.5f);
      // The turn arrows are children of the frame, so they follow the object's rotation and
      // disappear together with the frame.
      for (int a = 0; a < 3; ++a) arrow(Box, m, axes[a], names[1][a], 13)->OpObject = &Obj;
    }
    ViewChanged();
    return;
  }
  const bool top = ViewTag() == 0 && Orthogonal();
  const bool rotate = top && manipulatorMode_ == 1;
  // The perspective view gets here in mode 3 only, which is why it needs no further test of the
  // mode.
  const bool scale = !Orthogonal() || (top && manipulatorMode_ == 2) || (!top && manipulatorMode_ == 1);
  if (!rotate && !scale) return;
  const TAffineVector m = VectorScale(VectorAdd(c[0], c[6]), 0.5f);
  const auto add = [&](const TAffineVector& at, const char* op) {
    auto* h = Box.AddNewChild<TGLPickOperation>();
    h->OpType = op;
    h->OpObject = &Obj;
    h->RefObject = h;
    h->SetPosition(at);
    h->SetScale({0, 0, 0});
    TGLCustomSceneObject* body = nullptr;
    if (rotate) {
      auto* sphere = h->AddNewChild<TGLSphere>();
      // About eight pixels across at any zoom (the handle's own scale).
      sphere->Radius = 1.6f;
      sphere->Material.FrontProperties.Diffuse = {0.6f, 0, 0, 1};
      body = sphere;
    } else {
      auto* cube = h->AddNewChild<TGLCube>();
      cube->CubeWidth = cube->CubeHeight = cube->CubeDepth = 2.5f;
      cube->Tag = 1;
      cube->Material.FrontProperties.Diffuse = {0, 0, 0.8f, 1};
      body = cube;
    }
    (void)body;
    if (TGLCamera* cam = Camera()) h->UpdateScale(*cam);
    return h;
  };
  if (rotate) {
    for (const TAffineVector& at : {m, c[0], c[1], c[4], c[5]}) add(at, "Rotate");
    return;
  }
  add(m, "Scale");
  TGLPickOperation* corner[8];
  for (std::size_t i = 0; i < 8; ++i) corner[i] = add(c[i], "Scale");
  // Each corner is paired with the one across the box: 0 with 6, 1 with 7, 2 with 4, 3 with 5. The
  // references are set in a second loop because all eight handles must exist first. The centre
  // handle keeps itself as reference, so it scales about the middle.
  static constexpr int opposite[8] = {6, 7, 4, 5, 2, 3, 0, 1};
  for (std::size_t i = 0; i < 8; ++i) corner[i]->RefObject = corner[static_cast<std::size_t>(opposite[i])];
}

// ------------------------------------------------------------ selection

TGLLines* TGLInteractor::SelectionBox(const TGLBaseSceneObject& Obj) {
  for (int i = 0; i < Obj.Count(); ++i)
    if (auto* l = dynamic_cast<TGLLines*>(Obj.Children(i)); l && l->Tag == kSelectionBoxTag) return l;
  return nullptr;
}

void TGLInteractor::ShowSelectionBox(TGLBaseSceneObject& Obj, bool Member) {
  // The old frame goes first, so that an object never carries two and its old frame cannot enter
  // the bounds measured next.
  RemoveSelectionBox(Obj);
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  OwnBounds(Obj, a, b);
  const bool light = dynamic_cast<TGLLight*>(&Obj) != nullptr;
  // A light is framed at a quarter of its bounds: -0.4 to 0.4 becomes -0.1 to 0.1.
  if (light)
    for (std::size_t i = 0; i < 3; ++i) a[i] /= 4, b[i] /= 4;
  // A hair outside the faces, so that the filled plan and the body do not
  // cover the frame where it lies on them.
  for (std::size_t i = 0; i < 3; ++i) {
    // Half a percent of the extent plus a fixed 0.002, so that a flat box with no extent also gets
    // a gap. A side 2 long grows by 0.012 at each end.
    const float m = (b[i] - a[i]) * 0.005f + 0.002f;
    a[i] -= m, b[i] += m;
  }
  auto box = std::make_unique<TGLLines>();
  box->Name = "SelectionBox";
  box->Tag = kSelectionBoxTag;
  box->LineWidth = 2;
  box->NodesAspect = TLineNodesAspect::lnaInvisible;
  // In segment mode the nodes are taken in pairs, so the edges need not form one continuous line.
  box->SplineMode = TLineSplineMode::lsmSegments;
  box->LineColor = Member ? TVector{0, 0, 1, 1} : TVector{1, 0, 0, 1};
  const auto c = BoxCorners(a, b);
  for (int e : kBoxEdges) box->AddNode(c[static_cast<std::size_t>(e)]);
  // Inserting at index 0 shifts the other children by one while the object is selected. Code that
  // reaches children by index has to allow for that. A light gets its frame at the end and keeps
  // its indices.
  TGLLines* frame = static_cast<TGLLines*>(light ? Obj.AddChild(std::move(box)) : Obj.InsertChild(0, std::move(box)));
  // Group members and objects collected during a multiple selection get a plain frame. Handles
  // appear only for a single selection made without Shift, or once group adding has ended.
  if (!Member && !groupAddMode_) AddHandles(Obj, *frame, c);
}

void TGLInteractor::RemoveSelectionBox(TGLBaseSceneObject& Obj) {
  if (TGLLines* l = SelectionBox(Obj)) Obj.Remove(l);
}

// Takes off the frames and the edit material and empties the list. pick_ and group_ are left
// alone, so callers have to set them to match.
void TGLInteractor::ClearSelection() {
  for (auto* o : selected_) {
    if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) c->SetEditMaterial(false);
    RemoveSelectionBox(*o);
  }
  selected_.clear();
}

void TGLInteractor::ClearGroupSelectionBoxes() {
  if (!group_) return;
  for (int i = 0; i < group_->Count(); ++i) RemoveSelectionBox(*group_->Children(i));
}

bool TGLInteractor::IsSelected(TGLBaseSceneObject* Obj, bool ClimbUp) const {
  if (!Obj) return false;
  // The climb ends at the outermost container, so a block deep inside a placed object is judged by
  // that object.
  if (ClimbUp && dynamic_cast<TGLObjectContainer*>(Obj))
    while (dynamic_cast<TGLObjectContainer*>(Obj->Parent())) Obj = Obj->Parent();
  // Members of the open group count as selected although only the group stands in selected_.
  if (group_ && Obj->Parent() == group_) return true;
  return std::find(selected_.begin(), selected_.end(), Obj) != selected_.end();
}

// Goes up from a part to the outermost group around it. With StopBelowGroup it halts at a direct
// member of the open group, so Shift+click can take one member out instead of hitting the group as
// a whole. Null stays null.
TGLBaseSceneObject* TGLInteractor::Climb(TGLBaseSceneObject* Obj, bool StopBelowGroup) const {
  while (Obj && IsGroupContainer(Obj->Parent())) {
    if (StopBelowGroup && group_ && Obj->Parent() == group_) break;
    Obj = Obj->Parent();
  }
  return Obj;
}

TGLBaseSceneObject* TGLInteractor::PickFromHits(const std::vector<TPickHit>& Hits, int Shift) const {
  for (const TPickHit& h : Hits) {
    TGLBaseSceneObject* o = h.Object;
    TGLBaseSceneObject* parent = o->Parent();
    TGLBaseSceneObject* grand = parent ? parent->Parent() : nullptr;
    // Rooms are skipped before the floor tests. Otherwise a click on a room or its child could
    // match the floor rules below and pick the whole floor.
    if (dynamic_cast<TGLRoom*>(o) || dynamic_cast<TGLRoom*>(parent)) continue;
    if (dynamic_cast<TGLDimensionLine*>(o)) return o;
    if (dynamic_cast<TGLLight*>(parent)) return parent;
    // Parts of a floor stand for the floor itself, whether they are its walls or lie one level
    // deeper.
    if (dynamic_cast<TGLFloor*>(grand)) return grand;
    if (dynamic_cast<TGLFloor*>(parent) && dynamic_cast<TGLWall*>(o)) return parent;
    if (dynamic_cast<TGLSpaceText*>(o)) {
      if (auto* t = dynamic_cast<TGLText*>(parent)) return Climb(t, Shift & ssShift);
      continue;
    }
    if (dynamic_cast<TGLMaterialProxyObject*>(o)) {
      // A body without a graphic above it gives no pick, and the search goes on with the next hit.
      if (auto* g = AncestorOf<TMyGLGraphic>(o)) return Climb(g, Shift & ssShift);
    }
  }
  return nullptr;
}

// Keeps the pose of the pick for Escape. It is taken on selection, on release and after key moves,
// so Escape takes back just the drag in progress and not earlier, finished ones.
void TGLInteractor::Store() {
  if (!pick_) return;
  stored_.Matrix = pick_->LocalMatrix();
  stored_.Rotation = pick_->Rotation();
}

void TGLInteractor::Restore() {
  if (!pick_) return;
  pick_->SetLocalMatrix(stored_.Matrix);
  pick_->SetRotation(stored_.Rotation);
}

void TGLInteractor::SelectObject(TGLBaseSceneObject* Obj, TMouseButton Button, int Shift, int X, int Y) {
  dragStarted_ = false;
  ReleaseDimension();
  pick_ = Obj;
  if (!Obj) {
    // This also clears pick_, drops the handles and ends a running drawing or snap tool.
    UnselectObject(nullptr);
    return;
  }
  if (auto* d = dynamic_cast<TGLDimensionLine*>(Obj)) {
    // A floor's dimension belongs to the floor editor.
    UnselectObject(nullptr);
    // After the unselect nothing is selected, and for a floor's dimension it stays that way.
    if (d->Floor) return;
    // Set after UnselectObject, which releases the picked dimension and would undo this. The
    // line's own colour is kept so that ReleaseDimension can put it back.
    pickedDimension_ = d;
    pickedDimensionColour_ = d->Diffuse;
    d->Diffuse = {1, 0, 0, 1};
    Refresh();
    return;
  }
  bool added = false;
  if (dynamic_cast<TGLLight*>(Obj) || dynamic_cast<TGLFloor*>(Obj)) {
    manipulatorMode_ = 0;
    ClearSelection();
    if (group_) Dissolve();
    pick_ = Obj;
    selected_.push_back(Obj);
    added = true;
  } else if (dynamic_cast<TGLObjectContainer*>(Obj)) {
    // Box selection uses the same path as Shift+click, one call for each object found. GroupStep
    // looks after frames, pick and drag, so the rest of this method is passed over.
    if ((Shift & ssShift) || boxSelecting_) {
      GroupStep(Obj, X, Y);
      Store();
      Refresh();
      return;
    }
    groupAddMode_ = false;
    selectTime_ = NowMs();
    // Pressing the selected object again steps through its handles. In the perspective view that
    // is move, turn, scale, then move again. In the top view holdMode_ first puts mode 1 back to
    // 0, so the press can still become a drag; if it was a quick click, MouseUp clears holdMode_
    // and calls again, which gives 1. The next press gives 2, and the one after it goes from 3 to
    // 0.
    if (!selected_.empty() && selected_.front() == Obj) {
      newPick_ = false;
      // Only the left button advances the mode, so a right click opens the menu without changing
      // the handles.
      if (Button == TMouseButton::mbLeft) ++manipulatorMode_;
      if (!Orthogonal()) {
        if (manipulatorMode_ > 3) manipulatorMode_ = 1;
      } else if (ViewTag() == 0) {
        if (manipulatorMode_ == 1 && holdMode_) manipulatorMode_ = 0;
        if (manipulatorMode_ > 2) manipulatorMode_ = 0, holdMode_ = newPick_ = true;
      } else if (manipulatorMode_ > 1) {
        manipulatorMode_ = 0, holdMode_ = newPick_ = true;
      }
    } else {
      manipulatorMode_ = 0;
      newPick_ = true;
    }
    if (!selected_.empty() && selected_.front() != Obj && group_) {
      // The group is dissolved before the new object is entered, and pick_ is put back afterwards
      // so that it names the clicked object.
      pick_ = nullptr;
      Dissolve();
      pick_ = Obj;
    }
    ClearSelection();
    selected_.push_back(Obj);
    added = true;
  } else {
    UnselectObject(nullptr);
    return;
  }
  Store();
  if (added) ShowSelectionBox(*Obj, false);
  // The second press of a double click selects without starting a drag.
  if (Button == TMouseButton::mbLeft && !(Shift & ssDouble)) BeginDrag(X, Y);
  Refresh();
  // The menu comes last because its commands work on the pick, which is complete with its frame by
  // now.
  if (Button == TMouseButton::mbRight && OnPopupPick) OnPopupPick(X, Y, Orthogonal());
}

// Shift+click and box selection build the open group of a multiple
// selection; its members keep their place in the scene.
void TGLInteractor::GroupStep(TGLBaseSceneObject* Obj, int X, int Y) {
  // While this flag is set, ShowSelectionBox adds no handles. A plain click, the end of a box
  // selection or a group shrunk to one member clears it.
  groupAddMode_ = true;
  manipulatorMode_ = 0;
  newPick_ = true;
  // A selected floor or light does not become a member of a group, so it is dropped before the
  // first object is added.
  if (!selected_.empty() && (dynamic_cast<TGLFloor*>(selected_.front()) || dynamic_cast<TGLLight*>(selected_.front())))
    ClearSelection();
  TGLqvoScene& root = *Scene.Sceneqvo;
  // Adding an object that is already selected takes it out again. Without an open group that
  // simply empties the selection.
  if (IsSelected(Obj, false)) {
    if (!group_) {
      UnselectObject(Obj);
      pick_ = selected_.empty() ? nullptr : selected_.front();
      return;
    }
    root.MoveToParent(group_, Obj);
    RemoveSelectionBox(*Obj);
    // The frame is a child of the group and would be counted as a member by the test that follows.
    RemoveSelectionBox(*group_);
    // Two or more members keep the group. With one left the group is given up: from A, B and C,
    // taking out C leaves a group of A and B, and taking out B then leaves A as an ordinary single
    // selection.
    if (group_->Count() > 1) {
      ShowSelectionBox(*group_, false);
      pick_ = group_;
    } else {
      TGLBaseSceneObject* last = group_->Count() == 1 ? group_->Children(0) : nullptr;
      TGLObjectContainer* g = group_;
      // Every pointer to the group is cleared before the group is removed, and the last member is
      // moved out first so that it is not removed along with it.
      ClearSelection();
      pick_ = nullptr;
      group_ = nullptr;
      if (last) root.MoveToParent(g, last);
      g->Parent()->Remove(g);
      groupAddMode_ = false;
      pick_ = last;
      if (last) {
        selected_.push_back(last);
        ShowSelectionBox(*last, false);
      }
    }
    if (pick_) BeginDrag(X, Y);
    return;
  }
  // Moves an object into the open group and gives it the blue member frame. During box selection
  // the origin is not recentred for each object; BoxSelect does that once at the end.
  const auto join = [&](TGLBaseSceneObject* o, bool recentre) {
    root.MoveIntoGroup(group_, o, recentre);
    ShowSelectionBox(*o, true);
  };
  if (group_ || (selected_.size() == 1 && selected_.front() != Obj)) {
    if (group_) {
      // Taken off while the group changes, because the frame's size is out of date as soon as a
      // member joins.
      RemoveSelectionBox(*group_);
      join(Obj, !boxSelecting_);
    } else {
      TGLBaseSceneObject* first = selected_.front();
      ClearSelection();
      // The group comes into being with the second object. The one selected so far goes in first,
      // then the new one, and the group takes the place of both in selected_.
      group_ = root.AddGroup(nullptr);
      group_->SetID(0);
      selected_.push_back(group_);
      join(first, false);
      join(Obj, false);
    }
    pick_ = group_;
    if (!boxSelecting_) {
      ShowSelectionBox(*group_, false);
      BeginDrag(X, Y);
    }
    return;
  }
  // The first object of a multiple selection stays a plain single selection until another one
  // joins it.
  if (selected_.empty()) {
    selected_.push_back(Obj);
    pick_ = Obj;
    if (!boxSelecting_) {
      ShowSelectionBox(*Obj, false);
      BeginDrag(X, Y);
    }
  }
}

void TGLInteractor::Dissolve() {
  if (!group_) return;
  TGLObjectContainer* g = group_;
  // The frames are children of the members and of the group, so they are removed before UnGroup
  // hands the children on. The members stay in the scene, unselected.
  ClearGroupSelectionBoxes();
  RemoveSelectionBox(*g);
  selected_.erase(std::remove(selected_.begin(), selected_.end(), g), selected_.end());
  if (pick_ == g) pick_ = nullptr;
  Scene.Sceneqvo->UnGroup(g);
  group_ = nullptr;
}

// An object takes just that one out of the selection; null clears everything, including the pick,
// the open group and the camera's orbit target. Both forms also end snapping, box zoom and
// drawing, so a call in the middle of a drawing throws the unfinished points away.
void TGLInteractor::UnselectObject(TGLBaseSceneObject* Obj) {
  FreeMoveHandles();
  cornerIndex_ = 0;
  if (Obj) {
    auto it = std::find(selected_.begin(), selected_.end(), Obj);
    if (it != selected_.end()) {
      if (auto* c = dynamic_cast<TGLObjectContainer*>(Obj)) c->SetEditMaterial(false);
      RemoveSelectionBox(*Obj);
      selected_.erase(it);
    }
  } else {
    pick_ = nullptr;
    activeHandle_ = nullptr;
    manipulatorMode_ = 0;
    holdMode_ = newPick_ = true;
    ReleaseDimension();
    Dissolve();
    if (TGLCamera* c = Camera(); c && c->TargetObject) {
      // The direction to the target is read before the target is released and then set as the
      // camera's own, so the view does not jump when the camera stops following it.
      const TAffineVector to = VectorSubtract(c->TargetObject->AbsolutePosition(), c->AbsolutePosition());
      c->TargetObject = nullptr;
      c->SetDirection(to);
    }
    if (!Orthogonal() && OnOrbitCentre) OnOrbitCentre(false);
    ClearSelection();
  }
  // Runs before the flags are cleared, because the test reads ObjektFang_3D.
  if (ObjektFang_3D || markerSource_ || !markerNewPick_) EndMarkerSnap(false);
  ObjektFang = ObjektFang_3D = MouseFang = BoxZoom = false;
  HideSnapMarker();
  snapSource_ = nullptr;
  EndDrawing();
  autoFangActive_ = false;
  autoFangObject_ = nullptr;
  if (Scene.Viewer()) Scene.UpdateStatusBar();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TGLInteractor::ReleaseDimension() {
  if (!pickedDimension_) return;
  // Only while it is still a line of the scene: a new or loaded scene may
  // have taken it away.
  bool kept = false;
  for (int i = 0; Scene.Dimensions && i < Scene.Dimensions->Count() && !kept; ++i)
    kept = Scene.Dimensions->Children(i) == pickedDimension_;
  if (kept) pickedDimension_->Diffuse = pickedDimensionColour_;
  pickedDimension_ = nullptr;
}

// A dimension line has no box of its own: it is hit where the pixel lies
// within a few pixels of its line.
void TGLInteractor::AddDimensionHits(std::vector<TPickHit>& Hits, int X, int Y) {
  if (!Scene.Dimensions || !Scene.Dimensions->Visible) return;
  constexpr float kNear = 4;  // pixels
  const TViewMatrices v = View();
  const TPixelRay ray = RayAtPixel(v, static_cast<float>(X), static_cast<float>(Y));
  bool any = false;
  for (int i = 0; i < Scene.Dimensions->Count(); ++i) {
    auto* d = dynamic_cast<TGLDimensionLine*>(Scene.Dimensions->Children(i));
    // Hidden lines, floor dimensions and lines that do not show in the plan cannot be hit.
    if (!d || !d->Visible || d->Floor || !d->VisibleInPlan()) continue;
    const TGLDimensionLine::TGeometry g = d->Geometry();
    if (g.Empty) continue;
    const TMatrix m = d->AbsoluteMatrix();
    const TAffineVector a = VectorTransform(g.A, m), b = VectorTransform(g.B, m);
    float ax, ay, bx, by;
    if (!PixelOfWorld(v, a, ax, ay) || !PixelOfWorld(v, b, bx, by)) continue;
    const float dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    // t is the place on the line nearest to the cursor, held within its ends; a line without
    // length uses its start and avoids a division by zero. For a line from pixel (0, 0) to (100,
    // 0) and the cursor at (50, 3), t is 0.5 and the distance 3, which is a hit. At 5 pixels it is
    // not.
    const float t = length2 > 0 ? std::clamp(((X - ax) * dx + (Y - ay) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    const float ex = ax + t * dx - X, ey = ay + t * dy - Y;
    if (ex * ex + ey * ey > kNear * kNear) continue;
    const TAffineVector at = VectorAdd(a, VectorScale(VectorSubtract(b, a), t));
    Hits.push_back({d, VectorDistance(at, ray.Origin)});
    any = true;
  }
  // The hits are expected nearest first, so the added lines are sorted in. The stable sort keeps
  // an object ahead of a dimension line at the same depth.
  if (any) std::stable_sort(Hits.begin(), Hits.end(), [](const TPickHit& l, const TPickHit& r) { return l.Depth < r.Depth; });
}

void TGLInteractor::EndDrawing() {
  // dimension_ is set only while a line is half drawn, so a finished line is not removed here.
  if (dimension_ && dimension_->Parent()) dimension_->Parent()->Remove(dimension_);
  dimension_ = nullptr;
  firstPointSet_ = AddWithBox = AddWithLines = AddDimension = false;
  // Callers that still need the type or the points have to copy them before they call this, as
  // DrawingMouseUp does.
  NewPrimitiveType.clear();
  if (Scene.Canvas) {
    Scene.Canvas->SetAddBox(false);
    Scene.Canvas->SetDrawLines(false);
    Scene.Canvas->PointList.clear();
  }
}

// ---------------------------------------------------------------- mouse

void TGLInteractor::BeginDrag(int X, int Y) {
  // Remembers where the pick was grabbed. With the object at x = 2.0 and the press at 2.3 the
  // offset is -0.3, and a cursor at 3.3 puts the object at 3.0 instead of jumping to the cursor.
  grabOffset_ = {0, 0, 0};
  lastDragPoint_ = ScreenToDragPoint(X, Y);
  dragPointSet_ = Orthogonal();
  if (Orthogonal() && pick_) {
    grabOffset_ = VectorSubtract(pick_->Position(), lastDragPoint_);
    SetCursor(icMove);
  } else if (!Orthogonal() && pick_ && activeHandle_) {
    // Collects the exact path of the drag apart from the position, which moves in whole grid steps
    // when the grid is on.
    dragAccumulator_ = pick_->Position();
    lastDragPoint_ = {0, 0, 0};
    // A move arrow measures from the press: its axis takes the pixel row.
    const std::string& op = activeHandle_->OpType;
    // The sixth letter of the name gives the axis, X to Z becoming 0 to 2. Rows count downward, so
    // they are turned round: in a viewer 600 high a press at row 200 is stored as 400, and moving
    // up makes the value grow.
    if (op.rfind("Move_", 0) == 0 && op.size() == 6 && Scene.Viewer())
      lastDragPoint_[static_cast<std::size_t>(op[5] - 'X')] = static_cast<float>(Scene.Viewer()->Height() - Y);
    dragPointSet_ = true;
    SetCursor(icMove);
  }
  lastMouseX_ = X;
  lastMouseY_ = Y;
}

void TGLInteractor::MouseDown(const TGLMouseEvent& E) {
  // Lets MouseUp tell a full click from a release whose press went elsewhere; without it such a
  // release would drop an object that is still being placed.
  mouseDownSeen_ = true;
  lastMouseX_ = E.X;
  lastMouseY_ = E.Y;
  dragStarted_ = false;
  if (OnFocusViewer) OnFocusViewer();
  TGLCamera* cam = Camera();
  if (!cam) return;
  // The order of these tests is the priority of the tools: the first that applies takes the press,
  // and picking comes last.
  if (BoxZoom && Orthogonal() && E.Button == TMouseButton::mbLeft) {
    if (Scene.Canvas) {
      Scene.Canvas->BoxSelect = true;
      Scene.Canvas->BoxScreenStart = {static_cast<float>(E.X), static_cast<float>(E.Y), 0};
    }
    return;
  }
  if (ObjectLoaded) {
    // The press drops it: it snaps there, and what is under the cursor
    // will carry it.
    if (Orthogonal() && ViewTag() == 0) ApplyAutoFang();
    // Found on the press and kept for MouseUp, where DropOnSupport uses it.
    support_ = FindSupportUnderCursor(E.X, E.Y);
    return;
  }
  if (ObjektFang) {
    TwoClickSnap(E);
    return;
  }
  if (ObjektFang_3D && !Orthogonal()) {
    MarkerSnap(E);
    return;
  }
  if (E.Button == TMouseButton::mbMiddle) {
    middleDown_ = true;
    // Attaching the target turns the middle-button drag from looking about into an orbit around
    // the pick.
    if (!Orthogonal() && pick_ && CamObj_Rotate && !cam->TargetObject) cam->TargetObject = camTarget_;
    return;
  }
  // The drawing tools act on release, in DrawingMouseUp, so the press must not select anything.
  if (AddWithBox || AddWithLines || AddDimension || BoxZoom) return;

  auto hits = PickObjects(Scene, View(), E.X - 1, E.Y - 1, E.X + 1, E.Y + 1, 64);
  if (Orthogonal()) AddDimensionHits(hits, E.X, E.Y);
  // All hits are searched for a handle before an object is considered, so a handle wins even when
  // a body lies in front of it. What is hit is the handle's visible child, hence the step to the
  // parent.
  if (E.Button == TMouseButton::mbLeft)
    for (const TPickHit& h : hits)
      if (auto* op = dynamic_cast<TGLPickOperation*>(h.Object->Parent()); op && !op->OpType.empty()) {
        activeHandle_ = op;
        if (TGLCustomSceneObject* body = HandleBody(*op)) {
          // The handle turns green while it is held; MouseUp puts the saved colour back.
          savedColour_ = body->Material.FrontProperties.Diffuse;
          body->Material.FrontProperties.Diffuse = {0, 0.8f, 0, 1};
        }
        BeginDrag(E.X, E.Y);
        ViewChanged();
        return;
      }
  TGLBaseSceneObject* picked = PickFromHits(hits, E.Shift);
  if (picked) {
    SelectObject(picked, E.Button, E.Shift, E.X, E.Y);
  } else {
    if (Scene.Viewer()) Scene.Viewer()->Invalidate();
    UnselectObject(nullptr);
    // Pressing empty space in a plan view opens the selection rectangle: with the left button in
    // each of these views, with the right one in the top view only.
    const bool box = Orthogonal() && (E.Button == TMouseButton::mbLeft || (E.Button == TMouseButton::mbRight && ViewTag() == 0));
    if (box && Scene.Canvas) {
      Scene.Canvas->BoxSelect = true;
      Scene.Canvas->BoxScreenStart = {static_cast<float>(E.X), static_cast<float>(E.Y), 0};
    } else if (E.Button == TMouseButton::mbRight && !Orthogonal() && OnPopup3D) {
      OnPopup3D(E.X, E.Y);
    }
  }
  // In the perspective view the orbit centre follows the pick.
  if (!Orthogonal() && pick_ && CamObj_Rotate) {
    // The camera is released here with its view direction kept, and camTarget_ is only moved to
    // the middle of the pick. The next middle press attaches it, so selecting alone does not turn
    // the view.
    if (cam->TargetObject) {
      const TAffineVector to = VectorSubtract(cam->TargetObject->AbsolutePosition(), cam->AbsolutePosition());
      cam->TargetObject = nullptr;
      cam->SetDirection(to);
    }
    TAffineVector a, b;
    if (OwnBounds(*pick_, a, b)) {
      const TAffineVector centre = VectorScale(VectorAdd(a, b), 0.5f);
      camTarget_->SetPosition(VectorTransform(centre, pick_->AbsoluteMatrix()));
      if (OnOrbitCentre) OnOrbitCentre(true);
    }
  }
}

// Must be called before the object is changed, as the items record its present state. A step that
// is already open is left as it is, so drag code can call this on each mouse event and just the
// first call records anything.
void TGLInteractor::OpenUndoStep(const std::string& Name) {
  TUndo* undo = Scene.Undo;
  if (!undo || undo->InTransaction() || !pick_) return;
  undo->BeginTransaction(Name);
  if (pick_ == group_) {
    // Each member as it stands in the scene: undo puts every one back.
    for (int i = 0; i < group_->Count(); ++i) {
      TGLBaseSceneObject* m = group_->Children(i);
      if (!dynamic_cast<TGLObjectContainer*>(m)) continue;
      const TMatrix own = m->LocalMatrix();
      // The member's matrix is exchanged for its pose outside the group just while the undo item
      // is built, then put back. The group itself is not recorded, as it exists only for the
      // selection.
      m->SetLocalMatrix(GetRelativeMatrix(group_, m));
      undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(m, undo, true));
      m->SetLocalMatrix(own);
    }
  } else {
    undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(pick_, undo, true));
  }
}

// Shifts the pick so that the handle's reference point returns to where it was before the change.
// If scaling took the opposite corner from x = 1.0 to 0.9, the pick moves by +0.1. The difference
// is a world vector and is turned into the parent's frame first.
void TGLInteractor::KeepReference(const TAffineVector& Before) {
  if (!activeHandle_ || !activeHandle_->RefObject || !pick_) return;
  const TAffineVector after = activeHandle_->RefObject->AbsolutePosition();
  const TMatrix toParent = pick_->Parent() ? MatrixInvert(pick_->Parent()->AbsoluteMatrix()) : IdentityMatrix();
  const TAffineVector d = VectorTransformDirection(VectorSubtract(Before, after), toParent);
  pick_->SetPosition(VectorAdd(pick_->Position(), d));
}

// A scale handle scales by 1 + m/100 per mouse event, a rotate handle
// turns about the plan's vertical in steps; the handle's reference point
// stays where it is.
void TGLInteractor::DragHandle(const TGLMouseEvent& E) {
  if (!pick_ || !activeHandle_) return;
  // Right and up count as positive, left and down as negative. Going 5 pixels right and 3 up gives
  // 8, which scales by 1.08.
  const int m = (E.X - lastMouseX_) - (E.Y - lastMouseY_);
  const TAffineVector before = activeHandle_->RefObject ? activeHandle_->RefObject->AbsolutePosition() : pick_->AbsolutePosition();
  if (activeHandle_->OpType == "Scale") {
    if (m == 0) return;
    OpenUndoStep(Scene.ScaleCaption);
    pick_->SetScale(VectorScale(pick_->Scale(), 1 + static_cast<float>(m) / 100));
  } else if (activeHandle_->OpType == "Rotate") {
    // With the grid on the object turns in steps of RotAngle, otherwise degree by degree.
    const int step = Scene.Grid && Scene.Grid->UseGrid ? std::max(Scene.RotAngle, 1) : 1;
    // The last mouse position stays as it is on this return, so short moves add up: with a step of
    // 15, three moves of 5 pixels make one turn. Each event turns one step at most, however far
    // the mouse went.
    if (std::abs(m) < step) return;
    OpenUndoStep(Scene.RotationCaption);
    const float rad = static_cast<float>(m >= 0 ? step : -step) * cPIdiv180;
    pick_->SetDirection(RotateVector(pick_->Direction(), ZVector, rad));
    pick_->SetUp(RotateVector(pick_->Up(), ZVector, rad));
    pick_->SetRotation({0, 0, 0});
  } else {
    return;
  }
  KeepReference(before);
  lastMouseX_ = E.X;
  lastMouseY_ = E.Y;
  Refresh();
}

// The perspective handles: a move arrow puts the inverted pixel row on its
// axis, 64 pixels to a metre (whole grid steps with the grid on); a turn
// arrow turns about the object's own axis once the mouse has gone the
// step vertically; scale as in the plan.
void TGLInteractor::DragHandle3D(const TGLMouseEvent& E) {
  if (!pick_ || !activeHandle_) return;
  const std::string& op = activeHandle_->OpType;
  TGLGrid* grid = Scene.Grid;
  const bool useGrid = grid && grid->UseGrid;
  if (op.rfind("Move_", 0) == 0 && op.size() == 6) {
    const std::size_t a = static_cast<std::size_t>(op[5] - 'X');
    TAffineVector p{0, 0, 0};
    p[a] = static_cast<float>((Scene.Viewer() ? Scene.Viewer()->Height() : 0) - E.Y);
    // A zero vector means that no starting row is known yet, so this event only records one.
    if (VectorLength(lastDragPoint_) > 0) {
      const TAffineVector step = VectorScale(VectorSubtract(p, lastDragPoint_), 1.0f / 64);
      TAffineVector pos = pick_->Position();
      if (useGrid) {
        dragAccumulator_ = VectorAdd(dragAccumulator_, step);
        const float g = a == 0 ? grid->XSamplingScale.Step : a == 1 ? grid->YSamplingScale.Step : grid->ZSamplingScale.Step;
        // The object moves once the exact path is more than half a grid step away, and it keeps
        // its distance from the grid. With step 0.5, position 1.1 and path 1.4, the path rounds to
        // 1.5 and the old remainder of 0.1 is added, which gives 1.6.
        if (std::abs(pos[a] - dragAccumulator_[a]) > g / 2) {
          OpenUndoStep(Scene.MoveCaption);
          pos[a] = RoundTo(dragAccumulator_[a], g) + (pos[a] - RoundTo(pos[a], g));
        }
      } else {
        OpenUndoStep(Scene.MoveCaption);
        pos = VectorAdd(pos, step);
      }
      pick_->SetPosition(pos);
      Refresh();
    }
    lastDragPoint_ = p;
    return;
  }
  if (op.rfind("Rot_", 0) == 0 && op.size() == 5) {
    const int s = useGrid ? std::max(Scene.RotAngle, 1) : 1;
    const int d = lastMouseY_ - E.Y;
    // As in the plan, the mouse position is not updated until a full step is reached, so slow
    // movement still turns the object.
    if (std::abs(d) < s) return;
    const TAffineVector before = activeHandle_->RefObject ? activeHandle_->RefObject->AbsolutePosition() : pick_->AbsolutePosition();
    OpenUndoStep(Scene.RotationCaption);
    const float deg = static_cast<float>(d >= 0 ? s : -s);
    if (op[4] == 'X') pick_->Pitch(deg);
    else if (op[4] == 'Y') pick_->Turn(deg);
    else pick_->Roll(-deg);
    KeepReference(before);
    lastMouseX_ = E.X;
    lastMouseY_ = E.Y;
    Refresh();
    return;
  }
  // Neither a move nor a turn arrow, so it is a scale handle, which works alike in both kinds of
  // view.
  DragHandle(E);
}

void TGLInteractor::DragOrthogonal(const TGLMouseEvent& E) {
  const TAffineVector p = ScreenToDragPoint(E.X, E.Y);
  if (activeHandle_) {
    DragHandle(E);
  } else if (pick_ && dragPointSet_ && manipulatorMode_ == 0) {
    // The object itself can be dragged only while no handles show. The mouse position from the
    // press is not updated during such a drag, so dx and dy measure the whole way since the press.
    const int dx = lastMouseX_ - E.X, dy = lastMouseY_ - E.Y;
    if (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold || dragStarted_) {
      if (Scene.Undo && !Scene.Undo->InTransaction() && DragUndoAllowed) {
        OpenUndoStep(Scene.MoveCaption);
        // Tells MouseUp that this drag opened the undo step and has to close it. FindAutoFangPoint
        // also reads it as the sign that the snap point is already fixed.
        dragUndoOpen_ = true;
      }
      // An object that is being placed was never grabbed, so it hangs at the cursor by its origin.
      if (ObjectLoaded) grabOffset_ = {0, 0, 0};
      if (!dragStarted_) {
        // The object snaps by its snap point nearest to the press.
        if (UseAutoFang && ViewTag() == 0 && !ObjectLoaded) {
          autoFangObject_ = nullptr;
          const bool open = dragUndoOpen_;
          // Cleared for the length of the search, because FindAutoFangPoint returns the fixed
          // point while it is set, and here a new one has to be found near the press.
          dragUndoOpen_ = false;
          TAffineVector world;
          autoFangActive_ = FindAutoFangPoint(PlanPointAtPixel(View(), 0, static_cast<float>(lastMouseX_),
                                                               static_cast<float>(lastMouseY_)), world) != nullptr;
          dragUndoOpen_ = open;
        }
        dragStarted_ = true;
        // The direction at the start of the drag decides the axis that Ctrl allows for the rest of
        // it: 12 pixels across and 3 down keep the object on x.
        startDeltaX_ = std::abs(dx);
        startDeltaY_ = std::abs(dy);
      }
      const bool ctrl = E.Shift & ssCtrl;
      const bool top = ViewTag() == 0;
      TAffineVector pos = pick_->Position();
      TGLGrid* grid = Scene.Grid;
      if (grid && grid->UseGrid) {
        const auto snap = [&](std::size_t axis, float step) {
          // Rounds the target and adds the object's old distance from the grid. With step 0.5 an
          // object at 1.1 dragged to 1.9 goes to 2.0 plus 0.1, so objects placed off the grid keep
          // their offset from it.
          return RoundTo(p[axis] + grabOffset_[axis], step) + (pos[axis] - RoundTo(pos[axis], step));
        };
        if (top) {
          const float x = snap(0, grid->XSamplingScale.Step), y = snap(1, grid->YSamplingScale.Step);
          if (!ctrl) pos[0] = x, pos[1] = y;
          else if (startDeltaY_ < startDeltaX_) pos[0] = x;
          else pos[1] = y;
        } else if (!ctrl) {
          pos[2] = snap(2, grid->ZSamplingScale.Step);
        }
      } else {
        TAffineVector q = p;
        if (ctrl) {
          // Repeating the last value makes the difference on that axis zero, so the object stays
          // in line.
          if (startDeltaY_ < startDeltaX_) q[1] = lastDragPoint_[1];
          else q[0] = lastDragPoint_[0];
        }
        if (ObjectLoaded) {
          if (top) pos[0] = q[0], pos[1] = q[1];
          else pos[2] = q[2];
        } else {
          // Without the grid the object moves by the difference since the last event and not to an
          // absolute place.
          pos = VectorAdd(pos, VectorSubtract(q, lastDragPoint_));
        }
      }
      pick_->SetPosition(pos);
      Refresh();
    }
  }
  // Updated on every move, also before the threshold is passed, so the object starts smoothly
  // instead of jumping by the first ten pixels.
  lastDragPoint_ = p;
}

void TGLInteractor::SetKeypadLook(bool On) {
  // Starts from the present cursor position. Otherwise the first move would swing the camera by
  // the distance gone since the last click.
  if (On && !keypadLook_) lastMouseX_ = cursorX_, lastMouseY_ = cursorY_;
  keypadLook_ = On;
}

void TGLInteractor::MouseMove(const TGLMouseEvent& E) {
  // Stored before the camera test and apart from lastMouseX_ and lastMouseY_, so that Space and
  // the keypad look can start from the true cursor position.
  cursorX_ = E.X;
  cursorY_ = E.Y;
  TGLCamera* cam = Camera();
  if (!cam) return;
  const bool left = E.Shift & ssLeft;
  const bool pan = (E.Shift & ssMiddle) || middleDown_ || spaceDown_;
  if (Orthogonal()) {
    // An object being placed follows the cursor without a button held.
    if (left || ObjectLoaded) {
      if (!(Scene.Canvas && Scene.Canvas->BoxSelect)) DragOrthogonal(E);
    } else if (pan) {
      SetCursor(icPan);
      // Dividing by the scale keeps the plan under the cursor at each zoom: 100 pixels slide the
      // camera by 0.1 at scale 1 and by 0.05 at scale 2.
      const float s = cam->SceneScale > 0 ? cam->SceneScale : 1;
      CameraSlide(*cam, static_cast<float>(lastMouseX_ - E.X) * 0.001f / s);
      CameraLift(*cam, static_cast<float>(E.Y - lastMouseY_) * 0.001f / s);
      lastMouseX_ = E.X;
      lastMouseY_ = E.Y;
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
    }
    // The automatic snap shows where the dragged object would attach.
    if (UseAutoFang && !selected_.empty() && ViewTag() == 0 && (dragUndoOpen_ || ObjectLoaded)) {
      autoFangActive_ = true;
      TAffineVector world;
      if (FindAutoFangPoint(PlanPointAtPixel(View(), 0, static_cast<float>(E.X), static_cast<float>(E.Y)), world)) {
        TAffineVector snap;
        int corner = 0;
        FindSnapWorld(world, snap, corner);
      }
    }
    if (Scene.Canvas && (AddWithBox || AddWithLines)) {
      Scene.Canvas->CurrentPoint = CapturePoint(E.X, E.Y);
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
    } else if (AddDimension) {
      DimensionFollows(E.X, E.Y);
    } else if (MouseFang || ObjektFang) {
      TAffineVector snap;
      int corner = 0;
      FindNearestSnapPoint(ScreenToPlane(E.X, E.Y, true), snap, corner);
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
    }
  } else if (activeHandle_ && left) {
    DragHandle3D(E);
  } else if (pan && pick_ && cam->TargetObject) {
    CameraMoveAroundTarget(*cam, static_cast<float>(E.Y - lastMouseY_), static_cast<float>(E.X - lastMouseX_));
    lastMouseX_ = E.X;
    lastMouseY_ = E.Y;
    if (Scene.Viewer()) Scene.Viewer()->Invalidate();
  } else if ((pan || keypadLook_) && !cam->TargetObject) {
    // Without a target the camera looks about with the mouse.
    CameraLook(*cam, static_cast<float>(E.Y - lastMouseY_) * kLookSpeed, static_cast<float>(E.X - lastMouseX_) * kLookSpeed);
    lastMouseX_ = E.X;
    lastMouseY_ = E.Y;
    ViewChanged();
  } else if (pan || keypadLook_) {
    // With a target but no pick the camera stays still; the position is followed so that the next
    // movement does not start with a jump.
    lastMouseX_ = E.X;
    lastMouseY_ = E.Y;
  }
}

void TGLInteractor::MouseUp(const TGLMouseEvent& E) {
  middleDown_ = false;
  DragUndoAllowed = true;
  if (activeHandle_) {
    if (TGLCustomSceneObject* body = HandleBody(*activeHandle_)) body->Material.FrontProperties.Diffuse = savedColour_;
    // Handle drags open their step through OpenUndoStep without setting dragUndoOpen_, so their
    // step is closed here.
    if (Scene.Undo && Scene.Undo->InTransaction()) Scene.Undo->EndTransaction();
  }
  if (dragUndoOpen_) {
    // The snap comes before the step is closed, so that one undo takes back drag and snap
    // together. It also needs dragUndoOpen_ still set, because FindAutoFangPoint would otherwise
    // look for a new point.
    ApplyAutoFang();
    dragUndoOpen_ = false;
    if (Scene.Undo) Scene.Undo->EndTransaction();
  }
  if (pick_) Store();
  TGLMyCanvas* canvas = Scene.Canvas;
  if (canvas && canvas->BoxSelect) {
    if (BoxZoom) {
      const int x0 = static_cast<int>(canvas->BoxScreenStart[0]), y0 = static_cast<int>(canvas->BoxScreenStart[1]);
      // A rectangle of 10 pixels or less in either direction is taken as a slip and does not zoom.
      if (std::abs(E.X - x0) > 10 && std::abs(E.Y - y0) > 10) ZoomToPixels(x0, y0, E.X, E.Y);
      canvas->BoxSelect = false;
    } else {
      BoxSelect(E.Button, E.Shift, E.X, E.Y);
    }
  }
  // A quick click on the selected object shows its handles.
  if (Orthogonal() && pick_ && !activeHandle_ && !newPick_ && manipulatorMode_ == 0 && !dragStarted_ &&
      E.Button == TMouseButton::mbLeft && NowMs() - selectTime_ <= 250) {
    // With holdMode_ off, the repeated selection raises the mode from 0 to 1 and keeps it there. A
    // longer press, a drag or the click that first picked the object does not get this far.
    holdMode_ = false;
    SelectObject(pick_, E.Button, E.Shift, E.X, E.Y);
  }
  if (E.Button == TMouseButton::mbRight && BoxZoom) {
    BoxZoom = false;
    if (canvas) canvas->BoxSelect = false;
  }
  // A placed object is dropped only after a press of its own, and a light is not put onto a
  // support. The support was found by MouseDown.
  if (ObjectLoaded && Orthogonal() && ViewTag() == 0 && mouseDownSeen_ && !dynamic_cast<TGLLight*>(ObjectLoaded)) {
    ApplyAutoFang();
    DropOnSupport(*ObjectLoaded);
    UnselectObject(nullptr);
  }
  DrawingMouseUp(E);
  if (mouseDownSeen_) ObjectLoaded = nullptr;
  mouseDownSeen_ = false;
  support_ = nullptr;
  dragPointSet_ = false;
  if (AddWithBox || AddWithLines || AddDimension) SetCursor(icDraw);
  else if (ObjektFang || BoxZoom) SetCursor(icSnap);
  else SetCursor(icDefault);
  // Cleared near the end because the quick-click test above still has to know whether a handle was
  // in use.
  activeHandle_ = nullptr;
  ViewChanged();
}

void TGLInteractor::MouseWheel(const TGLMouseEvent& E) {
  TGLCamera* cam = Camera();
  if (!cam) return;
  if (Orthogonal()) {
    // Changes the scale in proportion, so zooming feels the same near and far: a wheel notch of
    // 120 adds 8 percent.
    cam->SceneScale = ClampSceneScale(cam->SceneScale + static_cast<float>(E.WheelDelta) / 1500.0f * cam->SceneScale);
  } else if (cam->TargetObject) {
    // One notch of 120 gives the factor 0.94, so the camera approaches the target in shrinking
    // steps.
    CameraAdjustDistance(*cam, 1 - static_cast<float>(E.WheelDelta) / 2000.0f);
  } else {
    CameraMoveForward(*cam, static_cast<float>(E.WheelDelta) / 120.0f);
  }
  ViewChanged();
}

void TGLInteractor::ZoomToPixels(int X0, int Y0, int X1, int Y1) {
  TGLCamera* cam = Camera();
  if (!cam) return;
  const TViewMatrices v = View();
  const TAffineVector a = RayAtPixel(v, static_cast<float>(X0), static_cast<float>(Y0)).Origin;
  const TAffineVector b = RayAtPixel(v, static_cast<float>(X1), static_cast<float>(Y1)).Origin;
  // The rectangle's centre comes to the middle of the view, along the
  // camera's own plane; the scale fits the larger side.
  const TAffineVector centre = VectorScale(VectorAdd(a, b), 0.5f);
  const TAffineVector eye = cam->AbsolutePosition();
  const TAffineVector dir = VectorNormalize(cam->AbsoluteDirection());
  const TAffineVector shift = VectorSubtract(centre, eye);
  // The part of the shift along the viewing direction is taken out, so the camera moves sideways
  // only and keeps its depth.
  cam->SetPosition(VectorAdd(cam->Position(), VectorSubtract(shift, VectorScale(dir, VectorDotProduct(shift, dir)))));
  const float pxW = static_cast<float>(std::abs(X1 - X0)), pxH = static_cast<float>(std::abs(Y1 - Y0));
  // The smaller ratio is used so that the whole rectangle stays visible. In a view of 800 by 600 a
  // rectangle of 200 by 100 gives 4 and 6, so the zoom is 4. The lower bound of one pixel prevents
  // a division by zero.
  const float factor = std::min(static_cast<float>(v.Width) / std::max(pxW, 1.0f), static_cast<float>(v.Height) / std::max(pxH, 1.0f));
  cam->SceneScale = ClampSceneScale(cam->SceneScale * factor);
}

// ------------------------------------------------------------ box select

void TGLInteractor::BoxSelect(TMouseButton Button, int Shift, int X, int Y) {
  TGLMyCanvas* canvas = Scene.Canvas;
  const int sx = canvas ? static_cast<int>(canvas->BoxScreenStart[0]) : X;
  const int sy = canvas ? static_cast<int>(canvas->BoxScreenStart[1]) : Y;
  lastMouseX_ = X;
  lastMouseY_ = Y;
  // A rectangle without width or height is widened by one pixel, so that the search area is not
  // empty.
  int ex = X == sx ? X + 1 : X, ey = Y == sy ? Y + 1 : Y;
  if (OnFocusViewer) OnFocusViewer();
  UnselectObject(nullptr);
  if (!Orthogonal()) {
    if (canvas) canvas->BoxSelect = false;
    return;
  }
  const TViewMatrices v = View();
  const int tag = ViewTag();
  const auto hits = PickObjects(Scene, v, sx, sy, ex, ey, 64);
  const TAffineVector p1 = PlanPointAtPixel(v, tag, static_cast<float>(sx), static_cast<float>(sy));
  const TAffineVector p2 = PlanPointAtPixel(v, tag, static_cast<float>(ex), static_cast<float>(ey));
  TAffineVector lo, hi;
  for (std::size_t i = 0; i < 3; ++i) lo[i] = std::min(p1[i], p2[i]), hi[i] = std::max(p1[i], p2[i]);
  // The two plan coordinates the view shows.
  const std::size_t u = tag <= 2 ? 0 : 1, w = tag == 0 ? 1 : 2;
  // Tells whether the object lies wholly inside the rectangle in the two coordinates the view
  // shows; touching it is not enough. An object without bounds is not selected.
  const auto inside = [&](TGLBaseSceneObject* o) {
    TAffineVector a, b;
    if (!OwnBounds(*o, a, b)) return false;
    const TMatrix m = o->AbsoluteMatrix();
    TAffineVector wl{0, 0, 0}, wh{0, 0, 0};
    const auto c = BoxCorners(a, b);
    for (std::size_t k = 0; k < 8; ++k) {
      // All eight corners are transformed because a turned object reaches further than its two
      // extreme corners show.
      const TAffineVector wp = VectorTransform(c[k], m);
      for (std::size_t i = 0; i < 3; ++i) wl[i] = k ? std::min(wl[i], wp[i]) : wp[i], wh[i] = k ? std::max(wh[i], wp[i]) : wp[i];
    }
    // The world box in plan terms; a hair of tolerance for corners that lie
    // exactly on the rectangle's edge.
    const TAffineVector pl = WorldToPlan({wl[0], wl[1], wh[2]}), ph = WorldToPlan({wh[0], wh[1], wl[2]});
    const float eps = 1e-4f;
    return pl[u] >= lo[u] - eps && ph[u] <= hi[u] + eps && pl[w] >= lo[w] - eps && ph[w] <= hi[w] + eps;
  };
  // Makes SelectObject add each object to the group without red frames and drags in between; those
  // are made once, after the loop.
  boxSelecting_ = true;
  for (const TPickHit& h : hits) {
    TGLBaseSceneObject* cand = nullptr;
    if (dynamic_cast<TGLMaterialProxyObject*>(h.Object)) {
      cand = Climb(AncestorOf<TMyGLGraphic>(h.Object), false);
    } else if (auto* t = dynamic_cast<TGLText*>(h.Object->Parent())) {
      cand = dynamic_cast<TGLObjectContainer*>(t->Parent()) ? Climb(t, false) : t;
    }
    // One object can give several hits. Without the test for selected ones the second hit would
    // take it out of the group again.
    if (!cand || IsSelected(cand, false) || !inside(cand)) continue;
    SelectObject(cand, Button, Shift | ssShift, X, Y);
  }
  boxSelecting_ = false;
  groupAddMode_ = false;
  TGLBaseSceneObject* chosen = group_ ? group_ : (selected_.empty() ? nullptr : selected_.front());
  if (group_) {
    // The group turns and scales about the middle of what it holds.
    manipulatorMode_ = 0;
    // Has to precede Store and BeginDrag, which both record the position of the group.
    CenterContainerOrigin(*group_);
  }
  if (chosen) {
    ShowSelectionBox(*chosen, false);
    pick_ = chosen;
    Store();
    BeginDrag(X, Y);
  }
  if (canvas) canvas->BoxSelect = false;
  Refresh();
}

// ---------------------------------------------------------------- keys

void TGLInteractor::MovePick(int Axis, float Delta) {
  // The caller makes sure that there is a pick. Each key press becomes an undo step of its own,
  // and Store makes the new place the one Escape returns to.
  OpenUndoStep(Scene.MoveCaption);
  TAffineVector p = pick_->Position();
  p[static_cast<std::size_t>(Axis)] += Delta;
  pick_->SetPosition(p);
  if (Scene.Undo && Scene.Undo->InTransaction()) Scene.Undo->EndTransaction();
  Store();
  Refresh();
}

// Returns true when Tab had a handler or when the pick was moved or turned; keys that act on the
// view, and Escape, End and Space, return false. Shift makes a key move ten times as long.
bool TGLInteractor::KeyDown(TInteractorKey Key, int Shift) {
  TGLCamera* cam = Camera();
  const float n = (Shift & ssShift) ? 10.0f : 1.0f;
  const float scale = cam && cam->SceneScale > 0 ? cam->SceneScale : 1;
  const bool ortho = Orthogonal();
  const int tag = ViewTag();
  switch (Key) {
    case TInteractorKey::Tab:
      if (!OnTab) return false;
      OnTab();
      return true;
    case TInteractorKey::Escape:
      // The open step is cancelled first and the remembered pose set afterwards. With
      // dragUndoOpen_ off, the later release does not close a step that is gone.
      if (Scene.Undo && Scene.Undo->InTransaction()) Scene.Undo->CancelTransaction();
      dragUndoOpen_ = false;
      if (pick_) {
        Restore();
        UnselectObject(nullptr);
      }
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
      return false;
    case TInteractorKey::End: {
      // The object being placed snaps by its origin or, in turn, by the
      // four corners of its footprint.
      if (!ObjectLoaded) return false;
      // Runs 1, 2, 3, 4 and back to 0, the origin. UnselectObject sets it to 0 for the next
      // object.
      cornerIndex_ = (cornerIndex_ + 1) % 5;
      TAffineVector a{0, 0, 0}, b{0, 0, 0};
      OwnBounds(*ObjectLoaded, a, b);
      const TAffineVector points[5] = {{0, 0, 0}, {a[0], a[1], a[2]}, {a[0], b[1], b[2]}, {b[0], b[1], b[2]}, {b[0], a[1], a[2]}};
      SetAutoFangObject(ObjectLoaded, points[cornerIndex_]);
      ViewChanged();
      return false;
    }
    case TInteractorKey::Space:
      // A held key repeats, and the test lets only the first event set the starting point.
      // Otherwise panning would begin anew with each repeat.
      if (!spaceDown_) {
        grabOffset_ = {0, 0, 0};
        spaceDown_ = true;
        lastMouseX_ = cursorX_;
        lastMouseY_ = cursorY_;
      }
      return false;
    case TInteractorKey::PageUp:
    case TInteractorKey::PageDown: {
      // Turning by key works in the plan views only, and floors are left out.
      if (!pick_ || dynamic_cast<TGLFloor*>(pick_) || !ortho) return false;
      OpenUndoStep(Scene.RotationCaption);
      const float deg = static_cast<float>(Key == TInteractorKey::PageUp ? -Scene.RotAngle : Scene.RotAngle);
      const float rad = deg * cPIdiv180;
      // Both vectors are worked out before either is set, so the second one is also turned from
      // the old pose.
      const TAffineVector dir = RotateVector(pick_->Direction(), ZVector, rad);
      const TAffineVector up = RotateVector(pick_->Up(), ZVector, rad);
      pick_->SetDirection(dir);
      pick_->SetUp(up);
      pick_->SetRotation({0, 0, 0});
      if (Scene.Undo && Scene.Undo->InTransaction()) Scene.Undo->EndTransaction();
      // The frame is made anew only if the object has one.
      if (auto* c = dynamic_cast<TGLObjectContainer*>(pick_); c && SelectionBox(*c)) ShowSelectionBox(*c, false);
      Store();
      Refresh();
      return true;
    }
    case TInteractorKey::Left:
    case TInteractorKey::Right: {
      const float sign = Key == TInteractorKey::Left ? -1.0f : 1.0f;
      // The perspective camera counts as the top view here.
      if (pick_ && tag == 0) {
        MovePick(0, sign * n * Scene.KeyMoveDistance);
        return true;
      }
      if (!cam) return false;
      // In a plan view the way depends on the zoom, so a key press moves the picture equally far
      // on the screen.
      CameraSlide(*cam, sign * (ortho ? 0.03f / scale : 0.2f));
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
      return false;
    }
    case TInteractorKey::Up:
    case TInteractorKey::Down: {
      const float sign = Key == TInteractorKey::Up ? 1.0f : -1.0f;
      if (pick_) {
        // In the top view and in perspective the keys move the object along y, in the other plan
        // views they change its height.
        MovePick(tag == 0 ? 1 : 2, sign * n * Scene.KeyMoveDistance);
        return true;
      }
      if (!cam) return false;
      if (ortho) CameraLift(*cam, sign * 0.03f / scale);
      else CameraMoveForward(*cam, sign * 0.2f);
      if (Scene.Viewer()) Scene.Viewer()->Invalidate();
      return false;
    }
    default:
      return false;
  }
}

void TGLInteractor::KeyUp(TInteractorKey Key) {
  // Space has two uses: held it pans the view, and on release it also flips a dimension line that
  // is being drawn.
  if (Key != TInteractorKey::Space) return;
  grabOffset_ = {0, 0, 0};
  spaceDown_ = false;
  FlipDimension();
  SetCursor(AddWithBox || AddWithLines || AddDimension ? icDraw : icDefault);
}

// The dimension line being drawn jumps to the other side of its points.
void TGLInteractor::FlipDimension() {
  if (!dimension_) return;
  // The sign of the distance decides the side on which the line lies, so the same call flips it
  // back.
  dimension_->SetDistance(-dimension_->Distance);
  SetCursor(icDraw);
  ViewChanged();
}

void TGLInteractor::DimensionFollows(int X, int Y) {
  if (!dimension_ || !Orthogonal()) return;
  TAffineVector snap;
  int corner = 0;
  const TAffineVector plan = ScreenToPlane(X, Y, true);
  // A snap point is already in world terms; otherwise the plan point is converted, (2, 3) becoming
  // (2, 0, -3).
  dimension_->V2 = FindNearestSnapPoint(plan, snap, corner) ? snap : TAffineVector{plan[0], 0, -plan[1]};
  if (NewPrimitiveType == "Dimension_VH") {
    // The first end may be stored in the frame of its object, so it is brought into the world
    // before the two are compared. The longer direction wins: a difference of 3 in x and 1 in z
    // makes the line horizontal.
    const TAffineVector p1 = dimension_->Object1 && !dynamic_cast<TGLWall*>(dimension_->Object1)
                                 ? VectorTransform(dimension_->V1, dimension_->Object1->AbsoluteMatrix())
                                 : dimension_->V1;
    const TAffineVector& p2 = dimension_->V2;
    dimension_->SetMode(std::abs(p1[0] - p2[0]) > std::abs(p1[2] - p2[2]) ? dmHorizontal : dmVertical);
  }
  ViewChanged();
}

// Each end snaps to the nearest snap point or wall corner; on a placed
// object it keeps the point in the object's own frame, so that it follows
// when the object moves.
void TGLInteractor::DimensionMouseUp(const TGLMouseEvent& E) {
  // The middle button flips the line, the right one gives up the tool, and the left one sets an
  // end. The first left click creates the line in the scene, the second finishes it.
  if (E.Button == TMouseButton::mbMiddle) {
    FlipDimension();
    return;
  }
  if (E.Button == TMouseButton::mbRight) {
    EndDrawing();
    MouseFang = false;
    HideSnapMarker();
    return;
  }
  if (E.Button != TMouseButton::mbLeft || !Orthogonal() || !Scene.Dimensions) return;
  TAffineVector snap;
  int corner = 0;
  const TAffineVector plan = ScreenToPlane(E.X, E.Y, true);
  TGLBaseSceneObject* owner = FindNearestSnapPoint(plan, snap, corner);
  const TAffineVector point = owner ? snap : TAffineVector{plan[0], 0, -plan[1]};
  const bool wall = dynamic_cast<TGLWall*>(owner) != nullptr;
  // Points on walls stay in world terms and are tied to the wall by their corner number, 1 to 4.
  // Points on other objects go into the object's own frame. An end that is tied to no corner gets
  // -1.
  const TAffineVector local = owner && !wall ? VectorTransform(point, MatrixInvert(owner->AbsoluteMatrix())) : point;
  const int edge = wall && corner >= 1 && corner <= 4 ? corner : -1;
  const std::string type = NewPrimitiveType;
  if (!dimension_) {
    auto d = std::make_unique<TGLDimensionLine>(nullptr, &Scene);
    // The type "Dimension_VH" starts as vertical, and DimensionFollows changes it while the mouse
    // moves.
    d->SetMode(type == "Dimension" ? dmDiagonal : type == "Dimension_H" ? dmHorizontal : dmVertical);
    dimension_ = static_cast<TGLDimensionLine*>(Scene.Dimensions->AddChild(std::move(d)));
    if (owner) dimension_->SetObject1(owner);
    dimension_->V1 = local;
    dimension_->Edge1 = edge;
    dimension_->V2 = point;
    firstPointSet_ = true;
    ViewChanged();
    return;
  }
  if (owner) dimension_->SetObject2(owner);
  dimension_->V2 = local;
  dimension_->Edge2 = edge;
  if (Scene.Undo) {
    // The undo step is made when the second end is set, so a line that is given up halfway leaves
    // nothing in the undo list.
    Scene.Undo->BeginTransaction(_("Bemaßung einfügen"));
    Scene.Undo->AddItem(1, 0, std::make_unique<TGLUndoObject>(dimension_, Scene.Undo));
    Scene.Undo->EndTransaction();
  }
  // Cleared before the tool is armed again. While it is set, EndDrawing treats the line as
  // unfinished and would remove it.
  dimension_ = nullptr;
  firstPointSet_ = AddDimension = false;
  Scene.StartAddDimension(type);
}

// Called repeatedly while keypad keys are held. The movements are multiplied by Dt, so their speed
// does not depend on how often this runs, and several keys can act at once.
void TGLInteractor::CadencerProgress(float Dt, const std::set<TInteractorKey>& Held) {
  TGLCamera* cam = Camera();
  if (!cam || Held.empty()) return;
  const auto held = [&](TInteractorKey k) { return Held.count(k) > 0; };
  using K = TInteractorKey;
  if (Orthogonal()) {
    const float s = cam->SceneScale > 0 ? cam->SceneScale : 1;
    if (held(K::Keypad4)) CameraSlide(*cam, -Dt / s);
    if (held(K::Keypad6)) CameraSlide(*cam, Dt / s);
    if (held(K::Keypad8)) CameraLift(*cam, Dt / s);
    if (held(K::Keypad2)) CameraLift(*cam, -Dt / s);
    // Grows in proportion to the scale itself: at scale 1 and Dt 0.02 it becomes 1.04. The limits
    // of 15 and 0.005 end the zoom.
    if (held(K::KeypadPlus)) cam->SceneScale = std::min(cam->SceneScale + cam->SceneScale * 2 * Dt, 15.0f);
    if (held(K::KeypadMinus)) cam->SceneScale = std::max(cam->SceneScale - cam->SceneScale * 2 * Dt, 0.005f);
  } else {
    if (held(K::Keypad8)) CameraMoveForward(*cam, 8 * Dt);
    if (held(K::Keypad2)) CameraMoveForward(*cam, -8 * Dt);
    if (held(K::Keypad4)) CameraSlide(*cam, -8 * Dt);
    if (held(K::Keypad6)) CameraSlide(*cam, 8 * Dt);
    if (held(K::Keypad7)) CameraLift(*cam, 8 * Dt);
    if (held(K::Keypad1)) CameraLift(*cam, -8 * Dt);
    // Changes the y of the position directly, whichever way the camera looks, unlike the lift on
    // keys 7 and 1.
    if (held(K::Keypad9)) cam->SetPosition(VectorAdd(cam->Position(), {0, 8 * Dt, 0}));
    if (held(K::Keypad3)) cam->SetPosition(VectorAdd(cam->Position(), {0, -8 * Dt, 0}));
    if (held(K::KeypadPlus)) {
      if (cam->TargetObject) CameraAdjustDistance(*cam, 1 - Dt);
      else CameraMoveForward(*cam, 8 * Dt);
    }
    if (held(K::KeypadMinus)) {
      if (cam->TargetObject) CameraAdjustDistance(*cam, 1 + Dt);
      else CameraMoveForward(*cam, -8 * Dt);
    }
  }
  ViewChanged();
}

// ---------------------------------------------------------------- snap

float TGLInteractor::SnapRadius() const {
  TGLCamera* c = Camera();
  const float s = c && c->SceneScale > 0 ? c->SceneScale : 1;
  // The radius shrinks as the view is enlarged, so it covers the same distance on the screen: 0.02
  // at scale 1, 0.01 at scale 2.
  return 0.02f / s;
}

TGLBaseSceneObject* TGLInteractor::SnapMarker() const { return snapMarker_; }

// The arrow from the searched point to the snap point, lifted toward the
// viewer along the viewing axis so that it shows in front of the scene;
// its head keeps its size on the screen.
void TGLInteractor::ShowSnapArrow(const TAffineVector& From, const TAffineVector& To) {
  const int tag = ViewTag();
  const float scale = Camera() && Camera()->SceneScale > 0 ? Camera()->SceneScale : 1;
  const float head = 1 / (20 * scale) / 2;
  // The viewing axis and the side toward the viewer.
  const std::size_t axis = tag == 0 ? 1 : tag <= 2 ? 2 : 0;
  // Both ends get the same value on the viewing axis, so the arrow lies flat to the viewer. Views
  // 2 and 4 look from the opposite side and need the negative one.
  const float lift = tag == 2 || tag == 4 ? -10.0f : 10.0f;
  TAffineVector a = From, b = To;
  a[axis] = b[axis] = lift;
  TAffineVector d = VectorSubtract(b, a);
  const float length = VectorLength(d);
  // A snap point right under the cursor still gets a head: pointing down
  // the screen.
  d = length > 1e-6f ? VectorScale(d, 1 / length) : (tag == 0 ? TAffineVector{0, 0, 1} : TAffineVector{0, -1, 0});
  TAffineVector side{0, 0, 0};
  side[axis] = 1;
  side = VectorCrossProduct(d, side);
  const TAffineVector back = VectorSubtract(b, VectorScale(d, head));
  snapMarker_->Point = b;
  // The points are read in pairs: the shaft from a to b, then the two strokes of the head, which
  // both start at the tip.
  snapMarker_->Segments = {a, b, b, VectorAdd(back, VectorScale(side, head / 2)), b, VectorSubtract(back, VectorScale(side, head / 2))};
  snapMarker_->Visible = true;
}

void TGLInteractor::HideSnapMarker() {
  if (snapMarker_) snapMarker_->Visible = false;
}

// Looks for the snap point nearest to Query among the visible graphics and, in the top view, the
// wall corners. SnapPoint may be used only if the result is not null. Corner is 0 unless a wall
// won. The search also shows or hides the arrow, so it has a visible effect even when the caller
// ignores the result.
TGLBaseSceneObject* TGLInteractor::FindSnapWorld(const TAffineVector& Query, TAffineVector& SnapPoint, int& Corner) {
  const int tag = ViewTag();
  const float radius = SnapRadius();
  float best = 999999;
  TGLBaseSceneObject* result = nullptr;
  Corner = 0;
  // The dragged object is left out, because its own points would otherwise be the nearest.
  TGLBaseSceneObject* self = autoFangActive_ && !selected_.empty() ? selected_.front() : nullptr;
  // Groups are searched to any depth, but the owner stays the direct child of the root. The caller
  // thus gets an object it can move as a whole.
  const std::function<void(TGLBaseSceneObject*, TGLBaseSceneObject*)> search = [&](TGLBaseSceneObject* o, TGLBaseSceneObject* owner) {
    if (!o->Visible) return;
    if (dynamic_cast<TMyGLGraphic*>(o)) {
      TGLMaterialProxyObject* proxy = nullptr;
      // Starts far away, so a graphic without a snap point in reach loses against the starting
      // value of best.
      TAffineVector p{9999999, 9999999, 9999999};
      FindSnapPoint(Query, o, proxy, radius, p, ViewTag());
      const float d = VectorDistance(p, Query);
      if (d < best) best = d, SnapPoint = p, result = owner;
    } else if (IsGroupContainer(o)) {
      for (int i = 0; i < o->Count(); ++i) search(o->Children(i), owner);
    }
  };
  TGLqvoScene& root = *Scene.Sceneqvo;
  for (int i = 0; i < root.Count(); ++i) {
    TGLBaseSceneObject* c = root.Children(i);
    if (c == self) continue;
    search(c, c);
  }
  if (tag == 0 && Scene.RoomManager && Scene.RoomManager->Visible) {
    for (int i = 0; i < Scene.RoomManager->Count(); ++i) {
      auto* floor = dynamic_cast<TGLFloor*>(Scene.RoomManager->Children(i));
      if (!floor || !floor->Visible) continue;
      const TMatrix m = floor->AbsoluteMatrix();
      const TMatrix inv = MatrixInvert(m);
      TAffineVector local = VectorTransform(Query, inv);
      // Corners are compared on the floor's ground: its axis that points up
      // in the world is cleared.
      const TAffineVector up = VectorTransformDirection(YVector, inv);
      std::size_t h = 0;
      for (std::size_t k = 1; k < 3; ++k)
        if (std::abs(up[k]) > std::abs(up[h])) h = k;
      local[h] = 0;
      float d = 9999999;
      TGLBaseSceneObject* wall = nullptr;
      int corner = 0;
      TAffineVector point{0, 0, 0};
      floor->FindNearestWallCorner(local, d, wall, corner, point, radius);
      if (!wall) continue;
      // The corner goes back to the world and onto the plan's level, so its distance is comparable
      // with that of the graphics' points.
      const TAffineVector w = FlattenForTag(VectorTransform(point, m), 0);
      const float dist = VectorDistance(w, Query);
      if (dist < best) best = dist, SnapPoint = w, result = wall, Corner = corner;
    }
  }
  // The limit is strict: a point exactly at the radius no longer snaps.
  if (result && best < radius) {
    ShowSnapArrow(Query, SnapPoint);
    return result;
  }
  HideSnapMarker();
  return nullptr;
}

TGLBaseSceneObject* TGLInteractor::FindNearestSnapPoint(const TAffineVector& PlanPoint, TAffineVector& SnapPoint, int& Corner) {
  const int tag = ViewTag();
  // Turns a plan point into world terms with the depth of the view set to 0. The plan point (2, 3,
  // 1) becomes (2, 0, -3) in the top view, (2, 1, 0) in views 1 and 2, and (0, 1, -3) in views 3
  // and 4.
  TAffineVector q = tag == 0 ? TAffineVector{PlanPoint[0], 0, -PlanPoint[1]}
                  : tag <= 2 ? TAffineVector{PlanPoint[0], PlanPoint[2], 0}
                             : TAffineVector{0, PlanPoint[2], -PlanPoint[1]};
  return FindSnapWorld(q, SnapPoint, Corner);
}

TGLBaseSceneObject* TGLInteractor::FindAutoFangPoint(const TAffineVector& PlanPoint, TAffineVector& World) {
  // While an object is dragged or placed, its snap point is fixed and only carried along with its
  // matrix; PlanPoint plays no part then. Otherwise the nearest point of the selected graphic is
  // looked up and remembered.
  if (dragUndoOpen_ || ObjectLoaded) {
    if (!autoFangObject_) return nullptr;
    World = FlattenForTag(VectorTransform(autoFangPoint_, autoFangObject_->AbsoluteMatrix()), ViewTag());
    return autoFangObject_;
  }
  // Not yet fixed: the selected graphic's snap point nearest to the point.
  auto* g = selected_.empty() ? nullptr : dynamic_cast<TMyGLGraphic*>(selected_.front());
  if (!g || !g->Visible) return nullptr;
  const TAffineVector q = FlattenForTag(PlanToWorld(PlanPoint), ViewTag());
  TGLMaterialProxyObject* proxy = nullptr;
  TAffineVector p{9999999, 9999999, 9999999};
  FindSnapPoint(q, g, proxy, SnapRadius(), p, ViewTag());
  if (VectorDistance(p, q) >= SnapRadius()) return nullptr;
  autoFangObject_ = Climb(g, false);
  // Kept in the frame of the outermost group, the object that will be moved, so it stays right
  // wherever the drag takes it.
  autoFangPoint_ = VectorTransform(p, MatrixInvert(autoFangObject_->AbsoluteMatrix()));
  World = p;
  return autoFangObject_;
}

// Fixes the snap point from outside, for an object that is being placed. With UseAutoFang off
// nothing is stored.
void TGLInteractor::SetAutoFangObject(TGLBaseSceneObject* Obj, const TAffineVector& LocalPoint) {
  if (!UseAutoFang) {
    autoFangActive_ = false;
    return;
  }
  autoFangActive_ = true;
  autoFangObject_ = Obj;
  autoFangPoint_ = LocalPoint;
}

void TGLInteractor::ApplyAutoFang() {
  if (UseAutoFang && autoFangObject_ && autoFangActive_) {
    TAffineVector ref;
    // The zero point is not used as long as a drag or a placement is running, since the fixed
    // point is returned then.
    if (FindAutoFangPoint({0, 0, 0}, ref)) {
      TAffineVector snap;
      int corner = 0;
      if (FindSnapWorld(ref, snap, corner)) {
        TAffineVector p = autoFangObject_->Position();
        if (ViewTag() == 0) {
          p[0] += snap[0] - ref[0];
          // Plan y runs against world z, hence the minus: a snap point at z = -3.0 and an own
          // point at -2.9 move the object by +0.1 in y. The other views correct the height only.
          p[1] -= snap[2] - ref[2];
        } else {
          p[2] += snap[1] - ref[1];
        }
        autoFangObject_->SetPosition(p);
      }
    }
  }
  // Cleared whether or not a snap was found, so a second call for the same drag does nothing.
  autoFangActive_ = false;
  HideSnapMarker();
  autoFangObject_ = nullptr;
}

namespace {
// The highest world height of the object's box corners.
bool TopOf(const TGLBaseSceneObject& O, float& Top) {
  TAffineVector a, b;
  if (!OwnBounds(O, a, b)) return false;
  const TMatrix m = O.AbsoluteMatrix();
  bool first = true;
  for (const TAffineVector& c : BoxCorners(a, b)) {
    // World height is the y coordinate. Each corner is tested because a tilted object can have its
    // highest point at any of them.
    const float y = VectorTransform(c, m)[1];
    Top = first ? y : std::max(Top, y);
    first = false;
  }
  return true;
}
}  // namespace

// Takes the highest surface under the cursor, not the nearest hit, so an object dropped on a table
// with a box on it stands on the box. The object being placed and the group around it are left
// out. Without any surface the result is null.
TGLBaseSceneObject* TGLInteractor::FindSupportUnderCursor(int X, int Y) {
  TGLBaseSceneObject* best = nullptr;
  float bestHeight = 0;
  TGLBaseSceneObject* placed = ObjectLoaded ? Climb(ObjectLoaded, false) : nullptr;
  for (const TPickHit& h : PickObjects(Scene, View(), X - 1, Y - 1, X + 1, Y + 1, 64)) {
    TGLBaseSceneObject* offer = nullptr;
    float height = 0;
    if (dynamic_cast<TGLMaterialProxyObject*>(h.Object)) {
      TMyGLGraphic* g = AncestorOf<TMyGLGraphic>(h.Object);
      if (!g || Climb(g, false) == placed || g == ObjectLoaded || !TopOf(*g, height)) continue;
      offer = g;
    } else {
      TGLRoom* room = dynamic_cast<TGLRoom*>(h.Object);
      if (!room) room = dynamic_cast<TGLRoom*>(h.Object->Parent());
      TGLFloor* floor = room ? AncestorOf<TGLFloor>(room) : nullptr;
      if (!floor) continue;
      offer = floor;
      height = floor->AbsolutePosition()[1];
    }
    // The first of equal heights stays.
    if (!best || height > bestHeight) best = offer, bestHeight = height;
  }
  // A room has no box of its own: its floor offers itself where the ray
  // meets the floor inside one of its rooms.
  if (Scene.RoomManager && Scene.RoomManager->Visible) {
    const TPixelRay ray = RayAtPixel(View(), static_cast<float>(X), static_cast<float>(Y));
    for (int i = 0; i < Scene.RoomManager->Count(); ++i) {
      auto* floor = dynamic_cast<TGLFloor*>(Scene.RoomManager->Children(i));
      if (!floor || !floor->Visible) continue;
      const TMatrix inv = MatrixInvert(floor->AbsoluteMatrix());
      const TAffineVector o = VectorTransform(ray.Origin, inv), d = VectorTransformDirection(ray.Direction, inv);
      // A ray parallel to the floor never meets it, and the division below would fail.
      if (std::abs(d[1]) < 1e-9f) continue;
      // In the floor's own frame the ground is y = 0. A ray from height 5 with a direction of -1
      // in y meets it at t = 5; a negative t lies behind the eye.
      const float t = -o[1] / d[1];
      if (t < 0) continue;
      const float px = o[0] + t * d[0], pz = o[2] + t * d[2];
      std::vector<float> nx, nz;
      for (const auto& n : floor->NodeList.Items) nx.push_back(n[0]), nz.push_back(n[2]);
      for (TGLRoom* room : floor->RoomList()) {
        const auto& loop = room->nodeindices;
        // A room needs at least three corners, and each index has to name an existing node before
        // the point test reads the coordinates.
        const bool valid = loop.size() >= 3 && std::all_of(loop.begin(), loop.end(), [&](int k) { return floor->NodeList.Valid(k); });
        if (!room->Visible || !valid || !PointInLoop(loop, nx, nz, px, pz)) continue;
        const float height = floor->AbsolutePosition()[1];
        if (!best || height > bestHeight) best = floor, bestHeight = height;
        break;
      }
    }
  }
  return best;
}

// The dropped object stands on the support: its bottom on the support's
// top (or the floor); a height other than its own is asked for first.
void TGLInteractor::DropOnSupport(TGLBaseSceneObject& Obj) {
  if (!support_) return;
  // The plan's 2D drawing stays out of the boxes.
  TGLqvoScene& root = *Scene.Sceneqvo;
  const bool plan = root.Render2D;
  root.Render2D = false;
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  OwnBounds(Obj, a, b);
  // The bottom of the box in the parent's measure, relative to the object's origin. For a box
  // reaching 0.4 below the origin it is -0.4, and on a top at 0.75 the origin has to go to 1.15.
  const float bottom = a[2] * Obj.Scale()[2];
  float h = 0;
  bool known = true;
  if (dynamic_cast<TGLFloor*>(support_)) h = support_->AbsolutePosition()[1] - bottom;
  else if (float top = 0; TopOf(*support_, top)) h = top - bottom;
  else known = false;
  // Put back before the first return that follows, so the plan keeps its drawing mode on each
  // path.
  root.Render2D = plan;
  // The plan's heights are world heights below the container, which is
  // pitched but not lifted.
  const float factor = ObjectDefaults.Inch ? 39.370079f : 1000.0f;
  // A height that rounds to 0 whole millimetres or inches counts as no height, and the object
  // stays as it is without a question.
  if (!known || std::lround(h * factor) == 0) return;
  if (Scene.Viewer()) Scene.Viewer()->Invalidate();
  // If the question is answered with no, the object's bottom goes to height 0. Without a handler
  // the height found is used.
  if (OnAskDropHeight && !OnAskDropHeight(h)) h = -bottom;
  TAffineVector p = Obj.Position();
  p[2] = h;
  Obj.SetPosition(p);
}

// With Off the tool itself ends and the pick is dropped; without it only the points chosen so far
// are forgotten, and the next pair can begin.
void TGLInteractor::EndMarkerSnap(bool Off) {
  if (Off) {
    ObjektFang_3D = false;
    pick_ = nullptr;
  }
  markerSource_ = markerTarget_ = nullptr;
  markerNewPick_ = true;
  Scene.ShowSnapMarkers(false, true, true, nullptr, false);
}

// The hits of the 7 x 7 pixels in order: parts of graphics nearest first,
// then the markers there, nearest to the eye first. A click on a graphic
// while none is chosen shows its markers; a marker then gives the point.
void TGLInteractor::MarkerSnap(const TGLMouseEvent& E) {
  if (E.Button == TMouseButton::mbRight) {
    EndMarkerSnap(true);
    Refresh();
    return;
  }
  if (E.Button != TMouseButton::mbLeft) return;
  std::vector<TPickHit> hits = PickObjects(Scene, View(), E.X - 3, E.Y - 3, E.X + 3, E.Y + 3, 64);
  // Markers have no box: they are hit where they show within the square.
  const TViewMatrices v = View();
  const TPixelRay ray = RayAtPixel(v, static_cast<float>(E.X), static_cast<float>(E.Y));
  std::vector<TPickHit> markers;
  for (int i = 0; Scene.SnapMarkers && i < Scene.SnapMarkers->Count(); ++i) {
    auto* m = dynamic_cast<TGLSnapMarker*>(Scene.SnapMarkers->Children(i));
    float x = 0, y = 0;
    // Skips the arrow marker, which has segments, and markers that belong to no object or do not
    // show in the view.
    if (!m || !m->Segments.empty() || !m->Owner || !PixelOfWorld(v, m->Point, x, y)) continue;
    if (std::abs(x - static_cast<float>(E.X)) <= 3 && std::abs(y - static_cast<float>(E.Y)) <= 3)
      markers.push_back({m, VectorDistance(m->Point, ray.Origin)});
  }
  std::stable_sort(markers.begin(), markers.end(), [](const TPickHit& a, const TPickHit& b) { return a.Depth < b.Depth; });
  hits.insert(hits.end(), markers.begin(), markers.end());
  for (const TPickHit& h : hits) {
    if (dynamic_cast<TGLMaterialProxyObject*>(h.Object)) {
      // A full snap takes four clicks: a graphic, one of its markers, a second graphic, one of its
      // markers. markerNewPick_ is true while a graphic is expected and false while a marker is,
      // so each kind of hit is ignored at the wrong time.
      if (!markerNewPick_) continue;
      TMyGLGraphic* g = AncestorOf<TMyGLGraphic>(h.Object);
      auto* chosen = dynamic_cast<TGLObjectContainer*>(g ? Climb(g, false) : nullptr);
      if (!chosen) continue;
      pick_ = chosen;
      markerNewPick_ = false;
      // Its origin, the corners of its box and the snap points of its blocks.
      Scene.ShowSnapMarkers(true, true, false, chosen, true);
      continue;
    }
    auto* m = dynamic_cast<TGLSnapMarker*>(h.Object);
    if (!m || markerNewPick_) continue;
    if (!markerSource_) {
      markerSource_ = m->Owner;
      markerFirst_ = m->Point;
      // The chosen marker is brightened as a sign, each colour part by 0.5 and at most to 1.
      for (std::size_t k = 0; k < 3; ++k) m->Colour[k] = std::min(1.0f, m->Colour[k] + 0.5f);
      markerNewPick_ = true;
      break;
    }
    // Another marker of the source object is ignored, since an object cannot be snapped to itself.
    if (m->Owner != markerSource_) {
      markerTarget_ = m->Owner;
      markerSecond_ = m->Point;
      markerNewPick_ = true;
      break;
    }
  }
  if (markerSource_ && markerTarget_ && Scene.Undo) {
    // The target's marker lands on the source's: world differences turned
    // into plan ones.
    Scene.Undo->BeginTransaction(_("Objektfang"));
    Scene.Undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(markerTarget_, Scene.Undo, true));
    TAffineVector p = markerTarget_->Position();
    p[0] += markerFirst_[0] - markerSecond_[0];
    // The order is turned round for y because plan y is the negative of world z. With the source
    // at z = -2 and the target at -1, the target moves by +1 in y.
    p[1] += markerSecond_[2] - markerFirst_[2];
    p[2] += markerFirst_[1] - markerSecond_[1];
    markerTarget_->SetPosition(p);
    Scene.Undo->EndTransaction();
    EndMarkerSnap(false);
  }
  Refresh();
}

void TGLInteractor::TwoClickSnap(const TGLMouseEvent& E) {
  if (E.Button == TMouseButton::mbRight) {
    ObjektFang = false;
    HideSnapMarker();
    snapSource_ = nullptr;
    return;
  }
  if (E.Button != TMouseButton::mbLeft) return;
  TAffineVector point;
  int corner = 0;
  TGLBaseSceneObject* owner = FindNearestSnapPoint(ScreenToPlane(E.X, E.Y, true), point, corner);
  // The first click sets the point that stays, the second names the object that moves to it. A
  // first click that finds nothing leaves snapSource_ null, so the next click counts as the first
  // again.
  if (!snapSource_) {
    snapSource_ = owner;
    firstSnapPoint_ = point;
    return;
  }
  // A wall does not move by itself, so the floor it belongs to is moved.
  if (auto* wall = dynamic_cast<TGLWall*>(owner)) owner = wall->Parent();
  if (owner && owner != snapSource_ && Scene.Undo) {
    Scene.Undo->BeginTransaction(_("Objektfang"));
    Scene.Undo->AddItem(2, 0, std::make_unique<TGLUndoObject>(owner, Scene.Undo, true));
    TAffineVector p = owner->Position();
    if (ViewTag() == 0) {
      p[0] += firstSnapPoint_[0] - point[0];
      p[1] += point[2] - firstSnapPoint_[2];
    } else {
      // Views other than the top one align the height alone, and x and y stay.
      p[2] += firstSnapPoint_[1] - point[1];
    }
    owner->SetPosition(p);
    Scene.Undo->EndTransaction();
  }
  snapSource_ = nullptr;
  HideSnapMarker();
  Refresh();
}

// ------------------------------------------------------------- drawing

TAffineVector TGLInteractor::CapturePoint(int X, int Y) {
  // A snap point takes precedence over the grid and is turned back from world into plan terms: (2,
  // 0, -3) becomes (2, 3, 0). The grid rounds only when no snap point is near.
  TAffineVector p = ScreenToPlane(X, Y, true);
  if (MouseFang) {
    TAffineVector snap;
    int corner = 0;
    if (FindNearestSnapPoint(p, snap, corner)) return {snap[0], -snap[2], 0};
  }
  if (Scene.Grid && Scene.Grid->UseGrid) {
    p[0] = RoundTo(p[0], Scene.Grid->XSamplingScale.Step);
    p[1] = RoundTo(p[1], Scene.Grid->YSamplingScale.Step);
  }
  return p;
}

void TGLInteractor::DrawingMouseUp(const TGLMouseEvent& E) {
  if (AddDimension) {
    DimensionMouseUp(E);
    return;
  }
  TGLMyCanvas* canvas = Scene.Canvas;
  if (!canvas || (!AddWithBox && !AddWithLines) || E.Button == TMouseButton::mbMiddle) return;
  // A copy, since EndDrawing clears the member and the tool is armed again with the same type.
  const std::string type = NewPrimitiveType;
  if (AddWithBox) {
    if (E.Button == TMouseButton::mbRight) {
      EndDrawing();
      MouseFang = false;
      HideSnapMarker();
      return;
    }
    TAffineVector p = CapturePoint(E.X, E.Y);
    // The first click fixes one corner and opens the box on the canvas, and the second one creates
    // the object.
    if (!firstPointSet_) {
      canvas->StartPoint = p;
      canvas->CurrentPoint = p;
      canvas->SetAddBox(true);
      firstPointSet_ = true;
      return;
    }
    // A width or depth that was typed in takes precedence over the mouse position.
    if (canvas->WidthEntered) p[0] = canvas->CurrentPoint[0];
    if (canvas->DepthEntered) p[1] = canvas->CurrentPoint[1];
    const TAffineVector start = canvas->StartPoint;
    canvas->SetAddBox(false);
    firstPointSet_ = AddWithBox = false;
    try {
      Scene.AddPrimitive(type, start, p);
    } catch (const Tqvo_exception&) {
      // A box without width or depth adds nothing; the tool stays armed.
    }
    Scene.StartAddPrimitive(type);
    return;
  }
  // Lines, polylines, polygons and extrusions.
  if (E.Button == TMouseButton::mbLeft) {
    if (!canvas->DrawLines()) canvas->SetDrawLines(true);
    TAffineVector p = CapturePoint(E.X, E.Y);
    auto& pts = canvas->PointList;
    if ((E.Shift & ssCtrl) && !pts.empty()) {
      const TAffineVector& last = pts.back();
      // Ctrl makes the new segment parallel to an axis, the one with the longer way. From (1, 1) a
      // click at (1.2, 3) becomes (1, 3).
      if (std::abs(last[1] - p[1]) >= std::abs(last[0] - p[0])) p[0] = last[0];
      else p[1] = last[1];
    }
    if (canvas->DeltaXEntered) p[0] = canvas->CurrentPoint[0];
    if (canvas->DeltaYEntered) p[1] = canvas->CurrentPoint[1];
    // Typed values hold for one point, and the next one follows the mouse again.
    canvas->DeltaXEntered = canvas->DeltaYEntered = false;
    pts.push_back(p);
    // A plain line is complete with its second point. Other types collect points until the right
    // button ends them.
    if (type == "Line" && pts.size() >= 2) {
      const auto copy = pts;
      firstPointSet_ = AddWithLines = false;
      canvas->SetDrawLines(false);
      pts.clear();
      Scene.AddLineObject(type, copy);
      Scene.StartAddLines(type);
      return;
    }
    firstPointSet_ = true;
    return;
  }
  if (E.Button == TMouseButton::mbRight) {
    // Copied before EndDrawing empties the list. The right button turns the collected points into
    // an object, but for a plain line it discards them.
    const auto copy = canvas->PointList;
    const bool make = type != "Line";
    EndDrawing();
    HideSnapMarker();
    if (type == "Line") MouseFang = false;
    if (make && !copy.empty()) Scene.AddLineObject(type, copy);
  }
}

}  // namespace kelmoria
