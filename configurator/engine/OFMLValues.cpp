/*
 * Implements the value rules of OFML expressions: conversions between kinds, arithmetic,
 * comparison and number formatting. Arithmetic brings both operands into a common numeric form,
 * stays with integers while both sides allow it, and otherwise computes in reals. Text takes part
 * through one strict number parser, and reals become text with at most 15 significant digits,
 * which NormalizeNumber also uses to remove rounding noise. Failed conversions, overflow and
 * division by zero are reported as exceptions. The functions keep no state between calls.
 */
#include "OFMLValues.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "DelphiTypes.h"
#include "OCDParser.h"

namespace kelmoria::configurator::ofml {

namespace {

const char* TypeName(const TOCDValue& v) {
  switch (v.Kind()) {
    case TOCDValueKind::Empty: return "Empty";
    case TOCDValueKind::Decimal: return "Double";
    case TOCDValueKind::Boolean: return "Boolean";
    case TOCDValueKind::Text: return "UnicodeString";
    case TOCDValueKind::Set: return "Set";
    default: return "Integer";
  }
}

[[noreturn]] void ThrowCannotConvert(const TOCDValue& v, const char* target) {
  throw EConvertError(std::string("Variante des Typs (") + TypeName(v) + ") konnte nicht in Typ (" + target +
                      ") konvertiert werden");
}

[[noreturn]] void ThrowIntOverflow() { throw EOverflow("Überlauf bei Konvertierung einer Variante in Typ (Integer)"); }

// Integers are 32 bits wide for the caller; a larger result turns into a real instead of failing.
// 2147483647 + 1 thus gives the real 2147483648.
TOCDValue OfInt64(std::int64_t value) {
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
    return TOCDValue::Integer(static_cast<int>(value));
  return TOCDValue::Decimal(value);
}

// Turns a non-finite result into an exception, so infinity and NaN do not travel on through a
// calculation. An infinite or NaN operand that reaches the result is caught the same way.
double CheckReal(double value) {
  if (std::isinf(value)) throw EOverflow("Gleitkommaüberlauf");
  if (std::isnan(value)) throw EInvalidOp("Ungültige Gleitkommaoperation");
  return value;
}

bool IsNothing(const TOCDValue& v) { return v.IsEmpty(); }

// The numeric form of an operand of arithmetic: integers stay integers,
// everything else becomes a real.
struct TNumber {
  bool isInt;
  std::int64_t i;
  double d;
};

// Empty counts as the integer 0, so Empty + 5 stays an integer. Text is always taken as a real,
// even "3", and throws if it is no number.
TNumber ToNumber(const TOCDValue& v) {
  if (v.IsEmpty()) return {true, 0, 0.0};
  if (v.IsIntegerKind() || v.IsBoolean()) return {true, v.IntValue(), 0.0};
  return {false, 0, ToReal(v)};
}

double AsDouble(const TNumber& n) { return n.isInt ? static_cast<double>(n.i) : n.d; }

// Two Empty operands give Empty, while a single one counts as 0. intOp returns true on 64-bit
// overflow and otherwise leaves its result in the third argument.
template <typename IntOp, typename RealOp>
TOCDValue Arithmetic(const TOCDValue& l, const TOCDValue& r, IntOp intOp, RealOp realOp) {
  if (l.IsEmpty() && r.IsEmpty()) return {};
  const TNumber a = ToNumber(l);
  const TNumber b = ToNumber(r);
  if (a.isInt && b.isInt) {
    std::int64_t result = 0;
    if (intOp(a.i, b.i, &result)) throw EOverflow("Variantenüberlauf");
    return OfInt64(result);
  }
  return TOCDValue::Decimal(CheckReal(realOp(AsDouble(a), AsDouble(b))));
}

}  // namespace

namespace {

// The text of %.15g (then rewritten as below) from the shortest digits
// that read back as the value: when those have at most 15 digits they are
// the 15-digit rounding; with more they round to it, except for a 16th
// digit 5 where only the exact value can tell. Subnormal values carry
// fewer digits and take the general path.
bool FastFloatText(double value, char* out, std::size_t& length) {
  // Written as a negated comparison so that NaN is turned away too, along with zero and subnormal
  // values. Every return of false happens before out is touched, so the caller can start over in
  // the same buffer.
  if (!(std::fabs(value) >= std::numeric_limits<double>::min())) return false;
  char buf[40];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (res.ec != std::errc()) return false;
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  const auto e = text.find('e');
  char digits[24];
  std::size_t n = 0;
  for (; i < e; ++i)
    if (text[i] != '.') digits[n++] = text[i];
  int exponent = 0;
  // from_chars does not accept a leading "+", so it is stepped over; a "-" is left for it to read.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  if (n > 15) {
    // With 17 digits a 16th digit 5 is no problem: the shortest form has no trailing zero, so the
    // 17th digit puts the value above the half.
    if (n == 16 && digits[15] == '5') return false;
    const bool up = digits[15] >= '5';
    n = 15;
    // Carries the rounding through trailing nines. If all 15 are nines, the number becomes 1 with
    // the next higher exponent: 0.9999999999999999 ends as "1".
    if (up) {
      std::size_t k = n;
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        digits[0] = '1';
        n = 1;
        ++exponent;
      } else {
        ++digits[k - 1];
      }
    }
    while (n > 1 && digits[n - 1] == '0') --n;
  }
  std::size_t o = 0;
  if (negative) out[o++] = '-';
  // The same limits as %.15g: 0.0001 is written out, 0.00001 becomes "1E-5", and 1e15 becomes
  // "1E15". The exponent gets neither "+" nor leading zeros.
  if (exponent < -4 || exponent >= 15) {
    out[o++] = digits[0];
    if (n > 1) {
      out[o++] = '.';
      for (std::size_t k = 1; k < n; ++k) out[o++] = digits[k];
    }
    out[o++] = 'E';
    if (exponent < 0) out[o++] = '-';
    const auto r = std::to_chars(out + o, out + o + 8, exponent < 0 ? -exponent : exponent);
    o = static_cast<std::size_t>(r.ptr - out);
  } else if (exponent < 0) {
    out[o++] = '0';
    out[o++] = '.';
    for (int k = 0; k < -exponent - 1; ++k) out[o++] = '0';
    for (std::size_t k = 0; k < n; ++k) out[o++] = digits[k];
  } else {
    // Digits missing before the point are filled with zeros: digits "12" with exponent 3 give
    // "1200", while "12345" gives "1234.5".
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    for (std::size_t k = 0; k < whole; ++k) out[o++] = k < n ? digits[k] : '0';
    if (n > whole) {
      out[o++] = '.';
      for (std::size_t k = whole; k < n; ++k) out[o++] = digits[k];
    }
  }
  length = o;
  return true;
}

}  // namespace

