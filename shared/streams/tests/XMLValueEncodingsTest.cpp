/*
 * Checks the text forms of floats, vectors, integer lists, point lists and embedded bytes, for
 * writing as well as reading. Tables fix single texts. Beyond them, float writing is compared with
 * GeneralFromPrintf, and vector reading with VectorByPieces, which cuts the text and gives the
 * pieces to PieceByTheGeneralParser. ExpectVectorsAsByPieces sends one text through the vector
 * readers, both as a view and as a terminated string, and compares bits. The random texts come
 * from generators with fixed seeds, so a failure can be repeated.
 */
#include "XMLValueEncodings.h"
#include "MissingDependency.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <iterator>
#include <string_view>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <cmath>
#include <limits>

namespace kelmoria {
namespace {

// Seven significant digits are kept and trailing zeros dropped. Rounding comes before the choice
// of notation: 9999999.6 becomes 10000000, which has eight digits, and is therefore written as
// "1E7".
TEST(XMLValueEncodings, NumbersInGeneralFormat) {
  const double inf = std::numeric_limits<double>::infinity();
  struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},           {1, "1"},           {0.5, "0.5"},        {2.60, "2.6"},          {100, "100"},
      {-2.5, "-2.5"},     {0.1, "0.1"},       {0.0001, "0.0001"},  {0.00001, "1E-5"},      {1234567.8, "1234568"},
      {300000000, "3E8"}, {12345678, "1.234568E7"}, {12500000, "1.25E7"}, {9999999.6, "1E7"}, {-0.000123456789, "-0.0001234568"},
      {1.5e-20, "1.5E-20"}, {0.1f, "0.1"},    {inf, "INF"},        {-inf, "-INF"},         {std::nan(""), "NAN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatToXMLStr(c.value), c.text);
  }
}

// The general format built from printf's correctly rounded 7 digits: the
// writer's own shortcut for values of a float's precision must give the
// same text for every value.
std::string GeneralFromPrintf(double v) {
  // Negative zero compares equal to 0 as well and loses its sign here.
  if (v == 0) return "0";
  char b[40];
  // One digit before the point and six behind it make seven: 1234567.8 gives "1.234568e+06".
  std::snprintf(b, sizeof b, "%.6e", v);
  std::string s = b, out;
  // The sign moves to the output first, so the fixed offsets below hold for negative values too.
  if (s[0] == '-') out = "-", s.erase(0, 1);
  // Index 1 is the point and is skipped: "1" and "234568" join to "1234568".
  std::string digits = s.substr(0, 1) + s.substr(2, 6);
  // Index 8 is the "e", so the exponent with its sign starts at 9; atoi accepts the plus.
  const int exponent = std::atoi(s.c_str() + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int nd = static_cast<int>(digits.size());
  // Exponents from -4 to 6 are written without "E": 0.0001 and 1234568 are plain, 1E-5 and 1E7 are
  // not.
  if (exponent >= -4 && exponent < 7) {
    // For -0.000123456789 the exponent is -4, so three zeros go between "0." and "1234568".
    if (exponent < 0) return out + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    // Zeros that were stripped as digits but belong before the point come back: 100 has the single
    // digit "1" and exponent 2, so two are added.
    if (nd <= exponent + 1) return out + digits + std::string(static_cast<std::size_t>(exponent + 1 - nd), '0');
    return out + digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." + digits.substr(static_cast<std::size_t>(exponent + 1));
  }
  // 12500000 has the digits "125" and exponent 7, which gives "1.25E7". A single digit gets no
  // point, and a positive exponent no plus.
  return out + digits.substr(0, 1) + (nd > 1 ? "." + digits.substr(1) : "") + "E" + std::to_string(exponent);
}

TEST(XMLValueEncodings, FloatsOfEveryDecadeAsThePrintfDigits) {
  std::vector<float> values;
  // Around every power of ten, where the notation and the digit count turn.
  for (int e = -8; e <= 9; ++e) {
    const float p = static_cast<float>(std::pow(10.0, e));
    float lo = p, hi = p;
    // The walk takes 40 neighbouring floats down and 40 up from the power, the power itself
    // included; the second argument of nextafter just sets the direction.
    for (int k = 0; k < 40; ++k) {
      values.push_back(lo), values.push_back(hi), values.push_back(-hi);
      lo = std::nextafter(lo, 0.0f), hi = std::nextafter(hi, 1e30f);
    }
    // Just below where rounding to 7 digits carries into the next decade.
    const float carry = static_cast<float>(9.9999995 * std::pow(10.0, e));
    for (float v = carry, k = 0; k < 40; ++k, v = std::nextafter(v, 0.0f)) values.push_back(v);
  }
  // Halves of the seventh digit and plain planner values.
  for (const float v : {0.8f, 1.6f, 90.0f, 0.25f, 1.0000005f, 2.0000005f, 123456.75f, 1234567.5f, 0.00012345675f, 3.14159265f})
    values.push_back(v), values.push_back(-v);
  std::uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    // Unsigned arithmetic wraps at 2^32 by definition, so the sequence is the same on each
    // platform.
    bits = bits * 1664525u + 1013904223u;
    float v;
    // Sign and mantissa bits stay random, while the exponent field is forced into 100 to 159. This
    // keeps out infinities, NaN and denormals.
    const std::uint32_t b = (bits & 0x807FFFFFu) | ((100u + (bits >> 8) % 60u) << 23);  // 2^-27 .. 2^32
    std::memcpy(&v, &b, 4);
    values.push_back(v);
  }
  for (const float v : values) {
    // The float widens to double without loss, so printf rounds the exact value of the float.
    const std::string want = GeneralFromPrintf(v);
    ASSERT_EQ(FloatToXMLStr(v), want) << "bits of the value: " << std::hexfloat << v;
    char buf[XMLVectorTextCapacity];
    // The writer returns the length, and the string takes that many characters, so no terminating
    // NUL is assumed.
    ASSERT_EQ(std::string(buf, Vector3ToXMLChars({v, v, v}, buf)), want + " " + want + " " + want + ";");
  }
}

// 16777217 is 2^24 + 1, the middle between two floats, and rounds to the even one, 16777216. Texts
// that are not entirely a number give 0, so "1.2.3" is not read as 1.2.
TEST(XMLValueEncodings, DecimalTextsReadAsTheGeneralParserReadsThem) {
  struct {
    const char* text;
    float value;
  } cases[] = {{"0.1", 0.1f}, {"-0.5", -0.5f}, {"+2.25", 2.25f}, {"1234567", 1234567.0f}, {"0.0000001", 1e-7f},
               {"16777217", 16777216.0f}, {"1.00000005", 1.0f}, {"-0", -0.0f}, {"1e3", 1000.0f}, {".5", 0.5f},
               {"5.", 5.0f}, {"0.12345678901", 0.12345679f}, {"abc", 0.0f}, {"1.2.3", 0.0f}, {"-", 0.0f}, {"", 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const float got = XMLStrToFloatOrZero(c.text);
    EXPECT_EQ(got, c.value);
    // 0 and -0 compare equal, so the sign of "-0" needs its own check.
    EXPECT_EQ(std::signbit(got), std::signbit(c.value));
  }
  // Every written text of a float reads back as that float.
  std::uint32_t bits = 777;
  for (int i = 0; i < 100000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    // The exponent field runs from 110 to 149, which gives sizes from 2^-17 up to just below 2^23.
    const std::uint32_t b = (bits & 0x807FFFFFu) | ((110u + (bits >> 8) % 40u) << 23);
    std::memcpy(&v, &b, 4);
    char t[32];
    // Zero to seven decimals are printed, so the text is often a rounded form of v. The expected
    // value is therefore read from the text and not taken from v.
    std::snprintf(t, sizeof t, "%.*f", static_cast<int>(bits % 8), static_cast<double>(v));
    float want = 0;
    std::from_chars(t, t + std::strlen(t), want);
    ASSERT_EQ(XMLStrToFloatOrZero(t), want) << t;
    // The double reader is held to strtod, with exact equality.
    ASSERT_EQ(XMLStrToFloat(t), std::strtod(t, nullptr)) << t;
  }
}

TEST(XMLValueEncodings, NumbersIgnoreTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The name is copied because a later setlocale call may overwrite the text that old points to.
  const std::string saved = old ? old : "C";
  // setlocale returns null and changes nothing when the locale is not installed.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) KELMORIA_SKIP_MISSING("no German locale (de_DE.UTF-8) installed");
  // A writer based on printf would give "0,1" under this locale.
  EXPECT_EQ(FloatToXMLStr(0.1), "0.1");
  EXPECT_FLOAT_EQ(XMLStrToFloatOrZero("1E-5"), 1e-5f);
  // The locale belongs to the whole process, so tests that run later would inherit the German one.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(XMLValueEncodings, VectorReading) {
  struct {
    const char* text;
    TXMLVector3 expected;
  } cases[] = {
      {"0.5 0 2.6;", {0.5f, 0, 2.6f}},
      {"1  2 3;", {1, 0, 2}},            // two blanks: an empty value
      {"1,5 2 3;", {0, 2, 3}},           // a comma is no separator
      {"-1e2 +3.5E-1 .25;", {-100, 0.35f, 0.25f}},
      {"NAN INF 1e999;", {0, 0, 0}},
      {"1 2 3 4 5;", {1, 2, 3}},         // rest ignored
      {"7 8", {7, 8, 0}},
      {"", {0, 0, 0}},
      {"1. x 2;", {1, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The nines show whether a missing or unreadable value is really set to 0 and not just left
    // alone.
    TXMLVector3 v{9, 9, 9};
    XMLStrToVector3(c.text, v);
    EXPECT_FLOAT_EQ(v[0], c.expected[0]);
    EXPECT_FLOAT_EQ(v[1], c.expected[1]);
    EXPECT_FLOAT_EQ(v[2], c.expected[2]);
  }
}

// The vector reader as it was first written: the text cut into pieces at
// every blank and ";", each piece read by the general parser when it has
// the form of a number (0 otherwise).
float PieceByTheGeneralParser(std::string_view t) {
  std::size_t i = 0;
  // Steps over a run of digits by moving the shared index i, and returns how many there were.
  const auto digits = [&] {
    std::size_t n = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++n;
    return n;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mantissa = digits();
  // Digits on either side of the point are enough: ".5" and "5." pass, while "." has none and
  // gives 0.
  if (i < t.size() && t[i] == '.') ++i, mantissa += digits();
  if (mantissa == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent sign without digits spoils the whole piece: "1e+" is 0, not 1.
    if (digits() == 0) return 0;
  }
  // Anything left over, such as the "x" in "3x" or the second point in "1.2.3", makes the piece 0.
  if (i != t.size()) return 0;
  // from_chars does not accept a leading plus, though it does accept a minus.
  if (t[0] == '+') t.remove_prefix(1);
  float f = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), f);
  // Overflow and underflow are reported as errors by from_chars, so "1e999" and "1e-999" both
  // become 0.
  return r.ec == std::errc() && std::isfinite(f) ? f : 0.0f;
}

template <std::size_t N>
std::array<float, N> VectorByPieces(std::string_view text) {
  std::array<float, N> v{};
  std::size_t start = 0, k = 0;
  // i runs up to the size itself, so the end of the text closes the last piece like a separator.
  for (std::size_t i = 0; i <= text.size() && k < N; ++i)
    if (i == text.size() || text[i] == ' ' || text[i] == ';') {
      // Nothing follows the last separator, so there is no further piece; the remaining values
      // keep the 0 they started with.
      if (i == text.size() && i == start) break;
      // "1  2" is cut into "1", an empty piece and "2", giving 1, 0, 2.
      v[k++] = PieceByTheGeneralParser(text.substr(start, i - start));
      start = i + 1;
    }
  return v;
}

// Both readers, from a view and from a terminated text, give the bits of
// the piece-by-piece reading (the terminated one up to its first NUL).
void ExpectVectorsAsByPieces(const std::string& text) {
  // Comparing bits tells -0 from 0, which comparing floats would not.
  const auto bits = [](const auto& v) {
    return std::vector<std::uint32_t>(reinterpret_cast<const std::uint32_t*>(v.data()),
                                      reinterpret_cast<const std::uint32_t*>(v.data() + v.size()));
  };
  // Built from the pointer, this view ends at the first NUL, whereas text may go on behind it.
  const std::string_view terminated(text.c_str());
  TXMLVector3 v3{9, 9, 9};
  TXMLVector4 v4{9, 9, 9, 9};
  XMLStrToVector3(std::string_view(text), v3);
  ASSERT_EQ(bits(v3), bits(VectorByPieces<3>(text))) << '"' << text << '"';
  XMLStrToVector4(std::string_view(text), v4);
  ASSERT_EQ(bits(v4), bits(VectorByPieces<4>(text))) << '"' << text << '"';
  // The nines are set again, so results of the view readers cannot stand in for values the next
  // two calls fail to write.
  v3 = {9, 9, 9}, v4 = {9, 9, 9, 9};
  XMLStrToVector3(text.c_str(), v3);
  ASSERT_EQ(bits(v3), bits(VectorByPieces<3>(terminated))) << '"' << text << '"';
  XMLStrToVector4(text.c_str(), v4);
  ASSERT_EQ(bits(v4), bits(VectorByPieces<4>(terminated))) << '"' << text << '"';
}

TEST(XMLValueEncodings, VectorsReadInOnePassAsPieceByPiece) {
  const char* cases[] = {
      "", " ", ";", ";;;;", "   ", "1", "1;", "1 ", "1 2", "1 2 3", "1 2 3;", "1 2 3 4;", "1 2 3 4 5;", "1;2;3;4",
      "-0 -0.0 0.000;", "+0 +-0 -+0;", "+ - .;", "+5 -5 +-5;", "++5 --5 5+;", ".5 5. -.5 -5.;", "1.2.3 1..2 .;",
      "1e3 1E3 1e+3 1e-3;", "1e 1e+ e3 E;", "-1e2 +3.5E-1 .25;", "1e999 -1e999 1e-999 1e-46;",
      "3.4028235e38 3.4028236e38 1.4e-45 7e-46;", "NAN INF -INF nan inf infinity;", "0x10 0X1p3 1p3;",
      "1,5 2 3;", "1, 2, 3;", "\t1 2\n3;", "1  2 3;", "  1 2;", " ;1", "12345678 1234567 0.1234567 0.12345678;",
      "16777217 9999999 99999999 123456789012;", "0.00000000001 0.0000000001 1.0000000001;",
      "00000001.50000000 -000.0000001 0000000000000000001;", "1.00000005 2.60 5.6000004;", "-4.371139E-8 1 -1.192093E-7;",
      "1 2 3x", "x 1 2", "1x 2y 3z;", "0.8 1.6 90;", "-", "+", ".", "1 2 3 ; 4", "5 6;7 8;",
      // Exponents: halves between two floats, near them (the last four
      // are a double's rounding onto such a half), at the ends of the
      // exact powers and beyond, long mantissas.
      "16777217E0 1.6777217E7 3.3554434e7 3.3554438E+7;", "1.67772170000001E7 1.67772169999999E7 -16777217e0;",
      "1E22 1E-22 1E23 1E-23 9.99999999999999E22;", "123456789012345E-22 1234567890123456E-22 0E99 -0e-5;",
      "1e0005 1e-0005 1e1001 1E+ 1E-;", "967067526653409E-17 624674129486084E-13 901915397644043E-13 840554857859388E-18;", "-4.371139E-8 1.192093E-7 .5E1 5.E1 +5E1 +-5E1;",
  };
  for (const char* c : cases) ExpectVectorsAsByPieces(c);
  // A NUL inside a view is a character like any other.
  ExpectVectorsAsByPieces(std::string("1 2\0 3;", 7));
  // The literal is split because "\05" would be read as one octal escape. As a view the first
  // piece is "1", NUL, "5" and gives 0, 2, 3; as a terminated text it is just "1" and gives 1, 0,
  // 0.
  ExpectVectorsAsByPieces(std::string("1\0" "5 2 3;", 7));

  // Texts strung together from the pieces of numbers and odd characters.
  const char* pieces[] = {"0", "1", "5", "9", "12", "0000", "1234567", "99999999", ".", "-", "+", "e", "E", "e-",
                          "e+", "x", ",", "inf", "NaN", " ", " ", ";", ";", "\t", "(a NUL)"};
  const std::string nul("\0", 1);
  std::uint32_t seed = 2024;
  for (int n = 0; n < 60000; ++n) {
    std::string text;
    seed = seed * 1664525u + 1013904223u;
    // One to 24 pieces are joined. The upper bits are used because the low bits of such a
    // generator repeat after few steps.
    const int count = 1 + static_cast<int>((seed >> 16) % 24);
    for (int i = 0; i < count; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::size_t k = (seed >> 12) % std::size(pieces);
      // The last table entry is a mark, not text: it stands for a real NUL in every eighth text
      // and for a blank in the others.
      text += k + 1 == std::size(pieces) ? (n % 8 == 0 ? nul : std::string(" ")) : std::string(pieces[k]);
    }
    ExpectVectorsAsByPieces(text);
  }
  // Numbers with exponents of every size, with up to 17 digits.
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    for (int c = 0; c < 3; ++c) {
      seed = seed * 1664525u + 1013904223u;
      std::string digits = std::to_string(seed % 1000000007u) + std::to_string(seed % 9973u);
      // The new length is at least 1 and at most the present one, so resize shortens and does not
      // pad with NULs.
      digits.resize(1 + (seed >> 8) % std::min<std::size_t>(17, digits.size()));
      const std::size_t point = (seed >> 16) % (digits.size() + 1);
      // A point position of 0 or at the end is dropped, which leaves whole numbers among the
      // texts.
      if (point < digits.size() && point > 0) digits.insert(point, ".");
      seed = seed * 1664525u + 1013904223u;
      const int exponent = static_cast<int>((seed >> 4) % 61) - 30;
      text += (seed & 1 ? "-" : "") + digits + ((seed >> 1) & 1 ? "E" : "e") + std::to_string(exponent) + " ";
    }
    ExpectVectorsAsByPieces(text);
  }
  // Written texts of random floats, and the same shortened.
  for (int n = 0; n < 60000; ++n) {
    TXMLVector4 v;
    for (float& f : v) {
      seed = seed * 1664525u + 1013904223u;
      // The exponent field runs from 90 to 169, so the values range from 2^-37 to just below 2^43
      // and appear both with and without "E".
      const std::uint32_t b = (seed & 0x807FFFFFu) | ((90u + (seed >> 8) % 80u) << 23);
      std::memcpy(&f, &b, 4);
    }
    const std::string text = Vector4ToXMLStr(v);
    ExpectVectorsAsByPieces(text);
    // The cut can fall anywhere, also inside a number: "1E-5" may end as "1E-", which must give 0,
    // or as "1".
    ExpectVectorsAsByPieces(text.substr(0, (seed >> 4) % text.size()));
  }
}

// Every length of digit run, with the point anywhere or none, with and
// without an exponent; the bounds of what is read where it stands (m at
// 2^53, a run wrapping 64 bits, powers at 22); texts whose double product
// lands just beside the half between two floats; random runs and halves.
TEST(XMLValueEncodings, DigitRunsExponentsAndHalvesReadAsPieceByPiece) {
  const std::string runs[] = {"12345678901234567890", "99999999999999999999", "00000000000000000001",
                              "10000000000000000000", "16777217167772171677"};
  // 10^22 is the largest power of ten that a double holds exactly, so 22 and 23 lie on both sides
  // of that bound.
  const char* exponents[] = {"", "E0", "e3", "E-5", "E+7", "E22", "E-22", "E23", "E-23", "e-30"};
  for (const auto& run : runs)
    for (std::size_t n = 1; n <= run.size(); ++n)
      for (std::size_t point = 0; point <= n + 1; ++point) {
        std::string digits = run.substr(0, n);
        if (point <= n) digits.insert(point, ".");  // point == n + 1: none
        // The same number appears plain, with a minus and with a plus, so one call checks three
        // signs and also where each number ends.
        for (const char* e : exponents) ExpectVectorsAsByPieces(digits + e + " -" + digits + e + " +" + digits + e + ";");
      }
  const char* cases[] = {
      "9007199254740991 9007199254740992 9007199254740993 -9007199254740993;",
      "900719925474099.3 90071992547409.93E1 9007199254740993E-22;",
      "18446744073709551616 18446744073709551617 0.18446744073709551616 1844674407370955161.7;",
      "9999999999999999999 999999999999999999.9 9999999999999999999E-22;",
      // m * 10^-k a unit of a double beside the half: the product alone
      // would round the other way.
      "71953653125E-5 719536.53125 -7195.3653125E2 52192776000000E-5;",
      "731204664816687E-21 889344647703183E-21 662574535681415E-21 599549849766845E-21;",
      "16777217 1.6777217E7 33554434 3.3554438E7;",
  };
  for (const char* c : cases) ExpectVectorsAsByPieces(c);

  std::uint32_t seed = 99;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int n = 0; n < 100000; ++n) {
    std::string text;
    for (int c = 0; c < 4; ++c) {
      const std::uint32_t r = next();
      // About a third of the numbers get a sign, split between minus and plus.
      if (r % 3 == 0) text += r % 2 ? "-" : "+";
      std::string digits;
      // One to 20 digits are drawn one at a time, so leading zeros occur and the longest runs can
      // exceed 64 bits.
      for (std::uint32_t len = 1 + (r >> 8) % 20; digits.size() < len;) digits += static_cast<char>('0' + (next() >> 16) % 10);
      // There is one more choice than there are places for a point; the extra one means none.
      const std::size_t point = (r >> 16) % (digits.size() + 2);
      if (point <= digits.size()) digits.insert(point, ".");
      text += digits;
      // Half of the numbers get an exponent, from -30 to 30.
      if ((r >> 24) % 2) text += ((r >> 25) % 2 ? "E" : "e") + std::to_string(static_cast<int>((r >> 26) % 61) - 30);
      text += ' ';
    }
    ExpectVectorsAsByPieces(text);
  }
  // The middles between two floats, and texts near them.
  for (int n = 0; n < 100000; ++n) {
    const std::uint32_t r = next();
    // Clearing up to 19 low mantissa bits mixes in rounder values, whose middles have shorter
    // decimal texts. The sign bit is masked out, so f is positive.
    const std::uint32_t b = (next() & 0x007FFFFFu & ~((1u << (r % 20)) - 1)) | ((100u + (r >> 8) % 60u) << 23);
    float f;
    std::memcpy(&f, &b, 4);
    // The middle needs one bit more than a float and fits a double exactly. For 16777216 the next
    // float is 16777218 and the middle is 16777217, where rounding must go to the even neighbour.
    const double middle = static_cast<double>(f) + (static_cast<double>(std::nextafter(f, 1e30f)) - f) / 2;
    char t[64];
    // Eight to 17 decimals are printed. Where they do not suffice for the exact middle, the text
    // lies slightly above or below it and must round to that side.
    std::snprintf(t, sizeof t, (r >> 16) % 2 ? "%.*E" : "%.*f", static_cast<int>(8 + (r >> 17) % 10), middle);
    ExpectVectorsAsByPieces(t);
  }
}

TEST(XMLValueEncodings, VectorsRoundTrip) {
  // Seven digits are enough to find these three floats again, so exact equality can be asked for
  // below. Other floats can need nine.
  const TXMLVector3 v3{0.5f, -1234.567f, 1e-6f};
  EXPECT_EQ(Vector3ToXMLStr({0.5f, 0, 2.6f}), "0.5 0 2.6;");
  TXMLVector3 r3;
  XMLStrToVector3(Vector3ToXMLStr(v3), r3);
  EXPECT_EQ(r3, v3);

  EXPECT_EQ(Vector4ToXMLStr({1, 0.5f, 0, 1}), "1 0.5 0 1;");
  TXMLVector4 r4;
  XMLStrToVector4("0.9 0.95 1 0.25;", r4);
  EXPECT_EQ(r4, (TXMLVector4{0.9f, 0.95f, 1, 0.25f}));
}

TEST(XMLValueEncodings, IntegerLists) {
  struct {
    std::vector<int> list;
    const char* text;
  } cases[] = {{{}, ""}, {{7}, "7;"}, {{0, 1, 2}, "0 1 2;"}, {{-5, 2147483647}, "-5 2147483647;"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IntListToXMLStr(c.list), c.text);
    // The 42 must be gone afterwards: reading replaces the list and does not append to it.
    std::vector<int> back{42};
    XMLStrToIntList(c.text, back);
    EXPECT_EQ(back, c.list);
  }
  // The list can also be passed as a pointer, and a null pointer is written like an empty list.
  EXPECT_EQ(IntListToXMLStr(nullptr), "");

  std::vector<int> stops;
  // Reading ends at the first ";", so 3 and 4 are not taken.
  XMLStrToIntList("1 2;3 4", stops);
  EXPECT_EQ(stops, (std::vector<int>{1, 2}));

  // Unlike the vector readers, which put 0 for a bad value, integer lists throw: for an empty
  // value between two blanks, for letters, for a fraction and for a number beyond 2147483647.
  for (const char* bad : {"1  2;", "1 x;", "1.5;", "99999999999;"}) {
    SCOPED_TRACE(bad);
    std::vector<int> l;
    EXPECT_THROW(XMLStrToIntList(bad, l), EConvertError);
  }
  try {
    XMLStrToInt("x");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x' ist kein gültiger Integerwert");
  }
}

TEST(XMLValueEncodings, PointLists) {
  const std::vector<TXMLVector3> two{{0, 0, 0}, {1, 0.5f, 0}};
  struct {
    std::vector<TXMLVector3> list;
    // Each point is a vector text with its own ";" inside quotes, followed by another ";" outside
    // them.
    const char* text;
  } cases[] = {{{}, ""}, {two, "\"0 0 0;\";\"1 0.5 0;\";"}, {{{-1e-5f, 3e8f, 2.5f}}, "\"-1E-5 3E8 2.5;\";"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(VectorListToXMLStr(c.list), c.text);
    // The old point has to be replaced, also by the empty text, which gives an empty list.
    std::vector<TXMLVector3> back{{9, 9, 9}};
    XMLStrToVectorList(c.text, back);
    EXPECT_EQ(back, c.list);
  }
}

TEST(XMLValueEncodings, EmbeddedData) {
  struct {
    std::string bytes;
    // The text is Base64, three bytes to four characters: one byte left over ends with "==", two
    // with "=". The last case holds a NUL and bytes above 127, so its length is given explicitly.
    const char* text;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {std::string("\0\xff\x10\x80", 4), "AP8QgA=="}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TMemoryStream s(c.bytes);
    EXPECT_EQ(StreamToXMLStr(s), c.text);
    auto back = XMLStrToStream(c.text);
    // The returned stream stands at its start, so a caller can read from it at once.
    EXPECT_EQ(back->Position(), 0);
    EXPECT_EQ(back->DataString(), c.bytes);
  }
  // A short group at the end is ignored.
  EXPECT_EQ(XMLStrToStream("Zm9vZg==")->DataString(), "foof");
  // The last group has two characters instead of four because its padding is missing, so its "f"
  // is dropped and no error is raised.
  EXPECT_EQ(XMLStrToStream("Zm9vZg")->DataString(), "foo");
}

}  // namespace
}  // namespace kelmoria
