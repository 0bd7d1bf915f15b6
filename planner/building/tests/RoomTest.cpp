// Rooms: area along the inner faces, centroid, texts, node insertion,
// inner wall faces, tessellation, XML, ray-tracer text and print.
#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>

#include <cmath>

#include "BuildingTestSupport.h"
#include "PlanDrawing.h"

namespace kelmoria {
namespace {

using namespace gl;
using testing_support::Near;

// Sums the triangle areas in the xz plane, leaving out y. Each area is taken without its sign, so
// both winding directions give the same sum, and overlapping triangles would count twice. The
// indices are used unchecked; callers test their range first.
double TriangleArea(const TRoomTessellation& t) {
  double sum = 0;
  // Written as i + 2 < size because size - 2 would wrap around on an empty list.
  for (std::size_t i = 0; i + 2 < t.Triangles.size(); i += 3) {
    const auto& a = t.Vertices[static_cast<std::size_t>(t.Triangles[i])];
    const auto& b = t.Vertices[static_cast<std::size_t>(t.Triangles[i + 1])];
    const auto& c = t.Vertices[static_cast<std::size_t>(t.Triangles[i + 2])];
    sum += std::fabs((b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2])) / 2;
  }
  return sum;
}

// A floor with a closed ring of four walls and one room on it. Neighbouring walls share their
// corner points, so the nodes are 0 to 3 in drawing order. The room reaches from the origin to +x
// and -z, and w and d measure between wall axes, not inner faces.
struct Rect {
  TGLFloor floor;
  TGLRoom* room;
  explicit Rect(float w = 4, float d = 3) {
    const TAffineVector p[] = {{0, 0, 0}, {w, 0, 0}, {w, 0, -d}, {0, 0, -d}};
    for (int i = 0; i < 4; ++i) floor.AddWall(p[i], p[(i + 1) % 4]);
    room = floor.AddRoom({0, 1, 2, 3});
  }
};

// The result must not depend on the winding. For the L-shape both coordinates come to 2.5 / 3, the
// area-weighted mean of its two parts. Points on one line have no area to divide by and give (0,
// 0).
TEST(RoomGeometry, CentroidOfKnownPolygons) {
  struct {
    std::vector<std::array<double, 2>> polygon;
    double x, z;
    const char* why;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0.5, 0.5, "unit square, exactly"},
      {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 0.5, 0.5, "clockwise"},
      // L of a 2 x 1 bar (centre 1, 0.5) and a 1 x 1 square above its left end (0.5, 1.5).
      {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, (2 * 1 + 1 * 0.5) / 3, (2 * 0.5 + 1 * 1.5) / 3, "L-shape"},
      {{{0, 0}, {1, 1}, {2, 2}}, 0, 0, "no area"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto r = PolygonCentroid(c.polygon);
    EXPECT_DOUBLE_EQ(r[0], c.x);
    EXPECT_DOUBLE_EQ(r[1], c.z);
  }
}

TEST(RoomGeometry, AreaAlongTheInnerFacesAndItsTexts) {
  // Keeps the decimal point in the texts whatever the user's locale, so they can be compared
  // literally.
  TDecimalPointScope dot;
  Rect r;
  // Walls of 0.24 take 0.12 from each side: 4 x 3 m between the axes leaves 3.76 x 2.76 = 10.3776
  // m².
  EXPECT_NEAR(r.room->UpdateArea(), 3.76 * 2.76, 1e-4);
  EXPECT_EQ(r.room->AreaTextObject->Text, "10.38 m²");
  EXPECT_EQ(r.room->NameText->Text, "Raum 1");
  const auto at = r.room->AreaTextObject->Position();
  EXPECT_NEAR(at[0], 2, 1e-5);
  EXPECT_NEAR(at[2], -1.5, 1e-5);
  EXPECT_TRUE(Near(r.room->NameText->Position(), {at[0], at[1], at[2] - 0.25f}));
  // The offset moves both texts from the centroid: x becomes 2 + 1 = 3, and the name's z becomes
  // -1.5 + 0.5 - 0.25 = -1.25.
  r.room->textdeltapos = {1, 0, 0.5f};
  r.room->UpdateArea();
  EXPECT_NEAR(r.room->AreaTextObject->Position()[0], 3, 1e-5);
  EXPECT_NEAR(r.room->NameText->Position()[2], -1.25, 1e-5);
  // A global switch, set back right after the text is made so that later tests stay metric.
  // 10.3776 m² are about 111.7 square feet.
  ObjectDefaults.Inch = true;
  r.room->UpdateArea();
  ObjectDefaults.Inch = false;
  EXPECT_EQ(r.room->AreaTextObject->Text, "111.7 sq.ft.");
  // 0.125 is exact in binary and so a true tie, which shows the rounding rule.
  EXPECT_EQ(AreaText(0.125, false), "0.12 m²") << "halves round to even";
}

TEST(RoomGeometry, AWallsNewThicknessMovesTheMitresAndTheAreaAtOnce) {
  TDecimalPointScope dot;
  Rect r;
  r.room->UpdateArea();
  // The front wall grows from 0.24 to 0.5: the room loses 0.13 m of depth
  // along the whole width; the side walls' corners follow.
  r.floor.Walls()[0]->SetThickness(0.5f);
  // Read before any further UpdateArea call: SetThickness itself must have renewed the text. 3.76
  // x 2.63 is 9.8888.
  EXPECT_EQ(r.room->AreaTextObject->Text, "9.89 m²");
  EXPECT_NEAR(r.room->UpdateArea(), 3.76 * 2.63, 1e-4);
  // The same thickness again changes nothing.
  r.floor.Walls()[0]->SetThickness(0.5f);
  EXPECT_EQ(r.room->AreaTextObject->Text, "9.89 m²");
}

TEST(RoomGeometry, AreaTextTakesTheUsersSeparatorOutsideReading) {
  // Holds the default locale, which is global to the process, until the end of the test.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(AreaText(10.3776, false), "10,38 m²");
  {
    TDecimalPointScope reading;
    EXPECT_EQ(AreaText(10.3776, false), "10.38 m²");
  }
  // The end of the scope brings the comma back.
  EXPECT_EQ(AreaText(10.3776, false), "10,38 m²");
  QLocale::setDefault(before);
}

// The order of the nodes is free, but the set must match completely: three of the four nodes find
// nothing, and neither does an empty list.
TEST(RoomGeometry, FindRoomByTheSetOfItsNodes) {
  Rect r;
  EXPECT_EQ(r.floor.FindRoomByNodes({3, 1, 0, 2}), r.room);
  EXPECT_EQ(r.floor.FindRoomByNodes({0, 1, 2}), nullptr);
  EXPECT_EQ(r.floor.FindRoomByNodes({}), nullptr);
}

// The floor has only nodes 0 and 1. The last case has three entries, but node 7 does not exist, so
// it too yields no area, no text and no triangles.
TEST(RoomGeometry, TooFewNodesGiveNoArea) {
  TGLFloor f;
  f.AddWall({0, 0, 0}, {4, 0, 0});
  struct {
    std::vector<int> nodes;
  } cases[] = {{{0, 1}}, {{0}}, {{}}, {{0, 1, 7}}};
  for (const auto& c : cases) {
    TGLRoom* r = f.AddRoom(c.nodes);
    EXPECT_EQ(r->UpdateArea(), 0);
    EXPECT_TRUE(r->AreaTextObject->Text.empty());
    EXPECT_TRUE(r->Tessellation(true).Triangles.empty());
  }
  // With two nodes the loop runs 0 to 1 and back to 0, both times along the one wall.
  EXPECT_EQ(f.AddRoom({0, 1})->GetBoundingWalls().size(), 2u) << "the edge and the closing edge";
}

TEST(RoomGeometry, InsertNodeIntoTheEdge) {
  struct {
    std::vector<int> loop, expected;
  } cases[] = {
      {{0, 1, 3}, {0, 2, 1, 3}},  // A, B, D gives A, C, B, D
      {{1, 3, 0}, {1, 3, 0, 2}},  // closing edge A-B: C appended
      {{1, 0, 3}, {1, 2, 0, 3}},  // either order
      {{3, 4, 5}, {3, 4, 5}},     // no such edge
  };
  for (const auto& c : cases) {
    TGLRoom r;
    r.nodeindices = c.loop;
    // Puts node 2 into the edge between 0 and 1. The room has no floor here; the loop's indices
    // are all that the insertion needs.
    r.InsertNode(0, 1, 2);
    EXPECT_EQ(r.nodeindices, c.expected);
  }
}

TEST(RoomGeometry, InnerWallFacesOnBothSidesOfAWall) {
  // Two rooms sharing the middle wall from (4, 0) to (4, -3).
  TGLFloor f;
  // The corners become nodes 0 to 5 in this order. The middle wall then joins the existing nodes 1
  // and 4, which both rooms list.
  const TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {8, 0, -3}, {4, 0, -3}, {0, 0, -3}};
  for (int i = 0; i < 6; ++i) f.AddWall(p[i], p[(i + 1) % 6]);
  TGLWall* middle = f.AddWall({4, 0, 0}, {4, 0, -3});
  TGLRoom* left = f.AddRoom({0, 1, 4, 5});
  TGLRoom* right = f.AddRoom({1, 2, 3, 4});
  left->SetInnerWallMaterial("links");
  right->SetInnerWallMaterial("rechts");
  // The first face of a wall drawn towards -z lies at +x: towards the right room.
  EXPECT_EQ(middle->FirstFace->Material.LibMaterialName, "rechts");
  EXPECT_EQ(middle->SecondFace->Material.LibMaterialName, "links");
  // The lowest byte is red, so 0x0000FF gives a diffuse red of 1. The check below compares that
  // channel only.
  right->SetInnerWallColor(0x0000FF);
  EXPECT_TRUE(Near({middle->FirstFace->Material.FrontProperties.Diffuse[0], 0, 0}, {1, 0, 0}));
  EXPECT_EQ(right->iwallcolor, 0x0000FFu);
}

