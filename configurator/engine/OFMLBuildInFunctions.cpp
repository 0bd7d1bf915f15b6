/*
 * Implements the built-in functions and constants, and the list that finds them by name.
 * MakeStandard registers each with a general form over values, and many also with a real form over
 * plain doubles. The real form returns false where it has no finite result; the caller then runs
 * the general form, which raises the error through Checked or a test of its own. Both forms take
 * their operands in reverse, the last pushed in slot 0. Each change of a list gives it a new
 * stamp, by which the evaluator knows whether its earlier lookups still hold.
 */
#include "OFMLBuildInFunctions.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>

#include "DelphiTypes.h"
#include "OCDParser.h"
#include "OFMLValues.h"

namespace kelmoria::configurator {

using namespace ofml;

namespace {

// A finite argument that gives no finite result is the platform's
// floating-point error.
double Checked(double result, bool poleIsZeroDivide = false) {
  // NaN marks an argument outside the domain, such as the square root of -1.
  if (std::isnan(result)) throw EInvalidOp("Ungültige Gleitkommaoperation");
  if (std::isinf(result)) {
    // An infinity is a division by zero where the caller asks for it, as for the logarithm of 0,
    // and otherwise an overflow, as for exp of 1000.
    if (poleIsZeroDivide) throw EZeroDivide("Gleitkommadivision durch Null");
    throw EOverflow("Gleitkommaüberlauf");
  }
  return result;
}

TOCDValue WholeNumber(double d) {
  // Casting a double outside the 64-bit range is undefined, so it is tested first; the negated
  // form also stops NaN.
  if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) throw EOverflow("Gleitkommaüberlauf");
  const auto i = static_cast<std::int64_t>(d);
  // Whole results beyond 32 bits become reals: floor of 3000000000.5 gives Decimal 3000000000.
  if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max())
    return TOCDValue::Integer(static_cast<int>(i));
  return TOCDValue::Decimal(static_cast<double>(i));
}

template <double (*F)(double)>
void Unary(TOCDValue& result, const TOFMLArgs& a) {
  result = TOCDValue::Decimal(Checked(F(ToReal(a[0]))));
}

// The real forms: a result that is no finite real is left to the function
// itself, which raises its error.
bool Finite(double x, double& result) {
  // result is written even when it is not finite, so callers must go by the return value.
  result = x;
  return std::isfinite(x);
}

// Takes the same F as Unary, so a text gives the same number whichever form runs.
template <double (*F)(double)>
bool UnaryReal(const double* a, double& r) {
  return Finite(F(a[0]), r);
}

// The std functions are overloaded; these wrappers each name one double version that can serve as
// a template argument.
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Cos(double x) { return std::cos(x); }
double Cosh(double x) { return std::cosh(x); }
double Exp(double x) { return std::exp(x); }
double Fabs(double x) { return std::fabs(x); }
double Sin(double x) { return std::sin(x); }
double Sinh(double x) { return std::sinh(x); }
double Tan(double x) { return std::tan(x); }
double Tanh(double x) { return std::tanh(x); }
double Sqrt(double x) { return std::sqrt(x); }

void FnNeg(TOCDValue& r, const TOFMLArgs& a) { r = Negate(a[0]); }
void FnLog(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Decimal(Checked(std::log(ToReal(a[0])), true)); }
void FnLog10(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Decimal(Checked(std::log10(ToReal(a[0])), true)); }
void FnCeil(TOCDValue& r, const TOFMLArgs& a) { r = WholeNumber(std::ceil(ToReal(a[0]))); }
void FnFloor(TOCDValue& r, const TOFMLArgs& a) { r = WholeNumber(std::floor(ToReal(a[0]))); }

// Operands a b: a is slot 1, b slot 0.
void FnAtan2(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Decimal(Checked(std::atan2(ToReal(a[1]), ToReal(a[0])))); }
// The base was pushed first: operands 2 and 3 give pow(2, 3) = 8.
void FnPow(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Decimal(Checked(std::pow(ToReal(a[1]), ToReal(a[0])), true)); }
void FnFmod(TOCDValue& r, const TOFMLArgs& a) {
  const double x = ToReal(a[1]);
  const double y = ToReal(a[0]);
  // std::fmod gives NaN for a zero divisor, which Checked would report as an invalid operation, so
  // zero is caught beforehand.
  if (y == 0.0) throw EZeroDivide("Gleitkommadivision durch Null");
  r = TOCDValue::Decimal(Checked(std::fmod(x, y)));  // the sign follows x
}

