#include "SalesReportsSlots.h"

namespace kelmoria {

SalesReportsSlots& ReportsSlots() {
  static SalesReportsSlots slots;
  return slots;
}

}  // namespace kelmoria
