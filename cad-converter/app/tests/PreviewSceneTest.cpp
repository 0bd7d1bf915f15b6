// The preview scene's algorithms: arcs, faces, normals, texture
// coordinates, centring, fit scale, visibility and rescaling.
#include <gtest/gtest.h>

#include <cmath>

#include "SceneImplGL.h"

namespace kelmoria::cadopus {
namespace {

using cadkern::TInterfacePtr;
using gl::TAffineVector;

TMatrix4f Translation(float x, float y, float z) {
  TMatrix4f m = TMatrix4f::Identity();
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// The fourth component is 1 for points, whereas GetMaxAusdehnung returns 0 there, so expected
// extents are written out in full and not built with this helper.
TqvoPoint P(float x, float y, float z) { return {x, y, z, 1}; }

// Each test gets a new scene. Mesh and Group follow their pointers without a test, so use them
// only for a layer that has been given a face.
struct TSceneFixture : ::testing::Test {
  TInterfacePtr<TSceneGL> scene = TSceneGL::Create(nullptr, true);
  TSceneGL& s() { return *scene.get(); }
  gl::TMeshObject& Mesh(const std::string& layer) { return *s().FindFreeformByLayer(layer)->MeshObjects[0]; }
  gl::TFGVertexNormalTexIndexList& Group(const std::string& layer) { return *Mesh(layer).FaceGroups[0]; }
};

TEST(PreviewScene, ArcSegmentCounts) {
  const float deg = static_cast<float>(M_PI / 180);
  // The counts follow 54 points for a full turn, in proportion to the sweep, rounded, with at
  // least 6. For 100 degrees that is 54 * 100 / 360 = 15, and 10 degrees would give 1.5 and is
  // raised to 6. An arc from 30 to 10 degrees starts at -330, sweeps 340 and gets 51.
  struct {
    float Start, End;
    std::size_t Points;
    float FirstAngleDeg;
  } cases[] = {
      {0, static_cast<float>(2 * M_PI), 54, 0},   // circle
      {0, 10 * deg, 6, 0},                        // the minimum
      {0, 90 * deg, 14, 0},                       // 13.5 rounds to the even 14
      {0, 100 * deg, 15, 0},
      {30 * deg, 10 * deg, 51, -330},             // end before start: from start - 360
  };
  for (const auto& c : cases) {
    const auto pts = TSceneGL::ArcSegments(c.Start, c.End, TMatrix4f::Identity());
    ASSERT_EQ(pts.size(), c.Points) << c.End;
    const float a = c.FirstAngleDeg * deg;
    // With the identity matrix the arc has radius 1 about the origin and lies in the x-z plane.
    // Angle 0 is at (0, 0, -1) and 90 degrees at (1, 0, 0); radius and place come from the matrix.
    EXPECT_NEAR(pts[0][0], std::sin(a), 1e-5);
    EXPECT_NEAR(pts[0][2], -std::cos(a), 1e-5);
    EXPECT_NEAR(pts.back()[0], std::sin(c.End), 1e-4);
    EXPECT_NEAR(pts.back()[2], -std::cos(c.End), 1e-4);
    EXPECT_EQ(pts[1][1], 0);
  }
}

TEST_F(TSceneFixture, CirclesAndArcsBecomeSegmentsOfTheirLayer) {
  s().StartUpdate({"A", "B"});
  s().AddCircle(Translation(5, 0, 0), "A");
  s().AddArc(0, static_cast<float>(10 * M_PI / 180), TMatrix4f::Identity(), "B");
  s().AddLine(0, 0, 0, 1, 1, 1, TMatrix4f::Identity(), "fehlt");  // no layer: nothing
  // EndUpdate is not called in this test, so the nodes are still where they were added and not yet
  // centred.
  const auto a = s().FindLinesByLayer("A")->NodePoints();
  const auto b = s().FindLinesByLayer("B")->NodePoints();
  // 54 points make 53 segments with two nodes each, and the 6 points of the short arc make 5.
  // Inner points therefore appear twice.
  EXPECT_EQ(a.size(), 2u * 53);
  EXPECT_EQ(b.size(), 2u * 5);
  EXPECT_EQ(a[1], a[2]);  // p0 p1 p1 p2 ...
  EXPECT_NEAR(a[0][0], 5, 1e-6);
  EXPECT_NEAR(a[0][2], -1, 1e-6);
  EXPECT_EQ(s().FindLinesByLayer("a"), nullptr);  // compared exactly
}

// A curve keeps only what makes its points; after centring and rescaling
// its nodes must be exactly those of the same points given as straight
// segments, which are moved one by one.
TEST_F(TSceneFixture, CurvesMoveAndScaleAsTheirPointsWould) {
  struct {
    float Start, End;
    TMatrix4f Mat;
  } curves[] = {
      {0, static_cast<float>(2 * M_PI), Translation(5, 0.25f, -3)},
      {1.2f, 0.1f, Translation(-7.3f, 0, 11.1f)},  // end before start
      {0.3f, 2.9f, TMatrix4f::Identity()},
  };
  s().StartUpdate({"Kurven", "Strecken"});
  for (const auto& c : curves) {
    TMatrix4f m = c.Mat;
    // Unequal scales and a skew turn the circle into a slanted ellipse, so a curve that kept just
    // a centre and a radius would fail.
    m.m[0][0] = 3.7f, m.m[2][2] = 0.6f, m.m[0][2] = 0.2f;
    s().AddArc(c.Start, c.End, m, "Kurven");
    const auto points = TSceneGL::ArcSegments(c.Start, c.End, m);
    // N points give N - 1 lines. Writing the bound as k + 1 also avoids the wrap-around that
    // size() - 1 would have on an empty list.
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
      s().AddLine(points[k][0], points[k][1], points[k][2], points[k + 1][0], points[k + 1][1], points[k + 1][2],
                  TMatrix4f::Identity(), "Strecken");
    // The same line goes into both layers at the same place in the order, because the nodes are
    // compared index by index.
    s().AddLine(1, 2, 3, 4, 5, 6, TMatrix4f::Identity(), "Kurven");  // straight ones between
    s().AddLine(1, 2, 3, 4, 5, 6, TMatrix4f::Identity(), "Strecken");
  }
  s().EndUpdate();
  const auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto a = s().FindLinesByLayer("Kurven")->NodePoints();
    const auto b = s().FindLinesByLayer("Strecken")->NodePoints();
    ASSERT_EQ(a.size(), b.size());
    // The count has to include the nodes that curves produce, not just those stored for straight
    // lines.
    EXPECT_EQ(s().FindLinesByLayer("Kurven")->NodeCount(), a.size());
    // Compared exactly on purpose: a curve must do the same float steps in the same order as its
    // points would, and a tolerance would hide a difference.
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
  };
  same("centred");
  s().SetSceneScale(2.5f);
  same("scaled");
  // Scales are absolute, so this leads to 0.3 times the loaded size and not to 0.75.
  s().SetSceneScale(0.3f);
  same("scaled again");
  // These are added after the centring and while the scale is 0.3. The earlier moves must not
  // reach them but the later change to scale 1 must, so a curve has to know which moves came after
  // it.
  s().AddCircle(Translation(1, 1, 1), "Kurven");  // a curve after the moves
  s().AddLine(1, 2, 3, 4, 5, 6, TMatrix4f::Identity(), "Kurven");
  const auto points = TSceneGL::ArcSegments(0, static_cast<float>(2 * M_PI), Translation(1, 1, 1));
  for (std::size_t k = 0; k + 1 < points.size(); ++k)
    s().AddLine(points[k][0], points[k][1], points[k][2], points[k + 1][0], points[k + 1][1], points[k + 1][2],
                TMatrix4f::Identity(), "Strecken");
  s().AddLine(1, 2, 3, 4, 5, 6, TMatrix4f::Identity(), "Strecken");
  s().SetSceneScale(1);
  same("added later");
}

TEST_F(TSceneFixture, FacesAreTwoSidedWithSharedVertices) {
  s().StartUpdate({"L"});
  // a triangle given as four corners (third = fourth)
  s().AddFace(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(1, 1, 0), TMatrix4f::Identity(), "L");
  EXPECT_EQ(Mesh("L").Vertices.size(), 3u);
  // The second three indices are the first three reversed, which is the back of the triangle.
  EXPECT_EQ(Group("L").VertexIndices, (std::vector<int>{0, 1, 2, 2, 1, 0}));
  // a quadrilateral: corners 4, 2, 1, 1, 2, 4, 4, 3, 2, 2, 3, 4; new vertices
  // per call, even where an earlier call had the same point
  s().AddFace(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), TMatrix4f::Identity(), "L");
  EXPECT_EQ(Mesh("L").Vertices.size(), 7u);
  // Skips the six indices of the triangle added before.
  const std::vector<int> quad(Group("L").VertexIndices.begin() + 6, Group("L").VertexIndices.end());
  // Vertices are numbered at first use: corners 4, 2 and 1 become 3, 4 and 5, and corner 3, first
  // needed by the second triangle, becomes 6.
  EXPECT_EQ(quad, (std::vector<int>{3, 4, 5, 5, 4, 3, 3, 6, 4, 4, 6, 3}));
  EXPECT_EQ(Mesh("L").Vertices[3], (TAffineVector{0, 1, 0}));
  EXPECT_EQ(Mesh("L").Vertices[6], (TAffineVector{1, 1, 0}));
  // one call with two faces sharing an edge: the edge's vertices once
  s().AddFaces({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}}, {{1, 2, 3, 3}, {1, 3, 4, 4}, {1, 2, 9, 9}},
               Translation(0, 0, 1), "L");
  // The face indices count from 1. The two valid triangles use four different points, so 7 + 4 =
  // 11; index 9 is beyond the list of four.
  EXPECT_EQ(Mesh("L").Vertices.size(), 11u);  // the face with index 9 is left out
  EXPECT_EQ(Group("L").VertexIndices.size(), 18u + 12u);
  // The triangle starts with its fourth corner, point 3 at (1, 1, 5), and the matrix lifts it by 1
  // in z.
  EXPECT_EQ(Mesh("L").Vertices[7], (TAffineVector{1, 1, 6}));
}

