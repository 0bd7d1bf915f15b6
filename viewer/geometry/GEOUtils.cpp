/*
 * Turns the text of a GEO mesh into mesh geometry added to a block. ReadGEOMesh drives it: the
 * counts come from the first line, then the vertices, then the faces through ReadGEOFaces, whose
 * indices stay 1-based until triangles are formed. With CleanUp, vertices are merged first,
 * because merging is what exposes degenerate and duplicate faces; the resulting triangles then get
 * a common winding. Parsing and index checks come before the first change to the block, so a
 * malformed text leaves it as it was.
 */
#include "GEOUtils.h"

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#include <cstdlib>

#include "DelphiTypes.h"
#include "ODBHole.h"
#include "Translation.h"
#include "XMLValueEncodings.h"
#include "qvoException.h"
#include "zqUtils.h"

namespace kelmoria {

using gl::TAffineVector;

namespace {

// Only the first %d is replaced; a text without one comes back unchanged.
std::string WithNumber(std::string Text, long long N) {
  const auto at = Text.find("%d");
  if (at != std::string::npos) Text.replace(at, 2, std::to_string(N));
  return Text;
}

const std::string& LineAt(const std::vector<std::string>& Lines, int i) {
  if (i < 0 || i >= static_cast<int>(Lines.size()))
    throw Tqvo_exception(WithNumber(_("Die GEO-Datei endet vor Zeile %d."), static_cast<long long>(i) + 1));
  return Lines[static_cast<std::size_t>(i)];
}

// "%d %d" / "%f %f %f": the leading numbers of a line, the rest ignored.
std::vector<std::string> Leading(const std::string& Line, std::size_t Count) {
  std::vector<std::string> t;
  ExtractStringsUnquoted(" \t", " \t", Line, t);
  if (t.size() < Count) throw EConvertError("'" + Line + "' " + _("enthält zu wenige Werte"));
  t.resize(Count);
  return t;
}

float Coordinate(const std::string& Token) {
  const double v = XMLStrToFloat(Token);
  if (!std::isfinite(v)) throw EConvertError("'" + Token + "' ist kein gültiger Gleitkommawert");
  return static_cast<float>(v);
}

// Turns the unreached neighbours of face A to match its winding and marks them reached, so a face
// is turned at most once. No face is added or removed and A itself is not reversed, so the
// reference a stays valid throughout.
void OrientNeighbours(int A, std::vector<char>& Reached, std::vector<char>& Expanded, TFaceArray& Faces) {
  const TFace& a = Faces[static_cast<std::size_t>(A)];
  std::vector<int> neighbours;
  for (int b = 0; b < static_cast<int>(Faces.size()); ++b)
    if (b != A && !Reached[b] && ShareTwoIndices(a, Faces[static_cast<std::size_t>(b)])) neighbours.push_back(b);
  for (const int bi : neighbours) {
    TFace& b = Faces[static_cast<std::size_t>(bi)];
    int pa1 = -1, pb1 = -1, pa2 = -1, pb2 = -1;
    for (int i = 0; i < static_cast<int>(a.size()); ++i)
      for (int j = 0; j < static_cast<int>(b.size()); ++j)
        if (a[i] == b[j]) {
          if (pa1 < 0) pa1 = i, pb1 = j;
          pa2 = i, pb2 = j;
        }
    const int d = pb2 - pb1, h = static_cast<int>(b.size()) - 1;
    // Two faces agree when they run along their common edge in opposite directions. For a =
    // {0,1,2} and b = {1,0,3}, d is -1 and b stays; b = {0,1,3} gives d = 1 and is reversed to
    // {3,1,0}. The comparisons with h cover an edge that closes from b's last corner to its first;
    // the second branch covers the same case in a.
    const bool keep = pa2 - pa1 == 1 ? (d == -1 || d == h) : (d == 1 || d == -h);
    if (!keep) std::reverse(b.begin(), b.end());
    Reached[bi] = 1;
  }
  Expanded[A] = 1;
}

}  // namespace

// First and Last are 0-based line indices, both included, and the faces are appended. A line holds
// the corner count and then the indices, whose sign is dropped: "3 1 -2 3" gives {1,2,3}.
void ReadGEOFaces(const std::vector<std::string>& Lines, int First, int Last, TFaceArray& Faces) {
  for (int i = First; i <= Last; ++i) {
    const std::string& line = LineAt(Lines, i);
    const int n = XMLStrToInt(Leading(line, 1)[0]);
    // single blanks only: two blanks give an empty token, which fails
    std::vector<std::string> t;
    ExtractStringsQuoted(" ", "", line, t);
    if (n < 0 || static_cast<std::size_t>(n) + 1 > t.size())
      throw Tqvo_exception(WithNumber(_("Die Fläche in Zeile %d der GEO-Datei hat zu wenige Punkte."), i + 1));
    TFace face(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) face[static_cast<std::size_t>(j)] = std::abs(XMLStrToInt(t[static_cast<std::size_t>(j) + 1]));
    Faces.push_back(std::move(face));
  }
}

// Only the indices change; the vertex list keeps its length. If vertices 1 and 3 coincide, {3,2,4}
// becomes {1,2,4}. A coordinate of -0, which negating z can produce, counts as equal to 0.
void MergeDuplicateVertices(TFaceArray& Faces, const std::vector<TAffineVector>& Vertices) {
  // every index goes to the first vertex at exactly its position
  std::map<std::array<float, 3>, int> firstAt;
  std::vector<int> first(Vertices.size());
  for (std::size_t j = 0; j < Vertices.size(); ++j)
    first[j] = firstAt.try_emplace({Vertices[j][0], Vertices[j][1], Vertices[j][2]}, static_cast<int>(j)).first->second;
  for (auto& f : Faces)
    for (auto& ix : f)
      if (ix >= 1 && ix <= static_cast<int>(Vertices.size())) ix = first[static_cast<std::size_t>(ix) - 1] + 1;
}

void DeleteFace(int Index, TFaceArray& Faces) {
  if (Index >= 0 && Index < static_cast<int>(Faces.size())) Faces.erase(Faces.begin() + Index);
}

void RemoveDegenerateFaces(TFaceArray& Faces) {
  // Backwards, because a deletion shifts the faces behind it.
  for (int i = static_cast<int>(Faces.size()) - 1; i >= 0; --i) {
    // Sorting works on a copy, since the corner order of the face is its winding.
    TFace s = Faces[static_cast<std::size_t>(i)];
    std::sort(s.begin(), s.end());
    if (std::unique(s.begin(), s.end()) - s.begin() < 3) DeleteFace(i, Faces);
  }
}

// Tests one direction only: {1,1,2} against {1,2,3} is true, the reverse is not. Callers that need
// equal sets must ask both ways.
bool SameIndexSet(const TFace& A, const TFace& B) {
  if (A.size() != B.size()) return false;
  for (const int a : A)
    if (std::find(B.begin(), B.end(), a) == B.end()) return false;
  return true;
}

bool ShareTwoIndices(const TFace& A, const TFace& B) {
  int n = 0;
  for (const int a : A)
    if (std::find(B.begin(), B.end(), a) != B.end() && ++n >= 2) return true;
  return false;
}

// Winding is ignored, so {1,2,3} and {3,2,1} count as duplicates and the earlier one survives.
void RemoveDuplicateGEOFaces(TFaceArray& Faces) {
  for (int i = 0; i + 1 < static_cast<int>(Faces.size()); ++i)
    for (int j = static_cast<int>(Faces.size()) - 1; j > i; --j)
      if (SameIndexSet(Faces[i], Faces[j]) && SameIndexSet(Faces[j], Faces[i])) DeleteFace(j, Faces);
}

void OrientFacesConsistently(TFaceArray& Faces) {
  const int n = static_cast<int>(Faces.size());
  if (n == 0) return;
  std::vector<char> reached(n, 0), expanded(n, 0);
  int seed = 0;
  while (seed >= 0) {
    reached[seed] = 1;
    OrientNeighbours(seed, reached, expanded, Faces);
    for (bool again = true; again;) {
      again = false;
      for (int i = 0; i < n; ++i)
        if (reached[i] && !expanded[i]) OrientNeighbours(i, reached, expanded, Faces), again = true;
    }
    seed = -1;
    // Everything reached has been expanded by now, so the lowest unreached face starts the next
    // connected group.
    for (int i = 0; i < n && seed < 0; ++i)
      if (!reached[i] && !expanded[i]) seed = i;
  }
}

void ReadGEOMesh(TGLBlock& Block, const std::vector<std::string>& Lines, bool CleanUp) {
  if (Lines.empty()) return;
  const auto counts = Leading(LineAt(Lines, 0), 2);
  const int v = XMLStrToInt(counts[0]), f = XMLStrToInt(counts[1]);
  if (v < 0 || f < 0) throw Tqvo_exception(_("Die GEO-Datei hat ungültige Anzahlen."));
  // the counts must fit the text before anything is reserved for them
  if (static_cast<long long>(v) + f >= static_cast<long long>(Lines.size()))
    throw Tqvo_exception(WithNumber(_("Die GEO-Datei endet vor Zeile %d."), static_cast<long long>(Lines.size()) + 1));
  std::vector<TAffineVector> vertices;
  vertices.reserve(static_cast<std::size_t>(v));
  for (int i = 1; i <= v; ++i) {
    const auto t = Leading(LineAt(Lines, i), 3);
    const float x = Coordinate(t[0]), y = Coordinate(t[1]), z = Coordinate(t[2]);
    // (1,2,3) becomes (1,-3,2). This is a pure rotation about x, so the winding of the faces is
    // preserved.
    vertices.push_back({x, -z, y});
  }
  TFaceArray faces;
  ReadGEOFaces(Lines, v + 1, v + f, faces);
  // an index outside the vertex list would address memory of no vertex
  for (std::size_t k = 0; k < faces.size(); ++k)
    for (const int ix : faces[k])
      if (ix < 1 || ix > v)
        throw Tqvo_exception(WithNumber(_("Die Fläche in Zeile %d der GEO-Datei nennt einen Punkt, den es nicht gibt."),
                                        static_cast<long long>(v + 2 + k)));
  if (CleanUp) {
    MergeDuplicateVertices(faces, vertices);
    RemoveDegenerateFaces(faces);
    RemoveDuplicateGEOFaces(faces);
  }
  std::vector<int> triangles;
  std::vector<std::vector<TAffineVector>> outlines;
  for (const auto& face : faces) {
    // Indices become 0-based here. A quad is split along its first and third corner, and a fourth
    // corner that repeats another adds no second triangle. Larger faces go on as outlines, and
    // those with fewer than three corners are dropped.
    if (face.size() == 3) {
      triangles.insert(triangles.end(), {face[0] - 1, face[1] - 1, face[2] - 1});
    } else if (face.size() == 4) {
      triangles.insert(triangles.end(), {face[0] - 1, face[1] - 1, face[2] - 1});
      if (face[3] != face[0] && face[3] != face[1] && face[3] != face[2])
        triangles.insert(triangles.end(), {face[0] - 1, face[2] - 1, face[3] - 1});
    } else if (face.size() > 4) {
      std::vector<TAffineVector> outline;
      for (const int ix : face) outline.push_back(vertices[static_cast<std::size_t>(ix) - 1]);
      outlines.push_back(std::move(outline));
    }
  }
  // Only triangles are oriented; the outlines keep the winding of the text.
  if (CleanUp && !triangles.empty()) {
    TFaceArray tri;
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) tri.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    OrientFacesConsistently(tri);
    triangles.clear();
    for (const auto& t : tri) triangles.insert(triangles.end(), t.begin(), t.end());
  }
  if (triangles.empty() && outlines.empty()) return;
  // Children are taken off the end down to this count if building fails, which restores the block.
  const int before = Block.Count();
  try {
    BuildOutlineMesh(vertices, triangles, outlines, Block);
  } catch (...) {
    while (Block.Count() > before) Block.Remove(Block.Children(Block.Count() - 1));
    throw;
  }
}

}  // namespace kelmoria
