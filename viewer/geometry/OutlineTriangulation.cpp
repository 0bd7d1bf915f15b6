/*
 * Fills closed outlines with triangles and adds the result to a block as a centred mesh child. The
 * segments can be triangulated in process with CGAL, or written as a .poly file for an outside
 * program whose OFF answer is read back. Both ways end in BuildTriangleMesh, while
 * BuildTwoSidedOutlineMesh fills given polygons directly; all share NewMeshChild and
 * FinishMeshChild. The child is part of the block from the start, so each builder removes it again
 * on failure or when nothing is left.
 */
#include "OutlineTriangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <charconv>
#include <cmath>
#include <deque>
#include <map>

#include "GLBlockBuilders.h"
#include "MeshUtils.h"
#include "PlannerGeometry.h"
#include "Translation.h"
#include "XMLValueEncodings.h"
#include "zqUtils.h"

namespace kelmoria {

using gl::TAffineVector;

namespace {

// Number of segments crossed on the way in from outside; -1 marks a face not yet visited.
struct TFaceInfo {
  int Nesting = -1;
};
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<TFaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbb>;
using TDS = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// Crossing segments are split at computed intersection points.
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, TDS, CGAL::Exact_predicates_tag>;

// Every face reached from Start without crossing a segment gets Level;
// the segments met on the way are where the next level starts.
void MarkDomain(CDT& Cdt, CDT::Face_handle Start, int Level, std::deque<CDT::Edge>& Border) {
  std::deque<CDT::Face_handle> queue{Start};
  while (!queue.empty()) {
    auto f = queue.front();
    queue.pop_front();
    // A face can be queued by several neighbours before its turn comes, so it is checked again
    // here.
    if (f->info().Nesting != -1) continue;
    f->info().Nesting = Level;
    for (int i = 0; i < 3; ++i) {
      auto n = f->neighbor(i);
      if (n->info().Nesting != -1) continue;
      // The edge is stored from the visited side, which lets MarkDomains read the level to count
      // on from.
      if (Cdt.is_constrained(CDT::Edge(f, i))) Border.emplace_back(f, i);
      else queue.push_back(n);
    }
  }
}

// Needs a triangulation of dimension 2. For a square with a smaller square inside, the outside
// gets 0, the ring 1 and the inner square 2, so odd levels are the filled ones.
void MarkDomains(CDT& Cdt) {
  for (auto f : Cdt.all_face_handles()) f->info().Nesting = -1;
  std::deque<CDT::Edge> border;
  MarkDomain(Cdt, Cdt.infinite_face(), 0, border);
  while (!border.empty()) {
    auto e = border.front();
    border.pop_front();
    auto n = e.first->neighbor(e.second);
    // The far side may have been marked through another segment in the meantime; it then keeps
    // that level.
    if (n->info().Nesting == -1) MarkDomain(Cdt, n, e.first->info().Nesting + 1, border);
  }
}

// The returned child already belongs to the block and has one mesh object with one empty face
// group. The caller has to remove it if filling it fails.
gl::TGLFreeForm& NewMeshChild(TGLBlock& Block) {
  auto* ff = Block.AddNewChild<gl::TGLFreeForm>();
  ff->UseMeshMaterials = false;
  for (auto* face : {&ff->Material.FrontProperties}) {
    face->Shininess = 40;
    face->Specular = {1, 1, 1, 1};
  }
  auto* mo = ff->AddMeshObject();
  mo->Mode = gl::TMeshObjectMode::momFaceGroups;
  mo->AddFaceGroup();
  return *ff;
}

// Welded, smoothed, box-mapped and centred on its extents; removed again
// when nothing is left of it.
void FinishMeshChild(TGLBlock& Block, gl::TGLFreeForm& FreeForm, bool SecondSmoothing) {
  // FreeForm may be gone after this call, so callers must not use it any more.
  auto& mo = *FreeForm.MeshObjects.front();
  MergeFaceGroups(mo);
  WeldMeshVertices(mo, 0);
  BuildSmoothNormals(mo, 180);
  BoxMapTexCoords(mo);
  if (SecondSmoothing) BuildSmoothNormals(mo, 25);
  // Only the first face group is looked at, which is why the groups are merged beforehand.
  if (mo.FaceGroups.empty() || mo.FaceGroups.front()->VertexIndices.size() < 3 || mo.Vertices.empty()) {
    Block.Remove(&FreeForm);
    return;
  }
  TAffineVector lo = mo.Vertices.front(), hi = lo;
  for (const auto& v : mo.Vertices)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
  // The centre moves from the vertices into the position, so the mesh stays where it was in the
  // block. With x from 2 to 6 the centre is 4, and the vertices then run from -2 to 2.
  const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  for (auto& v : mo.Vertices)
    for (int k = 0; k < 3; ++k) v[k] -= c[k];
  FreeForm.SetPosition(c);
}

// 7 significant digits, then fixed with 6 decimals.
std::string PolyNumber(double v) {
  // 1234.56789 is first rounded to 1.234568e+03 and then written as 1234.568000, so no exponent
  // ever appears in the text.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
  double rounded = 0;
  std::from_chars(buf, r.ptr, rounded);
  r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 6);
  return std::string(buf, r.ptr);
}

// scanf-like: the leading numbers of a line; further text is ignored.
template <typename T>
std::vector<T> LeadingNumbers(const std::string& Line, std::size_t Count) {
  std::vector<std::string> tokens;
  ExtractStringsUnquoted(" \t", " \t", Line, tokens);
  // Too few tokens raise an error, as does a float that is not finite; ReadOFFMesh turns both into
  // a false result.
  if (tokens.size() < Count) throw EConvertError("'" + Line + "' " + _("enthält zu wenige Werte"));
  std::vector<T> out;
  for (std::size_t i = 0; i < Count; ++i) {
    if constexpr (std::is_same_v<T, int>) out.push_back(XMLStrToInt(tokens[i]));
    else {
      const double d = XMLStrToFloat(tokens[i]);
      if (!std::isfinite(d)) throw EConvertError("'" + tokens[i] + "' ist kein gültiger Gleitkommawert");
      out.push_back(static_cast<T>(d));
    }
  }
  return out;
}

}  // namespace

