/*
 * Keeps one storey's plan graph: walls refer to nodes by index, several walls can share a node,
 * and NodesUsed counts the wall ends on each. Adding or removing a wall, or moving a node through
 * SetPoint, leads to UpdateNodeJoints, which mitres the wall corners in plan; the meshes follow
 * separately through RebuildWalls or RebuildChangedWalls. Walls, node markers, the room and
 * dimension holders and the pane pass are children of the floor, so lists such as Walls() are
 * gathered from the child order on each call. Node indices also stand in marker tags and room
 * outlines, so deleting a node renumbers all three. Copying a floor gives its walls new identities
 * where asked and then re-attaches the copied dimensions by the old ids.
 */
#include "GLFloor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <typeinfo>

#include "GLDimension.h"
#include "GLRoomManager.h"
#include "GLSceneManager.h"
#include "PlannerGeometry.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

// An index outside the list is ignored. The position is stored before the callback runs, because
// the floor recomputes joints and room areas from it.
void TNodeList::SetPoint(int Index, const TAffineVector& Point) {
  if (!Valid(Index)) return;
  Items[static_cast<std::size_t>(Index)] = Point;
  if (OnNodeChange) OnNodeChange(Index);
}

namespace {

// The direction of a wall at one of its nodes, towards its other node.
TAffineVector DirectionAt(const TGLWall& W, int Node) {
  return Node == W.point1 ? VectorSubtract(W.EndPos, W.StartPos) : VectorSubtract(W.StartPos, W.EndPos);
}

// Angle in degrees (0 to 180) between two directions; NaN when one is 0.
float AngleBetween(const TAffineVector& A, const TAffineVector& B) {
  const float la = VectorLength(A), lb = VectorLength(B);
  // Written as a negated comparison so that a NaN length is caught as well as a zero one.
  if (!(la > 0) || !(lb > 0)) return std::numeric_limits<float>::quiet_NaN();
  // Rounding can push the quotient slightly past 1 for parallel directions, and acos would then
  // return NaN; the clamp prevents that. The result carries no sign: directions at 0 and 270
  // degrees give 90.
  return std::acos(std::clamp(VectorDotProduct(A, B) / (la * lb), -1.0f, 1.0f)) / cPIdiv180;
}

// The plan lies in x and z; the y component is height and is dropped.
TPoint2D XZ(const TAffineVector& V) { return {V[0], V[2]}; }

}  // namespace

TGLFloor::TGLFloor() { CreateParts(); }

// The child list owns the three parts; the members are plain pointers into it and must be reset
// whenever the children are replaced, as Assign does.
void TGLFloor::CreateParts() {
  Rooms = AddNewChild<TGLDummyCube>();
  Dimensions = AddNewChild<TGLDummyCube>();
  GLDirectScheibe = AddNewChild<TGLDirectScheibe>();
  BindNodeList();
}

// The callback captures this floor's address, so each floor has to bind its own; a callback copied
// from another floor would update that one.
void TGLFloor::BindNodeList() {
  NodeList.OnNodeChange = [this](int Index) { NodeChanged(Index); };
}

TGLFloor::TGLFloor(const TGLFloor& Other)
    : TGLBaseSceneObject(Other),
      NodesUsed(Other.NodesUsed),
      Layer(Other.Layer),
      LayerManager(Other.LayerManager),
      SceneManager(Other.SceneManager),
      Render3DLines(Other.Render3DLines),
      Render3DMeshes(Other.Render3DMeshes),
      Render3DWhite(Other.Render3DWhite),
      RenderHelpers(Other.RenderHelpers),
      DrawAngles(Other.DrawAngles),
      DoCheckDimensionsDelete(Other.DoCheckDimensionsDelete),
      Tracking(Other.Tracking),
      Saved3DLines(Other.Saved3DLines),
      Saved3DMeshes(Other.Saved3DMeshes),
      Saved3DWhite(Other.Saved3DWhite) {
  // Only the positions are taken over, not the source's callback. Rooms, Dimensions and
  // GLDirectScheibe keep their nullptr defaults, since this copy has no parts of its own yet.
  NodeList.Items = Other.NodeList.Items;
  BindNodeList();
}

TGLFloor::~TGLFloor() {
  // The walls go while this is still a floor, so they give their ids back;
  // the dimensions go with them and need not be told.
  DoCheckDimensionsDelete = false;
  // No node callback may reach the floor while its children are being destroyed.
  NodeList.OnNodeChange = nullptr;
  DeleteChildren();
}

std::unique_ptr<TGLBaseSceneObject> TGLFloor::CopyWithoutChildren() const {
  // A derived class that does not override this gets nullptr instead of a copy cut down to a plain
  // floor.
  if (typeid(*this) != typeid(TGLFloor)) return nullptr;
  // The copy constructor is protected, so std::make_unique could not call it.
  return std::unique_ptr<TGLBaseSceneObject>(new TGLFloor(*this));
}

std::unique_ptr<TGLBaseSceneObject> TGLFloor::Clone() const {
  if (typeid(*this) != typeid(TGLFloor)) return nullptr;
  auto c = std::make_unique<TGLFloor>();
  c->Name = Name;
  c->Assign(*this);
  return c;
}

