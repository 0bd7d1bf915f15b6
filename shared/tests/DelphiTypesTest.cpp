/*
 * Pins down the date and money arithmetic with tables of inputs and expected results. A TDateTime
 * is a double counting days from 30.12.1899, so date rows pair calendar parts with such a number.
 * A Currency is a 64-bit integer of ten-thousandths, so many rows give that raw integer and do not
 * depend on the formatter. Failures are told apart by exception type: EConvertError for input that
 * is no value, EOverflow for one out of range, EZeroDivide for a zero divisor.
 */
#include "DelphiTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using kelmoria::Currency;
using kelmoria::EConvertError;
using kelmoria::EOverflow;
using kelmoria::EZeroDivide;
using kelmoria::TDateTime;

namespace {

// Goes through the parser, so a mistake in FromString also shows up in the arithmetic tests that
// write their operands this way.
Currency C(const char* text) { return Currency::FromString(text); }

// The ends of the raw range, as amounts 922337203685477.5807 and -922337203685477.5808. The
// negative end is one unit larger in magnitude, so it has no positive counterpart.
constexpr std::int64_t kMaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinRaw = std::numeric_limits<std::int64_t>::min();

// ------------------------------------------------------------- TDateTime

struct DateCase {
  // A row that gives only year, month and day means midnight, as the whole numbers beside such
  // rows show.
  TDateTime::Parts parts;
  double value;
  const char* text;
};

// In a negative value the whole part counts days back while the fraction still counts forward from
// midnight: -1.25 is one day back, 29.12.1899, plus a quarter day, 06:00. The last two rows are
// the first and last dates accepted.
const DateCase kDates[] = {
    {{1899, 12, 30}, 0.0, "30.12.1899"},
    {{1899, 12, 31}, 1.0, "31.12.1899"},
    {{1900, 1, 1}, 2.0, "01.01.1900"},
    {{1900, 3, 1}, 61.0, "01.03.1900"},  // no 29.02.1900
    {{1899, 12, 30, 12, 0, 0, 0}, 0.5, "30.12.1899"},
    {{1899, 12, 29, 6, 0, 0, 0}, -1.25, "29.12.1899"},  // days back, time of day forward
    {{1899, 12, 28, 18, 0, 0, 0}, -2.75, "28.12.1899"},
    {{2000, 2, 29, 23, 59, 59, 999}, 36585.0 + 86399999.0 / 86400000.0, "29.02.2000"},
    {{2024, 6, 5, 8, 30, 0, 0}, 45448.0 + 8.5 / 24.0, "05.06.2024"},
    {{1, 1, 1}, -693593.0, "01.01.0001"},
    {{9999, 12, 31}, 2958465.0, "31.12.9999"},
};

TEST(TDateTimeTest, EncodesDecodesAndFormats) {
  for (const auto& c : kDates) {
    SCOPED_TRACE(c.text);
    const auto& p = c.parts;
    const TDateTime encoded(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond);
    // Compared with a tolerance of a few units in the last place, because the time of day is a
    // computed fraction. The decoded parts below must match exactly, which rounding to the
    // millisecond makes possible.
    EXPECT_DOUBLE_EQ(encoded.Value(), c.value);
    EXPECT_EQ(TDateTime(c.value).Decode(), p);
    EXPECT_EQ(TDateTime(c.value).FormatDate(), c.text);
  }
}

TEST(TDateTimeTest, DecodesByDelphiRules) {
  struct Case {
    double value;
    TDateTime::Parts parts;
  };
  // 1e-10 day is about 0.009 ms. Just below 1.0 the time rounds up to a full 86400000 ms and must
  // become midnight of the next day, not 24:00; just beyond -1.0 it rounds to zero and the day
  // stays.
  const Case cases[] = {
      // Truncation toward zero: -0.5 is still 30.12.1899, at noon.
      {-0.5, {1899, 12, 30, 12, 0, 0, 0}},
      // Rounded to the millisecond, which can carry into the next day.
      {1.0 - 1e-10, {1899, 12, 31, 0, 0, 0, 0}},
      {-1.0 - 1e-10, {1899, 12, 29, 0, 0, 0, 0}},
      {2.0 + 1.0 / 86400000.0, {1900, 1, 1, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TDateTime(c.value).Decode(), c.parts);
  }
}

TEST(TDateTimeTest, RejectsDatesAndTimesThatDoNotExist) {
  // Day 257 equals 1 modulo 256, so it would pass as 1 January if the number were narrowed to
  // eight bits before the check. Hour 24 and second 60 are refused too, so midnight has one
  // spelling and there are no leap seconds.
  const TDateTime::Parts invalid[] = {
      {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {2024, 1, 0}, {0, 1, 1}, {10000, 1, 1},
      {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000},
      {2024, 1, 1, -1, 0, 0, 0}, {2024, 1, 257},
  };
  for (const auto& p : invalid) {
    SCOPED_TRACE(::testing::Message() << p.Year << "-" << p.Month << "-" << p.Day << " " << p.Hour << ":" << p.Minute
                                      << ":" << p.Second << "." << p.MilliSecond);
    EXPECT_THROW(TDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MilliSecond), EConvertError);
  }
  // The first two lie one day outside each end of the range. NaN needs care: it compares false
  // with both bounds, so a test for "too small or too large" alone lets it through.
  for (double value : {-693594.0, 2958466.0, std::nan(""), HUGE_VAL}) EXPECT_THROW(TDateTime(value).Decode(), EConvertError);
}

TEST(TDateTimeTest, ParsesDayMonthYear) {
  struct Case {
    const char* text;
    double value;
  };
  // Day and month may have one digit or two, and blanks around the date are ignored. Whole days
  // are exact in a double, so plain equality is enough.
  const Case cases[] = {
      {"30.12.1899", 0.0}, {"1.1.1900", 2.0}, {"01.1.1900", 2.0}, {" 05.06.2024 ", 45448.0}, {"29.02.2000", 36585.0},
  };
  for (const auto& c : cases) EXPECT_EQ(TDateTime::ParseDate(c.text).Value(), c.value) << c.text;
}

TEST(TDateTimeTest, ParseRejectsWithGermanMessage) {
  // The year needs exactly four digits: "1.1.24" is refused rather than given a century.
  const char* invalid[] = {"",          "31.02.2024", "29.02.1900",  "32.01.2024", "1.1.24",     "01-01-2024",
                           "01.01.2024x", "1..2024",  "aa.bb.cccc", "001.01.2024", "01.01.02024", "01.01",
                           "+1.01.2024", "01.01.0000"};
  for (const char* text : invalid) {
    try {
      TDateTime::ParseDate(text);
      // Without this an accepted text would pass unnoticed, since the message is checked only in
      // the handler.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein gültiges Datum");
    }
  }
}

TEST(TDateTimeTest, ConvertsToAndFromSysDays) {
  using namespace std::chrono;
  // 25569 is the number of days from 30.12.1899 to 1.1.1970.
  EXPECT_EQ(TDateTime::FromSysDays(sys_days{1970y / January / 1}).Value(), 25569.0);
  // The time of day is dropped toward zero, giving 29.12.; rounding down to -2 would give the
  // 28th.
  EXPECT_EQ(TDateTime(-1.25).ToSysDays(), sys_days{1899y / December / 29});
  EXPECT_EQ(TDateTime(45448.75).ToSysDays(), sys_days{2024y / June / 5});
  EXPECT_EQ(TDateTime::FromSysDays(sys_days{1899y / December / 30}).Value(), 0.0);
  EXPECT_THROW(TDateTime::FromSysDays(sys_days{year{10000} / January / 1}), EConvertError);
}

// Two readings of the date enclose the one of the time, so the test also holds when midnight
// passes between the calls.
TEST(TDateTimeTest, TodayAndNowAgree) {
  const TDateTime before = TDateTime::Date();
  const TDateTime now = TDateTime::Now();
  const TDateTime after = TDateTime::Date();
  EXPECT_EQ(before.Value(), std::trunc(before.Value()));
  EXPECT_LE(before.Value(), now.Value());
  EXPECT_LT(now.Value(), after.Value() + 1.0);
}

// -------------------------------------------------------------- Currency

TEST(CurrencyTest, ParsesText) {
  struct Case {
    const char* text;
    std::int64_t raw;
  };
  // Rounding sees all the digits: 0.00005 is a tie and goes to the even 0, while 0.000050001 lies
  // above the tie and gives 1. The range is judged after rounding, so 922337203685477.58074 still
  // fits.
  const Case cases[] = {
      {"12", 120000},
      {"12.5", 125000},
      {"-0.0001", -1},
      {"+3", 30000},
      {".5", 5000},
      {"5.", 50000},
      {" 7 ", 70000},
      {"000012.50", 125000},
      {"-0", 0},
      // more than four decimals: half-even on the exact digits
      {"0.00005", 0},
      {"0.00015", 2},
      {"0.00025", 2},
      {"0.000050001", 1},
      {"-0.00005", 0},
      {"-0.00015", -2},
      {"1.23449999", 12345},
      {"922337203685477.5807", kMaxRaw},
      {"-922337203685477.5808", kMinRaw},
      {"922337203685477.58074", kMaxRaw},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromString(c.text).Raw(), c.raw) << c.text;
}

TEST(CurrencyTest, RejectsGarbageWithGermanMessage) {
  const char* invalid[] = {"", " ", "abc", "1,5", "1.2.3", "--1", "1e3", ".", "-", "12x", "1 2", "0x10", "1.5-"};
  for (const char* text : invalid) {
    try {
      Currency::FromString(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' ist kein gültiger Währungswert");
    }
  }
  // Well-formed numbers out of range are overflows, not conversion errors. 1000000000000000 fits
  // 64 bits itself and exceeds them only when scaled by 10000.
  for (const char* text : {"922337203685477.5808", "-922337203685477.5809", "1000000000000000", "99999999999999999999999"})
    EXPECT_THROW(Currency::FromString(text), EOverflow) << text;
}

TEST(CurrencyTest, FormatsText) {
  struct Case {
    std::int64_t raw;
    const char* shortest;
    const char* twoDecimals;
  };
  // A negative amount that rounds to zero loses its sign: -0.0001 with two decimals is "0.00".
  const Case cases[] = {
      {0, "0", "0.00"},
      {125000, "12.5", "12.50"},
      {120000, "12", "12.00"},
      {-1, "-0.0001", "0.00"},
      {12345, "1.2345", "1.23"},
      {12350, "1.235", "1.24"},  // tie, to even
      {12250, "1.225", "1.22"},  // tie, to even
      {-12350, "-1.235", "-1.24"},
      {kMaxRaw, "922337203685477.5807", "922337203685477.58"},
      {kMinRaw, "-922337203685477.5808", "-922337203685477.58"},
  };
  for (const auto& c : cases) {
    const Currency value = Currency::FromRaw(c.raw);
    EXPECT_EQ(value.ToString(), c.shortest);
    EXPECT_EQ(value.ToString(2), c.twoDecimals);
    // The shortest form must lose no digit. For kMinRaw the parser must also cope with a magnitude
    // that does not fit a positive 64-bit integer.
    EXPECT_EQ(Currency::FromString(value.ToString()), value);
  }
  EXPECT_EQ(Currency::FromRaw(125000).ToString(4), "12.5000");
  EXPECT_EQ(Currency::FromRaw(125000).ToString(0), "12");
}

TEST(CurrencyTest, ConvertsFromDoubleHalfEven) {
  struct Case {
    double value;
    std::int64_t raw;
  };
  // Ties are judged as decimals although most of these doubles are not exact: 0.00015 counts as
  // 1.5 units and gives 2, and 0.1 + 0.2, slightly above 0.3, gives 3000.
  const Case cases[] = {
      {0.00005, 0},  {0.00015, 2},       {0.00025, 2},       {-0.00005, 0},      {-0.00015, -2},
      {1.23456, 12346}, {0.1 + 0.2, 3000}, {12.5, 125000},   {-19.99, -199900},  {1e-20, 0},
      {4.35, 43500},  {1e14, 1000000000000000000}, {0.0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.raw) << c.value;
  EXPECT_THROW(Currency::FromDouble(1e300), EOverflow);
  EXPECT_THROW(Currency::FromDouble(HUGE_VAL), EOverflow);
  EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
  EXPECT_DOUBLE_EQ(C("-12.3456").ToDouble(), -12.3456);
}

TEST(CurrencyTest, RoundsToDecimalsHalfEven) {
  struct Case {
    std::int64_t raw;
    int decimals;
    std::int64_t rounded;
  };
  // With two decimals the step is 100 raw units: 12350 is 123.5 steps and goes to 124, 12250 is
  // 122.5 and goes to 122. A negative count rounds left of the point, so 125 to -1 becomes 120;
  // four decimals or more change nothing.
  const Case cases[] = {
      {12350, 2, 12400},  {12250, 2, 12200},  {-12350, 2, -12400}, {-12250, 2, -12200}, {12251, 2, 12300},
      {-12251, 2, -12300}, {5000, 0, 0},      {15000, 0, 20000},   {25000, 0, 20000},   {-5000, 0, 0},
      {-15000, 0, -20000}, {12345, 4, 12345}, {12345, 6, 12345},   {1250000, -1, 1200000}, {1350000, -1, 1400000},
      {kMaxRaw, 2, 9223372036854775800},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Currency::FromRaw(c.raw).RoundTo(c.decimals).Raw(), c.rounded) << c.raw << " to " << c.decimals;
  // The nearest whole amount, 922337203685478, is already out of range.
  EXPECT_THROW(Currency::FromRaw(kMaxRaw).RoundTo(0), EOverflow);
}

TEST(CurrencyTest, ComputesExactlyWithHalfEvenRounding) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;
  };
  // Both operands carry the factor 10000, so a raw product is divided by it once: 3 * 5000 / 10000
  // is 1.5 and rounds to 2. A quotient needs it multiplied in first: 10000 * 10000 / 30000 gives
  // 3333. These intermediates can exceed 64 bits although the result fits.
  const Case cases[] = {
      {"0.1", '+', "0.2", "0.3"},
      {"-5", '+', "5", "0"},
      {"0.1", '-', "0.3", "-0.2"},
      {"1.5", '*', "1.5", "2.25"},
      {"19.99", '*', "3", "59.97"},
      {"0.0001", '*', "0.5", "0"},  // 0.00005: tie to even
      {"0.0003", '*', "0.5", "0.0002"},
      {"-0.0001", '*', "0.5", "0"},
      {"-0.0003", '*', "0.5", "-0.0002"},
      {"0.0003", '*', "-0.5", "-0.0002"},
      {"900000000000000", '*', "0.5", "450000000000000"},  // product beyond 64 bits
      {"1", '/', "3", "0.3333"},
      {"2", '/', "3", "0.6667"},
      {"0.0001", '/', "2", "0"},
      {"0.0003", '/', "2", "0.0002"},
      {"-0.0003", '/', "2", "-0.0002"},
      {"10", '/', "-4", "-2.5"},
      {"922337203685477.5807", '/', "1", "922337203685477.5807"},  // dividend beyond 64 bits
      {"-922337203685477.5808", '*', "1", "-922337203685477.5808"},
  };
  for (const auto& c : cases) {
    const Currency a = C(c.a), b = C(c.b);
    const Currency r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : a / b;
    EXPECT_EQ(r, C(c.result)) << c.a << " " << c.op << " " << c.b;
  }
}

TEST(CurrencyTest, ComputesWithIntegers) {
  EXPECT_EQ(C("0.0001") * 3, C("0.0003"));
  EXPECT_EQ(3 * C("-1.25"), C("-3.75"));
  EXPECT_EQ(C("1") / 3, C("0.3333"));
  // Integer operands act on the raw value directly: 5 / 10 is a tie and goes to 0, 15 / 10 goes to
  // 2.
  EXPECT_EQ(C("0.0005") / 10, C("0"));
  EXPECT_EQ(C("0.0015") / 10, C("0.0002"));
  EXPECT_EQ(C("-0.0015") / 10, C("-0.0002"));
  EXPECT_EQ(Currency(12), C("12"));
  EXPECT_EQ(Currency(-922337203685477), C("-922337203685477"));
}

TEST(CurrencyTest, DetectsOverflowAndDivisionByZero) {
  const Currency max = Currency::FromRaw(kMaxRaw), min = Currency::FromRaw(kMinRaw), tick = Currency::FromRaw(1);
  EXPECT_THROW(max + tick, EOverflow);
  EXPECT_THROW(min - tick, EOverflow);
  EXPECT_THROW(-min, EOverflow);
  EXPECT_THROW(max * 2, EOverflow);
  // Like the negation above, this would need kMaxRaw + 1; a plain 64-bit division of these values
  // is undefined behaviour in C++.
  EXPECT_THROW(min / -1, EOverflow);
  EXPECT_THROW(max * C("1.0001"), EOverflow);
  EXPECT_THROW(max / C("0.5"), EOverflow);
  EXPECT_THROW(Currency(922337203685478), EOverflow);
  EXPECT_THROW(C("1") / Currency(), EZeroDivide);
  EXPECT_THROW(C("1") / 0, EZeroDivide);
  Currency sum = max;
  EXPECT_THROW(sum += tick, EOverflow);
}

}  // namespace