void FnSize(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Integer(static_cast<int>(TextLength(ToText(a[0])))); }

// The operands are text, start and length, with the start counted from 0 in UTF-16 units:
// "abcdef", 2, 3 gives "cde".
void FnSubstr(TOCDValue& r, const TOFMLArgs& a) {
  const std::string s = ToText(a[2]);
  std::int64_t start = ToInt(a[1]);
  const std::int64_t length = ToInt(a[0]);
  // A negative start moves to 0 without shortening the length: "abcdef", -1, 3 gives "abc".
  if (start < 0) start = 0;
  if (length <= 0) {
    r = TOCDValue::Text({});
    return;
  }
  const std::u16string wide = ToUtf16(s);
  // A start behind the text gives an empty text; substr would throw for one past the end.
  if (start >= static_cast<std::int64_t>(wide.size())) {
    r = TOCDValue::Text({});
    return;
  }
  // substr clips a length that runs past the end: "abc", 1, 10 gives "bc".
  r = TOCDValue::Text(FromUtf16(std::u16string_view(wide).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length))));
}

void FnString(TOCDValue& r, const TOFMLArgs& a) {
  const TOCDValue& x = a[0];
  // Booleans are written below as "1" and "0", not as the "True" and "False" of TOCDValue::ToText.
  if (x.IsDecimal()) r = TOCDValue::Text(FloatToText(x.DecimalValue()));
  else if (x.IsIntegerKind() || x.IsBoolean()) r = TOCDValue::Text(std::to_string(x.IntValue()));
  else r = TOCDValue::Text(ToText(x));
}

void FnFloat(TOCDValue& r, const TOFMLArgs& a) {
  const TOCDValue x = NormalizeNumber(a[0]);
  if (x.IsDecimal() || x.IsIntegerKind() || x.IsBoolean()) {
    r = TOCDValue::Decimal(ToReal(x));
    return;
  }
  double d = 0.0;
  // What is still no number after NormalizeNumber, and no text that converts, gives 0.0 instead of
  // an error.
  if (!x.IsText() || !TryTextToFloat(x.TextValue(), d)) d = 0.0;
  r = TOCDValue::Decimal(d);
}

void FnFind(TOCDValue& r, const TOFMLArgs& a) {
  const std::string s = ToText(a[1]);
  const std::string t = ToText(a[0]);
  // std::string::find would report an empty search text at 0; here it counts as not found and
  // gives -1.
  const auto pos = t.empty() ? std::string::npos : s.find(t);
  // find returns a byte offset; TextLength of the part before the match turns it into the measure
  // that FnSize uses.
  r = TOCDValue::Integer(pos == std::string::npos ? -1 : static_cast<int>(TextLength(std::string_view(s).substr(0, pos))));
}

void FnInt(TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Integer(static_cast<int>(ToInt(a[0]))); }

