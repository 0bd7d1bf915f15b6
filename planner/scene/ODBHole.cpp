/*
 * Makes the triangles of a plate with one hole, and turns a triangle list into a mesh with an edge
 * outline. The steps depend on their order: BuildRings checks the sizes through Validate and fills
 * the rings, then BuildIndices puts the rings into one point list and joins them by position. The
 * hole starts at y = 0 and rises to its own height; BuildRings settles whether it is capped there
 * and BuildIndices acts on it. BuildOutlineMesh works on finished lists and needs neither class.
 */
#include "ODBHole.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "GLBlockBuilders.h"
#include "MeshUtils.h"
#include "MyGLLinesEx.h"
#include "PlannerGeometry.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

namespace {

// Zero is refused like a negative size. A circle's SizeZ is not looked at, since SizeX is its
// radius.
bool SizesValid(const THoleObject& O) {
  if (O.Shape == "R") return O.SizeX > 0 && O.SizeZ > 0 && O.Height > 0;
  return O.SizeX > 0 && O.Height > 0;
}

void AddTriangle(std::vector<int>& I, int A, int B, int C) { I.insert(I.end(), {A, B, C}); }

// The ring between two outlines (object points from O, hole points from
// H); Flip turns every triangle round (the top face).
void JoinRings(std::vector<int>& I, int O, int nO, int H, int nH, bool Flip) {
  // Swapping the last two corners reverses the winding, so the face looks the other way.
  const auto tri = [&](int a, int b, int c) { Flip ? AddTriangle(I, a, c, b) : AddTriangle(I, a, b, c); };
  if (nO == nH) {
    for (int k = 0; k < nO; ++k) {
      tri(O + k, H + k, H + (k + 1) % nH);
      tri(O + k, H + (k + 1) % nH, O + (k + 1) % nO);
    }
  } else if (nO == 4) {
    // Each rectangle corner fans to the four circle points of its quarter.
    for (int k = 0; k < 4; ++k) {
      // Corner k must lie in the quarter of circle points 3k to 3k + 3, as Outline orders them:
      // corner 0 (+x, +z) takes points 0 to 3, from +x round to +z.
      for (int j = 0; j < 3; ++j) tri(O + k, H + (3 * k + j) % nH, H + (3 * k + j + 1) % nH);
      tri(O + k, H + (3 * k + 3) % nH, O + (k + 1) % 4);
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      for (int j = 0; j < 3; ++j) tri(O + 3 * k + j, H + k, O + (3 * k + j + 1) % nO);
      tri(O + (3 * k + 3) % nO, H + k, H + (k + 1) % 4);
    }
  }
}

// Each edge of the ring joined to the point half way round.
void Cap(std::vector<int>& I, int R, int n, bool Flip) {
  for (int k = 0; k < n; ++k) {
    const int a = R + k, b = R + (k + 1) % n, c = R + (k + n / 2) % n;
    Flip ? AddTriangle(I, b, a, c) : AddTriangle(I, a, b, c);
  }
}

}  // namespace

std::vector<TAffineVector> THoleObject::Outline() const {
  if (Shape == "R") {
    // Both shapes run from +x towards +z. JoinRings pairs points by index, so a changed start or
    // direction would twist the faces.
    const float x = SizeX / 2, z = SizeZ / 2;
    return {{x, 0, z}, {-x, 0, z}, {-x, 0, -z}, {x, 0, -z}};
  }
  std::vector<TAffineVector> out;
  for (int i = 0; i < 12; ++i) {
    const double a = i * std::numbers::pi / 6;
    out.push_back({static_cast<float>(SizeX * std::cos(a)), 0, static_cast<float>(SizeX * std::sin(a))});
  }
  return out;
}

bool TODBHole::Validate() const {
  const auto shapeOK = [](const std::string& s) { return s == "R" || s == "C"; };
  if (!shapeOK(Object.Shape)) throw std::runtime_error("'" + Object.Shape + _("' ist keine gültige Form für das Objekt"));
  if (!SizesValid(Object)) throw std::runtime_error(_("Das Objekt hat mindestens eine negative Skalierung"));
  if (!shapeOK(Hole.Shape)) throw std::runtime_error("'" + Hole.Shape + _("' ist keine gültige Form für das Loch"));
  if (!SizesValid(Hole)) throw std::runtime_error(_("Das Loch hat mindestens eine negative Skalierung"));
  const bool oR = Object.Shape == "R", hR = Hole.Shape == "R";
  bool fits;
  // Two rectangles may be equal in size, the other pairs need a real margin. A rectangle fits a
  // circle when its diagonal is shorter than the diameter, compared as squares: radius 5 gives
  // 100, so 6 x 7 (85) fits and 6 x 8 (100) does not.
  if (oR && hR) fits = Hole.SizeX <= Object.SizeX && Hole.SizeZ <= Object.SizeZ;
  else if (oR) fits = Hole.SizeX < Object.SizeX / 2 && Hole.SizeX < Object.SizeZ / 2;
  else if (hR) fits = 4.0 * Object.SizeX * Object.SizeX > double(Hole.SizeX) * Hole.SizeX + double(Hole.SizeZ) * Hole.SizeZ;
  else fits = Object.SizeX > Hole.SizeX;
  if (!fits) throw std::runtime_error(_("Das Loch ist größer als das Objekt"));
  if (Hole.Height > Object.Height) throw std::runtime_error(_("Das Loch ist tiefer als das Objekt"));
  return true;
}

