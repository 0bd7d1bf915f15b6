/*
 * Checks the way from the lines of a GEO mesh to a mesh child of a block. The single steps come
 * first, namely reading faces, merging vertices, dropping faces and orienting them, each on plain
 * face arrays with indices that start at 1. ReadGEOMesh is then run as a whole, where clean-up is
 * a switch and the axes are turned. Bad texts must raise a German message and leave a block that
 * already has a child unchanged.
 */
#include <gtest/gtest.h>

#include "GEOUtils.h"
#include "MyGLLinesEx.h"

namespace kelmoria {
namespace {

const gl::TGLFreeForm* MeshOf(const TGLBlock& b) {
  for (int i = 0; i < b.Count(); ++i)
    if (auto* f = dynamic_cast<const gl::TGLFreeForm*>(b.Children(i))) return f;
  return nullptr;
}

// Runs the reading and clean-up steps without a block, so the face lists themselves can be
// compared, including the order and winding of their indices.
TEST(GEOMesh, FacesAsTable) {
  struct Case {
    const char* why;
    std::vector<std::string> faceLines;
    bool cleanUp;
    TFaceArray faces;  // after ReadGEOFaces (and clean-up)
  } cases[] = {
      {"count 4 with a repeated last index", {"4 1 2 3 3"}, false, {{1, 2, 3, 3}}},
      {"negative indices count as their absolute value", {"3 -1 -2 -3"}, false, {{1, 2, 3}}},
      {"reversed duplicate without clean-up", {"3 1 2 3", "3 3 2 1"}, false, {{1, 2, 3}, {3, 2, 1}}},
      {"reversed duplicate with clean-up", {"3 1 2 3", "3 3 2 1"}, true, {{1, 2, 3}}},
      {"vertices 1 and 4 are one point: the face collapses", {"3 1 4 2", "3 1 2 3"}, true, {{1, 2, 3}}},
  };
  // vertex 4 lies where vertex 1 does
  const std::vector<std::string> head{"4 0", "0 0 0", "1 0 0", "0 1 0", "0 0 0"};
  for (const auto& c : cases) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), c.faceLines.begin(), c.faceLines.end());
    TFaceArray faces;
    ReadGEOFaces(lines, 5, 4 + static_cast<int>(c.faceLines.size()), faces);
    if (c.cleanUp) {
      // The order matters. Merging turns face 1 4 2 into 1 1 2, and only then can it be recognised
      // as degenerate; before merging, its three indices still differ. The points are listed in
      // the order of the vertex lines in head.
      MergeDuplicateVertices(faces, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
      RemoveDegenerateFaces(faces);
      RemoveDuplicateGEOFaces(faces);
    }
    EXPECT_EQ(faces, c.faces) << c.why;
  }
}

TEST(GEOMesh, ReadIntoABlock) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    bool cleanUp;
    std::size_t indices;  // of the mesh's triangles, 0: no mesh
  } cases[] = {
      {"a third number on the count line is ignored",
       {"4 2 1", "0 0 0", "1 0 0", "1 1 0", "0 1 0", "3 1 2 3", "3 1 3 4"}, false, 6},
      {"a quad is two triangles", {"4 1", "0 0 0", "1 0 0", "1 1 0", "0 1 0", "4 1 2 3 4"}, false, 6},
      {"a quad whose last index repeats is one", {"4 1", "0 0 0", "1 0 0", "1 1 0", "0 1 0", "4 1 2 3 3"}, false, 3},
      {"duplicates stay without clean-up", {"3 2", "0 0 0", "1 0 0", "0 1 0", "3 1 2 3", "3 3 2 1"}, false, 6},
      {"and go with it", {"3 2", "0 0 0", "1 0 0", "0 1 0", "3 1 2 3", "3 3 2 1"}, true, 3},
      {"zero vertices and faces add nothing", {"0 0"}, false, 0},
  };
  for (const auto& c : cases) {
    TGLBlock b;
    ReadGEOMesh(b, c.lines, c.cleanUp);
    auto* m = MeshOf(b);
    // With nothing to show, the block must stay without children of any kind; the row ends here
    // because there is no mesh to look into.
    if (c.indices == 0) {
      EXPECT_EQ(b.Count(), 0) << c.why;
      continue;
    }
    ASSERT_NE(m, nullptr) << c.why;
    // Three indices make a triangle, so 6 stands for a split quad or for two faces kept, and 3 for
    // a single triangle.
    EXPECT_EQ(m->MeshObjects.front()->FaceGroups.front()->VertexIndices.size(), c.indices) << c.why;
  }
}

