/*
 * Holds the one set in a function-local static, built on first use.
 */
#include "PlatformDbQtSlots.h"

namespace kelmoria::db {

TPlatformDbQtSlots& PlatformDbQtSlots() {
  static TPlatformDbQtSlots s;
  return s;
}

}  // namespace kelmoria::db
