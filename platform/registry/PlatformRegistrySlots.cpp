/*
 * Builds the shared hooks on first call, so static initialisers may call it.
 */
#include "PlatformRegistrySlots.h"

namespace kelmoria::registry {

TPlatformRegistrySlots& PlatformRegistrySlots() {
  static TPlatformRegistrySlots s;
  return s;
}

}  // namespace kelmoria::registry
