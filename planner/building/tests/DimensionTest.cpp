// Dimension lines: the measured points, the line, its extension lines,
// arrows and text by mode, ends that follow walls and wall elements and
// freeze when these go, layers, and the XML node.
#include <gtest/gtest.h>

#include <sstream>

#include <pugixml.hpp>

#include <QImage>
#include <QPainter>

#include "BuildingTestSupport.h"
#include "DelphiTypes.h"
#include "GLDimension.h"
#include "GLObjectGeometry.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "PlanDrawing.h"
#include "WallElementFixture.h"

namespace kelmoria {
namespace {

using namespace gl;
using testing_support::MakeTemplate;
using testing_support::Near;

// A floor with a scene manager (for ids) and a wall 4 m along x with a
// window centred 2 m from its first node.
struct TWallWithWindow {
  // Declared before the floor so that it outlives it: members are destroyed in reverse order, and
  // the floor is given this manager's address.
  TGLSceneManager sm{false, nullptr, nullptr};
  TGLFloor floor;
  TGLWall* w;
  TGLWallElement* e;
  // The wall owns the element, and e is a plain pointer into it. The template makes the window 1 m
  // wide, so with its centre at 2 m it spans x = 1.5 to 2.5, the numbers the labels below rest on.
  TWallWithWindow() {
    floor.SetSceneManager(&sm);
    w = floor.AddWall({0, 0, 0}, {4, 0, 0});
    e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*MakeTemplate());
    w->RefitElements();
    e->SetAbstandP1(2);
  }
  TGLDimensionLine* Horizontal();
};

// Dimensions takes over the new line, so the returned pointer is valid only while the floor keeps
// it. A floor's line gets the floor and no manager; a scene's own line is made the other way
// round.
TGLDimensionLine* AddDimension(TGLFloor& Floor) {
  return static_cast<TGLDimensionLine*>(Floor.Dimensions->AddChild(std::make_unique<TGLDimensionLine>(&Floor, nullptr)));
}

// Defined outside the struct because it needs AddDimension, which is declared after it. The ends
// and the distance are left for the test to set.
TGLDimensionLine* TWallWithWindow::Horizontal() {
  TGLDimensionLine* d = AddDimension(floor);
  d->SetMode(dmHorizontal);
  return d;
}

TEST(Dimensions, LineAndTextByMode) {
  struct {
    int mode;
    TAffineVector p1, p2;
    // The sign picks the side: for points at z = 0 and z = 1 a horizontal line with 0.5 lies at 1
    // + 0.5 = 1.5, with -0.5 at 0 - 0.5 = -0.5. The line is drawn 0.01 above the first point's
    // height, and labels are whole millimetres.
    float distance;
    TAffineVector a, b;
    const char* text;
    const char* why;
  } cases[] = {
      {dmHorizontal, {0, 0, 0}, {2, 0, 1}, 0.5f, {0, 0.01f, 1.5f}, {2, 0.01f, 1.5f}, "2000", "horizontal beyond the larger z"},
      {dmHorizontal, {0, 0, 0}, {2, 0, 1}, -0.5f, {0, 0.01f, -0.5f}, {2, 0.01f, -0.5f}, "2000", "negative: below the smaller z"},
      {dmVertical, {0, 0, 0}, {2, 0, 1}, 0.5f, {2.5f, 0.01f, 0}, {2.5f, 0.01f, 1}, "1000", "vertical beyond the larger x"},
      {dmVertical, {0, 0, 0}, {2, 0, 1}, -0.25f, {-0.25f, 0.01f, 0}, {-0.25f, 0.01f, 1}, "1000", "vertical, negative"},
      {dmDiagonal, {0, 0, 0}, {3, 0, 0}, 0.5f, {0, 0.01f, 0.5f}, {3, 0.01f, 0.5f}, "3000", "diagonal along x"},
      {dmDiagonal, {0, 0, 0}, {3, 0, -4}, 0, {0, 0.01f, 0}, {3, 0.01f, -4}, "5000", "diagonal measures the straight length"},
      {dmHorizontal, {0, 0.3f, 0}, {2, 0.9f, 1}, 0.5f, {0, 0.31f, 1.5f}, {2, 0.31f, 1.5f}, "2000", "the second end takes the first's height"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLFloor floor;
    TGLDimensionLine* d = AddDimension(floor);
    d->SetMode(c.mode);
    d->SetDistance(c.distance);
    d->V1 = c.p1, d->V2 = c.p2;
    const auto g = d->Geometry();
    ASSERT_FALSE(g.Empty);
    EXPECT_TRUE(Near(g.A, c.a)) << g.A[0] << " " << g.A[1] << " " << g.A[2];
    EXPECT_TRUE(Near(g.B, c.b)) << g.B[0] << " " << g.B[1] << " " << g.B[2];
    EXPECT_EQ(g.Label, c.text);
    // Extension lines run from the points to 0.05 beyond the line.
    EXPECT_TRUE(Near(g.Extensions[0][0], VectorAdd(c.p1, {0, 0.01f, 0}), 1e-5f) || c.p1[1] != c.p2[1]);
    // Checked for the row with unequal heights too, where the start point above is exempt.
    EXPECT_NEAR(VectorDistance(g.Extensions[0][1], g.A), 0.05f, 1e-5);
  }
}

// In each arrow, point 0 is the tip on the line's end and points 1 and 2 are the corners of its
// base, 0.05 back along the line and 0.06 apart. The tip at x = 2 thus has its base at 1.95.
TEST(Dimensions, ArrowsPointOutwards) {
  TGLFloor floor;
  TGLDimensionLine* d = AddDimension(floor);
  d->SetMode(dmHorizontal);
  d->SetDistance(0);
  d->V1 = {0, 0, 0}, d->V2 = {2, 0, 0};
  auto g = d->Geometry();
  // P1 left of P2: the arrow at A points to -x, its base 0.05 inside.
  EXPECT_TRUE(Near(g.Arrows[0][0], g.A));
  EXPECT_NEAR(g.Arrows[0][1][0], 0.05f, 1e-6);
  EXPECT_NEAR(std::fabs(g.Arrows[0][1][2] - g.Arrows[0][2][2]), 0.06f, 1e-6);
  EXPECT_NEAR(g.Arrows[1][1][0], 1.95f, 1e-6);
  d->SetMode(dmDiagonal);
  // Now the line runs straight towards -z. That gives -90 degrees, which already counts as upside
  // down, and puts the first arrow's base at z = -0.05.
  d->V2 = {0, 0, -2};
  g = d->Geometry();
  EXPECT_NEAR(g.Arrows[0][1][2], -0.05f, 1e-6) << "the base lies towards the other end";
  EXPECT_NEAR(g.Angle, -90, 1e-4);
  EXPECT_TRUE(g.UpsideDown);
}

TEST(Dimensions, EqualPointsDrawNothingAndAFixedTextReplacesTheLength) {
  TGLFloor floor;
  TGLDimensionLine* d = AddDimension(floor);
  d->V1 = d->V2 = {1, 0, 1};
  EXPECT_TRUE(d->Geometry().Empty);
  d->V2 = {1, 0, 3};
  d->Text = "lichte Weite";
  EXPECT_EQ(d->Geometry().Label, "lichte Weite");
  // An empty text brings the measured length back as the label.
  d->Text.clear();
  // A global switch that the label follows on the next call. It has to be reset at the end,
  // because other tests here expect millimetre labels.
  ObjectDefaults.Inch = true;
  EXPECT_EQ(d->Geometry().Label, FormatLength(2));
  EXPECT_NE(d->Geometry().Label, "2000");
  ObjectDefaults.Inch = false;
}

// An end holds both a pointer and an id. The pointer is dropped when the object goes or no longer
// fits, while the id stays until ResolveObjects looks it up again and either restores the pointer
// or clears the id.
TEST(Dimensions, EndsFollowWallsAndElementsAndFreezeWhenTheyGo) {
  TWallWithWindow t;
  TGLFloor& floor = t.floor;
  TGLWall* w = t.w;
  TGLWallElement* e = t.e;
  TGLDimensionLine* d = t.Horizontal();
  d->SetObject1(w), d->Edge1 = 1;  // first face start
  d->SetObject2(e), d->Edge2 = 2;  // element corner (-w/2, +t/2)
  EXPECT_EQ(d->ID1, w->id);
  EXPECT_EQ(d->ID2, e->ID);
  // The wall starts at x = 0 and the window's near corner is at 2 - 0.5 = 1.5. With the window
  // moved to 3 the corner is at 2.5.
  EXPECT_EQ(d->Geometry().Label, "1500");
  e->SetAbstandP1(3);
  EXPECT_EQ(d->Geometry().Label, "2500") << "the end follows the element";

  // The element goes: its end stays at the element's last corner.
  floor.ObjectRemoved(e);
  // The element must be reported as removed before it is destroyed here: the dimension holds a
  // plain pointer to it and has to read its last corner while it still exists.
  w->Remove(e).reset();
  EXPECT_EQ(d->Object2, nullptr);
  EXPECT_NE(d->ID2, 0);
  EXPECT_EQ(d->Geometry().Label, "2500");
  d->ResolveObjects();
  EXPECT_EQ(d->ID2, 0) << "no object of that id any more";

  // A wall end that is not a corner drops the wall and keeps its point.
  d->Edge1 = -1;
  d->V1 = {0.5f, 0, 0.12f};
  // The second end is still frozen at x = 2.5, so the length is 2.5 - 0.5 = 2. After this call the
  // wall pointer is gone, but its id is kept.
  EXPECT_EQ(d->Geometry().Label, "2000");
  EXPECT_EQ(d->Object1, nullptr);
  EXPECT_EQ(d->ID1, w->id);
  d->ResolveObjects();
  EXPECT_EQ(d->Object1, w) << "re-found by its id";
  // Objects that cannot be measured leave the end free.
  d->SetObject1(floor.Dimensions);
  EXPECT_EQ(d->Object1, nullptr);
  EXPECT_EQ(d->ID1, 0);
}

// Here the element goes along with its wall, and RemoveWall alone has to freeze the end, with no
// separate report for the element.
TEST(Dimensions, RemovingAWallFreezesTheEndsOnItsElements) {
  TWallWithWindow t;
  TGLFloor& floor = t.floor;
  TGLWall* w = t.w;
  TGLWallElement* e = t.e;
  TGLDimensionLine* d = t.Horizontal();
  d->V1 = {0, 0, 0};
  // Corner 3 is on the window's far side, at 2 + 0.5 = 2.5.
  d->SetObject2(e), d->Edge2 = 3;
  ASSERT_EQ(d->Geometry().Label, "2500");
  floor.RemoveWall(w);
  EXPECT_EQ(d->Object2, nullptr);
  EXPECT_EQ(d->Geometry().Label, "2500");
}

// A line without a floor follows the manager's visible layers in plan and print. A floor's line
// follows them in print only.
TEST(Dimensions, Layers) {
  TGLSceneManager sm(false, nullptr, nullptr);
  TGLFloor floor;
  floor.SetSceneManager(&sm);
  TGLDimensionLine* own = AddDimension(floor);
  TGLDimensionLine scene(nullptr, &sm);
  for (auto* d : {own, &scene}) d->Layer = 5;
  // Layer 0 in the visible set shows lines of other layers too, here one on layer 5.
  sm.LayerManager->VisibleLayers = {0};
  EXPECT_TRUE(scene.VisibleInPlan() && scene.VisibleOnPrint());
  sm.LayerManager->VisibleLayers = {5};
  EXPECT_TRUE(scene.VisibleInPlan());
  sm.LayerManager->VisibleLayers = {1};
  EXPECT_FALSE(scene.VisibleInPlan());
  EXPECT_FALSE(scene.VisibleOnPrint());
  EXPECT_TRUE(own->VisibleInPlan()) << "a floor's dimension is always drawn in its plan";
  EXPECT_FALSE(own->VisibleOnPrint());
}

TEST(Dimensions, XMLRoundTripFindsTheWallAgain) {
  TGLSceneManager sm(false, nullptr, nullptr);
  TGLFloor floor;
  floor.SetSceneManager(&sm);
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLDimensionLine* d = AddDimension(floor);
  d->Name = "Bem1";
  d->SetObject1(w), d->Edge1 = 2;
  // Edge -1 marks a free end, which is measured from the stored point V2 and so writes no object
  // class.
  d->V2 = {1, 0, -2}, d->Edge2 = -1;
  d->SetMode(dmVertical);
  d->SetDistance(-0.75f);
  d->Text = "Maß";
  d->Diffuse = {1, 0, 0, 1};
  d->Layer = 3;
  pugi::xml_document doc;
  d->SaveToXMLNode(doc.append_child("dimensions"));
  // The saved object is a child of the node handed in, hence the two steps down. Its type
  // attribute is the name used in the document, not the C++ class name.
  pugi::xml_node n = doc.first_child().first_child();
  EXPECT_STREQ(n.attribute("type").value(), "TGLDimension");
  EXPECT_STREQ(n.child_value("obj_class1"), "TGLWall");
  EXPECT_FALSE(n.child("obj_class2"));

  // Read into a second line on the same floor, where the wall with the saved id still exists and
  // can be found.
  TGLDimensionLine* back = AddDimension(floor);
  back->LoadFromXMLNode(n);
  EXPECT_EQ(back->Object1, w);
  EXPECT_EQ(back->Edge1, 2);
  EXPECT_EQ(back->Object2, nullptr);
  EXPECT_TRUE(Near(back->V2, {1, 0, -2}));
  EXPECT_EQ(back->Mode, dmVertical);
  EXPECT_FLOAT_EQ(back->Distance, -0.75f);
  EXPECT_EQ(back->Text, "Maß");
  EXPECT_EQ(back->Layer, 3);
  EXPECT_FLOAT_EQ(back->Diffuse[0], 1);

  // Unknown classes leave the end free; broken numbers stop reading.
  n.child("obj_class1").text().set("TGLSomething");
  TGLDimensionLine* other = AddDimension(floor);
  other->LoadFromXMLNode(n);
  EXPECT_EQ(other->Object1, nullptr);
  for (const char* field : {"edge1", "distance", "mode"}) {
    SCOPED_TRACE(field);
    pugi::xml_document broken;
    broken.append_copy(n);
    broken.first_child().child(field).text().set("x");
    TGLDimensionLine* b = AddDimension(floor);
    EXPECT_THROW(b->LoadFromXMLNode(broken.first_child()), EConvertError);
    // The document holds edge 2, so the -1 of a new line shows that a bad distance or mode also
    // leaves the edge untouched: the numbers are read before the line is changed.
    EXPECT_EQ(b->Edge1, -1) << "nothing taken over";
  }
}

TEST(Dimensions, PrintDrawsLineArrowsAndText) {
  // The print settings are global, so they are saved here and put back before the first check.
  const TPlanPrintSettings saved = PlanPrintSettings;
  PlanPrintSettings = {};
  PlanPrintSettings.Scale = 2000;
  PlanPrintSettings.PaperHeight = 200;
  TGLFloor floor;
  TGLDimensionLine* d = AddDimension(floor);
  d->SetMode(dmHorizontal);
  d->SetDistance(0.5f);
  d->V1 = {1, 0, -2}, d->V2 = {5, 0, -2};
  d->Diffuse = {1, 0, 0, 1};
  QImage img(400, 400, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  d->DrawToCanvas(p);
  // Ends painting on the image before its pixels are read.
  p.end();
  PlanPrintSettings = saved;
  // The line at z = -1.5 runs at paper y = 200 - 75 from x = 50 to 250.
  int red = 0;
  // Starting 10 pixels in from each end keeps the extension lines and arrows, which are 2.5 pixels
  // long at this scale, out of the count.
  for (int x = 60; x < 240; ++x) red += qRed(img.pixel(x, 125)) > 200 && qGreen(img.pixel(x, 125)) < 80;
  EXPECT_GT(red, 150);
  // The text stands in the middle, on the side away from the measured
  // points (they lie at paper y = 100, the line at 125).
  const auto redIn = [&](int y0, int y1) {
    // Looser limits than for the line, so that the blended edges of the glyphs count as red too.
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 120; x < 180; ++x) n += qRed(img.pixel(x, y)) > 150 && qGreen(img.pixel(x, y)) < 150;
    return n;
  };
  EXPECT_GT(redIn(127, 160), 10);
  // The band stops short of both the measured points' row at 100 and the line at 125, so red found
  // here could only be text on the wrong side.
  EXPECT_EQ(redIn(104, 123), 0);
}

// A copied floor keeps its dimension lines, on the copies of the walls.
TEST(Dimensions, CopiedFloorMeasuresItsOwnWalls) {
  TGLSceneManager sm(false, nullptr, nullptr);
  TGLFloor floor;
  floor.SetSceneManager(&sm);
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  w->id = sm.GetFreeID();
  TGLDimensionLine* d = AddDimension(floor);
  d->SetObject1(w), d->Edge1 = 0;
  d->V2 = {6, 0, 0};
  d->SetMode(dmHorizontal);
  const std::string label = d->Geometry().Label;
  auto copy = floor.Clone();
  auto* f = dynamic_cast<TGLFloor*>(copy.get());
  // The copy is used through this pointer from here on, so a failed cast must end the test.
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Dimensions->Count(), 1);
  auto* c = dynamic_cast<TGLDimensionLine*>(f->Dimensions->Children(0));
  ASSERT_NE(c, nullptr);
  // The line must point to the new floor and the new wall. Left on the originals it would give the
  // same label at first, but follow the wrong wall.
  EXPECT_EQ(c->Floor, f);
  ASSERT_EQ(f->Walls().size(), 1u);
  EXPECT_EQ(c->Object1, f->Walls()[0]);
  EXPECT_EQ(c->ID1, f->Walls()[0]->id);
  EXPECT_EQ(c->Geometry().Label, label);
}

// A scene's dimension line on a placed object: through the scene file it
// comes back as a dimension line, on the same object, and follows it.
TEST(Dimensions, SceneDocumentKeepsItsDimensionLineOnItsObject) {
  RegisterBuildingClasses();
  TGLSceneManager sm(false, nullptr, nullptr);
  // A group (saved for the text it holds).
  TGLObjectContainer* sign = sm.Sceneqvo->AddGroup(nullptr);
  sign->AddChild(std::make_unique<TGLText>(&sm));
  sign->Name = "Schild";
  sign->SetPosition(2, 0, 1);
  auto* d = dynamic_cast<TGLDimensionLine*>(sm.Dimensions->AddChild(CreateDimension(sm)));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->SceneManager, &sm);
  d->Name = "Bem1";
  // No edge is set, so the group is measured at its position: from x = 2 to the free end at x = 6
  // is 4 m.
  d->SetObject1(sign);  // the sign's origin
  d->V2 = {6, 0, 1};
  d->SetMode(dmHorizontal);
  d->SetDistance(0.5f);
  ASSERT_EQ(d->Geometry().Label, "4000");
  EXPECT_TRUE(d->Measures(*sign));

  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria scene";
  root.append_attribute("version") = 1;
  sm.SaveToXML(root, false);
  EXPECT_STREQ(root.child("dimensions").child("object").child_value("obj_class1"), "TGLObjectContainer");

