/*
 * Implements a date and time kept as a double counting days, and a money value kept as a 64-bit
 * count of ten-thousandths. Reading a date goes through Split, which rounds to milliseconds and
 * checks the range, and then Decode, on which the formatting and the conversions build. Money from
 * text or a double is parsed into a Decimal and rounded by ToRaw; products and quotients are
 * formed in 128 bits and rounded by DivideHalfEven. Both ways round ties to the even neighbour.
 * Bad input and overflow are reported by exceptions.
 */
#include "DelphiTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <ostream>

namespace kelmoria {

namespace {

using namespace std::chrono;

// 128 bits hold every product and scaled dividend of two 64-bit values.
__extension__ typedef __int128 Int128;
// ToRaw collects up to twenty digits in this type before it compares them with the 64-bit limit.
__extension__ typedef unsigned __int128 UInt128;

constexpr std::int64_t kMSecsPerDay = 86'400'000;
// TDateTime 0 is 30.12.1899.
constexpr sys_days kDelphiEpoch = sys_days{year{1899} / December / 30};
// 01.01.0001 and the day after 31.12.9999, the range Delphi encodes.
constexpr std::int64_t kMinDay = (sys_days{year{1} / January / 1} - kDelphiEpoch).count();
constexpr std::int64_t kEndDay = (sys_days{year{10000} / January / 1} - kDelphiEpoch).count();

const char* const kDateEncodeError = "Ungültiges Argument zum Codieren des Datums";
const char* const kOverflowError = "Währungsüberlauf";
const char* const kZeroDivideError = "Division durch Null";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

struct DayAndTime {
  std::int64_t day;  // TDateTime days, truncated toward zero
  std::int64_t ms;   // time of day
};

// The time of day counts forward even before day 0, so the sign belongs to the day alone. For
// example, -1.25 is -108,000,000 ms, which gives day -1 and 21,600,000 ms: 29.12.1899, 06:00.
DayAndTime Split(double value) {
  // Rounding comes before the split, so a value a hair under midnight moves to the next day as a
  // whole: 0.999999999999 becomes day 1, 00:00.
  const double totalMs = std::nearbyint(value * static_cast<double>(kMSecsPerDay));
  // The lower bound lies one day below kMinDay because times on negative days make the value
  // smaller: the evening of the first day is close to kMinDay - 1. NaN and infinity must be
  // stopped here, since converting them to an integer is undefined.
  if (!std::isfinite(totalMs) || totalMs <= static_cast<double>(kMinDay - 1) * kMSecsPerDay ||
      totalMs >= static_cast<double>(kEndDay) * kMSecsPerDay)
    throw EConvertError("Ungültiger Datumswert");
  const auto total = static_cast<std::int64_t>(totalMs);
  return {total / kMSecsPerDay, (total < 0 ? -total : total) % kMSecsPerDay};
}

// ---- Currency helpers ----

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The comparison is made in 128 bits, before narrowing could lose the high part.
std::int64_t Checked(Int128 value) {
  if (value > kMax || value < kMin) throw EOverflow(kOverflowError);
  return static_cast<std::int64_t>(value);
}

// num / den rounded half-even.
std::int64_t DivideHalfEven(Int128 num, Int128 den) {
  if (den == 0) throw EZeroDivide(kZeroDivideError);
  Int128 q = num / den;
  const Int128 r = num % den;
  if (r != 0) {
    const Int128 twice = 2 * (r < 0 ? -r : r);
    const Int128 absDen = den < 0 ? -den : den;
    // Division truncates toward zero, so rounding moves q one step away from it. 25/10 stays 2 and
    // 35/10 becomes 4. The direction comes from the operands because q may be 0 and carry no sign:
    // -7/10 gives q 0 and must end at -1.
    if (twice > absDen || (twice == absDen && (q % 2 != 0))) q += ((num < 0) != (den < 0)) ? -1 : 1;
  }
  return Checked(q);
}

// A decimal number as sign, digits and power of ten: value = digits * 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Digits with an optional "." and, when allowed, an exponent ("5e-05").
bool ParseDecimal(std::string_view text, bool allowExponent, Decimal& out) {
  // "-12.50" becomes negative, digits "1250" and exponent -2. The digits are kept as text, so
  // nothing is rounded at this stage.
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out.negative = text[i++] == '-';
  bool anyDigit = false;
  bool seenPoint = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      out.digits.push_back(c);
      if (seenPoint) --out.exponent;
      anyDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  // Accepts ".5" and "5." but not a lone sign or point.
  if (!anyDigit) return false;
  if (i < text.size() && allowExponent && (text[i] == 'e' || text[i] == 'E')) {
    int exp = 0;
    const char* first = text.data() + i + 1;
    // from_chars reads a minus sign but no plus, so the plus is skipped here.
    if (first < text.data() + text.size() && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, text.data() + text.size(), exp);
    if (ec != std::errc() || ptr == first) return false;
    out.exponent += exp;
    i = static_cast<std::size_t>(ptr - text.data());
  }
  // Anything left over makes the text invalid: "1,5" stops at the comma, and "5e3" stops at the
  // letter when exponents are not allowed.
  return i == text.size();
}

// The decimal in ten-thousandths, rounded half-even.
std::int64_t ToRaw(const Decimal& d) {
  std::string_view digits = d.digits;
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty()) return 0;
  // The added 4 turns units into ten-thousandths. "1.23455" has digits 123455 and exponent -5, so
  // shift is -1 and keep is 5: q becomes 12345, the dropped 5 is a tie, and the odd q goes up to
  // 12346, that is 1.2346.
  const long shift = static_cast<long>(d.exponent) + 4;
  const long keep = static_cast<long>(digits.size()) + shift;  // digits left of the rounding point
  // Leading zeros are gone, so more than twenty digits are certain to be beyond 64 bits. The limit
  // also keeps q within its type.
  if (keep > 20) throw EOverflow(kOverflowError);

