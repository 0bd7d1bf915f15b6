// The floor's node list and the invariants between nodes, walls, rooms and
// markers; display switches, copies and the partial rebuild.
#include <gtest/gtest.h>

#include <algorithm>

#include "BuildingTestSupport.h"

namespace kelmoria {
namespace {

using namespace gl;
using testing_support::Near;

// Every marker's tag, every wall's and room's nodes within the node list,
// and the use counts as the walls say.
void ExpectConsistent(const TGLFloor& f) {
  ASSERT_EQ(f.NodesUsed.size(), static_cast<std::size_t>(f.NodeList.Count()));
  std::vector<int> uses(f.NodesUsed.size(), 0);
  for (auto* w : f.Walls()) {
    ASSERT_TRUE(f.NodeList.Valid(w->point1) && f.NodeList.Valid(w->point2));
    ++uses[static_cast<std::size_t>(w->point1)];
    ++uses[static_cast<std::size_t>(w->point2)];
  }
  EXPECT_EQ(uses, f.NodesUsed);
  std::vector<int> tags;
  for (auto* m : f.NodeMarkers()) tags.push_back(m->Tag);
  std::sort(tags.begin(), tags.end());
  std::vector<int> all(f.NodesUsed.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  EXPECT_EQ(tags, all);
  for (auto* r : f.RoomList())
    for (int n : r->nodeindices) EXPECT_TRUE(f.NodeList.Valid(n));
}

// A 4 x 3 rectangle of walls with one room.
struct Box {
  TGLFloor floor;
  TGLRoom* room;
  explicit Box(TGLSceneManager* Scene = nullptr) {
    floor.SceneManager = Scene;
    const TAffineVector p[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, -3}, {0, 0, -3}};
    for (int i = 0; i < 4; ++i) floor.AddWall(p[i], p[(i + 1) % 4]);
    room = floor.AddRoom({0, 1, 2, 3});
  }
};

TEST(Floor, NodesAreSharedAndGoWithTheirLastWall) {
  TGLFloor f;
  TGLWall* a = f.AddWall({0, 0, 0}, {4, 0, 0});
  TGLWall* b = f.AddWall({0, 0, 0}, {0, 0, -4});
  TGLWall* c = f.AddWall({4, 0, 0}, {8, 0, 0});
  EXPECT_EQ(f.NodeList.Count(), 4);
  EXPECT_EQ(f.NodesUsed[0], 2);
  f.AddRoom({0, 1, 3});
  ExpectConsistent(f);
  // Node 0 keeps one use; node 2 (b's far end) goes and shifts node 3 down.
  f.RemoveWall(b);
  EXPECT_EQ(f.NodeList.Count(), 3);
  EXPECT_EQ(f.NodesUsed[0], 1);
  EXPECT_EQ(c->point2, 2);
  EXPECT_TRUE(Near(f.NodeList[2], {8, 0, 0}));
  EXPECT_EQ(f.RoomList().size(), 1u);
  EXPECT_EQ(f.RoomList().front()->nodeindices, (std::vector<int>{0, 1, 2}));
  ExpectConsistent(f);
  // Node 0 goes with a, and with it the room that uses it.
  f.RemoveWall(a);
  EXPECT_EQ(f.NodeList.Count(), 2);
  EXPECT_TRUE(f.RoomList().empty());
  EXPECT_EQ(c->point1, 0);
  ExpectConsistent(f);
  // The remaining wall's end at the former junction is free and square again.
  EXPECT_FALSE(c->MitredStart);
  f.RemoveWall(nullptr);
  f.Clear();
  EXPECT_TRUE(f.Walls().empty() && f.NodeMarkers().empty());
  EXPECT_TRUE(f.Rooms && f.Dimensions && f.GLDirectScheibe);
}

TEST(Floor, SetPointUpdatesJointsAndRoomsAPlainWriteDoesNot) {
  Box b;
  const double before = b.room->UpdateArea();
  EXPECT_NEAR(before, 3.76 * 2.76, 1e-4);
  TGLWall* w0 = b.floor.Walls()[0];
  const TAffineVector corner = w0->SecondEnd;
  b.floor.NodeList.Items[2] = {5, 0, -3};  // plain write: nothing follows
  EXPECT_TRUE(Near(w0->SecondEnd, corner));
  b.floor.NodeList.SetPoint(2, {5, 0, -3});
  EXPECT_FALSE(Near(w0->SecondEnd, corner)) << "the mitre at node 1 follows the moved wall";
  // Inner faces of the trapezoid: widths 3.7935 and 4.7135 over 2.76.
  EXPECT_NEAR(b.room->UpdateArea(), (3.7935 + 4.7135) / 2 * 2.76, 1e-3);
  EXPECT_NE(b.room->AreaTextObject->Text, "10.38 m²");
}

TEST(Floor, WallThicknessRemitresEveryNode) {
  Box b;
  b.floor.SetWallThickness(0.5f);
  TGLWall* w0 = b.floor.Walls()[0];
  EXPECT_TRUE(Near(w0->FirstStart, {-0.25f, 0, 0.25f}));
  EXPECT_FLOAT_EQ(b.floor.WallThickness(), 0.5f);
  EXPECT_FALSE(w0->MeshesOutdated());
}

TEST(Floor, AngleLabelsAroundANode) {
  TGLFloor f;
  f.AddWall({0, 0, 0}, {4, 0, 0});
  f.AddWall({0, 0, 0}, {0, 0, -4});
  f.AddWall({0, 0, 0}, {-4, 0, 0});
  std::vector<int> degrees;
  for (const auto& l : f.NodeAngles(0)) degrees.push_back(l.Degrees);
  std::sort(degrees.begin(), degrees.end());
  EXPECT_EQ(degrees, (std::vector<int>{90, 90, 180}));
  f.MarkAnglesAround(0);
  int marked = 0;
  for (auto* m : f.NodeMarkers()) marked += m->TagFloat > 0;
  EXPECT_EQ(marked, 4);
  f.ClearAngleMarks();
  for (auto* m : f.NodeMarkers()) EXPECT_EQ(m->TagFloat, 0);
}

TEST(Floor, CopyTakesNewIdsAndKeepsTheOldOnes) {
  TGLSceneManager sm(false, nullptr, nullptr);
  Box b(&sm);
  b.floor.RebuildWalls();
  auto copy = b.floor.Clone();
  auto* f = dynamic_cast<TGLFloor*>(copy.get());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->Walls().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f->Walls()[i]->OldID, b.floor.Walls()[i]->id);
    EXPECT_NE(f->Walls()[i]->id, b.floor.Walls()[i]->id);
    EXPECT_EQ(f->FindObjectByOldID(b.floor.Walls()[i]->id), f->Walls()[i]);
    EXPECT_FALSE(f->Walls()[i]->FirstFace->MeshObjects.empty());
  }
  ASSERT_EQ(f->RoomList().size(), 1u);
  EXPECT_EQ(f->RoomList().front()->NameText->Text, b.room->NameText->Text);
  ExpectConsistent(*f);
  // The copy's node list tells the copy, not the source.
  f->NodeList.SetPoint(2, {6, 0, -3});
  EXPECT_TRUE(Near(b.floor.NodeList[2], {4, 0, -3}));
  EXPECT_GT(f->RoomList().front()->UpdateArea(), 11);
}

