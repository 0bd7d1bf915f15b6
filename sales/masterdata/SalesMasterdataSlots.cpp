#include "SalesMasterdataSlots.h"

namespace kelmoria {

SalesMasterdataSlots& MasterdataSlots() {
  static SalesMasterdataSlots s;
  return s;
}

}  // namespace kelmoria
