// After Datorin's wiring every toolkit hook is filled: without them the
// window would not paint while an installation waits, nor open a folder;
// nor would a damaged settings file be shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHookRows.h"
#include "PlatformRegistrySlots.h"
#include "Wiring.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

TEST(DatorinWiringTest, EveryHookIsFilled) {
  WireDatorin();
  std::vector<TSlotRow> rows;
  AddAppHookRows(rows);
  rows.push_back({"registry.ProblemHandler", bool(registry::PlatformRegistrySlots().ProblemHandler)});
  for (const std::string& wrong : UnlistedNullSlots(rows, {})) ADD_FAILURE() << wrong;
  SharedSlots().App = {};
  registry::PlatformRegistrySlots() = {};
}
