// The wizard's shapes as walls, nodes, dimensions and rooms; its setters'
// limits; taking its floor into the edited one as one undo step.
#include <gtest/gtest.h>

#include <cmath>

#include "FloorWizard.h"
#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoom.h"
#include "Undo.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

// Dimension lines in the order of the floor's children, other children skipped. The pointers stay
// the floor's and hold only as long as it keeps the lines.
std::vector<TGLDimensionLine*> Dims(const TGLFloor& f) {
  std::vector<TGLDimensionLine*> out;
  for (int i = 0; i < f.Dimensions->Count(); ++i)
    if (auto* d = dynamic_cast<TGLDimensionLine*>(f.Dimensions->Children(i))) out.push_back(d);
  return out;
}

struct ShapeCase {
  const char* Why;
  int Shape;
  TFloorWizardValues Values;
  // The place in the list is the expected node number, so the order matters as much as the
  // positions.
  std::vector<std::array<float, 2>> Nodes;  // x, z
  int Walls;
  std::string Labels;            // the dimension letters in wall order
  std::vector<double> RoomAreas;  // clear inner areas, m²
};

// The values are filled by position and must follow the field order of TFloorWizardValues.
// Thickness and height are the same for all shapes; lengths a shape does not use are given as 0.
TFloorWizardValues V(float a, float b, float c, float d, float e) { return {a, b, c, d, e, 0.24f, 2.6f}; }

// Positions are wall axes, areas are clear. Partition: 0.24 + 3 + 0.12 = 3.36, and one room
// further 3.36 + 0.24 + 3 = 6.6. The L has 5 * 2 + 3 * 2 = 16 m². The U has 6 * 5 = 30 m² less the
// notch with its walls, 2 m wide and 3 m deep: 24.
const ShapeCase kShapes[] = {
    {"rectangle with the defaults: outer faces from 0 to 5.48", fsRechteckig, V(5, 5, 0, 0, 0),
     {{0.12f, -0.12f}, {0.12f, -5.36f}, {5.36f, -5.36f}, {5.36f, -0.12f}}, 4, "ab", {25}},
    {"a 6 x 4 m office: a is the depth, b the width", fsRechteckig, V(4, 6, 0, 0, 0),
     {{0.12f, -0.12f}, {0.12f, -4.36f}, {6.36f, -4.36f}, {6.36f, -0.12f}}, 4, "ab", {24}},
    {"partition: two rooms share the wall from node 2 to node 3", fsTrennwand, V(5, 3, 3, 0, 0),
     {{0.12f, -0.12f}, {0.12f, -5.36f}, {3.36f, -5.36f}, {3.36f, -0.12f}, {6.6f, -5.36f}, {6.6f, -0.12f}}, 7, "abc", {15, 15}},
    {"L: the lower arm is c deep and d long", fsLForm, V(5, 2, 2, 5, 0),
     {{0.12f, -0.12f}, {0.12f, -5.36f}, {2.36f, -5.36f}, {5.36f, -0.12f}, {5.36f, -2.36f}, {2.36f, -2.36f}}, 6, "abdc", {16}},
    {"U: a notch of c between the arms b and d", fsUForm, V(5, 2, 3, 2, 6),
     {{0.12f, -0.12f}, {0.12f, -5.36f}, {2.36f, -5.36f}, {6.36f, -0.12f}, {6.36f, -5.36f}, {4.12f, -5.36f}, {2.36f, -2.36f},
      {4.12f, -2.36f}},
     8, "abedc", {24}},
};

TEST(FloorWizard, ShapesGiveTheirWallsNodesDimensionsAndRooms) {
  for (const auto& c : kShapes) {
    SCOPED_TRACE(c.Why);
    TGLFloor f;
    EXPECT_TRUE(BuildFloorShape(f, c.Shape, c.Values));
    ASSERT_EQ(f.NodeList.Count(), static_cast<int>(c.Nodes.size()));
    for (int i = 0; i < f.NodeList.Count(); ++i) {
      EXPECT_NEAR(f.NodeList[i][0], c.Nodes[static_cast<std::size_t>(i)][0], 1e-5) << "node " << i;
      EXPECT_NEAR(f.NodeList[i][2], c.Nodes[static_cast<std::size_t>(i)][1], 1e-5) << "node " << i;
    }
    const auto walls = f.Walls();
    ASSERT_EQ(static_cast<int>(walls.size()), c.Walls);
    for (auto* w : walls) {
      EXPECT_FLOAT_EQ(w->thickness, 0.24f);
      EXPECT_FLOAT_EQ(w->heightp1, 2.6f);
      EXPECT_FLOAT_EQ(w->heightp2, 2.6f);
    }
    std::string labels;
    for (auto* d : Dims(f)) {
      labels += d->Text;
      EXPECT_FLOAT_EQ(d->Distance, -0.5f);
      // Each dimension measures a single wall, from its edge 1 to its edge 2, so both ends hang on
      // the same object.
      EXPECT_EQ(d->Object1, d->Object2);
      EXPECT_EQ(d->Edge1, 1);
      EXPECT_EQ(d->Edge2, 2);
    }
    // One string checks number, letters and order together: a missing, extra or swapped dimension
    // changes it.
    EXPECT_EQ(labels, c.Labels);
    const auto rooms = f.RoomList();
    ASSERT_EQ(rooms.size(), c.RoomAreas.size());
    for (std::size_t i = 0; i < rooms.size(); ++i) EXPECT_NEAR(rooms[i]->UpdateArea(), c.RoomAreas[i], 1e-3) << "room " << i;
  }
}

