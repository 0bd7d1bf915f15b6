/*
 * Built on first use, so even static initialisers elsewhere can fill it.
 */
#include "SharedSlots.h"

namespace kelmoria {

TSharedSlots& SharedSlots() {
  static TSharedSlots s;
  return s;
}

}  // namespace kelmoria
