/*
 * Builds the one hook set on first use, every hook empty.
 */
#include "SalesOrdersUiSlots.h"

namespace kelmoria {

TSalesOrdersUiSlots& SalesOrdersUiSlots() {
  static TSalesOrdersUiSlots s;
  return s;
}

}  // namespace kelmoria
