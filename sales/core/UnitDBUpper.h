#pragma once
// Typed search text upper-cased exactly as the tenant database's UPPER
// does it, so "upper(column) like :text" finds what the user typed.

#include <string>

namespace kelmoria {

// The tenant's text columns are ISO8859_1 with its default collation: UPPER
// maps a-z and the Latin-1 letters U+00E0..U+00FE (except U+00F7) to their
// capitals; "ß", "ÿ" and everything outside Latin-1 stay as they are.
// Text is UTF-8.
inline std::string DBUpper(const std::string& text) {
  std::string s = text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // U+00C0..U+00FF are C3 80..C3 BF; the small letters are C3 A0..C3 BE
      const unsigned char n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) s[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return s;
}

}  // namespace kelmoria