  UInt128 q = 0;
  // Places beyond the given digits are filled with zeros: "5" has keep 5 and becomes 50000.
  for (long k = 0; k < keep; ++k) q = q * 10 + (k < static_cast<long>(digits.size()) ? digits[k] - '0' : 0);

  if (keep < static_cast<long>(digits.size())) {
    // The first dropped digit decides; a 5 with nothing after it is a tie.
    const std::string_view rest = keep >= 0 ? digits.substr(static_cast<std::size_t>(keep)) : std::string_view{};
    // With keep at 0 every digit is dropped and q is 0, so 0.00005 is a tie that stays 0 while
    // 0.00006 becomes one ten-thousandth. A negative keep means less than a tenth of that unit and
    // leaves 0.
    if (!rest.empty()) {
      const bool above = rest.front() > '5' || (rest.front() == '5' && rest.find_first_not_of('0', 1) != std::string_view::npos);
      const bool tie = rest.front() == '5' && !above;
      if (above || (tie && q % 2 == 1)) ++q;
    }
  }
  // The negative side reaches one further than the positive. That magnitude does not fit a signed
  // 64-bit value, so the sign is applied in 128 bits.
  const UInt128 limit = d.negative ? static_cast<UInt128>(kMax) + 1 : static_cast<UInt128>(kMax);
  if (q > limit) throw EOverflow(kOverflowError);
  return d.negative ? static_cast<std::int64_t>(-static_cast<Int128>(q)) : static_cast<std::int64_t>(q);
}

// RoundTo asks for n up to 18, and 10^18 still fits.
constexpr std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

}  // namespace

// ---------------------------------------------------------------- TDateTime

TDateTime::TDateTime(int y, int mo, int d, int h, int mi, int s, int ms) {
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() finds days the month does not have, such as 30 February. The plain range tests are needed
  // as well, because the calendar types store narrow values in which a month of 257 could pass for
  // 1.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || !ymd.ok()) throw EConvertError(kDateEncodeError);
  if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
    throw EConvertError("Ungültiges Argument zum Codieren der Uhrzeit");
  const double days = static_cast<double>((sys_days{ymd} - kDelphiEpoch).count());
  const double time = static_cast<double>(((h * 60 + mi) * 60 + s) * 1000 + ms) / kMSecsPerDay;
  // The counterpart of Split: before day 0 the time is subtracted, so 29.12.1899, 06:00 is stored
  // as -1.25 and not as -0.75.
  m_value = days < 0 ? days - time : days + time;
}

