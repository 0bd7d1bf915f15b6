#pragma once
// UTF-8 and Windows-1252 helpers shared by the engines, the file formats and
// the db layer.

#include <cstddef>
#include <string>
#include <string_view>

namespace kelmoria {

// Appends one code point as UTF-8; surrogates and values above U+10FFFF
// become U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

struct TUtf8Char {
  char32_t value;
  std::size_t length;
  bool valid;
};

// The UTF-8 character at pos (pos < text.size()). Malformed, overlong,
// surrogate or out-of-range sequences come back invalid, as the lone lead
// byte (value = that byte, length 1), so a scanner always moves on.
TUtf8Char DecodeUtf8(std::string_view text, std::size_t pos);
// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);
// The first n characters of a UTF-8 text (the whole text when it is shorter).
std::string Utf8Left(std::string_view text, std::size_t n);

// Code point of a cp1252 byte; the five bytes cp1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) keep their number, so every byte round-trips.
char32_t Cp1252ToCodePoint(unsigned char byte);
// The cp1252 byte of a code point, or -1 when cp1252 has none.
int CodePointToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view cp1252);

enum class TCp1252Result { Ok, InvalidUtf8, Unmappable };
// On Unmappable, bad holds the first character cp1252 cannot hold.
TCp1252Result Utf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad);

// UTF-16 (little or big endian, no byte-order mark) as UTF-8; false when the
// length is odd or a surrogate has no partner.
bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out);

// UTF-8 text with a-z and the Latin-1 letters U+00E0..U+00FE (except
// U+00F7) upper-cased; "ß", "ÿ" and everything outside Latin-1 unchanged.
std::string UpperLatin1(std::string_view utf8);

}  // namespace kelmoria
