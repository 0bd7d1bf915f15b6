// The planner's 2D geometry, normals, polylines, primitives and mesh
// utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GLObjectGeometry.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "NachrichtenManager.h"
#include "PlannerGeometry.h"
#include "SceneTestSupport.h"

namespace kelmoria {
namespace {

using namespace testing_support;

// The intersection works on the infinite lines through both point pairs, so a result may lie
// outside the segments: y = x and x + y = 4 meet at (2, 2), past the ends of both. Parallel lines
// still yield a point, P4 when they are apart and P3 when they coincide, so a caller can't tell
// from x and y that there was no crossing.
TEST(PlannerGeometry, IntersectionsAndDistances) {
  struct {
    TPoint2D p1, p2, p3, p4;
    float x, y;
  } crossings[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 1},
      {{0, 0}, {1, 1}, {4, 0}, {3, 1}, 2, 2},   // beyond both segments
      {{0, 0}, {1, 0}, {2, 0}, {3, 5}, 2, 0},   // parallel? no: meets at P3
      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, 1, 1},   // parallel, not collinear: P4
      {{0, 0}, {1, 0}, {3, 0}, {5, 0}, 3, 0},   // collinear: P3
  };
  for (const auto& c : crossings) {
    // None of the expected results contains -1, so a call that left the outputs untouched would
    // fail the row.
    float x = -1, y = -1;
    SegmentIntersection(c.p1, c.p2, c.p3, c.p4, x, y);
    EXPECT_NEAR(x, c.x, 1e-6) << c.p3.X << "," << c.p3.Y;
    EXPECT_NEAR(y, c.y, 1e-6);
  }
  // Here the segment does end. (5, 4) lies beyond (2, 0), so the distance is that of the offset
  // (3, 4), which is 5, and not the height 4 above the line.
  struct {
    TPoint2D p, s1, s2;
    float distance;
  } distances[] = {
      {{1, 1}, {0, 0}, {2, 0}, 1},
      {{5, 4}, {0, 0}, {2, 0}, 5},  // beyond the end: to that end
      {{-3, 4}, {0, 0}, {2, 0}, 5},
      {{3, 4}, {0, 0}, {0, 0}, 5},  // a point segment
  };
  for (const auto& d : distances) EXPECT_NEAR(PointSegmentDistance(d.p, d.s1, d.s2), d.distance, 1e-6);
  float x, y;
  ClosestPointOnSegment({0, 0}, {4, 0}, {1, 3}, x, y);
  EXPECT_EQ(TPoint2D({x, y}), TPoint2D({1, 0}));
  EXPECT_TRUE(PointsCollinear({0, 0}, {1, 1}, {3, 3}));
  // A deviation of 0.001 at a distance of about 4 from the first point is already too much, so the
  // tolerance is tighter than that.
  EXPECT_FALSE(PointsCollinear({0, 0}, {1, 1}, {3, 3.001f}));
  // The border belongs to the rectangle: a corner counts as inside.
  EXPECT_TRUE(PointInRect({1, 0}, {0, 0}, {1, 1}));
  EXPECT_FALSE(PointInRect({1.001f, 0}, {0, 0}, {1, 1}));
  // The area is signed, positive for counter-clockwise points and negative for the same square run
  // clockwise. Callers that need a size must take the absolute value.
  EXPECT_FLOAT_EQ(PolygonArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1);
  EXPECT_FLOAT_EQ(PolygonArea({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), -1);
  EXPECT_TRUE(IsZeroEps(1, 1 + 1e-13));
  EXPECT_FALSE(SameValueEps(0.1, 1, 1.2));
}

// The position of a name in the list matters, since the checks address the patterns by index;
// inserting a name in the middle would shift those after it.
TEST(PlannerGeometry, HatchNamesAndTables) {
  const auto names = CreateStipplePatternNames();
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], "gefüllt");
  EXPECT_EQ(names[2], "schraffiert //");
  // The literal is escaped: the name ends in two backslashes, the counterpart of the two slashes
  // at index 2.
  EXPECT_EQ(names[3], "schraffiert \\\\");
  EXPECT_EQ(names[7], "diagonal gekreuzt");
  // The tables are indexed by whole degrees, not radians: entry 30 of Sin holds 0.5 and entry 45
  // of Tan holds 1.
  const auto& t = SinCosTanTables();
  EXPECT_FLOAT_EQ(t.Cos[0], 1);
  EXPECT_NEAR(t.Sin[30], 0.5, 1e-6);
  EXPECT_NEAR(t.Tan[45], 1, 1e-5);
}

// Two triangles sharing the edge (0,0,0)-(1,0,0), folded by the given angle.
TMeshObject Fold(float degrees) {
  TMeshObject m;
  const float r = degrees * cPIdiv180;
  // Vertex 3 is vertex 2 turned about the x axis by the given angle. At 0 degrees the two faces
  // lie on each other, at 180 they form a flat sheet.
  m.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, std::cos(r), std::sin(r)}};
  // The second face runs the shared edge backwards (1, 0), as neighbouring faces of one surface
  // do. The normals are (0, 0, 1) and (0, sin r, -cos r), so their dot product is -cos r, the
  // cosine of 180 - r.
  m.AddFaceGroup()->VertexIndices = {0, 1, 2, 1, 0, 3};
  return m;
}

