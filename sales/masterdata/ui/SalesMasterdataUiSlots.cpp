/*
 * Keeps the single hook set in a function-local static, built on first use.
 */
#include "SalesMasterdataUiSlots.h"

namespace kelmoria {

TSalesMasterdataUiSlots& SalesMasterdataUiSlots() {
  static TSalesMasterdataUiSlots s;
  return s;
}

}  // namespace kelmoria
