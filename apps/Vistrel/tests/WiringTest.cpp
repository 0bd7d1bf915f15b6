// After Vistrel's wiring every process-wide slot of the planner and every
// toolkit hook is filled, except the ones listed with the reason none is
// needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DlgThinkboxWindow.h"
#include "PlannerSlotRows.h"
#include "Wiring.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

TEST(VistrelWiringTest, EveryNullSlotIsListed) {
  WireVistrel();
  std::vector<TSlotRow> rows;
  AddPlannerSlotRows(rows);
  const std::vector<std::string> nullOnPurpose = {
      "scene.PartsListBlockLoader",  // no configurator in the viewer: no parts list brings block data
  };
  for (const std::string& wrong : UnlistedNullSlots(rows, nullOnPurpose)) ADD_FAILURE() << wrong;
  RemoveDXFWindows();  // and the formats' slots with them
  PlannerSceneSlots() = {};
  PlannerUiSlots() = {};
  SharedSlots().App = {};
}
