/*
 * Converts bytes to Base64 text and back. The two stream functions move whole streams through
 * strings and leave the conversion to the string functions, which trade groups of three bytes for
 * groups of four characters. The encoder indexes the alphabet, and SixBits recovers the same
 * positions by arithmetic, so the two must change together.
 */
#include "UnitBase64.h"

#include <istream>
#include <iterator>

namespace kelmoria {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of a character, or -1 when it is not in the alphabet.
int SixBits(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(std::string_view Data) {
  std::string out;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((Data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < Data.size(); i += 3) {
    // The step through uint8_t stops bytes from 0x80 up from sign-extending over their neighbours'
    // bits.
    const uint32_t v = (uint32_t(uint8_t(Data[i])) << 16) | (uint32_t(uint8_t(Data[i + 1])) << 8) | uint8_t(Data[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = Data.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t(uint8_t(Data[i])) << 16;
    if (rest == 2) v |= uint32_t(uint8_t(Data[i + 1])) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Base64Decode(std::string_view Text) {
  std::string out;
  out.reserve(Text.size() / 4 * 3);
  for (size_t g = 0; g + 3 < Text.size(); g += 4) {
    uint32_t v = 0;
    int valid = 0;
    for (int k = 0; k < 4; ++k) {
      const int bits = SixBits(static_cast<unsigned char>(Text[g + k]));
      v = (v << 6) | uint32_t(bits < 0 ? 0 : bits);
      if (bits >= 0) ++valid;
    }
    // Only whole bytes come out: "TWE=" has three valid characters, 18 bits, and gives the two
    // bytes "Ma". One valid character holds 6 bits and gives nothing.
    const int bytes = valid == 4 ? 3 : valid == 3 ? 2 : valid == 2 ? 1 : 0;
    for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xFF);
  }
  return out;
}

std::string StreamToBase64(std::istream& Stream) {
  const std::string data{std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>()};
  return Base64Encode(data);
}

std::unique_ptr<std::stringstream> Base64ToStream(std::string_view Text) {
  auto stream = std::make_unique<std::stringstream>(std::ios::in | std::ios::out | std::ios::binary);
  const std::string bytes = Base64Decode(Text);
  stream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream->seekg(0);
  stream->seekp(0);
  return stream;
}

}  // namespace kelmoria