// Replaces the whole content by copies of the source's children, then repairs what still refers to
// the source: part pointers, wall ids, dimension ends and room materials. Assigning a floor to
// itself does nothing; a source that is not a floor gets the base class treatment only.
void TGLFloor::Assign(const TGLBaseSceneObject& Source) {
  const auto* src = dynamic_cast<const TGLFloor*>(&Source);
  if (!src || src == this) {
    if (!src) TGLBaseSceneObject::Assign(Source);
    return;
  }
  // Cleared before the base class replaces the children, so that no pointer to a destroyed part is
  // left while that runs.
  GLDirectScheibe = nullptr;
  Rooms = Dimensions = nullptr;
  Layer = src->Layer;
  LayerManager = src->LayerManager;
  SceneManager = src->SceneManager;
  NodeList.Items = src->NodeList.Items;
  NodesUsed = src->NodesUsed;
  DoCheckDimensionsDelete = false;  // the old children go without telling
  TGLBaseSceneObject::Assign(Source);
  DoCheckDimensionsDelete = src->DoCheckDimensionsDelete;
  Rooms = ChildAtSamePlace<TGLDummyCube>(*this, src->Rooms);
  Dimensions = ChildAtSamePlace<TGLDummyCube>(*this, src->Dimensions);
  // Angle marks are a passing display state and are not carried into the copy.
  for (auto* m : NodeMarkers()) m->TagFloat = 0;
  // Copied walls carry the source's id as OldID and a fresh id.
  const auto srcWalls = src->Walls();
  const auto walls = Walls();
  // Source and copy are paired by their place in the child order. With NewIDOnAssign, a source
  // wall with id 7 yields OldID 7 and whatever GetFreeID returns, or id 0 without a scene manager.
  // Without NewIDOnAssign the id is left as it is and 7 is registered. A source id of 0 stays out
  // of both branches.
  for (std::size_t i = 0; i < walls.size() && i < srcWalls.size(); ++i) {
    TGLWall* w = walls[i];
    const int s = srcWalls[i]->id;
    w->OldID = s;
    if (s != 0 && NewIDOnAssign) {
      w->id = 0;
      w->id = SceneManager ? SceneManager->GetFreeID() : 0;
    } else if (s != 0 && SceneManager) {
      SceneManager->RegisterID(s, false);
    }
    w->MarkStart = false;
    if (!CopyTextFlagsOnAssign) w->ShowLengths = false;
    if (!AssignWallMeshes)
      for (auto* face : {w->SecondFace, w->FirstFace})
        if (face) face->MeshObjects.clear();
  }
  Tracking = src->Tracking;
  Render3DLines = src->Render3DLines;
  Render3DMeshes = src->Render3DMeshes;
  Render3DWhite = src->Render3DWhite;
  Saved3DLines = src->Saved3DLines;
  Saved3DMeshes = src->Saved3DMeshes;
  Saved3DWhite = src->Saved3DWhite;
  // Has to follow the loop above, because the copied walls are looked up by the OldID set there.
  RebindCopiedDimensions(*src);
  for (int i = 0; i < Count(); ++i)
    if (auto* p = dynamic_cast<TGLDirectScheibe*>(Children(i))) GLDirectScheibe = p;
  for (auto* r : RoomList()) r->BindMaterials();
}

// A copied dimension measures the copies of the source's walls and wall
// elements (found by the ids they had there), not the source's.
namespace {
// The wall (or the element of a wall) of Copy at the place Object has in Source.
TGLBaseSceneObject* SamePlaceIn(const TGLFloor& Source, const TGLFloor& Copy, const TGLBaseSceneObject* Object) {
  // Goes by position alone: the third wall's second element in the source answers with the third
  // wall's second element in the copy. Gives nullptr when the object is not found or the copy has
  // no counterpart.
  const auto from = Source.Walls(), to = Copy.Walls();
  for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
    if (from[i] == Object) return to[i];
    const auto fe = from[i]->Elements(), te = to[i]->Elements();
    for (std::size_t k = 0; k < fe.size() && k < te.size(); ++k)
      if (fe[k] == Object) return te[k];
  }
  return nullptr;
}
}  // namespace

// Dimensions are paired by their index in the two holders. Ends on a wall or wall element move to
// the copy's counterpart; an end on anything else is set to nullptr and so becomes free.
void TGLFloor::RebindCopiedDimensions(const TGLFloor& Source) {
  if (!Dimensions || !Source.Dimensions) return;
  for (int i = 0; i < Dimensions->Count() && i < Source.Dimensions->Count(); ++i) {
    auto* d = dynamic_cast<TGLDimensionLine*>(Dimensions->Children(i));
    const auto* s = dynamic_cast<const TGLDimensionLine*>(Source.Dimensions->Children(i));
    if (!d || !s) continue;
    d->Floor = this;
    for (auto [from, set] : {std::pair{s->Object1, &TGLDimensionLine::SetObject1}, std::pair{s->Object2, &TGLDimensionLine::SetObject2}}) {
      const bool kept = dynamic_cast<const TGLWall*>(from) || dynamic_cast<const TGLWallElementBase*>(from);
      // An id of 0 finds nothing here, which leads to the search by position below.
      TGLBaseSceneObject* to = kept ? FindObjectByOldID(MeasuredObjectID(from)) : nullptr;
      // A floor outside a scene gives its walls no ids: the copy's walls
      // stand in the source's order.
      if (kept && !to) to = SamePlaceIn(Source, *this, from);
      (d->*set)(to);
    }
  }
}