// Two faces share a normal at a common vertex only if the angle between their normals is within
// the limit. At a limit of 25 a fold of 20 passes, as cos 20 = 0.94 lies above cos 25 = 0.91,
// while a fold of 90 gives 0 and stays sharp.
TEST(PlannerGeometry, SmoothNormalsCompareWithTheCosine) {
  struct {
    float fold;   // angle between the two faces' normals
    float limit;  // the smoothing angle
    bool smoothed;
  } cases[] = {
      {45, 25, false},   // the dot product 0.71 is below cos 25 = 0.91 (above 25 in radians, 0.44)
      {20, 25, true},
      {90, 25, false},
      {20, 180, false},  // 180 keeps the face normals
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.fold) + " at " + std::to_string(c.limit));
    // The fold turns the second face's normal by 180 - fold from the first's.
    TMeshObject m = Fold(180 - c.fold);
    BuildSmoothNormals(m, c.limit);
    const auto& fg = *m.FaceGroups[0];
    // The corners are addressed by fixed positions below, so a wrong count has to end the test
    // here.
    ASSERT_EQ(fg.NormalIndices.size(), 6u);
    // Corner 0 of face one and corner 1 of face two are the same vertex.
    const bool shared = fg.NormalIndices[0] == fg.NormalIndices[4];
    EXPECT_EQ(shared, c.smoothed);
    // Averaged normals have to be normalized again, since the sum of two unit vectors is in
    // general not of length 1.
    for (const auto& n : m.Normals) EXPECT_NEAR(VectorLength(n), 1, 1e-5);
  }
}

// Three coincident vertices give a zero cross product, which has no direction to normalize. A
// fixed unit vector takes its place, and the three corners share that one entry.
TEST(PlannerGeometry, SmoothNormalsSurviveDegenerateFaces) {
  TMeshObject m;
  m.Vertices = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  m.AddFaceGroup()->VertexIndices = {0, 1, 2};
  BuildSmoothNormals(m, 25);
  ASSERT_EQ(m.Normals.size(), 1u);
  EXPECT_EQ(m.Normals[0], (TAffineVector{-1, 0, 0}));  // (1, 0, 0) negated
  TMeshObject none;
  BuildSmoothNormals(none, 25);  // no face group: nothing
  EXPECT_TRUE(none.Normals.empty());
}

// The manager puts its questions to optional handlers. Without one it answers with a default
// (false, an empty string, a fixed name), so the scene code can ask without checking whether
// anybody listens.
TEST(NachrichtenManager, UnservedQuestionsHaveDefaults) {
  TNachrichtenManager m;
  EXPECT_FALSE(m.HasSalesLines(4));
  EXPECT_EQ(m.OwnAddressField("Firma"), "");
  EXPECT_EQ(m.PlanningName(), "planner_scene_tests");
  m.OnHasSalesLines = [](int id) { return id == 4; };
  m.OnGetPlanningName = [] { return std::string("Büro Süd"); };
  EXPECT_TRUE(m.HasSalesLines(4));
  EXPECT_EQ(m.PlanningName(), "Büro Süd");
  // Clear drops the handler itself, so the bool test of the member turns false and later questions
  // get the default again.
  m.Clear();
  EXPECT_FALSE(m.OnHasSalesLines);
}

// AddNodeUnique returns the index of the node and also appends that index to NodeIndices, even
// when the node already exists. Four calls with three different points therefore leave three nodes
// and four indices.
TEST(LinesEx, UniqueNodesAndWelding) {
  TGLLinesEx l;
  // In this mode the indices are read in pairs, each pair one segment, which is what lets welding
  // remove a single segment further down.
  l.SplineMode = TLineSplineMode::lsmSegments;
  EXPECT_EQ(l.AddNodeUnique(TAffineVector{0, 0, 0}), 0);
  EXPECT_EQ(l.AddNodeUnique(TAffineVector{1, 0, 0}), 1);
  EXPECT_EQ(l.AddNodeUnique(TAffineVector{0, 0, 0}), 0);
  // A distance of 0.0005 makes a separate node: merging near points is left to WeldNodes with its
  // own tolerance.
  EXPECT_EQ(l.AddNodeUnique(TAffineVector{1.0005f, 0, 0}), 2);
  EXPECT_EQ(l.Nodes.size(), 3u);
  EXPECT_EQ(l.NodeIndices, (std::vector<int>{0, 1, 0, 2}));
  // Homogeneous points compare the fourth component too.
  EXPECT_EQ(l.AddNodeUnique(TVector{5, 5, 5, 1}), 3);
  EXPECT_EQ(l.AddNodeUnique(TVector{5, 5, 5, 2}), 4);
  EXPECT_EQ(l.AddNodeUnique(TVector{5, 5, 5, 2}), 4);
  // Takes back the three homogeneous additions, which had brought the list to seven indices and
  // five nodes. Both lists must be cut together, or indices 3 and 4 would point at nodes that are
  // gone.
  l.NodeIndices.resize(4);
  l.Nodes.resize(3);

  // Segment (1,0,0)-(1.0005,0,0) collapses and goes; its node stays.
  l.AddNodeUnique(TAffineVector{1, 0, 0});
  l.AddNodeUnique(TAffineVector{1.0005f, 0, 0});
  // Before the call the pairs are 0-1, 0-2 and 1-2. Nodes 1 and 2 lie 0.0005 apart, within 0.001,
  // and merge at their midpoint 1.00025. The pairs become 0-1, 0-1 and 1-1, and only the last is
  // dropped; the doubled segment stays.
  l.WeldNodes(0.001f);
  EXPECT_EQ(l.Nodes.size(), 2u);
  EXPECT_NEAR(l.Nodes[1].Point[0], 1.00025f, 1e-6);
  EXPECT_EQ(l.NodeIndices, (std::vector<int>{0, 1, 0, 1}));
}

