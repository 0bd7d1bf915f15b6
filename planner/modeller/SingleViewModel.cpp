/*
 * Runs the editing of one graphic taken out of a planning, whose parts hang under its 2D and 3D
 * containers. Selecting a part builds a box and handles as scene objects, and the operation name
 * stored in a handle decides which drag method responds to it. A change follows one pattern: open
 * an undo step, store the state before the change, change the scene, then close the step or cancel
 * it. Commands that rebuild the tree first run ClearSelection, which takes the box, handles and
 * snap markers out of the scene. The raw pointers to these helpers, to the part and to the graphic
 * own nothing, so they are reset before their objects go. Loaded sales blocks arrive through the
 * planner and are cloned into new groups of the edited graphic.
 */
#include "SingleViewModel.h"

#include <array>
#include <cmath>

#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "BZip2Streams.h"
#include "GLBase.h"
#include "GLSceneImports.h"
#include "SceneDocuments.h"
#include "UnitBase64.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using gl::TAffineVector;
using gl::TGLBaseSceneObject;
using namespace gl;

namespace {
constexpr int kBoxLinesTag = 201;

// The visible cube is the first child that BuildManipulators gives a handle; the drag methods
// recolour it. The result is null for a handle without children or with another kind of first
// child.
TGLCustomSceneObject* HandleBody(TGLBaseSceneObject& H) {
  return H.Count() > 0 ? dynamic_cast<TGLCustomSceneObject*>(H.Children(0)) : nullptr;
}
}  // namespace

// Both arguments are kept as references, so they must outlive the model. Nothing is edited until
// Open has run.
TSingleViewModel::TSingleViewModel(TGLSceneManager& planner, TGLBaseSceneObject& root) : Planner(planner), Root(root) {}

TSingleViewModel::~TSingleViewModel() = default;

void TSingleViewModel::Open(std::unique_ptr<TGLBaseSceneObject> Object) {
  if (!Object) return;
  edited_ = Object.get();
  // The values follow the field order of TPlacement: position, rotation, up, direction, scale.
  // They must be read before the neutral placement is set below.
  saved_ = {edited_->Position(), edited_->Rotation(), edited_->Up(), edited_->Direction(), edited_->Scale()};
  edited_->SetPosition(0, 0, 0);
  edited_->ResetRotations();
  edited_->SetScale({1, 1, 1});
  Root.AddChild(std::move(Object));
  PrepareDisplay();
  // Last, so that nothing done while opening counts as a change by the user.
  Undo.SetModified(false);
}

// Runs after Open and again after a block was loaded. It switches on the two containers and leaves
// the Visible flag of a single part alone, so a hidden part stays hidden.
void TSingleViewModel::PrepareDisplay() {
  if (TMyGLGraphic* g = Graphic()) {
    g->Proxys2D()->Visible = true;
    g->Proxys3D()->Visible = true;
    g->SetLineStyle2D(1, 0);
    g->SetLineStyle3D(2, 0);
    g->SetRenderMode3D(true, false, false);
    g->Set2DStyle(false, "", -1, 0);
  }
}

// The caller receives ownership. The selection goes first, so the box does not leave with the
// graphic and no move handles stay behind beside it. Without an opened graphic the result is null.
std::unique_ptr<TGLBaseSceneObject> TSingleViewModel::Close() {
  ClearSelection();
  if (!edited_) return nullptr;
  // The unique_ptr keeps the graphic alive after it leaves its parent, which is why edited_ can
  // still be used for putting the placement back.
  std::unique_ptr<TGLBaseSceneObject> g = edited_->Parent() ? edited_->Parent()->Remove(edited_) : nullptr;
  edited_->SetPosition(saved_.Position);
  edited_->SetScale(saved_.Scale);
  edited_->SetDirection(saved_.Direction);
  edited_->SetUp(saved_.Up);
  edited_->SetRotation(saved_.Rotation);
  edited_ = nullptr;
  return g;
}

TModellerCloseCheck TSingleViewModel::CloseCheck() const {
  const TMyGLGraphic* g = Graphic();
  if (!g) return TModellerCloseCheck::Allowed;
  // Counts the direct children of both containers. This test comes before the one for visibility,
  // since an empty graphic has no visible part either and would otherwise be reported as hidden.
  if (g->Proxys2D()->Count() + g->Proxys3D()->Count() == 0) return TModellerCloseCheck::NoParts;
  if (!g->HasVisibleProxies()) return TModellerCloseCheck::AllPartsHidden;
  return TModellerCloseCheck::Allowed;
}

// The first click on a part shows the box alone (mode 0). Further left clicks on it give 1, 2, 3
// and then 1 again, so mode 0 returns only through another selection. A click with another button
// keeps the mode and rebuilds the handles.
void TSingleViewModel::SelectPart(TGLMaterialProxyObject* Part, bool LeftButton) {
  if (!Part) {
    ClearSelection();
    return;
  }
  if (Part == selected_) {
    if (LeftButton && ++handleMode_ > 3) handleMode_ = 1;
  } else {
    handleMode_ = 0;
  }
  RemoveManipulators();
  selected_ = Part;
  // The placement at selection time becomes the one CancelDrag returns to.
  Commit();
  if (TMyGLGraphic* g = Graphic()) {
    g->SetEditMaterial(handleMode_ != 0);
    g->SetRender3DLines(handleMode_ != 0);
  }
  BuildManipulators();
}