// Writes to out without a bounds check or a closing NUL and returns the length. The longest result
// takes 22 bytes, a sign, 15 digits with a point and an exponent such as "E-308".
std::size_t FloatToText(double value, char* out) {
  std::size_t o = 0;
  const auto put = [&](std::string_view s) {
    std::char_traits<char>::copy(out + o, s.data(), s.size());
    return o += s.size();
  };
  if (std::isnan(value)) return put("NAN");
  if (std::isinf(value)) return put(value > 0 ? "INF" : "-INF");
  // Negative zero compares equal as well and therefore loses its sign.
  if (value == 0.0) return put("0");
  std::size_t length = 0;
  if (FastFloatText(value, out, length)) return length;
  // The slow path rounds from the exact value and then brings the exponent into the form of the
  // fast path: "1e-05" becomes "1E-5". Both paths must agree, or equal rules would give different
  // texts.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = text.find('e');
  if (e == std::string_view::npos) return put(text);
  put(text.substr(0, e));
  out[o++] = 'E';
  std::string_view exp = text.substr(e + 1);
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    if (exp[0] == '-') out[o++] = '-';
    exp.remove_prefix(1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.remove_prefix(1);
  return put(exp);
}

std::string FloatToText(double value) {
  char buf[kFloatTextSize];
  return std::string(buf, FloatToText(value, buf));
}

// Gives the same text as ToText, but formats a real in a stack buffer and hands over a text value
// directly, without an intermediate string.
void AssignText(std::string& out, const TOCDValue& v) {
  if (v.IsDecimal()) {
    char buf[kFloatTextSize];
    TOCDValue::AssignInPlace(out, std::string_view(buf, FloatToText(v.DecimalValue(), buf)));
  } else if (v.IsText()) {
    TOCDValue::AssignInPlace(out, v.TextValue());
  } else {
    out = ToText(v);
  }
}

// Accepts a number only if it fills the whole text apart from outer spaces, so "1,5" and "5 mm"
// fail. Out-of-range numbers fail too. On failure value is left unchanged.
bool TryTextToFloat(std::string_view text, double& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The sign has been taken off by hand because from_chars rejects "+". Requiring a digit or point
  // here keeps out a second sign as well as "inf" and "nan", which from_chars would accept.
  if (text.empty() || !(text[0] == '.' || (text[0] >= '0' && text[0] <= '9'))) return false;
  double parsed = 0.0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
  value = negative ? -parsed : parsed;
  return true;
}

std::string ToText(const TOCDValue& v) {
  switch (v.Kind()) {
    case TOCDValueKind::Empty: return {};
    case TOCDValueKind::Decimal: return FloatToText(v.DecimalValue());
    case TOCDValueKind::Boolean: return v.BoolValue() ? "True" : "False";
    case TOCDValueKind::Text: return v.TextValue();
    case TOCDValueKind::Set: return std::to_string(v.SetMask());
    default: return std::to_string(v.IntValue());
  }
}

double ToReal(const TOCDValue& v) {
  if (v.IsDecimal()) return v.DecimalValue();
  if (v.IsIntegerKind() || v.IsBoolean()) return static_cast<double>(v.IntValue());
  if (v.IsEmpty()) return 0.0;
  if (v.IsText()) {
    double d = 0.0;
    if (TryTextToFloat(v.TextValue(), d)) return d;
  }
  ThrowCannotConvert(v, "Double");
}

std::int32_t ToInt(const TOCDValue& v) {
  std::int64_t i = 0;
  if (v.IsIntegerKind() || v.IsBoolean()) {
    i = v.IntValue();
  } else if (v.IsEmpty()) {
    return 0;
  } else {
    double d = 0.0;
    if (v.IsDecimal()) d = v.DecimalValue();
    else if (!v.IsText() || !TryTextToFloat(v.TextValue(), d)) ThrowCannotConvert(v, "Integer");
    // Checked before the cast, which would be undefined for values outside the range; NaN fails
    // the comparison as well. 2147483647.5 still passes here, rounds to 2147483648 and is caught
    // by the last check.
    if (!(d >= -2147483648.5 && d <= 2147483647.5)) ThrowIntOverflow();
    // So 2.5 gives 2 and 3.5 gives 4.
    d = std::nearbyint(d);  // the default rounding mode: halves to even
    i = static_cast<std::int64_t>(d);
  }
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) ThrowIntOverflow();
  return static_cast<std::int32_t>(i);
}