// These values matter beyond construction: the render switches are not restored by loading, so a
// loaded primitive shows them as they are set here.
TEST(Primitives, ConstructionValues) {
  TGLCubeEx cube;
  TGLCylinderEx cylinder;
  TGLConeEx cone;
  TGLSphereEx sphere;
  EXPECT_TRUE(cube.RenderMesh);
  EXPECT_FALSE(cube.RenderLines);
  // The casts give the list one element type; pointers to three different classes could not be
  // deduced to a common one.
  for (const TPrimitiveStyle* s : {static_cast<TPrimitiveStyle*>(&cylinder), static_cast<TPrimitiveStyle*>(&cone),
                                   static_cast<TPrimitiveStyle*>(&sphere)}) {
    EXPECT_TRUE(s->RenderMesh && s->RenderLines);
    EXPECT_EQ(s->LineWidth, 2);
    EXPECT_EQ(s->LineColor, 0u);
  }
  EXPECT_EQ(cylinder.Stacks, 1);
  EXPECT_EQ(cone.Stacks, 1);
  EXPECT_EQ(sphere.Stacks, 16);
  TAffineVector min, max;
  cylinder.TopRadius = 0.7f;
  cylinder.Height = 2;
  ASSERT_TRUE(cylinder.LocalBounds(min, max));
  // The cylinder is centred on its origin, so a height of 2 reaches z = 1, and the radius bounds x
  // and y.
  EXPECT_EQ(max, (TAffineVector{0.7f, 0.7f, 1}));  // the axis is z
}

// The segment count rises in steps with the size. A step includes its upper end, as 0.25 still
// gives 16 while 0.3 gives 24.
TEST(Primitives, SegmentCountBySize) {
  struct {
    float size;
    int segments;
  } cases[] = {{0.1f, 16}, {0.25f, 16}, {0.3f, 24}, {0.6f, 32}, {1.5f, 48}, {2.5f, 64}};
  for (const auto& c : cases) EXPECT_EQ(SegmentsForSize(c.size, 16), c.segments) << c.size;
}

// Every primitive inside a block of a scene document, written and read
// back with all stored fields; the switches come back with their
// construction values.
TEST(Primitives, RoundTripInsideASceneDocument) {
  RegisterTestClasses();
  TGLSceneManager m(false, nullptr, nullptr);
  TGLBlock* b = m.BlockPool->AddBlock("Tisch", "1");
  auto* cube = b->AddNewChild<TGLCubeEx>();
  cube->Name = "Platte";
  cube->CubeWidth = 1.6f, cube->CubeHeight = 0.8f, cube->CubeDepth = 0.025f;
  cube->SetPosition(0.8f, 0.4f, 0.72f);
  // Set to the opposite of its construction value, so that the false found after loading shows
  // that the switch did not travel through the document.
  cube->RenderLines = true;
  auto* cyl = b->AddNewChild<TGLCylinderEx>();
  cyl->Name = "Bein";
  // The radii differ widely on purpose of the slice check below: 0.6 leads to 32 slices, whereas
  // 0.02 would lead to 16.
  cyl->TopRadius = 0.6f, cyl->BottomRadius = 0.02f, cyl->Height = 0.7f;
  cyl->SetScale({1, 2, 1});
  auto* cone = b->AddNewChild<TGLConeEx>();
  cone->BottomRadius = 0.3f, cone->Height = 0.1f;
  auto* sphere = b->AddNewChild<TGLSphereEx>();
  sphere->Radius = 0.6f;
  sphere->SetPosition(1, 2, 3);
  AddGraphic(m, "G")->AddProxy(b, "");

  pugi::xml_document doc;
  m.SaveToXML(doc.append_child("XML"), false);
  // Each level of the scene nests its objects in a children element. The first object of the block
  // pool is the block, and its own children element holds the four primitives.
  auto children = doc.child("XML").child("blockpool").child("children").child("object").child("children");
  std::vector<std::string> types;
  for (auto o : children.children()) types.emplace_back(o.attribute("type").value());
  // The type attribute carries the class name, and the order in the document is the order of
  // insertion, on which the index access after loading relies.
  EXPECT_EQ(types, (std::vector<std::string>{"TGLCubeEx", "TGLCylinderEx", "TGLConeEx", "TGLSphereEx"}));
  EXPECT_STREQ(children.child("object").child("cubesize").text().get(), "1.6 0.8 0.025;");

  // Loading goes into a second manager, so nothing found there can be left over from the objects
  // that were saved.
  TGLSceneManager back(false, nullptr, nullptr);
  back.LoadFromXML(doc.child("XML"));
  ASSERT_EQ(back.BlockPool->Count(), 1);
  TGLBlock* rb = back.BlockPool->Blocks(0);
  ASSERT_EQ(rb->Count(), 4);
  auto* c2 = dynamic_cast<TGLCubeEx*>(rb->Children(0));
  auto* y2 = dynamic_cast<TGLCylinderEx*>(rb->Children(1));
  auto* k2 = dynamic_cast<TGLConeEx*>(rb->Children(2));
  auto* s2 = dynamic_cast<TGLSphereEx*>(rb->Children(3));
  // A child of the wrong class makes its cast null; the test must stop here, before the pointers
  // are used.
  ASSERT_TRUE(c2 && y2 && k2 && s2);
  EXPECT_EQ(c2->Name, "Platte");
  EXPECT_EQ((TAffineVector{c2->CubeWidth, c2->CubeHeight, c2->CubeDepth}), (TAffineVector{1.6f, 0.8f, 0.025f}));
  EXPECT_EQ(c2->Position(), cube->Position());
  EXPECT_FALSE(c2->RenderLines);
  EXPECT_EQ((std::array<float, 3>{y2->TopRadius, y2->BottomRadius, y2->Height}), (std::array<float, 3>{0.6f, 0.02f, 0.7f}));
  EXPECT_EQ(y2->Scale(), (TAffineVector{1, 2, 1}));
  // Slices are derived on loading and not kept at their construction value: a radius of 0.6 gives
  // 32 and the cone's 0.3 gives 24.
  EXPECT_EQ(y2->Slices, 32);  // from the top radius
  EXPECT_EQ(k2->BottomRadius, 0.3f);
  EXPECT_EQ(k2->Slices, 24);
  EXPECT_EQ(s2->Slices, 32);
  // The sphere derives its stacks from the radius as well; a freshly constructed one has 16.
  EXPECT_EQ(s2->Stacks, 32);
  EXPECT_EQ(s2->Position(), (TAffineVector{1, 2, 3}));
}

