#include "SalesCoreSlots.h"

namespace kelmoria {

SalesCoreSlots& CoreSlots() {
  static SalesCoreSlots s;
  return s;
}

}  // namespace kelmoria
