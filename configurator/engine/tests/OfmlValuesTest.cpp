// Number texts of the expression language: the general format with 15
// significant digits, whatever way the digits are found.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "OFMLValues.h"

using namespace kelmoria::configurator;

namespace {

struct TFloatCase {
  double value;
  const char* text;
};

class OfmlFloatText : public ::testing::TestWithParam<TFloatCase> {};

// The returned string, the caller's buffer and the assignment to an existing string must agree on
// the text.
TEST_P(OfmlFloatText, WritesFifteenSignificantDigits) {
  const TFloatCase& c = GetParam();
  EXPECT_EQ(ofml::FloatToText(c.value), c.text) << c.text;
  char buf[ofml::kFloatTextSize];
  // The end of the text comes from the return value, so the check doesn't depend on a terminating
  // zero in the buffer.
  EXPECT_EQ(std::string(buf, ofml::FloatToText(c.value, buf)), c.text);
  // Longer than any expected text, so characters left over from the old content would show up in
  // the comparison.
  std::string reused = "a longer text that was there before";
  ofml::AssignText(reused, TOCDValue::Decimal(c.value));
  EXPECT_EQ(reused, c.text);
}

// Plain notation holds from 0.0001 up to 15 integer digits; beyond that an exponent follows,
// without plus sign or padding zeros. Trailing zeros go, so 0.300000000000000 becomes "0.3". An
// exact tie goes to the even digit: 1000000000000005 drops to 1E15, while 1000000000000015 rises
// to 1.00000000000002E15. The double nearest to 2.000000000000005 lies just below the tie and
// gives "2".
INSTANTIATE_TEST_SUITE_P(
    Values, OfmlFloatText,
    ::testing::Values(TFloatCase{405030.76426365436, "405030.764263654"},  // 17 digits rounded down
                      TFloatCase{123456.7890123456, "123456.789012346"},   // 16 digits rounded up
                      TFloatCase{0.1 + 0.2, "0.3"},
                      TFloatCase{999999999999999.9, "1E15"},  // the carry reaches the first digit
                      TFloatCase{99999999999999.98, "100000000000000"},
                      // A 16th digit 5: the exact value decides.
                      TFloatCase{1000000000000005.0, "1E15"}, TFloatCase{1000000000000015.0, "1.00000000000002E15"},
                      TFloatCase{0.1234567890123455, "0.123456789012345"}, TFloatCase{2.000000000000005, "2"},
                      TFloatCase{1e-5, "1E-5"}, TFloatCase{0.0001, "0.0001"},
                      TFloatCase{0.00012345678901234567, "0.000123456789012346"}, TFloatCase{1e20, "1E20"},
                      TFloatCase{123456789012345678.0, "1.23456789012346E17"}, TFloatCase{-2.5, "-2.5"},
                      TFloatCase{2.2250738585072014e-308, "2.2250738585072E-308"},
                      TFloatCase{5e-324, "4.94065645841247E-324"},  // subnormal
                      TFloatCase{0.0, "0"}, TFloatCase{std::numeric_limits<double>::infinity(), "INF"},
                      TFloatCase{-std::numeric_limits<double>::infinity(), "-INF"},
                      TFloatCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}));

}  // namespace
