#pragma once
// Typed search text upper-cased exactly as the tenant database's UPPER
// does it, so "upper(column) like :text" finds what the user typed.

#include <string>

#include "TextCodec.h"

namespace kelmoria {

// The tenant's text columns are ISO8859_1 with its default collation: UPPER
// maps a-z and the Latin-1 letters U+00E0..U+00FE (except U+00F7) to their
// capitals; "ß", "ÿ" and everything outside Latin-1 stay as they are.
// Text is UTF-8.
inline std::string DBUpper(const std::string& text) { return UpperLatin1(text); }

}  // namespace kelmoria
