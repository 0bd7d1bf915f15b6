/*
 * Checks how a drawing is held in memory, without reading or writing a file. Entities are handed
 * over as unique_ptr and land in a layer, which sorts them into one Entity_List per class, while
 * DXF_Object finds the layer by name and passes the entity on. The tests look straight into Lists,
 * Entities and Layers, so the order within those containers is part of what is checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "DXF_structs.h"

namespace kelmoria {
namespace {

TEST(DxfLayers, EntitiesGoToOneListPerClass) {
  DXF_Layer layer("WALLS");
  layer.AddEntity(std::make_unique<Line_>(Point3D{}, Point3D{1, 0, 0}, 1));
  layer.AddEntity(std::make_unique<Face3D_>(std::vector<Point3D>{{}, {1, 0, 0}, {0, 1, 0}}, 1, true));
  layer.AddEntity(std::make_unique<Line_>(Point3D{}, Point3D{0, 1, 0}, 1));
  ASSERT_EQ(layer.Count(), 2);
  EXPECT_EQ(layer.ListNames, (std::vector<std::string>{"Line_", "Face3D_"}));
  EXPECT_EQ(layer.Lists[0]->Name, "Line_");
  EXPECT_EQ(layer.Lists[1]->Name, "Face3D_");
  EXPECT_EQ(layer.Lists[0]->Layer, &layer);
  EXPECT_EQ(layer.Lists[0]->Entities.size(), 2u);
  EXPECT_EQ(layer.FindList("Face3D_"), layer.Lists[1].get());
  EXPECT_EQ(layer.FindList("Arc_"), nullptr);
}

TEST(DxfLayers, ByLayerAndByBlockTakeTheLayerColour) {
  struct {
    int entityColor;
    int expected;
  } cases[] = {{256, 7}, {0, 7}, {3, 3}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entityColor);
    DXF_Layer layer("L");
    layer.ColorIndex = 7;
    layer.AddEntity(std::make_unique<Point_>(Point3D{0, 0, 1}, Point3D{}, c.entityColor));
    const DXF_Entity& e = *layer.Lists[0]->Entities[0];
    EXPECT_EQ(e.ColorIndex, c.expected);
    // The table index is the remainder by 13 without its sign: 7 gives entry 7, and -1 gives -1 %
    // 13 = -1, so entry 1.
    EXPECT_EQ(e.Color, DXFColorTable[std::abs(c.expected % 13)]);
  }
}

TEST(DxfLayers, DrawingCreatesAndFindsLayersByExactName) {
  DXF_Object drawing("");
  EXPECT_EQ(drawing.Name, "Untitled");
  EXPECT_TRUE(SamePoint3D(drawing.ExtMax, {0, 0, 0}));
  DXF_Layer* zero = drawing.CreateLayer("0", false);
  EXPECT_THROW(drawing.CreateLayer("0", false), DXF_exception);
  EXPECT_EQ(drawing.CreateLayer("0", true), zero);
  DXF_Layer* a = drawing.CreateLayer("a", false);
  DXF_Layer* big = drawing.CreateLayer("A", false);
  EXPECT_NE(a, big);
  EXPECT_EQ(drawing.Layers.size(), 3u);

  std::unique_ptr<DXF_Entity> line = std::make_unique<Line_>(Point3D{}, Point3D{1, 1, 1}, 2);
  try {
    drawing.AddEntityToLayer(line, "nowhere");
    FAIL() << "no layer of that name";
  } catch (const DXF_exception& e) {
    EXPECT_STREQ(e.what(), "Attempted to add to unnamed layer");
  }
  // The failed call must not have moved from the pointer, because the same entity is added to
  // layer A next.
  ASSERT_NE(line, nullptr) << "the caller keeps the entity";
  EXPECT_TRUE(drawing.AddEntityToLayer(line, "A"));
  EXPECT_EQ(line, nullptr);
  EXPECT_EQ(big->Count(), 1);
  EXPECT_EQ(a->Count(), 0);
}

TEST(DxfLayers, BlockLookupFollowsTheList) {
  Entity_List blocks("Block_");
  blocks.Add(std::make_unique<Block_>("A", Point3D{}));
  blocks.Add(std::make_unique<Block_>("B", Point3D{}));
  // This raw pointer stays valid while the list grows, since only the unique_ptr moves and not the
  // block it owns.
  Block_* firstB = static_cast<Block_*>(blocks.Entities[1].get());
  blocks.Add(std::make_unique<Block_>("B", Point3D{}));
  EXPECT_EQ(blocks.FindBlockNamed("B"), firstB);
  EXPECT_EQ(blocks.FindBlockNamed("b"), nullptr);
  // the list changed under the index: the answer follows the list
  blocks.Entities.erase(blocks.Entities.begin() + 1);
  // With the first B erased, the second one has moved from position 2 to 1 and is now the answer.
  EXPECT_EQ(blocks.FindBlockNamed("B"), blocks.Entities[1].get());
  blocks.Entities[1] = std::make_unique<Block_>("C", Point3D{});
  EXPECT_EQ(blocks.FindBlockNamed("B"), nullptr);
  EXPECT_EQ(blocks.FindBlockNamed("C"), blocks.Entities[1].get());
}

}  // namespace
}  // namespace kelmoria
