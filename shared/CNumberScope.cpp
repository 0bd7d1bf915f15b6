#include "CNumberScope.h"

namespace kelmoria {

// Only the number category changes: texts keep the thread's character set.
TCNumberScope::TCNumberScope() {
  const locale_t current = uselocale(static_cast<locale_t>(nullptr));
  const locale_t base = duplocale(current == LC_GLOBAL_LOCALE ? LC_GLOBAL_LOCALE : current);
  own_ = base ? newlocale(LC_NUMERIC_MASK, "C", base) : static_cast<locale_t>(nullptr);
  if (!own_ && base) freelocale(base);
  previous_ = own_ ? uselocale(own_) : static_cast<locale_t>(nullptr);
}

TCNumberScope::~TCNumberScope() {
  if (!own_) return;
  uselocale(previous_);
  freelocale(own_);
}

}  // namespace kelmoria
