#include "Cp1252.h"

#include <cstdint>
#include <cstdio>

#include "Database.h"

namespace kelmoria::db {
namespace {

// Code points of the bytes 0x80..0x9F; the undefined ones keep their number.
constexpr std::uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int ToCp1252(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// 0 = ok, 1 = invalid UTF-8, 2 = character not in cp1252 (cp set)
int Convert(std::string_view in, std::string& out, std::uint32_t& bad) {
  out.clear();
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > in.size()) return 1;
    std::uint32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
      auto n = static_cast<unsigned char>(in[i + k]);
      if ((n & 0xC0) != 0x80) return 1;
      cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr std::uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    int b = ToCp1252(cp);
    if (b < 0) {
      bad = cp;
      return 2;
    }
    out += static_cast<char>(b);
    i += len;
  }
  return 0;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 8);
  for (char ch : cp1252) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else if (c < 0xA0)
      AppendUtf8(out, kHigh[c - 0x80]);
    else
      AppendUtf8(out, c);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  std::uint32_t bad = 0;
  switch (Convert(utf8, out, bad)) {
    case 0:
      return out;
    case 1:
      throw EDatabaseError("Der Text ist kein gültiges UTF-8 und kann nicht gespeichert werden.");
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
      std::string ch;
      AppendUtf8(ch, bad < 0x10000 ? bad : 0xFFFD);
      if (bad >= 0x10000) {
        ch.clear();
        ch += static_cast<char>(0xF0 | (bad >> 18));
        ch += static_cast<char>(0x80 | ((bad >> 12) & 0x3F));
        ch += static_cast<char>(0x80 | ((bad >> 6) & 0x3F));
        ch += static_cast<char>(0x80 | (bad & 0x3F));
      }
      throw EDatabaseError("Das Zeichen \"" + ch + "\" (" + code +
                           ") kann in der Datenbank nicht gespeichert werden (Zeichensatz Windows-1252).");
    }
  }
}

bool TryUtf8ToCp1252(std::string_view utf8, std::string& out) {
  std::uint32_t bad = 0;
  return Convert(utf8, out, bad) == 0;
}

}  // namespace kelmoria::db