// Geometry keys are mandatory and strict: text in place of a number, a missing key and two numbers
// where three are needed each abort the load. No default is put in for the damaged value.
TEST(Primitives, DamagedKeysFailTheLoad) {
  struct {
    const char* object;
  } cases[] = {
      {R"(<object type="TGLCylinderEx" name="c"><topradius>x</topradius><bottomradius>1</bottomradius><height>1</height></object>)"},
      {R"(<object type="TGLConeEx" name="c"><height>1</height></object>)"},
      {R"(<object type="TGLSphereEx" name="c"/>)"},
      {R"(<object type="TGLCubeEx" name="c"><cubesize>1 2</cubesize></object>)"},
      {R"(<object type="TGLCubeEx" name="c"/>)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.object);
    TGLSceneManager m(false, nullptr, nullptr);
    const std::string xml = std::string(R"(<XML><blockpool><children><object type="TGLBlock" name="B" version="1"><children>)") +
                            c.object + "</children></object></children></blockpool></XML>";
    pugi::xml_document doc;
    // The text must parse as XML, so that a failure in the load comes from the content of the
    // object and not from the markup.
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    // The exception is caught by hand because its message is checked too: an error deep in one
    // primitive surfaces as the error of the whole block pool. An exception of another type would
    // leave the test body and fail it.
    try {
      m.LoadFromXML(doc.child("XML"));
      ADD_FAILURE() << "loaded";
    } catch (const Tqvo_exception& e) {
      EXPECT_STREQ(e.what(), "Fehler beim Laden des BlockPools");
    }
    // A failed load leaves no half-read block behind in the pool.
    EXPECT_EQ(m.BlockPool->Count(), 0);
  }
}

// Sums half the length of the cross product of two edges for each triangle. It reads the first
// face group only and takes its indices in threes, so the mesh must have a group and that group
// must hold plain triangles.
float MeshArea(const TMeshObject& m) {
  float area = 0;
  const auto& v = m.FaceGroups[0]->VertexIndices;
  // Written as t + 2 < size, since size - 2 would wrap around for an empty list. An incomplete
  // last triple is skipped.
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    const auto& a = m.Vertices[static_cast<std::size_t>(v[t])];
    area += VectorLength(VectorCrossProduct(VectorSubtract(m.Vertices[static_cast<std::size_t>(v[t + 1])], a),
                                            VectorSubtract(m.Vertices[static_cast<std::size_t>(v[t + 2])], a))) / 2;
  }
  return area;
}