// The floor takes the manager's active layer at this moment and does not follow later changes of
// it. A null manager leaves Layer as it was.
void TGLFloor::SetLayerManager(TGLLayerManager* Manager) {
  LayerManager = Manager;
  if (Manager) Layer = Manager->ActiveLayer;
}

TGLMaterialLibrary* TGLFloor::MaterialLibrary() const {
  return SceneManager && SceneManager->MaterialManager ? &SceneManager->MaterialManager->MaterialLibrary : nullptr;
}

bool TGLFloor::UnderRoomManager() const { return dynamic_cast<const TGLRoomManager*>(Parent()) != nullptr; }

// The result is a snapshot in child order, so a caller may remove children while going through it.
// The order carries meaning: the derived properties read the first wall, and Assign pairs walls by
// position.
std::vector<TGLWall*> TGLFloor::Walls() const {
  std::vector<TGLWall*> out;
  for (int i = 0; i < Count(); ++i)
    if (auto* w = dynamic_cast<TGLWall*>(Children(i))) out.push_back(w);
  return out;
}

std::vector<TGLRoom*> TGLFloor::RoomList() const {
  std::vector<TGLRoom*> out;
  if (Rooms)
    for (int i = 0; i < Rooms->Count(); ++i)
      if (auto* r = dynamic_cast<TGLRoom*>(Rooms->Children(i))) out.push_back(r);
  return out;
}

std::vector<TGLNodeMarker*> TGLFloor::NodeMarkers() const {
  std::vector<TGLNodeMarker*> out;
  for (int i = 0; i < Count(); ++i)
    if (auto* m = dynamic_cast<TGLNodeMarker*>(Children(i))) out.push_back(m);
  return out;
}

// ---- nodes and walls

int TGLFloor::AddNode(const TAffineVector& Point) {
  // Points are shared only when their coordinates are exactly equal; two points a rounding error
  // apart become two nodes. A repeated point returns the existing index and counts one more use.
  for (int i = 0; i < NodeList.Count(); ++i)
    if (NodeList[i] == Point) {
      if (static_cast<std::size_t>(i) < NodesUsed.size()) ++NodesUsed[static_cast<std::size_t>(i)];
      return i;
    }
  NodeList.Items.push_back(Point);
  // Brings the counters level with the nodes if the list was filled by plain writes: with three
  // nodes but one counter, the fourth node first pads two zeros and then adds its own 1.
  NodesUsed.resize(NodeList.Items.size() - 1, 0);
  NodesUsed.push_back(1);
  auto marker = std::make_unique<TGLNodeMarker>();
  marker->Tag = NodeList.Count() - 1;
  // Markers go to the front of the children, which leaves the order of the walls among themselves
  // unchanged.
  InsertChild(0, std::move(marker));
  return NodeList.Count() - 1;
}

TGLWall* TGLFloor::AddWall(const TAffineVector& P1, const TAffineVector& P2) {
  if (P1 == P2) return nullptr;
  auto* w = static_cast<TGLWall*>(AddChild(std::make_unique<TGLWall>(this)));
  // From here on the wall finds its floor as its parent; a wall taken out
  // by other code must not reach back to a floor that may be gone.
  w->owner_ = nullptr;
  // Each end counts as one use of its node; RemoveWall gives both back. The indices must be set
  // before the joints are updated, since walls are matched to a node by them.
  w->point1 = AddNode(P1);
  w->point2 = AddNode(P2);
  w->ResetCorners();
  UpdateNodeJoints(w->point1, true);
  UpdateNodeJoints(w->point2, true);
  return w;
}

// Releases both nodes, frees the wall and mitres again at the nodes that remain. A null wall or
// one that is not a direct child of this floor is ignored.
void TGLFloor::RemoveWall(TGLWall* Wall) {
  if (!Wall || Wall->Parent() != this) return;
  // Gives one use of the node back; a node without uses goes with its
  // marker and rooms, and every higher index moves down by one.
  const auto release = [&](int node) {
    if (node < 0 || static_cast<std::size_t>(node) >= NodesUsed.size()) return false;
    if (--NodesUsed[static_cast<std::size_t>(node)] >= 1) return false;
    NodesUsed.erase(NodesUsed.begin() + node);
    // Marker and rooms are matched by the old index, so they go before the renumbering. Afterwards
    // another node may carry the same number.
    DeleteNodeObjects(node);
    if (NodeList.Valid(node)) NodeList.Items.erase(NodeList.Items.begin() + node);
    RenumberNodes(node);
    return true;
  };
  int n1 = Wall->point1;
  // For a wall from node 2 to node 5, both used once, releasing 2 turns the wall's second index
  // into 4, and 4 is what must be released next.
  const bool gone1 = release(n1);
  // The wall was renumbered with the others: its second node is read now.
  const int n2 = Wall->point2;
  const bool gone2 = release(n2);
  // n1 was read before the second release, so it is corrected by hand: for a wall from 5 to 2
  // where only node 2 goes, the remaining node is now 4.
  if (gone2 && !gone1 && n1 > n2) --n1;
  // Freed as the floor's: the destructor tells the dimensions and gives
  // the id back.
  Wall->owner_ = this;
  // The returned ownership is dropped, which destroys the wall; only n1 and n2 may be used below.
  // It must be gone before the joints are updated, because its index of a deleted node may now
  // match a different node.
  Remove(Wall);
  if (!gone1 && NodeList.Valid(n1)) UpdateNodeJoints(n1, true);
  if (!gone2 && NodeList.Valid(n2)) UpdateNodeJoints(n2, true);
}