// These serve the real forms only, which need not tell a pole from a domain error: on false, FnLog
// or FnLog10 runs and chooses the exception.
double Log(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
bool Atan2Real(const double* a, double& r) { return Finite(std::atan2(a[1], a[0]), r); }
bool PowReal(const double* a, double& r) { return Finite(std::pow(a[1], a[0]), r); }
// The zero test comes first, so r stays unwritten for a zero divisor.
bool FmodReal(const double* a, double& r) { return a[0] != 0.0 && Finite(std::fmod(a[1], a[0]), r); }

template <const double* C>
void Constant(TOCDValue& r, const TOFMLArgs&) {
  r = TOCDValue::Decimal(*C);
}

// With no operands to wait for, the evaluator can turn a constant into a plain number when it
// compiles a text.
template <const double* C>
bool ConstantReal(const double*, double& r) {
  r = *C;
  return true;
}

constexpr double kPi = std::numbers::pi;
constexpr double k1Pi = std::numbers::inv_pi;
// This is 2/π, about 0.6366, registered as m_2_pi; kTwoPi is 2π, about 6.2832, registered as
// m_2pi.
constexpr double k2Pi = 2.0 * std::numbers::inv_pi;
constexpr double k2SqrtPi = 2.0 * std::numbers::inv_sqrtpi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPi2 = std::numbers::pi / 2.0;
constexpr double kPi4 = std::numbers::pi / 4.0;
constexpr double kSqrt1_2 = std::numbers::sqrt2 / 2.0;
constexpr double kSqrt2 = std::numbers::sqrt2;

// The count given to Add must cover the slots the function reads: the evaluator pops exactly that
// many operands, and higher slots may still hold values of an earlier call.
TBuildInFunctionList MakeStandard() {
  TBuildInFunctionList list;
  list.Add("neg", FnNeg, 1);
  list.Add("acos", Unary<Acos>, 1, UnaryReal<Acos>);
  list.Add("asin", Unary<Asin>, 1, UnaryReal<Asin>);
  list.Add("atan", Unary<Atan>, 1, UnaryReal<Atan>);
  list.Add("atan2", FnAtan2, 2, Atan2Real);
  // ceil and floor have no real form, since WholeNumber gives an Integer whenever the result fits
  // 32 bits.
  list.Add("ceil", FnCeil, 1);
  list.Add("cos", Unary<Cos>, 1, UnaryReal<Cos>);
  list.Add("cosh", Unary<Cosh>, 1, UnaryReal<Cosh>);
  list.Add("exp", Unary<Exp>, 1, UnaryReal<Exp>);
  list.Add("fabs", Unary<Fabs>, 1, UnaryReal<Fabs>);
  list.Add("floor", FnFloor, 1);
  list.Add("fmod", FnFmod, 2, FmodReal);
  list.Add("log", FnLog, 1, UnaryReal<Log>);
  list.Add("log10", FnLog10, 1, UnaryReal<Log10>);
  list.Add("pow", FnPow, 2, PowReal);
  list.Add("sin", Unary<Sin>, 1, UnaryReal<Sin>);
  list.Add("sinh", Unary<Sinh>, 1, UnaryReal<Sinh>);
  list.Add("tan", Unary<Tan>, 1, UnaryReal<Tan>);
  list.Add("tanh", Unary<Tanh>, 1, UnaryReal<Tanh>);
  list.Add("sqrt", Unary<Sqrt>, 1, UnaryReal<Sqrt>);
  list.Add("size", FnSize, 1);
  list.Add("substr", FnSubstr, 3);
  list.Add("string", FnString, 1);
  list.Add("float", FnFloat, 1);
  list.Add("find", FnFind, 2);
  list.Add("int", FnInt, 1);
  list.Add("m_pi", Constant<&kPi>, 0, ConstantReal<&kPi>);
  list.Add("m_1_pi", Constant<&k1Pi>, 0, ConstantReal<&k1Pi>);
  list.Add("m_2_pi", Constant<&k2Pi>, 0, ConstantReal<&k2Pi>);
  list.Add("m_2_sqrtpi", Constant<&k2SqrtPi>, 0, ConstantReal<&k2SqrtPi>);
  list.Add("m_2pi", Constant<&kTwoPi>, 0, ConstantReal<&kTwoPi>);
  list.Add("m_pi_2", Constant<&kPi2>, 0, ConstantReal<&kPi2>);
  list.Add("m_pi_4", Constant<&kPi4>, 0, ConstantReal<&kPi4>);
  list.Add("m_sqrt1_2", Constant<&kSqrt1_2>, 0, ConstantReal<&kSqrt1_2>);
  list.Add("m_sqrt2", Constant<&kSqrt2>, 0, ConstantReal<&kSqrt2>);
  return list;
}

}  // namespace

void TBuildInFunctionList::Add(std::string name, TBuildInFunc func, std::int16_t paramCount, TBuildInReal real) {
  // Inserting at the front moves the other entries, so pointers from FindFunc and remembered
  // indexes no longer hold.
  m_items.insert(m_items.begin(), TBuildInFunction{std::move(name), func, paramCount, real});
  // Evaluators keep indexes into the list beside its stamp; without a new stamp they would go on
  // to call the wrong entry.
  m_stamp = NewStamp();
}

std::uint64_t TBuildInFunctionList::NewStamp() {
  // One counter serves all lists, so two lists filled separately never share a stamp. It starts at
  // 1, which leaves 0 for a token block whose names have not been looked up.
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough: the numbers must only be unique and publish no other data.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Returns null for an unknown name; the pointer holds until the next Add or Clear.
const TBuildInFunction* TBuildInFunctionList::FindFunc(std::string_view name) const {
  for (const auto& f : m_items)
    if (f.FuncName.size() == name.size() && SameText(f.FuncName, name)) return &f;
  return nullptr;
}

const TBuildInFunctionList& TBuildInFunctionList::Standard() {
  // Built on the first call, and only once even when several threads arrive together.
  static const TBuildInFunctionList list = MakeStandard();
  return list;
}

}  // namespace kelmoria::configurator
