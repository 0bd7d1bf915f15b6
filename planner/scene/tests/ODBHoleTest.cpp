// Plates with a hole: the fit rules and what the rings and faces become.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "GLBlockPool.h"
#include "MyGLLinesEx.h"
#include "ODBHole.h"

namespace kelmoria {
namespace {

using namespace gl;

// For a circle the X size is the radius and the Z size is not used, so the cases pass 0 there.
// Offsets keep their defaults, and Hole.Closed is not set here because building the rings and
// faces settles it.
TODBHole Hole(const std::string& ObjectShape, float OX, float OZ, float OH, bool Closed, const std::string& HoleShape, float HX,
              float HZ, float HH) {
  TODBHole h;
  h.Object.Shape = ObjectShape, h.Object.SizeX = OX, h.Object.SizeZ = OZ, h.Object.Height = OH, h.Object.Closed = Closed;
  h.Hole.Shape = HoleShape, h.Hole.SizeX = HX, h.Hole.SizeZ = HZ, h.Hole.Height = HH;
  return h;
}

// Turns the outcome of Validate into text that a table can hold: an empty string means accepted,
// otherwise it is the message. An exception of another type passes through and fails the test.
std::string Refusal(const TODBHole& H) {
  try {
    H.Validate();
    return "";
  } catch (const std::runtime_error& e) {
    return e.what();
  }
}

TEST(ODBHole, FitRules) {
  struct Case {
    TODBHole hole;
    const char* message;
  };
  // Equality is judged by shape: a rectangle may fill a rectangle exactly, but a hole that touches
  // a round outline is refused. A 0.8 by 0.6 rectangle has the diagonal 1, equal to the diameter
  // of a circle of radius 0.5. A zero size counts as negative scaling wherever the shape uses it.
  const Case cases[] = {
      {Hole("R", 1.2f, 0.8f, 0.025f, true, "C", 0.03f, 0, 0.025f), ""},
      {Hole("R", 1.2f, 0.8f, 0.025f, true, "C", 0.4f, 0, 0.025f), "Das Loch ist größer als das Objekt"},  // radius = half the depth
      {Hole("R", 1, 1, 0.02f, true, "R", 1, 1, 0.02f), ""},                                             // exactly as large
      {Hole("R", 1, 1, 0.02f, true, "R", 1.01f, 1, 0.02f), "Das Loch ist größer als das Objekt"},
      {Hole("C", 0.5f, 0, 0.02f, true, "R", 0.6f, 0.6f, 0.02f), ""},  // diagonal 0.85 < diameter 1
      {Hole("C", 0.5f, 0, 0.02f, true, "R", 0.8f, 0.6f, 0.02f), "Das Loch ist größer als das Objekt"},  // diagonal = diameter
      {Hole("C", 0.5f, 0, 0.02f, true, "C", 0.5f, 0, 0.02f), "Das Loch ist größer als das Objekt"},
      {Hole("C", 0.5f, 0, 0.02f, true, "C", 0.1f, 0, 0.03f), "Das Loch ist tiefer als das Objekt"},
      {Hole("X", 1, 1, 0.02f, true, "C", 0.1f, 0, 0.02f), "'X' ist keine gültige Form für das Objekt"},
      {Hole("R", 1, 1, 0.02f, true, "Q", 0.1f, 0, 0.02f), "'Q' ist keine gültige Form für das Loch"},
      {Hole("R", 1, 0, 0.02f, true, "C", 0.1f, 0, 0.02f), "Das Objekt hat mindestens eine negative Skalierung"},
      {Hole("C", 1, 0, 0.02f, true, "C", -0.1f, 0, 0.02f), "Das Loch hat mindestens eine negative Skalierung"},
      {Hole("C", 1, 0, 0.02f, true, "R", 0.1f, 0, 0.02f), "Das Loch hat mindestens eine negative Skalierung"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.hole), c.message) << c.message;
}

TEST(ODBHole, RingsAndFaces) {
  struct Case {
    TODBHole hole;
    std::size_t vertices;
    bool capped;
    std::size_t triangles;
    const char* why;
  };
  // Bottom ring faces (2 per point, or 4 + 1 per corner), hole wall (2 per
  // point), caps (one per ring point), top as the bottom or a cap.
  const Case cases[] = {
      {Hole("R", 1.2f, 0.8f, 0.025f, true, "C", 0.03f, 0, 0.025f), 4 + 12 + 12 + 4, false, 16 + 24 + 16, "a round hole through"},
      {Hole("R", 1.2f, 0.8f, 0.025f, true, "C", 0.03f, 0, 0.01f), 4 + 12 + 12 + 4, true, 16 + 24 + 12 + 4, "a blind hole"},
      {Hole("R", 1, 1, 0.02f, true, "R", 0.2f, 0.2f, 0.02f), 4 + 4 + 4 + 4, false, 8 + 8 + 8, "rectangle in rectangle"},
      {Hole("C", 0.5f, 0, 0.02f, true, "R", 0.2f, 0.2f, 0.02f), 12 + 4 + 4 + 12, false, 16 + 8 + 16, "rectangle in circle"},
      {Hole("C", 0.5f, 0, 0.02f, false, "C", 0.1f, 0, 0.02f), 12 + 12 + 12, true, 24 + 24 + 12, "an open plate caps its hole"},
  };
  // Taken by value because the build calls change the plate and the table is const.
  for (auto c : cases) {
    c.hole.BuildRings();
    // The indices refer to points that BuildRings has laid down, so the rings come first.
    c.hole.BuildIndices();
    EXPECT_EQ(c.hole.Vertices.size(), c.vertices) << c.why;
    EXPECT_EQ(c.hole.Hole.Closed, c.capped) << c.why;
    EXPECT_EQ(c.hole.Indices.size(), 3 * c.triangles) << c.why;
    // The cast turns a negative index into a huge number, so one comparison catches both ends of
    // the range.
    for (int i : c.hole.Indices) EXPECT_LT(static_cast<std::size_t>(i), c.hole.Vertices.size()) << c.why;
  }
}

TEST(ODBHole, TheMeshIsCentredWithItsOutline) {
  TODBHole h = Hole("R", 1.2f, 0.8f, 0.025f, true, "C", 0.03f, 0, 0.025f);
  h.Hole.OffsetX = 0.3f;
  h.BuildRings();
  h.BuildIndices();
  TGLBlockPool pool;
  TGLBlock* b = pool.AddBlock("hole", "1");
  // The mesh is added to the block first and its outline second, the order in which the children
  // are read below.
  BuildOutlineMesh(h.Vertices, h.Indices, {}, *b);
  ASSERT_EQ(b->Count(), 2);
  auto* ff = dynamic_cast<TGLFreeForm*>(b->Children(0));
  auto* outline = dynamic_cast<TGLLinesEx*>(b->Children(1));
  ASSERT_TRUE(ff && outline);
  // The origin lies at half the height, 0.025 / 2 = 0.0125. The outline needs the same position,
  // or its lines would lie beside the edges of the mesh.
  EXPECT_NEAR(ff->Position()[1], 0.0125f, 1e-6f);
  EXPECT_EQ(outline->Position(), ff->Position());
  EXPECT_GE(outline->Nodes.size(), 2u);
  EXPECT_FALSE(ff->UseMeshMaterials);
}

}  // namespace
}  // namespace kelmoria