TDateTime::Parts TDateTime::Decode() const {
  const DayAndTime split = Split(m_value);
  const year_month_day ymd{kDelphiEpoch + days{split.day}};
  Parts p;
  p.Year = static_cast<int>(ymd.year());
  p.Month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.Day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  std::int64_t ms = split.ms;
  p.MilliSecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  p.Second = static_cast<int>(ms % 60);
  ms /= 60;
  p.Minute = static_cast<int>(ms % 60);
  p.Hour = static_cast<int>(ms / 60);
  return p;
}

std::time_t TDateTime::ToLocalTimeT() const {
  const Parts p = Decode();
  std::tm tm{};
  tm.tm_year = p.Year - 1900;
  tm.tm_mon = p.Month - 1;
  tm.tm_mday = p.Day;
  tm.tm_hour = p.Hour;
  tm.tm_min = p.Minute;
  tm.tm_sec = p.Second;
  // A negative value lets mktime find out whether summer time applies on that day. The
  // milliseconds are dropped, as time_t has no place for them here.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

void TDateTime::DecodeDate(int& y, int& m, int& d) const {
  const Parts p = Decode();
  y = p.Year;
  m = p.Month;
  d = p.Day;
}

void TDateTime::DecodeTime(int& h, int& m, int& s, int& ms) const {
  const Parts p = Decode();
  h = p.Hour;
  m = p.Minute;
  s = p.Second;
  ms = p.MilliSecond;
}

TDateTime TDateTime::Date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return TDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TDateTime TDateTime::Now() {
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  // A leap second (tm_sec 60) is shown as the last second of the minute.
  return TDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
}

std::string TDateTime::FormatDate() const {
  const Parts p = Decode();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", p.Day, p.Month, p.Year);
  return buf;
}

TDateTime TDateTime::ParseDate(std::string_view text) {
  const std::string_view t = TrimSpaces(text);
  int parts[3] = {0, 0, 0};
  const std::size_t maxDigits[3] = {2, 2, 4};
  // Day and month may have one digit, the year needs all four: "1.3.2025" is read, "01.03.25" is
  // refused.
  const std::size_t minDigits[3] = {1, 1, 4};
  std::size_t i = 0;
  bool ok = true;
  for (int k = 0; k < 3 && ok; ++k) {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < maxDigits[k]) parts[k] = parts[k] * 10 + (t[i++] - '0');
    ok = i - start >= minDigits[k];
    if (ok && k < 2) ok = i < t.size() && t[i++] == '.';
  }
  if (ok && i == t.size()) {
    // A well-formed but impossible date such as 31.02.2025 fails in the constructor. Its error is
    // swallowed so that the caller gets the message quoting the text, as for any other bad input.
    try {
      return TDateTime(parts[2], parts[1], parts[0]);
    } catch (const EConvertError&) {
    }
  }
  throw EConvertError("'" + std::string(text) + "' ist kein gültiges Datum");
}

sys_days TDateTime::ToSysDays() const { return kDelphiEpoch + days{Split(m_value).day}; }

// Refuses days outside the years 1 to 9999, so the result can be decoded again.
TDateTime TDateTime::FromSysDays(sys_days d) {
  const std::int64_t n = (d - kDelphiEpoch).count();
  if (n < kMinDay || n >= kEndDay) throw EConvertError(kDateEncodeError);
  return TDateTime(static_cast<double>(n));
}

std::ostream& operator<<(std::ostream& out, TDateTime value) {
  // Decode throws for a value out of range. Printing falls back to the bare number, so such a
  // value can still be shown in a message.
  try {
    const TDateTime::Parts p = value.Decode();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d.%03d", p.Day, p.Month, p.Year, p.Hour, p.Minute,
                  p.Second, p.MilliSecond);
    return out << buf << " (" << value.Value() << ")";
  } catch (const EConvertError&) {
    return out << "(" << value.Value() << ")";
  }
}

// ----------------------------------------------------------------- Currency

Currency::Currency(std::int64_t units) : m_raw(Checked(static_cast<Int128>(units) * Scale)) {}

Currency Currency::FromDouble(double value) {
  if (std::isnan(value)) throw EConvertError("Ungültige Gleitkommaoperation");
  if (std::isinf(value)) throw EOverflow(kOverflowError);
  char buf[64];
  // to_chars writes the shortest text that reads back as the same double, so rounding follows the
  // decimal digits and not the binary remainder. 1.00005 is taken as an exact tie and becomes
  // 1.0000. Small values may come out as "5e-05", hence the exponent is allowed.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  Decimal d;
  if (ec != std::errc() || !ParseDecimal(std::string_view(buf, static_cast<std::size_t>(end - buf)), true, d))
    throw EConvertError("Ungültige Gleitkommaoperation");
  return FromRaw(ToRaw(d));
}