// Ends everything tied to the selection, snap mode included. It does not close an open drag step;
// CancelDrag deals with that step before it calls this.
void TSingleViewModel::ClearSelection() {
  EndSnapMode();
  RemoveManipulators();
  if (selected_)
    if (TMyGLGraphic* g = Graphic()) g->SetEditMaterial(false);
  selected_ = nullptr;
  handleMode_ = 0;
  if (TMyGLGraphic* g = Graphic()) g->SetRender3DLines(false);
}

// Stores the placement in the frame of the part's parent. Without a selection the earlier values
// stay.
void TSingleViewModel::Commit() {
  if (selected_)
    committed_ = {selected_->Position(), selected_->Rotation(), selected_->Up(), selected_->Direction(), selected_->Scale()};
}

void TSingleViewModel::RemoveManipulators() {
  // The active handle is a child of one of the two holders removed below, so its pointer would
  // dangle if it were kept.
  activeHandle_ = nullptr;
  // Remove hands back ownership and the result is dropped here, which destroys the holder together
  // with its handles.
  if (moveHolder_ && moveHolder_->Parent()) moveHolder_->Parent()->Remove(moveHolder_);
  moveHolder_ = nullptr;
  if (boxLines_ && boxLines_->Parent()) boxLines_->Parent()->Remove(boxLines_);
  boxLines_ = nullptr;
}

// Creates the box for the selected part and the handles for the current mode. RemoveManipulators
// must have run before: the pointers are overwritten here, and an older box or holder would stay
// in the scene.
void TSingleViewModel::BuildManipulators() {
  TGLMaterialProxyObject* part = selected_;
  if (!part) return;
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  // The bounds are taken in the part's own frame. The box becomes a child of the part, so it
  // moves, turns and scales along without being rebuilt.
  SubtreeBounds(*part, part, a, b);
  const auto c = BoxCorners(a, b);
  auto box = std::make_unique<TGLLines>();
  box->Name = "Boxlines";
  box->Tag = kBoxLinesTag;
  box->LineWidth = 2;
  box->NodesAspect = TLineNodesAspect::lnaInvisible;
  box->SplineMode = TLineSplineMode::lsmSegments;
  box->LineColor = {1, 0, 0, 1};
  // The edge list names corners in pairs, and segment mode draws one separate line for each pair
  // of nodes.
  for (int e : kBoxEdges) box->AddNode(c[static_cast<std::size_t>(e)]);
  boxLines_ = static_cast<TGLLines*>(part->AddChild(std::move(box)));

  // An arrow along its axis (red x, green y, blue z) or a small cube.
  const auto handle = [part](TGLBaseSceneObject& Holder, const TAffineVector& At, const TAffineVector& Axis, const char* Op,
                             float Length) {
    auto* h = Holder.AddNewChild<TGLPickOperation>();
    // The drag methods compare this name and read the axis from its last letter, so a new name
    // here needs a matching change there.
    h->OpType = Op;
    h->OpObject = part;
    // A handle is its own reference point unless changed afterwards. The reference is the point
    // that stays still while the part turns or scales.
    h->RefObject = h;
    h->SetPosition(At);
    // With zero scale the handle has no extent until UpdateHandles gives it a size for the camera.
    h->SetScale({0, 0, 0});
    auto* body = h->AddNewChild<TGLCube>();
    if (Length > 0) {
      h->SetDirection(Axis);
      body->CubeWidth = body->CubeHeight = 0.8f;  // a few pixels wide: easy to grab
      body->CubeDepth = Length;
      // A cube is centred on its position, so half the length makes the arrow start at the handle:
      // length 10 reaches from 0 to 10 along the axis.
      body->SetPosition(0, 0, Length / 2);
      // The axis doubles as the colour: (0, 0, 1) is both the z direction and blue.
      body->Material.FrontProperties.Diffuse = {Axis[0], Axis[1], Axis[2], 1};
    } else {
      body->CubeWidth = body->CubeHeight = body->CubeDepth = 2.5f;
      body->Material.FrontProperties.Diffuse = {0, 0, 0.8f, 1};
    }
    return h;
  };
  // The order Z, X, Y must match the name lists below, as both are read with the same index.
  const TAffineVector axes[3] = {ZVector, XVector, YVector};
  // Corners 0 and 6 are diagonally opposite, so their midpoint is the box centre: (0, 0, 0) and
  // (2, 1, 4) give (1, 0.5, 2).
  const TAffineVector centre = VectorScale(VectorAdd(c[0], c[6]), 0.5f);
  if (handleMode_ == 1 && part->Parent()) {
    // In the frame of the part's parent, beside the graphic: the parts
    // tree, the closing checks and the undo copies see only parts.
    TGLBaseSceneObject& holderParent = Root.Parent() ? *Root.Parent() : Root;
    moveHolder_ = holderParent.AddNewChild<TGLPickOperationDummy>();
    // Cancels the holder parent's own matrix, so that the holder's absolute frame equals that of
    // the part's parent. The arrows then point along the axes in which the part's position is
    // counted, however the part itself is turned, and DragMove can change a single coordinate.
    moveHolder_->SetLocalMatrix(
        MatrixMultiply(part->Parent()->AbsoluteMatrix(), MatrixInvert(holderParent.AbsoluteMatrix())));
    moveHolder_->OpObject = part;
    // The two corners are given in the part's own frame, with 1 as the fourth component because
    // they are points and not directions.
    moveHolder_->Corner1 = {c[0][0], c[0][1], c[0][2], 1};
    moveHolder_->Corner2 = {c[6][0], c[6][1], c[6][2], 1};
    const char* names[3] = {"Move_Z", "Move_X", "Move_Y"};
    for (int corner = 0; corner < 2; ++corner)
      for (int i = 0; i < 3; ++i) handle(*moveHolder_, {0, 0, 0}, axes[i], names[i], 10);
    // All six arrows were created at the holder's origin; this call brings them to the two
    // corners.
    moveHolder_->UpdateCorners();
  } else if (handleMode_ == 2) {
    const char* names[3] = {"Rot_Z", "Rot_X", "Rot_Y"};
    // These handles are children of the box and so turn together with the part.
    for (int i = 0; i < 3; ++i) handle(*boxLines_, centre, axes[i], names[i], 13);
  } else if (handleMode_ == 3) {
    // The centre cube keeps itself as reference, so the part scales about its middle.
    handle(*boxLines_, centre, {}, "Scale", 0);
    TGLPickOperation* corner[8];
    // All eight cubes must exist before they are linked, since the first one refers to the
    // seventh.
    for (std::size_t i = 0; i < 8; ++i) corner[i] = handle(*boxLines_, c[i], {}, "Scale", 0);
    // Each corner is paired with the one across the diagonal: dragging corner 0 holds corner 6
    // still, and dragging 6 holds 0.
    static constexpr std::size_t opposite[8] = {6, 7, 4, 5, 2, 3, 0, 1};
    for (std::size_t i = 0; i < 8; ++i) corner[i]->RefObject = corner[opposite[i]];
  }
}

