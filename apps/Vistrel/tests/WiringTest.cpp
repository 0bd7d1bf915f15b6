// After Vistrel's wiring every process-wide slot of the planner is filled,
// except the ones in the table below with the reason none is needed.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "DlgThinkboxWindow.h"
#include "PlannerSlotRows.h"
#include "Wiring.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

std::vector<TSlotRow> AllSlots() {
  std::vector<TSlotRow> rows;
  AddPlannerSlotRows(rows);
  return rows;
}

// Left null on purpose, with the reason no action needs them.
const std::map<std::string, std::string> kNullOnPurpose = {
    {"scene.PartsListBlockLoader", "no configurator in the viewer: no parts list brings block data"},
};

class VistrelWiringTest : public ::testing::Test {
 protected:
  void SetUp() override { WireVistrel(); }
  void TearDown() override {
    RemoveDXFWindows();  // and the formats' slots with them
    PlannerSceneSlots() = {};
    PlannerUiSlots() = {};
    AppHooks() = {};
  }
};

}  // namespace

TEST_F(VistrelWiringTest, EveryNullSlotIsListedWithItsReason) {
  std::set<std::string> seen;
  for (const TSlotRow& s : AllSlots()) {
    SCOPED_TRACE(s.Name);
    seen.insert(s.Name);
    const bool listed = kNullOnPurpose.count(s.Name) > 0;
    if (s.Filled)
      EXPECT_FALSE(listed) << "filled by the wiring, but listed as null on purpose";
    else
      EXPECT_TRUE(listed) << "left null by the wiring, but not listed";
  }
  for (const auto& [name, why] : kNullOnPurpose) EXPECT_TRUE(seen.count(name)) << "no such slot: " << name;
}