void TGLFloor::DeleteNodeObjects(int Index) {
  for (auto* m : NodeMarkers())
    if (m->Tag == Index) {
      Remove(m);
      break;
    }
  for (auto* r : RoomList())
    if (std::find(r->nodeindices.begin(), r->nodeindices.end(), Index) != r->nodeindices.end()) Rooms->Remove(r);
}

// Call it after the node at Index has been taken out. References equal to Index are not touched,
// so objects on that node have to be removed by the caller.
void TGLFloor::RenumberNodes(int Index) {
  for (auto* w : Walls()) {
    if (w->point1 > Index) --w->point1;
    if (w->point2 > Index) --w->point2;
  }
  for (auto* m : NodeMarkers())
    if (m->Tag > Index) --m->Tag;
  for (auto* r : RoomList())
    for (int& n : r->nodeindices)
      if (n > Index) --n;
}

// Joints come first, then the area of those rooms whose outline contains the node.
void TGLFloor::NodeChanged(int Index) {
  UpdateNodeJoints(Index, true);
  for (auto* r : RoomList())
    if (std::find(r->nodeindices.begin(), r->nodeindices.end(), Index) != r->nodeindices.end()) r->UpdateArea();
}

float TGLFloor::DirectionAngleAt(const TGLWall& Wall, int Node) {
  const TAffineVector d = DirectionAt(Wall, Node);
  const float a = AngleBetween(d, XVector);
  if (std::isnan(a)) return a;
  const float len = VectorLength(d);
  // The unsigned angle covers half a turn, and the sign of z picks the half: towards +x is 0,
  // towards -z 90, towards -x 180 and towards +z 360 - 90 = 270.
  return d[2] / len > 0 ? 360 - a : a;
}

std::vector<TGLWall*> TGLFloor::WallsAroundNode(int Index) const {
  std::vector<std::pair<float, TGLWall*>> keyed;
  for (auto* w : Walls())
    if (w->point1 == Index || w->point2 == Index) {
      const float a = DirectionAngleAt(*w, Index);
      // A wall without direction is not comparable: it sorts first and
      // keeps its place among such walls.
      keyed.emplace_back(std::isnan(a) ? -1.0f : a, w);
    }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TGLWall*> out;
  out.reserve(keyed.size());
  for (auto& k : keyed) out.push_back(k.second);
  return out;
}