// A quad 0 1 2 3 is split along 0-2, and a fan repeats its first vertex in each triangle. In a
// strip the second triangle is written 1 3 2 and not 1 2 3, as strips alternate their winding and
// the face would otherwise look the other way.
TEST(MeshUtils, FaceGroupsBecomeTriangles) {
  struct {
    TFaceGroupMeshMode mode;
    std::vector<int> in, out;
  } cases[] = {
      {TFaceGroupMeshMode::fgmmQuads, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
      {TFaceGroupMeshMode::fgmmTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 1, 3, 2}},
      {TFaceGroupMeshMode::fgmmTriangleFan, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
      {TFaceGroupMeshMode::fgmmTriangles, {0, 1, 2}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    TFGVertexNormalTexIndexList g;
    g.Mode = c.mode;
    // Both lists start out equal and must end equal: a corner keeps its normal only if the two are
    // reordered in the same way.
    g.VertexIndices = g.NormalIndices = c.in;
    ConvertFaceGroupToTriangles(g);
    EXPECT_EQ(g.VertexIndices, c.out);
    EXPECT_EQ(g.NormalIndices, c.out);
    EXPECT_EQ(g.Mode, TFaceGroupMeshMode::fgmmTriangles);
  }
  TMeshObject m;
  m.AddFaceGroup()->VertexIndices = {0, 1, 2};
  auto* fan = m.AddFaceGroup();
  fan->Mode = TFaceGroupMeshMode::fgmmTriangleFan;
  fan->VertexIndices = {3, 4, 5, 6};
  // The fan must be turned into triangles before its indices are appended. 3 4 5 6 arrives as 3 4
  // 5 3 5 6; joined unconverted it would be read as one triangle and a stray index.
  MergeFaceGroups(m);
  ASSERT_EQ(m.FaceGroups.size(), 1u);
  EXPECT_EQ(m.FaceGroups[0]->VertexIndices, (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
  // Reverses the corners within each triple, 0 1 2 to 2 1 0, and leaves the order of the triangles
  // alone.
  ReverseFaceWinding(m);
  EXPECT_EQ(m.FaceGroups[0]->VertexIndices, (std::vector<int>{2, 1, 0, 5, 4, 3, 6, 5, 3}));
}

TEST(MeshUtils, BuiltMeshesHaveTheirAreasAndBounds) {
  TGLFreeForm box, sphere, cylinder, cone;
  BuildBoxMesh(box, {0, 0, 0}, {2, 1, 0.5f}, false);
  BuildSphereMesh(sphere, 48, 48, 1);
  BuildCylinderMesh(cylinder, 64, 0.5f, 2);
  BuildConeMesh(cone, 64, 1, 1);
  // Twice the sum of the three face sizes 2 x 1, 2 x 0.5 and 1 x 0.5, which is 7.
  EXPECT_NEAR(MeshArea(*box.MeshObjects[0]), 2 * (2 + 1 + 0.5f), 1e-5);
  // Six faces of two triangles with three corners each. The 24 vertices are four per face, which
  // lets each face have its own normals.
  EXPECT_EQ(box.MeshObjects[0]->FaceGroups[0]->VertexIndices.size(), 36u);
  EXPECT_EQ(box.MeshObjects[0]->Vertices.size(), 24u);  // corners shared within a face only
  EXPECT_NEAR(MeshArea(*sphere.MeshObjects[0]), 4 * M_PI, 0.04);  // tessellation falls short by about 0.2 %
  // The side 2 pi r h plus two caps of pi r squared. The check fails if a cap is missing, as each
  // adds about 0.79 against a tolerance of 0.02.
  EXPECT_NEAR(MeshArea(*cylinder.MeshObjects[0]), 2 * M_PI * 0.5 * 2 + 2 * M_PI * 0.25, 0.02);
  // The base pi plus the side pi r s, where the slant s is the root of 2 for a radius and height
  // of 1.
  EXPECT_NEAR(MeshArea(*cone.MeshObjects[0]), M_PI + M_PI * std::sqrt(2.0), 0.02);
  TAffineVector min, max;
  ASSERT_TRUE(cylinder.LocalBounds(min, max));
  EXPECT_NEAR(min[2], -1, 1e-6);
  EXPECT_NEAR(max[2], 1, 1e-6);
  ASSERT_TRUE(sphere.LocalBounds(min, max));
  EXPECT_NEAR(max[2], 1, 1e-5);  // poles on z
  // An outward box: every face normal points away from the centre.
  const auto& mo = *box.MeshObjects[0];
  // Vertices and normals run in parallel here, normal i belonging to vertex i. The subtracted
  // point is the middle of the 2 x 1 x 0.5 box.
  for (std::size_t i = 0; i < mo.Vertices.size(); ++i)
    EXPECT_GT(VectorDotProduct(mo.Normals[i], VectorSubtract(mo.Vertices[i], {1, 0.5f, 0.25f})), 0);
}

TEST(MeshUtils, WeldingAndFeatureEdges) {
  // Two triangles sharing an edge through marginally different vertices,
  // and one that collapses.
  TMeshObject m;
  m.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1.00001f, 0, 0}, {0, 1.00001f, 0}, {1, 1, 0}, {5, 5, 5}, {5, 5, 5.00001f}, {6, 5, 5}};
  auto* fg = m.AddFaceGroup();
  // Once 3, 4 and 7 merge into 1, 2 and 6, the triangle 6 7 8 has two equal corners and is
  // removed. The vertices are renumbered without gaps, so old 5 becomes 3. Six remain, including
  // the two that only the removed triangle used.
  fg->VertexIndices = {0, 1, 2, 6, 7, 8, 3, 5, 4};
  // The numbers serve as labels that show which corner each entry came from; the mesh has no
  // normals or texture places behind them.
  fg->NormalIndices = {10, 11, 12, 13, 14, 15, 16, 17, 18};
  fg->TexCoordIndices = {20, 21, 22, 23, 24, 25, 26, 27, 28};
  WeldMeshVertices(m, 0.0001f);
  EXPECT_EQ(m.Vertices.size(), 6u);
  EXPECT_EQ(fg->VertexIndices, (std::vector<int>{0, 1, 2, 1, 3, 2}));
  // the collapsed middle triangle takes its normals and texture places along
  EXPECT_EQ(fg->NormalIndices, (std::vector<int>{10, 11, 12, 16, 17, 18}));
  EXPECT_EQ(fg->TexCoordIndices, (std::vector<int>{20, 21, 22, 26, 27, 28}));

  TGLFreeForm box;
  BuildBoxMesh(box, {0, 0, 0}, {1, 1, 1}, false);
  TGLLinesEx edges;
  // Edges are found through shared vertex indices, not through equal positions. In the raw box
  // only the two triangles of one face share an edge, and that diagonal is flat. Weld a mesh
  // before asking for its edges.
  ExtractFeatureEdges(edges, box);
  EXPECT_TRUE(edges.NodeIndices.empty());  // unwelded: no shared indices
  WeldFreeFormVertices(box, 0.0001f);
  EXPECT_EQ(box.MeshObjects[0]->Vertices.size(), 8u);
  ExtractFeatureEdges(edges, box);
  // Two indices per edge. The six face diagonals are shared too but drop out, as their triangles
  // lie in one plane.
  EXPECT_EQ(edges.NodeIndices.size(), 24u);  // twelve edges once each
  EXPECT_EQ(edges.Nodes.size(), 8u);

  TGLFreeForm flat;
  auto* mo = flat.AddMeshObject();
  mo->Vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  mo->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 2, 3, 1, 4, 5, 1, 5, 2};
  // The edges of the box are still in this object. The empty result shows that a call replaces the
  // former content, and that the shared edges of coplanar triangles are left out.
  ExtractFeatureEdges(edges, flat);
  EXPECT_TRUE(edges.NodeIndices.empty());
}

// The edges of a welded sphere as the pairwise rule gives them: every pair
// of triangles sharing two indices, in the order of the pairs.
TEST(MeshUtils, FeatureEdgesFollowThePairwiseRuleInItsOrder) {
  // A coarse sphere keeps the angles between neighbouring faces large enough to count as features,
  // and its poles bring in triangles that meet in many pairs.
  TGLFreeForm sphere;
  BuildSphereMesh(sphere, 6, 4, 1);
  WeldFreeFormVertices(sphere, 0.0001f);
  const auto& mo = *sphere.MeshObjects[0];
  const auto& idx = mo.FaceGroups[0]->VertexIndices;
  std::vector<int> expected;
  // A slow reference that compares every triangle with each later one, so a pair is met once. The
  // order of these two loops is the order the extracted edges must have.
  for (std::size_t t1 = 0; t1 + 2 < idx.size(); t1 += 3)
    for (std::size_t t2 = t1 + 3; t2 + 2 < idx.size(); t2 += 3) {
      // Two slots are enough: the outer loop stops at two finds, and the break after a match lets
      // one corner of the first triangle count once only.
      int shared[2], found = 0;
      for (std::size_t a = t1; a < t1 + 3 && found < 2; ++a)
        for (std::size_t b = t2; b < t2 + 3; ++b)
          if (idx[a] == idx[b]) {
            shared[found++] = idx[a];
            break;
          }
      if (found < 2) continue;
      const auto n = [&](std::size_t t) {
        const auto& v = mo.Vertices;
        return VectorNormalize(VectorCrossProduct(VectorSubtract(v[idx[t + 1]], v[idx[t]]), VectorSubtract(v[idx[t + 2]], v[idx[t]])));
      };
      const TAffineVector n1 = n(t1), n2 = n(t2);
      // A triangle without area has no normal and so no angle to compare.
      if (VectorLength(n1) == 0 || VectorLength(n2) == 0) continue;
      // Rounding can push the dot product of two unit vectors slightly past 1, where acos yields
      // NaN, hence the clamp. The angle is rounded to whole degrees, so 15.6 counts as 16, and 180
      // becomes 0, which treats faces folded flat onto each other as flat.
      const int angle = static_cast<int>(std::lround(std::acos(std::clamp(static_cast<double>(VectorDotProduct(n1, n2)), -1.0, 1.0)) / cPIdiv180)) % 180;
      if (angle >= 16 && angle <= 164) expected.insert(expected.end(), {shared[0], shared[1]});
    }
  // Without this an empty result on both sides would pass and compare nothing.
  ASSERT_FALSE(expected.empty());
  TGLLinesEx edges;
  ExtractFeatureEdges(edges, sphere);
  ASSERT_EQ(edges.NodeIndices.size(), expected.size());
  // Compares positions, because the edge object numbers its nodes itself and its indices need not
  // match those of the mesh.
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(edges.Nodes[static_cast<std::size_t>(edges.NodeIndices[i])].Point, mo.Vertices[static_cast<std::size_t>(expected[i])]) << i;
}

TEST(MeshUtils, BoxMappingAndCentring) {
  TMeshObject m;
  m.Vertices = {{1, 2, 3}};
  // The largest component of the normal picks the axis to drop: z leaves x and y, x leaves y and
  // z, y leaves x and z. The first normal ties between y and z, and z wins. The one vertex (1, 2,
  // 3) thus gets three different places, each coordinate lowered by 0.5.
  m.Normals = {{0, 0.7071f, 0.7071f}, {1, 0, 0}, {0, 1, 0.2f}};
  auto* g = m.AddFaceGroup();
  g->VertexIndices = {0, 0, 0};
  g->NormalIndices = {0, 1, 2};
  BoxMapTexCoords(m);
  ASSERT_EQ(g->TexCoordIndices.size(), 3u);
  EXPECT_EQ(m.TexCoords[static_cast<std::size_t>(g->TexCoordIndices[0])], (TAffineVector{0.5f, 1.5f, 1}));  // z rule
  EXPECT_EQ(m.TexCoords[static_cast<std::size_t>(g->TexCoordIndices[1])], (TAffineVector{1.5f, 2.5f, 1}));  // x rule
  EXPECT_EQ(m.TexCoords[static_cast<std::size_t>(g->TexCoordIndices[2])], (TAffineVector{0.5f, 2.5f, 1}));  // y rule

  TGLBlock b;
  auto* l = b.AddNewChild<TGLLinesEx>();
  l->AddNode(2, 2, 0);
  l->AddNode(4, 6, 2);
  auto* ff = b.AddNewChild<TGLFreeForm>();
  ff->AddMeshObject()->Vertices = {{-1, -1, -1}, {3, 1, 1}};
  // Moves the origin of each child to the middle of its bounds and shifts the points back by the
  // same amount, so nothing moves within the block. The nodes span (2, 2, 0) to (4, 6, 2): the
  // middle (3, 4, 1) becomes the position and the first node (-1, -2, -1).
  CenterBlockLines(b);
  CenterBlockMeshes(b);
  EXPECT_EQ(l->Position(), (TAffineVector{3, 4, 1}));
  EXPECT_EQ(l->Nodes[0].Point, (TAffineVector{-1, -2, -1}));
  EXPECT_EQ(ff->Position(), (TAffineVector{1, 0, 0}));
  EXPECT_EQ(ff->MeshObjects[0]->Vertices[1], (TAffineVector{2, 1, 1}));
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// Two colour sources that differ for some indices: 7 is white in the table but black when
// computed, and 13 is 166, 83, 83 against 204, 102, 102. They are not interchangeable.
TEST(ObjectGeometry, ColourIndices) {
  struct {
    int index;
    TColor table, computed;
  } cases[] = {
      {1, RGBColor(255, 0, 0), RGBColor(255, 0, 0)},
      {7, RGBColor(255, 255, 255), RGBColor(0, 0, 0)},
      {8, RGBColor(152, 152, 152), RGBColor(128, 128, 128)},
      {10, RGBColor(255, 0, 0), RGBColor(255, 0, 0)},
      {11, RGBColor(255, 128, 128), RGBColor(255, 128, 128)},
      {13, RGBColor(166, 83, 83), RGBColor(204, 102, 102)},
      {19, RGBColor(38, 19, 19), RGBColor(76, 38, 38)},
      {20, RGBColor(255, 64, 0), RGBColor(255, 64, 0)},
      {50, RGBColor(255, 255, 0), RGBColor(255, 255, 0)},
      {170, RGBColor(0, 0, 255), RGBColor(0, 0, 255)},
      {250, RGBColor(84, 84, 84), RGBColor(51, 51, 51)},
      {255, RGBColor(255, 255, 255), RGBColor(255, 255, 255)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ACITableEntry(c.index), c.table) << c.index;
    EXPECT_EQ(ACIToColor(c.index), c.computed) << c.index;
  }
  // An index below the range gives red, the same colour as index 1.
  EXPECT_EQ(ACIToColor(-1), RGBColor(255, 0, 0));
  EXPECT_EQ(RGBToACI(255, 255, 255), 255);  // 7 and 255 tie: the higher wins
  EXPECT_EQ(RGBToACI(0, 0, 0), 0);
  EXPECT_EQ(ColorToACI(RGBColor(250, 2, 1)), 10);  // 1 and 10 tie
  // The way back searches the table and not the computed colours: this is the table's entry 13.
  EXPECT_EQ(RGBToACI(166, 83, 83), 13);
}

TEST(ObjectGeometry, AnglesAndRotations) {
  TGLBaseSceneObject o;
  // Position and scale differ from their defaults so that the checks after the loop can tell
  // whether setting a rotation wipes them. The scale also shows that the angle is read correctly
  // from a scaled object.
  o.SetPosition(4, 5, 6);
  o.SetScale({2, 2, 2});
  // 200 lies beyond half a turn, so an angle read back in the range of -180 to 180 would fail.
  for (float a : {0.0f, 30.0f, 90.0f, 200.0f}) {
    SetObjectRotationZ(o, a);
    EXPECT_NEAR(GetObjectRotationZ(o), a, 1e-3) << a;
    EXPECT_NEAR(GetObjectRotationX(o), 0, 1e-3);
  }
  EXPECT_EQ(o.Position(), (TAffineVector{4, 5, 6}));
  EXPECT_EQ(o.Scale(), (TAffineVector{2, 2, 2}));
  SetObjectRotationZ(o, 0);
  SetObjectRotationX(o, 45);
  EXPECT_NEAR(GetObjectRotationX(o), 45, 1e-3);
  EXPECT_NEAR(GetObjectRotationZ(o), 0, 1e-3);
  // Negative angles come back in [0, 360).
  TMatrix m = IdentityMatrix();
  m[0] = {0, -1, 0, 0};
  m[1] = {1, 0, 0, 0};
  EXPECT_NEAR(MatrixToAngles(m)[2], 270, 1e-4);
}

// Lengths are held in metres and shown in millimetres or inches: 1.5 gives 1500, or 1.5 / 0.0254 =
// 59.06.
TEST(ObjectGeometry, SmallHelpers) {
  ObjectDefaults.Inch = false;
  EXPECT_EQ(FormatLength(1.5f), "1500");
  ObjectDefaults.Inch = true;
  EXPECT_EQ(FormatLength(1.5f), "59.06");
  // ObjectDefaults is shared by the whole program, so the unit has to be set back for the tests
  // that follow.
  ObjectDefaults.Inch = false;
  // An odd number of negative factors mirrors; two of them amount to a rotation.
  EXPECT_TRUE(IsMirrored({1, -1, 1}));
  EXPECT_FALSE(IsMirrored({-1, -1, 1}));
  EXPECT_EQ(InverseVector({2, 4, 0.5f}), (TAffineVector{0.5f, 0.25f, 2}));
  TVector r;
  // The digit argument is a power of ten: -2 rounds to hundredths.
  RoundVector({1.234f, -5.678f, 0, 1}, -2, r);
  EXPECT_NEAR(r[0], 1.23, 1e-6);
  EXPECT_NEAR(r[1], -5.68, 1e-6);
  TAffineVector a{0, 0, 0}, b{2, 4, 6};
  // Both corners are replaced. The centre (1, 2, 3) stays and each side becomes 4, the extent in
  // y, while z comes out reversed, from 5 down to 1.
  MakeViewCube(a, b);
  EXPECT_EQ(a, (TAffineVector{-1, 0, 5}));
  EXPECT_EQ(b, (TAffineVector{3, 4, 1}));
  TAffineVector z{-0.0f, 1, -0.0f};
  ZeroSmallVector(z);
  // Negative zero compares equal to zero, so only the sign bit shows that it was cleared.
  EXPECT_FALSE(std::signbit(z[0]) || std::signbit(z[2]));
}

TEST(ObjectGeometry, PicturesAndMaterials) {
  EXPECT_EQ(BitmapAverageColor(nullptr), 0u);
  QImage empty;
  EXPECT_EQ(BitmapAverageColor(&empty), 0u);
  QImage half(2, 1, QImage::Format_RGB32);
  half.setPixel(0, 0, qRgb(200, 0, 100));
  half.setPixel(1, 0, qRgb(100, 50, 0));
  // Each channel is averaged on its own: (200 + 100) / 2, (0 + 50) / 2 and (100 + 0) / 2.
  EXPECT_EQ(BitmapAverageColor(&half), RGBColor(150, 25, 50));

  TGLMaterialLibrary lib;
  lib.Add("Buche")->Material.Texture.Image = half;
  TGLMaterial m;
  EXPECT_FALSE(MaterialToBitmap(&m));
  m.LibMaterialName = "Buche";
  EXPECT_FALSE(MaterialToBitmap(&m));  // no library
  m.MaterialLibrary = &lib;
  auto p = MaterialToBitmap(&m);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size(), half.size());
  // Callers must tell two kinds of no picture apart: no object at all for this name, but an object
  // holding a null image for a name the library does not have, as with Eiche.
  m.LibMaterialName = "temp_color_mat3";
  EXPECT_FALSE(MaterialToBitmap(&m));
  m.LibMaterialName = "Eiche";
  ASSERT_TRUE(MaterialToBitmap(&m));
  EXPECT_TRUE(MaterialToBitmap(&m)->isNull());
}

TEST(ObjectGeometry, AlignContainerOriginKeepsThePlace) {
  TGLSceneManager m(false, nullptr, nullptr);
  auto* group = m.Sceneqvo->AddGroup(nullptr);
  auto* part = group->AddNewChild<TGLCube>();
  part->SetPosition(3, 2, 1);
  // The group moves to the lowest corner of its content, half the cube's unit edge below (3, 2,
  // 1), and the child moves back by as much. Both positions still add up to (3, 2, 1).
  AlignContainerOrigin(*group);
  EXPECT_EQ(group->Position(), (TAffineVector{2.5f, 1.5f, 0.5f}));
  EXPECT_EQ(part->Position(), (TAffineVector{0.5f, 0.5f, 0.5f}));
}

}  // namespace
}  // namespace kelmoria

