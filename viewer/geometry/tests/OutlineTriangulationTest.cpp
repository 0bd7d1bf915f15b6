/*
 * Checks how closed outlines are filled, from bare segments up to whole symbols.
 * TriangulateSegments is judged by triangle count, total area and an independent inside test, so a
 * wrong fill shows even when the count is right. The text formats exchanged with an outside
 * triangulator are checked on their own. At the end a shell script plays that program, once
 * answering and once hanging, and ReadEGMSymbol must give a face both times. The script tests need
 * a system with /bin/sh.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "EGMSUtils.h"
#include "OutlineTriangulation.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;
using TRing = std::vector<std::pair<double, double>>;

// Closed rings as nodes and segment pairs.
void Rings(const std::vector<TRing>& rings, std::vector<TAffineVector>& nodes, std::vector<int>& segments) {
  for (const auto& r : rings) {
    // Segment indices run over the nodes of all rings, so each ring starts at the number of nodes
    // so far. The modulo leads the last corner back to the first: a second ring of four corners
    // after a square uses 4 to 7 and closes with 7, 4.
    const int first = static_cast<int>(nodes.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
      nodes.push_back({static_cast<float>(r[i].first), static_cast<float>(r[i].second), 0});
      segments.push_back(first + static_cast<int>(i));
      segments.push_back(first + static_cast<int>((i + 1) % r.size()));
    }
  }
}

// Signed area of the triangle whose indices start at i: positive when it runs counterclockwise,
// negative for the reverse, which lets the caller compare the two windings.
double Area(const std::vector<TAffineVector>& v, const std::vector<int>& t, std::size_t i) {
  const auto &a = v[t[i]], &b = v[t[i + 1]], &c = v[t[i + 2]];
  return ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0;
}

// Inside by the odd rule over all rings.
bool Inside(const std::vector<TRing>& rings, double x, double y) {
  // Each edge that crosses the height y to the right of x flips the answer, so a point in the
  // hole, enclosed by two rings, ends up outside. Comparing both ends with the same ">" counts a
  // corner shared by two edges consistently and keeps horizontal edges out, so the division is
  // never by zero.
  bool in = false;
  for (const auto& r : rings)
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      if ((r[i].second > y) != (r[j].second > y) &&
          x < (r[j].first - r[i].first) * (y - r[i].second) / (r[j].second - r[i].second) + r[i].first)
        in = !in;
  return in;
}

TEST(OutlineTriangulation, FillsWhatTheOutlinesEncloseAndNothingElse) {
  const TRing square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const TRing hole{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  const TRing ell{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}};
  const TRing comb{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  // A ring of n corners without a hole gives n - 2 triangles: 4 for the L, 10 for the comb. The
  // hole adds its four corners and two more triangles, 8 + 2 - 2 = 8. The comb's area is 5 x 3
  // less two gaps of 1 x 2, which is 11.
  struct Case {
    const char* why;
    std::vector<TRing> rings;
    std::size_t triangles;  // one winding
    double area;
  } cases[] = {
      {"square", {square}, 2, 16},
      {"square with a hole: the hole stays open", {square, hole}, 8, 12},
      {"L shape: the notch is outside", {ell}, 4, 5},
      {"comb: the gaps between the teeth are outside", {comb}, 10, 11},
  };
  for (const auto& c : cases) {
    std::vector<TAffineVector> nodes, verts;
    std::vector<int> segments, tris;
    Rings(c.rings, nodes, segments);
    ASSERT_TRUE(TriangulateSegments(nodes, segments, verts, tris)) << c.why;
    ASSERT_EQ(tris.size() % 6, 0u) << c.why << ": both windings";
    EXPECT_EQ(tris.size() / 6, c.triangles) << c.why;
    double area = 0;
    // Six indices belong together: a triangle and the same one reversed. Only the first winding
    // adds to the area, otherwise the sum would be doubled.
    for (std::size_t i = 0; i < tris.size(); i += 6) {
      const double a = Area(verts, tris, i);
      EXPECT_NEAR(a, -Area(verts, tris, i + 3), 1e-12) << c.why << ": the second winding is the first reversed";
      area += std::fabs(a);
      // The centroid lies strictly inside a triangle, so the inside test is not disturbed by
      // points on the outline.
      const auto &p = verts[tris[i]], &q = verts[tris[i + 1]], &r = verts[tris[i + 2]];
      EXPECT_TRUE(Inside(c.rings, (p[0] + q[0] + r[0]) / 3.0, (p[1] + q[1] + r[1]) / 3.0))
          << c.why << ": a triangle outside the outline";
    }
    EXPECT_NEAR(area, c.area, 1e-9) << c.why;
  }
}

TEST(OutlineTriangulation, CrossingSegmentsAndOpenLinesMakeNoFace) {
  // The two diagonals cross at (0.5, 0.5), which becomes a vertex, but the sides of the square
  // between their ends are no segments. The triangles there can be reached from outside without
  // crossing any segment, an even number, so none is filled.
  std::vector<TAffineVector> nodes{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}}, verts;
  std::vector<int> segments{0, 1, 2, 3}, tris;
  EXPECT_FALSE(TriangulateSegments(nodes, segments, verts, tris));
  std::vector<TAffineVector> line{{0, 0, 0}, {1, 0, 0}};
  EXPECT_FALSE(TriangulateSegments(line, {0, 1}, verts, tris)) << "collinear: no plane to fill";
}

TEST(OutlineTriangulation, TheFaceOfASymbolIsCentredOnItsMesh) {
  TGLBlock b;
  // No type line is given here, and the reader accepts the element straight after the header. The
  // square runs from 2 to 4 on both axes, which puts its centre at 3.
  ReadEGMSymbol(b, {"EGM version 1 0", "gr2dobj polyline 1 4 2 2 4 2 4 4 2 4"});
  const gl::TGLFreeForm* ff = nullptr;
  for (int i = 0; i < b.Count(); ++i)
    if (auto* f = dynamic_cast<const gl::TGLFreeForm*>(b.Children(i))) ff = f;
  ASSERT_NE(ff, nullptr);
  EXPECT_FLOAT_EQ(ff->Position()[0], 3);
  EXPECT_FLOAT_EQ(ff->Position()[1], 3);
  EXPECT_FALSE(ff->UseMeshMaterials);
  EXPECT_EQ(ff->Material.FrontProperties.Shininess, 40);
  EXPECT_EQ(ff->MeshObjects.front()->FaceGroups.front()->VertexIndices.size(), 12u) << "two triangles, both sides";
}

TEST(OutlineTriangulation, PolyTextForTheOutsideProgram) {
  TGLLinesEx l;
  for (auto [x, y] : std::vector<std::pair<float, float>>{{1.5f, -2}, {3, -2}, {3, 0}, {1.5f, 0}}) l.AddNode(x, y, 0);
  // Node indices start at 0 in the line object but at 1 in the text, so the closing pair 3, 0 is
  // written as "4 1" after its own number 4.
  l.NodeIndices = {0, 1, 1, 2, 2, 3, 3, 0};
  EXPECT_EQ(BuildPolyText(l),
            "4 2 0 0\n1 1.500000 -2.000000\n2 3.000000 -2.000000\n3 3.000000 0.000000\n4 1.500000 0.000000\n"
            "4 2 0\n1 1 2\n2 2 3\n3 3 4\n4 4 1\n0\n");
}

TEST(OutlineTriangulation, OffAnswersAsTable) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    bool ok;
    // A successful read and a mesh are separate results: a face of five is skipped without an
    // error, so the answer is true and yet nothing is added. A quad is split in two and doubled by
    // the windings, 2 x 2 x 3 = 12 indices.
    std::size_t indices;  // in the finished mesh, 0: no mesh
  } cases[] = {
      {"with OFF line, one triangle", {"OFF", "3 1 0", "0 0 0", "1 0 0", "0 1 0", "3 0 1 2"}, true, 6},
      {"without OFF line, read from line 0", {"3 1", "0 0 0", "1 0 0", "0 1 0", "3 0 1 2"}, true, 6},
      {"a quad gives four triangles", {"4 1", "0 0 0", "1 0 0", "1 1 0", "0 1 0", "4 0 1 2 3"}, true, 12},
      {"a face of five is skipped", {"5 1", "0 0 0", "1 0 0", "1 1 0", "0 1 0", "0 2 0", "5 0 1 2 3 4"}, true, 0},
      {"too few lines", {"3 1", "0 0 0"}, false, 0},
      {"an index beyond the points", {"3 1", "0 0 0", "1 0 0", "0 1 0", "3 0 1 7"}, false, 0},
      {"a coordinate that is no number", {"3 1", "0 0 0", "1 x 0", "0 1 0", "3 0 1 2"}, false, 0},
  };
  for (const auto& c : cases) {
    TGLBlock b;
    EXPECT_EQ(ReadOFFMesh(b, c.lines), c.ok) << c.why;
    if (c.indices == 0) {
      EXPECT_EQ(b.Count(), 0) << c.why;
      continue;
    }
    ASSERT_EQ(b.Count(), 1) << c.why;
    auto* ff = dynamic_cast<const gl::TGLFreeForm*>(b.Children(0));
    ASSERT_NE(ff, nullptr);
    EXPECT_EQ(ff->MeshObjects.front()->FaceGroups.front()->VertexIndices.size(), c.indices) << c.why;
  }
}

// A stand-in for the outside triangulator: answers with one triangle, or
// never ends.
std::string FakeTriangle(const QTemporaryDir& dir, bool hang) {
  const QString path = dir.filePath("triangle");
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  // The hanging script uses exec so that sleep takes the place of the shell, and killing the
  // started process ends the sleep too. The answering script derives its output name from the
  // second argument, 1.poly to 1.1.off, and notes its arguments beside itself, where they outlive
  // the working folder.
  f.write(hang ? "#!/bin/sh\nexec sleep 30\n"
               : "#!/bin/sh\nbase=${2%.poly}\nprintf 'OFF\\n3 1 0\\n0 0 0\\n1 0 0\\n0 1 0\\n3 0 1 2\\n' > \"$base.1.off\"\n"
                 "echo \"$@\" > \"$0.args\"\n");
  // Closing comes before the program is started: it flushes the script, and Linux refuses to
  // execute a file that is still open for writing.
  f.close();
  // Without the execute right the program could not be run and FindTriangleProgram would answer
  // with an empty path.
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return FindTriangleProgram(dir.path().toStdString());
}

TEST(OutlineTriangulation, TheOutsideProgramIsUsedWhenInstalled) {
  QTemporaryDir dir;
  EXPECT_EQ(FindTriangleProgram(dir.path().toStdString()), "");
  const std::string program = FakeTriangle(dir, false);
  ASSERT_FALSE(program.empty());
  TGLBlock b;
  ReadEGMSymbol(b, {"EGM version 1 0", "gr2dobj polyline 1 4 0 0 5 0 5 5 0 5"}, {program});
  QFile args(dir.filePath("triangle.args"));
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll().trimmed(), "-pgBNEP 1.poly");
  const gl::TGLFreeForm* ff = nullptr;
  for (int i = 0; i < b.Count(); ++i)
    if (auto* f = dynamic_cast<const gl::TGLFreeForm*>(b.Children(i))) ff = f;
  ASSERT_NE(ff, nullptr);
  // Filling the square in process would give 12 indices, so 6 shows that the mesh came from the
  // script's single triangle.
  EXPECT_EQ(ff->MeshObjects.front()->FaceGroups.front()->VertexIndices.size(), 6u) << "the program's one triangle";
  EXPECT_EQ(QDir(dir.path()).entryList({"*.poly", "*.off"}).size(), 0) << "its files are not left beside it";
}

TEST(OutlineTriangulation, AProgramThatNeverEndsIsStoppedAndTheSymbolStillFilled) {
  QTemporaryDir dir;
  const std::string program = FakeTriangle(dir, true);
  TGLBlock b;
  // The hanging script never writes an .off answer, so a mesh found afterwards can only come from
  // the in-process triangulation.
  ReadEGMSymbol(b, {"EGM version 1 0", "gr2dobj polyline 1 4 0 0 5 0 5 5 0 5"}, {program});
  bool mesh = false;
  for (int i = 0; i < b.Count(); ++i) mesh |= dynamic_cast<const gl::TGLFreeForm*>(b.Children(i)) != nullptr;
  EXPECT_TRUE(mesh) << "filled in process after the time-out";
}

}  // namespace
}  // namespace kelmoria
