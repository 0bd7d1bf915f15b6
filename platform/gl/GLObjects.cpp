/*
 * Computes boxes, bone matrices, camera measures and mesh outlines for the scene objects.
 * LocalBounds gives a box in the object's own frame, or false when a mesh or line has no points;
 * SubtreeBounds carries these boxes into one frame and joins them over all descendants. For a
 * skinned mesh, PrepareGlobalMatrices has to run before PrepareBoneRelative, which reads the
 * matrices it leaves in the bones.
 */
#include "GLObjects.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>

namespace kelmoria::gl {

namespace {
void Box(TAffineVector& min, TAffineVector& max, float hx, float hy, float hz) {
  min = {-hx, -hy, -hz};
  max = {hx, hy, hz};
}

bool PointsBounds(const std::vector<TAffineVector>& pts, TAffineVector& min, TAffineVector& max) {
  if (pts.empty()) return false;
  // Starting from the first point instead of zero keeps the origin out of the box.
  min = max = pts.front();
  for (const auto& p : pts)
    for (std::size_t i = 0; i < 3; ++i) {
      min[i] = std::min(min[i], p[i]);
      max[i] = std::max(max[i], p[i]);
    }
  return true;
}
}  // namespace

bool TGLPlane::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  Box(min, max, Width / 2, Height / 2, 0);
  return true;
}

bool TGLCube::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  Box(min, max, CubeWidth / 2, CubeHeight / 2, CubeDepth / 2);
  return true;
}

bool TGLSphere::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  Box(min, max, Radius, Radius, Radius);
  return true;
}

// The platform's cylinder and cone stand on the y axis.
bool TGLCylinder::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  // The wider end sets x and z: radii 0.2 and 0.5 give -0.5 to 0.5. fabs keeps min below max for a
  // negative radius.
  const float r = std::max(std::fabs(TopRadius), std::fabs(BottomRadius));
  Box(min, max, r, Height / 2, r);
  return true;
}

bool TGLCone::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  const float r = std::fabs(BottomRadius);
  Box(min, max, r, Height / 2, r);
  return true;
}

bool TGLLines::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  std::vector<TAffineVector> pts;
  pts.reserve(Nodes.size());
  for (const auto& n : Nodes) pts.push_back(n.Point);
  return PointsBounds(pts, min, max);
}

TGLFreeForm::TGLFreeForm(const TGLFreeForm& Other)
    : TGLCustomSceneObject(Other), Skeleton(Other.Skeleton), UseMeshMaterials(Other.UseMeshMaterials) {
  // MeshObjects holds unique_ptrs, so the meshes are rebuilt field by field; a field added to
  // TMeshObject has to be added here too, or copies lose it.
  for (const auto& m : Other.MeshObjects) {
    TMeshObject* c = AddMeshObject();
    c->Name = m->Name;
    c->Mode = m->Mode;
    c->Vertices = m->Vertices;
    c->Normals = m->Normals;
    c->TexCoords = m->TexCoords;
    c->VerticesBonesWeights = m->VerticesBonesWeights;
    c->BoneRelativeVertices = m->BoneRelativeVertices;
    c->BoneRelativeNormals = m->BoneRelativeNormals;
    c->NormalsAgainstWinding = m->NormalsAgainstWinding;
    for (const auto& g : m->FaceGroups) *c->AddFaceGroup() = *g;
  }
}

