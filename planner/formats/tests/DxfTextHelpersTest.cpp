/*
 * Pins down the DXF text helpers and two small vector helpers by comparing their results with
 * expected values. The decimal reader is instead measured against std::from_chars, once for double
 * and once for float, over fixed and generated texts. The tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "DXF_TextHelpers.h"

namespace kelmoria {
namespace {

// The quick reading of plain decimals gives the general parser's value to
// the bit, or leaves the text to it.
template <class T>
void PlainDecimalsAsTheGeneralParser() {
  std::vector<std::string> texts = {"0", "-0", "-0.000", "12.375", "0.1", "-2500", "4999.999", "0.0000001", "123456.7",
                                    "1234567", "12345678", "9007199254740993", "0.30000000000000004", "1e3", "5.",
                                    ".5", "-", "", "1.2.3", "12x", "+5", "-.5", "00000000000000000001.5"};
  std::mt19937 g(9);
  // The remainders by 9 and 5 run through all 45 pairings of 0 to 8 decimals with divisors from 1
  // to 10000.
  for (int i = 0; i < 20000; ++i) {
    char b[48];
    const double v = std::uniform_real_distribution<double>(-1e6, 1e6)(g);
    std::snprintf(b, sizeof b, "%.*f", i % 9, v / std::pow(10.0, i % 5));
    texts.push_back(b);
  }
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    T quick = 0, general = 0;
    // A refusal passes here for whatever text, so the list of refused texts at the end has to
    // state which refusals are required.
    if (!DXFPlainDecimal<T>(t, quick)) continue;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), general);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size());
    // Comparing bytes tells -0 from 0, which == would treat as equal.
    EXPECT_EQ(std::memcmp(&quick, &general, sizeof(T)), 0) << quick << " " << general;
  }
  T v = 0;
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly; the float reading must
  // refuse it too.
  for (const char* refused : {"1e3", "5.", ".5", "-", "", "1.2.3", "12x", "+5", "9007199254740993"})
    EXPECT_FALSE(DXFPlainDecimal<T>(refused, v)) << refused;
}

TEST(DxfTextHelpers, PlainDecimalsReadAsTheGeneralParserReadsThem) {
  PlainDecimalsAsTheGeneralParser<double>();
  PlainDecimalsAsTheGeneralParser<float>();
}

TEST(DxfTextHelpers, Integers) {
  struct {
    const char* text;
    int def;
    int nan;
  } cases[] = {
      {"12x", -2, 0}, {"-7", -7, -7}, {"  42", 42, 42},       {"NAN", -2, 0}, {"nan", -2, 0},
      {"", -2, 0},    {"42 ", -2, 0}, {"99999999999", -2, 0}, {"+3", 3, 3},
  };
  // Both functions fail on the same texts and differ only in the result, -2 or 0. Leading blanks
  // are accepted, a trailing one is not, and a number too large for int counts as a failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DXFStrToIntDef(c.text), c.def);
    EXPECT_EQ(DXFStrToIntNaN(c.text), c.nan);
  }
}

TEST(DxfTextHelpers, Words) {
  struct {
    std::string line;
    int n;
    std::string word;
  } cases[] = {
      {"  10  1.5", 1, "10"},
      {"  10  1.5", 2, "1.5"},
      {"  10  1.5", 3, ""},
      {"", 1, ""},
      {"LAYER_1\r\n", 1, "LAYER_1"},
      {"a b\r\nc", 3, ""},
      {std::string("ab\0cd", 5), 1, "ab"},
      {"Mein Layer", 1, "Mein"},
  };
  // Words count from 1, and a line break or NUL ends the search: "a b\r\nc" has no third word.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + " #" + std::to_string(c.n));
    EXPECT_EQ(DXFStrLCopy(c.line, c.n), c.word);
  }
  // the skipping stops at 2048, a word is cut to 4095 characters
  EXPECT_EQ(DXFStrLCopy(std::string(3000, ' ') + "late", 1), "");
  EXPECT_EQ(DXFStrLCopy(std::string(5000, 'w'), 1).size(), 4095u);
}

TEST(DxfTextHelpers, BlockNames) {
  struct {
    std::string path;
    std::string name;
  } cases[] = {
      {"/data/blocks/chair_v2.dxf", "CHAIR_V2_DXF"},
      {"Tisch-$1*.dxf", "TISCH-$1*_DXF"},
      {"/x/Stühle.dxf", "ST_HLE_DXF"},
      {"/x/" + std::string(36, 'a') + ".dxf", std::string(27, 'A') + "_DXF"},
      {"/x/" + std::string(27, 'b') + ".dxf", std::string(27, 'B') + "_DXF"},
      {"folder/", "FOLDER_"},
  };
  // Shortening takes from the stem and keeps the ending: 36 letters become 27, plus "_DXF" makes
  // 31.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DXFBlockName(c.path), c.name);
  }
  EXPECT_EQ(DXFBlockName("/x/" + std::string(36, 'a') + ".dxf").size(), 31u);
}

TEST(DxfTextHelpers, Vectors) {
  EXPECT_TRUE(VectorsEqual({0, 0, 0}, {-0.0f, 0, 0}));
  EXPECT_FALSE(VectorsEqual({1, 2, 3}, {1, 2, 3.0001f}));
  TVector3f a{1, 2, 3};
  TVector3f b{4, 5, 6};
  SwapVector3(a, b);
  EXPECT_TRUE(VectorsEqual(a, {4, 5, 6}));
  EXPECT_TRUE(VectorsEqual(b, {1, 2, 3}));
}

}  // namespace
}  // namespace kelmoria
