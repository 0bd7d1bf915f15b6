/*
 * Builds the slot set on first call, whatever the static initialisation order.
 */
#include "PlannerSalesBridgeUiSlots.h"

namespace kelmoria {

TPlannerSalesBridgeUiSlots& PlannerSalesBridgeUiSlots() {
  static TPlannerSalesBridgeUiSlots s;
  return s;
}

}  // namespace kelmoria