// Segments holds pairs of 0-based indices into Nodes. Only x and y count; the resulting vertices
// lie at z = 0 and have a numbering of their own. Returns false when a coordinate is not finite or
// no area is enclosed.
bool TriangulateSegments(const std::vector<TAffineVector>& Nodes, const std::vector<int>& Segments,
                         std::vector<TAffineVector>& Vertices, std::vector<int>& Triangles) {
  Vertices.clear();
  Triangles.clear();
  CDT cdt;
  std::vector<CDT::Vertex_handle> handles;
  handles.reserve(Nodes.size());
  for (const auto& n : Nodes) {
    if (!std::isfinite(n[0]) || !std::isfinite(n[1])) return false;
    // A node at the place of an earlier one gets the same handle, so outlines whose ends merely
    // coincide are still joined.
    handles.push_back(cdt.insert(CDT::Point(n[0], n[1])));
  }
  const int count = static_cast<int>(Nodes.size());
  for (std::size_t i = 0; i + 1 < Segments.size(); i += 2) {
    const int a = Segments[i], b = Segments[i + 1];
    // Pairs with an index out of range and segments of no length are passed over; the rest is
    // still triangulated.
    if (a < 0 || b < 0 || a >= count || b >= count || handles[a] == handles[b]) continue;
    cdt.insert_constraint(handles[a], handles[b]);
  }
  // No nodes, or nodes all on one line, give no faces to mark.
  if (cdt.dimension() < 2) return false;
  MarkDomains(cdt);
  std::map<CDT::Vertex_handle, int> index;
  // Numbers a vertex when a filled triangle first uses it. This also takes in the points where
  // segments cross, which have no index in Nodes, and leaves out nodes no filled face touches.
  const auto indexOf = [&](CDT::Vertex_handle v) {
    auto [it, added] = index.try_emplace(v, static_cast<int>(Vertices.size()));
    if (added) Vertices.push_back({static_cast<float>(v->point().x()), static_cast<float>(v->point().y()), 0.0f});
    return it->second;
  };
  for (auto f : cdt.finite_face_handles()) {
    // An even level is outside or a hole.
    if (f->info().Nesting % 2 != 1) continue;
    const int a = indexOf(f->vertex(0)), b = indexOf(f->vertex(1)), c = indexOf(f->vertex(2));
    // both windings: the face shows from above and below
    Triangles.insert(Triangles.end(), {a, b, c, c, b, a});
  }
  return !Triangles.empty();
}

