#pragma once
// The hourglass for a scope; the cursor set before comes back at its end,
// also when the work fails.

#include <QApplication>

namespace kelmoria::configurator::artivonx {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace kelmoria::configurator::artivonx
