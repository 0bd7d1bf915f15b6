/*
 * Holds the process-wide hook set, built on the first call.
 */
#include "SalesMasterdataSlots.h"

namespace kelmoria {

TSalesMasterdataSlots& SalesMasterdataSlots() {
  static TSalesMasterdataSlots s;
  return s;
}

}  // namespace kelmoria
