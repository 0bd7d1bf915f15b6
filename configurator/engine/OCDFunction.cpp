/*
 * Supplies the built-in functions that relation code can call, plus two comparison helpers for the
 * evaluator. RegisterSystemFunctions enters each function with its name and parameter count, and
 * the evaluator later calls it with a result slot and the arguments it has read. The functions
 * convert their arguments themselves and report a bad number by throwing EOCDValueError, which the
 * evaluator turns into a type mismatch with a position. CompareWildString and CompareDouble work
 * on plain values and keep no state.
 */
#include "OCDFunction.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "OCDInterpreter.h"

namespace kelmoria::configurator {

using namespace ocd;

namespace {

[[noreturn]] void ValueError(const char* what) { throw EOCDValueError(what); }

TOCDValue CheckedDecimal(double v) {
  if (!std::isfinite(v)) ValueError("Invalid floating point operation");
  return TOCDValue::Decimal(v);
}

TOCDValue IntegerResult(double v) {
  // The test is written as a negation so that NaN fails it too, since comparing NaN yields false.
  // It must come before the cast, because casting a double outside the 32-bit range is undefined
  // in C++.
  if (!(v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())) {
    ValueError("Invalid floating point operation");
  }
  return TOCDValue::Integer(static_cast<std::int32_t>(v));
}

bool ParseInteger(std::string_view text, std::int32_t& out) {
  std::size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  // Blanks may lead but not trail, and the number must use up the rest: " +12" gives 12, while "12
  // " and "12a" fail. A number beyond 32 bits fails as well.
  text.remove_prefix(b);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

enum class TTrim { Both, Left, Right };

// The cast to unsigned char matters for UTF-8 text: bytes from 0x80 up can be negative as plain
// char and would then count as blanks. Control characters are trimmed along with spaces.
std::string TrimText(const std::string& s, TTrim how) {
  std::size_t b = 0, e = s.size();
  if (how != TTrim::Right) {
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  }
  if (how != TTrim::Left) {
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  }
  return s.substr(b, e - b);
}

void FnPow(TOCDValue& r, const TInterpreterArgs& a) { r = CheckedDecimal(std::pow(a.Arg(0).ToDouble(), a.Arg(1).ToDouble())); }

void FnSqrt(TOCDValue& r, const TInterpreterArgs& a) {
  const double x = a.Arg(0).ToDouble();
  if (x < 0) ValueError("Invalid floating point operation");
  r = TOCDValue::Decimal(std::sqrt(x));
}

void FnFabs(TOCDValue& r, const TInterpreterArgs& a) {
  const TOCDValue& x = a.Arg(0);
  // The smallest 32-bit integer has no positive counterpart, so it takes the decimal branch and
  // gives 2147483648.
  if (x.Kind() == TOCDValueKind::Integer && x.IntValue() != std::numeric_limits<std::int32_t>::min()) {
    r = TOCDValue::Integer(x.IntValue() < 0 ? -x.IntValue() : x.IntValue());
  } else {
    r = TOCDValue::Decimal(std::fabs(x.ToDouble()));
  }
}

void FnCeil(TOCDValue& r, const TInterpreterArgs& a) { r = IntegerResult(std::ceil(a.Arg(0).ToDouble())); }
void FnFloor(TOCDValue& r, const TInterpreterArgs& a) { r = IntegerResult(std::floor(a.Arg(0).ToDouble())); }
void FnTrunc(TOCDValue& r, const TInterpreterArgs& a) { r = IntegerResult(std::trunc(a.Arg(0).ToDouble())); }

void FnSign(TOCDValue& r, const TInterpreterArgs& a) {
  const std::int32_t x = a.Arg(0).ToInt32();
  r = TOCDValue::SmallInt(x < 0 ? -1 : (x > 0 ? 1 : 0));
}

void FnFrac(TOCDValue& r, const TInterpreterArgs& a) {
  const double x = a.Arg(0).ToDouble();
  // The fraction keeps the sign of the number: -2.5 gives -0.5.
  r = TOCDValue::Decimal(x - std::trunc(x));
}

void FnSqr(TOCDValue& r, const TInterpreterArgs& a) {
  const double x = a.Arg(0).ToDouble();
  r = CheckedDecimal(x * x);
}

void FnString(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(a.Arg(0).ToText()); }

void FnInt(TOCDValue& r, const TInterpreterArgs& a) {
  std::int32_t v = 0;
  // The second argument is the fallback for text that is not a whole number: int('12', 0) is 12
  // and int('12a', 7) is 7.
  if (ParseInteger(a.Arg(0).ToText(), v)) {
    r = TOCDValue::Integer(v);
  } else {
    r = TOCDValue::Integer(a.Arg(1).ToInt32());
  }
}

void FnSize(TOCDValue& r, const TInterpreterArgs& a) {
  r = TOCDValue::Integer(static_cast<std::int32_t>(Utf16Length(a.Arg(0).ToText())));
}

void FnToUpper(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(UpperCaseText(a.Arg(0).ToText())); }
void FnToLower(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(LowerCaseText(a.Arg(0).ToText())); }
void FnTrim(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(TrimText(a.Arg(0).ToText(), TTrim::Both)); }
void FnLTrim(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(TrimText(a.Arg(0).ToText(), TTrim::Left)); }
void FnRTrim(TOCDValue& r, const TInterpreterArgs& a) { r = TOCDValue::Text(TrimText(a.Arg(0).ToText(), TTrim::Right)); }

void FnFloat(TOCDValue& r, const TInterpreterArgs& a) {
  const TOCDValue& s = a.Arg(0);
  if (!s.IsText()) {
    r = TOCDValue::Decimal(s.ToDouble());
    return;
  }
  double d = 0;
  r = TOCDValue::Decimal(ParseDecimal(s.TextValue(), '.', d) ? d : a.Arg(1).ToDouble());
}

// Pattern against text, code unit by code unit, with one back-tracking
// point (the last `*`): the same answer as a search over all points.
bool WildMatch(std::u16string_view p, std::u16string_view t) {
  // Pattern "a*bc" against "abxbc": the star is noted at text place 1, "b" fits, "c" fails against
  // "x". The match then restarts behind the star at places 2 and 3, and from 3 "bc" fits to the
  // end.
  std::size_t pi = 0, ti = 0;
  std::size_t starP = std::u16string_view::npos, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi] == u'*') {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
      ++pi, ++ti;
    } else if (starP != std::u16string_view::npos) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

void RegisterSystemFunctions(TInterpreterExpression& interpreter) {
  struct TEntry {
    const char* name;
    int params;
    TInterpreterFunc func;
  };
  static constexpr TEntry kFunctions[] = {
      {"pow", 2, FnPow},       {"sqrt", 1, FnSqrt},       {"fabs", 1, FnFabs},       {"ceil", 1, FnCeil},
      {"floor", 1, FnFloor},   {"sign", 1, FnSign},       {"trunc", 1, FnTrunc},     {"frac", 1, FnFrac},
      {"sqr", 1, FnSqr},       {"string", 1, FnString},   {"int", 2, FnInt},         {"size", 1, FnSize},
      {"toupper", 1, FnToUpper}, {"tolower", 1, FnToLower}, {"trim", 1, FnTrim},     {"ltrim", 1, FnLTrim},
      {"rtrim", 1, FnRTrim},   {"float", 2, FnFloat},
  };
  for (const TEntry& e : kFunctions) {
    // The parameter types are all 0, one per parameter. A built-in asking for an argument the call
    // left out gets the empty value from Arg.
    interpreter.AddFunction("System", e.name, e.func, e.params, std::vector<std::int16_t>(static_cast<std::size_t>(e.params), 0), 0);
  }
}

bool CompareWildString(std::string_view pattern, std::string_view text) {
  const std::u16string p = ToUtf16(pattern);
  const std::u16string t = ToUtf16(text);
  // The search keeps one point per `*` it has passed; it reaches the ninth
  // `*` exactly when the pattern before it matches a start of the text.
  std::size_t stars = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] == u'*' && ++stars == 9) {
      // The part before the ninth star is tested with a star appended, meaning "matches some start
      // of the text". If it does not, the whole pattern cannot match either, so false is the full
      // answer.
      std::u16string head = p.substr(0, i);
      head += u'*';
      if (WildMatch(head, t)) {
        throw std::runtime_error("CompareWildString(" + std::string(pattern) + ", " + std::string(text) +
                                 ")\r\ntoo many levels of '*'");
      }
      return false;
    }
  }
  return WildMatch(p, t);
}

int CompareDouble(double a, double b) {
  // The tolerance is absolute, not relative: 0.1 + 0.2 and 0.3 differ by about 5.6e-17 and count
  // as equal.
  if (std::fabs(a - b) <= 1e-12) return 0;
  return a < b ? -1 : 1;
}

}  // namespace kelmoria::configurator
