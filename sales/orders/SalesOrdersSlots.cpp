/*
 * Keeps the one hook set, created on the first call.
 */
#include "SalesOrdersSlots.h"

namespace kelmoria {

TSalesOrdersSlots& SalesOrdersSlots() {
  static TSalesOrdersSlots s;
  return s;
}

}  // namespace kelmoria
