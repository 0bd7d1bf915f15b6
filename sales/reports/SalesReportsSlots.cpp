/*
 * Hands every caller the same slots object, created on first use.
 */
#include "SalesReportsSlots.h"

namespace kelmoria {

TSalesReportsSlots& SalesReportsSlots() {
  static TSalesReportsSlots slots;
  return slots;
}

}  // namespace kelmoria
