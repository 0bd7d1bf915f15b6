// The floor editor's object snap: the cursor catches a placed object's
// snap point near it, else follows the grid.
#include <gtest/gtest.h>

#include <cmath>

#include "FloorEditorCore.h"
#include "GLFloor.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"

namespace kelmoria {
namespace {

using gl::TAffineVector;

TEST(ObjectSnap, TheCursorCatchesAPlacedObjectsPointOrFollowsTheGrid) {
  TGLSceneManager m(false, nullptr, nullptr);
  auto* block = m.BlockPool->AddBlock("Würfel", "1");
  block->AddNewChild<TGLCubeEx>();
  auto* g = m.Sceneqvo->AddGraphic(m.Sceneqvo);
  g->AddProxy3D()->SetMasterObject(block);
  g->AddProxy2D()->SetMasterObject(block);
  // Off the 10 cm grid, so a caught point shows.
  g->SetPosition(2.034f, 1.017f, 0);
  TGLFloor floor;
  TFloorEditorCore core(floor);
  core.SnapScene = m.Sceneqvo;
  core.ObjectSnapRadius = 0.1f;
  core.ObjectSnap = true;
  // A corner of the cube, as the snap finds it from well inside the radius.
  TAffineVector probe{0, 0, 0};
  TAffineVector corner{0, 0, 0};
  bool found = false;
  for (float x = 0; x < 4 && !found; x += 0.05f)
    for (float z = -4; z < 4 && !found; z += 0.05f) {
      corner = {x, 0, z};
      if (core.SnapToSceneObjects(corner) == g) found = true, probe = {x, 0, z};
    }
  ASSERT_TRUE(found) << "the cube has points to catch";
  ASSERT_TRUE(core.SnapArrow.Shown);
  EXPECT_EQ(core.SnapArrow.From, probe);
  EXPECT_EQ(core.SnapArrow.To, corner);

  const auto grid = [](const TAffineVector& P) {
    return TAffineVector{std::round(P[0] * 10) / 10, 0, std::round(P[2] * 10) / 10};
  };
  const TAffineVector near{corner[0] + 0.03f, 0, corner[2] - 0.02f}, far{corner[0] + 1.5f, 0, corner[2] + 1.5f};
  struct {
    const char* why;
    bool snap, visible;
    TAffineVector cursor, expected;
    bool arrow;
  } const cases[] = {
      {"near a point: the point", true, true, near, corner, true},
      {"far from every object: the grid", true, true, far, grid(far), false},
      {"object snap off: the grid", false, true, near, grid(near), false},
      {"a hidden object catches nothing", true, false, near, grid(near), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    core.ObjectSnap = c.snap;
    g->Visible = c.visible;
    core.SnapArrow.Shown = false;
    core.SetCursor(c.cursor);
    EXPECT_NEAR(core.CursorPoint[0], c.expected[0], 1e-5);
    EXPECT_NEAR(core.CursorPoint[2], c.expected[2], 1e-5);
    EXPECT_EQ(core.SnapArrow.Shown, c.arrow);
  }
  g->Visible = true;
  core.ObjectSnap = true;

  // A floor placed in the planning at (1, 2) sees the objects shifted.
  core.FloorPosition = {1, 2, 0};
  core.SetCursor({near[0] - 1, 0, near[2] + 2});
  EXPECT_NEAR(core.CursorPoint[0], corner[0] - 1, 1e-5);
  EXPECT_NEAR(core.CursorPoint[2], corner[2] + 2, 1e-5);

  // Leaving the wall mode switches the snap off and hides the arrow.
  core.EnterWallMode(0.24f);
  core.ObjectSnap = true;
  core.SnapArrow.Shown = true;
  core.EndWallMode();
  EXPECT_FALSE(core.ObjectSnap);
  EXPECT_FALSE(core.SnapArrow.Shown);
}

}  // namespace
}  // namespace kelmoria
