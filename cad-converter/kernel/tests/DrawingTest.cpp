/*
 * Draws small dumps into a scene that records its calls, then checks the operations, layers,
 * matrices and values it received. Most tests go through a fixture that reads, resolves and draws
 * in its constructor; the cycle, depth and missing-block tests drive the handler themselves,
 * because there a step is expected to throw. Points are row vectors in these matrices: the
 * translation sits in the fourth row, and an inner matrix is applied before the outer one. Stored
 * coordinates are (x, z, -y) of the drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "RecordingScene.h"
#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;
using kelmoria::cadkern::testing::TRecordingScene;
using kelmoria::cadkern::testing::Transform;

constexpr float kPi = std::numbers::pi_v<float>;

// Takes the rows in reading order. The row index is not checked, so a list must not hold more than
// four.
TMatrix4f Rows(std::initializer_list<std::array<float, 4>> rows) {
  TMatrix4f m;
  int i = 0;
  for (const auto& r : rows) {
    for (int j = 0; j < 4; ++j) m.m[i][j] = r[j];
    ++i;
  }
  return m;
}

// The tolerance is needed because float sines and cosines of angles such as 1.5707963 miss 0 and 1
// slightly. EXPECT rather than ASSERT lets one run show every element that differs.
void ExpectMatrixNear(const TMatrix4f& actual, const TMatrix4f& expected, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-5f) << what << " [" << i << "][" << j << "]";
}

struct Drawn {
  TCacheHandler handler;
  TRecordingScene scene;
  std::vector<std::string> messages;
  explicit Drawn(const std::string& dump, const std::vector<std::string>* layers = nullptr) {
    handler.ErrorProtocolEvent = [this](const std::string& m) { messages.push_back(m); };
    handler.ReadLisp(TCacheHandler::SplitLines(dump));
    handler.GetMissingBlocks();
    // A null pointer means no layer filter, whereas an empty list is a filter that lets nothing
    // through.
    if (layers)
      handler.Draw("*Model_Space", scene, *layers);
    else
      handler.Draw("*Model_Space", scene);
  }
};

TEST(DrawingTest, CircleMatrixAndUnitFigure) {
  Drawn d("0\nCIRCLE,C,10,20,0,5,0,0,1\n");
  ASSERT_EQ(d.scene.Ops(), std::vector<std::string>{"Circle"});
  const auto& c = d.scene.Calls[0];
  EXPECT_EQ(c.Layer, "C");
  // The unit circle lies in the scene's x-z plane, so the radius scales x and z and leaves y at 1.
  // The centre (10, 20, 0) becomes (10, 0, -20).
  ExpectMatrixNear(c.Mat, Rows({{5, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 5, 0}, {10, 0, -20, 1}}), "circle");
  // Angle 0 of the unit figure is (0, 0, -1); scaled by 5 and moved by -20 it lands at z = -25.
  const auto p = Transform(c.Mat, std::sin(0.0f), 0, -std::cos(0.0f));
  EXPECT_NEAR(p[0], 10, 1e-5);
  EXPECT_NEAR(p[1], 0, 1e-5);
  EXPECT_NEAR(p[2], -25, 1e-5);
}

TEST(DrawingTest, ArcAnglesFollowTheBaseAngleOfTheNormal) {
  struct Case {
    const char* normal;  // drawing normal
    float base;
  };
  const Case cases[] = {
      {"0,0,1", kPi / 2},
      {"-1,0,0", kPi},  // stored x -1, stored z 0
      {"1,0,0", 0},
      {"1,-1,0", kPi / 2 * 0.4f},  // stored (1, 0, 1)
  };
  for (const auto& c : cases) {
    Drawn d(std::string("0\nARC,A,1,2,0,3,0,1.5,1.5,") + c.normal + "\n");
    ASSERT_EQ(d.scene.Ops(), std::vector<std::string>{"Arc"}) << c.normal;
    // Scene angles run against the drawing's, so the arc's end yields the first value and its
    // start the second. With base π/2, the drawing's 0 to 1.5 becomes about 0.071 to 1.571, still
    // in rising order.
    EXPECT_NEAR(d.scene.Calls[0].Values[0], c.base - 1.5f, 1e-5) << c.normal;
    EXPECT_NEAR(d.scene.Calls[0].Values[1], c.base - 0.0f, 1e-5) << c.normal;
  }
  // normal +Z: 0..pi/2 from the drawing's +Y clockwise to +X
  Drawn d("0\nARC,A,0,0,0,2,0,1.5707963,1.5707963,0,0,1\n");
  const auto& arc = d.scene.Calls[0];
  EXPECT_NEAR(arc.Values[0], 0, 1e-5);
  EXPECT_NEAR(arc.Values[1], kPi / 2, 1e-5);
  ExpectMatrixNear(arc.Mat, Rows({{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}), "arc");
  const auto start = Transform(arc.Mat, std::sin(arc.Values[0]), 0, -std::cos(arc.Values[0]));
  const auto end = Transform(arc.Mat, std::sin(arc.Values[1]), 0, -std::cos(arc.Values[1]));
  EXPECT_NEAR(start[2], -2, 1e-5);  // scene -z is drawing +Y
  EXPECT_NEAR(end[0], 2, 1e-5);
}

TEST(DrawingTest, EllipseBasisAndAngles) {
  Drawn d("0\nELLIPSE,E,1,2,3,0,0,1,1,0,0,4,2,0.5,2\n");
  ASSERT_EQ(d.scene.Ops(), std::vector<std::string>{"Ellipse"});
  const auto& e = d.scene.Calls[0];
  // The base angle is π here. For a drawing angle a the unit point at π - a is (sin a, 0, cos a),
  // which the matrix below takes to x = 1 + 4 cos a and z = -2 - 2 sin a, that is drawing y = 2 +
  // 2 sin a.
  EXPECT_NEAR(e.Values[0], kPi - 2, 1e-5);
  EXPECT_NEAR(e.Values[1], kPi - 0.5f, 1e-5);
  ExpectMatrixNear(e.Mat, Rows({{0, 0, -2, 0}, {0, 1, 0, 0}, {4, 0, 0, 0}, {1, 3, -2, 1}}), "ellipse");
}

TEST(DrawingTest, BlockReferenceMatrices) {
  // Appended to each model line: the first "end of" closes the model so that block B can follow
  // the reference to it.
  const std::string block = "end of\nh,B\nLINE,0,1,0,0,2,0,0,1\nend of\n";
  struct Case {
    const char* insert;  // position, scale, rotation, normal
    TMatrix4f expected;
  };
  // The scale 2, 3, 4 stands on the diagonal as 2, 4, 3, because the drawing's z is the scene's y.
  // Only the position changes sign: its y of 20 becomes z = -20.
  const Case cases[] = {
      {"0,0,0,2,3,4,0,0,0,1", Rows({{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}})},
      {"10,20,30,1,1,1,0,0,0,1", Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 30, -20, 1}})},
      // a quarter turn takes the drawing's +X to its +Y, that is scene -z
      {"0,0,0,1,1,1,1.5707963,0,0,1", Rows({{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}})},
  };
  for (const auto& c : cases) {
    Drawn d(std::string("0\nINSERT,0,B,") + c.insert + "\n" + block);
    ASSERT_EQ(d.scene.Ops(), std::vector<std::string>{"Line"}) << c.insert;
    const auto& line = d.scene.Calls[0];
    ExpectMatrixNear(line.Mat, c.expected, c.insert);
    // The line's own points stay in block coordinates and the matrix alone carries the placement.
    // -0.0f compares equal to 0, so the sign of zero is not checked.
    EXPECT_EQ(line.Values, (std::vector<float>{1, 0, -0.0f, 2, 0, -0.0f}));  // untransformed, scene frame
  }
}

TEST(DrawingTest, NestedReferencesMultiplyInnerFirst) {
  Drawn d(
      "0\nINSERT,0,Outer,100,0,0,2,2,2,0,0,0,1\nend of\n"
      "h,Outer\nINSERT,0,Inner,1,0,0,1,1,1,0,0,0,1\nend of\n"
      "h,Inner\nLINE,0,0,0,0,1,0,0,1\nend of\n");
  ASSERT_EQ(d.scene.Ops(), std::vector<std::string>{"Line"});
  // inner translation 1 is scaled by the outer 2, then moved by 100
  const auto p = Transform(d.scene.Calls[0].Mat, 0, 0, 0);
  // Applying the outer matrix first would give 0 * 2 + 100 + 1 = 101 instead.
  EXPECT_NEAR(p[0], 102, 1e-4);
}

TEST(DrawingTest, PolylineInsideABlockFollowsThePosition) {
  Drawn d("0\nINSERT,0,B,10,20,0,1,1,1,0,0,0,1\nend of\nh,B\nLWPOLYLINE,P,0,0,1\n0,0,0\n1,0,0\n1,1,0\nend of\n");
  // Three vertices give two separate Line calls, without a closing segment.
  ASSERT_EQ(d.scene.Ops(), (std::vector<std::string>{"Line", "Line"}));
  for (const auto& c : d.scene.Calls) {
    ExpectMatrixNear(c.Mat, Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 0, -20, 1}}), "segment");
    EXPECT_EQ(c.Layer, "P");
  }
}

TEST(DrawingTest, TextFaceMeshAndPoint) {
  Drawn d(
      "0\n"
      "TEXT,T,5,6,0,\"Hallo\",2.5,0.3,0.9,0,0,1\n"
      "3DFACE,F,0,0,0,1,0,0,1,1,0,0,1,0\n"
      "POLYLINE,M,64,0,0,1\n0,0,0\n1,0,0\n1,1,0\nFACES\n0,0,0,1,2,3,0\n"
      "POINT,P,1,2,3\n");
  ASSERT_EQ(d.scene.Ops(), (std::vector<std::string>{"Text", "Face", "Faces"}));  // no point
  const auto& t = d.scene.Calls[0];
  EXPECT_EQ(t.Text, "Hallo");
  // The rotation is handed over as a value with its sign turned, not worked into the matrix, which
  // therefore holds the position alone.
  EXPECT_EQ(t.Values, (std::vector<float>{2.5f, 0.9f, -0.3f}));
  ExpectMatrixNear(t.Mat, Rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, -6, 1}}), "text");

  const auto& f = d.scene.Calls[1];
  // Four corners of four floats each, the fourth always 1, so a corner can be multiplied by a 4x4
  // matrix directly.
  EXPECT_EQ(f.Values, (std::vector<float>{0, 0, -0.0f, 1, 1, 0, -0.0f, 1, 1, 0, -1, 1, 0, 0, -1, 1}));
  EXPECT_EQ(f.Mat, TMatrix4f::Identity());

  const auto& m = d.scene.Calls[2];
  EXPECT_EQ(m.Vertices.size(), 3u);
  // Corner numbers still count from 1 when they reach the scene, and the dump's 0 for a missing
  // fourth corner has been replaced by the third.
  EXPECT_EQ(m.Faces, (TPolyFaceData{{1, 2, 3, 3}}));
  EXPECT_EQ(m.Layer, "M");
}

TEST(DrawingTest, LayerFilterOnReferencesPolylinesAndEntities) {
  const std::string dump =
      "0\n"
      "INSERT,Furniture,B,0,0,0,1,1,1,0,0,0,1\n"
      "LWPOLYLINE,Walls,0,0,1\n0,0,0\n1,0,0\n"
      "LINE,Doors,0,0,0,1,1,1,1\n"
      "end of\n"
      "h,B\nLINE,Hidden,0,0,0,1,0,0,1\nCIRCLE,Other,0,0,0,1,0,0,1\nend of\n";
  struct Case {
    std::vector<std::string> layers;
    std::vector<std::string> drawn;  // layers of the calls
  };
  // The filter applies to the layer of the model's own entities. Once the reference on Furniture
  // passes, its whole content is drawn; asking for Hidden and Other draws nothing, since no entity
  // of the model lies on them. Names match regardless of case.
  const Case cases[] = {
      {{"Furniture"}, {"Hidden", "Other"}},  // the block's own layers do not matter
      {{"walls", "DOORS"}, {"Walls", "Doors"}},
      {{"Hidden", "Other"}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Drawn d(dump, &c.layers);
    std::vector<std::string> drawn;
    for (const auto& call : d.scene.Calls) drawn.push_back(call.Layer);
    EXPECT_EQ(drawn, c.drawn);
  }
}

TEST(DrawingTest, CyclicReferencesFailWithAClearError) {
  struct Case {
    const char* dump;
    const char* block;
    const char* message;
  };
  // Three shapes of cycle: a block holding itself, two blocks holding each other, and the model
  // inserting itself. In the last, the message carries the model's stored name instead of the
  // *Model_Space it was asked for by.
  const Case cases[] = {
      {"0\nINSERT,0,A,0,0,0,1,1,1,0,0,0,1\nend of\nh,A\nINSERT,0,A,0,0,0,1,1,1,0,0,0,1\nend of\n", "*Model_Space",
       "Zyklischer Blockverweis: Block A enthält sich selbst"},
      {"0\nend of\nh,A\nLINE,0,0,0,0,1,0,0,1\nINSERT,0,B,0,0,0,1,1,1,0,0,0,1\nend of\n"
       "h,B\nINSERT,0,A,0,0,0,1,1,1,0,0,0,1\nend of\n",
       "A", "Zyklischer Blockverweis: Block A enthält sich selbst"},
      {"0\nINSERT,0,*Model_Space,0,0,0,1,1,1,0,0,0,1\n", "*Model_Space",
       "Zyklischer Blockverweis: Block Parent{69E1A2CB-B26A-48E7-8C63-A7A95436C2D9} enthält sich selbst"},
  };
  for (const auto& c : cases) {
    TCacheHandler h;
    h.ReadLisp(TCacheHandler::SplitLines(c.dump));
    // Resolving accepts cyclic references; the error arises only when the blocks are walked.
    h.GetMissingBlocks();
    TRecordingScene scene;
    try {
      h.Draw(c.block, scene);
      ADD_FAILURE() << "cycle drawn: " << c.dump;
    } catch (const EBlockCycle& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The text exports follow references as well, so each needs the same protection against
    // endless recursion.
    EXPECT_THROW(h.GetEGMSBlock(c.block), EBlockCycle);
    EXPECT_THROW(h.GetGEOBlock(c.block), EBlockCycle);
    EXPECT_THROW(h.GetInfoBlock(c.block), EBlockCycle);
  }
}

TEST(DrawingTest, DeepButAcyclicNestingStopsAtTheLimit) {
  std::string dump = "0\nINSERT,0,B0,0,0,0,1,1,1,0,0,0,1\nend of\n";
  // Each block holds only a reference to the next, and the last is empty. Ten levels beyond the
  // limit make the walk from the model fail with the cycle exception although no block repeats.
  const int depth = static_cast<int>(TVisitGuard::kMaxDepth) + 10;
  for (int i = 0; i < depth; ++i)
    dump += "h,B" + std::to_string(i) + "\nINSERT,0,B" + std::to_string(i + 1) + ",0,0,0,1,1,1,0,0,0,1\nend of\n";
  dump += "h,B" + std::to_string(depth) + "\nend of\n";
  TCacheHandler h;
  h.ReadLisp(TCacheHandler::SplitLines(dump));
  h.GetMissingBlocks();
  TRecordingScene scene;
  EXPECT_THROW(h.Draw("*Model_Space", scene), EBlockCycle);
  // Depth counts from the block where drawing starts: entered 200 references before its end, the
  // same chain draws without an error.
  EXPECT_NO_THROW(h.Draw("B" + std::to_string(depth - 200), scene));
}

TEST(DrawingTest, MissingAndUnresolvedBlocksAreReported) {
  TCacheHandler h;
  std::vector<std::string> messages;
  h.ErrorProtocolEvent = [&](const std::string& m) { messages.push_back(m); };
  h.ReadLisp(TCacheHandler::SplitLines("0\nINSERT,0,Nowhere,0,0,0,1,1,1,0,0,0,1\nLINE,0,0,0,0,1,0,0,1\n"));
  // The exception leaves the handler usable: the draw below reports and skips the unresolved
  // reference, then goes on to the line after it.
  EXPECT_THROW(h.GetMissingBlocks(), std::runtime_error);
  TRecordingScene scene;
  h.Draw("*Model_Space", scene);
  h.Draw("Unknown", scene);
  EXPECT_EQ(scene.Ops(), std::vector<std::string>{"Line"});
  // Exactly two messages, both from drawing: GetMissingBlocks throws its error without also
  // sending it to the event.
  EXPECT_EQ(messages, (std::vector<std::string>{"Block Nowhere nicht zugewiesen", "Block Unknown nicht gefunden"}));
}

}  // namespace