// Squares the wall ends at the node and then mitres each pair of angular neighbours. Full resets
// both ends of every wall involved and therefore repairs the far nodes too; otherwise only the
// ends at this node are touched. Corners change here, meshes do not.
void TGLFloor::UpdateNodeJoints(int Index, bool Full) {
  ++updateDepth_;
  std::vector<TGLWall*> W;
  for (auto* w : Walls())
    if (w->point1 == Index || w->point2 == Index) W.push_back(w);
  const auto resetEnd = [&](TGLWall* w) {
    if (Full)
      w->ResetCorners();
    else if (w->point1 == Index)
      w->ResetStartCorners();
    else
      w->ResetEndCorners();
  };
  if (W.size() == 1) {
    resetEnd(W[0]);
  } else if (W.size() >= 2) {
    for (auto* w : W) resetEnd(w);
    W = WallsAroundNode(Index);
    const TAffineVector node = NodeList.Valid(Index) ? NodeList[Index] : NullVector;
    const std::size_t n = W.size();
    // Each wall is paired with its predecessor, the first with the last, so the circle is closed.
    // Two walls give two pairs, one for each side of the corner.
    for (std::size_t i = 0; i < n; ++i) {
      TGLWall* A = W[i == 0 ? n - 1 : i - 1];
      TGLWall* B = W[i];
      if (A == B) continue;
      const float f = AngleBetween(DirectionAt(*A, Index), DirectionAt(*B, Index));
      // Walls that run nearly straight on, or lie on top of each other, keep square ends, because
      // their face lines are parallel or close to it and have no usable meeting point. NaN fails
      // the comparison and is skipped too. Walls at 0 and 90 degrees give 90 for both pairs, so
      // the inner and the outer corner are mitred.
      if (!(f < 165) || f == 0) continue;
      // Face lines of A and B, the corners that may move to their meeting
      // point and whether they lie at the start of their walls.
      struct TFace {
        TAffineVector* nearCorner;
        TAffineVector* farCorner;
        bool start;
      };
      // The near corner is the one at the shared node, the far corner the other end of the same
      // face; together they define the face line.
      const auto face = [](TGLWall* w, bool second, bool start) {
        if (second) return start ? TFace{&w->SecondStart, &w->SecondEnd, true} : TFace{&w->SecondEnd, &w->SecondStart, false};
        return start ? TFace{&w->FirstStart, &w->FirstEnd, true} : TFace{&w->FirstEnd, &w->FirstStart, false};
      };
      const auto apply = [&](TGLWall* wa, TFace fa, TGLWall* wb, TFace fb) {
        float x = 0, z = 0;
        SegmentIntersection(XZ(*fa.nearCorner), XZ(*fa.farCorner), XZ(*fb.nearCorner), XZ(*fb.farCorner), x, z);
        const TAffineVector I{x, 0, z};
        // The meeting point is accepted only if it lies nearer to the shared node's corner than to
        // the far one on both walls. Otherwise both corners stay square, so a short wall is not
        // cut beyond its middle.
        if (VectorDistance(I, *fa.nearCorner) < VectorDistance(I, *fa.farCorner) &&
            VectorDistance(I, *fb.nearCorner) < VectorDistance(I, *fb.farCorner)) {
          *fa.nearCorner = I;
          *fb.nearCorner = I;
          (fa.start ? wa->MitredStart : wa->MitredEnd) = true;
          (fb.start ? wb->MitredStart : wb->MitredEnd) = true;
        }
        // The joint point is recorded even when the meeting point was rejected; the Mitred flags
        // tell the two cases apart.
        for (auto [w, start] : {std::pair{wa, fa.start}, std::pair{wb, fb.start}}) {
          (start ? w->JointStart : w->JointEnd) = node;
          (start ? w->JointStartSet : w->JointEndSet) = true;
        }
      };
      // The faces that look at each other are A's on the side of growing angle and B's on the side
      // of falling angle. First and second swap sides when a wall is seen from its end: A offers
      // its second face at its start and its first at its end, B the reverse.
      if (A->point1 == B->point2) apply(A, face(A, true, true), B, face(B, true, false));
      if (A->point2 == B->point1) apply(A, face(A, false, false), B, face(B, false, true));
      if (A->point1 == B->point1) apply(A, face(A, true, true), B, face(B, false, true));
      if (A->point2 == B->point2) apply(A, face(A, false, false), B, face(B, true, false));
    }
  }
  // The far ends, squared by the full reset, are mitred again; that pass
  // does not go further, so the recursion is one level deep.
  if (Full)
    for (auto* w : W) {
      const int other = w->point1 == Index ? w->point2 : w->point1;
      if (other != Index) UpdateNodeJoints(other, false);
    }
  --updateDepth_;
  // Nested calls for the far nodes raise the depth, so the scene is notified once, after all
  // corners are settled.
  if (updateDepth_ == 0)
    if (auto* s = Scene()) s->NotifyChange();
}

void TGLFloor::RebuildWalls() {
  for (auto* w : Walls()) w->BuildMeshes();
  // Walls added later are appended behind the pane pass, so it is taken out and put back as the
  // last child. Ownership passes through p, and the object itself survives.
  if (GLDirectScheibe && GLDirectScheibe->Index() != Count() - 1) {
    auto p = Remove(GLDirectScheibe);
    GLDirectScheibe = static_cast<TGLDirectScheibe*>(AddChild(std::move(p)));
  }
}

int TGLFloor::RebuildChangedWalls() {
  int built = 0;
  for (auto* w : Walls())
    if (w->MeshesOutdated()) {
      w->BuildMeshes();
      ++built;
    }
  return built;
}

// The first wall in child order at the node decides; a node without walls gives 0. SetNodeHeight
// writes to every wall there, which keeps them in agreement.
float TGLFloor::GetNodeHeight(int Index) const {
  for (auto* w : Walls()) {
    if (w->point1 == Index) return w->heightp1;
    if (w->point2 == Index) return w->heightp2;
  }
  return 0;
}

void TGLFloor::SetNodeHeight(int Index, float Value) {
  for (auto* w : Walls()) {
    if (w->point1 == Index) w->heightp1 = Value;
    if (w->point2 == Index) w->heightp2 = Value;
  }
}

// Empties the floor but keeps its three parts, so it can be filled again at once. The node list is
// cleared by a plain write and no node callback runs.
void TGLFloor::Clear() {
  NodesUsed.clear();
  NodeList.Items.clear();
  if (Rooms) Rooms->DeleteChildren();
  if (Dimensions) Dimensions->DeleteChildren();
  // Runs backwards because removing a child moves the later ones down.
  for (int i = Count() - 1; i >= 0; --i) {
    TGLBaseSceneObject* c = Children(i);
    if (c != Rooms && c != Dimensions && c != GLDirectScheibe) Remove(c);
  }
}

