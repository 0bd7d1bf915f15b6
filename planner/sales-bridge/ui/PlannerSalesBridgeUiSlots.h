#pragma once
// The hooks of the planner inside the sales program. The program's wiring
// fills them (RegisterDMqvo); tests put their own configurator behind the
// planning data module here.

#include <functional>
#include <memory>

namespace kelmoria {

class TDMqvo;

struct TPlannerSalesBridgeUiSlots {
  // Makes the program's one planning data module on the first GetDMqvo(). Null: one over the configurator
  // library with message boxes.
  std::function<std::unique_ptr<TDMqvo>()> DMqvo;
};

// The process's one set.
TPlannerSalesBridgeUiSlots& PlannerSalesBridgeUiSlots();

}  // namespace kelmoria
