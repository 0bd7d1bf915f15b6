/*
 * Checks the conversion between UTF-8 and Windows-1252 in both directions. Fixed pairs pin single
 * characters, and a round trip covers the byte values from 1 to 255. Bad input goes to the
 * throwing and to the bool-returning converter, which must refuse the same texts.
 */
#include "Cp1252.h"

#include <gtest/gtest.h>

#include "Database.h"

using namespace kelmoria::db;

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_EQ(Utf8ToCp1252(utf8), all);
}

TEST(Cp1252, MapsTheWindowsCharacters) {
  // 0x81 has no printable character in the code page; it maps to the control code U+0081, in UTF-8
  // C2 81.
  struct Case {
    unsigned char byte;
    const char* utf8;
  } cases[] = {
      {0x80, "€"}, {0x8A, "Š"}, {0x96, "–"}, {0x9F, "Ÿ"}, {0xE4, "ä"}, {0xDF, "ß"}, {0x81, "\xC2\x81"},
  };
  for (const auto& c : cases) {
    std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << int(c.byte);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << int(c.byte);
  }
}

TEST(Cp1252, RejectsWhatItCannotHold) {
  struct Case {
    const char* input;
    const char* inMessage;
  } cases[] = {
      {"Preis \xCE\xA9", "U+03A9"},      // Greek omega
      {"\xF0\x9F\x98\x80", "U+1F600"},   // emoji beyond the BMP
      {"abc\xC3", "UTF-8"},              // cut sequence
      {"\xC0\xAF", "UTF-8"},             // overlong form
  };
  for (const auto& c : cases) {
    try {
      Utf8ToCp1252(c.input);
      ADD_FAILURE() << c.input;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
    }
    std::string out;
    EXPECT_FALSE(TryUtf8ToCp1252(c.input, out));
  }
}
