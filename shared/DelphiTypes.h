#pragma once
// The two value types every layer shares with the stored data: the Delphi
// date (TDateTime) and the Delphi currency (Currency).
//
// Money is never binary floating point. Currency holds 64-bit
// ten-thousandths and rounds half-even, so sums and prices match what the
// databases and documents hold to the last digit. Use double only for
// display or charts (ToDouble).

#include <chrono>
#include <compare>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelmoria {

// Text that does not convert (invalid date, not a number, bad date parts).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A result beyond the range of the type.
class EOverflow : public std::overflow_error {
 public:
  using std::overflow_error::overflow_error;
};

class EZeroDivide : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

// Days since 30.12.1899 as a double; the fraction is the time of day. For
// values below zero the integral part counts days back and the fraction is
// still the (absolute) time of day: -1.25 is 29.12.1899 06:00.
class TDateTime {
 public:
  struct Parts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
    friend bool operator==(const Parts&, const Parts&) = default;
  };

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double value) : m_value(value) {}
  // Years 1 to 9999; throws EConvertError on a date or time that does not exist.
  TDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int milliSecond = 0);

  constexpr double Value() const { return m_value; }

  // Rounded to the millisecond, so a value a hair below midnight is the next day.
  Parts Decode() const;
  void DecodeDate(int& year, int& month, int& day) const;
  void DecodeTime(int& hour, int& minute, int& second, int& milliSecond) const;

  // Local time of this machine.
  static TDateTime Date();
  static TDateTime Now();

  // "dd.mm.yyyy", whatever the locale.
  std::string FormatDate() const;
  // Day and month with one or two digits, year with four, surrounding
  // spaces allowed; anything else throws EConvertError.
  static TDateTime ParseDate(std::string_view text);

  // This machine's local wall-clock time as seconds since the epoch (the
  // zone's offset and summer time applied), to the second.
  std::time_t ToLocalTimeT() const;

  // The date part (time of day dropped).
  std::chrono::sys_days ToSysDays() const;
  static TDateTime FromSysDays(std::chrono::sys_days day);

  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.m_value <=> b.m_value; }
  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.m_value == b.m_value; }

 private:
  double m_value = 0.0;
};

std::ostream& operator<<(std::ostream& out, TDateTime value);

// Delphi currency: a signed 64-bit count of ten-thousandths, range
// -922337203685477.5808 .. 922337203685477.5807. Every result that does not
// fit throws EOverflow; every rounding is half-even to 4 decimals.
class Currency {
 public:
  static constexpr std::int64_t Scale = 10000;

  constexpr Currency() = default;
  // Whole units: Currency(12) is 12.0000.
  explicit Currency(std::int64_t units);

  static constexpr Currency FromRaw(std::int64_t tenThousandths) {
    Currency c;
    c.m_raw = tenThousandths;
    return c;
  }
  constexpr std::int64_t Raw() const { return m_raw; }

  // Rounds the shortest decimal form of the double, so 0.00005 is a tie
  // (and becomes 0.0000) although its binary value lies a little above.
  static Currency FromDouble(double value);
  double ToDouble() const;

  // Optional sign, digits with "." as decimal mark (".5" and "5." too),
  // surrounding spaces allowed; more than 4 decimals round half-even.
  // Anything else throws EConvertError, out of range EOverflow.
  static Currency FromString(std::string_view text);
  // Shortest form with "." ("12.5", "-0.0001", "12").
  std::string ToString() const;
  // Exactly `decimals` decimals (0 to 4), rounded half-even first ("12.50").
  std::string ToString(int decimals) const;

  // Half-even to the given number of decimals (from -14 to 4; 4 or more
  // leaves the value as it is): RoundTo(2) for prices.
  Currency RoundTo(int decimals) const;

  Currency operator-() const;
  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
  Currency& operator*=(Currency other);
  Currency& operator/=(Currency other);
  Currency& operator*=(std::int64_t factor);
  Currency& operator/=(std::int64_t divisor);

  friend Currency operator+(Currency a, Currency b) { return a += b; }
  friend Currency operator-(Currency a, Currency b) { return a -= b; }
  friend Currency operator*(Currency a, Currency b) { return a *= b; }
  friend Currency operator/(Currency a, Currency b) { return a /= b; }
  friend Currency operator*(Currency a, std::int64_t b) { return a *= b; }
  friend Currency operator*(std::int64_t a, Currency b) { return b *= a; }
  friend Currency operator/(Currency a, std::int64_t b) { return a /= b; }

  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  std::int64_t m_raw = 0;
};

std::ostream& operator<<(std::ostream& out, Currency value);

}  // namespace kelmoria