void TGLFloor::FindNearestWallCorner(const TAffineVector& Point, float& BestDistance, TGLBaseSceneObject*& Wall, int& Corner,
                                     TAffineVector& BestPoint, float Tolerance) {
  // The best result so far is handed from wall to wall by reference, so the caller must give
  // BestDistance a starting value.
  for (auto* w : Walls()) w->FindNearestCorner(Point, BestDistance, Wall, Corner, BestPoint, Tolerance);
}

// ---- rooms

TGLRoom* TGLFloor::AddRoom(const std::vector<int>& NodeIndices) {
  auto room = std::make_unique<TGLRoom>(this);
  room->nodeindices = NodeIndices;
  auto* r = static_cast<TGLRoom*>(Rooms->AddChild(std::move(room)));
  r->BindMaterials();
  // The new room is already counted, so the first one gets number 1.
  if (r->NameText) r->NameText->Text = _("Raum") + " " + std::to_string(Rooms->Count());
  r->UpdateArea();
  return r;
}

// Compares sorted copies, so neither the starting node nor the direction matters: {3, 1, 2} finds
// a room with {1, 2, 3}. An empty list finds nothing.
TGLRoom* TGLFloor::FindRoomByNodes(const std::vector<int>& List) const {
  if (List.empty()) return nullptr;
  std::vector<int> a = List;
  std::sort(a.begin(), a.end());
  for (auto* r : RoomList()) {
    std::vector<int> b = r->nodeindices;
    std::sort(b.begin(), b.end());
    if (a == b) return r;
  }
  return nullptr;
}

void TGLFloor::InsertNodeIntoRooms(int A, int B, int C) {
  for (auto* r : RoomList()) r->InsertNode(A, B, C);
}

// ---- lengths and angle marks

void TGLFloor::SetShowLengths(bool Value) {
  for (auto* w : Walls()) w->ShowLengths = Value;
}

void TGLFloor::ShowLengthsAtNode(int Index) {
  for (auto* w : Walls())
    if (w->point1 == Index || w->point2 == Index) w->ShowLengths = true;
}

// The wall itself is included, as it shares nodes with itself. Flags already set on other walls
// stay set.
void TGLFloor::ShowLengthsAroundWall(const TGLWall* Wall) {
  if (!Wall) return;
  for (auto* w : Walls())
    if (w->point1 == Wall->point1 || w->point2 == Wall->point1 || w->point1 == Wall->point2 || w->point2 == Wall->point2)
      w->ShowLengths = true;
}

void TGLFloor::ClearAngleMarks() {
  for (auto* m : NodeMarkers()) m->TagFloat = 0;
}

// Marks the node and the far nodes of its walls, because their angles change as well when this
// node moves. Earlier marks remain until ClearAngleMarks.
void TGLFloor::MarkAnglesAround(int Index) {
  if (auto* m = FindNodeMarker(Index)) m->TagFloat = 1;
  for (auto* w : Walls()) {
    if (w->point1 == Index) {
      if (auto* m = FindNodeMarker(w->point2)) m->TagFloat = 1;
    } else if (w->point2 == Index) {
      if (auto* m = FindNodeMarker(w->point1)) m->TagFloat = 1;
    }
  }
}

TGLNodeMarker* TGLFloor::FindNodeMarker(int Index) const {
  for (auto* m : NodeMarkers())
    if (m->Tag == Index) return m;
  return nullptr;
}

std::vector<TGLFloor::TAngleLabel> TGLFloor::NodeAngles(int Index) const {
  std::vector<TAngleLabel> out;
  const auto W = WallsAroundNode(Index);
  if (W.size() < 2) return out;
  const std::size_t n = W.size();
  // Directions 0, 90 and 200 give 90 and 110 for the second and third wall. The first wall closes
  // the circle with 360 - 200 = 160 and the bisector (200 + 0 + 360) / 2 = 280.
  for (std::size_t i = 0; i < n; ++i) {
    const float qa = DirectionAngleAt(*W[i == 0 ? n - 1 : i - 1], Index);
    const float qb = DirectionAngleAt(*W[i], Index);
    if (std::isnan(qa) || std::isnan(qb)) continue;
    TAngleLabel l{};
    l.TickAngle = qa;
    if (i > 0) {
      l.Degrees = static_cast<int>(std::lround(std::fabs(qa - qb)));
      l.Bisector = (qa + qb) / 2;
    } else {
      l.Degrees = static_cast<int>(std::lround(360 - std::fabs(qa - qb)));
      // This can exceed a full turn: directions 300 and 350 give 505, which is the same direction
      // as 145.
      l.Bisector = (qa + qb + 360) / 2;
    }
    out.push_back(l);
  }
  return out;
}

// ---- display switches

void TGLFloor::SetRender2D(bool Value) {
  // Dimensions belong to the plan and the panes to the 3D view, so one is shown when the other is
  // hidden.
  if (Dimensions) Dimensions->Visible = Value;
  if (GLDirectScheibe) GLDirectScheibe->Visible = !Value;
  for (auto* w : Walls()) w->SetRender2D(Value);
  for (auto* r : RoomList()) r->SetRender2D(Value);
}