#include "GLMaterialProxyObject.h"

namespace kelmoria {
namespace {

TEST(ObjectContainer, SizesVisibilityAndMirroring) {
  TGLSceneManager m(false, nullptr, nullptr);
  TGLBlock* b = m.BlockPool->AddBlock("B", "1");
  auto* cube = b->AddNewChild<TGLCubeEx>();
  cube->CubeWidth = 2, cube->CubeHeight = 1, cube->CubeDepth = 0.5f;
  TGLBlock* empty = m.BlockPool->AddBlock("leer", "1");
  empty->Cached = true;

  auto* group = m.Sceneqvo->AddGroup(nullptr);
  auto* holder = m.Sceneqvo->AddGroup(group);
  holder->IsGroup = false;
  holder->IsGrouped = true;
  auto* p = holder->AddNewChild<TGLMaterialProxyObject>(&m);
  p->SetMasterObject(b);
  holder->AddNewChild<TGLMaterialProxyObject>(&m)->SetMasterObject(empty);  // counts as nothing
  holder->SetScale({2, 1, 1});
  EXPECT_EQ(holder->GetDimensions(), (TAffineVector{4, 1, 0.5f}));
  EXPECT_EQ(group->GetDimensions(), (TAffineVector{4, 1, 0.5f}));  // through the child's matrix
  // The new scale is the wanted size divided by the unscaled one, 2 x 1 x 0.5: 1 / 2 = 0.5 and 1 /
  // 0.5 = 2. A wanted size of 0 ends at 0.001, since a zero scale would make the matrix impossible
  // to invert.
  holder->SetDimensions({1, 0, 1});
  EXPECT_FLOAT_EQ(holder->Scale()[0], 0.5f);
  EXPECT_FLOAT_EQ(holder->Scale()[1], 0.001f);
  EXPECT_FLOAT_EQ(holder->Scale()[2], 2);
  TAffineVector a, c;
  TGLObjectContainer bare(&m);
  // A container without content still sets both corners, to zero.
  bare.ContainerBounds(a, c);
  EXPECT_EQ(a, (TAffineVector{0, 0, 0}));
  EXPECT_EQ(c, (TAffineVector{0, 0, 0}));

  // A mirrored child of a mirrored parent draws with normal faces.
  group->SetScale({-1, 1, 1});
  // NegateNormals is worked out here from the current scale, so a change of scale needs this call
  // before the flag is right.
  EXPECT_TRUE(group->UpdateVisibility());
  EXPECT_TRUE(group->NegateNormals);
  holder->SetScale({1, -1, 1});
  holder->UpdateVisibility();
  EXPECT_FALSE(holder->NegateNormals);

  // A hidden layer hides the group's members unless layer 0 shows all.
  group->Layer = 5;
  m.LayerManager->VisibleLayers = {1};
  // Called on the group alone, yet the holder changes: the update passes down to the members.
  group->UpdateVisibility();
  EXPECT_FALSE(holder->Visible);
  m.LayerManager->VisibleLayers = {0};
  group->UpdateVisibility();
  EXPECT_TRUE(holder->Visible);
}

TEST(ObjectContainer, OrderByHeight) {
  TGLSceneManager m(false, nullptr, nullptr);
  TGLBlock* b = m.BlockPool->AddBlock("B", "1");
  b->AddNewChild<TGLCubeEx>();
  auto* low = m.Sceneqvo->AddNewChild<TGLMaterialProxyObject>(&m);
  auto* high = m.Sceneqvo->AddNewChild<TGLMaterialProxyObject>(&m);
  low->SetMasterObject(b);
  high->SetMasterObject(b);
  high->SetPosition(0, 0, 2);  // plan z is up: world y after the pitch
  // Sorts from low to high: -1 means that the first argument lies lower.
  EXPECT_EQ(CompareByAbsoluteY(low, high), -1);
  EXPECT_EQ(CompareByAbsoluteY(high, low), 1);
  EXPECT_EQ(CompareByAbsoluteY(low, low), 0);
}

}  // namespace
}  // namespace kelmoria