// Collects the direct children of both holders that are handles. Move arrows hang under
// moveHolder_, turn and scale handles under the box; a holder that does not exist is passed over.
std::vector<TGLPickOperation*> TSingleViewModel::Handles() const {
  std::vector<TGLPickOperation*> r;
  for (TGLBaseSceneObject* holder : {static_cast<TGLBaseSceneObject*>(moveHolder_), static_cast<TGLBaseSceneObject*>(boxLines_)}) {
    if (!holder) continue;
    for (int i = 0; i < holder->Count(); ++i)
      if (auto* h = dynamic_cast<TGLPickOperation*>(holder->Children(i))) r.push_back(h);
  }
  return r;
}

void TSingleViewModel::UpdateHandles(const TGLCamera& Camera) {
  if (moveHolder_) moveHolder_->UpdateCorners();
  for (TGLPickOperation* h : Handles()) h->UpdateScale(Camera);
}

// Prepares a drag without opening an undo step, so a click that moves nothing leaves no entry in
// the history. The handle must be one of those now shown, because its address is kept until the
// drag ends.
void TSingleViewModel::BeginHandleDrag(TGLPickOperation& Handle) {
  if (!selected_) return;
  activeHandle_ = &Handle;
  dragStepOpen_ = false;
  // Kept for CancelDrag, which must not leave the graphic marked as changed by a drag that was
  // taken back.
  modifiedBeforeDrag_ = Undo.Modified;
  if (TGLCustomSceneObject* body = HandleBody(Handle)) {
    handleColour_ = body->Material.FrontProperties.Diffuse;
    body->Material.FrontProperties.Diffuse = {0, 0.8f, 0, 1};
  }
  dragPosition_ = selected_->Position();
}

// Opens a step and leaves it open: the caller closes or cancels it. It must run before the part
// changes, and it needs a selected part, which its callers check.
void TSingleViewModel::PartSnapshot(const std::string& Step) {
  Undo.BeginTransaction(Step);
  Undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(selected_, &Undo, true));
}

// Shifts the part by the way Point has drifted. If the point was at x = 2 and doubling the scale
// took it to 4, the part moves by -2. The difference is turned into the parent's frame as a
// direction, so the parent's own position has no influence.
void TSingleViewModel::KeepInPlace(const TAffineVector& Before, const TGLBaseSceneObject& Point) {
  const TAffineVector after = Point.AbsolutePosition();
  const TMatrix toParent = selected_->Parent() ? MatrixInvert(selected_->Parent()->AbsoluteMatrix()) : IdentityMatrix();
  selected_->SetPosition(VectorAdd(selected_->Position(), VectorTransformDirection(VectorSubtract(Before, after), toParent)));
}