void TODBHole::BuildRings() {
  // Throws before any ring is touched, so a refused plate keeps its earlier rings.
  Validate();
  Object.BottomRing = Object.Outline();
  Object.TopRing.clear();
  // An empty top ring is how BuildIndices learns that there is no top face.
  if (Object.Closed)
    for (auto p : Object.BottomRing) p[1] = Object.Height, Object.TopRing.push_back(p);
  Hole.BottomRing = Hole.Outline();
  // The offset goes in before the top ring is copied, so the hole's wall stays upright.
  for (auto& p : Hole.BottomRing) p[0] += Hole.OffsetX, p[2] += Hole.OffsetZ;
  Hole.TopRing.clear();
  for (auto p : Hole.BottomRing) p[1] = Hole.Height, Hole.TopRing.push_back(p);
  // The hole is open at its end only when it reaches the top face of a closed plate; otherwise it
  // gets a cap.
  Hole.Closed = Hole.Height != Object.Height || !Object.Closed;
}

void TODBHole::BuildIndices() {
  Vertices.clear();
  Indices.clear();
  const int nO = static_cast<int>(Object.BottomRing.size()), nH = static_cast<int>(Hole.BottomRing.size());
  for (const auto* ring : {&Object.BottomRing, &Hole.BottomRing, &Hole.TopRing, &Object.TopRing})
    Vertices.insert(Vertices.end(), ring->begin(), ring->end());
  // Start of the hole's bottom, the hole's top and the plate's top ring; the plate's bottom starts
  // at 0. A rectangle with a round hole has 4 and 12 points, giving 4, 16 and 28.
  const int B = nO, T = nO + nH, U = nO + 2 * nH;
  JoinRings(Indices, 0, nO, B, nH, false);
  for (int k = 0; k < nH; ++k) {
    AddTriangle(Indices, B + k, T + k, T + (k + 1) % nH);
    AddTriangle(Indices, B + k, T + (k + 1) % nH, B + (k + 1) % nH);
  }
  if (Hole.Closed) Cap(Indices, T, nH, false);
  if (!Object.TopRing.empty()) {
    // A capped hole does not reach the top, so that face is filled whole; a through hole leaves a
    // ring.
    if (Hole.Closed) Cap(Indices, U, nO, true);
    else JoinRings(Indices, U, nO, T, nH, true);
  }
}

void BuildOutlineMesh(const std::vector<TAffineVector>& Vertices, const std::vector<int>& Indices,
                      const std::vector<std::vector<TAffineVector>>& Outlines, TGLBlock& Block) {
  auto* ff = Block.AddNewChild<TGLFreeForm>();
  TMeshObject& mesh = *ff->AddMeshObject();
  mesh.Mode = TMeshObjectMode::momFaceGroups;
  auto& group = *mesh.AddFaceGroup();
  group.Mode = TFaceGroupMeshMode::fgmmTriangles;
  mesh.Vertices = Vertices;
  mesh.Normals = Vertices;
  group.VertexIndices = Indices;
  group.TexCoordIndices = Indices;
  // The normal list is the vertex list, so the normals are addressed like
  // the vertices (a running number would run past its end).
  group.NormalIndices = Indices;
  for (const auto& o : Outlines) PolygonCapFill(mesh, o, {0, 0, 1});
  MergeFaceGroups(mesh);
  WeldMeshVertices(mesh, 0);
  BuildSmoothNormals(mesh, 180);
  BoxMapTexCoords(mesh);
  BuildSmoothNormals(mesh, 25);
  TAffineVector lo{0, 0, 0}, hi{0, 0, 0};
  for (std::size_t i = 0; i < mesh.Vertices.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      // The first vertex sets both bounds, so the origin does not widen the extents; without
      // vertices the centre is 0.
      lo[k] = i ? std::min(lo[k], mesh.Vertices[i][k]) : mesh.Vertices[i][k];
      hi[k] = i ? std::max(hi[k], mesh.Vertices[i][k]) : mesh.Vertices[i][k];
    }
  const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // Vertices move back by the centre and the form moves forward by it, so the shape stays in
  // place: x from 0 to 80 becomes -40 to 40 at position 40.
  for (auto& v : mesh.Vertices)
    for (int k = 0; k < 3; ++k) v[k] -= c[k];
  ff->SetPosition(c);
  auto* l = Block.AddNewChild<TGLLinesEx>();
  l->SetPosition(ff->Position());
  l->SetScale(ff->Scale());
  l->NodesAspect = TLineNodesAspect::lnaInvisible;
  l->LineWidth = 2;
  l->SplineMode = TLineSplineMode::lsmSegments;
  l->LineColor = {0, 0, 0, 1};
  ExtractFeatureEdges(*l, *ff);
  // Tolerance 0 joins nodes at equal points only and drops segments whose two ends became one
  // node.
  l->WeldNodes(0);
  ff->UseMeshMaterials = false;
  for (auto* f : {&ff->Material.FrontProperties}) f->Shininess = 40, f->Specular = {1, 1, 1, 1};
  // Fewer than two nodes make no segment and fewer than three indices no triangle, so Block can
  // end up with neither child.
  if (l->Nodes.size() < 2) Block.Remove(l);
  const bool noTriangle = mesh.FaceGroups.empty() || mesh.FaceGroups.front()->VertexIndices.size() < 3;
  if (noTriangle) Block.Remove(ff);
}

}  // namespace kelmoria
