/*
 * Checks the DXF entity classes through what can be seen from outside: the groups they write,
 * their colours, matrices, extents, geometry answers, descriptions and drawing calls. Most tests
 * run a table whose rows hold a factory, so a row builds its own entity and can't disturb another.
 * Written output goes through Groups into readable pairs, and drawing goes to a canvas that logs
 * calls as text. Inserts need ResolveBlockRefs with the list of blocks before their extents or
 * drawing can include the block's contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "DXF_structs.h"

namespace kelmoria {
namespace {

using TMake = std::function<std::unique_ptr<DXF_Entity>()>;

// The groups an entity writes, one "code value" pair per line.
std::string Groups(const DXF_Entity& e, const std::string& layer = "L") {
  std::ostringstream out;
  e.WriteToDXF(out, layer);
  const std::string text = out.str();
  std::string r;
  std::size_t pos = 0;
  // Lines alternate between code and value, starting with a code. A code is followed by a blank
  // and a value by a newline, so an empty value shows up as "1 " and a lost line shifts all that
  // follows.
  bool code = true;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "every line ends in CR LF";
    // Without this break the npos would wrap to 1 in the step below and the loop would never end.
    if (end == std::string::npos) break;
    r += text.substr(pos, end - pos);
    r += code ? " " : "\n";
    code = !code;
    pos = end + 2;
  }
  return r;
}

// Fixes what the tests rarely vary: extrusion along +Z, colour 256, attribute flag 0 and no
// attributes. The angle is given in degrees.
std::unique_ptr<Insert_> MakeInsert(const Point3D& pos, const Point3D& scale, double deg, const std::string& name) {
  return std::make_unique<Insert_>(Point3D{0, 0, 1}, pos, scale, deg, 256, 0,
                                   std::vector<std::unique_ptr<DXF_Entity>>{}, name);
}

TEST(DxfEntities, WrittenGroups) {
  struct {
    const char* name;
    TMake make;
    const char* groups;
  } cases[] = {
      {"point",
       [] {
         return std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{1, 2, 3}, 5);
       },
       "0 POINT\n8 L\n62 5\n10 1.0000\n20 2.0000\n30 3.0000\n"},
      {"line",
       [] {
         return std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{1.5, 2, 0}, 1);
       },
       "0 LINE\n8 L\n62 1\n10 0.0000\n20 0.0000\n30 0.0000\n11 1.5000\n21 2.0000\n31 0.0000\n"},
      {"circle upside down",
       [] {
         // The extrusion isn't +Z, so groups 210 to 230 are written; the arc in the next case has
         // the default and leaves them out.
         return std::make_unique<Circle_>(Point3D{0, 0, -1}, Point3D{1, 1, 0}, 2, 3);
       },
       "0 CIRCLE\n8 L\n62 3\n210 0.0000\n220 0.0000\n230 -1.0000\n10 1.0000\n20 1.0000\n30 0.0000\n40 2.0000\n"},
      {"arc",
       [] {
         return std::make_unique<Arc_>(Point3D{0, 0, 1}, Point3D{0, 0, 0}, 1, 45, 170, 2);
       },
       "0 ARC\n8 L\n62 2\n10 0.0000\n20 0.0000\n30 0.0000\n40 1.0000\n50 45.0000\n51 170.0000\n"},
      {"left text",
       [] {
         return std::make_unique<Text_>(Point3D{0, 0, 1}, Point3D{1, 2, 0}, Point3D{}, "Wand", 2.5, 7, 0);
       },
       "0 TEXT\n8 L\n62 7\n10 1.0000\n20 2.0000\n30 0.0000\n40 2.5000\n1 Wand\n"},
      {"centred text",
       [] {
         // Alignment 1 adds the second point in groups 11 to 31 and the alignment in group 72. The
         // left-aligned text before has 0 and writes neither.
         return std::make_unique<Text_>(Point3D{0, 0, 1}, Point3D{1, 2, 0}, Point3D{3, 2, 0}, "M", 1, 7, 1);
       },
       "0 TEXT\n8 L\n62 7\n10 1.0000\n20 2.0000\n30 0.0000\n40 1.0000\n1 M\n11 3.0000\n21 2.0000\n31 0.0000\n"
       "72 1\n"},
      {"invisible attribute",
       [] {
         // The 1 after the tag is the flag written as group 70, which makes the attribute
         // invisible; the 0 after it is the alignment.
         return std::make_unique<Attrib_>(Point3D{0, 0, 1}, Point3D{}, Point3D{}, "17", "NUMBER", 1, 0, 0.25, 7);
       },
       "0 ATTRIB\n8 L\n62 7\n10 0.0000\n20 0.0000\n30 0.0000\n40 0.2500\n1 17\n2 NUMBER\n70 1\n"},
      {"attribute definition",
       [] {
         // The empty default text still gets its group 1, since a reader expects a value line
         // after the code. The prompt follows as group 3.
         return std::make_unique<Attdef_>(Point3D{0, 0, 1}, Point3D{}, Point3D{}, "", "NUMBER", "Nummer?", 0, 0, 1, 7);
       },
       "0 ATTDEF\n8 L\n62 7\n10 0.0000\n20 0.0000\n30 0.0000\n40 1.0000\n1 \n2 NUMBER\n70 0\n3 Nummer?\n"},
      {"plain insert",
       [] {
         // Scales of 1 and an angle of 0 are left out, but an insert writes its extrusion even
         // when it is the default.
         return MakeInsert({1, 2, 0}, {1, 1, 1}, 0, "CHAIR");
       },
       "0 INSERT\n8 L\n62 256\n210 0.0000\n220 0.0000\n230 1.0000\n10 1.0000\n20 2.0000\n30 0.0000\n2 CHAIR\n"},
      {"scaled turned insert",
       [] {
         // One scale other than 1 brings out all three, so 43 appears with 1.0000. The angle is
         // kept in radians and turned back into 90 degrees for group 50.
         return MakeInsert({0, 0, 0}, {2, 2, 1}, 90, "CHAIR");
       },
       "0 INSERT\n8 L\n62 256\n210 0.0000\n220 0.0000\n230 1.0000\n10 0.0000\n20 0.0000\n30 0.0000\n2 CHAIR\n"
       "41 2.0000\n42 2.0000\n43 1.0000\n50 90.0000\n"},
      {"insert with attribute",
       [] {
         // The attribute follows its insert, on the same layer, and group 66 announces it; SEQEND
         // is needed to end the sequence.
         std::vector<std::unique_ptr<DXF_Entity>> attribs;
         attribs.push_back(std::make_unique<Attrib_>(Point3D{0, 0, 1}, Point3D{}, Point3D{}, "17", "N", 0, 0, 1, 7));
         return std::make_unique<Insert_>(Point3D{0, 0, 1}, Point3D{}, Point3D{1, 1, 1}, 0, 7, 1, std::move(attribs),
                                          "B");
       },
       "0 INSERT\n8 L\n62 7\n210 0.0000\n220 0.0000\n230 1.0000\n10 0.0000\n20 0.0000\n30 0.0000\n2 B\n66 1\n"
       "0 ATTRIB\n8 L\n62 7\n10 0.0000\n20 0.0000\n30 0.0000\n40 1.0000\n1 17\n2 N\n70 0\n0 SEQEND\n"},
      {"closed polyline",
       [] {
         // The flags 9 are 8 for a 3D polyline plus 1 for closed, and the vertices carry the
         // matching 32. The first vertex is not repeated to close the ring.
         return std::make_unique<Polyline_>(Point3D{0, 0, 1}, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}}, 4, true);
       },
       "0 POLYLINE\n8 L\n62 4\n70 9\n0 VERTEX\n70 32\n10 0.0000\n20 0.0000\n30 0.0000\n0 VERTEX\n70 32\n"
       "10 1.0000\n20 0.0000\n30 0.0000\n0 SEQEND\n"},
      {"triangle face",
       [] {
         // The format wants four corners, so a triangle repeats its third: groups 13 to 33 equal
         // 12 to 32.
         return std::make_unique<Face3D_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, true);
       },
       "0 3DFACE\n8 L\n62 3\n10 0.0000\n20 0.0000\n30 0.0000\n11 1.0000\n21 0.0000\n31 0.0000\n12 0.0000\n"
       "22 1.0000\n32 0.0000\n13 0.0000\n23 1.0000\n33 0.0000\n"},
      {"solid with thickness",
       [] {
         // The thickness is written in exponent form with a leading blank, unlike the four
         // decimals of the coordinates.
         return std::make_unique<Solid_>(Point3D{0, 0, 1}, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1,
                                         1.5);
       },
       "0 SOLID\n8 L\n62 1\n10 0.0000\n20 0.0000\n30 0.0000\n11 1.0000\n21 0.0000\n31 0.0000\n12 0.0000\n"
       "22 1.0000\n32 0.0000\n13 0.0000\n23 1.0000\n33 0.0000\n39  1.50000000000000E+0000\n"},
      {"polygon mesh closed in N",
       [] {
         // The flag 32 passed in means closed in N; 16 for a polygon mesh is added on writing,
         // which gives 48. Groups 71 and 72 hold the sizes M = 1 and N = 2.
         return std::make_unique<Polygon_mesh_>(1, 2, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}}, 32, 2);
       },
       "0 POLYLINE\n8 L\n62 2\n66 1\n70 48\n71 1\n72 2\n0 VERTEX\n70 64\n10 0.0000\n20 0.0000\n30 0.0000\n"
       "0 VERTEX\n70 64\n10 1.0000\n20 0.0000\n30 0.0000\n0 SEQEND\n"},
      {"polyface mesh",
       [] {
         TPolyfaceRecord face;
         // Corners count from 0 in memory, with -1 for none, and from 1 in the file, with 0 for
         // none: 0, 1, 2, -1 is written as 1, 2, 3, 0.
         face.index = {0, 1, 2, -1};
         return std::make_unique<Polyface_mesh_>(std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                                 std::vector<TPolyfaceRecord>{face}, 6);
       },
       "0 POLYLINE\n8 L\n62 6\n66 1\n70 64\n71 3\n72 1\n0 VERTEX\n70 192\n10 0.0000\n20 0.0000\n30 0.0000\n"
       "0 VERTEX\n70 192\n10 1.0000\n20 0.0000\n30 0.0000\n0 VERTEX\n70 192\n10 0.0000\n20 1.0000\n30 0.0000\n"
       "0 VERTEX\n70 128\n71 1\n72 2\n73 3\n74 0\n0 SEQEND\n"},
      {"block",
       [] {
         auto b = std::make_unique<Block_>("CHAIR", Point3D{1, 1, 0});
         // The block passes the layer on to its entities and writes them between its own header
         // and ENDBLK.
         b->Entities.push_back(std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{}, 0));
         return b;
       },
       "0 BLOCK\n8 L\n2 CHAIR\n10 1.0000\n20 1.0000\n30 0.0000\n70 0\n0 POINT\n8 L\n62 0\n10 0.0000\n20 0.0000\n"
       "30 0.0000\n0 ENDBLK\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Groups(*c.make()), c.groups);
  }
}

TEST(DxfEntities, ColourNumbersAndColours) {
  Point_ p({0, 0, 1}, {}, 0);
  struct {
    int index;
    TColor color;
  } indexCases[] = {{256, MakeColor(255, 0, 255)},  {-3, MakeColor(0, 255, 0)}, {1, MakeColor(255, 0, 0)},
                    {12, MakeColor(128, 128, 128)}, {13, MakeColor(0, 0, 0)},   {-2147483647 - 1, DXFColorTable[11]}};
  for (const auto& c : indexCases) {
    SCOPED_TRACE(c.index);
    p.SetColorIndex(c.index);
    // The number is kept as it was set, even when it lies outside the colour table or is negative.
    EXPECT_EQ(p.ColorIndex, c.index);
    EXPECT_EQ(p.Color, c.color);
  }
  struct {
    TColor color;
    int index;
  } colorCases[] = {
      {MakeColor(0, 0, 0), 7}, {MakeColor(128, 128, 128), 12}, {MakeColor(1, 2, 3), 0}, {MakeColor(255, 0, 0), 1}};
  for (const auto& c : colorCases) {
    SCOPED_TRACE(c.index);
    p.SetColor(c.color);
    EXPECT_EQ(p.ColorIndex, c.index);
    EXPECT_EQ(p.Color, c.color);
  }
}

TEST(DxfEntities, ObjectCoordinateSystems) {
  Point_ up({0, 0, 1}, {}, 0);
  // No matrix stands for the identity, so the usual case of +Z costs nothing and has to be handled
  // as null by users of OCS.
  EXPECT_EQ(up.OCS, nullptr);
  Point_ down({0, 0, -1}, {}, 0);
  ASSERT_NE(down.OCS, nullptr);
  // Close to the Z axis, Ax is the world Y axis crossed with the extrusion: (0, 1, 0) x (0, 0, -1)
  // = (-1, 0, 0). Ay is the extrusion crossed with Ax and stays (0, 1, 0).
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*down.OCS, {1, 0, 0}), {-1, 0, 0}));
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*down.OCS, {0, 1, 0}), {0, 1, 0}));
  // away from the Z axis the world Z axis gives Ax
  Point_ side({1, 0, 0}, {}, 0);
  ASSERT_NE(side.OCS, nullptr);
  // Here Ax is (0, 0, 1) x (1, 0, 0) = (0, 1, 0), and Ay is (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*side.OCS, {1, 0, 0}), {0, 1, 0}));
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*side.OCS, {0, 1, 0}), {0, 0, 1}));
  // back to the default drops the matrix
  side.SetExtrusion({0, 0, 1});
  EXPECT_EQ(side.OCS, nullptr);
  // a line never has one
  Line_ line({0, 0, 0}, {1, 0, 0}, 0);
  EXPECT_EQ(line.OCS, nullptr);
  // a block moves its base point to the origin
  Block_ block("B", {2, 3, 0});
  ASSERT_NE(block.OCS, nullptr);
  EXPECT_TRUE(SamePoint3D(TransformPoint3D(*block.OCS, {2, 3, 0}), {0, 0, 0}));
  // A base point at the origin needs no move and therefore no matrix.
  EXPECT_EQ(Block_("B", {}).OCS, nullptr);
}

TEST(DxfEntities, InsertMatrixTurnsScalesThenMoves) {
  auto insert = MakeInsert({10, 0, 0}, {2, 3, 1}, 90, "B");
  ASSERT_NE(insert->OCS, nullptr);
  // The unequal scales reveal the order. Turning first gives (0, 1, 0), scaling by (2, 3, 1) gives
  // (0, 3, 0) and moving gives (10, 3, 0); scaling before turning would give y = 2.
  const Point3D p = TransformPoint3D(*insert->OCS, {1, 0, 0});
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_NEAR(p.y, 3, 1e-12);
  // Built from 90 degrees but held in radians, hence pi / 2.
  EXPECT_NEAR(insert->Rotation, std::acos(-1.0) / 2, 1e-15);
  // moving the insert moves what it shows
  insert->Translate({0, 5, 0});
  const Point3D q = TransformPoint3D(*insert->OCS, {0, 0, 0});
  EXPECT_NEAR(q.y, 5, 1e-12);
  EXPECT_NEAR(q.x, 10, 1e-12);
}

TEST(DxfEntities, PolylineClosingRule) {
  const std::vector<Point3D> ring{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}};
  // The last point repeats the first, so the polyline counts as closed although false was passed,
  // and the repeated point is dropped: 3 of 4 remain.
  Polyline_ open({0, 0, 1}, ring, 0, false);
  EXPECT_TRUE(open.Closed);
  EXPECT_EQ(open.Count(), 3);
  // When closing is asked for explicitly the points are taken as they are, including the repeated
  // one.
  Polyline_ closed({0, 0, 1}, ring, 0, true);
  EXPECT_TRUE(closed.Closed);
  EXPECT_EQ(closed.Count(), 4);
  // One point can't form a ring, so the request to close is refused.
  Polyline_ single({0, 0, 1}, {{1, 1, 1}}, 0, true);
  EXPECT_FALSE(single.Closed);
  Polyline_ path({0, 0, 1}, {{0, 0, 0}, {1, 0, 0}}, 0, false);
  EXPECT_FALSE(path.Closed);
  // In the mesh flags 1 closes M and 32 closes N. The repeated corner stays, because a 2 by 2 mesh
  // needs its 4 points.
  Polygon_mesh_ mesh(2, 2, ring, 1, 0);
  EXPECT_EQ(mesh.Count(), 4);
  EXPECT_TRUE(mesh.ClosedM);
  EXPECT_FALSE(mesh.ClosedN);
}

TEST(DxfEntities, Extents) {
  struct {
    const char* name;
    TMake make;
    Point3D max, min;
  } cases[] = {
      {"arc 45 to 170 passes 90 only",
       [] {
         // The sweep crosses 90 degrees, so max.y is the full radius 1 rather than the sine of an
         // end. The other three bounds come from the end points: cos 45, cos 170 and sin 170.
         return std::make_unique<Arc_>(Point3D{0, 0, 1}, Point3D{0, 0, 0}, 1, 45, 170, 0);
       },
       {std::cos(45 * std::acos(-1.0) / 180), 1, 0},
       {std::cos(170 * std::acos(-1.0) / 180), std::sin(170 * std::acos(-1.0) / 180), 0}},
      {"arc 350 to 20 passes 0",
       [] {
         // The end angle is smaller than the start, so the sweep runs through 0 and max.x is the
         // radius 2. The lowest y is at 350 degrees, which is the same as -10.
         return std::make_unique<Arc_>(Point3D{0, 0, 1}, Point3D{0, 0, 0}, 2, 350, 20, 0);
       },
       {2, 2 * std::sin(20 * std::acos(-1.0) / 180), 0},
       {2 * std::cos(20 * std::acos(-1.0) / 180), 2 * std::sin(-10 * std::acos(-1.0) / 180), 0}},
      {"circle",
       [] {
         return std::make_unique<Circle_>(Point3D{0, 0, 1}, Point3D{1, 1, 5}, 2, 0);
       },
       {3, 3, 5},
       {-1, -1, 0}},
      {"line",
       [] {
         return std::make_unique<Line_>(Point3D{-1, 2, 3}, Point3D{4, -5, 0}, 0);
       },
       {4, 2, 3},
       {-1, -5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only x and y start from far outside; z starts at 0 in both. That is why the circle at z = 5
    // still expects a min.z of 0.
    Point3D max{-1e10, -1e10, 0};
    Point3D min{1e10, 1e10, 0};
    c.make()->UpdateExtents(max, min);
    EXPECT_NEAR(max.x, c.max.x, 1e-12);
    EXPECT_NEAR(max.y, c.max.y, 1e-12);
    EXPECT_NEAR(min.x, c.min.x, 1e-12);
    EXPECT_NEAR(min.y, c.min.y, 1e-12);
    EXPECT_NEAR(max.z, c.max.z, 1e-12);
    EXPECT_NEAR(min.z, c.min.z, 1e-12);
  }
}

// An insert widens the extents by its block's box where the insert draws
// it (turned, scaled, moved), not by its insertion point; one without a
// block by that point.
TEST(DxfEntities, InsertExtentsAreTheBlockWhereItIsDrawn) {
  Entity_List blocks("Block_");
  auto block = std::make_unique<Block_>("B", Point3D{5, 5, 0});
  block->Entities.push_back(std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{1, 2, 0}, 0));
  blocks.Add(std::move(block));
  auto insert = MakeInsert({10, 10, 0}, {3, 3, 3}, 90, "B");
  // The insert only knows its block by name; this looks it up in the list and has to come before
  // UpdateExtents.
  ASSERT_TRUE(insert->ResolveBlockRefs(&blocks));
  Point3D max{-1e10, -1e10, -1e10};
  Point3D min{1e10, 1e10, 1e10};
  insert->UpdateExtents(max, min);
  // (0..1, 0..2) turned by 90 degrees: (-2..0, 0..1), three times, at (10, 10).
  EXPECT_NEAR(min.x, 4, 1e-9);
  EXPECT_NEAR(max.x, 10, 1e-9);
  EXPECT_NEAR(min.y, 10, 1e-9);
  EXPECT_NEAR(max.y, 13, 1e-9);
  auto lost = MakeInsert({7, 8, 0}, {1, 1, 1}, 0, "MISSING");
  // The bounds only ever widen, so they have to be reset before the second insert is measured.
  max = {-1e10, -1e10, -1e10};
  min = {1e10, 1e10, 1e10};
  lost->UpdateExtents(max, min);
  EXPECT_TRUE(SamePoint3D(max, {7, 8, 0}));
  EXPECT_TRUE(SamePoint3D(min, {7, 8, 0}));
}

TEST(DxfEntities, BlocksThatInsertThemselvesEndEveryWalk) {
  // A inserts B, B inserts A and itself
  Entity_List blocks("Block_");
  auto a = std::make_unique<Block_>("A", Point3D{});
  auto b = std::make_unique<Block_>("B", Point3D{});
  a->Entities.push_back(std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{1, 1, 0}, 0));
  a->Entities.push_back(MakeInsert({1, 0, 0}, {1, 1, 1}, 0, "B"));
  b->Entities.push_back(MakeInsert({0, 1, 0}, {1, 1, 1}, 0, "A"));
  b->Entities.push_back(MakeInsert({0, 0, 0}, {1, 1, 1}, 0, "B"));
  // Taken before the move; the list takes over the unique_ptr, but the block itself stays at its
  // address.
  Block_* ra = a.get();
  blocks.Add(std::move(a));
  blocks.Add(std::move(b));
  auto top = MakeInsert({0, 0, 0}, {1, 1, 1}, 0, "A");
  EXPECT_TRUE(top->ResolveBlockRefs(&blocks));
  EXPECT_TRUE(ra->ResolveBlockRefs(&blocks));
  Point3D max{-1e10, -1e10, -1e10};
  Point3D min{1e10, 1e10, 1e10};
  top->UpdateExtents(max, min);
  // A lower bound only: the line in A reaches x = 1, and how far the walk follows the cycle beyond
  // that is left open.
  EXPECT_GE(max.x, 1);
  EXPECT_FALSE(top->Details().empty());
}

TEST(DxfEntities, DeepAndWideBlockNestingStaysCheap) {
  // block i inserts block i-1 twice: the walk would double at every level
  Entity_List blocks("Block_");
  auto first = std::make_unique<Block_>("B0", Point3D{});
  first->Entities.push_back(std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{1, 1, 0}, 0));
  blocks.Add(std::move(first));
  // With 2000 blocks a plain walk from the top would reach the line in B0 2^1999 times, so the
  // test ends only if repeated blocks aren't walked again in full.
  for (int i = 1; i < 2000; ++i) {
    auto b = std::make_unique<Block_>("B" + std::to_string(i), Point3D{});
    for (int k = 0; k < 2; ++k) b->Entities.push_back(MakeInsert({1, 0, 0}, {1, 1, 1}, 0, "B" + std::to_string(i - 1)));
    blocks.Add(std::move(b));
  }
  auto top = MakeInsert({0, 0, 0}, {1, 1, 1}, 0, "B1999");
  EXPECT_TRUE(top->ResolveBlockRefs(&blocks));
  Point3D max{-1e10, -1e10, -1e10};
  Point3D min{1e10, 1e10, 1e10};
  top->UpdateExtents(max, min);
  // The line alone ends at x = 1, so a larger value shows that the offsets of nested inserts are
  // counted.
  EXPECT_GT(max.x, 1);
}

TEST(DxfEntities, GeometryQueries) {
  Line_ line({0, 0, 0}, {2, 0, 0}, 0);
  EXPECT_TRUE(SamePoint3D(line.ClosestPoint({1, 5, 0}), {2, 0, 0}));  // equal distance: the end point
  // The answer is an end of the line, not the nearest spot along it: (0.5, 0) lies on the line and
  // still yields (0, 0).
  EXPECT_TRUE(SamePoint3D(line.ClosestPoint({0.5, 0, 0}), {0, 0, 0}));
  // The z of 9 is ignored; from (3, 0) to the end at (2, 0) the distance is 1.
  EXPECT_DOUBLE_EQ(line.SquaredDistance2D({3, 0, 9}), 1);
  EXPECT_EQ(line.CountPoints(), 2);
  EXPECT_EQ(line.CountLines(), 1);

  Polyline_ square({0, 0, 1}, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 0, true);
  struct {
    Point3D p;
    // Of the edges tested, the left one counts as inside and the right and upper ones don't, so a
    // point on an edge shared by two neighbouring shapes belongs to just one of them.
    bool inside;
  } cases[] = {{{2, 2, 0}, true}, {{5, 2, 0}, false}, {{0, 2, 0}, true}, {{4, 2, 0}, false}, {{2, 4, 0}, false}};
  for (const auto& c : cases) EXPECT_EQ(square.IsPointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
  Polyline_ path({0, 0, 1}, {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, 0, false);
  // The point would lie inside the triangle if the path were closed; an open path has no inside.
  EXPECT_FALSE(path.IsPointInside({3, 1, 0}));
  EXPECT_EQ(path.CountOpenPolylines(), 1);
  EXPECT_EQ(square.CountClosedPolylines(), 1);
  // Measured to the nearest corner (4, 4): 1 + 1 = 2.
  EXPECT_DOUBLE_EQ(square.SquaredDistance2D({5, 5, 0}), 2);
  EXPECT_TRUE(SamePoint3D(square.ClosestPoint({5, 5, 0}), {4, 4, 0}));
  EXPECT_TRUE(square.MoveVertex({4, 4, 0}, {6, 6, 0}));
  // The vertex is found by its position, so a second try fails: nothing is left at (4, 4).
  EXPECT_FALSE(square.MoveVertex({4, 4, 0}, {6, 6, 0}));
  EXPECT_TRUE(SamePoint3D(square.Vertices[2], {6, 6, 0}));

  Circle_ circle({0, 0, 1}, {0, 0, 0}, 1, 0);
  // The rim counts as inside: 1 is not beyond the radius, while (1, 0.1) has a squared distance of
  // 1.01. An arc encloses nothing, even next to its centre.
  EXPECT_TRUE(circle.IsPointInside({1, 0, 0}));
  EXPECT_FALSE(circle.IsPointInside({1, 0.1, 0}));
  EXPECT_FALSE(Arc_({0, 0, 1}, {0, 0, 0}, 1, 0, 90, 0).IsPointInside({0.1, 0.1, 0}));
}

TEST(DxfEntities, QuantizeRoundsHalvesToEven) {
  // The first argument of Quantize is a set of bits, 1 for x, 2 for y and 4 for z. Values are
  // multiplied by the second argument, rounded and divided again.
  Line_ line({0.25, 0.75, 1.26}, {-0.25, 2.5, 3}, 0);
  line.Quantize(1 | 4, 2);                  // x and z to halves ... of a doubled grid
  EXPECT_DOUBLE_EQ(line.Position.x, 0.0);   // 0.5 -> 0
  EXPECT_DOUBLE_EQ(line.Position.y, 0.75);  // y untouched
  EXPECT_DOUBLE_EQ(line.Position.z, 1.5);   // 2.52 -> 3
  EXPECT_DOUBLE_EQ(line.EndPoint.x, 0.0);   // -0.5 -> -0
  Point_ p({0, 0, 1}, {1.5, 2.5, 0}, 0);
  // Bit 2 selects y alone: 2.5 goes to the even 2, and x stays at 1.5.
  p.Quantize(2, 1);
  EXPECT_DOUBLE_EQ(p.Position.y, 2);
  EXPECT_DOUBLE_EQ(p.Position.x, 1.5);
}

TEST(DxfEntities, Details) {
  Circle_ circle({0, 0, 1}, {1, 2, 3}, 0.5, 0);
  // Lines are separated by CR LF with none at the end. WCS stands for the default extrusion; the
  // attribute below has another one and prints its axis instead. Coordinates have four decimals,
  // the radius only as many as it needs.
  EXPECT_EQ(circle.Details(), "Circle_\r\nWCS\r\n(1.0000, 2.0000, 3.0000)\r\nRadius = 0.5");
  Attrib_ attrib({0, 0, -1}, {}, {}, "17", "NUMBER", 1, 0, 1, 0);
  EXPECT_EQ(attrib.Details(),
            "Attrib_\r\nOCS Axis (0.0000, 0.0000, -1.0000)\r\n(0.0000, 0.0000, 0.0000)\r\nText \t17\r\n"
            "TextHeight = 1\r\nTag \tNUMBER\r\nInvisible");
  Polygon_mesh_ mesh(1, 2, {{0, 0, 0}, {1, 0, 0}}, 32, 0);
  EXPECT_EQ(mesh.Details(),
            "Polyline_ (polygon mesh)\r\nWCS\r\nVertices\t2\r\nM\t1\r\nN\t2\r\nClosed M\tFalse\r\nClosed N\tTrue");
}

// Records what is drawn, mapping a point to its x and y truncated.
class TRecordingCanvas : public TDXFCanvas {
 public:
  TColor PenColor() const override { return pen; }
  void SetPenColor(TColor color) override {
    pen = color;
    // The colour isn't logged, so the tests see that the pen was changed but not to what.
    log += "pen;";
  }
  void Line(TCanvasPoint a, TCanvasPoint b) override { log += "line " + P(a) + " " + P(b) + ";"; }
  void Polyline(const std::vector<TCanvasPoint>& ps) override { log += "polyline" + Ps(ps) + ";"; }
  void Polygon(const std::vector<TCanvasPoint>& ps) override { log += "polygon" + Ps(ps) + ";"; }
  void Ellipse(TCanvasPoint a, TCanvasPoint b) override { log += "ellipse " + P(a) + " " + P(b) + ";"; }
  void Arc(TCanvasPoint a, TCanvasPoint b, TCanvasPoint s, TCanvasPoint e) override {
    log += "arc " + P(a) + " " + P(b) + " " + P(s) + " " + P(e) + ";";
  }
  void SetPixel(TCanvasPoint at, TColor) override { log += "pixel " + P(at) + ";"; }
  void Text(TCanvasPoint at, const std::string& text, int h, TColor, TTextAlign align) override {
    // The alignment is logged as its number, and the text colour is left out.
    log += "text " + P(at) + " " + text + " " + std::to_string(h) + " " + std::to_string(static_cast<int>(align)) + ";";
  }
  static std::string P(TCanvasPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
  static std::string Ps(const std::vector<TCanvasPoint>& ps) {
    std::string r;
    for (auto p : ps) r += " " + P(p);
    return r;
  }
  TColor pen = 0;
  std::string log;
};

TCanvasPoint Map(const Point3D& p, const Matrix* t) {
  // A null matrix is passed on and leaves the point as it is. Rounding absorbs the tiny errors of
  // turned coordinates, so the logged numbers are stable.
  const Point3D w = TransformPoint3D(t, p);
  return {static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(w.y))};
}

TEST(DxfEntities, Drawing) {
  struct {
    const char* name;
    TMake make;
    const char* log;
  } cases[] = {
      {"point cross",
       [] {
         // The cross is of fixed size around the mapped point: it starts 2 before the centre at 8
         // and ends 3 beyond it at 13.
         return std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{10, 10, 0}, 0);
       },
       "line 8,8 13,13;line 8,12 13,7;"},
      {"red line",
       [] {
         // Colour 1 sets the pen first. The cases with colour 0 show no "pen;", so 0 leaves the
         // canvas's pen alone.
         return std::make_unique<Line_>(Point3D{0, 0, 0}, Point3D{5, 5, 0}, 1);
       },
       "pen;line 0,0 5,5;"},
      {"circle",
       [] {
         return std::make_unique<Circle_>(Point3D{0, 0, 1}, Point3D{10, 10, 0}, 5, 0);
       },
       "ellipse 5,5 15,15;"},
      {"tiny circle",
       [] {
         // With a radius of 0.2 the box runs from 9.8 to 10.2, and both round to 10. An ellipse in
         // an empty box would draw nothing, so a pixel is set.
         return std::make_unique<Circle_>(Point3D{0, 0, 1}, Point3D{10, 10, 0}, 0.2, 0);
       },
       "pixel 10,10;"},
      {"open polyline",
       [] {
         return std::make_unique<Polyline_>(Point3D{0, 0, 1}, std::vector<Point3D>{{0, 0, 0}, {4, 0, 0}}, 0, false);
       },
       "polyline 0,0 4,0;"},
      {"centred text",
       [] {
         // Aligned text is placed at its second point, (3, 1), not at the first. The height of 4
         // reaches the canvas as 6.
         return std::make_unique<Text_>(Point3D{0, 0, 1}, Point3D{1, 1, 0}, Point3D{3, 1, 0}, "M", 4, 0, 1);
       },
       "text 3,1 M 6 1;"},
      {"attribute shows its value, not its tag",
       [] {
         return std::make_unique<Attrib_>(Point3D{0, 0, 1}, Point3D{1, 1, 0}, Point3D{}, "17", "NUMBER", 0, 0, 4, 0);
       },
       "text 1,1 17 6 0;"},
      {"invisible attribute",
       [] {
         return std::make_unique<Attrib_>(Point3D{0, 0, 1}, Point3D{1, 1, 0}, Point3D{}, "17", "NUMBER", 1, 0, 4, 0);
       },
       ""},
      {"attribute definition",
       [] {
         return std::make_unique<Attdef_>(Point3D{0, 0, 1}, Point3D{1, 1, 0}, Point3D{}, "1", "NUMBER", "Nummer?", 0, 0,
                                          4, 0);
       },
       ""},
      {"polyface stops at a missing or wrong corner",
       [] {
         TPolyfaceRecord a, b;
         a.index = {0, 1, 2, -1};
         // The corner 99 doesn't exist among three vertices, so the face ends there and the valid
         // 0 after it isn't used. Two corners remain and are still drawn.
         b.index = {2, 1, 99, 0};
         return std::make_unique<Polyface_mesh_>(std::vector<Point3D>{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
                                                 std::vector<TPolyfaceRecord>{a, b}, 0);
       },
       "polygon 0,0 4,0 0,4;polygon 0,4 4,0;"},
      {"polygon mesh rows then columns",
       [] {
         // Rows run along N and stay open. Columns run along M, which flag 1 closes, so they
         // return to their first point.
         return std::make_unique<Polygon_mesh_>(2, 2, std::vector<Point3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                                                1, 0);
       },
       "polyline 0,0 1,0;polyline 0,1 1,1;polyline 0,0 0,1 0,0;polyline 1,0 1,1 1,0;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingCanvas canvas;
    c.make()->Draw(canvas, nullptr, Map);
    EXPECT_EQ(canvas.log, c.log);
  }
}

TEST(DxfEntities, InsertDrawsItsBlockThroughBothMatrices) {
  Entity_List blocks("Block_");
  auto block = std::make_unique<Block_>("B", Point3D{1, 0, 0});
  block->Entities.push_back(std::make_unique<Line_>(Point3D{1, 0, 0}, Point3D{2, 0, 0}, 0));
  blocks.Add(std::move(block));
  auto insert = MakeInsert({10, 10, 0}, {2, 2, 2}, 90, "B");
  // Draw has nothing but the name to go by until the block has been looked up here.
  ASSERT_TRUE(insert->ResolveBlockRefs(&blocks));
  TRecordingCanvas canvas;
  insert->Draw(canvas, nullptr, Map);
  // base point to the origin, turned by 90, doubled, moved to (10, 10)
  EXPECT_EQ(canvas.log, "line 10,10 10,12;");
  TRecordingCanvas marks;
  insert->DrawVertices(marks, nullptr, Map);
  // A single cross at the insertion point (10, 10): the vertices of the block's line are not
  // marked, since they belong to the block.
  EXPECT_EQ(marks.log, "line 8,8 13,13;line 8,12 13,7;");
}

}  // namespace
}  // namespace kelmoria