void TGLFloor::SetAllVisible(bool Value) {
  if (Rooms) Rooms->Visible = Value;
  if (Dimensions) Dimensions->Visible = Value;
  for (int i = 0; i < Count(); ++i) Children(i)->Visible = Value;
}

// Sets the flag on each dimension as well as on the holder. DrawToCanvas tests the single
// dimensions, so this switch also affects the print, while SetRender2D hides the holder alone.
void TGLFloor::SetShowDimensions(bool Value) {
  if (!Dimensions) return;
  Dimensions->Visible = Value;
  for (int i = 0; i < Dimensions->Count(); ++i) Dimensions->Children(i)->Visible = Value;
}

void TGLFloor::SetRender3DLines(bool Value) {
  Render3DLines = Value;
  if (Tracking) Saved3DLines = Value;
  for (auto* w : Walls()) w->SetRender3DLines(Value);
}

void TGLFloor::SetRender3DMeshes(bool Value) {
  Render3DMeshes = Value;
  if (Tracking) Saved3DMeshes = Value;
  for (auto* w : Walls()) w->SetRender3DMeshes(Value);
}

void TGLFloor::SetRender3DWhite(bool Value) {
  Render3DWhite = Value;
  if (GLDirectScheibe) GLDirectScheibe->Visible = !Value;
  if (Tracking) Saved3DWhite = Value;
  for (auto* w : Walls()) w->SetRender3DWhite(Value);
  for (auto* r : RoomList()) r->SetRender3DWhite(Value);
}

void TGLFloor::SetLineColor(TColor Color) {
  for (auto* w : Walls()) w->SetLineColor(Color);
}

// Does nothing for a floor outside the room manager. On a hidden layer everything is made
// invisible and the render modes stay as they are.
void TGLFloor::UpdateViewMode(bool RoomManager2D) {
  if (!UnderRoomManager()) return;
  if (!LayerShown()) {
    SetAllVisible(false);
    return;
  }
  // Must come before SetRender2D, which hides the dimensions or the panes again.
  SetAllVisible(true);
  if (RoomManager2D) {
    SetRender2D(true);
    // Tracking goes off before the setters, so switching lines and meshes off for the plan does
    // not overwrite the saved values. With Saved3DLines true, the plan sets Render3DLines to false
    // and the return to 3D restores true.
    Tracking = false;
    SetRender3DLines(false);
    SetRender3DMeshes(false);
  } else {
    SetRender2D(false);
    Tracking = true;
    SetRender3DLines(Saved3DLines);
    SetRender3DMeshes(Saved3DMeshes);
    // Comes after SetRender2D, which has just shown the panes; white mode hides them again.
    SetRender3DWhite(Saved3DWhite);
  }
}

// ---- derived properties

TColor TGLFloor::Wall2DColor() const {
  const auto w = Walls();
  return w.empty() ? 0 : VectorToColor(w.front()->PatternColor);
}

void TGLFloor::SetWall2DColor(TColor Value) {
  for (auto* w : Walls()) w->PatternColor = ColorToVector(Value);
}

int TGLFloor::Wall2DPatternIndex() const {
  const auto w = Walls();
  return w.empty() ? 0 : w.front()->patternindex;
}

void TGLFloor::SetWall2DPatternIndex(int Value) {
  for (auto* w : Walls()) w->patternindex = Value;
}

float TGLFloor::WallThickness() const {
  const auto w = Walls();
  return w.empty() ? 0 : w.front()->thickness;
}

void TGLFloor::SetWallThickness(float Value) {
  // Every wall gets its thickness before any joint is computed, since a mitre depends on the faces
  // of both walls. The meshes come last because they are built from the final corners.
  for (auto* w : Walls()) w->SetThickness(Value);
  for (int i = 0; i < NodeList.Count(); ++i) UpdateNodeJoints(i, true);
  RebuildWalls();
}

float TGLFloor::WallHeight() const {
  const auto w = Walls();
  return w.empty() ? 0 : w.front()->heightp1;
}

void TGLFloor::SetWallHeight(float Value) {
  // Heights do not enter the plan corners, so the joints need no update, only the meshes.
  for (auto* w : Walls()) w->heightp1 = w->heightp2 = Value;
  RebuildWalls();
}

TColor TGLFloor::WallColor() const {
  const auto w = Walls();
  return w.empty() || !w.front()->FirstFace ? 0 : VectorToColor(w.front()->FirstFace->Material.FrontProperties.Diffuse);
}

void TGLFloor::SetWallColor(TColor Value) {
  for (auto* w : Walls()) {
    w->SetTransparent(false);
    for (auto* f : {w->SecondFace, w->FirstFace}) {
      if (!f) continue;
      // The faces now carry their own colour instead of a library material, so Walltexture returns
      // an empty string afterwards.
      f->Material.LibMaterialName.clear();
      f->Material.FrontProperties.Diffuse = f->Material.BackProperties.Diffuse = ColorToVector(Value);
    }
  }
}

std::string TGLFloor::Walltexture() const {
  const auto w = Walls();
  return w.empty() || !w.front()->FirstFace ? std::string() : w.front()->FirstFace->Material.LibMaterialName;
}

