/*
 * Converts between UTF-8, Windows-1252 and UTF-16 one code point at a time, keeping no state
 * between calls. DecodeUtf8 is the reader behind validation, truncation and the way to cp1252;
 * AppendUtf8 is the writer for text coming from cp1252 or UTF-16. One table serves both cp1252
 * directions, while UpperLatin1 works on the UTF-8 bytes directly.
 */
#include "TextCodec.h"

namespace kelmoria {

namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // U+00E4 gives C3 A4: the upper bits 3 go into the lead byte, the lower six bits 0x24 into the
    // continuation byte.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

TUtf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t length = 0;
  char32_t value = 0;
  // Smallest value that needs this length; it exposes overlong forms such as C0 80, which decodes
  // to 0 but is below 0x80.
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, value = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, value = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, value = b0 & 0x07, minimum = 0x10000;
  } else {
    // A stray continuation byte (80..BF) or a lead from F8 up ends here.
    return {b0, 1, false};
  }
  // Must come before the loop, which reads up to text[pos + length - 1].
  if (pos + length > text.size()) return {b0, 1, false};
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[pos + k]);
    // Length 1 makes the caller look at the offending byte again, since it may start a valid
    // character.
    if ((b & 0xC0) != 0x80) return {b0, 1, false};
    value = (value << 6) | (b & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {b0, 1, false};
  return {value, length, true};
}

char32_t Cp1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? char32_t{kCp1252High[byte - 0x80]} : char32_t{byte};
}

int CodePointToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // Searching the table also maps U+0081 back to 0x81, whereas U+0080 is not in it and gives -1.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 8);
  for (char ch : cp1252) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else
      AppendUtf8(out, Cp1252ToCodePoint(c));
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const TUtf8Char c = DecodeUtf8(text, i);
    if (!c.valid) return false;
    i += c.length;
  }
  return true;
}

TCp1252Result Utf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad) {
  out.clear();
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const TUtf8Char c = DecodeUtf8(utf8, i);
    // On either failure out keeps what was converted so far; bad is set only for an unmappable
    // character.
    if (!c.valid) return TCp1252Result::InvalidUtf8;
    const int b = CodePointToCp1252(c.value);
    if (b < 0) {
      bad = c.value;
      return TCp1252Result::Unmappable;
    }
    out += static_cast<char>(b);
    i += c.length;
  }
  return TCp1252Result::Ok;
}

std::string UpperLatin1(std::string_view utf8) {
  std::string s(utf8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'z') {
      s[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // U+00C0..U+00FF are C3 80..C3 BF; the small letters are C3 A0..C3 BE
      const unsigned char n = static_cast<unsigned char>(s[i + 1]);
      // "ä" (C3 A4) becomes "Ä" (C3 84), so the length never changes. B7 is the division sign,
      // whose counterpart 0x20 lower is the multiplication sign, not a capital.
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) s[i + 1] = static_cast<char>(n - 0x20);
      ++i;
    }
  }
  return s;
}

std::string Utf8Left(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // Counts code points, not bytes: one character of "äb" is two bytes. An invalid byte counts as
  // one character.
  for (std::size_t chars = 0; i < text.size() && chars < n; ++chars) i += DecodeUtf8(text, i).length;
  return std::string(text.substr(0, i));
}

bool Utf16ToUtf8(std::string_view bytes, bool bigEndian, std::string& out) {
  // An odd length leaves out untouched; the later failures leave it partly filled.
  if (bytes.size() % 2) return false;
  out.clear();
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t u = unit(i);
    // A low surrogate is legal only after a high one, and valid pairs are consumed together below.
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 2 >= bytes.size()) return false;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
      // Skips the low half; the loop's own step skips the high one.
      i += 2;
    }
    AppendUtf8(out, u);
  }
  return true;
}

}  // namespace kelmoria
