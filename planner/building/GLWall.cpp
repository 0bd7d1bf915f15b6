/*
 * Turns a wall between two floor nodes into corner points, solid faces with openings, contour
 * lines and a plan drawing. ResetEnds derives square corners from the nodes and the thickness, and
 * mitring may then change them; BuildMeshes makes one prism for each side of the axis, and
 * CutOpenings subtracts the elements' bodies. built_ keeps the inputs of the last build, so
 * MeshesOutdated finds a stale mesh by comparison. The faces, contour and plan drawing are child
 * objects to which the wall holds pointers, so a copy has to find its own.
 */
#include "GLWall.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <typeinfo>

#include "GLFloor.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "PlanDrawing.h"
#include "PlannerGeometry.h"
#include "WallCSG.h"

namespace kelmoria {

using namespace gl;

// Read by TGLWall::Assign: while false, the assigned wall gets ShowLengths switched off instead of
// the source's setting.
bool CopyTextFlagsOnAssign = true;
// Read by TGLWall::Assign: while false, the face meshes are emptied after the copy and wait for
// the next BuildMeshes.
bool AssignWallMeshes = true;

// "Brick" gives "Brick_copy_0", or "Brick_copy_1" if that is taken. RestoreMaterials recognises
// private copies by the "_copy_" part, so the two have to change together.
std::string FreeCopyName(const TGLMaterialLibrary& Library, const std::string& Name) {
  // A library holds finitely many names, so one of the first Count() + 1
  // numbers is free.
  for (int n = 0; n <= Library.Count(); ++n) {
    std::string candidate = Name + "_copy_" + std::to_string(n);
    if (!Library.LibMaterialByName(candidate)) return candidate;
  }
  return Name + "_copy_" + std::to_string(Library.Count() + 1);
}

namespace {

TAffineVector Mid(const TAffineVector& A, const TAffineVector& B) { return VectorScale(VectorAdd(A, B), 0.5f); }

void SetupFaceMaterial(TGLMaterial& M) {
  for (auto* f : {&M.FrontProperties, &M.BackProperties}) {
    f->Diffuse = ColorToVector(BuildingDefaults.WallColor3D);
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
}

// The first mesh object's triangles (all face groups) as a solid.
TSolidMesh SolidOf(const TMeshObject& M) {
  TSolidMesh s;
  s.Points.reserve(M.Vertices.size());
  for (const auto& v : M.Vertices) s.Points.push_back({v[0], v[1], v[2]});
  for (const auto& fg : M.FaceGroups) {
    // Other modes do not store their indices as independent triples, so they cannot be read this
    // way.
    if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
    for (std::size_t t = 0; t + 2 < fg->VertexIndices.size(); t += 3)
      s.Triangles.push_back({fg->VertexIndices[t], fg->VertexIndices[t + 1], fg->VertexIndices[t + 2]});
  }
  return s;
}

// Swapping two corners of a triangle turns its winding, and with it the side it faces and the sign
// of the volume.
void ReverseSolid(TSolidMesh& S) {
  for (auto& t : S.Triangles) std::swap(t[1], t[2]);
}

// One vertex per triangle corner, each with the normal (0, 1, 0), as the
// prisms are built.
void AddCorner(TMeshObject& M, TFGVertexNormalTexIndexList& G, const TAffineVector& V) {
  M.Vertices.push_back(V);
  M.Normals.push_back(YVector);
  G.VertexIndices.push_back(static_cast<int>(M.Vertices.size()) - 1);
  G.NormalIndices.push_back(static_cast<int>(M.Normals.size()) - 1);
}

// Identical vertices merged and triangles that collapse dropped. Kept
// vertices keep their exact value (an averaging weld moves them by a unit
// of the last place, which the cut volumes would show).
void WeldIdenticalVertices(TMeshObject& M) {
  std::map<TAffineVector, int> index;
  std::vector<TAffineVector> kept;
  std::vector<int> map(M.Vertices.size());
  for (std::size_t i = 0; i < M.Vertices.size(); ++i) {
    // emplace leaves an existing entry alone and returns it, so later duplicates map to the first
    // one's index. The 36 corners of an uncut prism with distinct corner points shrink to 8.
    auto [it, added] = index.emplace(M.Vertices[i], static_cast<int>(kept.size()));
    if (added) kept.push_back(M.Vertices[i]);
    map[i] = it->second;
  }
  M.Vertices = std::move(kept);
  for (auto& fg : M.FaceGroups) {
    auto& v = fg->VertexIndices;
    std::vector<int> out;
    out.reserve(v.size());
    for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
      int a = v[t], b = v[t + 1], c = v[t + 2];
      // An index outside the vertex list becomes -1, and its triangle is dropped together with
      // those that have two equal corners.
      for (int* k : {&a, &b, &c}) *k = *k >= 0 && static_cast<std::size_t>(*k) < map.size() ? map[static_cast<std::size_t>(*k)] : -1;
      if (a >= 0 && b >= 0 && c >= 0 && a != b && b != c && a != c) out.insert(out.end(), {a, b, c});
    }
    v = std::move(out);
    // The old indices counted one normal per corner and no longer fit, so normals have to be built
    // after welding.
    fg->NormalIndices.clear();
  }
}

}  // namespace

// The parts are created as children and the members only point to them. With an owner the wall
// takes an id at once and binds its face materials, which works before it has a parent because
// Floor falls back to owner_.
TGLWall::TGLWall(TGLFloor* Owner) : owner_(Owner) {
  heightp1 = heightp2 = ObjectDefaults.Metres(ObjectDefaults.WallHeight);
  thickness = ObjectDefaults.Inch ? 0.1524f : 0.24f;
  patternindex = BuildingDefaults.WallPattern2D;
  PatternColor = ColorToVector(BuildingDefaults.WallColor2D);
  PlanDrawing = AddNewChild<TGLWallPlanDrawing>();
  PlanDrawing->SetPosition(0, 0.001f, 0);
  SecondFace = AddNewChild<TGLWallFace>();
  FirstFace = AddNewChild<TGLWallFace>();
  for (auto* f : {SecondFace, FirstFace}) SetupFaceMaterial(f->Material);
  Contour = AddNewChild<TGLLinesEx>();
  Contour->Visible = false;
  Contour->LineWidth = 2;
  Contour->LineColor = {0, 0, 0, 1};
  Contour->NodesAspect = TLineNodesAspect::lnaInvisible;
  Contour->SplineMode = TLineSplineMode::lsmSegments;
  if (owner_) {
    id = owner_->NewObjectID();
    BindFaceMaterials();
  }
}

// The id is copied but the part pointers are not; Clone finds the parts again through RelinkParts.
// owner_ is null, so until the copy gets a floor as parent it has no scene manager, and destroying
// it neither notifies the source's floor nor releases the shared id there.
TGLWall::TGLWall(const TGLWall& Other)
    : TGLBaseSceneObject(Other),
      id(Other.id),
      OldID(Other.OldID),
      point1(Other.point1),
      point2(Other.point2),
      heightp1(Other.heightp1),
      heightp2(Other.heightp2),
      thickness(Other.thickness),
      StartPos(Other.StartPos),
      EndPos(Other.EndPos),
      FirstStart(Other.FirstStart),
      FirstEnd(Other.FirstEnd),
      SecondStart(Other.SecondStart),
      SecondEnd(Other.SecondEnd),
      JointStart(Other.JointStart),
      JointEnd(Other.JointEnd),
      MitredStart(Other.MitredStart),
      MitredEnd(Other.MitredEnd),
      JointStartSet(Other.JointStartSet),
      JointEndSet(Other.JointEndSet),
      forcerender2d(Other.forcerender2d),
      Render2D(Other.Render2D),
      Render3DLines(Other.Render3DLines),
      Render3DMeshes(Other.Render3DMeshes),
      Render3DWhite(Other.Render3DWhite),
      transparent(Other.transparent),
      ShowLengths(Other.ShowLengths),
      MarkStart(Other.MarkStart),
      patternindex(Other.patternindex),
      PatternColor(Other.PatternColor),
      SavedFirstMaterial(Other.SavedFirstMaterial),
      SavedSecondMaterial(Other.SavedSecondMaterial),
      owner_(nullptr) {}

std::unique_ptr<TGLBaseSceneObject> TGLWall::CopyWithoutChildren() const {
  // A derived class that does not override this gets null rather than a copy cut down to a plain
  // wall.
  if (typeid(*this) != typeid(TGLWall)) return nullptr;
  return std::unique_ptr<TGLBaseSceneObject>(new TGLWall(*this));
}

std::unique_ptr<TGLBaseSceneObject> TGLWall::Clone() const {
  // A clone keeps the id (a copied floor's walls measure as the source's);
  // only the parts are found again among the copied children.
  auto c = TGLBaseSceneObject::Clone();
  if (auto* w = dynamic_cast<TGLWall*>(c.get())) w->RelinkParts(*this);
  return c;
}

// Looks for the parts at the places they hold in Source, so it needs the copied children to be
// present already.
void TGLWall::RelinkParts(const TGLWall& Source) {
  PlanDrawing = ChildAtSamePlace<TGLWallPlanDrawing>(*this, Source.PlanDrawing);
  SecondFace = ChildAtSamePlace<TGLWallFace>(*this, Source.SecondFace);
  FirstFace = ChildAtSamePlace<TGLWallFace>(*this, Source.FirstFace);
  Contour = ChildAtSamePlace<TGLLinesEx>(*this, Source.Contour);
}

TGLWall::~TGLWall() {
  if (auto* f = Floor()) f->ObjectRemoved(this);
  // Switching transparency off removes the private material copies, which would otherwise stay in
  // the library after the wall is gone.
  if (transparent) SetTransparent(false);
  if (ReleaseIDOnDestroy) SetID(0);
}

// Just the direct parent is looked at, unlike TGLRoom::Floor, which climbs further up.
TGLFloor* TGLWall::Floor() const {
  // A parent that is no longer a floor is being destroyed.
  return Parent() ? dynamic_cast<TGLFloor*>(Parent()) : owner_;
}

TGLSceneManager* TGLWall::SceneManager() const {
  auto* f = Floor();
  return f ? f->SceneManager : nullptr;
}

std::vector<TGLWallElementBase*> TGLWall::Elements() const {
  std::vector<TGLWallElementBase*> out;
  for (int i = 0; i < Count(); ++i)
    if (auto* e = dynamic_cast<TGLWallElementBase*>(Children(i))) out.push_back(e);
  return out;
}

void TGLWall::BindFaceMaterials() {
  TGLFloor* f = Floor();
  TGLMaterialLibrary* lib = f ? f->MaterialLibrary() : nullptr;
  for (auto* face : {SecondFace, FirstFace})
    if (face) face->Material.MaterialLibrary = lib;
}

// An invalid node or a missing floor yields the origin, so a wall with neither node valid counts
// as having zero length.
TAffineVector TGLWall::NodePos(int Node) const {
  const TGLFloor* f = Floor();
  return f && f->NodeList.Valid(Node) ? f->NodeList[Node] : NullVector;
}

// The number of walls at the node as the floor counts it, and 0 for an unknown node, which the
// callers then treat as a free end.
int TGLWall::NodeUse(int Node) const {
  const TGLFloor* f = Floor();
  return f && Node >= 0 && Node < static_cast<int>(f->NodesUsed.size()) ? f->NodesUsed[static_cast<std::size_t>(Node)] : 0;
}

// ---- corners

void TGLWall::ResetEnds(bool Start, bool End) {
  if (Start) {
    MitredStart = false;
    JointStart = NullVector;
    JointStartSet = false;
  }
  if (End) {
    MitredEnd = false;
    JointEnd = NullVector;
    JointEndSet = false;
  }
  StartPos = NodePos(point1);
  EndPos = NodePos(point2);
  float h = thickness / 2;
  TAffineVector d = VectorSubtract(EndPos, StartPos);
  const float len = VectorLength(d);
  float a = 0;
  // A wall of zero length has no direction: its faces are laid out as for
  // a wall along x, so the corners stay numbers.
  if (len > 0) {
    d = VectorScale(d, 1 / len);
    // acos covers only half the circle, so directions with positive z are mirrored and h changes
    // sign. This keeps the first face on the same side as seen from start to end. With thickness
    // 0.24, a wall along +x has its first face at z + 0.12, one along +z at x - 0.12 and one along
    // -z at x + 0.12. The clamp guards against a quotient just beyond 1, for which acos gives NaN.
    a = std::acos(std::clamp(d[0], -1.0f, 1.0f));
    if (d[2] > 0) {
      a = static_cast<float>(M_PI) - a;
      h = -h;
    }
  }
  const float s = std::sin(a), c = std::cos(a);
  const auto first = [&](const TAffineVector& p) { return TAffineVector{p[0] + h * s, p[1], p[2] + h * c}; };
  const auto second = [&](const TAffineVector& p) { return TAffineVector{p[0] - h * s, p[1], p[2] - h * c}; };
  if (Start) {
    FirstStart = first(StartPos);
    SecondStart = second(StartPos);
  }
  if (End) {
    FirstEnd = first(EndPos);
    SecondEnd = second(EndPos);
  }
  // The elements sit on the wall line, so they follow whenever an end is laid out again.
  RefitElements();
}

void TGLWall::ResetCorners() { ResetEnds(true, true); }
void TGLWall::ResetStartCorners() { ResetEnds(true, false); }
void TGLWall::ResetEndCorners() { ResetEnds(false, true); }

void TGLWall::RefitElements() {
  const auto elements = Elements();
  if (elements.empty()) return;
  const TAffineVector p = NodePos(point1);
  const float angle = GetAngle();
  for (auto* e : elements) {
    e->SetPosition(p[0], e->Position()[1], p[2]);
    // GetAngle gives NaN for a wall of zero length, which must not reach the element's transform.
    e->SetTurnAngle(std::isnan(angle) ? 0 : angle);
    // Passing the element's own value back runs its setter again, now that position and angle
    // match the new wall line.
    e->SetAbstandP1(e->GetAbstandP1());
  }
}

float TGLWall::GetLength() const { return VectorDistance(NodePos(point1), NodePos(point2)); }

// In degrees, positive towards negative z: a wall along -z gives 90 and one along +z gives -90. A
// wall of zero length gives NaN, which callers have to test for.
float TGLWall::GetAngle() const {
  const TAffineVector d = VectorSubtract(NodePos(point2), NodePos(point1));
  const float len = VectorLength(d);
  if (len <= 0) return std::numeric_limits<float>::quiet_NaN();
  float a = std::acos(std::clamp(d[0] / len, -1.0f, 1.0f)) / cPIdiv180;
  if (d[2] > 0) a = -a;
  return a;
}

// A mitre lengthens one face line and shortens the other, so the smaller distance is the one on
// the inside of a corner.
float TGLWall::GetInnerLength() const {
  return std::min(VectorDistance(FirstStart, FirstEnd), VectorDistance(SecondStart, SecondEnd));
}

void TGLWall::SetInnerLength(float X) {
  const float L = GetLength();
  TGLFloor* f = Floor();
  if (!(L > 0) || !f || !f->NodeList.Valid(point1) || !f->NodeList.Valid(point2)) return;
  // What the corners take off the axis length is assumed to stay the same. With L = 4, an inner
  // length of 3.76 and X = 5, k is 5.24 / 4 = 1.31 and the axis becomes 5.24 long. Only point2
  // moves, and other walls that use this node move with it.
  const float k = (X + (L - GetInnerLength())) / L;
  const TAffineVector n1 = NodePos(point1), n2 = NodePos(point2);
  f->NodeList.SetPoint(point2, VectorAdd(n1, VectorScale(VectorSubtract(n2, n1), k)));
}

void TGLWall::SetThickness(float X) {
  // Written as a negation so that NaN is caught as well as negative values. -1 becomes 0.01, 0
  // stays 0, and 3 is cut to 2 below.
  if (!(X >= 0)) X = 0.01f;
  const float before = thickness;
  thickness = std::min(X, 2.0f);
  for (auto* e : Elements()) e->FitToWallThickness();
  // The mitres at both nodes, and with them the neighbours' corners and
  // the areas of the rooms there, follow the new thickness at once.
  TGLFloor* f = Floor();
  // An unchanged thickness stops here, so the node updates and the work they cause are saved.
  if (thickness == before || !f || !f->NodeList.Valid(point1) || !f->NodeList.Valid(point2)) return;
  f->NodeChanged(point1);
  if (point2 != point1) f->NodeChanged(point2);
}

// Returns the id really taken, which can differ from Value, so callers have to store the result.
// Below 1 the current id is just given back; without a scene manager Value is returned
// unregistered.
int ChangeObjectID(TGLSceneManager* sm, int Current, int Value) {
  if (Value < 1 && Current != 0) {
    if (sm) sm->ReleaseID(Current);
  } else if (sm) {
    // The old id is released first, so asking again for the id already held does not clash with
    // itself.
    if (Current != 0) sm->ReleaseID(Current);
    if (Value > 0 && sm->RegisterID(Value, true) < 0) {
      // The id is in use, so the one after the last in the list is taken: if the list ends with
      // 17, a clash on 12 gives 18. This counts on the last entry being the highest.
      Value = sm->IDList.empty() ? 1 : sm->IDList.back() + 1;
      sm->RegisterID(Value, true);
    }
  }
  return Value;
}

QPoint PaperPoint(const TAffineVector& P, const TMatrix& Matrix) {
  const TAffineVector w = VectorTransform(P, Matrix);
  int x = 0, y = 0;
  WorldToPaper({w[0], w[1], w[2], 1}, x, y);
  return QPoint(x, y);
}

void TGLWall::SetID(int Value) { id = ChangeObjectID(SceneManager(), id, Value); }

// Best, BestObject, Corner and BestPoint are improved in place, so one search can pass through
// many walls, and the Best passed in limits the reach. Corner is 1 to 4 for the wall's own
// corners, in the order of the array below, and -1 or -2 for a point along the first or second
// face line.
void TGLWall::FindNearestCorner(const TAffineVector& P, float& Best, TGLBaseSceneObject*& BestObject, int& Corner,
                                TAffineVector& BestPoint, float Tolerance) {
  const TAffineVector* corners[] = {&FirstStart, &FirstEnd, &SecondStart, &SecondEnd};
  for (int i = 0; i < 4; ++i) {
    const float d = VectorDistance(*corners[i], P);
    if (d < Best) {
      BestObject = this;
      Corner = i + 1;
      BestPoint = *corners[i];
      Best = d;
    }
  }
  for (auto* e : Elements()) e->FindNearestCorner(P, Best, BestObject, Corner, BestPoint);
  const auto foot = [&](const TAffineVector& A, const TAffineVector& B) {
    float x = 0, y = 0;
    ClosestPointOnSegment({A[0], A[2]}, {B[0], B[2]}, {P[0], P[2]}, x, y);
    return TAffineVector{x, 0, y};
  };
  const TAffineVector F = foot(FirstStart, FirstEnd), S = foot(SecondStart, SecondEnd);
  // At equal distance the second face is taken.
  const bool useFirst = VectorDistance(S, P) > VectorDistance(F, P);
  const TAffineVector Q = useFirst ? F : S;
  const float dq = VectorDistance(Q, P);
  // A point along the face has to lie at least Tolerance from the best point so far, so that
  // corners keep their pull: with a Tolerance of 0.1, a foot 0.05 away from the found corner is
  // ignored even if it is nearer to P.
  if (VectorDistance(Q, BestPoint) >= Tolerance && dq < Best) {
    BestObject = this;
    Corner = useFirst ? -1 : -2;
    BestPoint = Q;
    Best = dq;
  }
}

// ---- meshes

TGLWall::TMeshInputs TGLWall::CurrentInputs() const {
  // Flattens what the build depends on into one list of numbers. An input newly used by
  // BuildMeshes or CutOpenings has to be added here, or its changes will not mark the mesh as
  // outdated.
  TMeshInputs in;
  auto& v = in.values;
  for (const auto* p : {&FirstStart, &FirstEnd, &SecondStart, &SecondEnd, &JointStart, &JointEnd}) v.insert(v.end(), p->begin(), p->end());
  v.insert(v.end(), {heightp1, heightp2, thickness, static_cast<float>(NodeUse(point1)), static_cast<float>(NodeUse(point2)),
                     JointStartSet ? 1.0f : 0.0f, JointEndSet ? 1.0f : 0.0f});
  for (const auto* e : Elements()) {
    const TMatrix m = e->GetCutMatrix();
    for (const auto& row : m) v.insert(v.end(), row.begin(), row.end());
    const auto* body = e->CutBody();
    // -1 tells an element without a body from one whose body is empty, which counts 0.
    v.insert(v.end(), {e->ElementWidth(), e->ElementHeight(), body ? static_cast<float>(body->Vertices.size()) : -1.0f});
  }
  return in;
}

bool TGLWall::MeshesOutdated() const { return !everBuilt_ || !(CurrentInputs() == built_); }

void TGLWall::BuildMeshes() {
  // A joint point comes from the joint computation only at a node of three
  // or more walls and only for a wall mitred there; otherwise the prism
  // ends at the middle of its face corners.
  if (NodeUse(point1) <= 2 || !JointStartSet) JointStart = Mid(FirstStart, SecondStart);
  // A midpoint is stored in the member itself and the Set flag stays false, so the point is taken
  // afresh at the next build.
  if (NodeUse(point2) <= 2 || !JointEndSet) JointEnd = Mid(FirstEnd, SecondEnd);
  // Heights are measured from y = 0 and the y of a corner is ignored. Different values of heightp1
  // and heightp2 give a top that slopes along the wall.
  const auto top = [](const TAffineVector& X, float h) { return TAffineVector{X[0], h, X[2]}; };
  const auto bottom = [](const TAffineVector& X) { return TAffineVector{X[0], 0, X[2]}; };
  const float h1 = heightp1, h2 = heightp2;
  // The wall is split along the line from JointStart to JointEnd, so that either side can carry
  // its own material. An unmitred wall of 0.24 becomes two prisms of 0.12. A and B are chosen so
  // that one triangle table serves both halves with the same facing.
  for (int face = 0; face < 2; ++face) {
    TGLFreeForm* ff = face == 0 ? SecondFace : FirstFace;
    const TAffineVector& A1 = face == 0 ? SecondStart : JointStart;  // the start of the first long side
    const TAffineVector& A2 = face == 0 ? SecondEnd : JointEnd;
    const TAffineVector& B1 = face == 0 ? JointStart : FirstStart;   // the other long side
    const TAffineVector& B2 = face == 0 ? JointEnd : FirstEnd;
    const TAffineVector a1t = top(A1, h1), a2t = top(A2, h2), b1t = top(B1, h1), b2t = top(B2, h2);
    const TAffineVector a1b = bottom(A1), a2b = bottom(A2), b1b = bottom(B1), b2b = bottom(B2);
    ff->MeshObjects.clear();
    ff->UseMeshMaterials = false;
    TMeshObject* mo = ff->AddMeshObject();
    mo->Mode = TMeshObjectMode::momFaceGroups;
    auto* fg = mo->AddFaceGroup();
    // Twelve triangles facing inwards: for the second face A is the face
    // and B the axis, for the first face A the axis and B the face.
    const TAffineVector tri[12][3] = {
        {a2t, b1t, a1t}, {a2t, b2t, b1t},  // top
        {a1b, b1b, a2b}, {b1b, b2b, a2b},  // bottom
        {a1b, a2t, a1t}, {a1b, a2b, a2t},  // side A
        {b1b, b1t, b2t}, {b1b, b2t, b2b},  // side B
        {b1t, a1b, a1t}, {b1t, b1b, a1b},  // start end
        {b2t, a2t, a2b}, {b2t, a2b, b2b},  // far end
    };
    for (const auto& t : tri)
      for (const auto& p : t) AddCorner(*mo, *fg, p);
  }
  // Called even without openings, since it also welds the vertices and builds the normals and
  // texture coordinates.
  CutOpenings();
  // Contour lines.
  Contour->Nodes.clear();
  Contour->NodeIndices.clear();
  const auto seg = [&](const TAffineVector& A, const TAffineVector& B) {
    Contour->AddNode(A);
    Contour->AddNode(B);
  };
  const TAffineVector F1b = bottom(FirstStart), F2b = bottom(FirstEnd), S1b = bottom(SecondStart), S2b = bottom(SecondEnd);
  const TAffineVector F1t = top(FirstStart, h1), F2t = top(FirstEnd, h2), S1t = top(SecondStart, h1), S2t = top(SecondEnd, h2);
  // Four lines along the wall, bottom and top of both faces, and four uprights at the corners.
  seg(F1b, F2b), seg(S1b, S2b), seg(F1t, F2t), seg(S1t, S2t), seg(F1b, F1t), seg(S1b, S1t), seg(F2b, F2t), seg(S2b, S2t);
  // The lines across the thickness are drawn only at a free end; where another wall joins, they
  // would cut through the connection.
  if (NodeUse(point1) < 2) seg(F1b, S1b), seg(F1t, S1t);
  if (NodeUse(point2) <= 1) seg(F2b, S2b), seg(F2t, S2t);
  // Taken at the end because this method may itself change JointStart and JointEnd. A list from
  // before that would differ from the next comparison and cause a needless rebuild.
  built_ = CurrentInputs();
  everBuilt_ = true;
}

void TGLWall::CutOpenings() {
  CutFailed = false;
  std::vector<TSolidMesh> cutters;
  for (const auto* e : Elements()) {
    const TMeshObject* body = e->CutBody();
    // An element without a body or with an empty one cuts nothing.
    if (!body || body->Vertices.empty()) continue;
    TSolidMesh c = SolidOf(*body);
    const TMatrix m = e->GetCutMatrix();
    // The body is scaled to the element's width and height before it is placed. Its depth takes
    // the thickness plus 0.5, so a body one unit deep is stretched to 0.74 for a wall of 0.24 and
    // exceeds the wall, rather than ending level with its faces.
    const double sx = e->ElementWidth(), sy = thickness + 0.5, sz = e->ElementHeight();
    for (auto& p : c.Points) {
      const TAffineVector q = VectorTransform({static_cast<float>(p[0] * sx), static_cast<float>(p[1] * sy), static_cast<float>(p[2] * sz)}, m);
      p = {q[0], q[1], q[2]};
    }
    // A mirrored matrix turns the body inside out.
    if (SignedVolume(c) < 0) ReverseSolid(c);
    cutters.push_back(std::move(c));
  }
  if (!cutters.empty()) {
    std::vector<TSolidMesh> prisms;
    // Both halves go into one call with the same cutters. The order, second face and then first,
    // has to match the loop that reads the results.
    for (auto* ff : {SecondFace, FirstFace}) {
      prisms.push_back(SolidOf(*ff->MeshObjects.front()));
      ReverseSolid(prisms.back());  // the prisms face inwards
    }
    std::vector<TSolidMesh> results;
    std::vector<std::string> errors;
    SubtractSolids(prisms, cutters, results, errors);
    std::size_t k = 0;
    for (auto* ff : {SecondFace, FirstFace}) {
      TSolidMesh& result = results[k];
      const std::string& error = errors[k++];
      if (!error.empty()) {
        // The face keeps its uncut prism; the wall says so.
        CutFailed = true;
        spdlog::warn("wall {}: {}", id, error);
        continue;
      }
      // The subtraction worked on outward solids, so the result is turned back to face inwards
      // like the uncut prisms.
      ReverseSolid(result);
      TMeshObject& M = *ff->MeshObjects.front();
      M.Vertices.clear();
      M.Normals.clear();
      M.TexCoords.clear();
      M.FaceGroups.clear();
      auto* fg = M.AddFaceGroup();
      for (const auto& t : result.Triangles)
        for (int i : t) {
          const auto& p = result.Points[static_cast<std::size_t>(i)];
          // Corners are written one by one and narrowed to float; those that become equal are
          // merged by the weld below.
          AddCorner(M, *fg, {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
        }
    }
  }
  for (auto* ff : {SecondFace, FirstFace}) {
    TMeshObject& M = *ff->MeshObjects.front();
    // The order matters: welding drops the normal indices, the normals need the welded vertices,
    // and the texture coordinates are chosen by the normals.
    WeldIdenticalVertices(M);
    BuildSmoothNormals(M, 180);
    BuildTexCoords(M);
  }
}

// Projects along the axis in which the normal is largest, so one texture unit is one unit of
// length on walls of any size. A corner at (3, 2, 0.12) with the normal (0, 0, 1) gets (2.5, 1.5,
// 1). With equal parts x wins over the others and z over y.
void TGLWall::BuildTexCoords(TMeshObject& M) {
  if (M.FaceGroups.empty()) return;
  auto& fg = *M.FaceGroups.front();
  M.TexCoords.clear();
  fg.TexCoordIndices.clear();
  for (std::size_t i = 0; i < fg.VertexIndices.size(); ++i) {
    const int ni = i < fg.NormalIndices.size() ? fg.NormalIndices[i] : -1;
    // A missing normal counts as pointing up, so the corner is mapped by x and z.
    const TAffineVector n = ni >= 0 && static_cast<std::size_t>(ni) < M.Normals.size() ? M.Normals[static_cast<std::size_t>(ni)] : YVector;
    const int vi = fg.VertexIndices[i];
    const TAffineVector v = vi >= 0 && static_cast<std::size_t>(vi) < M.Vertices.size() ? M.Vertices[static_cast<std::size_t>(vi)] : NullVector;
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    TAffineVector t;
    if (ax >= ay && ax >= az)
      t = {v[2] - 0.5f, v[1] - 0.5f, 1};
    else if (az >= ax && az >= ay)
      t = {v[0] - 0.5f, v[1] - 0.5f, 1};
    else
      t = {v[0] - 0.5f, v[2] - 0.5f, 1};
    // One coordinate per corner rather than per vertex, because a vertex on an edge is projected
    // differently for the surfaces that meet there.
    M.TexCoords.push_back(t);
    fg.TexCoordIndices.push_back(static_cast<int>(M.TexCoords.size()) - 1);
  }
}

bool TGLWall::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  bool any = false;
  // The limits start inverted so that the first vertex replaces both. When false is returned they
  // are still inverted and must not be used as a box.
  min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  max = {-min[0], -min[1], -min[2]};
  for (const auto* ff : {SecondFace, FirstFace}) {
    if (!ff) continue;
    const TMatrix m = SecondFace->LocalMatrix();
    for (const auto& mo : ff->MeshObjects)
      for (const auto& v : mo->Vertices) {
        const TAffineVector p = VectorTransform(v, m);
        for (std::size_t k = 0; k < 3; ++k) {
          min[k] = std::min(min[k], p[k]);
          max[k] = std::max(max[k], p[k]);
        }
        any = true;
      }
  }
  return any;
}

// ---- copy

void TGLWall::Assign(const TGLBaseSceneObject& Source) {
  const auto* src = dynamic_cast<const TGLWall*>(&Source);
  if (!src) {
    TGLBaseSceneObject::Assign(Source);
    return;
  }
  // The wall's own material copies have to go before the source's saved names overwrite the ones
  // needed to restore them.
  if (transparent) SetTransparent(false);
  MitredStart = src->MitredStart;
  MitredEnd = src->MitredEnd;
  JointStartSet = src->JointStartSet;
  JointEndSet = src->JointEndSet;
  heightp1 = src->heightp1;
  heightp2 = src->heightp2;
  StartPos = src->StartPos;
  EndPos = src->EndPos;
  point1 = src->point1;
  point2 = src->point2;
  FirstStart = src->FirstStart;
  FirstEnd = src->FirstEnd;
  SecondStart = src->SecondStart;
  SecondEnd = src->SecondEnd;
  JointStart = src->JointStart;
  JointEnd = src->JointEnd;
  SavedFirstMaterial = src->SavedFirstMaterial;
  SavedSecondMaterial = src->SavedSecondMaterial;
  transparent = src->transparent;
  patternindex = src->patternindex;
  PatternColor = src->PatternColor;
  MarkStart = false;
  ShowLengths = CopyTextFlagsOnAssign && src->ShowLengths;
  const int s = src->id;
  // With NewIDOnAssign the wall draws a free id from its own scene manager. Otherwise it takes
  // over the source's id directly and not through SetID, which would find it in use and pick
  // another.
  if (s != 0 && NewIDOnAssign) {
    SetID(0);
    if (auto* sm = SceneManager()) id = sm->GetFreeID();
  } else if (s != id) {
    SetID(0);
    id = s;
  }
  // Keeps the source's id, so a copy with a new id can still be traced to its original.
  OldID = s;
  TGLBaseSceneObject::Assign(Source);
  RelinkParts(*src);
  // SetRender2D returns at once while this flag is set, so it is cleared for the call and copied
  // afterwards.
  forcerender2d = false;
  Render2D = !src->Render2D;  // so that the setter applies
  SetRender2D(src->Render2D);
  forcerender2d = src->forcerender2d;
  SetThickness(src->thickness);
  BindFaceMaterials();
  SetRender3DLines(src->Render3DLines);
  // Also writes the visibility of both faces, so this later call overrides what SetRender2D chose
  // for them.
  SetRender3DMeshes(src->Render3DMeshes);
  // After the copy the faces still name the source's private materials. Sharing them would let
  // whichever wall turns opaque first delete the other's material, so this wall gets its own: with
  // "Brick" saved and "Brick_copy_0" in use, it takes "Brick_copy_1".
  if (transparent)
    for (auto [face, saved] : {std::pair{SecondFace, &SavedSecondMaterial}, std::pair{FirstFace, &SavedFirstMaterial}}) {
      if (!face || !face->Material.MaterialLibrary || face->Material.LibMaterialName.empty()) continue;
      auto* lib = face->Material.MaterialLibrary;
      const TGLLibMaterial* current = lib->LibMaterialByName(face->Material.LibMaterialName);
      const std::string name = FreeCopyName(*lib, *saved);
      TGLLibMaterial* copy = lib->Add(name);
      if (current) copy->Material = current->Material;
      face->Material.LibMaterialName = name;
    }
  if (!AssignWallMeshes)
    for (auto* face : {SecondFace, FirstFace})
      if (face) face->MeshObjects.clear();
  // The copied values may equal those of the last build although the meshes were replaced or
  // emptied, so a rebuild is forced.
  everBuilt_ = false;
}

// ---- appearance

void TGLWall::SetRender2D(bool Value) {
  // A wall held in plan display ignores the switch entirely, and its elements are not told either.
  if (forcerender2d) return;
  Render2D = Value;
  if (PlanDrawing) PlanDrawing->Visible = Value;
  if (FirstFace) FirstFace->Visible = !Value;
  if (SecondFace) SecondFace->Visible = !Value;
  for (auto* e : Elements()) e->SetRender2D(Value);
}

void TGLWall::SetRender3DLines(bool Value) {
  // In forced plan display a request to show lines still passes through, but as off, so the
  // elements are switched off as well.
  if (forcerender2d) Value = false;
  Render3DLines = Value;
  if (Contour) Contour->Visible = Value;
  for (auto* e : Elements()) e->SetRender3DLines(Value);
}

void TGLWall::SetRender3DMeshes(bool Value) {
  if (forcerender2d) Value = false;
  Render3DMeshes = Value;
  if (FirstFace) FirstFace->Visible = Value;
  if (SecondFace) SecondFace->Visible = Value;
  for (auto* e : Elements()) e->SetRender3DMeshes(Value);
}

void TGLWall::SetRender3DWhite(bool Value) {
  Render3DWhite = Value;
  for (auto* e : Elements()) e->SetRender3DWhite(Value);
}

void TGLWall::SetLineColor(TColor Color) {
  if (Contour) Contour->LineColor = ColorToVector(Color);
  for (auto* e : Elements()) e->SetLineColor(Color);
}

// Other objects may use the same library material, so the face gets a private copy and only that
// becomes see-through. A face without a library material is changed directly. Calls that change
// nothing return early, which keeps a copy from being copied again.
void TGLWall::SetTransparent(bool Value) {
  if (Value == transparent) return;
  transparent = Value;
  if (!Value) {
    RestoreMaterials();
  } else {
    for (auto [face, saved] : {std::pair{SecondFace, &SavedSecondMaterial}, std::pair{FirstFace, &SavedFirstMaterial}}) {
      if (!face) continue;
      TGLMaterial& m = face->Material;
      TGLLibMaterial* lm = m.MaterialLibrary && !m.LibMaterialName.empty() ? m.MaterialLibrary->LibMaterialByName(m.LibMaterialName) : nullptr;
      TGLMaterial* target = &m;
      if (lm) {
        *saved = m.LibMaterialName;
        const std::string name = FreeCopyName(*m.MaterialLibrary, *saved);
        // Taken by value before Add, so nothing depends on lm staying valid while the library
        // grows.
        const TGLMaterial original = lm->Material;
        TGLLibMaterial* copy = m.MaterialLibrary->Add(name);
        copy->Material = original;
        m.LibMaterialName = name;
        target = &copy->Material;
      }
      target->BlendingMode = TGLBlendingMode::bmTransparency;
      target->FrontProperties.Diffuse[3] = target->BackProperties.Diffuse[3] = 0.5f;
    }
  }
  for (auto* e : Elements()) e->SetTransparent(Value);
}

// A saved name tells that the face was given a private copy: "Brick_copy_0" is deleted and the
// face returns to "Brick". An empty name means that the face's own material was changed, so its
// blending and alpha are set back to opaque.
void TGLWall::RestoreMaterials() {
  for (auto [face, saved] : {std::pair{SecondFace, &SavedSecondMaterial}, std::pair{FirstFace, &SavedFirstMaterial}}) {
    if (!face) continue;
    TGLMaterial& m = face->Material;
    if (m.MaterialLibrary && !saved->empty()) {
      // Only a private copy goes; a name the face took otherwise stays.
      if (m.LibMaterialName.find("_copy_") != std::string::npos) m.MaterialLibrary->Delete(m.LibMaterialName);
      m.LibMaterialName = *saved;
      // Empties the marker, so a later call does not restore this name once more.
      saved->clear();
    } else {
      m.BlendingMode = TGLBlendingMode::bmOpaque;
      m.FrontProperties.Diffuse[3] = m.BackProperties.Diffuse[3] = 1;
    }
  }
}

bool TGLWall::Blended() const {
  for (const auto* e : Elements())
    if (e->Blended()) return true;
  return false;
}

// Where only two walls meet, the mitred corners already close the gap. With three or more, a
// triangle between the face corners and the joint point remains to be filled, and JointStart is a
// computed joint rather than the middle.
bool TGLWall::JointTriangleAtStart() const { return MitredStart && NodeUse(point1) > 2; }
bool TGLWall::JointTriangleAtEnd() const { return MitredEnd && NodeUse(point2) > 2; }

void TGLWall::DrawToCanvas(QPainter& Canvas) const {
  const TGLFloor* f = Floor();
  if (point1 < 0 || point2 < 0 || !f) return;
  const TMatrix m = AbsoluteMatrix();
  const auto paper = [&](const TAffineVector& p) { return PaperPoint(p, m); };
  const QPoint F1 = paper(FirstStart), F2 = paper(FirstEnd), S1 = paper(SecondStart), S2 = paper(SecondEnd);
  const QPoint J1 = paper(JointStart), J2 = paper(JointEnd);
  // Used once for the plain fill and once for the hatch, so both cover the same area. The corners
  // are listed round the outline; in another order the quad would cross itself.
  const auto shapes = [&] {
    const QPoint quad[] = {S2, S1, F1, F2};
    Canvas.drawPolygon(quad, 4);
    if (JointTriangleAtStart()) {
      const QPoint t[] = {F1, S1, J1};
      Canvas.drawPolygon(t, 3);
    }
    if (JointTriangleAtEnd()) {
      const QPoint t[] = {S2, F2, J2};
      Canvas.drawPolygon(t, 3);
    }
  };
  Canvas.save();
  const TColor fill = VectorToColor(PlanDrawing ? PlanDrawing->Diffuse : TVector{0.95f, 0.95f, 0.95f, 1});
  const auto qcolor = [](TColor c) { return QColor(c & 255, c >> 8 & 255, c >> 16 & 255); };
  Canvas.setPen(Qt::NoPen);
  Canvas.setBrush(QBrush(qcolor(fill), Qt::SolidPattern));
  shapes();
  // Drawn over the plain fill with a transparent background, so the fill shows between the hatch
  // lines.
  if (PlanPrintSettings.PrintHatches && patternindex != 1) {
    Canvas.setBrush(QBrush(qcolor(VectorToColor(PatternColor)), HatchBrushStyle(patternindex)));
    Canvas.setBackground(QBrush(qcolor(fill)));
    Canvas.setBackgroundMode(Qt::TransparentMode);
    shapes();
    Canvas.setBackgroundMode(Qt::OpaqueMode);
  }
  QPen pen(Qt::black);
  pen.setWidth(1);
  Canvas.setPen(pen);
  Canvas.drawLine(F1, F2);
  Canvas.drawLine(S1, S2);
  // The end is closed with a line only if it is not mitred; a mitred end runs on into its
  // neighbour.
  if (!MitredStart) Canvas.drawLine(F1, S1);
  if (!MitredEnd) Canvas.drawLine(F2, S2);
  Canvas.restore();
  // The elements come last so that they lie over the wall's fill and lines, and after restore so
  // that they start with the caller's pen and brush.
  for (const auto* e : Elements()) e->DrawToCanvas(Canvas);
}

}  // namespace kelmoria
