/*
 * Checks the conversions between UTF-8, code points, Windows-1252 and UTF-16, including what is
 * reported for malformed or unmappable text. Expected strings outside ASCII are written partly as
 * literal characters, so this source must be compiled as UTF-8.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextCodec.h"

namespace kelmoria {
namespace {

// The bytes 0x80..0x9F as text; the five unassigned ones stand for the C1
// controls of the same number.
const char* const kHigh[32] = {"€", "\xC2\x81", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š",
                               "‹", "Œ", "\xC2\x8D", "Ž", "\xC2\x8F", "\xC2\x90", "‘", "’", "“", "”", "•",
                               "–", "—", "˜", "™", "š", "›", "œ", "\xC2\x9D", "ž", "Ÿ"};

std::string Utf8(char32_t cp) {
  std::string s;
  // AppendUtf8 adds to the string it is given, so each call starts from an empty one.
  AppendUtf8(s, cp);
  return s;
}

// Surrogates and numbers above U+10FFFF are no characters and come out as U+FFFD, the bytes EF BF
// BD.
TEST(TextCodecTest, EncodesCodePoints) {
  const struct {
    char32_t cp;
    std::string utf8;
  } cases[] = {
      {0x41, "A"},          {0xE4, "ä"},          {0x20AC, "€"},
      {0x1F600, "\xF0\x9F\x98\x80"},               {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},                    {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8(c.cp), c.utf8) << std::hex << static_cast<unsigned>(c.cp);
}

// A malformed sequence yields its first byte as value with length 1, so a caller can step on by
// one byte: after the C3 in "\xC3(" the bracket is still read as a character.
TEST(TextCodecTest, DecodesAndRejectsMalformed) {
  const struct {
    std::string text;
    char32_t value;
    std::size_t length;
    bool valid;
  } cases[] = {
      {"A", 0x41, 1, true},
      {"€x", 0x20AC, 3, true},
      {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
      {"\x80", 0x80, 1, false},              // lone continuation byte
      {"\xC3", 0xC3, 1, false},              // cut short
      {"\xC3(", 0xC3, 1, false},             // no continuation
      {"\xC0\x80", 0xC0, 1, false},          // overlong
      {"\xED\xA0\x80", 0xED, 1, false},      // surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1, false},  // above U+10FFFF
      {"\xFF", 0xFF, 1, false},
  };
  for (const auto& c : cases) {
    const TUtf8Char d = DecodeUtf8(c.text, 0);
    EXPECT_EQ(d.value, c.value) << c.text;
    EXPECT_EQ(d.length, c.length) << c.text;
    EXPECT_EQ(d.valid, c.valid) << c.text;
  }
}

TEST(TextCodecTest, Cp1252HighBytesBothWays) {
  for (int b = 0x80; b < 0xA0; ++b) {
    const std::string text = kHigh[b - 0x80];
    const TUtf8Char c = DecodeUtf8(text, 0);
    // Guards the table itself: each entry must be exactly one well-formed character before it can
    // serve as the expected value.
    ASSERT_TRUE(c.valid && c.length == text.size()) << b;
    EXPECT_EQ(Cp1252ToCodePoint(static_cast<unsigned char>(b)), c.value) << b;
    EXPECT_EQ(CodePointToCp1252(c.value), b) << b;
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(Cp1252ToUtf8(byte), text) << b;
    std::string back;
    char32_t bad = 0;
    ASSERT_EQ(Utf8ToCp1252(text, back, bad), TCp1252Result::Ok) << b;
    EXPECT_EQ(back, byte);
  }
  for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(Cp1252ToCodePoint(static_cast<unsigned char>(b)), char32_t(b));
  EXPECT_EQ(Cp1252ToUtf8("\x80 5\xE4"), "€ 5ä");
  // Latin-1 code points other than the C1 range and the five kept ones have no byte.
  EXPECT_EQ(CodePointToCp1252(0x80), -1);
  // U+009F has no byte because 0x9F stands for Ÿ, U+0178. Only the five unassigned bytes map to
  // the control of their own number.
  EXPECT_EQ(CodePointToCp1252(0x9F), -1);
  EXPECT_EQ(CodePointToCp1252(0xFF), 0xFF);
}

// The offending code point is set only for Unmappable. Malformed input leaves it 0, so the result
// code must tell the cases apart.
TEST(TextCodecTest, Utf8ToCp1252Failures) {
  const struct {
    std::string utf8;
    TCp1252Result result;
    char32_t bad;
  } cases[] = {
      {"Preis 5 €", TCp1252Result::Ok, 0},
      {"a\xC3", TCp1252Result::InvalidUtf8, 0},
      {"\xED\xA0\x80", TCp1252Result::InvalidUtf8, 0},
      {"x\xCE\xA9y", TCp1252Result::Unmappable, 0x3A9},  // Greek Omega
      {"\xF0\x9F\x98\x80", TCp1252Result::Unmappable, 0x1F600},
  };
  for (const auto& c : cases) {
    std::string out;
    char32_t bad = 0;
    EXPECT_EQ(Utf8ToCp1252(c.utf8, out, bad), c.result) << c.utf8;
    EXPECT_EQ(bad, c.bad) << c.utf8;
  }
}

}  // namespace
// "Bür" is three characters but four bytes; cutting at byte three would lose the r. A count beyond
// the end returns the whole text.
TEST(TextCodecTest, Utf8LeftCountsCharactersNotBytes) {
  const struct {
    std::string text;
    std::size_t n;
    std::string left;
  } cases[] = {{"Bürotisch", 3, "Bür"}, {"äöü", 2, "äö"}, {"abc", 10, "abc"}, {"abc", 0, ""}, {"", 4, ""}};
  for (const auto& c : cases) EXPECT_EQ(Utf8Left(c.text, c.n), c.left) << c.text << " " << c.n;
}

TEST(TextCodecTest, Utf16InEitherByteOrder) {
  // The explicit lengths are needed because the texts contain zero bytes, at which a plain literal
  // would end. In the pair row, D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  const struct {
    std::string bytes;
    bool big;
    bool ok;
    std::string utf8;
  } cases[] = {
      {std::string("A\0\xFC\0", 4), false, true, "Aü"},
      {std::string("\0A\0\xFC", 4), true, true, "Aü"},
      {std::string("\x3D\xD8\x00\xDE", 4), false, true, "\xF0\x9F\x98\x80"},  // a surrogate pair
      {std::string("\x3D\xD8", 2), false, false, ""},                         // the pair cut short
      {std::string("\x00\xDE", 2), false, false, ""},                         // a low half alone
      {std::string("A\0B", 3), false, false, ""},                             // an odd length
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Utf16ToUtf8(c.bytes, c.big, out), c.ok) << c.utf8;
    // After a failure the content of the output is left unchecked, so callers should not rely on
    // it.
    if (c.ok) EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace kelmoria