void TSingleViewModel::DragMove(float Delta, bool GridSnap, float GridStep) {
  if (!selected_ || !activeHandle_ || activeHandle_->OpType.size() != 6 || activeHandle_->OpType.rfind("Move_", 0) != 0)
    return;
  // The sixth character is the axis letter, and its distance from 'X' is the index: Move_X gives
  // 0, Move_Y 1, Move_Z 2.
  const std::size_t a = static_cast<std::size_t>(activeHandle_->OpType[5] - 'X');
  TAffineVector p = selected_->Position();
  if (!GridSnap || GridStep <= 0) {
    if (!dragStepOpen_) PartSnapshot(_("Verschiebung")), dragStepOpen_ = true;
    p[a] += Delta;
  } else {
    // Raw travel adds up here while the part stands still; without it, mouse moves smaller than
    // half a grid step would be lost.
    dragPosition_[a] += Delta;
    // Returning before the snapshot keeps a drag that never reaches the next line out of the
    // history.
    if (std::abs(p[a] - dragPosition_[a]) <= GridStep / 2) return;
    if (!dragStepOpen_) PartSnapshot(_("Verschiebung")), dragStepOpen_ = true;
    // The nearest line to the accumulated place plus the part's old offset from its own line. With
    // step 0.5, a part at 1.1 and 0.3 of travel: 1.4 rounds to 1.5, the offset is 1.1 - 1.0 = 0.1,
    // and the part goes to 1.6.
    p[a] = std::round(dragPosition_[a] / GridStep) * GridStep + (p[a] - std::round(p[a] / GridStep) * GridStep);
  }
  selected_->SetPosition(p);
}

// One call turns by a single Angle at most: 20 pixels with an Angle of 15 give 15 degrees, and -20
// give -15. The result tells the caller whether a turn was made.
bool TSingleViewModel::DragRotate(int Pixels, int Angle) {
  if (!selected_ || !activeHandle_ || activeHandle_->OpType.size() != 5 || activeHandle_->OpType.rfind("Rot_", 0) != 0)
    return false;
  // An Angle below 1 is raised to 1, so zero travel can never count as a step.
  Angle = std::max(Angle, 1);
  if (std::abs(Pixels) < Angle) return false;
  if (!dragStepOpen_) PartSnapshot(_("Rotation")), dragStepOpen_ = true;
  const TGLBaseSceneObject& ref = activeHandle_->RefObject ? *activeHandle_->RefObject : *activeHandle_;
  // Must be read before the turn: the reference hangs under the part and moves with it, and
  // KeepInPlace needs its old place to bring the part back.
  const TAffineVector before = ref.AbsolutePosition();
  const float deg = static_cast<float>(Pixels >= 0 ? Angle : -Angle);
  switch (activeHandle_->OpType[4]) {
    case 'X': selected_->Pitch(deg); break;
    case 'Y': selected_->Turn(deg); break;
    default: selected_->Roll(-deg); break;
  }
  KeepInPlace(before, ref);
  return true;
}

// Factor applies to the present scale, so calls multiply: 1.1 twice gives 1.21. All three axes
// take the same factor, which keeps the proportions of the part. A factor of 1 opens no step.
void TSingleViewModel::DragScale(float Factor) {
  if (!selected_ || !activeHandle_ || activeHandle_->OpType != "Scale" || Factor == 1) return;
  if (!dragStepOpen_) PartSnapshot(_("Skalierung")), dragStepOpen_ = true;
  const TGLBaseSceneObject& ref = activeHandle_->RefObject ? *activeHandle_->RefObject : *activeHandle_;
  const TAffineVector before = ref.AbsolutePosition();
  selected_->SetScale(VectorScale(selected_->Scale(), Factor));
  KeepInPlace(before, ref);
}

void TSingleViewModel::EndHandleDrag() {
  // The colour goes back while the handle is still known; the pointer is cleared only afterwards.
  if (activeHandle_)
    if (TGLCustomSceneObject* body = HandleBody(*activeHandle_)) body->Material.FrontProperties.Diffuse = handleColour_;
  activeHandle_ = nullptr;
  if (dragStepOpen_) Undo.EndTransaction();
  dragStepOpen_ = false;
  // From here on, CancelDrag returns to the place just reached.
  Commit();
}

void TSingleViewModel::CancelDrag() {
  if (!selected_) return;
  if (dragStepOpen_) {
    // The step is dropped first and the flag set after it, so the flag ends up with its value from
    // before the drag.
    Undo.CancelTransaction();
    Undo.SetModified(modifiedBeforeDrag_);
  }
  dragStepOpen_ = false;
  selected_->SetPosition(committed_.Position);
  selected_->SetScale(committed_.Scale);
  selected_->SetDirection(committed_.Direction);
  selected_->SetUp(committed_.Up);
  selected_->SetRotation(committed_.Rotation);
  dragPosition_ = committed_.Position;
  // The green handle needs no recolouring, as clearing the selection destroys it.
  ClearSelection();
}

// A second call while the mode is on changes nothing and keeps a source already chosen.
void TSingleViewModel::StartSnapMode() {
  if (snapMode_) return;
  // Must come before the flag is set, because clearing the selection also ends snap mode.
  ClearSelection();
  snapMode_ = true;
  waitingForPart_ = true;
}

// The stored source marker keeps its old values, but SnapSource gives null as soon as the source
// part is reset.
void TSingleViewModel::EndSnapMode() {
  snapMode_ = false;
  waitingForPart_ = true;
  snapSourcePart_ = nullptr;
  ClearSnapMarkers();
}

// Deletes the markers and keeps the holder for the next part. Pointers obtained earlier from
// SnapMarkers are invalid afterwards.
void TSingleViewModel::ClearSnapMarkers() {
  if (snapHolder_) snapHolder_->DeleteChildren();
}