TEST(PreviewScene, VertexOrderAndTolerance) {
  struct {
    TAffineVector A, B;
    int Result;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}, 0},       {{1, 0, 0}, {0, 5, 5}, 1},    {{0, 1, 0}, {0, 0, 5}, 1},
      {{0, 0, 1}, {0, 0, 2}, -1},      {{0, 0, 1e-10f}, {0, 0, 0}, 0}, {{0, 0, 1e-8f}, {0, 0, 0}, 1},
  };
  // x decides first, then y, then z. A difference of 1e-10 counts as equal and one of 1e-8 does
  // not, so the tolerance lies between them.
  for (const auto& c : cases) EXPECT_EQ(CompareVector3f(c.A, c.B), c.Result);
}

TEST_F(TSceneFixture, NormalsAndTextureCoordinatesAfterTheUpdate) {
  s().StartUpdate({"L"});
  // a square in the x-z plane (the drawing's floor) and a wall in x-y
  s().AddFace(P(0, 0, 0), P(2, 0, 0), P(2, 0, 2), P(0, 0, 2), TMatrix4f::Identity(), "L");
  s().AddFace(P(0, 0, 0), P(2, 0, 0), P(2, 2, 0), P(0, 2, 0), TMatrix4f::Identity(), "L");
  s().EndUpdate();
  auto& mo = Mesh("L");
  auto& fg = Group("L");
  ASSERT_EQ(fg.NormalIndices.size(), fg.VertexIndices.size());
  ASSERT_EQ(fg.TexCoordIndices.size(), fg.VertexIndices.size());
  // each side of each face has its own normal, shared over the object
  EXPECT_EQ(mo.Normals.size(), 4u);
  const auto normal = [&](std::size_t corner) { return mo.Normals[static_cast<std::size_t>(fg.NormalIndices[corner])]; };
  // triangle (4, 2, 1) of the floor: -normalise((c2 - c4) x (c1 - c4))
  EXPECT_EQ(normal(0), (TAffineVector{0, -1, 0}));
  EXPECT_EQ(normal(3), (TAffineVector{0, 1, 0}));
  // A square takes 12 corners, so the wall starts at 12 and its first reversed triangle at 15.
  EXPECT_EQ(normal(12), (TAffineVector{0, 0, 1}));
  EXPECT_EQ(normal(15), (TAffineVector{0, 0, -1}));
  // texture coordinates: y is the largest for the floor (x, z), z for the wall (x, y)
  const auto tex = [&](std::size_t corner) { return mo.TexCoords[static_cast<std::size_t>(fg.TexCoordIndices[corner])]; };
  const auto vert = [&](std::size_t corner) { return mo.Vertices[static_cast<std::size_t>(fg.VertexIndices[corner])]; };
  EXPECT_EQ(tex(0), (TAffineVector{vert(0)[0] - 0.5f, vert(0)[2] - 0.5f, 1}));
  EXPECT_EQ(tex(12), (TAffineVector{vert(12)[0] - 0.5f, vert(12)[1] - 0.5f, 1}));
  // a degenerate triangle gets (0, 0, 1)
  gl::TGLFreeForm f;
  auto* m = f.AddMeshObject();
  m->Vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 5, 5}};
  m->AddFaceGroup()->VertexIndices = {0, 1, 2, 0, 1, 3};
  CalcFreeformNormals(f);
  // The first three vertices lie on one line, so their cross product is zero and cannot be
  // normalised; a fixed direction takes its place.
  EXPECT_EQ(m->Normals[0], (TAffineVector{0, 0, 1}));
  CalcFreeformTexCoords(f);
  // x the largest (a tie with z ends in the x branch: (y, z))
  m->Normals = {{1, 0, 1}};
  // All six corners must point at the one normal left, since the second triangle's old index would
  // be outside the shortened list.
  m->FaceGroups[0]->NormalIndices.assign(6, 0);
  CalcFreeformTexCoords(f);
  EXPECT_EQ(m->TexCoords[0], (TAffineVector{-0.5f, -0.5f, 1}));
  EXPECT_EQ(m->TexCoords.back(), (TAffineVector{4.5f, 4.5f, 1}));
}

