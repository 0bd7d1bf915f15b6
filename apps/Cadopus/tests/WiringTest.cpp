// After Cadopus's wiring every toolkit hook is filled: without them the
// window would not paint while a conversion waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHookRows.h"
#include "Wiring.h"
#include "SharedSlots.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

TEST(CadopusWiringTest, EveryHookIsFilled) {
  WireCadopus();
  std::vector<TSlotRow> rows;
  AddAppHookRows(rows);
  for (const std::string& wrong : UnlistedNullSlots(rows, {})) ADD_FAILURE() << wrong;
  SharedSlots().App = {};
}
