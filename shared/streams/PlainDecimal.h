#pragma once
// A plain decimal read without the general parser: the value it gives is
// the general parser's, correctly rounded, at a fraction of the cost.

#include <cstdint>
#include <string_view>

namespace kelmoria {

// "-12.375": digits, at most one point with digits on both sides, few
// enough digits to make an exact float or double, divided by an exact
// power of ten. False for everything else (a sign of "+", exponents, long
// mantissas, no digits), which is left to the general parser.
template <class T>
bool PlainDecimal(std::string_view s, T& out) {
  constexpr int maxDigits = sizeof(T) == 4 ? 7 : 15;  // below 2^24 and 2^53
  constexpr int maxScale = sizeof(T) == 4 ? 10 : 22;  // exact powers of ten
  const char* i = s.data();
  const char* const end = i + s.size();
  const bool negative = i != end && *i == '-';
  if (negative) ++i;
  std::uint64_t m = 0;
  int digits = 0, scale = 0;
  const char* const intStart = i;
  for (; i != end && *i >= '0' && *i <= '9'; ++i) {
    if (m || *i != '0') ++digits;
    m = m * 10 + static_cast<std::uint64_t>(*i - '0');
    if (digits > maxDigits) return false;
  }
  if (i == intStart) return false;
  if (i != end && *i == '.') {
    const char* const fracStart = ++i;
    for (; i != end && *i >= '0' && *i <= '9'; ++i) {
      if (m || *i != '0') ++digits;
      m = m * 10 + static_cast<std::uint64_t>(*i - '0');
      if (digits > maxDigits || ++scale > maxScale) return false;
    }
    if (i == fracStart) return false;
  }
  if (i != end) return false;
  // Exact up to maxScale in T; whole numbers need no division (m / 1 is m).
  static constexpr T powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const T v = scale == 0 ? static_cast<T>(m) : static_cast<T>(m) / powers[scale];
  out = negative ? -v : v;
  return true;
}

}  // namespace kelmoria