TEST(Floor, HiddenLayerHidesEverythingUnderTheRoomManager) {
  TGLLayerManager layers;
  TGLRoomManager manager;
  auto* f = manager.AddNewChild<TGLFloor>();
  f->AddWall({0, 0, 0}, {4, 0, 0});
  f->SetLayerManager(&layers);
  f->Layer = 3;
  layers.VisibleLayers = {1};
  f->UpdateViewMode(false);
  for (int i = 0; i < f->Count(); ++i) EXPECT_FALSE(f->Children(i)->Visible);
  layers.VisibleLayers = {3};
  f->UpdateViewMode(false);
  EXPECT_TRUE(f->Walls().front()->Visible);
  // 3D switches survive the plan view.
  f->SetRender3DLines(true);
  f->UpdateViewMode(true);
  EXPECT_FALSE(f->Walls().front()->Render3DLines);
  EXPECT_TRUE(f->Walls().front()->Render2D);
  f->UpdateViewMode(false);
  EXPECT_TRUE(f->Walls().front()->Render3DLines);
  EXPECT_FALSE(f->Walls().front()->Render2D);
}

TEST(Floor, ForcedPlanAndTransparency) {
  TGLMaterialLibrary lib;
  lib.Add("M");
  lib.Add("M_copy_0");
  TGLFloor f;
  TGLWall* w = f.AddWall({0, 0, 0}, {4, 0, 0});
  for (auto* face : {w->FirstFace, w->SecondFace}) face->Material.MaterialLibrary = &lib;
  w->FirstFace->Material.LibMaterialName = "M";
  f.SetTransparent(true);
  EXPECT_EQ(w->FirstFace->Material.LibMaterialName, "M_copy_1");
  EXPECT_EQ(lib.LibMaterialByName("M_copy_1")->Material.FrontProperties.Diffuse[3], 0.5f);
  // The face without library material is made translucent itself.
  EXPECT_EQ(w->SecondFace->Material.FrontProperties.Diffuse[3], 0.5f);
  f.SetTransparent(false);
  EXPECT_EQ(w->FirstFace->Material.LibMaterialName, "M");
  EXPECT_EQ(lib.LibMaterialByName("M_copy_1"), nullptr);
  EXPECT_NE(lib.LibMaterialByName("M_copy_0"), nullptr);
  EXPECT_EQ(w->SecondFace->Material.FrontProperties.Diffuse[3], 1.0f);
  // Forced plan display: 3D switches of the floor leave it in plan.
  f.SetForceRender2D(true);
  f.SetRender2D(false);
  f.SetRender3DMeshes(true);
  f.SetRender3DLines(true);
  EXPECT_TRUE(w->Render2D);
  EXPECT_FALSE(w->FirstFace->Visible || w->Contour->Visible);
}

