/*
 * Returns the same hook set on every call, built at first use.
 */
#include "SalesCoreUiSlots.h"

namespace kelmoria {

TSalesCoreUiSlots& SalesCoreUiSlots() {
  static TSalesCoreUiSlots s;
  return s;
}

}  // namespace kelmoria