double Currency::ToDouble() const { return static_cast<double>(m_raw) / Scale; }

Currency Currency::FromString(std::string_view text) {
  Decimal d;
  if (!ParseDecimal(TrimSpaces(text), false, d))
    throw EConvertError("'" + std::string(text) + "' ist kein gültiger Währungswert");
  return FromRaw(ToRaw(d));
}

std::string Currency::ToString() const {
  // Zeros are cut only as far as the point: "100.0000" shrinks to "100." and then to "100",
  // "12.5000" to "12.5".
  std::string s = ToString(4);
  while (s.back() == '0' && s.find('.') != std::string::npos) s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string Currency::ToString(int decimals) const {
  if (decimals < 0 || decimals > 4) throw std::invalid_argument("Currency::ToString: decimals must be 0 to 4");
  // Rounding comes first, so the digits cut off below are zeros: 1.235 with two decimals becomes
  // 1.24. The sign is taken afterwards, so -0.001 prints as "0.00" without a minus.
  const std::int64_t raw = RoundTo(decimals).m_raw;
  // Through unsigned so the most negative value has a magnitude.
  const std::uint64_t magnitude = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  std::string s = raw < 0 ? "-" : "";
  s += std::to_string(magnitude / Scale);
  if (decimals > 0) {
    char frac[8];
    // The padding keeps the leading zeros of the fraction: a remainder of 500 is "0500", so 0.05
    // does not turn into 0.50.
    std::snprintf(frac, sizeof frac, "%04u", static_cast<unsigned>(magnitude % Scale));
    s += '.';
    s.append(frac, static_cast<std::size_t>(decimals));
  }
  return s;
}

Currency Currency::RoundTo(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals < -14) throw std::invalid_argument("Currency::RoundTo: decimals below -14");
  // Negative decimals round to tens, hundreds and so on: with -2, 1250 is a tie between 1200 and
  // 1300 and becomes 1200. Below -14 the unit would no longer fit 64 bits.
  const std::int64_t unit = Pow10(4 - decimals);
  // Multiplying back is checked because rounding up near the limit can leave the range.
  return FromRaw(Checked(static_cast<Int128>(DivideHalfEven(m_raw, unit)) * unit));
}

Currency Currency::operator-() const {
  // The most negative value has no positive counterpart in 64 bits.
  if (m_raw == kMin) throw EOverflow(kOverflowError);
  return FromRaw(-m_raw);
}

Currency& Currency::operator+=(Currency other) {
  if (__builtin_add_overflow(m_raw, other.m_raw, &m_raw)) throw EOverflow(kOverflowError);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  if (__builtin_sub_overflow(m_raw, other.m_raw, &m_raw)) throw EOverflow(kOverflowError);
  return *this;
}

Currency& Currency::operator*=(Currency other) {
  // Both factors carry the scale, so one is divided out: 1.5 * 2.5 is 15000 * 25000 / 10000 =
  // 37500, that is 3.75.
  m_raw = DivideHalfEven(static_cast<Int128>(m_raw) * other.m_raw, Scale);
  return *this;
}

Currency& Currency::operator/=(Currency other) {
  // The scale cancels in a quotient and is multiplied in beforehand: 1 / 3 is 10000 * 10000 /
  // 30000, rounded to 3333, that is 0.3333. A zero divisor throws EZeroDivide.
  m_raw = DivideHalfEven(static_cast<Int128>(m_raw) * Scale, other.m_raw);
  return *this;
}

Currency& Currency::operator*=(std::int64_t factor) {
  // A whole factor carries no scale, so the product is exact and only its range needs checking.
  m_raw = Checked(static_cast<Int128>(m_raw) * factor);
  return *this;
}

Currency& Currency::operator/=(std::int64_t divisor) {
  m_raw = DivideHalfEven(m_raw, divisor);
  return *this;
}

std::ostream& operator<<(std::ostream& out, Currency value) { return out << value.ToString(); }

}  // namespace kelmoria
