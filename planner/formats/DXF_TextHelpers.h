#pragma once
// Small text routines of the DXF block-file readers: group codes and words
// of a line, tolerant integers, block names made from file names.

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "PlainDecimal.h"

namespace kelmoria {

// The text as a decimal integer (leading blanks allowed); -2 when it is not one.
int DXFStrToIntDef(std::string_view text);
// 0 for exactly "NAN"; else the text as a decimal integer, 0 when it is not one.
int DXFStrToIntNaN(std::string_view text);
// The n-th blank-separated word (from 1) of a line; a word ends at a blank,
// CR, LF, NUL or the end of the text. Skipping stops at position 2048; a
// word is cut to 4095 characters.
std::string DXFStrLCopy(std::string_view line, int n);
// The same word as a view into the line.
std::string_view DXFWordView(std::string_view line, int n);
// Upper-case file name of the path, its last 31 characters when it has 32
// or more, every character but 0-9, A-Z, "$", "-" and "*" replaced by "_".
std::string DXFBlockName(std::string_view path);

struct TVector3f {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Exchanges two records of three 32-bit values.
template <class T>
void SwapVector3(T& a, T& b) {
  static_assert(sizeof(T) == 12 && std::is_trivially_copyable_v<T>, "a record of three 32-bit values");
  std::swap(a, b);
}

bool VectorsEqual(const TVector3f& a, const TVector3f& b);

// The whole text as a decimal integer, a leading "+" allowed; false when
// it is not one. Group codes (a few digits) are read without the general
// parser.
inline bool DXFWholeInt(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  if (s.size() <= 9 && s.front() != '-') {
    int v = 0;
    for (const char c : s) {
      const auto d = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
      if (d > 9) return false;
      v = v * 10 + static_cast<int>(d);
    }
    out = v;
    return true;
  }
  const auto res = std::from_chars(s.data(), s.data() + s.size(), out);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// A plain decimal ("-12.375") without the general parser (PlainDecimal).
template <class T>
bool DXFPlainDecimal(std::string_view s, T& out) {
  return PlainDecimal(s, out);
}

// The first CR or LF in [p, end), or end: eight bytes at a time, as most
// lines of a DXF text are shorter than that.
[[gnu::always_inline]] inline const char* DXFLineEnd(const char* p, const char* end) {
  constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t lf = w ^ (ones * '\n'), cr = w ^ (ones * '\r');
    // the lowest marked byte is the first one equal to LF or CR
    const std::uint64_t hit = (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs;
    if (hit) return p + (__builtin_ctzll(hit) >> 3);
    p += 8;
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

}  // namespace kelmoria