// Returns the markers that can be chosen. The box marker is told apart by its segments and left
// out.
std::vector<TGLSnapMarker*> TSingleViewModel::SnapMarkers() const {
  std::vector<TGLSnapMarker*> r;
  if (snapHolder_)
    for (int i = 0; i < snapHolder_->Count(); ++i)
      if (auto* m = dynamic_cast<TGLSnapMarker*>(snapHolder_->Children(i)); m && m->Segments.empty()) r.push_back(m);
  return r;
}

// Adds to the markers already shown, so the source's points remain while those of the target
// appear. The points are computed once in absolute coordinates and do not follow a part that moves
// later.
void TSingleViewModel::ShowSnapMarkers(TGLMaterialProxyObject& Part) {
  if (!snapHolder_) {
    // Beside the graphic, in absolute coordinates.
    TGLBaseSceneObject& holderParent = Root.Parent() ? *Root.Parent() : Root;
    snapHolder_ = holderParent.AddNewChild<TGLDummyCube>();
    snapHolder_->Name = "GLSnapPoints";
  }
  const TMatrix m = Part.AbsoluteMatrix();
  const auto point = [&](const TAffineVector& Local, const TVector& Colour) {
    auto* mk = snapHolder_->AddNewChild<TGLSnapMarker>();
    mk->Point = VectorTransform(Local, m);
    mk->Colour = Colour;
    mk->Owner = &Part;
    return mk;
  };
  point({0, 0, 0}, {0, 0, 1, 1});
  TAffineVector a{0, 0, 0}, b{0, 0, 0};
  // Bounds are measured in the part's frame and the corners transformed afterwards, so the box
  // stands turned like the part.
  SubtreeBounds(Part, &Part, a, b);
  const auto c = BoxCorners(a, b);
  for (const TAffineVector& corner : c) point(corner, {1, 0, 0, 1});
  if (TGLBlock* block = Part.Block())
    for (const TAffineVector& s : block->SnapPoints) point(s, {0, 1, 0, 1});
  auto* box = snapHolder_->AddNewChild<TGLSnapMarker>();
  box->Tag = kBoxLinesTag;
  box->Colour = {0.5f, 0.5f, 1, 1};
  box->Owner = &Part;
  for (int e : kBoxEdges) box->Segments.push_back(VectorTransform(c[static_cast<std::size_t>(e)], m));
  waitingForPart_ = false;
}

// Called twice for one snap: the first call stores the source and returns false, the second moves
// the other part. A marker whose owner is not a part, or a call outside snap mode, has no effect.
bool TSingleViewModel::ChooseSnapMarker(const TGLSnapMarker& Marker) {
  auto* part = dynamic_cast<TGLMaterialProxyObject*>(Marker.Owner);
  if (!snapMode_ || !part) return false;
  if (!snapSourcePart_) {
    snapSourcePart_ = part;
    // Point and owner are copied, since the marker object itself is deleted when the markers are
    // cleared.
    snapSourceMarker_.Point = Marker.Point;
    snapSourceMarker_.Owner = part;
    // The chosen point shows lighter.
    for (TGLSnapMarker* m : SnapMarkers())
      if (m == &Marker)
        for (int i = 0; i < 3; ++i) m->Colour[i] = std::min(1.0f, m->Colour[i] + 0.5f);
    waitingForPart_ = true;
    return false;
  }
  // Another point of the source part is ignored; the source stays chosen and the mode goes on
  // waiting for a different part.
  if (part == snapSourcePart_) return false;
  // The target's chosen point onto the source's, in the target's frame.
  Undo.BeginTransaction(_("Objektfang"));
  Undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(part, &Undo, true));
  const TMatrix toParent = part->Parent() ? MatrixInvert(part->Parent()->AbsoluteMatrix()) : IdentityMatrix();
  // Source minus target: with the source at x = 3 and the target's point at x = 1 the part moves
  // by +2, converted from absolute axes to those of its parent.
  const TAffineVector shift = VectorTransformDirection(VectorSubtract(snapSourceMarker_.Point, Marker.Point), toParent);
  part->SetPosition(VectorAdd(part->Position(), shift));
  Undo.EndTransaction();
  // The mode stays for the next pair.
  snapSourcePart_ = nullptr;
  waitingForPart_ = true;
  // Marker may refer to one of the objects deleted here, so it must not be read after this call.
  ClearSnapMarkers();
  return true;
}

// Places a part for Block under the 2D container when Plan is set, otherwise under the 3D one. The
// undo step is left open for the caller to close. The graphic must exist and Block must hold a
// block; both are checked by the callers.
TGLMaterialProxyObject* TSingleViewModel::NewPart(TGLSceneManager::TNewBlock& Block) {
  TMyGLGraphic* g = Graphic();
  TGLObjectContainer* holder = Block.Plan ? g->Proxys2D() : g->Proxys3D();
  auto* p = holder->AddNewChild<TGLMaterialProxyObject>(&Planner);
  if (Block.Plan) p->SetPatternIndex(g->PatternIndex());
  Undo.BeginTransaction(Block.Word);
  Undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(p));
  p->SetPosition(Block.Position);
  p->SetScale(Block.Scale);
  p->SetMasterObject(Block.Block);
  Planner.SetNewPartMaterial(*p, Block.Plan ? PlannerDefaults.Primitive2DColor : PlannerDefaults.Primitive3DColor);
  return p;
}

