#pragma once
// Value rules of the OFML expression language: the conversions and
// operators of the platform variant as OFML expressions see them. Numbers
// are read and written with "." whatever the process locale.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "OCDValue.h"

namespace kelmoria::configurator {

// A floating-point operation without a result (square root of -1, 0/0).
class EInvalidOp : public std::domain_error {
 public:
  using std::domain_error::domain_error;
};

namespace ofml {

// General format: at most 15 significant digits, "." as decimal mark,
// exponent as "E-5" / "E20".
std::string FloatToText(double value);
// The same into a buffer of kFloatTextSize characters; returns the length.
constexpr std::size_t kFloatTextSize = 40;
std::size_t FloatToText(double value, char* out);


// The whole text (blanks around allowed) as a number with "." decimals and
// an optional exponent; no thousands marks, no "inf" or "nan".
bool TryTextToFloat(std::string_view text, double& value);

// Text form: integers in decimal, reals in general format, booleans as
// "True"/"False", empty as the empty text.
std::string ToText(const TOCDValue& v);
// ToText into a string whose buffer is kept.
void AssignText(std::string& out, const TOCDValue& v);

// As a real: empty is 0; a text must be a number (EConvertError).
double ToReal(const TOCDValue& v);
// As a 32-bit integer: reals rounded half to even; EOverflow outside the
// range, EConvertError for a text that is no number.
std::int32_t ToInt(const TOCDValue& v);
// As a truth value: numbers are true when not 0; texts "True"/"False" (any
// case) or numbers; empty is false; other texts EConvertError.
bool ToTruth(const TOCDValue& v);

// A boolean becomes the integer 1 or 0; other values stay as they are.
inline TOCDValue StackValue(TOCDValue v) {
  if (v.IsBoolean()) return TOCDValue::Integer(v.BoolValue() ? 1 : 0);
  return v;
}

// A value whose text contains "," or ".", has at least two characters and
// parses completely with "." becomes that real; anything else is returned
// unchanged.
TOCDValue NormalizeNumber(const TOCDValue& v);
// The same on the value itself, which is left alone when it stays.
void NormalizeNumberInPlace(TOCDValue& v);

// Variant arithmetic: integer op integer stays integer (EOverflow beyond 64
// bits; results beyond 32 bits go on as reals), otherwise reals; text with
// a number converts the text; text + text concatenates.
TOCDValue Add(const TOCDValue& l, const TOCDValue& r);
TOCDValue Subtract(const TOCDValue& l, const TOCDValue& r);
TOCDValue Multiply(const TOCDValue& l, const TOCDValue& r);
// Always real division; EZeroDivide for x/0, EInvalidOp for 0/0.
TOCDValue Divide(const TOCDValue& l, const TOCDValue& r);
TOCDValue Negate(const TOCDValue& v);

// -1, 0 or 1 by the variant rules: empty below everything else,
// texts by their bytes, a text against a number as a number.
int Compare(const TOCDValue& l, const TOCDValue& r);

// Equal length and equal ignoring case.
bool SameText(std::string_view a, std::string_view b);

// Characters counted as UTF-16 units, as the catalogue texts count them.
std::size_t TextLength(std::string_view text);

}  // namespace ofml
}  // namespace kelmoria::configurator
