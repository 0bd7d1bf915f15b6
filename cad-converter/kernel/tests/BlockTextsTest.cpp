/*
 * Compares the EGMS, GEO and info texts of small dumps with complete literal outputs, and checks
 * the number and angle helpers beside them. Dumps pass through one fixture that reads them,
 * resolves their references and collects the protocol messages, so a test can check both the text
 * and what was reported as unsupported. The expected numbers also pin the change of axes: a
 * drawing point (x, y, z) is stored as (x, z, -y).
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;

// The event is set before reading, so messages from reading and resolving are collected too. It
// captures this, so the object must stay where it was built. A dump that names an undefined block
// makes GetMissingBlocks throw out of the constructor.
struct Texts {
  TCacheHandler handler;
  std::vector<std::string> messages;
  explicit Texts(const std::string& dump) {
    handler.ErrorProtocolEvent = [this](const std::string& m) { messages.push_back(m); };
    handler.ReadLisp(TCacheHandler::SplitLines(dump));
    handler.GetMissingBlocks();
  }
};

// The last line gets its CR LF as well, so an export compared with this must end in a line break.
std::string Crlf(std::initializer_list<const char*> lines) {
  std::string r;
  for (const char* l : lines) r += std::string(l) + "\r\n";
  return r;
}

TEST(BlockTextsTest, NumberTexts) {
  EXPECT_EQ(FloatToDotText(2.5), "2.500000");
  // A value that rounds to zero must lose its minus sign: plain "%.6f" formatting would print
  // -1e-9 as "-0.000000".
  EXPECT_EQ(FloatToDotText(-0.0), "0.000000");
  EXPECT_EQ(FloatToDotText(-1e-9), "0.000000");
  EXPECT_EQ(FloatToDotText(-1.25), "-1.250000");
  EXPECT_EQ(GeoNumber(1.0 / 3), "0.33333");
  EXPECT_EQ(InfoNumber(2.5), "2.500");  // the C locale's separator
  // The six numbers are two rows of a 2D matrix, each ending in its shift. For angle a and scales
  // 2 and 3 the rows start 2 cos a, -3 sin a and 2 sin a, 3 cos a, so the quarter turn below
  // leaves -3 and 2 off the diagonal.
  EXPECT_EQ(Transform2DText(0, 2, 3, 10, 20), "2.000000 0.000000 10.000000 0.000000 3.000000 20.000000");
  EXPECT_EQ(Transform2DText(std::numbers::pi / 2, 2, 3, 0, 0),
            "0.000000 -3.000000 0.000000 2.000000 0.000000 0.000000");
}

TEST(BlockTextsTest, VectorAngle) {
  struct Case {
    TDoubleArrayPoint v;
    double angle;
  };
  const double pi = std::numbers::pi;
  // Angles are not brought into one common turn: (-1, -1) gives 5π/4, while (0, -2) gives -π/2.
  // The z part has no influence.
  const Case cases[] = {
      {{1, 0, 5}, 0}, {{1, 1, 0}, pi / 4}, {{-1, 1, 0}, 3 * pi / 4}, {{-1, -1, 0}, 5 * pi / 4},
      {{0, -2, 0}, -pi / 2}, {{0, 0, 1}, 0},  // no direction in the plane
  };
  for (const auto& c : cases) EXPECT_NEAR(VectorAngle2D(c.v), c.angle, 1e-12) << c.v.x << "," << c.v.y;
}

TEST(BlockTextsTest, EmptyBlock) {
  // The model section starts right after the layer line, so the first "end of" closes an empty
  // model before "h,Empty" opens the named block.
  Texts t("0\nend of\nh,Empty\nend of\n");
  EXPECT_EQ(t.handler.GetEGMSBlock("Empty"),
            Crlf({"EGM version 1 0", "common egm_type 0 x2DSYMBOL", "begin gr2dobj compound 0",
                  "    gr2dobj layer 0 GRAFIK", "    gr2dobj color 0 0 0 0", "end gr2dobj compound 0"}));
  // The header holds the number of vertices and of triangles, and it is written even when both are
  // zero.
  EXPECT_EQ(t.handler.GetGEOBlock("Empty"), "0 0 1\r\n");
  EXPECT_EQ(t.handler.GetInfoBlock("Empty"), "");
}

TEST(BlockTextsTest, UnknownBlockGivesEmptyTexts) {
  Texts t("0\n");
  EXPECT_EQ(t.handler.GetEGMSBlock("Nope"), "");
  EXPECT_EQ(t.handler.GetGEOBlock("Nope"), "");
  EXPECT_EQ(t.handler.GetInfoBlock("Nope"), "");
  // One message for each of the three exports: an unknown name is reported, not thrown.
  EXPECT_EQ(t.messages, std::vector<std::string>(3, "Block Nope nicht gefunden"));
}

TEST(BlockTextsTest, EgmsEntityLines) {
  Texts t(
      "0\n"
      "LINE,0,1,2,3,4,5,6,7\n"
      "POINT,0,1,2,3\n"
      "ARC,0,1,2,3,4,0.5,1.5,1,0,0,1\n"
      "CIRCLE,0,1,2,3,4,0,0,1\n"
      "ELLIPSE,0,1,2,3,0,0,1,1,0,0,4,2,0.5,2\n"
      "TEXT,0,5,6,7,\"Hi\",2.5,0.3,1,0,0,1\n"
      "TEXT,0,0,0,0,\"Wä\",2,0,0.8,0,0,1\n"
      "INSERT,0,B,10,20,0,2,3,1,0,0,0,1\n"
      "LWPOLYLINE,0,0,0,1\n0,0,0\n1,0,0\n"
      "3DFACE,0,0,0,0,1,0,0,1,1,0,0,1,0\n"
      "end of\n"
      "h,B\nPOINT,0,1,0,0\nend of\n");
  const std::string egms = t.handler.GetEGMSBlock("*Model_Space");
  // The 2D output takes the stored x and y, which are the drawing's x and z, so the line from (1,
  // 2, 3) starts at 1 3. The ellipse becomes a unit arc in a compound that scales by 4 and 2 and
  // moves to (1, 3). The last number of a text is its character count times its height: 2 * 2.5 =
  // 5 for "Hi", and 2 * 2 = 4 for "Wä", whose umlaut counts once although it takes two bytes in
  // UTF-8. An aspect line appears only for the text whose factor is not 1.
  EXPECT_EQ(egms, Crlf({
                      "EGM version 1 0",
                      "common egm_type 0 x2DSYMBOL",
                      "begin gr2dobj compound 0",
                      "    gr2dobj layer 0 GRAFIK",
                      "    gr2dobj color 0 0 0 0",
                      "  gr2dobj lines 0 1 1.000000 3.000000 4.000000 6.000000",
                      "  gr2dobj points 0 1 1.000000 3.000000",
                      "  gr2dobj arc 0 1.000000 3.000000 4.000000 0.500000 1.500000",
                      "  gr2dobj circle 0 1.000000 3.000000 4.000000",
                      "  begin gr2dobj compound 2 4.000000 0.000000 1.000000 0.000000 2.000000 3.000000",
                      "      gr2dobj arc 0 0 0 1 0.500000 2.000000",
                      "  end gr2dobj compound 0",
                      "  gr2dobj font_height 0 2.500000",
                      "  gr2dobj text 0 5.000000 7.000000 -6.000000 0.300000 0.000000 1.000000 0.000000 5.000000 \"Hi\"",
                      "  gr2dobj font_height 0 2.000000",
                      "  gr2dobj font_aspect_ratio 0 0.800000",
                      "  gr2dobj text 0 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000 0.000000 4.000000 \"Wä\"",
                      "  begin gr2dobj compound 2 2.000000 0.000000 10.000000 0.000000 1.000000 0.000000",
                      "    gr2dobj points 0 1 1.000000 0.000000",
                      "  end gr2dobj compound 0",
                      "  gr2dobj lines 0 1 0.000000 0.000000 1.000000 0.000000",
                      "end gr2dobj compound 0",
                  }));
  // The face adds no line to the text but does not stop the export.
  EXPECT_EQ(t.messages, std::vector<std::string>{"EGMS-Export von Entity AcDbFace nicht unterstützt!"});
}

TEST(BlockTextsTest, GeoOfFacesAndMeshes) {
  Texts one("0\n3DFACE,0,0,0,0,1,0,0,1,1,0,0,1,0\n");
  // A quad is cut into the triangles 1 2 4 and 2 3 4, and each is written again with its corners
  // reversed so that it shows from both sides. That makes four triangles, the second number of the
  // header; the leading 3 is the corner count.
  EXPECT_EQ(one.handler.GetGEOBlock("*Model_Space"),
            Crlf({"4 4 1", "0.00000 0.00000 0.00000", "1.00000 0.00000 0.00000", "1.00000 -1.00000 0.00000",
                  "0.00000 -1.00000 0.00000", "3 1 2 4", "3 4 2 1", "3 2 3 4", "3 4 3 2"}));

  // numbering runs over the whole text; a referenced block adds its own
  Texts t(
      "0\n"
      "INSERT,0,B,50,50,50,9,9,9,1,0,0,1\n"
      "POLYLINE,0,64,0,0,1\n0,0,0\n1,0,0\n1,1,0\n0,1,1\nFACES\n0,0,0,1,2,3,4\n0,0,0,1,2,3,0\n"
      "LINE,0,0,0,0,1,1,1,1\n"
      "end of\n"
      "h,B\n3DFACE,0,0,0,0,1,0,0,1,1,0,0,1,0\nend of\n");
  const std::string geo = t.handler.GetGEOBlock("*Model_Space");
  // The reference's position 50 and scale 9 leave no trace: the block's vertices come out in its
  // own coordinates. They take numbers 1 to 4, so the mesh's corner 1 becomes 5. Its quad gives
  // four triangles and its three-cornered face two, which with the block's four makes 10.
  EXPECT_EQ(geo, Crlf({"8 10 1",
                       "0.00000 0.00000 0.00000", "1.00000 0.00000 0.00000", "1.00000 -1.00000 0.00000",
                       "0.00000 -1.00000 0.00000",
                       "0.00000 0.00000 0.00000", "1.00000 0.00000 0.00000", "1.00000 -1.00000 0.00000",
                       "0.00000 -1.00000 -1.00000",
                       "3 1 2 4", "3 4 2 1", "3 2 3 4", "3 4 3 2",
                       "3 5 6 7", "3 7 6 5", "3 5 7 8", "3 8 7 5", "3 5 6 7", "3 7 6 5"}));
  EXPECT_EQ(t.messages, std::vector<std::string>{"GEO-Export von Entity AcDbLine nicht unterstützt!"});
}

TEST(BlockTextsTest, InfoListing) {
  Texts t(
      "0\n"
      "LINE,L,1,2,3,4,5,6,7\n"
      "ARC,A,1,2,3,4,0.5,1.5,1,0,0,1\n"
      "INSERT,R,B,10,20,30,2,3,4,0.5,0,0,1\n"
      "LWPOLYLINE,P,0,0,1\n0,0,0\n1,0,0\n"
      "POLYLINE,M,64,0,0,1\n0,0,0\nFACES\n0,0,0,1,1,1,0\n"
      "end of\n"
      "h,B\nPOINT,Q,1,2,3\nend of\n");
  // The line's length 7 is the dump's last field; its end points lie only about 5.2 apart. Scales
  // swap y and z without a sign change, so 2, 3, 4 reads 2, 4, 3, while the position 10, 20, 30
  // reads 10, 30, -20. Entities of the referenced block are indented two further spaces. The
  // mesh's fourth corner 0 is listed as a repeat of the third.
  EXPECT_EQ(t.handler.GetInfoBlock("*Model_Space"),
            Crlf({
                "    EntityName: AcDbLine",
                "      Layer: L",
                "      StartPoint X:1.000 Y:3.000 Z:-2.000",
                "      EndPoint X:4.000 Y:6.000 Z:-5.000",
                "      Length:7.000",
                "    EntityName: AcDbArc",
                "      Layer: A",
                "  StartPoint X:1.000 Y:3.000 Z:-2.000",
                "  Normal X:0.000 Y:1.000 Z:0.000",
                "  Radius:4.000",
                "  StartAngle:0.500",
                "  EndAngle:1.500",
                "  TotalAngle:1.000",
                "    Blockname: B",
                "      Translation X:10.000 Y:30.000 Z:-20.000",
                "      Scale X:2.000 Y:4.000 Z:3.000",
                "      Rotation:0.500",
                "      Normal X:0.000 Y:1.000 Z:0.000",
                "      EntityName: AcDbPoint",
                "        Layer: Q",
                "        Coordinates X:1.000 Y:3.000 Z:-2.000",
                "    Begin AcadPolyline.Explode",
                "    EntityName: AcDbLine",
                "      Layer: P",
                "      StartPoint X:0.000 Y:0.000 Z:0.000",
                "      EndPoint X:1.000 Y:0.000 Z:0.000",
                "      Length:1.000",
                "    End AcadPolyline.Explode",
                "    EntityName: AcDbPolyline",
                "      Layer: M",
                "    Number of Faces: 1",
                "    Number of Vertices: 1",
                "    #Vertex1: 0.000/0.000/0.000",
                "    #Face1: 1/1/1/1",
            }));
}

}  // namespace