TEST_F(TSceneFixture, EndUpdateCentresAndFitsTheCamera) {
  s().StartUpdate({"A", "B"});
  s().AddLine(10, 0, 10, 20, 0, 14, TMatrix4f::Identity(), "A");
  s().AddFace(P(10, 2, 10), P(12, 2, 10), P(12, 3, 10), P(12, 3, 10), TMatrix4f::Identity(), "B");
  s().AddText("Hallo", 1, 1, 0, Translation(15, 0, 12), "A");
  s().EndUpdate();
  const auto nodes = s().FindLinesByLayer("A")->NodePoints();
  // The box runs from (10, 0, 10) to (20, 3, 14) over lines and faces together, so its centre (15,
  // 1.5, 12) is taken from each point.
  EXPECT_EQ(nodes[0], (TAffineVector{-5, -1.5f, -2}));
  EXPECT_EQ(nodes[1], (TAffineVector{5, -1.5f, 2}));
  const auto ext = s().GetMaxAusdehnung();
  // Extents come in the order x, z, y, while the cube's scale below is in x, y, z.
  EXPECT_EQ(ext, (TqvoPoint{10, 4, 3, 0}));
  // the text moves with the drawing, its size does not count
  auto* text = dynamic_cast<TMyGLSpaceText*>(s().GLDummyCube1->Children(4));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Position(), (TAffineVector{0, -1.5f, 0}));
  // the bounding cube: last child, at the centre, scaled to the box
  auto* cube = dynamic_cast<TBoundingCube*>(s().GLDummyCube1->Children(s().GLDummyCube1->Count() - 1));
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->Scale(), (TAffineVector{10, 3, 4}));
  EXPECT_EQ(s().GLCamera1->Position(), (TAffineVector{0, 100, 0}));
  // A cube is already there from EndUpdate; setting the camera again must not leave a second one.
  s().SetCamera();
  int cubes = 0;
  for (int i = 0; i < s().GLDummyCube1->Count(); ++i) cubes += dynamic_cast<TBoundingCube*>(s().GLDummyCube1->Children(i)) != nullptr;
  EXPECT_EQ(cubes, 1);
}