bool ToTruth(const TOCDValue& v) {
  if (IsNothing(v)) return false;
  if (v.IsIntegerKind() || v.IsBoolean()) return v.IntValue() != 0;
  if (v.IsDecimal()) return v.DecimalValue() != 0.0;
  // The words are tried before the number form. Any other text throws, including an empty one.
  const std::string& s = v.TextValue();
  if (SameText(s, "true")) return true;
  if (SameText(s, "false")) return false;
  double d = 0.0;
  if (TryTextToFloat(s, d)) return d != 0.0;
  ThrowCannotConvert(v, "Boolean");
}

namespace {

// Values whose text holds neither "." nor ",": integers, booleans, and a
// whole real below 1e15, written without "." or exponent.
bool StaysAsItIs(const TOCDValue& v) {
  if (IsNothing(v) || v.IsIntegerKind() || v.IsBoolean()) return true;
  return v.IsDecimal() && std::fabs(v.DecimalValue()) < 1e15 && v.DecimalValue() == std::trunc(v.DecimalValue());
}

}  // namespace

void NormalizeNumberInPlace(TOCDValue& v) {
  if (!StaysAsItIs(v)) v = NormalizeNumber(v);
}

// Rounds a real by way of its text, so 0.30000000000000004 becomes 0.3. Text turns into a real
// only if it contains a point or comma and parses: "1.50" becomes 1.5, while "12" and "1,5" stay
// text.
TOCDValue NormalizeNumber(const TOCDValue& v) {
  if (StaysAsItIs(v)) return v;
  // a real as its 15-digit text says, read without a string made for it
  char buf[kFloatTextSize];
  std::string other;
  std::string_view text;
  if (v.IsDecimal()) {
    text = std::string_view(buf, FloatToText(v.DecimalValue(), buf));
  } else if (v.IsText()) {
    text = v.TextValue();
  } else {
    other = ToText(v);
    text = other;
  }
  if (text.size() < 2 || text.find_first_of(".,") == std::string_view::npos) return v;
  double d = 0.0;
  if (TryTextToFloat(text, d)) return TOCDValue::Decimal(d);
  return v;
}

