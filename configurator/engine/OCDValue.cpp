#include "OCDValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "AsciiCase.h"

namespace kelmoria::configurator {

namespace {

[[noreturn]] void ValueError(const char* what) { throw EOCDValueError(what); }

}  // namespace

TOCDValue TOCDValue::Decimal(double v) {
  TOCDValue r(TOCDValueKind::Decimal, 0);
  r.m_double = v;
  return r;
}

TOCDValue TOCDValue::Boolean(bool v) { return TOCDValue(TOCDValueKind::Boolean, v ? 1 : 0); }

TOCDValue TOCDValue::Text(std::string v) {
  TOCDValue r(TOCDValueKind::Text, 0);
  r.m_text = std::move(v);
  return r;
}

TOCDValue TOCDValue::Set(std::uint32_t mask) { return TOCDValue(TOCDValueKind::Set, static_cast<std::int32_t>(mask)); }

std::string TOCDValue::ToText() const {
  switch (m_kind) {
    case TOCDValueKind::Empty: return {};
    case TOCDValueKind::Integer:
    case TOCDValueKind::SmallInt: return std::to_string(m_int);
    case TOCDValueKind::Decimal: return FormatGeneral(m_double);
    case TOCDValueKind::Boolean: return m_int ? "True" : "False";
    case TOCDValueKind::Text: return m_text;
    case TOCDValueKind::Set: return std::to_string(static_cast<std::uint32_t>(m_int));
  }
  return {};
}

double TOCDValue::ToDouble() const {
  switch (m_kind) {
    case TOCDValueKind::Empty: return 0;
    case TOCDValueKind::Integer:
    case TOCDValueKind::SmallInt: return m_int;
    case TOCDValueKind::Decimal: return m_double;
    case TOCDValueKind::Boolean: return m_int ? -1 : 0;
    case TOCDValueKind::Set: return static_cast<std::uint32_t>(m_int);
    case TOCDValueKind::Text: {
      double d = 0;
      // Only "." is accepted here, so "1,5" throws, and so does an empty text, unlike the Empty
      // kind, which gives 0.
      if (ParseDecimal(m_text, '.', d)) return d;
      break;
    }
  }
  ValueError("Could not convert variant of type (String) into type (Double)");
}

std::int32_t TOCDValue::ToInt32() const {
  switch (m_kind) {
    case TOCDValueKind::Empty: return 0;
    case TOCDValueKind::Integer:
    case TOCDValueKind::SmallInt:
    case TOCDValueKind::Set: return m_int;
    case TOCDValueKind::Boolean: return m_int ? -1 : 0;
    default: break;
  }
  const double d = std::nearbyint(ToDouble());  // the default rounding: half to even
  // Written as a negation so that NaN, which fails both comparisons, is refused too. The test
  // follows the rounding: 2147483647.4 passes, 2147483647.5 rounds to 2147483648 and throws.
  if (!(d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max())) {
    ValueError("Invalid variant type conversion");
  }
  return static_cast<std::int32_t>(d);
}

bool TOCDValue::ToBool() const {
  switch (m_kind) {
    case TOCDValueKind::Empty: return false;
    case TOCDValueKind::Decimal: return m_double != 0;
    case TOCDValueKind::Text:
      if (SameNameAscii(m_text, "true")) return true;
      if (SameNameAscii(m_text, "false")) return false;
      // Other text counts by its number: "0.0" is false, "2" is true, and a text that is no number
      // throws.
      return ToDouble() != 0;
    default: return m_int != 0;
  }
}

bool operator==(const TOCDValue& a, const TOCDValue& b) {
  // Kinds are not converted for equality: Integer(1) differs from SmallInt(1) and from
  // Boolean(true).
  if (a.m_kind != b.m_kind) return false;
  switch (a.m_kind) {
    case TOCDValueKind::Empty: return true;
    case TOCDValueKind::Decimal: return a.m_double == b.m_double;
    case TOCDValueKind::Text: return a.m_text == b.m_text;
    default: return a.m_int == b.m_int;
  }
}

std::string FormatGeneral(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  // Catches -0.0 as well, which would otherwise be written with a sign.
  if (v == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", v);
  // buf: [-]d.dddddddddddddde[+-]xx
  std::string_view s(buf);
  const bool negative = s[0] == '-';
  if (negative) s.remove_prefix(1);
  const auto epos = s.find('e');
  std::string digits;
  digits += s[0];
  // Skips the decimal point by position without looking at it, so a one-byte point of another C
  // locale does no harm.
  digits += s.substr(2, epos - 2);
  int exponent = 0;
  // from_chars takes a leading "-" but no "+", so only the plus is stepped over.
  std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  // The exponent is the one after rounding. Exponents from -5 to 14 are written plainly: 0.00001
  // stays "0.00001", while 0.000001 gives "1E-6" and 1e15 gives "1E15".
  if (exponent >= 15 || exponent < -5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out += "0.";
    // For 0.00123 the exponent is -3, so two zeros precede "123".
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  const auto intDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= intDigits) {
    out += digits;
    // Puts back the integer zeros stripped above: 1200 has digits "12" and four integer places, so
    // two zeros follow.
    out.append(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits);
    out += '.';
    out += digits.substr(intDigits);
  }
  return out;
}

// Checks the syntax by hand while copying the number with "." into a buffer for from_chars. out is
// written only on success.
bool ParseDecimal(std::string_view text, char separator, double& out) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) return false;
  char buf[64];
  std::size_t n = 0;
  std::size_t i = b;
  if (text[i] == '+' || text[i] == '-') {
    // A leading "+" is dropped because from_chars would refuse it.
    if (text[i] == '-') buf[n++] = '-';
    ++i;
  }
  std::size_t mantissaDigits = 0;
  auto put = [&](char c) {
    // At most 63 characters fit; a longer number is refused rather than cut short.
    if (n + 1 >= sizeof buf) return false;
    buf[n++] = c;
    return true;
  };
  while (i < e && text[i] >= '0' && text[i] <= '9') {
    if (!put(text[i])) return false;
    ++i, ++mantissaDigits;
  }
  if (i < e && text[i] == separator) {
    if (!put('.')) return false;
    ++i;
    while (i < e && text[i] >= '0' && text[i] <= '9') {
      if (!put(text[i])) return false;
      ++i, ++mantissaDigits;
    }
  }
  // "5." and ".5" each have a digit and pass; a lone separator or sign does not.
  if (mantissaDigits == 0) return false;
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    if (!put('e')) return false;
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) {
      if (!put(text[i])) return false;
      ++i;
    }
    std::size_t expDigits = 0;
    while (i < e && text[i] >= '0' && text[i] <= '9') {
      if (!put(text[i])) return false;
      ++i, ++expDigits;
    }
    // "1e" is refused instead of being read as 1.
    if (expDigits == 0) return false;
  }
  // Anything left over refuses the whole text, such as "12 kg", or "1.5" when the separator is
  // ",".
  if (i != e) return false;
  double d = 0;
  const auto res = std::from_chars(buf, buf + n, d);
  if (res.ec != std::errc() || res.ptr != buf + n || !std::isfinite(d)) return false;
  out = d;
  return true;
}

}  // namespace kelmoria::configurator