void TSkeleton::PrepareGlobalMatrices() {
  const TSkeletonFrame* frame = Frames.empty() ? nullptr : &Frames.front();
  for (TSkeletonBone& b : RootBones) {
    const auto i = static_cast<std::size_t>(b.BoneID);
    // BoneID is the index into the frame's lists. A negative id, one past the end or a missing
    // frame gives no rotation, and likewise no position below.
    const TAffineVector r = frame && b.BoneID >= 0 && i < frame->Rotation.size() ? frame->Rotation[i] : NullVector;
    const TAffineVector p = frame && b.BoneID >= 0 && i < frame->Position.size() ? frame->Position[i] : NullVector;
    TMatrix m = IdentityMatrix();
    const auto turn = [&m](int Axis, float Angle) {
      TMatrix t = IdentityMatrix();
      const float c = std::cos(Angle), s = std::sin(Angle);
      // The two axes the turn mixes: for x they are y and z, so 90 degrees sets t[1][2] to 1 and
      // takes +y to +z.
      const int a = (Axis + 1) % 3, b2 = (Axis + 2) % 3;
      t[static_cast<std::size_t>(a)][static_cast<std::size_t>(a)] = c;
      t[static_cast<std::size_t>(a)][static_cast<std::size_t>(b2)] = s;
      t[static_cast<std::size_t>(b2)][static_cast<std::size_t>(a)] = -s;
      t[static_cast<std::size_t>(b2)][static_cast<std::size_t>(b2)] = c;
      m = MatrixMultiply(m, t);
    };
    for (int axis = 0; axis < 3; ++axis)
      if (r[static_cast<std::size_t>(axis)] != 0) turn(axis, r[static_cast<std::size_t>(axis)]);
    // Set after the turns; an earlier translation would be turned along with the axes.
    m[3] = {p[0], p[1], p[2], 1};
    b.GlobalMatrix = m;
  }
}

TMatrix TSkeleton::BoneMatrix(int BoneID) const {
  for (const TSkeletonBone& b : RootBones)
    if (b.BoneID == BoneID) return b.GlobalMatrix;
  return IdentityMatrix();
}

void TMeshObject::PrepareBoneRelative(const TSkeleton& Skeleton) {
  BoneRelativeVertices.clear();
  BoneRelativeNormals.clear();
  const bool normalPerVertex = Normals.size() == Vertices.size();
  for (std::size_t i = 0; i < Vertices.size(); ++i) {
    // Only the first weight of a vertex counts; a vertex without weights goes to bone 0.
    const int bone = i < VerticesBonesWeights.size() && !VerticesBonesWeights[i].empty() ? VerticesBonesWeights[i].front().BoneID : 0;
    const TMatrix inverse = MatrixInvert(Skeleton.BoneMatrix(bone));
    BoneRelativeVertices.push_back(VectorTransform(Vertices[i], inverse));
    if (normalPerVertex) BoneRelativeNormals.push_back(VectorTransformDirection(Normals[i], inverse));
  }
  // Without one normal per vertex, a normal has no bone to follow, so the list is taken unchanged.
  if (!normalPerVertex) BoneRelativeNormals = Normals;
}

bool TGLFreeForm::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  bool any = false;
  for (const auto& mo : MeshObjects) {
    TAffineVector a, b;
    if (!PointsBounds(mo->Vertices, a, b)) continue;
    if (!any) {
      min = a, max = b, any = true;
      continue;
    }
    for (std::size_t i = 0; i < 3; ++i) min[i] = std::min(min[i], a[i]), max[i] = std::max(max[i], b[i]);
  }
  return any;
}

float TGLCamera::FieldOfView() const {
  // Half the film height over the focal length is the tangent of half the angle: 50 gives 2 *
  // atan(0.24), about 27 degrees. Zero or negative lengths count as 50.
  const float f = FocalLength > 0 ? FocalLength : 50;
  return 2 * std::atan(12.0f / f) / cPIdiv180;
}

float TGLCamera::OrthoHalfHeight() const {
  const float scale = SceneScale > 0 ? SceneScale : 1;
  const float f = FocalLength > 0 ? FocalLength : 50;
  // Focal length 50 and scale 1 give 1; 100 and 2 give 0.25.
  return (50.0f / f) / scale;
}

namespace {
void Accumulate(const TGLBaseSceneObject& o, const TMatrix& toFrame, bool& any, TAffineVector& min, TAffineVector& max) {
  TAffineVector a, b;
  if (o.LocalBounds(a, b)) {
    for (int c = 0; c < 8; ++c) {
      // The bits of c choose min or max per axis: 5 takes max x, min y, max z. All eight corners
      // are needed because a rotation can make any of them the extreme.
      const TAffineVector corner{c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]};
      const TAffineVector p = VectorTransform(corner, toFrame);
      if (!any) {
        min = max = p;
        any = true;
      }
      for (std::size_t i = 0; i < 3; ++i) min[i] = std::min(min[i], p[i]), max[i] = std::max(max[i], p[i]);
    }
  }
  // The master is measured in the proxy's place: its own local matrix is left out, its children's
  // are not.
  if (auto* proxy = dynamic_cast<const TGLProxyObject*>(&o); proxy && proxy->MasterObject)
    Accumulate(*proxy->MasterObject, toFrame, any, min, max);
  for (int i = 0; i < o.Count(); ++i) {
    const auto* c = o.Children(i);
    Accumulate(*c, MatrixMultiply(c->LocalMatrix(), toFrame), any, min, max);
  }
}
}  // namespace

