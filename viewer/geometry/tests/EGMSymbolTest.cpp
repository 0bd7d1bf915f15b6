/*
 * Checks how ReadEGMSymbol turns the lines of a symbol into children and snap points of a block.
 * Text puts a valid two-line header before the elements under test, the reader fills a fresh
 * TGLBlock, and LinesOf, MeshOf and Segments look up what it added. Most tests walk a table whose
 * "why" text names the failing row. The step counts of round shapes are tested directly, without a
 * block. Failing texts must raise an exact German message and leave the block empty.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EGMSUtils.h"
#include "MyGLLinesEx.h"

namespace kelmoria {
namespace {

std::vector<std::string> Text(std::initializer_list<const char*> lines) {
  std::vector<std::string> v{"EGM version 1 0", "common egm_type x x2DSYMBOL"};
  for (const char* l : lines) v.emplace_back(l);
  return v;
}

// Searches by type, not by index, so the tests do not depend on the order in which the reader adds
// lines and mesh.
const TGLLinesEx* LinesOf(const TGLBlock& b) {
  for (int i = 0; i < b.Count(); ++i)
    if (auto* l = dynamic_cast<const TGLLinesEx*>(b.Children(i))) return l;
  return nullptr;
}
const gl::TGLFreeForm* MeshOf(const TGLBlock& b) {
  for (int i = 0; i < b.Count(); ++i)
    if (auto* f = dynamic_cast<const gl::TGLFreeForm*>(b.Children(i))) return f;
  return nullptr;
}
// NodeIndices holds two entries per segment. A missing line object counts as 0 segments, the same
// as one without indices.
int Segments(const TGLBlock& b) {
  auto* l = LinesOf(b);
  return l ? static_cast<int>(l->NodeIndices.size() / 2) : 0;
}

TEST(EGMSymbol, SegmentCountsOfRoundShapes) {
  // The circle rows fit 200 steps per unit of radius, held between 8 and 48: r = 0.01 would give 2
  // and is raised to 8. The ellipse's half-axes 0.05 and 0.15 average 0.1, which gives 20.
  struct Case {
    const char* why;
    int got, want;
  } cases[] = {
      {"a small circle gets the minimum", EGMCircleSegments(0.01), 8},
      {"r = 1 gives 200, limited to 48", EGMCircleSegments(1), 48},
      {"r = 0.1225 gives 24.5, halves to even", EGMCircleSegments(0.1225), 24},
      {"ellipse uses the mean half-axis", EGMEllipseSegments(0.05, 0.15), 20},
      {"quarter arc r = 0.5", EGMArcSegments(0.5, 0, M_PI / 2), 40},
      {"quarter arc r = 2: 80 limited", EGMArcSegments(2, 0, M_PI / 2), 48},
      {"a span below 10 degrees", EGMArcSegments(0.5, 0, 5 * M_PI / 180), 6},
      {"a span above 180 degrees", EGMArcSegments(0.5, 0, 1.5 * M_PI), 48},
      {"end before start: through 360 added", EGMArcSegments(0.5, M_PI / 2, 0), 48},
      {"zero span is one step", EGMArcSegments(0.5, 1, 1), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.why;
}

TEST(EGMSymbol, ElementsBecomeSegmentsOutlinesAndAFace) {
  // In a polyline the number after the keyword is the closed flag, then comes the point count: "0
  // 3" joins three points by two segments, while "1 4" adds a fourth segment back to the start.
  struct Case {
    const char* why;
    std::vector<std::string> text;
    int segments;
    bool face;
    std::size_t snaps;
  } cases[] = {
      {"open polyline: segments, no face", Text({"gr2dobj polyline 0 3 0 0 1 0 1 1"}), 2, false, 0},
      {"closed polyline: closing segment and a face", Text({"gr2dobj polyline 1 4 0 0 1 0 1 1 0 1"}), 4, true, 0},
      {"lines: one segment each", Text({"gr2dobj lines x 2 0 0 1 0 0 1 1 1"}), 2, false, 0},
      {"a point is a cross and a snap point", Text({"gr2dobj points x 1 0.5 0.5"}), 2, false, 1},
      {"circle of radius 1", Text({"gr2dobj circle x 0 0 1"}), 48, true, 0},
      {"layer, colour, text and cvx_polygon draw nothing", Text({"gr2dobj layer x L1", "gr2dobj color x 1 0 0",
                                                                 "gr2dobj text x a b c", "gr2dobj cvx_polygon x 3"}),
       0, false, 0},
      {"a line of three tokens is skipped", Text({"gr2dobj circle x"}), 0, false, 0},
  };
  for (const auto& c : cases) {
    TGLBlock b;
    ASSERT_TRUE(ReadEGMSymbol(b, c.text)) << c.why;
    EXPECT_EQ(Segments(b), c.segments) << c.why;
    EXPECT_EQ(MeshOf(b) != nullptr, c.face) << c.why;
    EXPECT_EQ(b.SnapPoints.size(), c.snaps) << c.why;
    // Segments returns 0 both for no line object and for an empty one, so the pointer is checked
    // as well.
    if (c.segments == 0) {
      EXPECT_EQ(LinesOf(b), nullptr) << c.why << ": an empty line object is removed";
    }
  }
}

TEST(EGMSymbol, CompoundsMultiplyOntoTheEnclosingOne) {
  // Outer: move by (10, 0); inner: scale x by 2. The stack multiplies the
  // inner matrix onto the outer one (top x M, row vectors), so the outer
  // one acts first: (1 + 10) * 2 = 22. Symbol files are written for this
  // order.
  TGLBlock b;
  // The last six numbers of a compound are two rows of three with the shift at the end: "1 0 10 /
  // 0 1 0" moves x by 10. Two compounds are opened but three ends follow, so the last end meets a
  // stack with nothing left to close.
  ReadEGMSymbol(b, Text({"begin gr2dobj compound 2 1 0 10 0 1 0", "begin gr2dobj compound 3 2 0 0 0 1 0",
                         "gr2dobj points x 1 1 0", "end gr2dobj compound x", "end gr2dobj compound x",
                         "end gr2dobj compound x", "gr2dobj points x 1 1 0"}));
  ASSERT_EQ(b.SnapPoints.size(), 2u);
  EXPECT_FLOAT_EQ(b.SnapPoints[0][0], 22);
  EXPECT_FLOAT_EQ(b.SnapPoints[1][0], 1) << "after all ends the identity is back, an extra end changes nothing";
}

TEST(EGMSymbol, TheLineObjectIsCentredAndRaised) {
  TGLBlock b;
  // The segment runs from (2, 4) to (6, 8), so its centre (4, 6) becomes the position and the
  // first node is stored as 2 - 4 = -2.
  ReadEGMSymbol(b, Text({"gr2dobj lines x 1 2 4 6 8"}));
  auto* l = LinesOf(b);
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(l->Position()[0], 4);
  EXPECT_FLOAT_EQ(l->Position()[1], 6);
  EXPECT_NEAR(l->Position()[2], 0.0005, 1e-7);
  EXPECT_FLOAT_EQ(l->Nodes[0].Point[0], -2);
}

TEST(EGMSymbol, ArcsEndOnTheirEndAngle) {
  TGLBlock b;
  ReadEGMSymbol(b, Text({"gr2dobj arc x 0 0 0.5 0 1.5707963"}));
  auto* l = LinesOf(b);
  ASSERT_NE(l, nullptr);
  // Nodes are stored relative to the object's centre, so the position is added back before the
  // highest point is compared with the radius 0.5.
  float maxY = -1;
  for (const auto& n : l->Nodes) maxY = std::max(maxY, n.Point[1] + l->Position()[1]);
  EXPECT_NEAR(maxY, 0.5, 1e-5);
  // a start angle so large that adding a step no longer changes it
  TGLBlock far;
  EXPECT_NO_THROW(ReadEGMSymbol(far, Text({"gr2dobj arc x 0 0 1 1e20 1.00000001e20"})));
}

TEST(EGMSymbol, BadTextsRaiseInGermanAndLeaveNothing) {
  // A colour draws nothing, yet its values are still parsed and can fail. The incomplete polyline
  // promises three points, that is six numbers, and has four.
  struct Case {
    const char* why;
    std::vector<std::string> text;
    const char* message;
  } cases[] = {
      {"no header", {"EGX version 1 0"}, "keine EGM Datei!"},
      {"short header", {"EGM version 1"}, "keine EGM Datei!"},
      {"other type", {"EGM version 1 0", "common egm_type x x3DSYMBOL"}, "kein x2DSYMBOL in EGM Datei gefunden!"},
      {"missing value", Text({"gr2dobj polyline 1 3 0 0 1 0"}), "Zeile 3 der EGM-Datei ist unvollständig."},
      {"a letter where a number belongs", Text({"gr2dobj circle x 0 zero 1"}), "'zero' ist kein gültiger Gleitkommawert"},
      {"NaN coordinate", Text({"gr2dobj lines x 1 0 0 nan 1"}), "'nan' ist kein gültiger Gleitkommawert"},
      {"colour not numeric", Text({"gr2dobj color x rot 0 0"}), "'rot' ist kein gültiger Gleitkommawert"},
      {"negative count", Text({"gr2dobj points x -2 0 0"}), "Zeile 3 der EGM-Datei hat eine ungültige Anzahl."},
  };
  for (const auto& c : cases) {
    TGLBlock b;
    try {
      // A good symbol goes through the same block first and is then cleared by hand, so whatever
      // the block holds at the end comes from the failing read.
      ReadEGMSymbol(b, {"EGM version 1 0", "common egm_type x x2DSYMBOL", "gr2dobj points x 1 3 3"});
      b.SnapPoints.clear();
      b.DeleteChildren();
      ReadEGMSymbol(b, c.text);
      ADD_FAILURE() << c.why << ": no exception";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.why;
    }
    EXPECT_EQ(b.Count(), 0) << c.why;
    EXPECT_TRUE(b.SnapPoints.empty()) << c.why;
  }
}

TEST(EGMSymbol, OnlyAHeaderGivesAnEmptyBlock) {
  TGLBlock b;
  // The type line is only missed when a wrong one is there: a header alone, or no lines
  // whatsoever, is a successful read.
  EXPECT_TRUE(ReadEGMSymbol(b, {"EGM version 1 0"}));
  EXPECT_EQ(b.Count(), 0);
  TGLBlock e;
  EXPECT_TRUE(ReadEGMSymbol(e, {}));
  EXPECT_EQ(e.Count(), 0);
}

}  // namespace
}  // namespace kelmoria
