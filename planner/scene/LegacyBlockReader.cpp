/*
 * Reads the old planner's text pool of blocks and builds scene blocks from it. LoadLegacyBlockPool
 * cuts out each pool_block section and gives it to a ToBlockReader, which hands its polyface
 * sections to ToPolyFace objects. Reading only fills lists and answers false on bad input;
 * building then turns the faces into edge lines under the block and triangles in one shared free
 * form, one mesh per polyface. A block enters the pool only after its section has been read, so
 * one that fails to read leaves nothing behind.
 */
#include "LegacyBlockReader.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "GLBlockBuilders.h"
#include "MeshUtils.h"
#include "MyGLLinesEx.h"
#include "PlannerGeometry.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using namespace gl;

namespace {

// Points, normals and faces are addressed by 16-bit indices in the files.
constexpr int MaxCount = 65536;
// Face lines longer than this were never written by the old planner.
constexpr std::size_t MaxFaceLine = 4095;

// Up to 65536 entries are allowed, so the highest index, 65535, still fits the std::uint16_t in
// which faces keep it.
bool ReadCount(const std::string& Line, int& Count) {
  if (!ReadLegacyIntValue(Line, Count)) return false;
  return Count >= 0 && Count <= MaxCount;
}

// The words are views into Line, which must outlive them. Runs of blanks give no empty words.
std::vector<std::string_view> Words(std::string_view Line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < Line.size()) {
    while (i < Line.size() && (Line[i] == ' ' || Line[i] == '\t' || Line[i] == '\r' || Line[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < Line.size() && Line[j] != ' ' && Line[j] != '\t' && Line[j] != '\r' && Line[j] != '\n') ++j;
    if (j > i) out.push_back(Line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Reads "index = x y z" lines of a section into an array of Count entries.
bool ReadVectors(const TLegacyLines& Section, int Count, int Limit, bool Scale, std::vector<TAffineVector>& Out) {
  Out.assign(static_cast<std::size_t>(Count), {0, 0, 0});
  // The first and last lines are the section's begin and end markers. Entries without a line of
  // their own stay at the zero vector.
  for (std::size_t i = 1; i + 1 < Section.size(); ++i) {
    std::array<float, 3> v{};
    int index = -1;
    if (!GetIndexedVector(Section[i], v, index)) return false;
    if (index < 0 || index >= Count || index >= Limit) return false;
    // Millimetres with z up become metres with y up.
    const float f = Scale ? 1000.f : 1.f;
    // With Scale the file's (1000, 2000, 3000) becomes (1, 3, 2). Normals swap their axes alike
    // but are not divided by 1000.
    Out[static_cast<std::size_t>(index)] = {v[0] / f, v[2] / f, v[1] / f};
  }
  return true;
}

TGLLinesEx& NewEdgeLines(TGLBlock& Block, TLineSplineMode Mode) {
  auto* l = Block.AddNewChild<TGLLinesEx>();
  l->NodesAspect = TLineNodesAspect::lnaInvisible;
  l->LineWidth = 1;
  l->SplineMode = Mode;
  l->LineColor = {0, 0, 0, 1};
  return *l;
}

// The polygon filled on both sides: projected onto the plane of its
// largest extent, filled there, the points lifted back onto its plane.
void FillPolygon(TMeshObject& Mesh, TFGVertexNormalTexIndexList*& Group, const std::vector<TAffineVector>& Outline) {
  if (Outline.size() < 3) return;
  // Newell's sum over the edges gives a normal as long as twice the area, also for concave
  // outlines. The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives (0, 0, 2).
  TAffineVector n{0, 0, 0};
  for (std::size_t i = 0; i < Outline.size(); ++i) {
    const auto& a = Outline[i];
    const auto& b = Outline[(i + 1) % Outline.size()];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  // Dropping the axis with the largest normal component keeps the projected area largest and makes
  // lift divide by the largest number. For (0, 0, 2) that is z, leaving x as u and y as v.
  int drop = 2;
  if (std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2])) drop = 0;
  else if (std::fabs(n[1]) >= std::fabs(n[2])) drop = 1;
  // As this is the largest component, zero means the whole normal is zero, as with corners on one
  // line, and there is nothing to fill.
  if (n[drop] == 0) return;
  const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
  const double d = double(n[0]) * Outline[0][0] + double(n[1]) * Outline[0][1] + double(n[2]) * Outline[0][2];
  std::vector<TAffineVector> flat;
  for (const auto& p : Outline) flat.push_back({p[u], p[v], 0});
  const auto lift = [&](const TAffineVector& q) {
    // A point that matches a corner returns that corner unchanged, so it still meets the
    // neighbouring faces exactly. Other points are computed from the plane equation.
    for (std::size_t i = 0; i < flat.size(); ++i)
      if (flat[i][0] == q[0] && flat[i][1] == q[1]) return Outline[i];
    TAffineVector p{0, 0, 0};
    p[u] = q[0], p[v] = q[1];
    p[drop] = static_cast<float>((d - double(n[u]) * q[0] - double(n[v]) * q[1]) / n[drop]);
    return p;
  };
  for (const TAffineVector side : {TAffineVector{0, 0, 1}, TAffineVector{0, 0, -1}}) {
    TMeshObject scratch;
    PolygonCapFill(scratch, flat, side);
    for (const auto& g : scratch.FaceGroups) {
      ConvertFaceGroupToTriangles(*g);
      for (int idx : g->VertexIndices) AddMeshVertex(Mesh, *Group, lift(scratch.Vertices[static_cast<std::size_t>(idx)]), {0, 0, 0});
    }
  }
}

}  // namespace

// Each count line must come before the section it sizes, and the points before the faces, since
// every corner is checked against Points.
bool ToPolyFace::Read(const TLegacyLines& Lines) {
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    const std::string& line = Lines[static_cast<std::size_t>(i)];
    if (LegacyKeyIs(line, "face_punkt_zahl=")) {
      if (!ReadCount(line, PointCount)) return false;
    } else if (LegacyKeyIs(line, "face_normal_zahl=")) {
      if (!ReadCount(line, NormalCount)) return false;
    } else if (LegacyKeyIs(line, "face_index_zahl=")) {
      if (!ReadCount(line, FaceCount)) return false;
    } else if (LegacyKeyIs(line, "face_punkte data_begin")) {
      TLegacyLines section;
      if (!ExtractNamedDataBlock(Lines, section, "face_punkte", i)) return false;
      if (!ReadVectors(section, PointCount, MaxCount, true, Points)) return false;
    } else if (LegacyKeyIs(line, "face_normale data_begin")) {
      TLegacyLines section;
      if (!ExtractNamedDataBlock(Lines, section, "face_normale", i)) return false;
      if (!ReadVectors(section, NormalCount, PointCount, false, Normals)) return false;
    } else if (LegacyKeyIs(line, "face_indices data_begin")) {
      TLegacyLines section;
      if (!ExtractNamedDataBlock(Lines, section, "face_indices", i)) return false;
      Faces.assign(static_cast<std::size_t>(FaceCount), {});
      // The two marker lines do not count. Too many faces are an error, while missing ones stay
      // empty and are passed over by Build.
      if (section.size() - 2 > static_cast<std::size_t>(FaceCount)) return false;
      for (std::size_t j = 1; j + 1 < section.size(); ++j) {
        if (section[j].size() > MaxFaceLine) return false;
        const auto w = Words(section[j]);
        const auto word = [&](std::size_t k) { return k < w.size() ? StrToIntNaN(w[k]) : 0; };
        if (w.empty()) return false;
        // A line holds n, n corners, one more word, m and m words. In "4 0 1 2 3 7 1 30" n is 4,
        // the corners are 0 to 3, then come 7, m = 1 and the code 30. It is stored as 4 0 1 2 3 7
        // 30: m is left out, which puts the code at n + 2, where Build looks for it.
        const int n = word(0);
        if (n < 0 || static_cast<std::size_t>(n) + 3 > w.size()) return false;
        auto& face = Faces[j - 1];
        face.push_back(static_cast<std::uint16_t>(n));
        for (int k = 1; k <= n; ++k) {
          const auto index = static_cast<std::uint16_t>(word(static_cast<std::size_t>(k)));
          if (index >= Points.size()) return false;
          face.push_back(index);
        }
        face.push_back(static_cast<std::uint16_t>(word(static_cast<std::size_t>(n) + 1)));
        const int m = word(static_cast<std::size_t>(n) + 2);
        if (m < 0 || static_cast<std::size_t>(n) + 3 + static_cast<std::size_t>(m) > w.size()) return false;
        // Faces of three or more corners need their edge code.
        if (n >= 3 && m < 1) return false;
        for (int k = 0; k < m; ++k) face.push_back(static_cast<std::uint16_t>(word(static_cast<std::size_t>(n) + 3 + static_cast<std::size_t>(k))));
      }
    }
  }
  return true;
}

bool ToPolyFace::Build(TGLBlock& Block, TGLFreeForm& FreeForm) const {
  FreeForm.UseMeshMaterials = false;
  TMeshObject& mesh = *FreeForm.AddMeshObject();
  mesh.Mode = TMeshObjectMode::momFaceGroups;
  TFGVertexNormalTexIndexList* group = mesh.AddFaceGroup();

  // Points with exactly equal coordinates share one merged entry: A, B, A gives merged A, B and
  // map 0, 1, 0. Comparing mapped numbers then finds corners that coincide under different
  // indices.
  std::vector<TAffineVector> merged;
  std::vector<int> map(Points.size());
  {
    std::map<std::array<float, 3>, int> seen;
    for (std::size_t i = 0; i < Points.size(); ++i) {
      const auto [it, added] = seen.emplace(Points[i], static_cast<int>(merged.size()));
      if (added) merged.push_back(Points[i]);
      map[i] = it->second;
    }
  }
  const auto M = [&](std::uint16_t i) { return map[i]; };
  const auto P = [&](std::uint16_t i) { return merged[static_cast<std::size_t>(map[i])]; };
  const TAffineVector zero{0, 0, 0};

  TGLLinesEx* edges = nullptr;
  const auto segment = [&](std::uint16_t a, std::uint16_t b) {
    if (!edges) edges = &NewEdgeLines(Block, TLineSplineMode::lsmSegments);
    edges->AddNodeUnique(Points[a]);
    edges->AddNodeUnique(Points[b]);
  };
  const auto triangle = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    // Both windings are added, so the face shows from either side.
    for (auto i : {a, b, c}) AddMeshVertex(mesh, *group, P(i), zero);
    for (auto i : {c, b, a}) AddMeshVertex(mesh, *group, P(i), zero);
  };

  for (const auto& f : Faces) {
    if (f.empty()) continue;
    const int n = f[0];
    const auto at = [&](int k) { return f[static_cast<std::size_t>(k)]; };
    const int code = f.size() > static_cast<std::size_t>(n) + 2 ? f[static_cast<std::size_t>(n) + 2] : 0;
    if (n > 4) {
      auto& l = NewEdgeLines(Block, TLineSplineMode::lsmLines);
      // With code 33 or 65 a face gets neither edges nor a fill; its line object stays empty and
      // is removed below.
      if (code != 33 && code != 65) {
        std::vector<TAffineVector> outline;
        for (int k = 1; k <= n; ++k) {
          const TAffineVector p = P(at(k));
          const bool known = std::any_of(l.Nodes.begin(), l.Nodes.end(), [&](const TGLLinesNode& q) { return q.Point == p; });
          if (known) continue;
          l.AddNode(p);
          outline.push_back(p);
        }
        // Closes the line when the file did not repeat the first corner: 0 1 2 3 4 becomes 0 1 2 3
        // 4 0.
        if (M(at(1)) != M(at(n))) {
          l.AddNode(P(at(1)));
          outline.push_back(P(at(1)));
        }
        FillPolygon(mesh, group, outline);
      }
      if (l.Nodes.empty()) Block.Remove(&l);
    } else if (n == 4 || n == 3) {
      if (code == 33 || code == 65) continue;
      int c = code;
      if (n == 4) {
        // The code hides edges: 16 hides 4-1, 8 hides 3-4, 4 hides 2-3 and 2 hides 1-2, so code 10
        // = 8 + 2 draws 4-1 and 2-3. Code 30 would hide all four, yet it draws them all, which has
        // to be tested while c is still whole.
        if (c == 30) segment(at(1), at(2)), segment(at(3), at(4)), segment(at(2), at(3)), segment(at(1), at(4));
        if (c >= 16) c -= 16;
        else segment(at(4), at(1));
        if (c >= 8) c -= 8;
        else segment(at(3), at(4));
        if (c >= 4) c -= 4;
        else segment(at(2), at(3));
        if (c < 2) segment(at(1), at(2));
      } else {
        // In a triangle 8 hides 1-3, 4 hides 2-3 and 2 hides 1-2; code 4 thus draws 1-3 and 1-2,
        // and 30 again draws every edge.
        if (c == 30) segment(at(1), at(2)), segment(at(2), at(3)), segment(at(1), at(3));
        if (c >= 8) c -= 8;
        else segment(at(1), at(3));
        if (c >= 4) c -= 4;
        else segment(at(2), at(3));
        if (c < 2) segment(at(1), at(2));
      }
      // A quad is split along 1-3. Each half is added only if its three corners differ after
      // merging, so a quad whose corners 3 and 4 coincide gives one triangle.
      if (M(at(1)) != M(at(2)) && M(at(2)) != M(at(3)) && M(at(1)) != M(at(3))) triangle(at(1), at(2), at(3));
      if (n == 4 && M(at(4)) != M(at(1)) && M(at(3)) != M(at(1)) && M(at(4)) != M(at(3))) triangle(at(1), at(3), at(4));
    } else if (n == 2) {
      segment(at(1), at(2));
    }
  }

  MergeFaceGroups(mesh);
  if (!mesh.FaceGroups.empty()) {
    auto& g = *mesh.FaceGroups.front();
    std::vector<int> v, nn, t;
    // Triangles that use a vertex twice have no area and are dropped. The three index lists are
    // copied in step because entry k of each belongs to the same corner.
    for (std::size_t i = 0; i + 2 < g.VertexIndices.size(); i += 3) {
      const int a = g.VertexIndices[i], b = g.VertexIndices[i + 1], c = g.VertexIndices[i + 2];
      if (a == b || b == c || a == c) continue;
      for (std::size_t k = i; k < i + 3; ++k) {
        v.push_back(g.VertexIndices[k]);
        nn.push_back(g.NormalIndices[k]);
        t.push_back(g.TexCoordIndices[k]);
      }
    }
    g.VertexIndices = std::move(v), g.NormalIndices = std::move(nn), g.TexCoordIndices = std::move(t);
    if (g.VertexIndices.empty()) mesh.FaceGroups.clear();
  }
  if (!mesh.FaceGroups.empty()) {
    // The order counts: texture coordinates are mapped while the mesh has the normals of the 180
    // pass, and the 25 pass then sets those that stay.
    BuildSmoothNormals(mesh, 180);
    BoxMapTexCoords(mesh);
    BuildSmoothNormals(mesh, 25);
  }
  if (edges && edges->Nodes.empty()) Block.Remove(edges);
  return true;
}

bool ToBlockReader::Read(const TLegacyLines& Lines) {
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    const std::string& line = Lines[static_cast<std::size_t>(i)];
    if (LegacyKeyIs(line, "geometry.blockname=")) {
      if (!GetValueShortString(line, BlockName, 255)) return false;
    } else if (LegacyKeyIs(line, "geometry.blockversion=")) {
      if (!GetValueShortString(line, BlockVersion, 255)) return false;
    } else if (LegacyKeyIs(line, "geometry.isfrom=")) {
      if (!ReadLegacyIntValue(line, IsFrom)) return false;
    } else if (LegacyKeyIs(line, "geometry.inserts data_begin")) {
      IsInsert = true;
    } else if (LegacyKeyIs(line, "polyface data_begin")) {
      TLegacyLines section;
      if (!ExtractNamedDataBlock(Lines, section, "polyface", i)) return false;
      auto& face = *PolyFaces.emplace_back(std::make_unique<ToPolyFace>());
      if (!face.Read(section)) return false;
    }
  }
  return true;
}

