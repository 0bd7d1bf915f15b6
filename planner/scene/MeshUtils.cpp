/*
 * Builds, edits and exports the triangle meshes and edge lines of the planner. The box, sphere,
 * cylinder and cone builders each add one mesh object with one face group and pass their corners
 * through the skinned vertex search, so that equal corners share an entry. The other functions
 * change meshes in place: centring, winding, conversion to triangles, merging, texture mapping and
 * welding. Texture mapping, edge extraction and the 3DS export read only a first face group, so a
 * mesh with several groups has to go through MergeFaceGroups before them.
 */
#include "MeshUtils.h"

#include <unordered_map>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "GLObjectGeometry.h"
#include "PointIndex.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {
// The centre of the box around Of(e) for the elements e of a list.
template <class List, class Of>
bool Extents(const List& list, Of of, TAffineVector& centre) {
  // An empty list leaves centre untouched. The result is the middle of the box, not the average: x
  // values 0, 0 and 4 give 2.
  if (list.empty()) return false;
  TAffineVector min = of(list.front()), max = min;
  for (const auto& e : list) {
    const TAffineVector& p = of(e);
    for (std::size_t i = 0; i < 3; ++i) min[i] = std::min(min[i], p[i]), max[i] = std::max(max[i], p[i]);
  }
  centre = VectorScale(VectorAdd(min, max), 0.5f);
  return true;
}

// Exact comparison in a linear search, so filling a list this way takes quadratic time.
int FindOrAdd(std::vector<TAffineVector>& list, const TAffineVector& v) {
  auto it = std::find(list.begin(), list.end(), v);
  if (it != list.end()) return static_cast<int>(it - list.begin());
  list.push_back(v);
  return static_cast<int>(list.size()) - 1;
}

TFGVertexNormalTexIndexList& NewTriangleMesh(TGLFreeForm& ff, TMeshObject*& mo) {
  mo = ff.AddMeshObject();
  mo->Mode = TMeshObjectMode::momFaceGroups;
  return *mo->AddFaceGroup();
}

// One index serves vertex and normal because FindOrAddSkinnedVertex keeps both lists parallel. The
// texture index 0 only keeps the lists equally long until BoxMapTexCoords fills in real ones.
void Corner(TMeshObject& mo, TFGVertexNormalTexIndexList& fg, int bone, const TAffineVector& v, const TAffineVector& n) {
  const int i = FindOrAddSkinnedVertex(mo, bone, v, n);
  fg.VertexIndices.push_back(i);
  fg.NormalIndices.push_back(i);
  fg.TexCoordIndices.push_back(0);
}
}  // namespace

// Positions are shared but each corner gets its own normal, so vertex and normal indices differ.
// The return value is the corner's place in the group, not the index of the vertex.
int AddMeshVertex(TMeshObject& Mesh, TFGVertexNormalTexIndexList& Group, const TAffineVector& Vertex, const TAffineVector& Normal) {
  Group.VertexIndices.push_back(FindOrAdd(Mesh.Vertices, Vertex));
  Mesh.Normals.push_back(Normal);
  Group.NormalIndices.push_back(static_cast<int>(Mesh.Normals.size()) - 1);
  Group.TexCoordIndices.push_back(0);
  return static_cast<int>(Group.VertexIndices.size()) - 1;
}

// A vertex is reused only if position, normal and bone all agree, so a box corner is stored once
// for each of its three faces.
int FindOrAddSkinnedVertex(TMeshObject& Mesh, int Bone, const TAffineVector& Vertex, const TAffineVector& Normal) {
  // One index has to address vertices, normals and weights alike, so both side lists are first
  // brought to the length of the vertex list. Entries without a weight never match.
  Mesh.Normals.resize(Mesh.Vertices.size());
  Mesh.VerticesBonesWeights.resize(Mesh.Vertices.size());
  for (std::size_t i = 0; i < Mesh.Vertices.size(); ++i) {
    const auto& w = Mesh.VerticesBonesWeights[i];
    if (Mesh.Vertices[i] == Vertex && Mesh.Normals[i] == Normal && !w.empty() && w.front().BoneID == Bone) return static_cast<int>(i);
  }
  Mesh.Vertices.push_back(Vertex);
  Mesh.Normals.push_back(Normal);
  Mesh.VerticesBonesWeights.push_back({{Bone, 1}});
  return static_cast<int>(Mesh.Vertices.size()) - 1;
}

