#include "SalesOrdersSlots.h"

namespace kelmoria {

SalesOrdersSlots& OrdersSlots() {
  static SalesOrdersSlots s;
  return s;
}

}  // namespace kelmoria
