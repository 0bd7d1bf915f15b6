#pragma once
// Money on screen rounds as the database stores NUMERIC columns: half away
// from zero (7.125 shows 7.13, -7.125 shows -7.13). Currency itself rounds
// half-even for its arithmetic; only what is shown takes this rule.

#include <cstdint>

#include "DelphiTypes.h"

namespace kelmoria {

inline Currency RoundForDisplay(Currency value, int decimals) {
  if (decimals >= 4) return value;
  std::int64_t unit = 1;
  for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) unit *= 10;
  const std::int64_t raw = value.Raw();
  // through unsigned so the most negative value keeps its magnitude
  const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  std::uint64_t rounded = (magnitude + static_cast<std::uint64_t>(unit) / 2) / unit * unit;
  // a value next to the limit rounds towards zero rather than overflow
  if (rounded > static_cast<std::uint64_t>(INT64_MAX)) rounded -= unit;
  return Currency::FromRaw(raw < 0 ? -static_cast<std::int64_t>(rounded) : static_cast<std::int64_t>(rounded));
}

}  // namespace kelmoria