bool TriangulateInProcess(const TGLLinesEx& LineObject, TGLBlock& Block) {
  if (LineObject.Nodes.size() < 2) return false;
  std::vector<TAffineVector> nodes;
  nodes.reserve(LineObject.Nodes.size());
  for (const auto& n : LineObject.Nodes) nodes.push_back(n.Point);
  std::vector<TAffineVector> vertices;
  std::vector<int> triangles;
  if (!TriangulateSegments(nodes, LineObject.NodeIndices, vertices, triangles)) return false;
  const int before = Block.Count();
  BuildTriangleMesh(vertices, triangles, Block);
  // BuildTriangleMesh removes its child when welding leaves nothing, so the count tells whether a
  // mesh was really added.
  return Block.Count() > before;
}

std::string FindTriangleProgram(const std::string& Folder) {
  // An empty folder would otherwise mean the current directory.
  if (Folder.empty()) return {};
  const QFileInfo info(QDir(QString::fromStdString(Folder)).filePath(QStringLiteral("triangle")));
  return info.isFile() && info.isExecutable() ? info.absoluteFilePath().toStdString() : std::string();
}

// Nodes and segments are numbered from 1 in the text while NodeIndices counts from 0: a first
// segment from node 0 to node 1 becomes "1 1 2".
std::string BuildPolyText(const TGLLinesEx& LineObject) {
  std::string t = std::to_string(LineObject.Nodes.size()) + " 2 0 0\n";
  for (std::size_t i = 0; i < LineObject.Nodes.size(); ++i) {
    const auto& p = LineObject.Nodes[i].Point;
    t += std::to_string(i + 1) + " " + PolyNumber(p[0]) + " " + PolyNumber(p[1]) + "\n";
  }
  const std::size_t segments = LineObject.NodeIndices.size() / 2;
  t += std::to_string(segments) + " 2 0\n";
  for (std::size_t k = 0; k < segments; ++k)
    t += std::to_string(k + 1) + " " + std::to_string(LineObject.NodeIndices[2 * k] + 1) + " " +
         std::to_string(LineObject.NodeIndices[2 * k + 1] + 1) + "\n";
  t += "0\n";
  return t;
}

// Blocks until the program ends or Abort returns true. The result only says that the program
// started, not that it succeeded or was left to finish, so callers must judge by its output.
// Without a folder it runs in the program's own.
bool RunHidden(const std::string& Program, const std::vector<std::string>& Parameters, const std::string& Folder,
               const std::function<bool()>& Abort) {
  QProcess p;
  QStringList args;
  for (const auto& a : Parameters) args << QString::fromStdString(a);
  p.setWorkingDirectory(QString::fromStdString(Folder.empty() ? QFileInfo(QString::fromStdString(Program)).absolutePath().toStdString() : Folder));
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.start(QString::fromStdString(Program), args);
  if (!p.waitForStarted(5000)) return false;
  while (!p.waitForFinished(150)) {
    // waitForFinished also returns false for a process that has already ended; without this test
    // the loop would go on until Abort stops it.
    if (p.state() == QProcess::NotRunning) break;
    if (Abort && Abort()) {
      p.kill();
      p.waitForFinished(1000);
      break;
    }
  }
  return true;
}