TOCDValue Add(const TOCDValue& l, const TOCDValue& r) {
  // Two texts are joined even if both look like numbers: "1" + "2" is "12", but "1" + 2 is the
  // real 3. Empty next to a text acts as an empty text; two Empty operands go on to Arithmetic and
  // stay Empty.
  if ((l.IsText() || l.IsEmpty()) && (r.IsText() || r.IsEmpty()) && !(l.IsEmpty() && r.IsEmpty()))
    return TOCDValue::Text(ToText(l) + ToText(r));
  return Arithmetic(
      l, r, [](std::int64_t a, std::int64_t b, std::int64_t* out) { return __builtin_add_overflow(a, b, out); },
      [](double a, double b) { return a + b; });
}

TOCDValue Subtract(const TOCDValue& l, const TOCDValue& r) {
  return Arithmetic(
      l, r, [](std::int64_t a, std::int64_t b, std::int64_t* out) { return __builtin_sub_overflow(a, b, out); },
      [](double a, double b) { return a - b; });
}

TOCDValue Multiply(const TOCDValue& l, const TOCDValue& r) {
  return Arithmetic(
      l, r, [](std::int64_t a, std::int64_t b, std::int64_t* out) { return __builtin_mul_overflow(a, b, out); },
      [](double a, double b) { return a * b; });
}

// The result is always a real, even for 6 / 2. Empty counts as 0 on either side, so an Empty
// divisor throws, and two Empty operands do not give Empty as in the other operations.
TOCDValue Divide(const TOCDValue& l, const TOCDValue& r) {
  const double a = ToReal(l);
  const double b = ToReal(r);
  if (b == 0.0) {
    if (a == 0.0 || std::isnan(a)) throw EInvalidOp("Ungültige Gleitkommaoperation");
    throw EZeroDivide("Gleitkommadivision durch Null");
  }
  return TOCDValue::Decimal(CheckReal(a / b));
}

TOCDValue Negate(const TOCDValue& v) {
  const TNumber n = ToNumber(v);
  if (n.isInt) {
    // The smallest 64-bit integer has no positive counterpart, so negating it would overflow.
    if (n.i == std::numeric_limits<std::int64_t>::min()) throw EOverflow("Variantenüberlauf");
    return OfInt64(-n.i);
  }
  return TOCDValue::Decimal(-n.d);
}

// Returns -1, 0 or 1. Empty sorts before everything else and equals itself. Two texts compare byte
// by byte with case, so "10" comes before "9"; if only one side is text it must be a number, and
// "10" is then greater than 9. A NaN operand gives 0 against any number.
int Compare(const TOCDValue& l, const TOCDValue& r) {
  const bool ln = IsNothing(l);
  const bool rn = IsNothing(r);
  if (ln || rn) return ln == rn ? 0 : (ln ? -1 : 1);
  if (l.IsText() && r.IsText()) {
    const int c = l.TextValue().compare(r.TextValue());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const TNumber a = ToNumber(l);
  const TNumber b = ToNumber(r);
  if (a.isInt && b.isInt) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
  const double x = AsDouble(a);
  const double y = AsDouble(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Ignores case. ASCII letters are folded in the loop, and the first non-ASCII byte sends both
// texts to UpperCaseText. Texts of different byte length are unequal from the start, even if their
// upper-case forms would match.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool ascii = true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if ((static_cast<unsigned char>(x) | static_cast<unsigned char>(y)) >= 0x80) {
      ascii = false;
      break;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return ascii || UpperCaseText(a) == UpperCaseText(b);
}

std::size_t TextLength(std::string_view text) { return Utf16Length(text); }

}  // namespace kelmoria::configurator::ofml