namespace kelmoria {
namespace {

// Index lists that point past their vertex lists (a damaged file) are
// read as they stand; nothing that works on the mesh reads past the end.
TEST(MeshUtils, IndicesBeyondTheVerticesAreHarmless) {
  pugi::xml_document doc;
  // Two vertices, so only indices 0 and 1 are valid; 7 and 2 lie above the range and -3 below it.
  // Seven entries also leave one over after two triples, and the single normal index 9 has no
  // normal behind it.
  doc.load_string(R"(<object type="TGLFreeForm" name="kaputt"><vertices>"0 0 0;";"1 0 0;";</vertices>
      <normals/><vertexindices>0 1 7 -3 1 0 2;</vertexindices><normalindices>9;</normalindices></object>)");
  TGLFreeForm ff;
  LoadMeshFromXML(doc.first_child(), ff, false);
  auto& mo = *ff.MeshObjects[0];
  // The calls run one after another on the same damaged mesh, so each has to cope with what the
  // one before left. Apart from the checks on normals and vertices, getting to the end is the
  // test.
  BuildSmoothNormals(mo, 25);
  for (const auto& n : mo.Normals) EXPECT_NEAR(VectorLength(n), 1, 1e-5);
  BoxMapTexCoords(mo);
  TGLLinesEx edges;
  ExtractFeatureEdges(edges, ff);
  WeldMeshVertices(mo, 0.01f);
  ReverseFaceWinding(mo);
  MergeFaceGroups(mo);
  // The two vertices lie 1 apart, far beyond the tolerance of 0.01, so welding keeps both.
  EXPECT_EQ(mo.Vertices.size(), 2u);
}

}  // namespace
}  // namespace kelmoria