// Returns false when no answer file could be had, and true once one was opened, even if the block
// gained nothing from it.
bool TriangulateWithTriangle(const TGLLinesEx& LineObject, TGLBlock& Block, const std::string& Program) {
  if (Program.empty() || LineObject.Nodes.size() < 2) return false;
  // A private folder: two viewers at once never read each other's answer,
  // and nothing is left behind.
  QTemporaryDir dir;
  if (!dir.isValid()) return false;
  QString polyName;
  // Another name is tried when a file cannot be opened or fully written. The file is closed at the
  // end of each pass, before the program reads it.
  for (int n = 1; n <= 11 && polyName.isEmpty(); ++n) {
    QFile f(dir.filePath(QString::number(n) + ".poly"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) continue;
    const std::string text = BuildPolyText(LineObject);
    if (f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && f.flush())
      polyName = QString::number(n);
  }
  if (polyName.isEmpty()) return false;
  const QString off = dir.filePath(polyName + ".1.off");
  QFile::remove(off);
  // Abort is asked after each wait of 150 ms, so the 34th call, at 5100, ends the run after about
  // five seconds.
  int waited = 0;
  RunHidden(Program, {"-pgBNEP", (polyName + ".poly").toStdString()}, dir.path().toStdString(), [&waited] {
    waited += 150;
    return waited >= 5001;
  });
  QFile f(off);
  if (!f.open(QIODevice::ReadOnly)) return false;
  std::vector<std::string> lines;
  // Trimming also removes carriage returns, which would keep the first line from matching "OFF".
  for (const auto& l : QString::fromLatin1(f.readAll()).split('\n')) lines.push_back(l.trimmed().toStdString());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ReadOFFMesh(Block, lines);
  return true;  // the answer was there, readable or not
}

// Returns false on a malformed text and leaves the block alone, because building starts only after
// the whole text has been read. A valid text without usable faces returns true and adds nothing.
bool ReadOFFMesh(TGLBlock& Block, const std::vector<std::string>& Lines) {
  if (Lines.empty()) return false;
  std::vector<TAffineVector> vertices;
  std::vector<int> triangles;
  try {
    // The OFF line is optional. The counts stand at start, the vertices in the v lines after it
    // and the faces in the f lines after those.
    std::size_t start = Lines[0] == "OFF" ? 1 : 0;
    const auto line = [&](std::size_t i) -> const std::string& {
      if (i >= Lines.size()) throw EConvertError("Die OFF-Datei ist unvollständig.");
      return Lines[i];
    };
    const auto counts = LeadingNumbers<int>(line(start), 2);
    const int v = counts[0], f = counts[1];
    if (v < 0 || f < 0) throw EConvertError("Die OFF-Datei hat ungültige Anzahlen.");
    for (int k = 1; k <= v; ++k) {
      const auto p = LeadingNumbers<float>(line(start + k), 3);
      vertices.push_back({p[0], p[1], p[2]});
    }
    for (int k = 1; k <= f; ++k) {
      const std::string& l = line(start + v + k);
      const int n = LeadingNumbers<int>(l, 1)[0];
      // Faces with other corner counts are skipped, not treated as errors.
      if (n != 3 && n != 4) continue;
      const auto ix = LeadingNumbers<int>(l, static_cast<std::size_t>(n) + 1);
      for (int j = 1; j <= n; ++j)
        if (ix[j] < 0 || ix[j] >= v) throw EConvertError("Die OFF-Datei nennt einen Punkt, den es nicht gibt.");
      // ix[0] is the corner count, so the corners start at 1. Each triangle is added in both
      // windings; "4 0 1 2 3" gives 0 1 2, 0 2 3, 2 1 0 and 3 2 0.
      if (n == 3) triangles.insert(triangles.end(), {ix[1], ix[2], ix[3], ix[3], ix[2], ix[1]});
      else
        triangles.insert(triangles.end(),
                         {ix[1], ix[2], ix[3], ix[1], ix[3], ix[4], ix[3], ix[2], ix[1], ix[4], ix[3], ix[1]});
    }
  } catch (const std::exception&) {
    return false;
  }
  if (!triangles.empty()) BuildTriangleMesh(vertices, triangles, Block);
  return true;
}

// TriangleIndices holds 0-based triples into Vertices. The same list first serves normals and
// texture coordinates too, until FinishMeshChild rebuilds them.
void BuildTriangleMesh(const std::vector<TAffineVector>& Vertices, const std::vector<int>& TriangleIndices,
                       TGLBlock& Block) {
  auto& ff = NewMeshChild(Block);
  try {
    auto& mo = *ff.MeshObjects.front();
    auto& fg = *mo.FaceGroups.front();
    mo.Vertices = Vertices;
    mo.Normals = Vertices;  // placeholder, rebuilt below
    fg.VertexIndices = TriangleIndices;
    fg.NormalIndices = TriangleIndices;
    fg.TexCoordIndices = TriangleIndices;
    FinishMeshChild(Block, ff, false);
  } catch (...) {
    Block.Remove(&ff);
    throw;
  }
}

void BuildTwoSidedOutlineMesh(const std::vector<std::vector<TAffineVector>>& Outlines, TGLBlock& Block) {
  auto& ff = NewMeshChild(Block);
  try {
    auto& mo = *ff.MeshObjects.front();
    // The empty group from NewMeshChild has to go, or the test below could not tell that no
    // outline was filled.
    mo.FaceGroups.clear();
    for (const auto& o : Outlines) {
      // Each outline is filled once facing up and once facing down, so it shows from both sides.
      PolygonCapFill(mo, o, {0, 0, 1});
      PolygonCapFill(mo, o, {0, 0, -1});
    }
    if (mo.FaceGroups.empty()) {
      Block.Remove(&ff);
      return;
    }
    FinishMeshChild(Block, ff, true);
  } catch (...) {
    Block.Remove(&ff);
    throw;
  }
}

}  // namespace kelmoria