TGLMaterialProxyObject* TSingleViewModel::AddPrimitive(const std::string& Kind, const TAffineVector& Corner1,
                                                       const TAffineVector& Corner2) {
  if (!Graphic()) return nullptr;
  ClearSelection();
  // The block is made before NewPart opens the step, so an exception or an unknown kind leaves no
  // open step and no part. The selection is gone by then in either case.
  TGLSceneManager::TNewBlock b = Planner.NewPrimitiveBlock(Kind, Corner1, Corner2);
  if (!b.Block) return nullptr;
  TGLMaterialProxyObject* p = NewPart(b);
  SelectPart(p);
  Undo.EndTransaction();
  return p;
}

// Works like AddPrimitive, but the new part is not selected.
TGLMaterialProxyObject* TSingleViewModel::AddLines(const std::string& Kind, const std::vector<TAffineVector>& Points) {
  if (!Graphic()) return nullptr;
  ClearSelection();
  TGLSceneManager::TNewBlock b = Planner.NewLineBlock(Kind, Points);
  if (!b.Block) return nullptr;
  TGLMaterialProxyObject* p = NewPart(b);
  Undo.EndTransaction();
  return p;
}

TGLMaterialProxyObject* TSingleViewModel::CopySelected() {
  TGLMaterialProxyObject* source = selected_;
  if (!source || !source->Parent()) return nullptr;
  // Takes the box and handles off the source, which would otherwise be cloned as its children. It
  // also resets selected_, hence the local pointer.
  ClearSelection();
  // A copy is a change like any other: without its step "Schließen" would
  // throw it away without asking.
  Undo.BeginTransaction(_("Kopieren"));
  // A clone binds the same block and takes the material and children.
  auto* p = dynamic_cast<TGLMaterialProxyObject*>(source->Parent()->AddChild(source->Clone()));
  if (!p) {
    Undo.CancelTransaction();
    return nullptr;
  }
  Undo.AddItem(1, 0, std::make_unique<TGLUndoObject>(p));
  const TAffineVector at = source->Position();
  // The offset counts along the axes of the common parent: a source at (1, 2, 0) gives a copy at
  // (1.25, 2.25, 0).
  p->SetPosition(at[0] + 0.25f, at[1] + 0.25f, at[2]);
  Undo.EndTransaction();
  return p;
}

void TSingleViewModel::DeleteSelected() {
  TGLMaterialProxyObject* part = selected_;
  if (!part || !part->Parent()) return;
  Undo.BeginTransaction(_("Löschen"));
  // The box must be off the part before the undo object takes it over, or it would come back with
  // the part when the deletion is undone.
  ClearSelection();
  Undo.AddItem(3, 0, std::make_unique<TGLDeleteUndoObject>(*part));  // it holds the part now
  Undo.EndTransaction();
}

void TSingleViewModel::Snapshot(const std::string& Step) {
  // The graphic's copy holds each part whole (block, material, state);
  // a part's own copy would give back its place only. The box and the
  // handles are no part of it.
  const bool shown = boxLines_ || moveHolder_;
  RemoveManipulators();
  // The step stays open: callers make their change after this and then close it. The copy must be
  // taken first, as it holds the state to return to.
  Undo.BeginTransaction(Step);
  Undo.AddItem(2, 0, std::make_unique<TGLUndoObject>(edited_, &Undo, true));
  if (shown) BuildManipulators();
}

void TSingleViewModel::SetPartVisible(TGLMaterialProxyObject& Part, bool Visible) {
  // Setting the present value again adds no step to the history.
  if (Part.Visible == Visible) return;
  ClearSelection();
  Snapshot(_("Sichtbarkeit"));
  Part.Visible = Visible;
  Undo.EndTransaction();
}

// The box follows as a child of the part; move arrows catch up at the next UpdateHandles.
void TSingleViewModel::NudgeSelected(float Dx, float Dy) {
  if (!selected_) return;
  PartSnapshot(_("Verschiebung"));
  TAffineVector p = selected_->Position();
  p[0] += Dx;
  p[1] += Dy;
  selected_->SetPosition(p);
  Undo.EndTransaction();
}

// Position is in the frame of the part's parent, and the caller supplies the name under which the
// step is recorded.
void TSingleViewModel::PlaceSelected(const TAffineVector& Position, const std::string& Step) {
  if (!selected_) return;
  PartSnapshot(Step);
  selected_->SetPosition(Position);
  Undo.EndTransaction();
}