TEST(Floor, MovingOneNodeRebuildsOnlyTheWallsItChanges) {
  // A row of ten rooms: 31 walls.
  TGLFloor f;
  for (int i = 0; i < 10; ++i) {
    const float x0 = static_cast<float>(i) * 4, x1 = x0 + 4;
    f.AddWall({x0, 0, 0}, {x1, 0, 0});
    f.AddWall({x0, 0, -3}, {x1, 0, -3});
    f.AddWall({x0, 0, 0}, {x0, 0, -3});
  }
  f.AddWall({40, 0, 0}, {40, 0, -3});
  f.RebuildWalls();
  EXPECT_EQ(f.RebuildChangedWalls(), 0);
  const int node = f.AddNode({20, 0, 0});  // the T-junction at x = 20
  --f.NodesUsed[static_cast<std::size_t>(node)];
  f.NodeList.SetPoint(node, {20.5f, 0, 0});
  const int rebuilt = f.RebuildChangedWalls();
  EXPECT_GE(rebuilt, 3);
  EXPECT_LE(rebuilt, 9);
  EXPECT_EQ(f.RebuildChangedWalls(), 0);
}

TEST(Floor, WallsThroughEachOtherBuild) {
  // Crossing walls without a common node: each builds its own prisms.
  TGLFloor f;
  TGLWall* a = f.AddWall({-2, 0, 0}, {2, 0, 0});
  TGLWall* b = f.AddWall({0, 0, -2}, {0, 0, 2});
  f.RebuildWalls();
  for (auto* w : {a, b}) EXPECT_TRUE(testing_support::ClosedEdges(*w->FirstFace));
  EXPECT_EQ(f.NodeList.Count(), 4);
}

}  // namespace
}  // namespace kelmoria
