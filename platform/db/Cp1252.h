#pragma once
// cp1252 <-> UTF-8 as the Windows code page maps it: the five bytes that
// cp1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// control characters of the same number, so every byte round-trips.

#include <string>
#include <string_view>

namespace kelmoria::db {

std::string Cp1252ToUtf8(std::string_view cp1252);
// Throws EDatabaseError with a German message naming the first character
// that cp1252 cannot hold, or when the input is not valid UTF-8.
std::string Utf8ToCp1252(std::string_view utf8);
// Same, but answers false instead of throwing.
bool TryUtf8ToCp1252(std::string_view utf8, std::string& out);

}  // namespace kelmoria::db