TEST(FloorWizard, EqualPointsLeaveTheWallOutAndGiveNoRoom) {
  TGLFloor f;
  // d = b in the L: the short wall 5 has equal ends.
  EXPECT_FALSE(BuildFloorShape(f, fsLForm, V(5, 2, 2, 2, 0)));
  // Both nodes of that wall would be at x = 0.24 + 2 + 0.12 = 2.36. The other five walls are still
  // built, and all four dimensions with them.
  EXPECT_EQ(f.Walls().size(), 5u);
  EXPECT_TRUE(f.RoomList().empty());
  EXPECT_EQ(Dims(f).size(), 4u);
}

TEST(FloorWizard, ShapeDefaultsAndTheSettersLimits) {
  TGLFloor f;
  TFloorWizardModel m(f);
  int rebuilt = 0;
  m.OnRebuilt = [&] { ++rebuilt; };
  m.SetShape(fsUForm);
  EXPECT_FLOAT_EQ(m.Values().e, 6);
  m.SetLaengeA(7);
  EXPECT_FLOAT_EQ(m.Values().a, 7);
  EXPECT_FLOAT_EQ(m.Values().e, 6) << "editing one value keeps the others";
  m.SetShape(fsLForm);
  EXPECT_FLOAT_EQ(m.Values().a, 5) << "a new shape takes its defaults";
  EXPECT_FLOAT_EQ(m.Values().d, 5);
  EXPECT_FLOAT_EQ(m.Values().e, 6) << "a value the shape does not use stays";
  // One rebuild for each of the three calls, a change of shape included.
  EXPECT_EQ(rebuilt, 3);

  // Member pointers let one table name both the setter and the field it must change. All cases run
  // on the same model. Zero passes for a length, as only negative ones are raised, while thickness
  // and height have a lower limit above zero.
  struct {
    const char* Why;
    void (TFloorWizardModel::*Set)(float);
    float In;
    float TFloorWizardValues::*Slot;
    float Out;
  } const limits[] = {
      {"a thickness of 3 becomes 2", &TFloorWizardModel::SetWandstaerke, 3, &TFloorWizardValues::t, 2},
      {"a negative thickness becomes 1 cm", &TFloorWizardModel::SetWandstaerke, -1, &TFloorWizardValues::t, 0.01f},
      {"a height of -1 becomes 0.1", &TFloorWizardModel::SetWandhoehe, -1, &TFloorWizardValues::h, 0.1f},
      {"a height above 10 becomes 10", &TFloorWizardModel::SetWandhoehe, 12, &TFloorWizardValues::h, 10},
      {"a negative length becomes 0.1", &TFloorWizardModel::SetLaengeB, -3, &TFloorWizardValues::b, 0.1f},
      {"a length of 0 stays", &TFloorWizardModel::SetLaengeC, 0, &TFloorWizardValues::c, 0},
  };
  for (const auto& l : limits) {
    SCOPED_TRACE(l.Why);
    (m.*l.Set)(l.In);
    EXPECT_FLOAT_EQ(m.Values().*l.Slot, l.Out);
  }
}

TEST(FloorWizard, InchDefaultsAreWholeInches) {
  TFloorWizardValues v;
  ApplyShapeDefaults(fsUForm, true, v);
  // In inches of 0.0254 m these are 200, 250, 6 and 108.
  EXPECT_NEAR(v.a, 5.08, 1e-5);
  EXPECT_NEAR(v.e, 6.35, 1e-5);
  EXPECT_NEAR(v.t, 0.1524, 1e-5);
  EXPECT_NEAR(v.h, 2.7432, 1e-5);
}

TEST(FloorWizard, TakingTheFloorIsOneStepAndTheDimensionsShowLengths) {
  TGLFloor edited;
  // An own wall in the edited floor, so that the undo has something to bring back: at the end one
  // wall, two nodes and x = 3 again.
  edited.AddWall({0, 0, 0}, {3, 0, 0});
  TGLFloor working;
  BuildFloorShape(working, fsRechteckig, V(4, 6, 0, 0, 0));
  TUndo undo;
  TakeWizardFloor(edited, working, undo);
  ASSERT_EQ(undo.Transactions.size(), 1u);
  EXPECT_EQ(edited.Walls().size(), 4u);
  ASSERT_EQ(Dims(edited).size(), 2u);
  for (auto* d : Dims(edited)) {
    EXPECT_TRUE(d->Text.empty());
    EXPECT_NE(d->Object1, nullptr) << "the copied dimension measures the copied wall";
    if (d->Object1) {
      // The link must have moved over to the edited floor's walls; one still leading into the
      // working floor would end with that floor.
      EXPECT_EQ(d->Object1->Parent(), &edited);
    }
  }
  undo.Undo();
  ASSERT_EQ(edited.Walls().size(), 1u);
  EXPECT_EQ(edited.NodeList.Count(), 2);
  EXPECT_FLOAT_EQ(edited.NodeList[1][0], 3);
}

}  // namespace
}  // namespace kelmoria