bool ToBlockReader::BuildBlock(TGLBlock& Block, TGLFreeForm& FreeForm) const {
  for (const auto& f : PolyFaces)
    if (!f->Build(Block, FreeForm)) return false;
  // One centre for all meshes: centring each mesh on its own would leave
  // all but the last one displaced by the free form's position.
  bool any = false;
  TAffineVector lo{0, 0, 0}, hi{0, 0, 0};
  for (const auto& m : FreeForm.MeshObjects)
    for (const auto& v : m->Vertices) {
      for (int k = 0; k < 3; ++k) {
        // The first vertex sets both bounds; starting from zero would pull the origin into the
        // box.
        lo[k] = any ? std::min(lo[k], v[k]) : v[k];
        hi[k] = any ? std::max(hi[k], v[k]) : v[k];
      }
      any = true;
    }
  if (any) {
    // Vertices with x from 2 to 4 give 3 as centre and move to -1 to 1, while the form itself
    // moves to 3. The edge lines are children of the block, not of the form, and so keep their
    // coordinates.
    const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    for (auto& m : FreeForm.MeshObjects)
      for (auto& v : m->Vertices)
        for (int k = 0; k < 3; ++k) v[k] -= c[k];
    FreeForm.SetPosition(c);
  }
  return true;
}

