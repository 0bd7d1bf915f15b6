// Block geometry of the older text files: reading polyfaces, the edge
// codes, welding, centring, and sections that must be refused.
#include <gtest/gtest.h>

#include "GLBlockPool.h"
#include "LegacyBlockReader.h"
#include "LegacyTestFiles.h"
#include "MyGLLinesEx.h"

namespace kelmoria {
namespace {

using namespace gl;
using namespace legacytest;

// Corners in file units, going round the square. 1000 units make one metre, so each side is 1 m
// long.
const std::vector<std::array<int, 3>> Quad = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};

// Takes one block from text lines to a finished block: read, add to the pool, add a mesh, build.
// Both pointers stay null when the reader refuses the lines, so the two counts may be asked for
// only after a Build that got past reading.
struct Built {
  TGLBlockPool pool;
  TGLBlock* block = nullptr;
  TGLFreeForm* ff = nullptr;
  bool Build(const TLines& Lines) {
    ToBlockReader r;
    if (!r.Read(Lines)) return false;
    block = pool.AddBlock(r.BlockName, r.BlockVersion);
    block->IsInsert = r.IsInsert;
    ff = block->AddNewChild<TGLFreeForm>();
    // The reader keeps what Read took in, so the geometry must be built by the same reader object.
    return r.BuildBlock(*block, *ff);
  }
  // Counts the first line set in segments mode, where two indices make one segment. Outlines in
  // other modes are passed over, and a block without such a set gives 0.
  int Segments() const {
    for (int i = 0; i < block->Count(); ++i)
      if (auto* l = dynamic_cast<TGLLinesEx*>(block->Children(i)); l && l->SplineMode == TLineSplineMode::lsmSegments)
        return static_cast<int>(l->NodeIndices.size() / 2);
    return 0;
  }
  std::size_t Triangles() const {
    // Only the first mesh and its first face group are counted. at() throws if the build left no
    // mesh at all, while a mesh without groups counts as 0.
    const auto& m = *ff->MeshObjects.at(0);
    return m.FaceGroups.empty() ? 0 : m.FaceGroups[0]->VertexIndices.size() / 3;
  }
};

TEST(LegacyBlockReader, EdgeCodesOfQuadsAndTriangles) {
  struct Case {
    const char* face;
    int segments;
    std::size_t triangles;
    const char* why;
  };
  // A face line holds the corner count, the corner indices, one more value, the number of edge
  // values and then these values. "4 0 1 2 3 0 1 30" is thus a quad with the single edge code 30.
  // A filled quad gives 4 triangles, two halves on two sides, and a triangle gives 2.
  const Case cases[] = {
      {"4 0 1 2 3 0 1 0", 4, 4, "code 0 shows every edge; both sides of both halves"},
      {"4 0 1 2 3 0 1 30", 4, 4, "30 adds the four edges once, the cascade nothing more"},
      {"4 0 1 2 3 0 1 31", 0, 4, "31 hides every edge"},
      {"4 0 1 2 3 0 1 16", 3, 4, "16 hides the edge 4-1"},
      {"4 0 1 2 3 0 1 33", 0, 0, "'!' leaves no trace"},
      {"4 0 1 2 3 0 1 65", 0, 0, "'A' leaves no trace"},
      {"3 0 1 2 0 1 0", 3, 2, "a triangle with all edges"},
      {"3 0 1 2 0 1 8", 2, 2, "8 hides the edge 1-3"},
      {"2 0 1 0 0", 1, 0, "two corners: one segment"},
  };
  for (const auto& c : cases) {
    // Each case gets a pool of its own, since all of them use the same block name.
    Built b;
    ASSERT_TRUE(b.Build(PoolBlock("B", PolyFace(Quad, {c.face})))) << c.why;
    EXPECT_EQ(b.Segments(), c.segments) << c.why;
    EXPECT_EQ(b.Triangles(), c.triangles) << c.why;
  }
}

TEST(LegacyBlockReader, PointsTurnToMetresWithYUp) {
  ToPolyFace f;
  // With a count of 6 the highest index allowed is 5. The other five points may be missing from
  // the section.
  ASSERT_TRUE(f.Read({"face_punkt_zahl=6", "face_punkte data_begin", "5=1000 2000 3000", "face_punkte data_end"}));
  // Besides the division by 1000, the second and third coordinates change places: 2000 becomes z =
  // 2 and 3000 becomes y = 3.
  EXPECT_EQ(f.Points[5], (TAffineVector{1, 3, 2}));
}

TEST(LegacyBlockReader, AWeldedTriangleKeepsItsEdges) {
  Built b;
  // Corners 0 and 1 lie on the same spot. Welded together they leave two distinct points, too few
  // for a triangle but enough for an edge.
  ASSERT_TRUE(b.Build(PoolBlock("B", PolyFace({{0, 0, 0}, {0, 0, 0}, {1000, 0, 0}}, {"3 0 1 2 0 1 0"}))));
  EXPECT_EQ(b.Triangles(), 0u);
  EXPECT_GT(b.Segments(), 0);
}

TEST(LegacyBlockReader, PolygonsCloseOnce) {
  const std::vector<std::array<int, 3>> hexagon = {{0, 0, 0}, {1000, 0, 0}, {2000, 500, 0}, {1000, 1000, 0}, {0, 1000, 0}, {-500, 500, 0}};
  // Both lines name six corners. The first ends on corner 0 again and gives 5 nodes, one fewer
  // than its entries; the second has six different corners and gives 7, one more to close the
  // outline.
  for (const auto& [face, nodes] : std::vector<std::pair<std::string, std::size_t>>{{"6 0 1 2 3 4 0 0 1 0", 5}, {"6 0 1 2 3 4 5 0 1 0", 7}}) {
    Built b;
    ASSERT_TRUE(b.Build(PoolBlock("B", PolyFace(hexagon, {face}))));
    const TGLLinesEx* outline = nullptr;
    for (int i = 0; i < b.block->Count(); ++i)
      if (auto* l = dynamic_cast<TGLLinesEx*>(b.block->Children(i)); l && l->SplineMode == TLineSplineMode::lsmLines) outline = l;
    ASSERT_TRUE(outline) << face;
    EXPECT_EQ(outline->Nodes.size(), nodes) << face;
    EXPECT_GT(b.Triangles(), 0u) << "filled on both sides: " << face;
  }
}

TEST(LegacyBlockReader, InsertsAreMarked) {
  Built b;
  TLines body = SquareFace();
  // The begin line alone marks the block; no content and no end line are needed.
  body.push_back("geometry.inserts data_begin");
  ASSERT_TRUE(b.Build(PoolBlock("B", body)));
  EXPECT_TRUE(b.block->IsInsert);
}

TEST(LegacyBlockReader, OneCentreForAllPolyfaces) {
  // A mesh centred at (2, 0, 1): its vertices move by (-2, 0, -1).
  Built one;
  // In metres the corners span x from 1.5 to 2.5 and z from 0.5 to 1.5. The centre is the middle
  // of that span, (2, 0, 1), not the mean of the three corners, whose x would be about 2.17.
  ASSERT_TRUE(one.Build(PoolBlock("B", PolyFace({{1500, 500, 0}, {2500, 500, 0}, {2500, 1500, 0}}, {"3 0 1 2 0 1 0"}))));
  EXPECT_EQ(one.ff->Position(), (TAffineVector{2, 0, 1}));
  // Two polyfaces far apart: each keeps where it was in the block.
  TLines body = SquareFace(0);
  Append(body, SquareFace(4000));
  Built two;
  ASSERT_TRUE(two.Build(PoolBlock("B", body)));
  ASSERT_EQ(two.ff->MeshObjects.size(), 2u);
  // The squares cover x from 0 to 1 and from 4 to 5, so their common centre is at 2.5.
  EXPECT_EQ(two.ff->Position(), (TAffineVector{2.5f, 0, 0.5f}));
  float minX = 1e9f, maxX = -1e9f;
  // Adding the position back gives the place in the block. Had each square been centred for
  // itself, both would lie between 2 and 3 instead of reaching from 0 to 5.
  for (const auto& m : two.ff->MeshObjects)
    for (const auto& v : m->Vertices) minX = std::min(minX, v[0] + two.ff->Position()[0]), maxX = std::max(maxX, v[0] + two.ff->Position()[0]);
  EXPECT_FLOAT_EQ(minX, 0);
  EXPECT_FLOAT_EQ(maxX, 5);
}

TEST(LegacyBlockReader, RefusedSections) {
  struct Case {
    TLines lines;
    const char* why;
  };
  // Without the spaces this is the valid quad used above, so only the length of the line can make
  // the reader refuse it.
  TLines longLine = PolyFace(Quad, {"4 0 1 2 3 0 1 0" + std::string(5000, ' ')});
  const Case cases[] = {
      {{"face_punkte data_begin", "0=1 2 3", "face_punkte data_end", "face_punkt_zahl=1"}, "points before their count"},
      {{"face_punkt_zahl=-1"}, "a negative count"},
      {{"face_punkt_zahl=999999"}, "more points than 16-bit indices reach"},
      {{"face_punkt_zahl=2", "face_punkte data_begin", "2=1 2 3", "face_punkte data_end"}, "a point index beyond the count"},
      {{"face_punkt_zahl=2", "face_punkte data_begin", "kein vektor", "face_punkte data_end"}, "a point line without ="},
      {{"face_punkt_zahl=2", "face_punkte data_begin", "0=1 2 3"}, "a section without end line"},
      {{"face_punkt_zahl=2", "face_normal_zahl=3", "face_normale data_begin", "2=0 0 1", "face_normale data_end"},
       "a normal index not below the point count"},
      {PolyFace(Quad, {"4 0 1 2 4 0 1 0"}), "a face index not below the point count"},
      {PolyFace(Quad, {"4 0 1 2 -1 0 1 0"}), "a negative face index"},
      {PolyFace(Quad, {"4 0 1 2 3 0 1 0", "3 0 1 2 0 1 0"}, -1, 1), "more face lines than declared"},
      {PolyFace(Quad, {"4 0 1 2"}), "a face shorter than its corner count"},
      {PolyFace(Quad, {"4 0 1 2 3 0 2 0"}), "fewer edge values than declared"},
      {PolyFace(Quad, {"4 0 1 2 3 0 0"}), "a quad without its edge code"},
      {longLine, "a face line longer than the old planner wrote"},
  };
  for (const auto& c : cases) {
    ToPolyFace f;
    const bool polyface = !c.lines.empty() && c.lines.front() == "polyface data_begin";
    // The cases come in two forms, bare section lines and whole polyfaces with a begin and an end
    // line. ToPolyFace reads only what lies between the two, so they are cut off here, while the
    // block reader below gets them whole.
    const TLines body = polyface ? TLines(c.lines.begin() + 1, c.lines.end() - 1) : c.lines;
    EXPECT_FALSE(f.Read(body)) << c.why;
    if (polyface) {
      ToBlockReader r;
      // One bad face is enough to refuse the whole block.
      EXPECT_FALSE(r.Read(PoolBlock("B", c.lines))) << "the block with " << c.why;
    }
  }
}

TEST(LegacyBlockReader, ThePoolSkipsBadBlocksAndKeepsItsOwn) {
  TGLBlockPool pool;
  TGLBlock* own = pool.AddBlock("A", "1");
  // Starting at -1 shows whether the loader sets the count at all.
  int skipped = -1;
  ASSERT_TRUE(LoadLegacyBlockPool(
      pool, Pool({PoolBlock("A", SquareFace()), PoolBlock("B", PolyFace(Quad, {"4 0 1 2 9 0 1 0"})), PoolBlock("C", SquareFace())}), &skipped));
  // Only B counts as skipped. A is not counted, although the file's version of it is not used.
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(pool.FindBlock("A", "1"), own) << "a block of that name and version stays as it is";
  // The pool's own block was empty and stays so: nothing of the file's geometry is merged into it.
  EXPECT_EQ(own->Count(), 0);
  EXPECT_FALSE(pool.FindBlock("B", "1"));
  // A bad block does not end the loading, so C behind it still arrives.
  ASSERT_TRUE(pool.FindBlock("C", "1"));
  // A bad block is skipped quietly, but these lines raise an exception instead of returning false.
  EXPECT_THROW(LoadLegacyBlockPool(pool, {"Kelmoria d"}), std::exception);
}

}  // namespace
}  // namespace kelmoria
