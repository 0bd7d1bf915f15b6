/*
 * Builds the shared hook set on first call, so static initialisers elsewhere can already use it.
 */
#include "PlatformDbSlots.h"

namespace kelmoria::db {

TPlatformDbSlots& PlatformDbSlots() {
  static TPlatformDbSlots s;
  return s;
}

}  // namespace kelmoria::db