// Moves the centre from the nodes into the object's position: nodes at x 2 and 6 become -2 and 2
// with the position at 4. The position is replaced, not added to, so a second call would put the
// object at the origin.
void CenterBlockLines(TGLBlock& Block) {
  for (int i = 0; i < Block.Count(); ++i) {
    auto* l = dynamic_cast<TGLLinesEx*>(Block.Children(i));
    if (!l || l->Nodes.empty()) continue;
    TAffineVector c;
    Extents(l->Nodes, [](const TGLLinesNode& n) -> const TAffineVector& { return n.Point; }, c);
    for (auto& n : l->Nodes) n.Point = VectorSubtract(n.Point, c);
    l->SetPosition(c);
  }
}

// As with the lines, the position is replaced, so this may run only once per block. Meshes without
// vertices are skipped and leave the position alone.
void CenterBlockMeshes(TGLBlock& Block) {
  for (int i = 0; i < Block.Count(); ++i) {
    auto* ff = dynamic_cast<TGLFreeForm*>(Block.Children(i));
    if (!ff) continue;
    for (auto& mo : ff->MeshObjects) {
      TAffineVector c;
      if (!Extents(mo->Vertices, [](const TAffineVector& v) -> const TAffineVector& { return v; }, c)) continue;
      for (auto& v : mo->Vertices) v = VectorSubtract(v, c);
      ff->SetPosition(c);
    }
  }
}

// Changes indices only; the stored normal vectors keep their direction.
void ReverseFaceWinding(TMeshObject& Mesh) {
  for (auto& fg : Mesh.FaceGroups) {
    auto& v = fg->VertexIndices;
    switch (fg->Mode) {
      case TFaceGroupMeshMode::fgmmTriangles:
        // The middle corner stays: (5, 6, 7) becomes (7, 6, 5). An incomplete last triangle is not
        // touched.
        for (std::size_t i = 0; i + 2 < v.size(); i += 3) std::swap(v[i], v[i + 2]);
        break;
      case TFaceGroupMeshMode::fgmmTriangleStrip:
        for (std::size_t j = 0; j + 2 < v.size(); j += 2) std::swap(v[j + 1], v[j + 2]);
        break;
      case TFaceGroupMeshMode::fgmmTriangleFan:
        // The hub stays first and the rim runs backwards: 0 1 2 3 becomes 0 3 2 1.
        if (v.size() > 1) std::reverse(v.begin() + 1, v.end());
        break;
      default:
        break;
    }
    // Normal and texture indices are overwritten with the vertex indices, so the mesh must keep
    // its three lists parallel, one entry per vertex.
    fg->NormalIndices = v;
    fg->TexCoordIndices = v;
  }
}

