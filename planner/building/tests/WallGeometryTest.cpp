// Wall corners, joints and face prisms, and the openings cut out of them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "BuildingTestSupport.h"

namespace kelmoria {
namespace {

using namespace gl;
using testing_support::ClosedEdges;
using testing_support::FaceVolume;
using testing_support::Near;
using testing_support::TBoxOpening;

// Two walls from the node (0, 0) at the given direction angles (degrees,
// from +x towards -z), thickness 0.24.
struct TwoWalls {
  TGLFloor floor;
  TGLWall* a;
  TGLWall* b;
  TwoWalls(float angleA, float angleB, float lengthB = 4) {
    const auto dir = [](float deg, float len) {
      return TAffineVector{len * std::cos(deg * cPIdiv180), 0, -len * std::sin(deg * cPIdiv180)};
    };
    a = floor.AddWall({0, 0, 0}, dir(angleA, 4));
    b = floor.AddWall({0, 0, 0}, dir(angleB, lengthB));
  }
};

TEST(WallJoints, RightAngleMeetsAtTheMitrePoints) {
  TwoWalls w(0, 90);
  // Inner faces meet at (0.12, -0.12), outer ones at (-0.12, 0.12).
  EXPECT_TRUE(Near(w.a->SecondStart, {0.12f, 0, -0.12f}));
  EXPECT_TRUE(Near(w.b->FirstStart, {0.12f, 0, -0.12f}));
  EXPECT_TRUE(Near(w.a->FirstStart, {-0.12f, 0, 0.12f}));
  EXPECT_TRUE(Near(w.b->SecondStart, {-0.12f, 0, 0.12f}));
  EXPECT_TRUE(w.a->MitredStart && w.b->MitredStart);
  // The far ends stay square.
  EXPECT_FALSE(w.a->MitredEnd || w.b->MitredEnd);
  EXPECT_TRUE(Near(w.a->FirstEnd, {4, 0, 0.12f}));
}

TEST(WallJoints, MitreOnlyBelowOneHundredSixtyFiveDegrees) {
  struct {
    float angleB;
    bool mitred;
    const char* why;
  } cases[] = {
      {90, true, "right angle"},
      {164, true, "just below the limit"},
      {165, false, "the limit itself keeps square ends"},
      {170, false, "nearly straight"},
      {180, false, "collinear continuation"},
      {20, true, "acute angle between long walls"},
      {-90, true, "the other turn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TwoWalls w(0, c.angleB);
    EXPECT_EQ(w.a->MitredStart, c.mitred);
    EXPECT_EQ(w.b->MitredStart, c.mitred);
  }
}

TEST(WallJoints, ShortWallAtAnAcuteAngleMitresOnlyTheOuterFaces) {
  // The faces between the walls meet about 0.68 m out, beyond the 0.1 m
  // wall's end: that pair stays square; the outer pair meets behind the node.
  TwoWalls w(0, 20, 0.1f);
  const float s = std::sin(20 * cPIdiv180), c = std::cos(20 * cPIdiv180);
  EXPECT_TRUE(Near(w.b->FirstStart, {0.12f * s, 0, 0.12f * c}));
  EXPECT_TRUE(Near(w.a->SecondStart, {0, 0, -0.12f}));
  EXPECT_TRUE(Near(w.a->FirstStart, w.b->SecondStart));
  EXPECT_LT(w.a->FirstStart[0], 0);
}

TEST(WallJoints, TAndXJunctionsMitreNeighboursAndSetJointPoints) {
  // T: walls at 0, 90 and 180 degrees; X: four walls.
  struct {
    std::vector<TAffineVector> ends;
    std::vector<TAffineVector> mitres;  // the corners at the node that must exist
  } cases[] = {
      {{{4, 0, 0}, {0, 0, -4}, {-4, 0, 0}}, {{0.12f, 0, -0.12f}, {-0.12f, 0, -0.12f}}},
      {{{4, 0, 0}, {0, 0, -4}, {-4, 0, 0}, {0, 0, 4}},
       {{0.12f, 0, -0.12f}, {-0.12f, 0, -0.12f}, {0.12f, 0, 0.12f}, {-0.12f, 0, 0.12f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ends.size());
    TGLFloor floor;
    std::vector<TGLWall*> walls;
    for (const auto& e : c.ends) walls.push_back(floor.AddWall({0, 0, 0}, e));
    floor.RebuildWalls();
    std::map<std::pair<int, int>, int> used;
    for (auto* w : walls) {
      EXPECT_TRUE(w->MitredStart);
      EXPECT_TRUE(w->JointStartSet);
      EXPECT_TRUE(Near(w->JointStart, {0, 0, 0}));
      EXPECT_TRUE(w->JointTriangleAtStart());
      for (const auto* p : {&w->FirstStart, &w->SecondStart})
        ++used[{static_cast<int>(std::lround((*p)[0] * 100)), static_cast<int>(std::lround((*p)[2] * 100))}];
    }
    for (const auto& m : c.mitres)
      EXPECT_EQ((used[{static_cast<int>(std::lround(m[0] * 100)), static_cast<int>(std::lround(m[2] * 100))}]), 2);
    if (c.ends.size() == 3) {
      // The straight pair is not mitred against each other: its far faces stay square.
      EXPECT_TRUE(Near(walls[0]->FirstStart, {0, 0, 0.12f}));
      EXPECT_TRUE(Near(walls[2]->SecondStart, {0, 0, 0.12f}));
    }
  }
}

TEST(WallJoints, WallFarFromBothNeighboursEndsAtItsOwnFaces) {
  // Three walls at 0, 170 and 190 degrees around a node away from the
  // origin: the first is 170 degrees from both neighbours and gets no joint
  // point; its prism must still end at the node, not at the floor origin.
  TGLFloor floor;
  const TAffineVector node{5, 0, 3};
  const auto at = [&](float deg) {
    return VectorAdd(node, {4 * std::cos(deg * cPIdiv180), 0, -4 * std::sin(deg * cPIdiv180)});
  };
  TGLWall* lone = floor.AddWall(node, at(0));
  floor.AddWall(node, at(170));
  floor.AddWall(node, at(190));
  floor.RebuildWalls();
  EXPECT_FALSE(lone->JointStartSet);
  EXPECT_TRUE(Near(lone->JointStart, node));
  for (auto* face : {lone->FirstFace, lone->SecondFace})
    for (const auto& v : face->MeshObjects.front()->Vertices) EXPECT_GT(v[0], 4.8f) << "a vertex ran off towards the origin";
  EXPECT_NEAR(-FaceVolume(*lone->FirstFace) - FaceVolume(*lone->SecondFace), 4 * 0.24 * 2.6, 1e-5);
}

TEST(Walls, ZeroLengthAndDuplicateNodesGiveDefinedCorners) {
  TGLFloor floor;
  EXPECT_EQ(floor.AddWall({1, 0, 1}, {1, 0, 1}), nullptr);
  EXPECT_EQ(floor.NodeList.Count(), 0);
  EXPECT_TRUE(floor.Walls().empty());
  // A node list read with two nodes at one place: the wall between them
  // has no direction, is never mitred and still builds finite meshes.
  TGLWall* w = floor.AddWall({0, 0, 0}, {1, 0, 0});
  floor.AddWall({1, 0, 0}, {1, 0, -2});
  floor.NodeList.SetPoint(1, {0, 0, 0});
  floor.RebuildWalls();
  EXPECT_FALSE(w->MitredStart || w->MitredEnd);
  for (const auto* p : {&w->FirstStart, &w->SecondEnd, &w->JointStart})
    for (float c : *p) EXPECT_TRUE(std::isfinite(c));
  EXPECT_TRUE(std::isnan(w->GetAngle()));
}

TEST(Walls, InnerLengthMovesTheSecondNode) {
  TwoWalls w(0, 90);
  // The inner face of the 4 m wall ends 0.12 short at the corner.
  EXPECT_NEAR(w.a->GetInnerLength(), 3.88, 1e-5);
  w.a->SetInnerLength(3);
  EXPECT_NEAR(w.a->GetInnerLength(), 3, 1e-5);
  EXPECT_NEAR(w.a->GetLength(), 3.12, 1e-5);
  EXPECT_NEAR(w.a->GetAngle(), 0, 1e-5);
  EXPECT_NEAR(w.b->GetAngle(), 90, 1e-4) << "a wall drawn towards -z has a positive angle";
}

TEST(Walls, ThicknessIsClamped) {
  struct {
    float in, out;
  } cases[] = {{-1, 0.01f}, {0, 0}, {5, 2}, {NAN, 0.01f}, {0.3f, 0.3f}};
  TGLWall w(nullptr);
  for (const auto& c : cases) {
    w.SetThickness(c.in);
    EXPECT_FLOAT_EQ(w.thickness, c.out) << c.in;
  }
}

TEST(WallMeshes, FreeWallPrismsAreClosedInwardAndExact) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  w->SetThickness(0.25f);
  w->heightp1 = w->heightp2 = 2.5f;
  floor.UpdateNodeJoints(w->point1, true);
  floor.RebuildWalls();
  for (auto* face : {w->FirstFace, w->SecondFace}) {
    EXPECT_TRUE(ClosedEdges(*face));
    EXPECT_NEAR(FaceVolume(*face), -1.25, 1e-9) << "inward triangles enclose the negative volume";
  }
  // Eight edges along and up, two across at each free end.
  EXPECT_EQ(w->Contour->Nodes.size(), 24u);
  // Texture coordinates: the face along x uses (x, y), the top (x, z).
  const auto& mo = *w->FirstFace->MeshObjects.front();
  const auto& fg = *mo.FaceGroups.front();
  bool sawSide = false, sawTop = false;
  for (std::size_t i = 0; i < fg.VertexIndices.size(); ++i) {
    const auto& v = mo.Vertices[static_cast<std::size_t>(fg.VertexIndices[i])];
    const auto& n = mo.Normals[static_cast<std::size_t>(fg.NormalIndices[i])];
    const auto& t = mo.TexCoords[static_cast<std::size_t>(fg.TexCoordIndices[i])];
    if (std::fabs(n[2]) > 0.99f) {
      EXPECT_TRUE(Near(t, {v[0] - 0.5f, v[1] - 0.5f, 1}));
      sawSide = true;
    } else if (std::fabs(n[1]) > 0.99f) {
      EXPECT_TRUE(Near(t, {v[0] - 0.5f, v[2] - 0.5f, 1}));
      sawTop = true;
    }
  }
  EXPECT_TRUE(sawSide && sawTop);
}

TEST(WallMeshes, MitredCornerFillsTheLShapeExactly) {
  TGLFloor floor;
  TGLWall* a = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWall* b = floor.AddWall({0, 0, 0}, {0, 0, -4});
  floor.SetWallThickness(0.25f);
  floor.SetWallHeight(2.5f);
  double total = 0;
  for (auto* w : {a, b})
    for (auto* face : {w->FirstFace, w->SecondFace}) {
      EXPECT_TRUE(ClosedEdges(*face));
      total += FaceVolume(*face);
    }
  // The L from -0.125 to 4 in both arms, 0.25 wide: 2 m² times 2.5 m.
  EXPECT_NEAR(total, -5.0, 1e-9);
}

TEST(WallMeshes, OpeningsAreCutThroughBothFaces) {
  struct {
    std::vector<std::array<float, 4>> openings;  // centre along the wall, width, parapet, height
    double faceVolume;
    const char* why;
  } cases[] = {
      {{{2, 1, 0, 2}}, 1.25 - 1 * 0.125 * 2, "a door standing on the floor"},
      {{{2, 1, 0.5f, 1}}, 1.25 - 1 * 0.125 * 1, "a window above a parapet"},
      {{{1.5f, 1, 0, 2}, {2, 1, 0, 2}}, 1.25 - 1.5 * 0.125 * 2, "two overlapping doors cut their union"},
      {{{1, 0.5f, 0, 2}, {3, 0.5f, 0, 2}}, 1.25 - 2 * 0.5 * 0.125 * 2, "two apart"},
      {{{0.25f, 0.5f, 0, 3}}, 1.25 - 0.5 * 0.125 * 2.5, "through the top and the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TGLFloor floor;
    TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
    w->SetThickness(0.25f);
    w->heightp1 = w->heightp2 = 2.5f;
    floor.UpdateNodeJoints(w->point1, true);
    for (const auto& o : c.openings) w->AddNewChild<TBoxOpening>(o[0], o[1], o[2], o[3]);
    floor.RebuildWalls();
    EXPECT_FALSE(w->CutFailed);
    for (auto* face : {w->FirstFace, w->SecondFace}) {
      EXPECT_TRUE(ClosedEdges(*face));
      EXPECT_NEAR(FaceVolume(*face), -c.faceVolume, 1e-9);
    }
  }
}

TEST(WallMeshes, OpenCutBodyLeavesTheWallWhole) {
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {4, 0, 0});
  auto* e = w->AddNewChild<TBoxOpening>(2, 1, 0, 2);
  e->body.FaceGroups.front()->VertexIndices.resize(e->body.FaceGroups.front()->VertexIndices.size() - 3);
  floor.RebuildWalls();
  EXPECT_TRUE(w->CutFailed);
  EXPECT_NEAR(FaceVolume(*w->FirstFace), -4 * 0.12 * 2.6, 1e-5);
  EXPECT_TRUE(ClosedEdges(*w->FirstFace));
}

TEST(Walls, IdsAndCorners) {
  TGLSceneManager sm(false, nullptr, nullptr);
  TGLFloor floor;
  floor.SceneManager = &sm;
  TGLWall* a = floor.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWall* b = floor.AddWall({4, 0, 0}, {4, 0, -3});
  EXPECT_NE(a->id, 0);
  EXPECT_NE(a->id, b->id);
  // An id that is taken becomes the largest registered one + 1.
  sm.RegisterID(50, true);
  a->SetID(b->id);
  EXPECT_EQ(a->id, 51);
  EXPECT_EQ(floor.FindObjectByID(51), a);
  EXPECT_EQ(floor.FindObjectByID(0), nullptr);
  // Snapping: a corner within reach wins, else the foot point on a face.
  float best = 1;
  TGLBaseSceneObject* hit = nullptr;
  int corner = 0;
  TAffineVector point{};
  floor.FindNearestWallCorner({2, 0, 0.3f}, best, hit, corner, point, 0.05f);
  EXPECT_EQ(hit, a);
  EXPECT_EQ(corner, -1);
  EXPECT_TRUE(Near(point, {2, 0, 0.12f}));
  best = 1;
  floor.FindNearestWallCorner({-0.2f, 0, 0.2f}, best, hit, corner, point, 0.05f);
  EXPECT_EQ(corner, 1);
  // Removing a wall gives its id back.
  const int id = b->id;
  floor.RemoveWall(b);
  EXPECT_TRUE(std::find(sm.IDList.begin(), sm.IDList.end(), id) == sm.IDList.end());
}

}  // namespace
}  // namespace kelmoria