// Uses the copy of the whole graphic, because a copy of the part alone would not bring the colour
// back. The selection is kept, and the step is recorded even if the colour is the same; the three
// setters below work alike.
void TSingleViewModel::SetPartColor(TGLMaterialProxyObject& Part, const gl::TVector& Colour) {
  Snapshot(_("Farbe ändern"));
  Part.SetColor(Colour);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartMaterial(TGLMaterialProxyObject& Part, const std::string& MaterialName) {
  Snapshot(_("Material ändern"));
  Part.SetMaterialName(MaterialName);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartTransparent(TGLMaterialProxyObject& Part, bool On) {
  Snapshot(_("Transparent"));
  Part.SetTransparent(On);
  Undo.EndTransaction();
}

void TSingleViewModel::SetPartMirror(TGLMaterialProxyObject& Part, bool On) {
  Snapshot(_("Spiegelung"));
  Part.SetMultiTexture(On);
  Undo.EndTransaction();
}

// A group is a part without a block, which is how CanMovePart recognises it. The copy is taken
// before the group is added, so undoing returns to a graphic without it.
TGLMaterialProxyObject* TSingleViewModel::CreateGroup(TGLBaseSceneObject& Parent) {
  TMyGLGraphic* g = Graphic();
  if (!g) return nullptr;
  ClearSelection();
  Snapshot(_("Gruppe erstellen"));
  auto* group = Parent.AddNewChild<TGLMaterialProxyObject>(&Planner);
  Undo.EndTransaction();
  return group;
}

namespace {
// An object counts as inside itself. A null object, or a chain of parents that ends without
// meeting Ancestor, gives false.
bool Inside(const TGLBaseSceneObject* Object, const TGLBaseSceneObject& Ancestor) {
  for (; Object; Object = Object->Parent())
    if (Object == &Ancestor) return true;
  return false;
}
}  // namespace

bool TSingleViewModel::CanMovePart(const TGLBaseSceneObject& Part, const TGLBaseSceneObject& Target) const {
  const TMyGLGraphic* g = Graphic();
  if (!g || &Part == g->Proxys2D() || &Part == g->Proxys3D()) return false;
  if (!dynamic_cast<const TGLMaterialProxyObject*>(&Part)) return false;
  // The part must belong to the edited graphic, on either side.
  if (!Inside(&Part, *g->Proxys2D()) && !Inside(&Part, *g->Proxys3D())) return false;
  // Refuses the part itself and anything below it as target; moving there would cut the branch off
  // and close it into a ring.
  if (Inside(&Target, Part)) return false;
  if (&Target == g->Proxys2D() || &Target == g->Proxys3D()) return true;
  auto* group = dynamic_cast<const TGLMaterialProxyObject*>(&Target);
  // Apart from the two containers, only a group takes parts: a proxy with a block of its own is
  // refused, as is a group outside this graphic.
  return group && !group->Block() && Inside(&Target, *g);
}

// A move that is not allowed is ignored without a message and without a step.
void TSingleViewModel::MovePartToGroup(TGLMaterialProxyObject& Part, TGLBaseSceneObject& Target) {
  if (!CanMovePart(Part, Target)) return;
  ClearSelection();
  Snapshot(_("Block verschieben"));
  Part.MoveTo(&Target);
  Undo.EndTransaction();
}

bool TSingleViewModel::ImportParts(const std::string& FileName) {
  TMyGLGraphic* g = Graphic();
  if (!g) return false;
  ClearSelection();
  // Read before the snapshot, so that a failed or cancelled import can put the flag back as it
  // was.
  const bool wasChanged = Undo.Modified;
  Snapshot(_("Bauteile importieren"));
  // Tell a cancelled import dialog from a file that gave nothing.
  bool cancelled = false;
  const auto dropStep = [&] {
    Undo.CancelTransaction();  // the reader fails before it adds a part
    Undo.SetModified(wasChanged);
  };
  // Compared after the import: an equal count means that the file gave no part, even if the import
  // returned a graphic.
  const int before = g->Proxys3D()->Count();
  TMyGLGraphic* done = nullptr;
  try {
    done = Planner.Import3DS(FileName, g, &cancelled);
  } catch (...) {
    dropStep();
    throw;
  }
  if (!done || g->Proxys3D()->Count() == before) {
    // Runs before both ways out, so neither the cancelled dialog nor the exception leaves a step
    // open.
    dropStep();
    if (cancelled) return false;
    throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" enthält keine Bauteile, die importiert werden können."));
  }
  Undo.EndTransaction();
  return true;
}

namespace {
// Expands a bzip2 stream, refusing what grows beyond what a planning may.
std::string Expand(const std::string& Packed) {
  // The size is checked while the data expands and not on the finished result, so oversized data
  // is given up on the way.
  TMemoryStream source(Packed), plain;
  BZDecompressStream(&source, &plain, [](TStream& Sender) {
    if (Sender.Position() > MaxExpandedDocumentBytes) throw Tqvo_exception(_("Die Daten sind entpackt zu groß."));
  });
  return plain.DataString();
}

// The block document carried in a sales block file, or an empty node.
pugi::xml_node ReadSalesBlockFile(const std::string& FileName, pugi::xml_document& Doc) {
  // Two layers are opened: the file expands to an XML text whose BLOCKDATA element holds Base64,
  // and this decodes to a second compressed XML document. The returned node points into Doc, so
  // the caller must keep Doc alive while using it.
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return {};
  const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    const std::string outerText = Expand(packed);
    pugi::xml_document outer;
    if (!outer.load_buffer(outerText.data(), outerText.size())) return {};
    // A missing element yields an empty node whose child is empty again, so one test after the
    // chain covers all three levels.
    const pugi::xml_node data = outer.child("sales_qvo").child("T_BLOCK").child("BLOCKDATA");
    if (!data) return {};
    const std::string blockText = Expand(Base64Decode(data.text().get()));
    if (!Doc.load_buffer(blockText.data(), blockText.size())) return {};
  } catch (const std::exception&) {
    return {};
  }
  const pugi::xml_node root = Doc.child("XML");
  // A missing attribute reads as empty text, so such a document goes through the same comparison.
  if (std::string(root.attribute("type").value()) != kBlockDocumentType) return {};
  return root;
}
}  // namespace