TEST(GEOMesh, AxesAndAFaceOfFiveAsOutline) {
  // GEO (x, y, z) is the block's (x, -z, y): the pentagon in the GEO x-z
  // plane lies flat in the block's x-y plane.
  TGLBlock b;
  // The tip (1, 0, -2) becomes (1, 2, 0) in the block. The outline then spans 0 to 2 in x and in
  // y, and its centre gives the position 1 in y.
  ReadGEOMesh(b, {"5 1", "0 0 0", "2 0 0", "2 0 -1", "1 0 -2", "0 0 -1", "5 1 2 3 4 5"}, false);
  auto* m = MeshOf(b);
  ASSERT_NE(m, nullptr) << "the outline is tessellated";
  gl::TAffineVector lo, hi;
  ASSERT_TRUE(m->LocalBounds(lo, hi));
  EXPECT_FLOAT_EQ(hi[0] - lo[0], 2);
  EXPECT_FLOAT_EQ(hi[1] - lo[1], 2) << "GEO z became the block's -y";
  EXPECT_FLOAT_EQ(hi[2] - lo[2], 0);
  EXPECT_FLOAT_EQ(m->Position()[1], 1);
}

TEST(GEOMesh, OrientationFollowsTheLowestFace) {
  // Two separate groups: faces 0 and 1 share the edge 2-3, faces 2 and 3 the edge 5-7. Neighbours
  // agree when they run a shared edge in opposite directions. Face 2 closes 7->5 and face 3 closes
  // 5->7, so that group keeps its winding.
  TFaceArray faces{{1, 2, 3}, {2, 3, 4}, {5, 6, 7}, {7, 8, 5}};
  OrientFacesConsistently(faces);
  // the shared edge 2-3 runs 2->3 in face 0, so face 1 must run 3->2
  EXPECT_EQ(faces[1], (TFace{4, 3, 2}));
  EXPECT_EQ(faces[3], (TFace{7, 8, 5})) << "5-7 in face 2, 7...5 in face 3 already agree";
}

TEST(GEOMesh, BadTextsRaiseInGermanAndLeaveTheBlockAlone) {
  struct Case {
    const char* why;
    std::vector<std::string> lines;
    const char* message;
  } cases[] = {
      {"fewer vertex lines than counted", {"3 1", "0 0 0", "1 0 0"}, "Die GEO-Datei endet vor Zeile 4."},
      {"a face line missing", {"3 2", "0 0 0", "1 0 0", "0 1 0", "3 1 2 3"}, "Die GEO-Datei endet vor Zeile 6."},
      {"an index above v", {"3 1", "0 0 0", "1 0 0", "0 1 0", "3 1 2 4"},
       "Die Fläche in Zeile 5 der GEO-Datei nennt einen Punkt, den es nicht gibt."},
      {"index 0", {"3 1", "0 0 0", "1 0 0", "0 1 0", "3 0 1 2"},
       "Die Fläche in Zeile 5 der GEO-Datei nennt einen Punkt, den es nicht gibt."},
      {"two blanks give an empty token", {"3 1", "0 0 0", "1 0 0", "0 1 0", "3 1  2 3"}, "'' ist kein gültiger Integerwert"},
      {"NaN coordinate", {"3 1", "0 0 0", "nan 0 0", "0 1 0", "3 1 2 3"}, "'nan' ist kein gültiger Gleitkommawert"},
      {"letters as a count", {"drei 1"}, "'drei' ist kein gültiger Integerwert"},
      {"fewer indices than the face counts", {"3 1", "0 0 0", "1 0 0", "0 1 0", "4 1 2 3"},
       "Die Fläche in Zeile 5 der GEO-Datei hat zu wenige Punkte."},
      {"a count of two billion vertices", {"2000000000 1", "0 0 0"}, "Die GEO-Datei endet vor Zeile 3."},
  };
  for (const auto& c : cases) {
    TGLBlock b;
    // A child added beforehand makes the final count of 1 show both that nothing was added and
    // that nothing was removed.
    b.AddNewChild<TGLLinesEx>();
    try {
      ReadGEOMesh(b, c.lines, true);
      ADD_FAILURE() << c.why << ": no exception";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.why;
    }
    EXPECT_EQ(b.Count(), 1) << c.why;
  }
}

}  // namespace
}  // namespace kelmoria
