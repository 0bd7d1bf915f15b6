/*
 * Holds the process's single slot set, created on first use.
 */
#include "SalesCoreSlots.h"

namespace kelmoria {

TSalesCoreSlots& SalesCoreSlots() {
  static TSalesCoreSlots s;
  return s;
}

}  // namespace kelmoria