  TGLSceneManager back(false, nullptr, nullptr);
  // Loads from the tree in memory into a second manager, so an object found there cannot be one of
  // the first scene's.
  back.LoadFromXML(root);
  ASSERT_EQ(back.Dimensions->Count(), 1);
  auto* loaded = dynamic_cast<TGLDimensionLine*>(back.Dimensions->Children(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Name, "Bem1");
  EXPECT_EQ(loaded->SceneManager, &back) << "the loading manager is gone";
  ASSERT_EQ(back.Sceneqvo->Count(), 1);
  auto* sign2 = back.Sceneqvo->Children(0);
  EXPECT_EQ(loaded->Object1, sign2);
  EXPECT_EQ(loaded->Mode, dmHorizontal);
  EXPECT_EQ(loaded->Geometry().Label, "4000");
  // The free end stays at x = 6, so moving the group to x = 3 leaves 3 m.
  sign2->SetPosition(3, 0, 1);
  EXPECT_EQ(loaded->Geometry().Label, "3000");
  back.UpdateDimensions();
  EXPECT_EQ(loaded->Object1, sign2);

  // Saved again, the document holds the same dimension.
  pugi::xml_document again;
  auto root2 = again.append_child("XML");
  // Back to the position of the first save, so that both documents describe the same state.
  sign2->SetPosition(2, 0, 1);
  back.SaveToXML(root2, false);
  std::ostringstream a, b;
  // Comparing the printed nodes as text covers every saved field at once, including those not
  // checked one by one above.
  root.child("dimensions").print(a);
  root2.child("dimensions").print(b);
  EXPECT_EQ(a.str(), b.str());
}

}  // namespace
}  // namespace kelmoria
