/*
 * Keeps one slot set, built on first call, for all callers.
 */
#include "PlanungSlots.h"

namespace kelmoria {

PlanungSlots& PlanungsSlots() {
  static PlanungSlots s;
  return s;
}

}  // namespace kelmoria