// First lists which corner positions make up the triangles, then applies that pattern to each
// index list so that they stay in step. Groups in other modes, triangles included, return
// unchanged.
void ConvertFaceGroupToTriangles(TFGVertexNormalTexIndexList& Group) {
  const std::size_t count = Group.VertexIndices.size();
  std::vector<std::size_t> pattern;
  switch (Group.Mode) {
    case TFaceGroupMeshMode::fgmmTriangleStrip:
      if (count >= 3)
        for (std::size_t i = 0; i + 2 < count; ++i) {
          // Every second triangle has its last two corners exchanged, or it would face the other
          // way: four corners give (0, 1, 2) and (1, 3, 2).
          if (i % 2 == 0) pattern.insert(pattern.end(), {i, i + 1, i + 2});
          else pattern.insert(pattern.end(), {i, i + 2, i + 1});
        }
      break;
    case TFaceGroupMeshMode::fgmmTriangleFan:
      // Four corners give (0, 1, 2) and (0, 2, 3).
      for (std::size_t i = 1; i + 1 < count; ++i) pattern.insert(pattern.end(), {0, i, i + 1});
      break;
    case TFaceGroupMeshMode::fgmmQuads:
      // Each quad is split along its first diagonal. Left-over corners are dropped, so six indices
      // give one quad.
      for (std::size_t i = 0; i + 3 < count; i += 4) pattern.insert(pattern.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
      break;
    default:
      return;
  }
  const auto apply = [&](std::vector<int>& list) {
    std::vector<int> out;
    out.reserve(pattern.size());
    // A list shorter than the vertex indices is filled with 0, so that it comes out as long as the
    // pattern.
    for (std::size_t p : pattern) out.push_back(p < list.size() ? list[p] : 0);
    list = std::move(out);
  };
  apply(Group.VertexIndices);
  if (!Group.NormalIndices.empty()) apply(Group.NormalIndices);
  if (!Group.TexCoordIndices.empty()) apply(Group.TexCoordIndices);
  Group.Mode = TFaceGroupMeshMode::fgmmTriangles;
}

// Indices are appended without an offset because all groups refer to the vertex list of the same
// mesh. Either all groups or none should carry normal and texture indices, or the merged lists no
// longer match corner by corner.
void MergeFaceGroups(TMeshObject& Mesh) {
  if (Mesh.FaceGroups.empty()) return;
  auto& first = *Mesh.FaceGroups.front();
  ConvertFaceGroupToTriangles(first);
  while (Mesh.FaceGroups.size() > 1) {
    auto& second = *Mesh.FaceGroups[1];
    ConvertFaceGroupToTriangles(second);
    first.VertexIndices.insert(first.VertexIndices.end(), second.VertexIndices.begin(), second.VertexIndices.end());
    first.NormalIndices.insert(first.NormalIndices.end(), second.NormalIndices.begin(), second.NormalIndices.end());
    first.TexCoordIndices.insert(first.TexCoordIndices.end(), second.TexCoordIndices.begin(), second.TexCoordIndices.end());
    // The next group moves up to index 1, which is why the loop always reads that place. The
    // reference second is invalid from here on.
    Mesh.FaceGroups.erase(Mesh.FaceGroups.begin() + 1);
  }
}

// Projects each corner along the axis where its normal is largest: the vertex {2, 3, 4} with
// normal {0, 1, 0} gets {1.5, 3.5, 1}. All old coordinates are discarded but only the first group
// is indexed anew, so groups have to be merged before.
void BoxMapTexCoords(TMeshObject& Mesh) {
  if (Mesh.FaceGroups.empty()) return;
  auto& fg = *Mesh.FaceGroups.front();
  Mesh.TexCoords.clear();
  fg.TexCoordIndices.clear();
  // Equal coordinates share one entry, found by hash: a linear search made
  // large imported meshes quadratic.
  auto known = MakePointIndex([&](int i) -> const TAffineVector& { return Mesh.TexCoords[static_cast<std::size_t>(i)]; });
  // Planar faces give about one entry per vertex.
  known.Reserve(Mesh.Vertices.size());
  Mesh.TexCoords.reserve(Mesh.Vertices.size());
  TPointBatch<TAffineVector> batch;
  const auto drain = [&] {
    batch.Drain(known, [&](const TAffineVector& t, std::uint64_t h) {
      // A negative result means the point is new and was noted under the next free index. It must
      // be appended at once, since the lookup reads the coordinates back through that index.
      int k = known.FindOrKeep(t, static_cast<int>(Mesh.TexCoords.size()), h);
      if (k < 0) {
        k = static_cast<int>(Mesh.TexCoords.size());
        Mesh.TexCoords.push_back(t);
      }
      fg.TexCoordIndices.push_back(k);
    });
  };
  fg.TexCoordIndices.reserve(fg.VertexIndices.size());
  for (std::size_t i = 0; i < fg.VertexIndices.size(); ++i) {
    // A missing normal index is set to the size of the normal list, which the range check below
    // turns into ZVector and so into the z rule. Negative indices become huge when cast and are
    // caught the same way.
    const auto ni = i < fg.NormalIndices.size() ? static_cast<std::size_t>(fg.NormalIndices[i]) : Mesh.Normals.size();
    const auto vi = static_cast<std::size_t>(fg.VertexIndices[i]);
    const TAffineVector n = ni < Mesh.Normals.size() ? Mesh.Normals[ni] : ZVector;
    const TAffineVector v = vi < Mesh.Vertices.size() ? Mesh.Vertices[vi] : NullVector;
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    TAffineVector t{v[0] - 0.5f, v[1] - 0.5f, 1};  // the z rule, which wins ties with y
    // x wins its ties, so {1, 1, 0} takes the x rule, while {0, 1, 1} falls through to z.
    if (ax >= ay && ax >= az) t = {v[1] - 0.5f, v[2] - 0.5f, 1};
    else if (ay >= ax && ay >= az && !(az >= ax && az >= ay)) t = {v[0] - 0.5f, v[2] - 0.5f, 1};
    if (batch.Add(t)) drain();
  }
  // Takes the corners still waiting in the batch, which would otherwise get no index.
  drain();
}

void BuildBoxMesh(TGLFreeForm& FreeForm, TAffineVector A, TAffineVector B, bool Inverted) {
  // Swapping the corners mirrors the box through its centre, so the same corner order below winds
  // each face the other way; s turns the sign of the stored normals.
  if (Inverted) std::swap(A, B);
  TMeshObject* mo = nullptr;
  auto& fg = NewTriangleMesh(FreeForm, mo);
  const float s = Inverted ? -1.0f : 1.0f;
  // Corners at the x of B hang on bone 1, the others on bone 0. Exact comparison works because
  // each x is copied unchanged from A or B.
  const auto bone = [&](float x) { return x == B[0] ? 1 : 0; };
  // Each face: four corners counter-clockwise seen from outside.
  const auto face = [&](const TAffineVector& n, const std::array<TAffineVector, 4>& c) {
    // Two triangles per face that share corners 0 and 2. A box with volume ends with 24 vertices,
    // four for each face, and 36 indices.
    for (int k : {0, 1, 2, 0, 2, 3}) Corner(*mo, fg, bone(c[static_cast<std::size_t>(k)][0]), c[static_cast<std::size_t>(k)], n);
  };
  const float ax = A[0], ay = A[1], az = A[2], bx = B[0], by = B[1], bz = B[2];
  face({0, s, 0}, {TAffineVector{ax, by, az}, {ax, by, bz}, {bx, by, bz}, {bx, by, az}});
  face({0, -s, 0}, {TAffineVector{ax, ay, az}, {bx, ay, az}, {bx, ay, bz}, {ax, ay, bz}});
  face({0, 0, -s}, {TAffineVector{ax, ay, az}, {ax, by, az}, {bx, by, az}, {bx, ay, az}});
  face({0, 0, s}, {TAffineVector{ax, ay, bz}, {bx, ay, bz}, {bx, by, bz}, {ax, by, bz}});
  face({-s, 0, 0}, {TAffineVector{ax, ay, az}, {ax, ay, bz}, {ax, by, bz}, {ax, by, az}});
  face({s, 0, 0}, {TAffineVector{bx, ay, az}, {bx, by, az}, {bx, by, bz}, {bx, ay, bz}});
}

namespace {
// Bone and normal are the same for every corner, so triangles share a vertex wherever their
// positions are equal.
void Triangle(TMeshObject& mo, TFGVertexNormalTexIndexList& fg, const TAffineVector& a, const TAffineVector& b, const TAffineVector& c) {
  for (const auto* p : {&a, &b, &c}) Corner(mo, fg, 1, *p, YVector);
}
}  // namespace

// Splits the surface into Slices times Stacks patches of two triangles: 4 slices and 2 stacks give
// 16. Counts below 1 are raised to 1, which also avoids a division by zero.
void BuildSphereMesh(TGLFreeForm& FreeForm, int Slices, int Stacks, float Radius) {
  TMeshObject* mo = nullptr;
  auto& fg = NewTriangleMesh(FreeForm, mo);
  Slices = std::max(Slices, 1);
  Stacks = std::max(Stacks, 1);
  const auto point = [&](int stack, int slice) {
    // Stack 0 is the pole at 90 degrees. The rotation below takes it from {0, 1, 0} to {0, 0, -1},
    // so the poles lie on the z axis.
    const double p = (90.0 - 180.0 * stack / Stacks) * cPIdiv180, a = 360.0 * slice / Slices * cPIdiv180;
    const TAffineVector s{static_cast<float>(std::cos(p) * std::sin(a)), static_cast<float>(std::sin(p)),
                          static_cast<float>(std::cos(p) * std::cos(a))};
    // Rotated by -90 degrees about x: (x, y, z) -> (x, z, -y).
    return VectorScale(TAffineVector{s[0], s[2], -s[1]}, Radius);
  };
  for (int st = 0; st < Stacks; ++st)
    for (int sl = 1; sl <= Slices; ++sl) {
      // In the first stack a and d meet at the pole, and in the last one b and c do, so one
      // triangle of those patches has next to no area.
      const auto a = point(st, sl - 1), b = point(st + 1, sl - 1), c = point(st + 1, sl), d = point(st, sl);
      Triangle(*mo, fg, a, b, c);
      Triangle(*mo, fg, a, c, d);
    }
}

namespace {
// Point k of n on a circle around the z axis: radius 2, n = 4 and k = 1 give about {0, 2, z}. k =
// n comes round to k = 0 apart from rounding.
TAffineVector Ring(float r, int k, int n, float z) {
  const double t = 360.0 * k / n * cPIdiv180;
  return {static_cast<float>(r * std::cos(t)), static_cast<float>(r * std::sin(t)), z};
}
}  // namespace

// Stands along z with its centre at the origin. Eight slices give 6 triangles for each cap and 16
// for the side, 28 in all.
void BuildCylinderMesh(TGLFreeForm& FreeForm, int Slices, float Radius, float Height) {
  TMeshObject* mo = nullptr;
  auto& fg = NewTriangleMesh(FreeForm, mo);
  const int n = std::max(Slices, 3);
  const float b = -Height / 2, t = Height / 2;
  // Each cap is a fan from ring point 0, with no vertex in the middle. The bottom takes k before k
  // - 1 so that it faces down, the top the reverse.
  for (int k = 2; k <= n - 1; ++k) Triangle(*mo, fg, Ring(Radius, 0, n, b), Ring(Radius, k, n, b), Ring(Radius, k - 1, n, b));
  for (int k = 2; k <= n - 1; ++k) Triangle(*mo, fg, Ring(Radius, 0, n, t), Ring(Radius, k - 1, n, t), Ring(Radius, k, n, t));
  for (int k = 1; k <= n; ++k) {
    const auto b0 = Ring(Radius, k - 1, n, b), b1 = Ring(Radius, k, n, b), t0 = Ring(Radius, k - 1, n, t), t1 = Ring(Radius, k, n, t);
    Triangle(*mo, fg, b0, b1, t1);
    Triangle(*mo, fg, b0, t1, t0);
  }
}

// Has the bottom cap of the cylinder and one side triangle per slice up to the apex: 6 + 8 = 14
// for eight slices. The origin lies at half height.
void BuildConeMesh(TGLFreeForm& FreeForm, int Slices, float Radius, float Height) {
  TMeshObject* mo = nullptr;
  auto& fg = NewTriangleMesh(FreeForm, mo);
  const int n = std::max(Slices, 3);
  const float b = -Height / 2;
  for (int k = 2; k <= n - 1; ++k) Triangle(*mo, fg, Ring(Radius, 0, n, b), Ring(Radius, k, n, b), Ring(Radius, k - 1, n, b));
  const TAffineVector apex{0, 0, Height / 2};
  for (int k = 1; k <= n; ++k) Triangle(*mo, fg, apex, Ring(Radius, k - 1, n, b), Ring(Radius, k, n, b));
}

// Keeps the edges where two triangles meet at a clear angle, for the first group of the first
// mesh, which must be a triangle list. The old nodes go first, so an empty mesh leaves an empty
// line object. An edge with just one triangle gives no line.
void ExtractFeatureEdges(TGLLinesEx& Lines, const TGLFreeForm& FreeForm) {
  Lines.Nodes.clear();
  Lines.NodeIndices.clear();
  if (FreeForm.MeshObjects.empty() || FreeForm.MeshObjects.front()->FaceGroups.empty()) return;
  const auto& mo = *FreeForm.MeshObjects.front();
  const auto& idx = mo.FaceGroups.front()->VertexIndices;
  const auto vertex = [&](int i) {
    return i >= 0 && static_cast<std::size_t>(i) < mo.Vertices.size() ? mo.Vertices[static_cast<std::size_t>(i)] : NullVector;
  };
  const auto normal = [&](std::size_t t) {
    return VectorNormalize(VectorCrossProduct(VectorSubtract(vertex(idx[t + 1]), vertex(idx[t])), VectorSubtract(vertex(idx[t + 2]), vertex(idx[t]))));
  };
  // Cuts an incomplete last triangle: 11 indices count as 9.
  const std::size_t count = idx.size() / 3 * 3;
  // Triangles that share two vertex indices share one of their three edges:
  // the candidate pairs come from an edge table instead of comparing every
  // triangle with every other (a large mesh took minutes).
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byEdge;
  byEdge.reserve(count);
  const auto key = [](int a, int b) {
    // Neighbouring triangles usually run along their common edge in opposite directions; ordering
    // the ends gives (7, 3) and (3, 7) the same key.
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  };
  for (std::size_t t = 0; t < count; t += 3)
    for (int e = 0; e < 3; ++e) {
      const int a = idx[t + static_cast<std::size_t>(e)], b = idx[t + static_cast<std::size_t>((e + 1) % 3)];
      if (a != b) byEdge[key(a, b)].push_back(static_cast<std::uint32_t>(t));
    }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (auto& [k, ts] : byEdge) {
    std::sort(ts.begin(), ts.end());
    // A triangle that repeats a vertex can enter the same edge twice and would otherwise be paired
    // with itself.
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    for (std::size_t i = 0; i < ts.size(); ++i)
      for (std::size_t j = i + 1; j < ts.size(); ++j) pairs.emplace_back(ts[i], ts[j]);
  }
  // the pairs in the order the old scan met them, each once
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  // the nodes by position, as the unique add finds them (exact equality;
  // a point with NaN never equals another)
  struct PointKey {
    std::size_t operator()(const TAffineVector& p) const {
      std::size_t h = 0;
      // 0 and -0 compare equal, so they must also hash equal.
      for (float f : p) h = h * 1000003u ^ std::hash<float>()(f == 0.0f ? 0.0f : f);
      return h;
    }
  };
  std::unordered_map<TAffineVector, int, PointKey> nodeOf;
  const auto addUnique = [&](const TAffineVector& p) {
    const bool comparable = !(std::isnan(p[0]) || std::isnan(p[1]) || std::isnan(p[2]));
    if (comparable)
      if (auto it = nodeOf.find(p); it != nodeOf.end()) {
        Lines.NodeIndices.push_back(it->second);
        return;
      }
    Lines.AddNode(p);
    const int i = static_cast<int>(Lines.Nodes.size()) - 1;
    if (comparable) nodeOf.emplace(p, i);
    Lines.NodeIndices.push_back(i);
  };
  for (const auto& [t1, t2] : pairs) {
    int shared[2], found = 0;
    for (std::size_t a = t1; a < t1 + 3u && found < 2; ++a)
      for (std::size_t b = t2; b < t2 + 3u; ++b)
        if (idx[a] == idx[b]) {
          shared[found++] = idx[a];
          break;
        }
    if (found < 2) continue;
    const TAffineVector n1 = normal(t1), n2 = normal(t2);
    int angle = 0;
    // A triangle without area has no direction; the angle then stays 0 and the edge is left out.
    if (VectorLength(n1) > 0 && VectorLength(n2) > 0) {
      // Rounding can take the product of two unit vectors just past 1, where acos gives NaN.
      const double d = std::clamp(static_cast<double>(VectorDotProduct(n1, n2)), -1.0, 1.0);
      angle = static_cast<int>(std::lround(std::acos(d) / cPIdiv180)) % 180;
    }
    // The 90 degree edges of a box stay, the diagonals within its flat faces (0 degrees) go. Each
    // edge adds two node indices, which the segment mode set at the end draws as one separate
    // line.
    if (angle >= 16 && angle <= 164) {
      addUnique(vertex(shared[0]));
      addUnique(vertex(shared[1]));
    }
  }
  Lines.SplineMode = TLineSplineMode::lsmSegments;
}

// Moves every index to its welded vertex and removes the triangles that collapse. Groups are read
// as triangle lists, so strips, fans and quads must be converted first. The normal and texture
// lists are not changed, so the indices into them stay valid.
void WeldMeshVertices(TMeshObject& Mesh, float Tolerance) {
  std::vector<int> map;
  TGLLinesEx::WeldPoints(Mesh.Vertices, Tolerance, map);
  for (auto& fg : Mesh.FaceGroups) {
    auto& v = fg->VertexIndices;
    for (int& i : v)
      if (i >= 0 && static_cast<std::size_t>(i) < map.size()) i = map[static_cast<std::size_t>(i)];
    // the normal and texture indices of a collapsed triangle go with it,
    // or every later triangle would take its neighbour's; kept in place
    auto& n = fg->NormalIndices;
    auto& tc = fg->TexCoordIndices;
    // Compared before anything is shortened. A list of another length does not run parallel to the
    // corners and is left alone.
    const bool withN = n.size() == v.size(), withT = tc.size() == v.size();
    std::size_t kept = 0;
    // kept never passes t, so nothing is overwritten before it is read. Of (1, 2, 3), (4, 4, 5),
    // (6, 7, 8) the second goes and the third moves to places 3 to 5.
    for (std::size_t t = 0; t + 2 < v.size(); t += 3)
      if (v[t] != v[t + 1] && v[t + 1] != v[t + 2] && v[t] != v[t + 2]) {
        for (std::size_t k = 0; k < 3; ++k) {
          v[kept + k] = v[t + k];
          if (withN) n[kept + k] = n[t + k];
          if (withT) tc[kept + k] = tc[t + k];
        }
        kept += 3;
      }
    v.resize(kept);
    if (withN) n.resize(kept);
    if (withT) tc.resize(kept);
  }
}

void WeldFreeFormVertices(TGLFreeForm& FreeForm, float Tolerance) {
  for (auto& mo : FreeForm.MeshObjects) WeldMeshVertices(*mo, Tolerance);
}

namespace {
// Counts the objects of every 3DS export of the program run.
int ObjectCounter3DS = 0;

// Clamped before the cast, which would wrap around: 1.2 gives 306 and is stored as 255, and
// negative values become 0.
std::uint8_t ColorByte(float c) { return static_cast<std::uint8_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L)); }
// Percent of transparency, the reverse of alpha: 1 gives 0 and 0.25 gives 75.
std::int16_t TransparencyOf(float Alpha) { return static_cast<std::int16_t>(100 - std::lround(Alpha * 100.0f)); }
}  // namespace