bool SubtreeBounds(const TGLBaseSceneObject& object, const TGLBaseSceneObject* frame, TAffineVector& min, TAffineVector& max) {
  // Matrix from the object's frame into `frame`'s: the local matrices up to it.
  TMatrix m = IdentityMatrix();
  // With the object itself as frame, its own transform stays out; a null frame runs to the top of
  // the tree. The frame's own matrix is not applied.
  if (frame != &object) {
    m = object.LocalMatrix();
    for (const TGLBaseSceneObject* p = object.Parent(); p && p != frame; p = p->Parent()) m = MatrixMultiply(m, p->LocalMatrix());
  }
  bool any = false;
  Accumulate(object, m, any, min, max);
  return any;
}

TGLSilhouette MeshSilhouette(const TGLFreeForm& Mesh, const TGLSilhouetteParameters& Parameters) {
  TGLSilhouette result;
  std::vector<std::array<int, 3>> triangles;
  for (const auto& mo : Mesh.MeshObjects) {
    // Indices count per mesh; base shifts them into the joint list. After a first mesh of 8
    // vertices, index 2 of the second becomes 10.
    const int base = static_cast<int>(result.Vertices.size());
    result.Vertices.insert(result.Vertices.end(), mo->Vertices.begin(), mo->Vertices.end());
    const int count = static_cast<int>(mo->Vertices.size());
    for (const auto& fg : mo->FaceGroups) {
      if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
      const auto& v = fg->VertexIndices;
      for (std::size_t i = 0; i + 2 < v.size(); i += 3)
        if (v[i] >= 0 && v[i + 1] >= 0 && v[i + 2] >= 0 && v[i] < count && v[i + 1] < count && v[i + 2] < count)
          triangles.push_back({base + v[i], base + v[i + 1], base + v[i + 2]});
    }
  }
  const auto at = [&](int i) { return result.Vertices[static_cast<std::size_t>(i)]; };
  std::vector<bool> facing;
  for (const auto& t : triangles) {
    const TAffineVector n = VectorCrossProduct(VectorSubtract(at(t[1]), at(t[0])), VectorSubtract(at(t[2]), at(t[0])));
    const TAffineVector towards = Parameters.Omni ? VectorSubtract(Parameters.SeenFrom, at(t[0]))
                                                  : VectorScale(Parameters.LightDirection, -1);
    // Strictly above zero: edge-on and zero-area triangles count as turned away.
    facing.push_back(VectorDotProduct(n, towards) > 0);
  }
  // Each undirected edge with the triangles on it.
  std::map<std::pair<int, int>, std::vector<std::size_t>> edges;
  for (std::size_t f = 0; f < triangles.size(); ++f)
    for (std::size_t k = 0; k < 3; ++k) {
      const int a = triangles[f][k], b = triangles[f][(k + 1) % 3];
      // Neighbours with the same winding run along their shared edge in opposite directions;
      // putting the smaller index first gives both one key. Matching is by index, so equal points
      // with different indices make separate edges.
      edges[{std::min(a, b), std::max(a, b)}].push_back(f);
    }
  for (std::size_t f = 0; f < triangles.size(); ++f) {
    if (!facing[f]) continue;
    if (Parameters.CappingRequired) result.CapIndices.insert(result.CapIndices.end(), triangles[f].begin(), triangles[f].end());
    for (std::size_t k = 0; k < 3; ++k) {
      const int a = triangles[f][k], b = triangles[f][(k + 1) % 3];
      const auto& on = edges[{std::min(a, b), std::max(a, b)}];
      // A cube seen straight on has two facing triangles: their shared diagonal is dropped and the
      // four borders stay, giving 8 indices.
      const bool outline = on.size() == 1 || std::any_of(on.begin(), on.end(), [&](std::size_t g) { return !facing[g]; });
      if (outline) result.Indices.insert(result.Indices.end(), {a, b});
    }
  }
  return result;
}

}  // namespace kelmoria::gl