// Gives the group the placement of the loaded object. Members cloned into it can then keep their
// local placement and still stand in the same arrangement.
TGLMaterialProxyObject* TSingleViewModel::NewGroup(TGLBaseSceneObject& Parent, const TGLBaseSceneObject& Placement) {
  auto* group = Parent.AddNewChild<TGLMaterialProxyObject>(&Planner);
  group->SetLocalMatrix(Placement.LocalMatrix());
  return group;
}

// A null target stands for the graphic's own container on that side. The parts are cloned because
// Loaded keeps its own and is destroyed later by LoadSalesBlock.
void TSingleViewModel::MergeGraphic(TMyGLGraphic& Loaded, TGLBaseSceneObject* Target2D, TGLBaseSceneObject* Target3D) {
  TMyGLGraphic* g = Graphic();
  if (!g) return;
  const struct {
    TGLObjectContainer* from;
    TGLBaseSceneObject* to;
  } sides[] = {{Loaded.Proxys2D(), Target2D ? Target2D : g->Proxys2D()}, {Loaded.Proxys3D(), Target3D ? Target3D : g->Proxys3D()}};
  for (const auto& s : sides) {
    // A side without parts gets no group.
    if (!s.from || s.from->Count() == 0) continue;
    TGLMaterialProxyObject* group = NewGroup(*s.to, Loaded);
    for (int i = 0; i < s.from->Count(); ++i)
      if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(s.from->Children(i)))
        if (auto copy = p->Clone()) group->AddChild(std::move(copy));
  }
}

// Walks down nested containers until it meets graphics. Each level adds its own pair of groups, so
// the placements of the levels combine as they did in the loaded tree.
void TSingleViewModel::MergeContainer(TGLObjectContainer& Loaded, TGLBaseSceneObject* Target2D, TGLBaseSceneObject* Target3D) {
  TMyGLGraphic* g = Graphic();
  if (!g) return;
  // A graphic is a container too, so it must be recognised before the general case treats its
  // contents as members.
  if (auto* graphic = dynamic_cast<TMyGLGraphic*>(&Loaded)) return MergeGraphic(*graphic, Target2D, Target3D);
  // A group of the planning: its place on both sides, its members inside.
  TGLMaterialProxyObject* group2D = NewGroup(Target2D ? *Target2D : *g->Proxys2D(), Loaded);
  TGLMaterialProxyObject* group3D = NewGroup(Target3D ? *Target3D : *g->Proxys3D(), Loaded);
  for (int i = 0; i < Loaded.Count(); ++i)
    if (auto* c = dynamic_cast<TGLObjectContainer*>(Loaded.Children(i))) MergeContainer(*c, group2D, group3D);
}

void TSingleViewModel::LoadSalesBlock(const std::string& FileName) {
  if (!Graphic()) return;
  ClearSelection();
  pugi::xml_document doc;
  // Reading comes before any change to the planner or the graphic, so an unreadable file leaves
  // only the selection cleared.
  const pugi::xml_node root = ReadSalesBlockFile(FileName, doc);
  if (!root) throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" ist keine lesbare Blockdatei."));
  // The planner's own history has no part in the modeller's loading.
  TUndo* plannerUndo = Planner.Undo;
  // The planner's history is switched off for the load and must be put back on both paths, with
  // and without an exception.
  Planner.Undo = nullptr;
  std::vector<int> oldIDs, newIDs;
  TGLObjectContainer* loaded = nullptr;
  try {
    loaded = Planner.LoadBlockXML(root, oldIDs, newIDs, false, true);
  } catch (...) {
    Planner.Undo = plannerUndo;
    throw;
  }
  Planner.Undo = plannerUndo;
  if (!loaded) throw Tqvo_exception(_("Die Datei \"") + FileName + _("\" enthält keine Bauteile, die geladen werden können."));
  // What was loaded leaves the planning again; only its parts stay here.
  std::unique_ptr<TGLBaseSceneObject> owned = loaded->Parent() ? loaded->Parent()->Remove(loaded) : nullptr;
  Snapshot(_("Block laden"));
  // Clears the position before merging, as NewGroup copies the whole local matrix: the parts
  // arrive at the origin while turn and scale carry over.
  loaded->SetPosition(0, 0, 0);
  MergeContainer(*loaded, nullptr, nullptr);
  Undo.EndTransaction();
  // Applies the display settings to the graphic again now that it holds the new parts.
  PrepareDisplay();
}

void TSingleViewModel::UndoLast() {
  // The step may remove or replace the selected part, so no pointer to it and no handles may
  // remain.
  ClearSelection();
  try {
    Undo.Undo();
  } catch (...) {
    // a step that cannot be put back is dropped; the modeller stays usable
  }
}

}  // namespace kelmoria