bool LoadLegacyBlockPool(TGLBlockPool& Pool, const TLegacyLines& Lines, int* Skipped) {
  int start = -1, end = -1;
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const std::string l = LegacyLower(Lines[i]);
    if (start < 0 && l == "pool_blocks data_begin") start = static_cast<int>(i);
    if (end < 0 && l == "pool_blocks data_end") end = static_cast<int>(i);
  }
  if (start < 0) throw Tqvo_exception(_("Fehler beim Laden des BlockPools"));
  // With no end marker, or the first one ahead of the start, the pool runs to the last line.
  if (end < start) end = static_cast<int>(Lines.size()) - 1;
  int skipped = 0;
  for (int i = start; i <= end && i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "pool_block data_begin") continue;
    TLegacyLines section;
    // A block that cannot be cut out leaves no known place to go on from, so it is counted and
    // reading stops.
    if (!ExtractNamedDataBlock(Lines, section, "pool_block", i)) {
      ++skipped;
      break;
    }
    ToBlockReader reader;
    if (!reader.Read(section)) {
      ++skipped;
      continue;
    }
    // The first block of a name and version wins; later ones are ignored without being counted as
    // skipped.
    if (Pool.FindBlock(reader.BlockName, reader.BlockVersion)) continue;
    TGLBlock* block = Pool.AddBlock(reader.BlockName, reader.BlockVersion);
    block->IsInsert = reader.IsInsert;
    auto* ff = block->AddNewChild<TGLFreeForm>();
    reader.BuildBlock(*block, *ff);
  }
  if (Skipped) *Skipped = skipped;
  return true;
}

}  // namespace kelmoria