// Adds one material and one object to Model, from the first mesh and its first face group only. A
// null free form is ignored, but one without a mesh raises an exception before Model is changed.
void AddFreeFormTo3DS(const TGLFreeForm* FreeForm, const TGLMaterial& Material, const TMatrix& Matrix, Model_3DS& Model) {
  if (!FreeForm) return;
  if (FreeForm->MeshObjects.empty() || !FreeForm->MeshObjects.front())
    throw Tqvo_exception(_("Die Grafik enthält kein Netz für den 3DS-Export."));
  const TMeshObject& mesh = *FreeForm->MeshObjects.front();
  const TMatrix m = MatrixMultiply(FreeForm->AbsoluteMatrix(), Matrix);

  Material_3DS mat;
  // The planner's material name where there is one, made unique in the
  // file; a plain colour is numbered.
  mat.Name = Material.LibMaterialName.empty() ? "Mat" + std::to_string(Model.Materials.size()) : Material.LibMaterialName;
  for (const auto& other : Model.Materials)
    if (other.Name == mat.Name) {
      // With two materials present and "Oak" among them, a new "Oak" becomes "Oak_2".
      mat.Name += "_" + std::to_string(Model.Materials.size());
      break;
    }
  std::array<std::uint8_t, 3> rgb{};
  float alpha = Material.FrontProperties.Diffuse[3];
  const TGLLibMaterial* lib =
      Material.MaterialLibrary && !Material.LibMaterialName.empty() ? Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName) : nullptr;
  // The colour comes from the average of the picture, else from the library material, else from
  // the material itself. Alpha follows the library material whenever one is found, even with a
  // picture.
  const auto picture = MaterialToBitmap(&Material);
  if (picture && !picture->isNull()) {
    const TColor c = BitmapAverageColor(&*picture);
    // Red is the lowest byte of a TColor: 0x204060 gives {0x60, 0x40, 0x20}.
    rgb = {static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>((c >> 8) & 0xFF), static_cast<std::uint8_t>((c >> 16) & 0xFF)};
    if (lib) alpha = lib->Material.FrontProperties.Diffuse[3];
  } else if (lib) {
    const auto& d = lib->Material.FrontProperties.Diffuse;
    rgb = {ColorByte(d[0]), ColorByte(d[1]), ColorByte(d[2])};
    alpha = d[3];
  } else {
    const auto& d = Material.FrontProperties.Diffuse;
    rgb = {ColorByte(d[0]), ColorByte(d[1]), ColorByte(d[2])};
  }
  mat.Diffuse = {rgb[0], rgb[1], rgb[2], 0};
  mat.Ambient = mat.Diffuse;
  mat.Transparency = TransparencyOf(alpha);
  mat.WriteDiffuse = true;
  mat.WriteAmbient = true;
  mat.WriteSpecular = false;

  Object_3DS obj;
  obj.Name = "obj_" + std::to_string(ObjectCounter3DS++);
  obj.Vertices.reserve(mesh.Vertices.size());
  for (const auto& v : mesh.Vertices) {
    const TAffineVector p = VectorTransform(v, m);
    // Turns y up into z up: {1, 2, 3} becomes {1, -3, 2}.
    obj.Vertices.push_back({p[0], -p[2], p[1]});
  }
  // The material is appended only at the end, so the current count is its later index. Nothing may
  // add a material in between.
  const auto materialIndex = static_cast<std::int32_t>(Model.Materials.size());
  if (!mesh.FaceGroups.empty() && mesh.FaceGroups.front()) {
    // Converted on a copy, since the free form is const and must keep its own mode.
    TFGVertexNormalTexIndexList group = *mesh.FaceGroups.front();
    ConvertFaceGroupToTriangles(group);
    const auto& idx = group.VertexIndices;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3)
      obj.Faces.push_back({static_cast<std::uint32_t>(idx[i]), static_cast<std::uint32_t>(idx[i + 1]),
                           static_cast<std::uint32_t>(idx[i + 2]), materialIndex});
  }
  obj.MaterialGroups.push_back({obj.Faces, materialIndex});
  obj.LocalAxes = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};

  Model.TotalVertices += static_cast<long long>(obj.Vertices.size());
  Model.TotalFaces += static_cast<long long>(obj.Faces.size());
  Model.Materials.push_back(std::move(mat));
  Model.Objects.push_back(std::move(obj));
}

}  // namespace kelmoria