void TGLFloor::SetWalltexture(const std::string& Value) {
  for (auto* w : Walls()) {
    w->SetTransparent(false);
    for (auto* f : {w->SecondFace, w->FirstFace})
      if (f) f->Material.LibMaterialName = Value;
  }
}

bool TGLFloor::ForceRender2D() const {
  const auto w = Walls();
  return !w.empty() && w.front()->forcerender2d;
}

void TGLFloor::SetForceRender2D(bool Value) {
  for (auto* w : Walls()) {
    w->SetRender2D(Value);
    w->forcerender2d = Value;
  }
}

bool TGLFloor::Transparent() const {
  const auto w = Walls();
  return !w.empty() && w.front()->transparent;
}

void TGLFloor::SetTransparent(bool Value) {
  for (auto* w : Walls()) w->SetTransparent(Value);
}

// ---- ids

int TGLFloor::NewObjectID() { return SceneManager ? SceneManager->GetFreeID() : 0; }

namespace {
// The first wall, or within it the first wall element, whose id (or the id
// it was copied from) is ID.
TGLBaseSceneObject* FindWallOrElement(const std::vector<TGLWall*>& Walls, int ID, bool Old) {
  // 0 means "no id" and can stand on many objects, so it never counts as a match.
  if (ID == 0) return nullptr;
  for (auto* w : Walls) {
    if ((Old ? w->OldID : w->id) == ID) return w;
    for (auto* e : w->Elements())
      if ((Old ? e->OldID : e->ID) == ID) return e;
  }
  return nullptr;
}
}  // namespace

TGLBaseSceneObject* TGLFloor::FindObjectByID(int ID) const { return FindWallOrElement(Walls(), ID, false); }

TGLBaseSceneObject* TGLFloor::FindObjectByOldID(int ID) const { return FindWallOrElement(Walls(), ID, true); }

void TGLFloor::RegisterIDs() {
  if (!SceneManager) return;
  for (auto* w : Walls()) {
    if (w->id != 0) SceneManager->RegisterID(w->id, true);
    for (auto* e : w->Elements())
      if (e->ID != 0) SceneManager->RegisterID(e->ID, true);
  }
}

// Counts rooms, walls and wall elements, not nodes or dimensions: one room with four walls and two
// elements gives 7.
int TGLFloor::GetElementCount() const {
  int n = static_cast<int>(RoomList().size());
  for (auto* w : Walls()) n += 1 + static_cast<int>(w->Elements().size());
  return n;
}

// Tells each dimension to let go of the object, then does the same for everything below it, so
// removing a wall also frees the ends attached to its elements. Assign and the destructor switch
// this off while they discard the children.
void TGLFloor::ObjectRemoved(TGLBaseSceneObject* Object) {
  if (!DoCheckDimensionsDelete || !Object) return;
  if (Dimensions)
    for (int i = Dimensions->Count() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i))) d->ObjectRemoved(*Object);
  for (int i = 0; i < Object->Count(); ++i) ObjectRemoved(Object->Children(i));
}

// ---- print

bool TGLFloor::LayerShown() const {
  return !LayerManager || LayerManager->IsLayerVisible(0) || LayerManager->IsLayerVisible(Layer);
}

void TGLFloor::DrawToCanvas(QPainter& Canvas) const {
  if (!LayerShown()) return;
  // Walls, room texts and dimensions are drawn in this order, so later ones lie on top. Room fills
  // are not part of this pass; DrawRoomFillsToCanvas draws them.
  for (auto* w : Walls()) w->DrawToCanvas(Canvas);
  for (auto* r : RoomList()) r->DrawTextsToCanvas(Canvas);
  // The dimensions shown (the plan mode hides their holder, not them).
  if (Dimensions)
    for (int i = 0; i < Dimensions->Count(); ++i)
      if (auto* d = dynamic_cast<TGLDimension*>(Dimensions->Children(i)); d && d->Visible) d->DrawToCanvas(Canvas);
}

void TGLFloor::DrawRoomFillsToCanvas(QPainter& Canvas) const {
  if (!LayerShown()) return;
  for (auto* r : RoomList()) r->DrawFillToCanvas(Canvas);
}

// Covers the walls alone. Without a wall that has bounds it returns false and leaves min at plus
// and max at minus infinity, so the values may be used only after true.
bool TGLFloor::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  bool any = false;
  min = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  max = {-min[0], -min[1], -min[2]};
  for (auto* w : Walls()) {
    TAffineVector a, b;
    if (!w->LocalBounds(a, b)) continue;
    const TMatrix m = w->LocalMatrix();
    // The bits of c choose the corner: 5 is binary 101 and takes the upper x, lower y and upper z.
    // All eight are transformed, because after a rotation any of them can become the outermost.
    for (int c = 0; c < 8; ++c) {
      const TAffineVector p = VectorTransform({c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]}, m);
      for (std::size_t k = 0; k < 3; ++k) {
        min[k] = std::min(min[k], p[k]);
        max[k] = std::max(max[k], p[k]);
      }
    }
    any = true;
  }
  return any;
}

}  // namespace kelmoria