TEST(PreviewScene, FitScale) {
  // The scale falls to 1 when the window has no width or the drawing no extent, as there is
  // nothing to fit. One extent of 0 alone is ignored and the other decides. Doubling x from 10 to
  // 20 halves the scale from 0.05 to 0.025.
  struct {
    int W, H;
    float Sx, Sz, Scale;
  } cases[] = {
      {800, 600, 10, 10, 0.05f}, {800, 600, 20, 10, 0.025f}, {0, 600, 10, 10, 1},     {800, 600, 0, 0, 1},
      {800, 400, 10, 0, 0.025f}, {400, 800, 10, 0, 0.05f},   {800, 400, 0, 10, 0.05f}, {400, 800, 0, 10, 0.025f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(TSceneGL::GetFitScale(c.W, c.H, c.Sx, c.Sz), c.Scale) << c.W << " " << c.Sx;
}

TEST_F(TSceneFixture, LayerVisibilityHidesAndShowsAgain) {
  s().StartUpdate({"A", "B"});
  s().AddLine(0, 0, 0, 4, 0, 0, TMatrix4f::Identity(), "A");
  s().AddFace(P(0, 0, 0), P(1, 0, 0), P(1, 0, 8), P(1, 0, 8), TMatrix4f::Identity(), "B");
  s().AddText("T", 1, 1, 0, TMatrix4f::Identity(), "B");
  s().EndUpdate();
  // The cases run in turn on one scene, so each also checks that what the one before it hid comes
  // back. The line spans 4 in x, the face 1 in x and 8 in z, which tells from the extents what was
  // counted.
  struct {
    TLayerArray Layers;
    bool D3, D2, Texts;
    TqvoPoint Extents;
    bool TextVisible;
  } cases[] = {
      {{"A", "B"}, true, true, true, {4, 8, 0, 0}, true},
      {{"A"}, true, true, true, {4, 0, 0, 0}, false},
      {{"A", "B"}, false, true, false, {4, 0, 0, 0}, false},
      {{}, true, true, true, {0.001f, 0.001f, 0.001f, 0}, false},  // the container's own size
      {{"B"}, true, false, true, {1, 8, 0, 0}, true},
  };
  auto* text = dynamic_cast<TMyGLSpaceText*>(s().GLDummyCube1->Children(4));
  ASSERT_NE(text, nullptr);
  for (const auto& c : cases) {
    s().SetLayerVisibility(c.Layers, c.D3, c.D2, c.Texts);
    EXPECT_EQ(s().GetMaxAusdehnung(), c.Extents) << c.Layers.size() << c.D3 << c.D2;
    EXPECT_EQ(text->Visible, c.TextVisible);
    EXPECT_FALSE(s().GLDummyCube1->Children(s().GLDummyCube1->Count() - 1)->Visible);  // the cube's hint is ""
  }
}

TEST_F(TSceneFixture, ScaleIsAbsoluteToTheLoadedDrawing) {
  s().StartUpdate({"A"});
  s().AddLine(0, 0, 0, 4, 2, 6, TMatrix4f::Identity(), "A");
  s().AddFace(P(0, 0, 0), P(1, 0, 0), P(1, 0, 1), P(0, 0, 1), TMatrix4f::Identity(), "A");
  s().AddText("T", 0.5f, 2, 0, Translation(1, 1, 1), "A");
  s().EndUpdate();
  const auto lines = s().FindLinesByLayer("A")->NodePoints();
  const auto verts = Mesh("A").Vertices;
  s().SetSceneScale(2);
  // The line spans 4, 2 and 6 in x, y and z; doubled and put in the order x, z, y this is 8, 12,
  // 4.
  EXPECT_EQ(s().GetMaxAusdehnung(), (TqvoPoint{8, 12, 4, 0}));
  auto* text = dynamic_cast<TMyGLSpaceText*>(s().GLDummyCube1->Children(2));
  EXPECT_FLOAT_EQ(text->TextHeight, 1);
  s().SetSceneScale(1);
  // Doubling and halving floats of this size loses nothing, so the way back can be compared
  // exactly. A scale such as 0.3 could leave rounding errors.
  EXPECT_EQ(s().FindLinesByLayer("A")->NodePoints()[1], lines[1]);
  EXPECT_EQ(Mesh("A").Vertices, verts);
  EXPECT_FLOAT_EQ(text->TextHeight, 0.5f);
  // A scale of 0 would collapse all points into one and could not be undone by a later scale, so
  // the call must change nothing.
  s().SetSceneScale(0);  // left alone
  EXPECT_EQ(Mesh("A").Vertices, verts);
}

TEST_F(TSceneFixture, TextsArePitchedAndRolled) {
  s().StartUpdate({"A", "B"});
  for (float deg : {0.f, 90.f, 30.f}) {
    s().AddText("T", 1, 1, deg * static_cast<float>(M_PI / 180), TMatrix4f::Identity(), "B");
    // The newest text is the last child because EndUpdate, which puts the bounding cube at the
    // end, has not run.
    auto* t = dynamic_cast<TMyGLSpaceText*>(s().GLDummyCube1->Children(s().GLDummyCube1->Count() - 1));
    const float a = deg * static_cast<float>(M_PI / 180);
    // The text lies flat in the x-z plane. Its up direction is (0, 0, -1) at 0 degrees and turns
    // to (1, 0, 0) at 90.
    EXPECT_NEAR(t->Up()[0], std::sin(a), 1e-5) << deg;
    EXPECT_NEAR(t->Up()[1], 0, 1e-5) << deg;
    EXPECT_NEAR(t->Up()[2], -std::cos(a), 1e-5) << deg;
    // The colour goes by the layer's position in the list given to StartUpdate, and B is at index
    // 1.
    EXPECT_EQ(t->Material.FrontProperties.Ambient, LayerColor(1));
  }
  EXPECT_EQ(LayerColor(12), LayerColor(1));
  EXPECT_EQ(LayerColor(1), (gl::TVector{1, 0, 0, 1}));
}

}  // namespace
}  // namespace kelmoria::cadopus