// Each outline is tessellated for both facing directions. An area of -1 means that the area is not
// checked, and minCombined is a lower bound for the vertices added at crossings. The bow tie
// crosses once at (0.5, -0.5) and leaves two triangles of 0.25 each.
TEST(RoomTessellation, OutlinesAndCrossingEdges) {
  const auto outline = [](std::vector<std::array<float, 2>> xz) {
    std::vector<TAffineVector> v;
    for (auto& p : xz) v.push_back({p[0], 0, p[1]});
    return v;
  };
  // A {7/3} star: 7 nodes, 14 crossings, more combined vertices than nodes.
  std::vector<std::array<float, 2>> star;
  for (int i = 0; i < 7; ++i) {
    const double a = 2 * M_PI * (3 * i % 7) / 7;
    star.push_back({static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
  }
  struct {
    std::vector<TAffineVector> points;
    double area;
    int minCombined;
    const char* why;
  } cases[] = {
      {outline({{0, 0}, {1, 0}, {1, -1}, {0, -1}}), 1, 0, "square"},
      {outline({{0, 0}, {2, 0}, {2, -1}, {1, -1}, {1, -2}, {0, -2}}), 3, 0, "L-shape"},
      {outline({{0, 0}, {1, -1}, {1, 0}, {0, -1}}), 0.5, 1, "bow tie"},
      {outline(star), -1, 8, "star crossing itself"},
      {outline({{0, 0}, {1, 0}}), 0, 0, "two points"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (bool up : {true, false}) {
      const auto t = TessellateOutline(c.points, up);
      // Must come before TriangleArea, which uses the indices to reach into Vertices.
      for (int i : t.Triangles) ASSERT_TRUE(i >= 0 && static_cast<std::size_t>(i) < t.Vertices.size());
      EXPECT_GE(t.Combined, c.minCombined);
      if (c.area >= 0) {
        EXPECT_NEAR(TriangleArea(t), c.area, 1e-5);
      }
      // Seen along the pass's normal the triangles turn the same way.
      for (std::size_t i = 0; i + 2 < t.Triangles.size(); i += 3) {
        const auto& a = t.Vertices[static_cast<std::size_t>(t.Triangles[i])];
        const auto& b = t.Vertices[static_cast<std::size_t>(t.Triangles[i + 1])];
        const auto& d = t.Vertices[static_cast<std::size_t>(t.Triangles[i + 2])];
        // The y component of the triangle's normal. For (0, 0), (1, 0), (1, -1) it is 1, so the
        // triangle faces up. Slivers close to zero are passed over, since their sign would be
        // rounding noise.
        const float ny = (d[0] - a[0]) * (b[2] - a[2]) - (b[0] - a[0]) * (d[2] - a[2]);
        if (std::fabs(ny) > 1e-6f) {
          EXPECT_EQ(ny > 0, up);
        }
      }
    }
  }
}

TEST(RoomXML, RoundTripAndUnknownMaterials) {
  TGLSceneManager sm(false, nullptr, nullptr);
  // The only material in the library; "Fehlt" below is deliberately absent.
  sm.MaterialManager->MaterialLibrary.Add("Parkett");
  TGLFloor f;
  f.SceneManager = &sm;
  const TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, -3}, {0, 0, -3}};
  for (int i = 0; i < 4; ++i) f.AddWall(p[i], p[(i + 1) % 4]);
  TGLRoom* r = f.AddRoom({0, 1, 2, 3});
  r->Name = "Raum_A";
  r->NameText->Text = "Büro Süd";
  r->description = "Zwei Plätze\nam Fenster";
  r->showtextin3d = false;
  r->Material2D.FrontProperties.Diffuse = {0.25f, 0.5f, 0.75f, 1};
  r->Material3D.LibMaterialName = "Parkett";
  r->Material2D.LibMaterialName = "Fehlt";
  r->iwallcolor = 0x123456;
  r->iwallmaterial = "Putz";
  r->patternindex = 5;
  r->textdeltapos = {0.5f, 0, -0.25f};
  r->ShowArea = false;
  pugi::xml_document doc;
  auto rooms = doc.append_child("rooms");
  r->SaveToXML(rooms);
  auto o = rooms.child("object");
  EXPECT_STREQ(o.attribute("type").value(), "TGLRoom");
  EXPECT_STREQ(o.attribute("name").value(), "Raum_A");
  // The first twelve children must come in exactly this order; elements after them would not be
  // noticed.
  const char* order[] = {"roomname", "description", "nodeindices", "showtextin3d", "color_diffuse_2d", "materialname_2d",
                         "color_diffuse", "materialname", "iwallcolor", "iwallmaterial", "patternindex", "textdeltapos"};
  auto child = o.first_child();
  for (const char* key : order) {
    ASSERT_TRUE(child) << key;
    EXPECT_STREQ(child.name(), key);
    child = child.next_sibling();
  }
  TGLRoom* back = f.AddRoom({});
  back->LoadFromXML(o);
  EXPECT_EQ(back->NameText->Text, "Büro Süd");
  EXPECT_EQ(back->description, r->description);
  EXPECT_EQ(back->nodeindices, r->nodeindices);
  EXPECT_FALSE(back->showtextin3d);
  EXPECT_TRUE(Near({back->Material2D.FrontProperties.Diffuse[0], back->Material2D.FrontProperties.Diffuse[1],
                    back->Material2D.FrontProperties.Diffuse[2]},
                   {0.25f, 0.5f, 0.75f}));
  // The file carries one diffuse colour for the plan, and loading gives it to both sides.
  EXPECT_EQ(back->Material2D.BackProperties.Diffuse, back->Material2D.FrontProperties.Diffuse);
  EXPECT_EQ(back->Material3D.LibMaterialName, "Parkett");
  EXPECT_EQ(back->Material2D.LibMaterialName, "") << "a material the library lacks is dropped";
  EXPECT_EQ(back->iwallcolor, 0x123456u);
  // Unlike the plan material, this name survives although the library has no "Putz".
  EXPECT_EQ(back->iwallmaterial, "Putz");
  EXPECT_EQ(back->patternindex, 5);
  EXPECT_TRUE(Near(back->textdeltapos, {0.5f, 0, -0.25f}));
  // ShowArea was false when saved but is not carried over: the loaded room shows its area.
  EXPECT_TRUE(back->ShowArea);
  // Both rooms lie on the same floor, so equal node indices mean the same corners and the same
  // area.
  EXPECT_NEAR(back->UpdateArea(), r->UpdateArea(), 1e-9);
  // A damaged element reads with defaults, never throws.
  auto bad = doc.append_child("object");
  bad.append_child("iwallcolor").text() = "rot";
  bad.append_child("patternindex").text() = "99";
  // None of the three values is usable as it stands: a word for a colour, a pattern index that is
  // too high and ends at 7, and a node list with a letter in it.
  bad.append_child("nodeindices").text() = "1 x 2;";
  TGLRoom* broken = f.AddRoom({});
  EXPECT_NO_THROW(broken->LoadFromXML(bad));
  EXPECT_EQ(broken->patternindex, 7);
}

// Assign takes over the loop, pattern, description and 2D flag, but turns ShowArea on again. The
// copy has a name text object of its own with the same words, so the two rooms do not share one.
TEST(RoomCopy, TakesTheRoomAndShowsTheAreaAgain) {
  Rect r;
  r.room->ShowArea = false;
  r.room->patternindex = 6;
  r.room->description = "Lager";
  r.room->SetRender2D(false);
  TGLRoom* copy = r.floor.AddRoom({});
  copy->Assign(*r.room);
  EXPECT_TRUE(copy->ShowArea);
  EXPECT_EQ(copy->nodeindices, r.room->nodeindices);
  EXPECT_EQ(copy->patternindex, 6);
  EXPECT_EQ(copy->description, "Lager");
  EXPECT_FALSE(copy->Render2D);
  ASSERT_NE(copy->NameText, nullptr);
  EXPECT_EQ(copy->NameText->Text, r.room->NameText->Text);
  EXPECT_NE(copy->NameText, r.room->NameText);
  EXPECT_NEAR(copy->UpdateArea(), r.room->UpdateArea(), 1e-9);
}

TEST(RoomPOVRay, PolygonInTheFloorPlane) {
  Rect r(2, 1);
  TPOVLines lines;
  r.room->ExportPOVRay(lines);
  // Guards the fixed indexes below. The closing lines are counted from the end, so the number of
  // lines between corners and rotation may vary.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[0], "polygon");
  EXPECT_EQ(lines[1], "{");
  EXPECT_EQ(lines[2], "\t4,");
  // The corners are the nodes themselves, the full 2 x 1 m rather than the inner faces. The plan's
  // z is written as y, because the polygon is described flat in the xy plane; the 90 degree
  // rotation about x then lays it into the floor.
  EXPECT_EQ(lines[3], "<0, 0, 0>,<2, 0, 0>,<2, -1, 0>,<0, -1, 0>");
  EXPECT_EQ(lines[lines.size() - 3], "\trotate<90,0,0>");
  EXPECT_EQ(lines[lines.size() - 2], "}");
  EXPECT_EQ(lines.back(), "");
}

TEST(BuildingPrint, WallsAndRoomFillOnTheCanvas) {
  // 20 pixels a metre; pixels found through the print's own mapping.
  const auto pixel = [](const QImage& img, float x, float z) {
    int px = 0, py = 0;
    WorldToPaper({x, 0, z, 1}, px, py);
    return img.pixel(px, py);
  };
  struct {
    int pattern;
    bool hatches;
    QRgb centre;
    const char* why;
  } cases[] = {
      {0, true, qRgb(255, 0, 0), "solid pattern in the pattern colour"},
      {1, true, qRgb(0xF2, 0xF2, 0xF2), "no hatch: the fill colour"},
      {0, false, qRgb(0xF2, 0xF2, 0xF2), "hatch printing off: the fill colour"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The settings are global, so each case starts from the defaults and carries nothing over from
    // the one before.
    PlanPrintSettings = {};
    PlanPrintSettings.Scale = 5000;
    PlanPrintSettings.PaperHeight = 200;
    PlanPrintSettings.PrintHatches = c.hatches;
    QImage image(200, 200, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the check outside the wall needs a known white.
    image.fill(Qt::white);
    QPainter painter(&image);
    TGLFloor f;
    TGLWall* w = f.AddWall({1, 0, -5}, {9, 0, -5});
    w->SetThickness(2);
    f.UpdateNodeJoints(w->point1, true);
    w->patternindex = c.pattern;
    w->PatternColor = {1, 0, 0, 1};
    f.DrawToCanvas(painter);
    // Painting must be finished before the pixels are read.
    painter.end();
    // The wall is 2 m thick around z = -5 and covers -6 to -4. The sample at -5.5 lies inside it,
    // away from axis and faces, and the one at -7.5 lies well outside.
    EXPECT_EQ(pixel(image, 5, -5.5f), c.centre);
    EXPECT_EQ(pixel(image, 5, -7.5f), qRgb(255, 255, 255));
    // The outline is drawn along both faces.
    EXPECT_LT(qRed(pixel(image, 5, -4)), 80);
  }
  // A room's fill under its walls, solid in its plan colour.
  PlanPrintSettings.PrintHatches = true;
  QImage image(200, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  Rect r(8, 6);
  r.room->patternindex = 0;
  r.room->Material2D.FrontProperties.Diffuse = {0, 0, 1, 1};
  r.floor.DrawRoomFillsToCanvas(painter);
  painter.end();
  // The room covers x from 0 to 8 and z from 0 to -6: the first sample is its centre, the second
  // lies 1 m beyond its right edge.
  EXPECT_EQ(pixel(image, 4, -3), qRgb(0, 0, 255));
  EXPECT_EQ(pixel(image, 9, -3), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace kelmoria
