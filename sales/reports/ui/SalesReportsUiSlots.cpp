/*
 * Holds the one shared slots object, created on first call.
 */
#include "SalesReportsUiSlots.h"

namespace kelmoria {

TSalesReportsUiSlots& SalesReportsUiSlots() {
  static TSalesReportsUiSlots s;
  return s;
}

}  // namespace kelmoria
