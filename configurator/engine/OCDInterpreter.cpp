/*
 * Evaluates relation code and carries out its statements, asking a host object for property values
 * and reporting results back to it. A run resets the state in m_run, reads tokens through the
 * parser, and gets each expression's value from Expression, which prefers a compiled stack program
 * and otherwise reads the text with Evaluate. Both ways must give the same values, errors and
 * scanner position, so their grammar and steps mirror each other. TInterpreterFunction adds the
 * statement loop on top. Names resolve to built-ins, then to the run's variables, then to the
 * host, whose answers are kept as variables. Host callbacks may start nested runs, so the outer
 * run's state is put aside and restored around them.
 */
#include "OCDInterpreter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "AsciiCase.h"
#include "OCDFunction.h"

namespace kelmoria::configurator {

using namespace ocd;

namespace {

// Names of lists and variables compare without regard to case.
bool SameName(std::string_view a, std::string_view b) {
  // Most names are plain ASCII and are settled byte by byte. The first byte of 0x80 or above on
  // either side hands the question to a comparison of the upper-cased texts, since ASCII folding
  // cannot decide it.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char x = a[i], y = b[i];
    if (((x | y) & 0x80) != 0) return UpperCaseText(a) == UpperCaseText(b);
    if (LowerAscii(x) != LowerAscii(y)) return false;
  }
  if (a.size() == b.size()) return true;
  // Unequal lengths mean different names if what is left over is ASCII. Otherwise the upper-cased
  // forms decide, because a letter and its upper case can take a different number of bytes in
  // UTF-8.
  const std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  if (std::none_of(rest.begin(), rest.end(), [](char c) { return (c & 0x80) != 0; })) return false;
  return UpperCaseText(a) == UpperCaseText(b);
}

[[noreturn]] void ValueError(const char* what) { throw EOCDValueError(what); }

TOCDValue FromInt64(std::int64_t v) {
  // Results that leave the 32-bit range go on as decimals instead of wrapping: 2147483647 + 1
  // becomes the decimal 2147483648.
  if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max()) {
    return TOCDValue::Integer(static_cast<std::int32_t>(v));
  }
  return TOCDValue::Decimal(static_cast<double>(v));
}

TOCDValue CheckedDecimal(double v) {
  if (!std::isfinite(v)) ValueError("Invalid floating point operation");
  return TOCDValue::Decimal(v);
}

// Integers and booleans (true is -1) for integer arithmetic.
bool IntegerLike(const TOCDValue& v) { return v.IsIntegerKind() || v.IsBoolean() || v.IsEmpty(); }
std::int64_t IntegerOf(const TOCDValue& v) {
  if (v.IsBoolean()) return v.BoolValue() ? -1 : 0;
  return v.IntValue();
}

bool IsValueToken(TTokenTyp k) {
  // Two such tokens side by side have no operator between them, which Evaluate reports as
  // ecMissingOperator.
  return k == ttIdentifier || k == ttInteger || k == ttDecimal || k == ttText || k == ttTrue || k == ttFalse;
}

bool IsOperandEnd(TTokenTyp k) {
  // Plus, minus and concat combine two operands when they follow one of these tokens. Evaluate
  // uses this to tell them from a sign.
  return IsValueToken(k) || k == ttCloseParen || k == ttCloseBracket;
}

// Priority of a token that combines two operands; -1 for any other token.
int BinaryPriority(TTokenTyp k) {
  switch (k) {
    case ttIn:
    case ttMul:
    case ttDivide:
    case ttDiv:
    case ttPlus:
    case ttMinus:
    case ttEqual:
    case ttGreater:
    case ttLess:
    case ttNotEqual:
    case ttGreaterEqual:
    case ttLessEqual:
    case ttAnd:
    case ttOr:
    case ttConcat:
      // For ttConcat this is 0, as the priority table has no entry for it. The 0 differs from the
      // -1 of tokens that are no binary operators, and callers test for a negative result.
      return OperatorPriority(k);
    default:
      return -1;
  }
}

[[gnu::always_inline]] inline bool Mixes(const TOCDValue& l, const TOCDValue& r) {
  return (l.IsNumeric() && r.IsText()) || (l.IsText() && r.IsNumeric());
}

// For sides that Mixes: one a number, the other a text.
void ConvertMixed(TOCDValue& l, TOCDValue& r) {
  TOCDValue* text = &l;
  TOCDValue* number = &r;
  if (l.IsNumeric()) std::swap(text, number);
  double d = 0;
  // "3,5" against 3.5 turns into the decimal 3.5, because the comma is tried when the period
  // fails. "M8" against 8 reads as neither, so the number becomes the text "8". One of the two
  // sides is overwritten, so callers pass copies where the original is still needed.
  if (ParseDecimal(text->TextValue(), '.', d) || ParseDecimal(text->TextValue(), ',', d)) {
    *text = TOCDValue::Decimal(d);
  } else {
    *number = TOCDValue::Text(number->ToText());
  }
}

// Numbers and texts meet: the text becomes a decimal when it reads as one
// (with "." or with ","), else the number becomes text.
inline void ApplyConversionRule(TOCDValue& l, TOCDValue& r) {
  if (Mixes(l, r)) ConvertMixed(l, r);
}

int Sign(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

// General comparison: texts by code units, two decimals with the
// tolerance, everything else as numbers (empty is 0, or "" beside a text).
int CompareGeneral(const TOCDValue& l, const TOCDValue& r) {
  if (l.IsText() || r.IsText()) {
    // A text beside a boolean or a set does not end here; those pairs go on to the numeric
    // comparison at the bottom.
    if ((l.IsText() || l.IsEmpty()) && (r.IsText() || r.IsEmpty())) {
      const int c = l.TextValue().compare(r.TextValue());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
  // Only a pair of decimals gets the tolerance. An integer against a decimal is compared exactly,
  // here and in QuickOrder, and the two must stay in step.
  if (l.IsDecimal() && r.IsDecimal()) return CompareDouble(l.DecimalValue(), r.DecimalValue());
  if (IntegerLike(l) && IntegerLike(r) && !l.IsText() && !r.IsText()) {
    const std::int64_t a = IntegerOf(l), b = IntegerOf(r);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  if (l.IsSet() || r.IsSet()) {
    const double a = l.ToDouble(), b = r.ToDouble();
    return Sign(a - b);
  }
  const double a = l.ToDouble(), b = r.ToDouble();
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool RawDataCompare(const TOCDValue& l, const TOCDValue& r) {
  // The left side decides: a set, or a small integer such as sign() or a division by zero returns,
  // is compared by its integer value, without conversion.
  return (l.IsSet() || l.Kind() == TOCDValueKind::SmallInt) && (r.IsIntegerKind() || r.IsSet());
}

// The sides met most: two texts, two integers, or an integer and a decimal.
// None of them is converted or compared raw; they are ordered as
// CompareGeneral orders them, without its chain of tests.
[[gnu::always_inline]] inline bool QuickOrder(const TOCDValue& l, const TOCDValue& r, int& order) {
  using K = TOCDValueKind;
  const K a = l.Kind(), b = r.Kind();
  if (a == K::Text && b == K::Text) {
    const int c = l.TextValue().compare(r.TextValue());
    order = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return true;
  }
  if (a == K::Integer && b == K::Integer) {
    order = l.IntValue() < r.IntValue() ? -1 : (l.IntValue() > r.IntValue() ? 1 : 0);
    return true;
  }
  // The integer is widened to double, which holds every 32-bit integer exactly. No tolerance
  // applies, so 3 and 3.0000000000001 differ here although two such decimals would count as equal.
  if ((a == K::Decimal && b == K::Integer) || (a == K::Integer && b == K::Decimal)) {
    const double x = a == K::Decimal ? l.DecimalValue() : l.IntValue();
    const double y = b == K::Decimal ? r.DecimalValue() : r.IntValue();
    order = x < y ? -1 : (x > y ? 1 : 0);
    return true;
  }
  return false;
}

// Whether a comparison holds for sides in this order (-1, 0, 1).
inline bool OrderHolds(TTokenTyp op, int order) {
  switch (op) {
    case ttEqual: return order == 0;
    case ttNotEqual: return order != 0;
    case ttGreater: return order > 0;
    case ttLess: return order < 0;
    case ttGreaterEqual: return order >= 0;
    // The default stands for "<=", so callers must pass a comparison operator and nothing else.
    default: return order <= 0;
  }
}

TOCDValue Arithmetic(TTokenTyp op, const TOCDValue& l, const TOCDValue& r) {
  if (l.IsText() && r.IsText()) {
    if (op == ttPlus || op == ttConcat) return TOCDValue::Text(l.TextValue() + r.TextValue());
  }
  if (l.IsSet() || r.IsSet()) {
    // One factor is widened before multiplying, so the product is formed in 64 bits and cannot
    // overflow.
    if (op == ttMul) return FromInt64(static_cast<std::int64_t>(l.ToInt32()) * r.ToInt32());
  }
  if (op == ttPlus || op == ttConcat || op == ttMinus || op == ttMul) {
    // Sums, differences and products of two 32-bit values fit in 64 bits, and FromInt64 picks the
    // result's kind. Booleans take part as -1 and 0, so true + true is -2.
    if (IntegerLike(l) && IntegerLike(r) && !l.IsSet() && !r.IsSet()) {
      const std::int64_t a = IntegerOf(l), b = IntegerOf(r);
      return FromInt64(op == ttMinus ? a - b : (op == ttMul ? a * b : a + b));
    }
    const double a = l.ToDouble(), b = r.ToDouble();
    return CheckedDecimal(op == ttMinus ? a - b : (op == ttMul ? a * b : a + b));
  }
  if (op == ttDivide) {
    const double b = r.ToDouble();
    // "/" by zero yields the small integer 0, whereas "div" by zero raises an error further down.
    // Otherwise "/" gives a decimal: 7 / 2 is 3.5.
    if (b == 0) return TOCDValue::SmallInt(0);
    return CheckedDecimal(l.ToDouble() / b);
  }
  // div
  const std::int64_t a = l.ToInt32(), b = r.ToInt32();
  if (b == 0) ValueError("Division by zero");
  // Division in C++ cuts toward zero, so -7 div 2 is -3. The 64-bit form also covers the smallest
  // 32-bit integer div -1, whose result 2147483648 becomes a decimal.
  return FromInt64(a / b);
}

// Where ApplyConversionRule would change one of the sides.
bool IsTrue(const TOCDValue& v) { return v.IsBoolean() && v.BoolValue(); }
bool IsFalse(const TOCDValue& v) { return v.IsBoolean() && !v.BoolValue(); }

// l becomes `l op r`.
void Logical(TTokenTyp op, TOCDValue& l, const TOCDValue& r) {
  // Two truth values, with empty counting as one, are combined logically. Other kinds are combined
  // bit by bit as integers: 6 and 3 is 2, 6 or 3 is 7.
  if ((l.IsBoolean() || l.IsEmpty()) && (r.IsBoolean() || r.IsEmpty())) {
    const bool a = l.BoolValue(), b = r.BoolValue();
    l.AssignBoolean(op == ttAnd ? (a && b) : (a || b));
    return;
  }
  const std::int32_t a = l.ToInt32(), b = r.ToInt32();
  l = TOCDValue::Integer(op == ttAnd ? (a & b) : (a | b));
}

TOCDValue Negate(const TOCDValue& v) {
  switch (v.Kind()) {
    case TOCDValueKind::Empty: return TOCDValue::Integer(0);
    case TOCDValueKind::Integer:
    // Widened first, because the smallest 32-bit integer cannot be negated in 32 bits; FromInt64
    // then returns it as a decimal.
    case TOCDValueKind::SmallInt: return FromInt64(-static_cast<std::int64_t>(v.IntValue()));
    // True counts as -1 in arithmetic, so its negation is 1.
    case TOCDValueKind::Boolean: return TOCDValue::Integer(v.BoolValue() ? 1 : 0);
    case TOCDValueKind::Decimal: return TOCDValue::Decimal(-v.DecimalValue());
    case TOCDValueKind::Text: return TOCDValue::Decimal(-v.ToDouble());
    case TOCDValueKind::Set: break;
  }
  ValueError("Invalid variant operation");
}

TOCDValue LogicalNot(const TOCDValue& v) {
  if (v.IsBoolean()) return TOCDValue::Boolean(!v.BoolValue());
  // Empty counts as 0 here, and flipping the bits of 0 gives -1. A text other than "true" or
  // "false" is converted and flipped the same way as a number: not 5 is -6.
  if (v.IsEmpty()) return TOCDValue::Integer(-1);
  if (v.IsText()) {
    if (SameNameAscii(v.TextValue(), "true")) return TOCDValue::Boolean(false);
    if (SameNameAscii(v.TextValue(), "false")) return TOCDValue::Boolean(true);
  }
  return TOCDValue::Integer(~v.ToInt32());
}

}  // namespace

// --- arguments, variables, functions -------------------------------------

const TOCDValue& TInterpreterArgs::Arg(int i) const {
  // One shared empty value stands in for an argument that is not there, so the built-ins can ask
  // for an index without checking how many arguments the call had.
  static const TOCDValue empty;
  return (i >= 0 && i < Count && static_cast<std::size_t>(i) < Values.size()) ? Values[static_cast<std::size_t>(i)]
                                                                               : empty;
}

std::uint64_t TInterpreterVarList::NextEpoch() {
  // each thread counts in its own range, without a locked add per run
  static std::atomic<std::uint64_t> threads{0};
  thread_local std::uint64_t next = 0;  // constant-initialised: no guard on each call
  // The first thread counts from 1 << 40 and the second from 2 << 40, which leaves about 1.1e12
  // numbers before the ranges meet. Zero means "no range taken yet" and is not handed out.
  if (next == 0) next = (threads.fetch_add(1, std::memory_order_relaxed) + 1) << 40;
  return ++next;
}

TInterpreterVar* TInterpreterVarList::FindVarByName(std::string_view Identifer) {
  // Searched from the back, so of two variables with the same name the one added last is found.
  for (std::size_t i = m_count; i-- > 0;) {
    if (SameName(m_vars[i].Identifer, Identifer)) return &m_vars[i];
  }
  return nullptr;
}

bool TInterpreterVarList::GetValue(std::string_view Identifer, TOCDValue& Value) {
  if (TInterpreterVar* v = FindVar(Identifer)) {
    Value = v->Value;
    return true;
  }
  return false;
}

TInterpreterVar& TInterpreterVarList::SetValue(std::string_view Identifer, const TOCDValue& Value, bool bound) {
  TInterpreterVar* v = FindVar(Identifer);
  // A name not yet known is added first. Either way the value and the Bound mark are both
  // overwritten, so a later plain assignment turns a binding back into an ordinary variable.
  if (v == nullptr) v = &AddVar(Identifer, Value);
  v->Value = Value;
  v->Bound = bound;
  return *v;
}

TInterpreterVar& TInterpreterVarList::NewSlot(std::string_view Identifer) {
  // Places past m_count keep their storage from earlier use and are taken again here, so a new one
  // is appended only when none is left. The count is not raised in this method.
  if (m_count == m_vars.size()) m_vars.emplace_back();
  TInterpreterVar& v = m_vars[m_count];
  if (!SameBytes(v.Identifer, Identifer)) TOCDValue::AssignInPlace(v.Identifer, Identifer);
  return v;
}

void TInterpreterVarList::DeleteVar(std::string_view Identifer) {
  for (std::size_t i = m_count; i-- > 0;) {
    if (SameName(m_vars[i].Identifer, Identifer)) {
      // The rotation closes the gap with the order of the other variables kept, and moves the
      // removed place just behind the live ones, where NewSlot can reuse it. Later variables
      // change their index, so a new epoch is needed: GetSlotValue trusts a remembered index for
      // as long as the epoch is the same.
      std::rotate(m_vars.begin() + static_cast<std::ptrdiff_t>(i), m_vars.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                  m_vars.begin() + static_cast<std::ptrdiff_t>(m_count));
      --m_count;
      m_epoch = NextEpoch();
      return;
    }
  }
}

void TInterpreterIdentiferList::Add(TInterpreterMethod m) {
  std::string key;
  for (char c : m.Identifer) key += LowerAscii(c);
  // Notes which key lengths occur for a first letter, as one bit per length: "pow" sets bit 3,
  // value 8, in the entry for "p". Lengths above 31 would not fit the 32-bit mask and are left
  // out.
  if (!key.empty() && key.size() <= 31 && key[0] >= 'a' && key[0] <= 'z') m_lengths[key[0] - 'a'] |= 1u << key.size();
  m_keys.push_back(std::move(key));
  m_items.push_back(std::move(m));
}

void TInterpreterIdentiferList::Sort() {
  // Sorts a list of indexes and then moves methods and keys by it, so that m_items and m_keys stay
  // parallel. The stable sort leaves methods with the same name in the order they were added.
  std::vector<std::size_t> order(m_items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_keys[a] < m_keys[b]; });
  std::vector<TInterpreterMethod> items;
  std::vector<std::string> keys;
  for (std::size_t i : order) {
    items.push_back(std::move(m_items[i]));
    keys.push_back(std::move(m_keys[i]));
  }
  m_items = std::move(items);
  m_keys = std::move(keys);
}

const TInterpreterMethod* TInterpreterIdentiferList::Find(std::string_view Identifer) const {
  // Binary search over the lower-case keys, which needs Sort to have run after the last Add. Only
  // the asked name is folded on the way. When one name is the start of the other, the shorter one
  // comes first.
  std::size_t lo = 0, hi = m_keys.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const std::string& key = m_keys[mid];
    int c = 0;
    const std::size_t n = std::min(key.size(), Identifer.size());
    for (std::size_t i = 0; i < n && c == 0; ++i) {
      const char a = key[i], b = LowerAscii(Identifer[i]);
      c = a < b ? -1 : (a > b ? 1 : 0);
    }
    if (c == 0) c = key.size() < Identifer.size() ? -1 : (key.size() > Identifer.size() ? 1 : 0);
    if (c == 0) return &m_items[mid];
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

// --- evaluator --------------------------------------------------------------

TInterpreterExpression::TInterpreterExpression() {
  RegisterSystemFunctions(*this);
  m_functions.Sort();
}

void TInterpreterExpression::AddFunction(std::string UnitName, std::string Identifier, TInterpreterFunc GetFunc,
                                         int ParamCount, std::vector<std::int16_t> ParamTypes, std::int16_t ResTyp) {
  TInterpreterMethod m;
  m.UnitName = std::move(UnitName);
  m.Identifer = std::move(Identifier);
  m.Func = GetFunc;
  m.ParamCount = ParamCount;
  m.ParamTypes = std::move(ParamTypes);
  m.ResTyp = ResTyp;
  m_functions.Add(std::move(m));
  // Sorting moves the methods in memory, so pointers to them that name slots remember become
  // stale. Raising the stamp makes GetSlotValue look the function up again before it uses such a
  // pointer.
  m_functions.Sort();
  ++m_functionStamp;
}

void TInterpreterExpression::SetSource(std::string_view source) {
  // Must come before the parser gets the new text: a run in progress may belong to the old one,
  // and its source and position are saved from the parser.
  SaveForNestedRun();
  m_parser.SetSource(source);
}

void TInterpreterExpression::PutRunAside() {
  // The parser holds one text at a time, so the source and scanner position are stored with the
  // run's own state. The saved runs form a stack, and RestoreAfterNestedRun takes this one back by
  // its index.
  TRunState s = std::move(m_run);
  s.source = m_parser.Source();
  s.pos = m_parser.Pos();
  m_saved.push_back(std::move(s));
  m_savedCount = m_saved.size();
  m_run = TRunState{};
}

void TInterpreterExpression::RestoreAfterNestedRun(std::size_t mark) {
  TRunState& s = m_saved[mark];
  // The source goes back before the position, since the position counts within that text. Runs
  // saved above the mark are dropped with it.
  m_parser.SetSource(std::move(s.source));
  m_parser.SetPos(s.pos);
  s.source.clear();
  m_run = std::move(s);
  m_saved.resize(mark);
  m_savedCount = mark;
  // Refreshes m_typeCh and m_domainCh, which still describe the nested run at this point.
  SetType(m_run.type);
}

void TInterpreterExpression::SetType(std::string_view type) {
  if (!SameBytes(m_run.type, type)) m_run.type.assign(type.data(), type.size());
  // Relation type and domain are tested all over the evaluator, so both are cached as a single
  // character. An empty or longer text gives '\0', which matches no kind. The domain is cached
  // here as well, which is why StartRun stores the domain before it calls this.
  m_typeCh = m_run.type.size() == 1 ? m_run.type[0] : '\0';
  m_domainCh = m_run.domain.size() == 1 ? m_run.domain[0] : '\0';
}

void TInterpreterExpression::StartRun(std::string_view aOCDType, std::string_view aOCDDomain,
                                      TLanguageVersion aOCDLanguage) {
  SaveForNestedRun();
  // The outermost run sets the base of the stack measurement. Nested runs keep it, so the budget
  // checked in Push covers the whole chain, although the nesting count starts again at 0 for each
  // run.
  if (m_activeRuns == 0) m_stackBase = static_cast<const char*>(__builtin_frame_address(0));
  if (!SameBytes(m_run.domain, aOCDDomain)) m_run.domain.assign(aOCDDomain.data(), aOCDDomain.size());
  SetType(aOCDType);
  m_run.language = aOCDLanguage;
  m_run.vars.Clear();
  m_run.varConds.clear();
  m_run.restrictionTableParameters.clear();
  m_run.vResultException = true;
  m_run.vResult.Clear();
  m_run.hasObjectsPart = false;
  m_run.depth = 0;
  m_run.undefined = false;
  m_run.lastError.Clear();
  m_run.token = TToken{};
  // ttEnd as the previous kind means that nothing has been read yet. Operand relies on it to
  // recognise a minus sign at the very start of the source.
  m_run.prevKind = ttEnd;
  m_parser.Init();
}

void TInterpreterExpression::Run(std::string_view aOCDType, std::string_view aOCDDomain,
                                 TLanguageVersion aOCDLanguage) {
  StartRun(aOCDType, aOCDDomain, aOCDLanguage);
  ++m_activeRuns;
  // Lowers the count of active runs on every way out, including an exception. A count left too
  // high would keep the next outermost run from setting a new stack base.
  struct TLeave {
    int& n;
    ~TLeave() { --n; }
  } leave{m_activeRuns};
  NextToken();
  m_run.vResult = Expression();
}

void TInterpreterExpression::NextToken() {
  m_run.prevKind = m_run.token.kind;
  std::size_t start = 0;
  const std::string* literal = nullptr;
  const TTokenTyp kind = m_parser.NextRemembered(start, literal);
  // The token covers the source bytes from start up to the scanner's position after reading, so
  // its text is cut straight out of the source below.
  m_run.token = TToken{kind, start, m_parser.Pos()};
  const std::string_view text(m_parser.Source().data() + start, m_parser.Pos() - start);
  switch (kind) {
    case ttIdentifier:
    case ttArray:
      m_run.tokenValue.AssignText(text);
      break;
    case ttInteger: {
      // The limit is tested after each digit, so v is at most 2147483647 before the next step and
      // ten times that still fits in 64 bits. 2147483648 fails as an internal error. A leading
      // minus is a token of its own and plays no part here.
      std::int64_t v = 0;
      for (char c : text) {
        v = v * 10 + (c - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) Fail(ecInternal, std::string(text));
      }
      m_run.tokenValue = TOCDValue::Integer(static_cast<std::int32_t>(v));
      break;
    }
    case ttDecimal: {
      double d = 0;
      if (!ParseDecimal(text, '.', d)) Fail(ecInternal, std::string(text));
      m_run.tokenValue = TOCDValue::Decimal(d);
      break;
    }
    case ttText:
      m_run.tokenValue.AssignText(*literal);
      break;
    case ttTrue:
      m_run.tokenValue = TOCDValue::Boolean(true);
      break;
    case ttFalse:
      m_run.tokenValue = TOCDValue::Boolean(false);
      break;
    default:
      break;  // other tokens leave the value of the last one that had a value
  }
}

std::string TInterpreterExpression::TokenText() const {
  // A literal is shown from its value with plain quotes around it, not from the raw source.
  if (m_run.token.kind == ttText) return "'" + m_run.tokenValue.TextValue() + "'";
  const std::string_view raw(m_parser.Source().data() + m_run.token.start, m_run.token.end - m_run.token.start);
  if (!raw.empty() && raw[0] == '\'') {
    TOCDParser unterminated;  // the scanner's text of the literal, quotes folded and upper-cased
    unterminated.SetSource(std::string(raw));
    return unterminated.Token();
  }
  // The two spellings of each comparison share one form in messages and in names built from
  // tokens.
  if (raw == "=>") return ">=";
  if (raw == "=<") return "<=";
  return std::string(raw);
}

// The scanner counts bytes of UTF-8, while error positions are given as offsets in UTF-16 units,
// so each position is converted on its way into an error.
int TInterpreterExpression::TokenPos() const { return Utf16Offset(m_parser.Source(), m_run.token.start); }

void TInterpreterExpression::Restore(const TSaved& s) {
  m_parser.SetPos(s.pos);
  m_run.token = s.token;
  m_run.prevKind = s.prevKind;
  // The value has to go back too: tokens without a value keep the one read before them, and
  // "specified" and the second value of "<>" depend on that.
  m_run.tokenValue = s.value;
}

void TInterpreterExpression::JumpTo(std::size_t pos) {
  // Reads the token at the new place, so Kind() is valid at once. The token that was current
  // before becomes the previous one.
  m_parser.SetPos(pos);
  NextToken();
}

void TInterpreterExpression::Expect(TTokenTyp kind, const char* expected) {
  if (Kind() != kind) FailExpected(expected);
}

void TInterpreterExpression::Fail(int code, std::string name, std::string name2) const {
  throw EInterpreterError(code, TokenPos(), std::move(name), std::move(name2));
}

void TInterpreterExpression::FailAt(int code, std::size_t offset, std::string name, std::string name2) const {
  throw EInterpreterError(code, Utf16Offset(m_parser.Source(), offset), std::move(name), std::move(name2));
}

void TInterpreterExpression::FailExpected(std::string expected) const {
  // Gives messages such as "')' expected but End of File found", or names the token found in
  // quotes.
  Fail(ecExpected, std::move(expected), AtEnd() ? std::string(ErrorText(ecEndOfFile)) : "'" + TokenText() + "'");
}

void TInterpreterExpression::FailNotImplemented(std::string what) const {
  Fail(ecInternal, std::move(what) + " not implemented");
}

void TInterpreterExpression::Push() {
  const auto* here = static_cast<const char*>(__builtin_frame_address(0));
  // Two limits apply: a count of nested evaluations, and the bytes of machine stack used since the
  // outermost run began. The subtraction is base minus current address because the stack grows
  // downward. Failing before the increment keeps the count right, as the caller creates its TDepth
  // guard only after Push has returned.
  if (m_run.depth >= kStackSize || (m_stackBase != nullptr && m_stackBase - here > kStackBudget)) {
    Fail(ecInternal, "Stack overflow");
  }
  ++m_run.depth;
}

namespace {
struct TDepth {
  int& depth;
  ~TDepth() { --depth; }
};
}  // namespace

// The undefined mark belongs to one expression, so it starts out false here and the outer mark is
// put back afterwards. A compiled program is tried first. If RunCompiled returns false it has left
// the scanner where it was, and the text is read instead. Conversion failures from either way
// become a type mismatch at the scanner's place.
TOCDValue TInterpreterExpression::Expression(int entry) {
  const bool outerUndefined = m_run.undefined;
  m_run.undefined = false;
  TOCDValue v;
  try {
    if (!RunCompiled(v, entry)) {
      // read from the text after all: the first token's value is needed
      TakeFirstValue();
      v = Evaluate(-1);
    }
  } catch (const EOCDValueError&) {
    Fail(ecTypeMismatch);
  }
  m_run.undefined = outerUndefined;
  // An empty result normally means that no expression stood here. In relation types 3 and 5 it is
  // allowed, because a property without a value may be assigned or passed on, except directly
  // before "]".
  if (v.IsEmpty() && BinaryPriority(Kind()) < 0) {
    const bool emptyAllowed = (m_typeCh == '3' || m_typeCh == '5') && Kind() != ttCloseBracket;
    if (!emptyAllowed) FailExpected(std::string(ErrorText(ecExpression)));
  }
  return v;
}

TOCDValue TInterpreterExpression::TypedExpression(TExpect expect, int entry) {
  // Kept before reading, so a wrong kind is reported at the start of the expression and not behind
  // it.
  const std::size_t pos = m_run.token.start;
  TOCDValue v = Expression(entry);
  switch (expect) {
    case TExpect::Boolean:
      if (!v.IsBoolean()) FailAt(ecBooleanExpected, pos);
      break;
    case TExpect::Integer:
      if (!v.IsIntegerKind()) FailAt(ecIntegerExpected, pos);
      break;
    case TExpect::Text:
      if (!v.IsText()) FailAt(ecUnknown, pos);
      break;
    case TExpect::Any:
      break;
  }
  return v;
}

bool TInterpreterExpression::NoOperandHere() const {
  // These tokens cannot begin an operand. Operand would return an empty value for them without
  // moving on, so callers that need an operand ask here first and raise an error instead.
  switch (Kind()) {
    case ttEnd:
    case ttCloseParen:
    case ttCloseBracket:
    case ttCloseBrace:
    case ttComma:
    case ttSemicolon:
    case ttColon:
    case ttIf:
    case ttWhere:
    case ttCondition:
    case ttRestrictions:
    case ttInferences:
      return true;
    default:
      return false;
  }
}

// Reads one operand and then operators for as long as they bind tighter than pending, the priority
// of the operator waiting on the left (-1 for none). Equal priority stops the inner call, so
// chains group from the left: in 8 - 3 - 2 the right side of the first minus ends at the second
// one, giving 5 - 2 = 3. CompileEvaluate walks the same grammar, so a change here has to be made
// there too.
TOCDValue TInterpreterExpression::Evaluate(int pending, bool required) {
  Push();
  TDepth depth{m_run.depth};
  // a truncated relation is broken data, not an empty value: it must not
  // read as a false condition
  if ((pending >= 0 || required) && NoOperandHere()) FailExpected(std::string(ErrorText(ecExpression)));
  TOCDValue left = Operand();
  if (IsValueToken(m_run.prevKind) && IsValueToken(Kind())) Fail(ecMissingOperator);
  for (;;) {
    const TTokenTyp op = Kind();
    if (op == ttIf) {
      // A guard applies to a whole relation, so it is taken only where no operator waits and for
      // types 1 and 2. A guard that is false makes the relation hold: "A = 1 if B = 2" is true
      // whenever B is not 2.
      if (pending >= 0 || !(m_typeCh == '1' || m_typeCh == '2')) break;
      NextToken();
      const TOCDValue cond = TypedExpression(TExpect::Boolean);
      if (!cond.BoolValue()) left = TOCDValue::Boolean(true);
      continue;
    }
    const int prio = BinaryPriority(op);
    if (prio < 0) break;
    if ((op == ttPlus || op == ttMinus || op == ttConcat) && !IsOperandEnd(m_run.prevKind)) break;
    // Concat has priority 0 and would stop itself under the general rule. With this exception "a
    // concat b concat c" groups from the right. Its right side also takes in comparisons and
    // "and"/"or", because those bind tighter than 0.
    if (op == ttConcat ? pending > 0 : prio <= pending) break;
    // The compiled program makes this call at the same moments (Mark, LogicalLeft, In), so moving
    // it here means moving it in RunOps too.
    CopyToResultException(left);
    if (op == ttIn) {
      left = InList(left);
      CopyToResultException(left);
      continue;
    }
    NextToken();
    if (op == ttAnd || op == ttOr) {
      // The left side's mark is set aside and cleared, so that the right side's mark can be told
      // from it. The right side is evaluated even if the left one settles the result, since the
      // scanner has to get past it.
      const bool ul = m_run.undefined;
      m_run.undefined = false;
      const TOCDValue right = Evaluate(prio);
      CombineLogical(op, left, right, ul);
      CopyToResultException(left);
      continue;
    }
    // A second value after "<>": X <> 'A', 'B'.
    bool hasSecond = false;
    TOCDValue second;
    if (op == ttNotEqual) {
      // Looks two tokens ahead from the first value: in X <> 'A', 'B' it sees the comma, takes 'B'
      // and goes back. The right side is then read normally, and the comma and 'B' are skipped
      // after the comparison. The comma must follow the first token directly, so a longer right
      // side has no second value.
      const TSaved here = Save();
      NextToken();
      if (Kind() == ttComma) {
        NextToken();
        const TTokenTyp k = Kind();
        if (k != ttIdentifier && k != ttOpenBrace && k != ttSetPricingFactor && k != ttVarcond && k != ttTable &&
            k != ttSetDefault && k != ttSelf && k != ttDelDefault && k != ttEnd) {
          hasSecond = true;
          second = m_run.tokenValue;
        }
      }
      Restore(here);
    }
    TOCDValue right = Evaluate(op == ttConcat ? 0 : prio);
    TOCDValue result = Combine(op, left, right, m_run.undefined, hasSecond, second);
    if (hasSecond && Kind() == ttComma) {
      NextToken();
      NextToken();
    }
    left = std::move(result);
    CopyToResultException(left);
  }
  return left;
}

void TInterpreterExpression::CombineLogicalSlow(TTokenTyp op, TOCDValue& left, const TOCDValue& right, bool ul) {
  const bool ur = m_run.undefined;
  // The unknown side matters only if the other one does not settle the result: false and unknown
  // is false, while true and unknown depends. This is worked out before Logical runs, because
  // Logical overwrites left.
  const bool depends = op == ttAnd ? ((ul && ur) || (ul && IsTrue(right)) || (ur && IsTrue(left)))
                                   : ((ul && ur) || (ul && IsFalse(right)) || (ur && IsFalse(left)));
  Logical(op, left, right);
  if (depends) {
    // An open question counts in favour of the relation for type 1 and against it for types 2 and
    // 3. Other types keep the value that Logical computed.
    if (m_typeCh == '1') left.AssignBoolean(true);
    else if (m_typeCh == '2' || m_typeCh == '3') left.AssignBoolean(false);
    m_run.undefined = ur;
  } else {
    m_run.undefined = false;
  }
}

TOCDValue TInterpreterExpression::Combine(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool undefined,
                                          bool hasSecond, TOCDValue& second) const {
  TOCDValue result;
  switch (op) {
    case ttPlus:
    case ttConcat:
      if (left.IsSet()) {
        // For sets, plus unites and minus removes bits: a set with mask 6 minus 2 leaves mask 4.
        result = TOCDValue::Set(left.SetMask() | static_cast<std::uint32_t>(right.ToInt32()));
      } else if (left.IsEmpty() || right.IsEmpty()) {
        result = TOCDValue();
      } else {
        ApplyConversionRule(left, right);
        result = Arithmetic(op, left, right);
      }
      break;
    case ttMinus:
      if (left.IsSet()) {
        result = TOCDValue::Set(left.SetMask() & ~static_cast<std::uint32_t>(right.ToInt32()));
      } else {
        result = Arithmetic(op, left, right);
      }
      break;
    case ttMul:
    case ttDivide:
    case ttDiv:
      result = Arithmetic(op, left, right);
      break;
    case ttEqual:
    case ttGreater:
    case ttLess:
    case ttGreaterEqual:
    case ttLessEqual:
    case ttNotEqual:
      result = TOCDValue::Boolean(Compare(op, left, right, undefined, hasSecond, second));
      break;
    default:
      break;
  }
  return result;
}

bool TInterpreterExpression::Compare(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool undefined, bool hasSecond,
                                     TOCDValue& second) const {
  switch (op) {
    case ttEqual: {
      bool eq = false;
      int order = 0;
      // Equal texts need no ordering, so their bytes are compared directly. The steps after it go
      // from cheap to general, and a conversion happens only in the last one.
      if (left.IsText() && right.IsText()) {
        eq = SameBytes(left.TextValue(), right.TextValue());
      } else if (QuickOrder(left, right, order)) {
        eq = order == 0;
      } else if (RawDataCompare(left, right)) {
        eq = left.IntValue() == right.IntValue();
      } else {
        ApplyConversionRule(left, right);
        eq = CompareGeneral(left, right) == 0;
      }
      return EqualUnlessUndefined(eq, undefined);
    }
    case ttNotEqual: {
      bool ne = false;
      int order = 0;
      if (!hasSecond && QuickOrder(left, right, order)) {
        ne = order != 0;
      } else if (RawDataCompare(left, right)) {
        ne = left.IntValue() != right.IntValue();
      } else if (!left.IsEmpty()) {
        // The copy is taken before the first conversion, which may rewrite left: with 5 <> 'M', 7
        // the first step turns left into the text "5", while the second comparison still has to
        // see the number 5. Both must differ for the result to be true.
        TOCDValue l2 = hasSecond ? left : TOCDValue();
        ApplyConversionRule(left, right);
        ne = CompareGeneral(left, right) != 0;
        if (hasSecond) {
          ApplyConversionRule(l2, second);
          ne = ne && CompareGeneral(l2, second) != 0;
        }
      }
      if (undefined && Is('1', 'C')) ne = true;
      return ne;
    }
    default: {
      int c = 0;
      if (!QuickOrder(left, right, c)) {
        ApplyConversionRule(left, right);
        c = CompareGeneral(left, right);
      }
      const bool orEqual = op == ttGreaterEqual || op == ttLessEqual;
      bool r = OrderHolds(op, c);
      // In type 1, domain C, a comparison with an undefined side holds. In type 3, domain C, ">="
      // and "<=" fail instead, while ">" and "<" keep the computed answer.
      if (undefined && Is('1', 'C')) r = true;
      else if (undefined && orEqual && Is('3', 'C')) r = false;
      return r;
    }
  }
}

TOCDValue TInterpreterExpression::NotResult(const TOCDValue& operand) const {
  TOCDValue v = LogicalNot(operand);
  if (m_run.undefined) {
    // Undefined operands are judged as in Compare: "not" over an undefined value holds in type 1,
    // domain C, and fails in type 3 for domains P and C.
    if (Is('1', 'C')) v = TOCDValue::Boolean(true);
    else if (Is('3', 'P') || Is('3', 'C')) v = TOCDValue::Boolean(false);
  }
  return v;
}

TOCDValue TInterpreterExpression::Operand() {
  switch (Kind()) {
    case ttInteger:
    case ttDecimal:
    case ttText:
    case ttTrue:
    case ttFalse: {
      TOCDValue v = m_run.tokenValue;
      NextToken();
      return v;
    }
    case ttIdentifier:
      return IdentifierOperand();
    case ttSelf: {
      NextToken();
      Expect(ttPeriod, ".");
      NextToken();
      if (Kind() != ttIdentifier) FailExpected("'identifer'");
      const bool outer = m_run.undefined;
      TOCDValue v = IdentifierOperand(true);
      m_run.undefined = outer;  // this form does not mark the value undefined
      return v;
    }
    case ttParent:
    case ttRoot:
      NextToken();
      Expect(ttPeriod, ".");
      NextToken();
      if (Kind() != ttIdentifier) FailExpected("'identifer'");
      return IdentifierOperand();
    case ttSpecified:
      return SpecifiedPrefix();
    case ttOpenParen: {
      NextToken();
      // The operand is required here, so "()" is an error and not an empty value. The closing
      // parenthesis may be missing only at the end of the text.
      TOCDValue v = Evaluate(-1, true);
      if (Kind() == ttCloseParen) NextToken();
      else if (!AtEnd()) FailExpected("')'");
      return v;
    }
    case ttOpenBracket:
      return SetLiteral();
    case ttNot: {
      NextToken();
      // Takes in whatever binds tighter than "not": "not A = 1" negates the comparison, and "not A
      // and B" stops before "and".
      return NotResult(Evaluate(OperatorPriority(ttNot)));
    }
    case ttMinus: {
      if (m_run.prevKind == ttEnd) {
        // At the very start of the source only a number may follow.
        NextToken();
        if (Kind() != ttInteger && Kind() != ttDecimal) FailExpected("Number");
        TOCDValue v = Negate(m_run.tokenValue);
        NextToken();
        return v;
      }
      // The sign binds to its operand only: -2 + 3 is 1.
      Push();
      // Operand calls itself here without passing through Evaluate, so a long run of minus signs
      // needs its own place in the nesting count.
      TDepth depth{m_run.depth};
      NextToken();
      return Negate(Operand());
    }
    case ttPlus:
    case ttConcat:
      NextToken();
      // A leading plus takes a whole evaluation and not just the next operand, so multiplications
      // and comparisons behind it belong to it.
      return Evaluate(OperatorPriority(ttNot));
    case ttSubstr:
      return SubstrOperand();
    case ttTable:
      return TablePreCondition();
    case ttTypeOf:
      // type_of is not evaluated. Nine tokens, counting the word itself, are skipped, or fewer at
      // the end of the text, and the value is false.
      for (int i = 0; i < 9 && !AtEnd(); ++i) NextToken();
      return TOCDValue::Boolean(false);
    default:
      // A binary operator at this place lacks its left side. Other tokens yield the empty value
      // and stay unread, so the caller meets them again and decides.
      if (BinaryPriority(Kind()) >= 0) FailExpected(std::string(ErrorText(ecExpression)));
      return TOCDValue();
  }
}

TOCDValue TInterpreterExpression::IdentifierOperand(bool selfForm) {
  // m_selfNext holds for one identifier: the first one read takes it and clears it, so names
  // further on in the same condition are read normally.
  selfForm = std::exchange(m_selfNext, false) || selfForm;
  const std::string name = m_run.tokenValue.TextValue();
  NextToken();
  TInterpreterArgs* args = &m_noArgs;
  // Each nesting level of calls has its own argument object in the pool, so in f(g(x)) reading g's
  // arguments does not overwrite those of f. The pool holds pointers, so growing it leaves the
  // outer objects in place. The destructor gives the level back on an exception too.
  struct TArgsLevel {
    std::size_t& depth;
    bool used = false;
    ~TArgsLevel() {
      if (used) --depth;
    }
  } level{m_argsDepth};
  if (Kind() == ttOpenParen || Kind() == ttOpenBracket) {
    if (m_argsDepth == m_argsPool.size()) m_argsPool.push_back(std::make_unique<TInterpreterArgs>());
    args = m_argsPool[m_argsDepth++].get();
    level.used = true;
    ReadArguments(*args, Kind() == ttOpenParen ? ttCloseParen : ttCloseBracket);
  } else {
    m_noArgs.Clear();
  }
  if (args != &m_noArgs) args->Identifer = name;
  TOCDValue v;
  if (!GetValue(name, v, *args)) Fail(ecUndeclared, name);
  // With square brackets the name is resolved first and the index then picks one character out of
  // its text.
  if (args->Indexed) {
    TOCDValue element;
    GetElement(v, element, *args);
    v = std::move(element);
  }
  if (Kind() == ttPeriod) {
    const TSaved here = Save();
    NextToken();
    if (Kind() == ttIdentifier) {
      const std::string member = m_run.tokenValue.TextValue();
      NextToken();
      if (!GetFieldValue(member, v, m_noArgs)) Fail(ecUndeclared, member);
    } else if (Kind() == ttInteger) {
      // A member whose name begins with digits arrives as several tokens and is put together
      // again: 12, AB, minus and 3 give "12AB-3".
      std::string member = TokenText();
      NextToken();
      member += m_run.tokenValue.ToText();
      NextToken();
      if (Kind() == ttMinus) {
        NextToken();
        if (Kind() == ttInteger || Kind() == ttDecimal) {
          member += "-" + TokenText();
          NextToken();
        }
      }
      if (!GetFieldValue(member, v, m_noArgs)) Fail(ecUndeclared, member);
    } else if (Kind() == ttRestrictions) {
      (void)here;
    } else {
      FailExpected(std::string(ErrorText(ecIdentifer)));
    }
  }
  // From here on the comparisons and logical operators know that the result rests on a missing
  // value.
  if (v.IsEmpty()) m_run.undefined = true;
  if (Kind() == ttSpecified) {
    // The name asked is what the value slot holds now.
    const std::string asked = m_run.tokenValue.ToText();
    NextToken();
    // After $self. the question is answered from the value just read. In the plain form the host
    // is asked by name. Either answer is definite, so the undefined mark is cleared.
    v = TOCDValue::Boolean(selfForm ? !v.IsEmpty() : AskSpecified(asked));
    m_run.undefined = false;
  } else if (Kind() == ttNot) {
    // "not" after a name belongs to it only when "specified" follows. Otherwise the scanner goes
    // back and the caller sees the "not".
    const TSaved here = Save();
    NextToken();
    if (Kind() == ttSpecified) {
      const std::string asked = m_run.tokenValue.ToText();
      NextToken();
      v = TOCDValue::Boolean(!AskSpecified(asked));
      m_run.undefined = false;
    } else {
      Restore(here);
    }
  }
  return v;
}

void TInterpreterExpression::ReadArguments(TInterpreterArgs& args, TTokenTyp close) {
  args.Clear();
  args.Indexed = close == ttCloseBracket;
  NextToken();
  if (Kind() == close) {
    NextToken();
    return;
  }
  const char* closeText = close == ttCloseParen ? "')'" : "']'";
  for (;;) {
    // Checked before the value is read, so the error stands at the first argument too many.
    if (args.Count == kMaxInterpreterArgs) Fail(ecTooManyParameters);
    TOCDValue value;
    // An undefined argument does not mark the expression around the call. What counts there is
    // whether the call's own result is empty.
    const bool outer = m_run.undefined;
    if (Kind() == ttOpenBracket) {
      // An array argument; no built-in takes one, its elements are evaluated.
      NextToken();
      while (Kind() != ttCloseBracket) {
        (void)Evaluate(-1);
        if (Kind() == ttComma) NextToken();
        else if (Kind() != ttCloseBracket) FailExpected("']'");
      }
      NextToken();
    } else {
      value = Evaluate(-1);
    }
    m_run.undefined = outer;
    if (args.Values.size() <= static_cast<std::size_t>(args.Count)) args.Values.emplace_back();
    args.Values[static_cast<std::size_t>(args.Count++)] = std::move(value);
    if (Kind() == ttComma) {
      NextToken();
      continue;
    }
    if (Kind() == close) {
      NextToken();
      return;
    }
    FailExpected(closeText);
  }
}

TOCDValue TInterpreterExpression::ReadIdentifier(const std::string& name) {
  TOCDValue v;
  m_noArgs.Clear();
  if (!GetValue(name, v, m_noArgs)) Fail(ecUndeclared, name);
  return v;
}

// Reads a name as if the relation were of type 1. In type 4, GetValue follows a bound variable to
// the property it names; as type 1 it returns the binding's own text. The type is copied because
// SetType overwrites m_run.type, and the destructor puts it back even if the read throws. A name
// that cannot be resolved gives the empty value here, not an error.
TOCDValue TInterpreterExpression::ReadValueAsType1(const std::string& name) {
  const std::string type = m_run.type;
  struct TBack {
    TInterpreterExpression& self;
    const std::string& type;
    ~TBack() { self.SetType(type); }
  } back{*this, type};
  SetType("1");
  TOCDValue v;
  m_noArgs.Clear();
  GetValue(name, v, m_noArgs);
  return v;
}

bool TInterpreterExpression::AskSpecified(const std::string& name) {
  // Without a host nothing can be asked, and the name counts as specified.
  if (m_host == nullptr) return true;
  bool specified = false;
  TCallbackScope scope(*this);
  m_host->OnSpecified(name, specified);
  return specified;
}

// "object.member": a member name after a period stands for the whole name;
// a period followed by anything else is left for the caller.
void TInterpreterExpression::TakeMemberName(std::string& name) {
  if (Kind() != ttPeriod) return;
  const TSaved here = Save();
  NextToken();
  if (Kind() == ttIdentifier) {
    name = m_run.tokenValue.TextValue();
    NextToken();
  } else {
    Restore(here);
  }
}

TOCDValue TInterpreterExpression::SelfCondition() {
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{m_selfNext};
  // The flag also makes RunCompiled step aside, so the condition is read from the text. It is
  // cleared on leaving in case no identifier took it.
  m_selfNext = true;
  return TypedExpression(TExpect::Boolean);
}

TOCDValue TInterpreterExpression::SpecifiedPrefix() {
  NextToken();
  if (Kind() == ttSelf || Kind() == ttParent || Kind() == ttRoot) {
    NextToken();
    Expect(ttPeriod, ".");
    NextToken();
  }
  if (Kind() != ttIdentifier) FailExpected("'identifer'");
  std::string name = m_run.tokenValue.TextValue();
  NextToken();
  TakeMemberName(name);
  bool specified = AskSpecified(name);
  // In type 4, domain C, the name may be a variable bound to a property. If the host does not know
  // the name itself, it is asked again for the property behind it.
  if (!specified && Is('4', 'C')) {
    const TOCDValue value = ReadValueAsType1(name);
    specified = AskSpecified(value.ToText());
  }
  m_run.undefined = false;
  return TOCDValue::Boolean(specified);
}

TOCDValue TInterpreterExpression::SetLiteral() {
  NextToken();
  std::uint32_t mask = 0;
  while (Kind() != ttCloseBracket) {
    if (Kind() == ttInteger) {
      // An integer is a mask of its own, while a name supplies a bit number: [4, X] with X = 3
      // gives 4 or 8, which is 12.
      mask |= static_cast<std::uint32_t>(m_run.tokenValue.IntValue());
    } else if (Kind() == ttIdentifier) {
      const TOCDValue v = ReadIdentifier(m_run.tokenValue.TextValue());
      if (!v.IsIntegerKind()) Fail(ecIntegerExpected);
      // Taking the number modulo 32 keeps the shift defined, since shifting a 32-bit value by 32
      // or more is undefined in C++.
      mask |= 1u << (static_cast<std::uint32_t>(v.IntValue()) % 32u);
    } else {
      FailExpected("']'");
    }
    NextToken();
    if (Kind() == ttComma) NextToken();
    else if (Kind() != ttCloseBracket) FailExpected("']'");
  }
  NextToken();
  return TOCDValue::Set(mask);
}

TOCDValue TInterpreterExpression::SubstrOperand() {
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  std::string text;
  {
    // The nesting depth and the undefined mark are noted first, because an error in the first
    // argument is swallowed and evaluation goes on with the second one.
    const int depth = m_run.depth;
    const bool outer = m_run.undefined;
    try {
      text = Evaluate(-1).ToText();
    } catch (const std::exception&) {
      text.clear();  // a failing first argument counts as empty text
      m_run.depth = depth;
    }
    m_run.undefined = outer;
  }
  Expect(ttComma, "','");
  NextToken();
  std::size_t pos = m_run.token.start;
  TOCDValue start = Evaluate(-1);
  if (!start.IsIntegerKind()) FailAt(ecIntegerExpected, pos);
  std::int32_t length = 0;
  if (Kind() == ttComma) {
    NextToken();
    pos = m_run.token.start;
    const TOCDValue len = Evaluate(-1);
    if (!len.IsIntegerKind()) FailAt(ecIntegerExpected, pos);
    length = len.IntValue();
  }
  Expect(ttCloseParen, "')'");
  NextToken();
  const std::u16string units = ToUtf16(text);
  // Positions start at 0 and count UTF-16 units, and a negative start counts as 0. A length of 0
  // or none means the rest: substr('ABCDE', 1, 2) is "BC" and substr('ABCDE', 3) is "DE". A start
  // past the end or a negative length gives the empty text.
  const auto from = static_cast<std::size_t>(std::max<std::int32_t>(start.IntValue(), 0));
  if (from >= units.size() || length < 0) return TOCDValue::Text({});
  const std::size_t count = length == 0 ? units.size() - from : std::min<std::size_t>(static_cast<std::size_t>(length), units.size() - from);
  return TOCDValue::Text(FromUtf16(std::u16string_view(units).substr(from, count)));
}

TOCDValue TInterpreterExpression::TablePreCondition() {
  if (!(Is('1', 'C') || Is('2', 'C') || Is('3', 'C') || Is('3', 'P') || Is('4', 'C'))) {
    throw std::runtime_error("Tabellenaufruf für diese Konfiguration nicht erlaubt.");
  }
  NextToken();
  if (Kind() != ttIdentifier) FailExpected(std::string(ErrorText(ecIdentifer)));
  const std::string table = m_run.tokenValue.TextValue();
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  TOCDStringList list;
  bool anyEmpty = false;
  while (Kind() != ttCloseParen) {
    if (AtEnd()) FailExpected("')'");
    // The column comes from the token's text and not its value, so a column named like a keyword
    // works too.
    const std::string column = TokenText();
    NextToken();
    Expect(ttEqual, "'='");
    NextToken();
    TOCDValue value;
    if (Kind() == ttText || Kind() == ttInteger || Kind() == ttDecimal || Kind() == ttTrue || Kind() == ttFalse) {
      value = m_run.tokenValue;
    } else {
      if (Kind() == ttSelf) {
        NextToken();
        Expect(ttPeriod, ".");
        NextToken();
      }
      if (Kind() != ttIdentifier) FailExpected(std::string(ErrorText(ecIdentifer)));
      value = ReadIdentifier(m_run.tokenValue.TextValue());
      if (value.IsEmpty()) anyEmpty = true;
    }
    NextToken();
    list.push_back(column + "=" + value.ToText());
    if (Kind() == ttComma) NextToken();
    else if (Kind() != ttCloseParen) FailExpected("')'");
  }
  NextToken();
  // If a property used as a key has no value yet, the table is not asked and the condition holds.
  // The arguments have been read to their end by then, so the scanner stands behind the call.
  if (anyEmpty) return TOCDValue::Boolean(true);
  bool result = false;
  if (m_host != nullptr) {
    {
      TCallbackScope scope(*this);
      m_host->OnTablePreCondition(table, list, result);
    }
    // The table has given a definite answer, so an undefined mark left from earlier no longer
    // applies.
    m_run.undefined = false;
  }
  return TOCDValue::Boolean(result);
}

namespace {

bool InBoundMatch(TTokenTyp sign, double l, double bound) {
  return sign == ttGreater ? l > bound : (sign == ttLess ? l < bound : (sign == ttGreaterEqual ? l >= bound : l <= bound));
}

}  // namespace

bool TInterpreterExpression::InTextMatch(const TOCDValue& left, const TOCDValue& literal) const {
  if (!left.IsText()) {
    // Works on copies: the conversion may rewrite a side, and the left value is still needed for
    // the other items of the list.
    TOCDValue l = left, r = literal;
    ApplyConversionRule(l, r);
    return CompareGeneral(l, r) == 0;
  }
  // With placeholders on, the literal in the list is the pattern and the property's value is the
  // text.
  if (m_placeHolderOn) return CompareWildString(literal.TextValue(), left.TextValue());
  return left.TextValue() == literal.TextValue();
}

TOCDValue TInterpreterExpression::InList(const TOCDValue& left) {
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  m_run.vResultException = false;
  bool result = false;
  // Converted only when an item needs a number, so a text on the left can be looked up in a list
  // of texts without a conversion error.
  auto number = [&]() { return left.ToDouble(); };
  static constexpr const char* kSignText[] = {
      "Im \"in\" - Operator verwendetes \">\" - Zeichen welches nicht mit Integer/Double verwendet wurde.",
      "Im \"in\" - Operator verwendetes \"<\" - Zeichen welches nicht mit Integer/Double verwendet wurde.",
      "Im \"in\" - Operator verwendetes \">=\" - Zeichen welches nicht mit Integer/Double verwendet wurde.",
      "Im \"in\" - Operator verwendetes \"<=\" - Zeichen welches nicht mit Integer/Double verwendet wurde."};
  for (;;) {
    if (Kind() == ttCloseParen) {
      NextToken();
      break;
    }
    bool match = false;
    bool textItem = false;
    switch (Kind()) {
      case ttInteger:
      case ttDecimal:
      case ttMinus: {
        bool negative = false;
        if (Kind() == ttMinus) {
          NextToken();
          if (Kind() != ttInteger && Kind() != ttDecimal) {
            FailNotImplemented(
                "Im \"in\" - Operator verwendetes Minus-Zeichen welches nicht mit Integer/Double verwendet wurde.");
          }
          negative = true;
        }
        const bool isInteger = Kind() == ttInteger;
        double low = m_run.tokenValue.ToDouble();
        if (negative) low = -low;
        NextToken();
        // "3 - 8" is a range with both ends included, and a sign before the first number belongs
        // to it: "-3 - 8" runs from -3 to 8. It needs two integers; for anything else the scanner
        // goes back to the minus, which is then reported as not fitting there.
        if (isInteger && Kind() == ttMinus) {
          const TSaved here = Save();
          NextToken();
          if (Kind() == ttInteger) {
            const double high = m_run.tokenValue.ToDouble();
            NextToken();
            const double l = number();
            match = l >= low && l <= high;
            break;
          }
          Restore(here);
        }
        match = number() == low;
        break;
      }
      case ttGreater:
      case ttLess:
      case ttGreaterEqual:
      case ttLessEqual: {
        const TTokenTyp sign = Kind();
        NextToken();
        if (Kind() != ttInteger && Kind() != ttDecimal) {
          const int index = sign == ttGreater ? 0 : (sign == ttLess ? 1 : (sign == ttGreaterEqual ? 2 : 3));
          FailNotImplemented(kSignText[index]);
        }
        const double bound = m_run.tokenValue.ToDouble();
        NextToken();
        const double l = number();
        match = InBoundMatch(sign, l, bound);
        break;
      }
      case ttText: {
        textItem = true;
        const TOCDValue literal = m_run.tokenValue;
        NextToken();
        match = InTextMatch(left, literal);
        break;
      }
      default:
        FailExpected("')'");
    }
    // A match does not end the loop, because the remaining items must still be read to reach the
    // closing parenthesis.
    if (match) {
      result = true;
      m_run.vResultException = true;
    }
    if (Kind() == ttComma || Kind() == ttPeriod || Kind() == ttSemicolon) {
      NextToken();
      continue;
    }
    if (Kind() == ttCloseParen) {
      NextToken();
      break;
    }
    // The closing parenthesis may be missing at the end of the text if the last item was a text.
    // After a number it is required.
    if (textItem && AtEnd()) break;
    FailExpected("')'");
  }
  if (m_run.undefined && Is('1', 'C')) result = true;
  return TOCDValue::Boolean(result);
}

void TInterpreterExpression::AskHost(const std::string& name, TOCDValue& Value) {
  // The value starts out as the property's own name, so that name is what remains if the host
  // leaves the value alone.
  Value.AssignText(name);
  TCallbackScope scope(*this);
  m_host->OnGetOCDPropertyValue(name, Value);
}

void TInterpreterExpression::NoteErrorAndRethrow() {
  try {
    // Works only inside a catch block, as it throws the current exception again to find out its
    // type. The error is noted in lastError with a position and then passed on, so callers see the
    // original one. A position already filled in is kept, since it is nearer to the cause.
    throw;
  } catch (EInterpreterError& e) {
    if (!e.PosFilled) {
      e.ErrPos = TokenPos();
      e.PosFilled = true;
    }
    m_run.lastError.Assign(e);
    throw;
  } catch (const std::exception& e) {
    m_run.lastError.Assign(EInterpreterError::External(e.what(), TokenPos()));
    throw;
  }
}

bool TInterpreterExpression::GetValue(const std::string& Identifer, TOCDValue& Value, TInterpreterArgs& Args) {
  try {
    // Built-ins come first, so a variable or property with the name of one is not reached through
    // this method. Next come the run's variables and then the host.
    if (const TInterpreterMethod* fn = m_functions.MayHave(Identifer) ? m_functions.Find(Identifer) : nullptr) {
      Value.Clear();
      fn->Func(Value, Args);
      return true;
    }
    if (TInterpreterVar* var = m_run.vars.FindVar(Identifer)) {
      if (m_typeCh != '4' || !var->Bound) {
        Value = var->Value;
        return true;
      }
      // A binding of a constraint stands for the property it names.
      const std::string target = var->Value.ToText();
      if (TInterpreterVar* named = m_run.vars.FindVar(target)) {
        if (!SameName(named->Value.ToText(), named->Identifer)) {
          Value = named->Value;
          return true;
        }
      }
      Value.Clear();
      if (m_host != nullptr) {
        AskHost(target, Value);
        // Kept under the property's name, so the next read in this run finds it without another
        // callback.
        m_run.vars.SetValue(target, Value);
      }
      return true;
    }
    if (m_host != nullptr) {
      AskHost(Identifer, Value);
      m_run.vars.AddVar(Identifer, Value);
      return true;
    }
    // No built-in, no variable and no host. Most callers turn this into the "Undeclared identifer"
    // error.
    return false;
  } catch (...) {
    NoteErrorAndRethrow();
  }
}

int TInterpreterExpression::SlotFor(const std::string& name) {
  // One slot per spelling, numbered in order of first use. Compiled operands store the number, so
  // slots are not removed or renumbered here.
  const auto [at, added] = m_slotOf.try_emplace(name, static_cast<int>(m_slots.size()));
  if (added) m_slots.push_back(std::make_unique<TNameSlot>(TNameSlot{name}));
  return at->second;
}

// As GetValue does it for the name, with what was found for it before.
TOCDValue* TInterpreterExpression::GetSlotValue(int slot, TOCDValue& scratch) {
  TNameSlot* s = m_slots[static_cast<std::size_t>(slot)].get();
  // The remembered function is trusted only while the stamp matches, as AddFunction moves the
  // methods it points to.
  if (s->functionStamp != m_functionStamp) {
    s->functionStamp = m_functionStamp;
    s->function = m_functions.MayHave(s->name) ? m_functions.Find(s->name) : nullptr;
  }
  TInterpreterVarList& vars = m_run.vars;
  TInterpreterVar* var = nullptr;
  // The same epoch means that the variable list still has the layout in which the index was noted,
  // so no search by name is needed.
  if (s->varEpoch == vars.Epoch()) {
    var = &vars.At(s->varIndex);
  } else if (s->function == nullptr) {
    var = vars.FindVar(s->name, s->letterBit);
    if (var != nullptr) {
      s->varEpoch = vars.Epoch();
      s->varIndex = vars.IndexOf(*var);
    }
  }
  if (s->function != nullptr || (var != nullptr && m_typeCh == '4' && var->Bound)) {
    // Built-ins and type 4 bindings need GetValue's full rules, and their result goes into
    // scratch. In the other cases the pointer leads straight into the variable list, so the caller
    // must use it before the list changes.
    m_noArgs.Clear();
    return GetValue(s->name, scratch, m_noArgs) ? &scratch : nullptr;
  }
  if (var != nullptr) return &var->Value;
  if (m_host == nullptr) return nullptr;
  // the host answers into the variable; a nested run moves the variables
  // of this run aside and back, their places stay
  TInterpreterVar* added = nullptr;
  int index = 0;
  try {
    TCallbackScope scope(*this);
    if (s->hostStamp != m_hostStamp) {
      s->hostStamp = m_hostStamp;
      s->handle = m_host->OCDPropertyHandle(s->name);
    }
    index = m_run.vars.Count();
    added = &m_run.vars.AddVar(s->name, s->letterBit);
    // A property without a handle starts with its name as the value, as in AskHost; one with a
    // handle starts empty.
    if (s->handle < 0) added->Value.AssignText(s->name);
    else added->Value.Clear();
    m_host->OnGetOCDPropertyValueAt(s->handle, s->name, added->Value);
  } catch (...) {
    // a read that failed leaves no variable (a substr goes on after it)
    if (added != nullptr) m_run.vars.DropLast();
    NoteErrorAndRethrow();
  }
  s->varEpoch = m_run.vars.Epoch();  // the run's again after a nested one
  s->varIndex = static_cast<std::size_t>(index);
  return &added->Value;
}

bool TInterpreterExpression::GetFieldValue(const std::string& Identifer, TOCDValue& Value, TInterpreterArgs& Args) {
  try {
    // Members are looked up among the variables and then at the host. Built-in functions are not
    // considered, so a member may share a name with one.
    if (m_run.vars.GetValue(Identifer, Value)) return true;
    if (m_host != nullptr) {
      AskHost(Identifer, Value);
      SetValue(Identifer, Value, Args);
      return true;
    }
    return false;
  } catch (...) {
    NoteErrorAndRethrow();
  }
}

bool TInterpreterExpression::SetValue(const std::string& Identifer, const TOCDValue& Value, TInterpreterArgs&) {
  m_run.vars.SetValue(Identifer, Value);
  return true;
}

bool TInterpreterExpression::GetElement(const TOCDValue& Value, TOCDValue& Result, TInterpreterArgs& Args) {
  if (Args.Count == 0) {
    Result = Value;
    return true;
  }
  if (!Value.IsText()) Fail(ecArrayRequired);
  if (Args.Count > 1) Fail(ecTooManyBounds);
  // Indexes start at 1 and count UTF-16 units: index 2 of "ABC" is "B". 0 and numbers past the end
  // raise an error.
  const std::int32_t index = Args.Arg(0).ToInt32();
  const std::u16string units = ToUtf16(Value.TextValue());
  if (index < 1 || static_cast<std::size_t>(index) > units.size()) throw std::runtime_error("range check error");
  Result = TOCDValue::Text(FromUtf16(std::u16string_view(units).substr(static_cast<std::size_t>(index - 1), 1)));
  return true;
}

void TInterpreterExpression::SetElement(TOCDValue& Value, TInterpreterArgs& Args) {
  if (!Value.IsText()) Fail(ecArrayRequired);
  if (Args.Count != 2) Fail(ecTooManyBounds);
  // The first argument is the place, counted from 1, and the second the new character. Only its
  // first unit is used, and an empty text writes a blank, so the length of the value does not
  // change.
  const std::int32_t index = Args.Arg(0).ToInt32();
  std::u16string units = ToUtf16(Value.TextValue());
  if (index < 1 || static_cast<std::size_t>(index) > units.size()) throw std::runtime_error("range check error");
  const std::u16string ch = ToUtf16(Args.Arg(1).ToText());
  units[static_cast<std::size_t>(index - 1)] = ch.empty() ? u' ' : ch[0];
  Value = TOCDValue::Text(FromUtf16(units));
}

// The plain evaluator has no statements and just reports an empty name. TInterpreterFunction has
// the version that reads assignments.
void TInterpreterExpression::InterpretIdentifierStatement(std::string& Name) { Name.clear(); }


// --- compiled expressions ----------------------------------------------------
//
// The first run of an expression walks its tokens as the evaluator would
// and keeps what it met: operands, operator steps, in-lists, and the state
// of the scanner at every point where a value may fail (so that errors
// report the same position) and at the end. That tree is laid out once as
// a program of stack ops; later runs run it and put the scanner where
// reading the text would have left it. Whatever
// the tree does not cover (calls, members, specified, guards, sections) is
// read from the text as before.

namespace {

// Thrown while walking an expression that cannot be laid out as a program. CompileEntry catches
// it, drops the nodes made so far and records that this place is read from the text.
struct TNotCompilable {};

// Counterpart of TDepth for steps that enter the evaluator several levels deep at once, undone on
// exceptions too.
struct TDepthBack {
  int& depth;
  int by;
  ~TDepthBack() { depth -= by; }
};

constexpr int kMaxCompiledDepth = 64;
// Longer relation code is read from the text: its trees would outweigh
// what they save.
constexpr std::size_t kMaxCompiledSourceBytes = 64 * 1024;
// Machine stack that evaluating from the text could need beyond the
// compiled run; closer to the bound, the text is read so that its stack
// error stays where it was.
constexpr std::ptrdiff_t kCompiledStackReserve = 512 * 1024;

// Has to name the tokens for which NextToken sets the value, because the walk uses it to know
// whether the current value stems from this expression.
bool SetsTokenValue(TTokenTyp k) { return IsValueToken(k) || k == ttArray; }

}  // namespace

// Snapshot of the scanner at one point: position, current token, previous kind and, if one was
// read since the start, the token value. EnterState puts it back, which is how a compiled run
// ends, or fails, at the same place as a reading of the text.
struct TInterpreterExpression::TCState {
  std::size_t pos = 0;
  TToken token;
  TTokenTyp prevKind = ttEnd;
  bool valueSet = false;  // a token with a value was read since the start
  TOCDValue value;
};

// One operand of the tree. Links to other nodes are indexes and not pointers, since the vectors
// that hold the nodes grow while the tree is being built. Which fields count depends on the kind.
struct TInterpreterExpression::TCOperand {
  // Read: an operand read from the text when it comes (calls, specified,
  // $self. and the like); it is only walked here to find where it ends.
  enum class TKind : std::uint8_t { Value, Identifier, Group, Not, Negate, Read, Nothing };
  TKind kind = TKind::Nothing;
  TOCDValue value;
  int slot = -1;   // identifier: its bound name
  int state = -1;  // identifier: where it is read; Not, Negate: after the operand; Read: its start
  int sub = -1;    // Group, Not: an evaluation; Negate: an operand
  int depth = 0;   // Read: the evaluator's nesting there
};

// One operator applied to the value on its left. The right side is an evaluation of its own,
// except for "in", which uses the range of items, and "if", which uses the state where its guard
// starts.
struct TInterpreterExpression::TCStep {
  TTokenTyp op = ttEnd;
  int rhs = -1;
  int state = -1;  // after the right side, where the operator is applied; if: where the guard starts
  int depth = 0;   // if: the evaluator's nesting there
  bool hasSecond = false;
  TOCDValue second;
  std::size_t itemBegin = 0;
  std::size_t itemEnd = 0;
  bool numbersOnly = false;  // in: every item a single number
};

// A first operand followed by steps from stepBegin up to but not including stepEnd, applied from
// left to right.
struct TInterpreterExpression::TCEval {
  int first = -1;
  std::size_t stepBegin = 0;
  std::size_t stepEnd = 0;
};

// Kept with its text by the scanner, as the tokens are.
struct TInterpreterExpression::TCompiled : TOCDTextData {
  struct TItem {
    enum class TKind : std::uint8_t { Number, Range, Bound, Text };
    TKind kind = TKind::Number;
    TTokenTyp sign = ttEnd;
    double low = 0;
    double high = 0;
    TOCDValue literal;
    int state = -1;
  };
  // One expression, by the token it starts at and what its reading
  // depends on besides the text.
  struct TEntry {
    // The key of an entry: token place, scanner position, token kind, previous kind and relation
    // type. The previous kind matters because a minus at the very start is read differently, and
    // the type because guards are read only in types 1 and 2.
    std::size_t start;
    std::size_t pos;
    TTokenTyp kind;
    TTokenTyp prevKind;
    char type;
    int root;  // -1: read from the text
    int end;
    std::size_t opBegin = 0;
    std::size_t opEnd = 0;
    int height = 0;  // stack slots the program needs
  };
  // Op of a program: `arg` is an operand (Value to Negate) or a step.
  struct TOp {
    enum class TKind : std::uint8_t { Value, Identifier, Read, Nothing, Not, Negate, If, Mark, In, LogicalLeft, Logical, Binary,
                                    BinaryValue };
    TKind kind;
    int arg;
  };
  std::vector<TEntry> entries;
  std::vector<TOp> ops;
  std::vector<TCEval> evals;
  std::vector<TCOperand> operands;
  std::vector<TCStep> steps;
  std::vector<TItem> items;
  std::vector<TCState> states;
  // Per condition kind ('1', '2'): whether a run of the text is one
  // expression statement, the entry it runs and the state after the first
  // token. Decided by the first run that compiled the expression.
  struct TWholeRun {
    bool decided = false;
    int entry = -1;
    int first = -1;
  };
  TWholeRun wholeRuns[2];
};

TInterpreterExpression::~TInterpreterExpression() = default;

TInterpreterExpression::TCompiled* TInterpreterExpression::CompiledForSource() {
  auto* c = static_cast<TCompiled*>(m_parser.TextData());
  // Created on first use and handed to the parser as data of its current text, so that later runs
  // of the same text find it again.
  if (c == nullptr) {
    auto made = std::make_unique<TCompiled>();
    c = made.get();
    m_parser.SetTextData(std::move(made));
  }
  return c;
}

// Runs the program for the expression at the scanner and returns true with the scanner behind it.
// False means that nothing was consumed and the caller has to read the text. The first attempt at
// a place compiles it, and known skips the search when the entry has been found already.
bool TInterpreterExpression::RunCompiled(TOCDValue& v, int known) {
  if (!m_compileOn || m_selfNext || m_parser.Source().size() > kMaxCompiledSourceBytes) return false;
  const auto* here = static_cast<const char*>(__builtin_frame_address(0));
  // Room for nested compiled work is demanded up front. Close to either limit the text is read,
  // and the overflow error comes from Push as usual.
  if (m_run.depth + 2 * kMaxCompiledDepth >= kStackSize ||
      (m_stackBase != nullptr && m_stackBase - here > kStackBudget - kCompiledStackReserve)) {
    return false;
  }
  TCompiled* c = CompiledForSource();
  if (c == nullptr) return false;
  int index = known >= 0 ? known : FindCompiledEntry(*c);
  if (index < 0) {
    // nothing is added while a compiled expression of this text runs: it
    // holds the nodes
    if (c->running > 0) return false;
    index = CompileEntry(*c);
  }
  const TCompiled::TEntry& entry = c->entries[static_cast<std::size_t>(index)];
  if (entry.root < 0) return false;
  const int end = entry.end;
  const int outerState = m_compiledState;
  // -1 means that the scanner itself is up to date. The outer program's value is saved, because
  // this program may be running inside a guard or an operand of that one.
  m_compiledState = -1;
  ++c->running;
  struct TLeave {
    int& running;
    ~TLeave() { --running; }
  } leave{c->running};
  // Nested programs share one value stack, each starting at the height it finds. Resetting m_cTop
  // to this base on failure drops whatever the broken-off program had pushed.
  const std::size_t base = m_cTop;
  if (m_cStack.size() < base + static_cast<std::size_t>(entry.height)) m_cStack.resize(base + static_cast<std::size_t>(entry.height));
  const std::size_t opBegin = entry.opBegin, opEnd = entry.opEnd;
  try {
    RunOps(*c, opBegin, opEnd);
  } catch (...) {
    m_cTop = base;
    const int failed = m_compiledState;
    m_compiledState = outerState;
    // Moves the scanner to where reading the text would have failed, so that Expression reports
    // that position. It is skipped for -1, where the scanner already stands there.
    if (failed >= 0) EnterState(*c, failed);
    TakeFirstValue();
    throw;
  }
  m_cTop = base;
  v = std::move(m_cStack[base].value);
  m_compiledState = outerState;
  EnterState(*c, end);
  return true;
}

int TInterpreterExpression::FindCompiledEntry(const TCompiled& c) const {
  return FindCompiledEntry(c, m_run.token, m_parser.Pos(), m_run.prevKind);
}

// Entries that did not compile are found as well, with root -1, which saves trying them again on
// each run.
int TInterpreterExpression::FindCompiledEntry(const TCompiled& c, const TToken& token, std::size_t pos,
                                              TTokenTyp prevKind) const {
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    const TCompiled::TEntry& e = c.entries[i];
    if (e.start == token.start && e.pos == pos && e.kind == token.kind && e.prevKind == prevKind &&
        e.type == m_typeCh) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

namespace {

// First tokens of a statement that is a condition in every relation kind.
bool StartsExpressionStatement(TTokenTyp k) {
  switch (k) {
    case ttInteger:
    case ttDecimal:
    case ttText:
    case ttNot:
    case ttMinus:
    case ttOpenParen:
    case ttTrue:
    case ttFalse:
    case ttSpecified:
      return true;
    default:
      return false;
  }
}

// The same for the condition kinds, whatever the domain.
bool StartsConditionExpression(TTokenTyp k) {
  return k == ttIdentifier || k == ttSubstr || StartsExpressionStatement(k);
}

}  // namespace

// For a text known to be one condition, this puts the scanner behind the first token and returns
// the entry to run, so the statement loop is not needed. undecided tells the caller that no run
// has settled the question yet, and that NoteWholeRun should be called after the first statement.
int TInterpreterExpression::WholeRunEntry(bool& undecided) {
  undecided = false;
  if (m_typeCh != '1' && m_typeCh != '2') return -1;
  auto* c = static_cast<TCompiled*>(m_parser.TextData());
  if (c == nullptr) {
    undecided = true;
    return -1;
  }
  const TCompiled::TWholeRun& w = c->wholeRuns[m_typeCh - '1'];
  if (!w.decided) {
    undecided = true;
    return -1;
  }
  if (w.entry < 0) return -1;
  // the scanner where the first token leaves it; its value waits (see
  // firstValue)
  const TCState& first = c->states[static_cast<std::size_t>(w.first)];
  m_parser.SetPos(first.pos);
  m_run.token = first.token;
  m_run.prevKind = first.prevKind;
  // Only the index of the state is stored, which saves copying a value that most runs do not need.
  // TakeFirstValue fetches it when something asks for the token's value.
  m_run.firstValue = first.valueSet ? w.first : -1;
  return w.entry;
}

void TInterpreterExpression::NoteWholeRun(const TCState& first) {
  // the text again after nested runs, and nothing added while it runs
  auto* c = static_cast<TCompiled*>(m_parser.TextData());
  if (c == nullptr || c->running > 0) return;
  TCompiled::TWholeRun& w = c->wholeRuns[m_typeCh - '1'];
  if (w.decided) return;
  // Called after the first statement: if the text does not end there, or began with another kind
  // of statement, it is marked as decided without an entry and runs through the statement loop
  // from then on.
  if (!StartsConditionExpression(first.token.kind) || Kind() != ttEnd) {
    w.decided = true;
    return;
  }
  // without an entry (compiling switched off) a later run decides
  const int index = FindCompiledEntry(*c, first.token, first.pos, first.prevKind);
  if (index < 0) return;
  w.decided = true;
  if (c->entries[static_cast<std::size_t>(index)].root < 0) return;
  c->states.push_back(first);
  w.entry = index;
  w.first = static_cast<int>(c->states.size() - 1);
}

int TInterpreterExpression::CompileEntry(TCompiled& c) {
  TCompiled::TEntry e{m_run.token.start, m_parser.Pos(), m_run.token.kind, m_run.prevKind, m_typeCh, -1, -1};
  // Sizes before the walk. If it fails, the vectors are cut back to them, so no half-built nodes
  // remain.
  const std::size_t sizes[] = {c.evals.size(), c.operands.size(), c.steps.size(), c.items.size(), c.states.size(),
                               c.entries.size(), c.ops.size()};
  const TSaved start = Save();
  const bool outerSeen = m_compileValueSeen;
  // The current token value may come from before this expression and differ between runs, so it
  // must not be stored in the program. The flag turns true once the walk itself has read a value.
  m_compileValueSeen = false;
  try {
    e.root = CompileEvaluate(c, -1, 0);
    e.end = CompileState(c);
    e.opBegin = c.ops.size();
    // Flattened after the whole tree has been walked, so nothing is written for a tree that fails
    // on the way.
    FlattenEval(c, e.root, 0, e.height);
    e.opEnd = c.ops.size();
  } catch (...) {
    // the entries of guards compiled on the way go with the nodes; those of
    // guards that did not compile hold none and stay, or every guard of a
    // chain would be tried again for each one around it (twice the time
    // per guard)
    e.root = -1;
    c.evals.resize(sizes[0]);
    c.operands.resize(sizes[1]);
    c.steps.resize(sizes[2]);
    c.items.resize(sizes[3]);
    c.states.resize(sizes[4]);
    c.entries.erase(std::remove_if(c.entries.begin() + static_cast<std::ptrdiff_t>(sizes[5]), c.entries.end(),
                                   [](const TCompiled::TEntry& nested) { return nested.root >= 0; }),
                    c.entries.end());
    c.ops.resize(sizes[6]);
  }
  // The walk has moved the scanner to the end of the expression. It goes back to the start, so
  // that either the program or the reading from the text begins there.
  Restore(start);
  m_compileValueSeen = outerSeen;
  c.entries.push_back(e);
  return static_cast<int>(c.entries.size() - 1);
}

void TInterpreterExpression::CompileNext(TCompiled&) {
  NextToken();
  if (SetsTokenValue(Kind())) m_compileValueSeen = true;
}

int TInterpreterExpression::CompileState(TCompiled& c) {
  TCState s;
  s.pos = m_parser.Pos();
  s.token = m_run.token;
  s.prevKind = m_run.prevKind;
  s.valueSet = m_compileValueSeen;
  // Without a value read since the start, the field stays empty and EnterState leaves the
  // scanner's value as it is, apart from a first value that is still waiting.
  if (s.valueSet) s.value = m_run.tokenValue;
  c.states.push_back(std::move(s));
  return static_cast<int>(c.states.size() - 1);
}

void TInterpreterExpression::EnterState(const TCompiled& c, int state) {
  const TCState& s = c.states[static_cast<std::size_t>(state)];
  m_parser.SetPos(s.pos);
  m_run.token = s.token;
  m_run.prevKind = s.prevKind;
  // A stored value is newer than the waiting first one, so the waiting one is dropped. Otherwise
  // the waiting one is the last value read and is taken over now.
  if (s.valueSet) {
    m_run.tokenValue = s.value;
    m_run.firstValue = -1;
  } else {
    TakeFirstValue();
  }
}

void TInterpreterExpression::TakeFirstValue() {
  if (m_run.firstValue < 0) return;
  // the state is one of the current text's
  const auto* c = static_cast<const TCompiled*>(m_parser.TextData());
  m_run.tokenValue = c->states[static_cast<std::size_t>(m_run.firstValue)].value;
  m_run.firstValue = -1;
}

// Walks the text by the rules of Evaluate but stores operands and steps instead of computing.
// Whatever Evaluate would report as an error throws TNotCompilable, so that the reading from the
// text raises it with its proper message.
int TInterpreterExpression::CompileEvaluate(TCompiled& c, int pending, int depth, bool required) {
  if (depth >= kMaxCompiledDepth) throw TNotCompilable{};
  // the reading from the text raises the error of a missing operand
  if ((pending >= 0 || required) && NoOperandHere()) throw TNotCompilable{};
  TCEval e;
  e.first = CompileOperand(c, depth + 1);
  if (IsValueToken(m_run.prevKind) && IsValueToken(Kind())) throw TNotCompilable{};
  // Collected locally, because the right sides add steps of their own to c.steps in the meantime.
  // Appending them at the end keeps the steps of one evaluation next to each other, as TCEval
  // needs.
  std::vector<TCStep> steps;
  for (;;) {
    const TTokenTyp op = Kind();
    if (op == ttIf) {
      if (pending >= 0 || !(m_typeCh == '1' || m_typeCh == '2')) break;
      // The guard is run as a whole expression of its own when the step
      // comes; here it is only walked to find where it ends.
      TCStep step;
      step.op = ttIf;
      step.depth = depth + 1;
      CompileNext(c);
      step.state = CompileState(c);
      // compiled now, as the guard may not compile while this one runs
      if (FindCompiledEntry(c) < 0) CompileEntry(c);
      // Compiling the guard has put the scanner back to its start. This second walk moves it past
      // the guard, and the nodes it makes are not used by the step.
      CompileEvaluate(c, -1, depth + 1);
      steps.push_back(std::move(step));
      continue;
    }
    const int prio = BinaryPriority(op);
    if (prio < 0) break;
    if ((op == ttPlus || op == ttMinus || op == ttConcat) && !IsOperandEnd(m_run.prevKind)) break;
    if (op == ttConcat ? pending > 0 : prio <= pending) break;
    TCStep step;
    step.op = op;
    if (op == ttIn) {
      CompileInList(c, step);
      steps.push_back(std::move(step));
      continue;
    }
    CompileNext(c);
    if (op == ttAnd || op == ttOr) {
      step.rhs = CompileEvaluate(c, prio, depth + 1);
      // Taken behind the right side, where Evaluate stands when it applies the operator. A failure
      // in the operator is reported from here.
      step.state = CompileState(c);
      steps.push_back(std::move(step));
      continue;
    }
    if (op == ttNotEqual) {
      const TSaved here = Save();
      const bool seen = m_compileValueSeen;
      CompileNext(c);
      if (Kind() == ttComma) {
        CompileNext(c);
        const TTokenTyp k = Kind();
        if (k != ttIdentifier && k != ttOpenBrace && k != ttSetPricingFactor && k != ttVarcond && k != ttTable &&
            k != ttSetDefault && k != ttSelf && k != ttDelDefault && k != ttEnd) {
          if (!m_compileValueSeen) throw TNotCompilable{};  // the value of a token before the expression
          step.hasSecond = true;
          step.second = m_run.tokenValue;
        }
      }
      Restore(here);
      m_compileValueSeen = seen;
    }
    step.rhs = CompileEvaluate(c, op == ttConcat ? 0 : prio, depth + 1);
    step.state = CompileState(c);
    if (step.hasSecond && Kind() == ttComma) {
      CompileNext(c);
      CompileNext(c);
    }
    steps.push_back(std::move(step));
  }
  e.stepBegin = c.steps.size();
  for (TCStep& s : steps) c.steps.push_back(std::move(s));
  e.stepEnd = c.steps.size();
  c.evals.push_back(e);
  return static_cast<int>(c.evals.size() - 1);
}

int TInterpreterExpression::CompileOperand(TCompiled& c, int depth) {
  using TKind = TCOperand::TKind;
  TCOperand o;
  switch (Kind()) {
    case ttInteger:
    case ttDecimal:
    case ttText:
    case ttTrue:
    case ttFalse:
      o.kind = TKind::Value;
      o.value = m_run.tokenValue;
      CompileNext(c);
      break;
    case ttIdentifier: {
      // Taken before moving on, because only the following tokens show whether this is a plain
      // name or a call or "specified", which has to be read again from here.
      const int start = CompileState(c);
      o.kind = TKind::Identifier;
      const std::string name = m_run.tokenValue.TextValue();
      CompileNext(c);
      if (Kind() == ttOpenParen || Kind() == ttOpenBracket) {
        CompileArguments(c, depth);
        o.kind = TKind::Read;
      }
      if (o.kind == TKind::Identifier) o.state = CompileState(c);
      if (Kind() == ttPeriod) throw TNotCompilable{};
      if (Kind() == ttSpecified) {
        CompileNext(c);
        o.kind = TKind::Read;
      } else if (Kind() == ttNot) {
        const TSaved here = Save();
        const bool seen = m_compileValueSeen;
        CompileNext(c);
        if (Kind() == ttSpecified) {
          CompileNext(c);
          o.kind = TKind::Read;
        } else {
          Restore(here);
          m_compileValueSeen = seen;
        }
      }
      if (o.kind == TKind::Read) {
        o.state = start;
        o.depth = depth;
      } else {
        // Binding the name to a slot now lets each run skip the lookup by name.
        o.slot = SlotFor(name);
      }
      break;
    }
    case ttSpecified: {
      o.kind = TKind::Read;
      o.state = CompileState(c);
      o.depth = depth;
      CompileNext(c);
      if (Kind() == ttSelf || Kind() == ttParent || Kind() == ttRoot) {
        CompileNext(c);
        if (Kind() != ttPeriod) throw TNotCompilable{};
        CompileNext(c);
      }
      if (Kind() != ttIdentifier) throw TNotCompilable{};
      CompileNext(c);
      if (Kind() == ttPeriod) {
        const TSaved here = Save();
        const bool seen = m_compileValueSeen;
        CompileNext(c);
        if (Kind() == ttIdentifier) {
          CompileNext(c);
        } else {
          Restore(here);
          m_compileValueSeen = seen;
        }
      }
      break;
    }
    case ttOpenParen:
      CompileNext(c);
      o.kind = TKind::Group;
      o.sub = CompileEvaluate(c, -1, depth, true);
      if (Kind() == ttCloseParen) CompileNext(c);
      else if (!AtEnd()) throw TNotCompilable{};
      break;
    case ttNot:
      CompileNext(c);
      o.kind = TKind::Not;
      o.sub = CompileEvaluate(c, OperatorPriority(ttNot), depth);
      o.state = CompileState(c);
      break;
    case ttMinus:
      if (m_run.prevKind == ttEnd) {
        CompileNext(c);
        if (Kind() != ttInteger && Kind() != ttDecimal) throw TNotCompilable{};
        o.kind = TKind::Value;
        // A signed number at the start of the source is folded into a constant, so no Negate op is
        // needed for it.
        o.value = Negate(m_run.tokenValue);
        CompileNext(c);
        break;
      }
      // Negate descends without an evaluation in between, so the limit on depth is tested here as
      // well.
      if (depth + 1 >= kMaxCompiledDepth) throw TNotCompilable{};
      CompileNext(c);
      o.kind = TKind::Negate;
      o.sub = CompileOperand(c, depth + 1);
      o.state = CompileState(c);
      break;
    case ttPlus:
    case ttConcat:
      CompileNext(c);
      o.kind = TKind::Group;
      o.sub = CompileEvaluate(c, OperatorPriority(ttNot), depth);
      break;
    case ttSelf:
    case ttParent:
    case ttRoot:
    case ttOpenBracket:
    case ttSubstr:
    case ttTable:
    case ttTypeOf:
      throw TNotCompilable{};
    default:
      if (BinaryPriority(Kind()) >= 0) throw TNotCompilable{};
      o.kind = TKind::Nothing;
      break;
  }
  c.operands.push_back(std::move(o));
  return static_cast<int>(c.operands.size() - 1);
}

// Walks the arguments of a call or index as the evaluator reads them.
void TInterpreterExpression::CompileArguments(TCompiled& c, int depth) {
  const TTokenTyp close = Kind() == ttOpenParen ? ttCloseParen : ttCloseBracket;
  CompileNext(c);
  if (Kind() == close) {
    CompileNext(c);
    return;
  }
  for (int count = 0;; ++count) {
    // Too many arguments or an array argument are left to the text, which raises the error or
    // evaluates the elements.
    if (count == kMaxInterpreterArgs || Kind() == ttOpenBracket) throw TNotCompilable{};
    CompileEvaluate(c, -1, depth);
    if (Kind() == ttComma) {
      CompileNext(c);
      continue;
    }
    if (Kind() != close) throw TNotCompilable{};
    CompileNext(c);
    return;
  }
}

void TInterpreterExpression::CompileInList(TCompiled& c, TCStep& step) {
  using TKind = TCompiled::TItem::TKind;
  CompileNext(c);
  if (Kind() != ttOpenParen) throw TNotCompilable{};
  CompileNext(c);
  step.itemBegin = c.items.size();
  for (;;) {
    if (Kind() == ttCloseParen) {
      CompileNext(c);
      break;
    }
    TCompiled::TItem item;
    bool textItem = false;
    switch (Kind()) {
      case ttInteger:
      case ttDecimal:
      case ttMinus: {
        bool negative = false;
        if (Kind() == ttMinus) {
          CompileNext(c);
          if (Kind() != ttInteger && Kind() != ttDecimal) throw TNotCompilable{};
          negative = true;
        }
        const bool isInteger = Kind() == ttInteger;
        item.low = m_run.tokenValue.ToDouble();
        if (negative) item.low = -item.low;
        CompileNext(c);
        item.kind = TKind::Number;
        if (isInteger && Kind() == ttMinus) {
          const TSaved here = Save();
          const bool seen = m_compileValueSeen;
          CompileNext(c);
          if (Kind() == ttInteger) {
            item.kind = TKind::Range;
            item.high = m_run.tokenValue.ToDouble();
            CompileNext(c);
          } else {
            Restore(here);
            m_compileValueSeen = seen;
          }
        }
        break;
      }
      case ttGreater:
      case ttLess:
      case ttGreaterEqual:
      case ttLessEqual:
        item.kind = TKind::Bound;
        item.sign = Kind();
        CompileNext(c);
        if (Kind() != ttInteger && Kind() != ttDecimal) throw TNotCompilable{};
        item.low = m_run.tokenValue.ToDouble();
        CompileNext(c);
        break;
      case ttText:
        textItem = true;
        item.kind = TKind::Text;
        item.literal = m_run.tokenValue;
        CompileNext(c);
        break;
      default:
        throw TNotCompilable{};
    }
    // Behind the item, where InList stands when it converts the left side, so that a failed
    // conversion is reported at the same place.
    item.state = CompileState(c);
    c.items.push_back(std::move(item));
    if (Kind() == ttComma || Kind() == ttPeriod || Kind() == ttSemicolon) {
      CompileNext(c);
      continue;
    }
    if (Kind() == ttCloseParen) {
      CompileNext(c);
      break;
    }
    if (textItem && AtEnd()) break;
    throw TNotCompilable{};
  }
  step.itemEnd = c.items.size();
  // An empty list passes this test too, so InListCompiled also checks that there is at least one
  // item before it uses the short way.
  step.numbersOnly = std::all_of(c.items.begin() + static_cast<std::ptrdiff_t>(step.itemBegin), c.items.end(),
                                 [](const TCompiled::TItem& item) { return item.kind == TKind::Number; });
}

// Operands push one value; a step works on the value below the top
// (its left side) and, for and, or and the binary operators, the top (its
// right side, whose program runs between a Mark or LogicalLeft and it).
void TInterpreterExpression::FlattenEval(TCompiled& c, int eval, int height, int& maxHeight) {
  using TKind = TCompiled::TOp::TKind;
  const TCEval e = c.evals[static_cast<std::size_t>(eval)];
  FlattenOperand(c, e.first, height, maxHeight);
  for (std::size_t i = e.stepBegin; i < e.stepEnd; ++i) {
    const TTokenTyp op = c.steps[i].op;
    const int step = static_cast<int>(i);
    if (op == ttIf) {
      c.ops.push_back({TKind::If, step});
    } else if (op == ttIn) {
      c.ops.push_back({TKind::In, step});
    } else {
      const bool logical = op == ttAnd || op == ttOr;
      const TCEval& rhs = c.evals[static_cast<std::size_t>(c.steps[i].rhs)];
      // With a single constant on the right, as in A = 5, one BinaryValue op replaces Mark, Value
      // and Binary. "and" and "or" are left out, since they need the undefined mark of each side.
      if (!logical && rhs.stepBegin == rhs.stepEnd &&
          c.operands[static_cast<std::size_t>(rhs.first)].kind == TCOperand::TKind::Value) {
        // a constant right side is not pushed
        c.ops.push_back({TKind::BinaryValue, step});
        maxHeight = std::max(maxHeight, height + 1);
        continue;
      }
      c.ops.push_back({logical ? TKind::LogicalLeft : TKind::Mark, step});
      FlattenEval(c, c.steps[i].rhs, height + 1, maxHeight);
      c.ops.push_back({logical ? TKind::Logical : TKind::Binary, step});
    }
  }
}

void TInterpreterExpression::FlattenOperand(TCompiled& c, int operand, int height, int& maxHeight) {
  using TKind = TCompiled::TOp::TKind;
  using TOperandKind = TCOperand::TKind;
  const TCOperand o = c.operands[static_cast<std::size_t>(operand)];
  switch (o.kind) {
    case TOperandKind::Group:
      // Parentheses leave no op of their own. The order of the ops already expresses the grouping.
      FlattenEval(c, o.sub, height, maxHeight);
      return;
    case TOperandKind::Not:
      FlattenEval(c, o.sub, height, maxHeight);
      c.ops.push_back({TKind::Not, operand});
      return;
    case TOperandKind::Negate:
      FlattenOperand(c, o.sub, height, maxHeight);
      c.ops.push_back({TKind::Negate, operand});
      return;
    case TOperandKind::Value: c.ops.push_back({TKind::Value, operand}); break;
    case TOperandKind::Identifier: c.ops.push_back({TKind::Identifier, operand}); break;
    case TOperandKind::Read: c.ops.push_back({TKind::Read, operand}); break;
    case TOperandKind::Nothing: c.ops.push_back({TKind::Nothing, operand}); break;
  }
  maxHeight = std::max(maxHeight, height + 1);
}

void TInterpreterExpression::CombineInto(TTokenTyp op, TOCDValue& left, TOCDValue& right, bool hasSecond,
                                         TOCDValue& second, TOCDValue& out) const {
  // out may be the same object as left, as in RunOps, so it is written only once the result is
  // known.
  if (op == ttEqual || op == ttNotEqual || op == ttGreater || op == ttLess || op == ttGreaterEqual ||
      op == ttLessEqual) {
    // two integers, or an integer and a decimal, with nothing undefined:
    // ordered as Compare orders them
    int order = 0;
    if (!m_run.undefined && !hasSecond && !left.IsText() && QuickOrder(left, right, order)) {
      out.AssignBoolean(OrderHolds(op, order));
      return;
    }
    out.AssignBoolean(Compare(op, left, right, m_run.undefined, hasSecond, second));
  } else {
    out = Combine(op, left, right, m_run.undefined, hasSecond, second);
  }
}

// The stack may grow in a nested run (a guard, an operand read from the
// text, a host callback): slots are named by index across those. The
// scanner's token is only set where an error is made with its position;
// elsewhere a failure puts it back from m_compiledState.
void TInterpreterExpression::RunOps(TCompiled& c, std::size_t begin, std::size_t end) {
  using TKind = TCompiled::TOp::TKind;
  // The nodes stay in place while the program runs (nothing is compiled
  // for its text then). The stack and its height are kept here and handed
  // over around the ops that may run others: those leave the height as
  // they found it, but may move the stack.
  const TCompiled::TOp* ops = c.ops.data();
  TCOperand* operands = c.operands.data();
  const TCStep* steps = c.steps.data();
  const TCEval* evals = c.evals.data();
  TStackSlot* stack = m_cStack.data();
  std::size_t top = m_cTop;
  TOCDValue scratch;
  // The right side of a BinaryValue step is an evaluation made of one constant operand. The
  // reference leads to the stored node itself, so code that might convert it has to work on a
  // copy.
  const auto constantOf = [&](const TCStep& s) -> TOCDValue& {
    return operands[static_cast<std::size_t>(evals[static_cast<std::size_t>(s.rhs)].first)].value;
  };
  for (std::size_t pc = begin; pc < end; ++pc) {
    const TCompiled::TOp op = ops[pc];
    switch (op.kind) {
      case TKind::Value:
        stack[top++].value = operands[static_cast<std::size_t>(op.arg)].value;
        break;
      case TKind::Identifier: {
        const TCOperand& o = operands[static_cast<std::size_t>(op.arg)];
        // GetSlotValue can fail or ask the host, and errors take their position from the token, so
        // it has to be set before the call.
        m_run.token = c.states[static_cast<std::size_t>(o.state)].token;
        m_compiledState = o.state;
        m_cTop = top;
        TOCDValue* v = GetSlotValue(o.slot, scratch);
        // The host may have started a nested run that enlarged the stack, so the pointer is
        // fetched again.
        stack = m_cStack.data();
        if (v == nullptr) Fail(ecUndeclared, m_slots[static_cast<std::size_t>(o.slot)]->name);
        if (v->IsEmpty()) m_run.undefined = true;
        // the value compared with a constant or looked up in a list: as the
        // next op does it, without the value copied onto the stack (Combine
        // changes neither side where they do not mix)
        const TCompiled::TOp next = pc + 1 < end ? ops[pc + 1] : op;
        if (next.kind == TKind::BinaryValue) {
          const TCStep& s = steps[static_cast<std::size_t>(next.arg)];
          TOCDValue& constant = constantOf(s);
          if (!Mixes(*v, constant) && !s.hasSecond) {
            CopyToResultException(*v);
            m_compiledState = s.state;
            TOCDValue& result = stack[top++].value;
            if (s.op == ttEqual && v->IsText() && constant.IsText()) {
              result.AssignBoolean(EqualUnlessUndefined(SameBytes(v->TextValue(), constant.TextValue()), m_run.undefined));
            } else {
              CombineInto(s.op, *v, constant, false, constant, result);
            }
            CopyToResultException(result);
            // The next op has just been done together with this one, so it is skipped.
            ++pc;
            break;
          }
        } else if (next.kind == TKind::In) {
          CopyToResultException(*v);
          TOCDValue& result = stack[top++].value;
          InListCompiled(c, steps[static_cast<std::size_t>(next.arg)], *v, result);
          CopyToResultException(result);
          ++pc;
          break;
        }
        stack[top++].value = *v;
        break;
      }
      case TKind::Read: {
        const TCOperand& o = operands[static_cast<std::size_t>(op.arg)];
        EnterState(c, o.state);
        m_compiledState = -1;  // the reading keeps the scanner where a failure leaves it
        // Adds the levels that a reading of the text would have reached here, so that nested code
        // meets the depth limit at the same point.
        m_run.depth += o.depth;
        TDepthBack back{m_run.depth, o.depth};
        m_cTop = top;
        TOCDValue v = Operand();
        stack = m_cStack.data();
        stack[top++].value = std::move(v);
        break;
      }
      case TKind::Nothing:
        stack[top++].value = TOCDValue();
        break;
      case TKind::Not:
      case TKind::Negate: {
        m_compiledState = operands[static_cast<std::size_t>(op.arg)].state;
        TOCDValue& value = stack[top - 1].value;
        value = op.kind == TKind::Not ? NotResult(value) : Negate(value);
        break;
      }
      case TKind::If: {
        const TCStep& s = steps[static_cast<std::size_t>(op.arg)];
        EnterState(c, s.state);
        m_compiledState = -1;  // the guard's reading keeps the scanner where a failure leaves it
        m_run.depth += s.depth;
        TDepthBack back{m_run.depth, s.depth};
        m_cTop = top;
        const TOCDValue cond = TypedExpression(TExpect::Boolean);
        stack = m_cStack.data();
        // A guard that fails makes the value computed so far true, as in Evaluate.
        if (!cond.BoolValue()) stack[top - 1].value = TOCDValue::Boolean(true);
        break;
      }
      case TKind::Mark:
        CopyToResultException(stack[top - 1].value);
        break;
      case TKind::In: {
        TOCDValue& left = stack[top - 1].value;
        CopyToResultException(left);
        InListCompiled(c, steps[static_cast<std::size_t>(op.arg)], left, left);
        CopyToResultException(left);
        break;
      }
      case TKind::LogicalLeft: {
        TStackSlot& left = stack[top - 1];
        CopyToResultException(left.value);
        // Kept in the stack slot, as "and" and "or" may be nested and each needs the mark of its
        // own left side when its Logical op comes.
        left.ul = m_run.undefined;
        m_run.undefined = false;
        break;
      }
      case TKind::BinaryValue: {
        const TCStep& s = steps[static_cast<std::size_t>(op.arg)];
        TOCDValue& constant = constantOf(s);
        TOCDValue& left = stack[top - 1].value;
        CopyToResultException(left);
        m_compiledState = s.state;
        // Combine changes its sides only where a number meets a text
        if (Mixes(left, constant) || s.hasSecond) {
          // A conversion overwrites its sides. The constant and the second value belong to the
          // program and are used again by later runs, so copies go in.
          TOCDValue right = constant;
          TOCDValue second = s.second;
          CombineInto(s.op, left, right, s.hasSecond, s.hasSecond ? second : right, left);
        } else {
          CombineInto(s.op, left, constant, false, constant, left);
        }
        CopyToResultException(left);
        break;
      }
      case TKind::Logical:
      case TKind::Binary: {
        const TCStep& s = steps[static_cast<std::size_t>(op.arg)];
        m_compiledState = s.state;
        // Left lies below right. The result replaces left, and dropping the top removes right.
        TStackSlot& left = stack[top - 2];
        TOCDValue& right = stack[top - 1].value;
        if (op.kind == TKind::Logical) {
          CombineLogical(s.op, left.value, right, left.ul);
        } else if (s.hasSecond) {
          TOCDValue second = s.second;
          CombineInto(s.op, left.value, right, true, second, left.value);
        } else {
          CombineInto(s.op, left.value, right, false, right, left.value);
        }
        --top;
        CopyToResultException(left.value);
        break;
      }
    }
  }
  m_cTop = top;
}

void TInterpreterExpression::InListCompiled(const TCompiled& c, const TCStep& step, const TOCDValue& left,
                                            TOCDValue& out) {
  using TKind = TCompiled::TItem::TKind;
  m_run.vResultException = false;
  bool result = false;
  const auto note = [&](bool match) {
    if (match) {
      result = true;
      m_run.vResultException = true;
    }
  };
  if (step.numbersOnly && step.itemBegin < step.itemEnd) {
    // the left side's number, read where the first item stands, decides all
    m_compiledState = c.items[step.itemBegin].state;
    const double number = left.ToDouble();
    // The items are compared exactly, without the decimals' tolerance, as in InList.
    for (std::size_t i = step.itemBegin; i < step.itemEnd; ++i) note(number == c.items[i].low);
    m_compiledState = c.items[step.itemEnd - 1].state;
  } else {
    // the number of the left side, read at the first item that needs it
    bool haveNumber = false;
    double number = 0;
    const auto numberOfLeft = [&] {
      if (!haveNumber) {
        number = left.ToDouble();
        haveNumber = true;
      }
      return number;
    };
    for (std::size_t i = step.itemBegin; i < step.itemEnd; ++i) {
      const TCompiled::TItem& item = c.items[i];
      m_compiledState = item.state;
      switch (item.kind) {
        case TKind::Number:
          note(numberOfLeft() == item.low);
          break;
        case TKind::Range: {
          const double l = numberOfLeft();
          note(l >= item.low && l <= item.high);
          break;
        }
        case TKind::Bound:
          note(InBoundMatch(item.sign, numberOfLeft(), item.low));
          break;
        case TKind::Text:
          note(InTextMatch(left, item.literal));
          break;
      }
    }
  }
  if (m_run.undefined && Is('1', 'C')) result = true;
  // out may be the same object as left, so it is written after the last item has been compared.
  out.AssignBoolean(result);
}

// --- statements -------------------------------------------------------------

namespace {

bool ContainsName(const TOCDStringList& list, std::string_view name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return SameName(s, name); });
}

}  // namespace

// Runs the text as a list of statements. A text known to be one condition goes straight to its
// compiled entry. Otherwise the state behind the first token is noted, the first statement is run,
// and NoteWholeRun decides whether later runs can take the short way.
void TInterpreterFunction::Run(std::string_view aOCDType, std::string_view aOCDDomain, TLanguageVersion aOCDLanguage) {
  StartRun(aOCDType, aOCDDomain, aOCDLanguage);
  ++m_activeRuns;
  struct TLeave {
    int& n;
    ~TLeave() { --n; }
  } leave{m_activeRuns};
  // Places to go on at after a block in braces, innermost last. Block pushes them and the closing
  // brace takes them off.
  std::vector<std::size_t> blocks;
  try {
    bool undecided = false;
    if (const int entry = WholeRunEntry(undecided); entry >= 0) {
      // the statement loop would stop at the end right after it
      m_run.vResult = TypedExpression(TExpect::Boolean, entry);
      return;
    }
    NextToken();
    if (undecided) {
      TCState first;
      first.pos = m_parser.Pos();
      first.token = m_run.token;
      first.prevKind = m_run.prevKind;
      first.valueSet = SetsTokenValue(Kind());
      if (first.valueSet) first.value = m_run.tokenValue;
      if (!Statement(blocks)) return;
      NoteWholeRun(first);
    }
    while (Statement(blocks)) {
    }
  } catch (const EOCDValueError&) {
    Fail(ecTypeMismatch);
  }
}

// Runs the statement at the scanner and returns false when the run is over: at the end of the
// text, when a condition section does not hold, or when an object's class is missing.
bool TInterpreterFunction::Statement(std::vector<std::size_t>& blocks) {
  const bool conditionKind = TypeCh() == '1' || TypeCh() == '2';
  if (StartsExpressionStatement(Kind())) {
    m_run.vResult = TypedExpression(TExpect::Boolean);
    return true;
  }
  switch (Kind()) {
    case ttEnd:
      return false;
    case ttIdentifier:
      if (conditionKind) {
        m_run.vResult = TypedExpression(TExpect::Boolean);
      } else {
        std::string name;
        InterpretIdentifierStatement(name);
      }
      return true;
    case ttCloseParen:
      NextToken();
      return true;
    case ttComma:
    case ttPeriod:
      NextToken();
      // In type 1, domain C, a comma or period joins conditions as "and" does: "A = 1, B = 2"
      // holds if both do. In other kinds it merely separates statements.
      if (Is('1', 'C') && !m_run.vResult.IsEmpty() && !AtEnd()) {
        const TOCDValue next = TypedExpression(TExpect::Boolean);
        m_run.vResult = TOCDValue::Boolean(m_run.vResult.ToBool() && next.BoolValue());
      }
      return true;
    case ttOpenBrace:
      Block(blocks);
      return true;
    case ttCloseBrace:
      if (!blocks.empty()) {
        const std::size_t back = blocks.back();
        blocks.pop_back();
        // The body of a block is done, so the scanner jumps to what follows the block. Without an
        // open block the brace is skipped.
        JumpTo(back);
      } else {
        NextToken();
      }
      return true;
    case ttIf:
      if (!conditionKind) FailNotImplemented("'" + m_run.tokenValue.ToText() + "'");
      NextToken();
      // A guard standing alone sets the result only when it is false: the relation then holds.
      // When it is true, the statements that follow decide.
      if (!TypedExpression(TExpect::Boolean).BoolValue()) m_run.vResult = TOCDValue::Boolean(true);
      return true;
    case ttSelf:
    case ttParent:
    case ttRoot: {
      const bool self = Kind() == ttSelf;
      NextToken();
      Expect(ttPeriod, ".");
      NextToken();
      // After "$self." in a condition the rest is evaluated at once in self form. Otherwise only
      // the prefix is consumed, and the name behind it is the next statement.
      if (self && conditionKind && Kind() == ttIdentifier) m_run.vResult = SelfCondition();
      return true;
    }
    case ttVarcond:
      VarcondStatement();
      return true;
    case ttSetPricingFactor:
      PricingFactorStatement();
      return true;
    case ttSetDefault:
      DefaultStatement(false);
      return true;
    case ttDelDefault:
      DefaultStatement(true);
      return true;
    case ttSetVisibility:
      VisibilityStatement();
      return true;
    case ttUserMessage:
      UserMessageStatement();
      return true;
    case ttSubstr:
      if (!conditionKind) FailNotImplemented("substr in " + m_run.type + m_run.domain);
      m_run.vResult = TypedExpression(TExpect::Boolean);
      return true;
    case ttTable:
      if (Is('3', 'C') || Is('3', 'P') || Is('5', 'C') || Is('6', 'C')) {
        TableAction();
      } else if (Is('1', 'C') || Is('2', 'C')) {
        m_run.vResult = TypedExpression(TExpect::Boolean);
      } else {
        throw std::runtime_error("Tabellenaufruf für diese Konfiguration nicht erlaubt.");
      }
      return true;
    case ttObjects:
      m_run.vResult = TOCDValue::Boolean(true);
      return ObjectsSection();
    case ttCondition: {
      // Passes over the word and the token behind it. A condition that is false ends the run, so
      // the restrictions after it are not carried out.
      NextToken();
      NextToken();
      const bool holds = TypedExpression(TExpect::Boolean).BoolValue();
      m_run.vResult = TOCDValue::Boolean(holds);
      return holds;
    }
    case ttRestrictions:
      m_run.vResult = TOCDValue::Boolean(true);
      RestrictionsSection();
      return true;
    default:
      FailNotImplemented("'" + m_run.tokenValue.ToText() + "'");
  }
}

void TInterpreterFunction::InterpretIdentifierStatement(std::string& Name) {
  std::string target = m_run.tokenValue.TextValue();
  NextToken();
  TakeMemberName(target);
  Name = target;
  if (Kind() == ttEqual) {
    NextToken();
    // The value is computed before the guard, because the guard stands behind it: "WIDTH = 80 if A
    // = 1". If the guard is false, the value is dropped and nothing is set.
    TOCDValue value = Expression();
    if (!OptionalCondition()) return;
    if (m_host != nullptr) {
      TCallbackScope scope(*this);
      m_host->OnSetOCDPropertyValue(target, value);
    }
    m_run.vResult.Clear();
    // Stored as a variable as well, so later statements of this run read the assigned value
    // without asking the host.
    SetValue(target, value, m_noArgs);
    return;
  }
  if (Kind() == ttIs) {
    NextToken();
    if (Kind() != ttInvisible) FailExpected("'INVISIBLE'");
    NextToken();
    // The form is read to its end, guard included, but its one effect is a debug message.
    if (OptionalCondition()) spdlog::debug("SAP Syntax IS INVISIBLE deaktiviert");
    return;
  }
  FailExpected("'='");
}

bool TInterpreterFunction::OptionalCondition() {
  if (Kind() != ttIf) return true;
  NextToken();
  return TypedExpression(TExpect::Boolean).BoolValue();
}

// A guard for a block stands behind its closing brace, so the body is first skipped, with nested
// braces counted. If the guard is absent or true, the scanner jumps back to the body. If it is
// false, the scanner is already past the block and the body does not run.
void TInterpreterFunction::Block(std::vector<std::size_t>& blocks) {
  const std::size_t body = m_parser.Pos();
  int level = 1;
  NextToken();
  for (;;) {
    if (AtEnd()) FailExpected("}");
    if (Kind() == ttOpenBrace) {
      ++level;
    } else if (Kind() == ttCloseBrace && --level == 0) {
      break;
    }
    NextToken();
  }
  NextToken();
  std::size_t back = m_run.token.start;  // an unguarded block goes on after its "}"
  if (Kind() == ttIf) {
    NextToken();
    if (!TypedExpression(TExpect::Boolean).BoolValue()) return;
    // Start of the first token behind the guard. JumpTo reads the token at that place again once
    // the body has run.
    back = m_run.token.start;
  }
  blocks.push_back(back);
  JumpTo(body);
}

void TInterpreterFunction::SetVarCond(const std::string& name, double factor, bool pricing) {
  if (!Is('3', 'P')) return;
  // An ordinary condition is reported once per name and run. Pricing factors are passed on each
  // time, since the same name may come with another factor.
  if (!pricing && ContainsName(m_run.varConds, name)) return;
  if (m_host == nullptr) return;
  {
    TCallbackScope scope(*this);
    m_host->OnSetVarCond(name, factor, pricing);
  }
  m_run.varConds.push_back(name);
}

void TInterpreterFunction::VarcondStatement() {
  NextToken();
  Expect(ttEqual, "'='");
  NextToken();
  const std::string name = Expression().ToText();
  if (OptionalCondition()) SetVarCond(name, 1.0, false);
}

void TInterpreterFunction::PricingFactorStatement() {
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  if (Kind() == ttSelf) {
    // Passes over $self, the comma and two more tokens, to reach the name of the condition.
    NextToken();  // $self
    NextToken();  // ,
    NextToken();
    NextToken();
  }
  if (Kind() == ttIdentifier && SameNameAscii(m_run.tokenValue.TextValue(), "varcond")) {
    NextToken();
    NextToken();
  }
  // Noted before evaluating, so that the token itself can serve as the name if the expression
  // yields an empty text.
  const std::string startText = TokenText();
  std::string name = Expression().ToText();
  if (name.empty()) name = startText;
  bool exists = false;
  if (m_host != nullptr) {
    TCallbackScope scope(*this);
    m_host->OnVarCondExists(name, exists);
  }
  Expect(ttComma, "','");
  NextToken();
  const TOCDValue factor = Expression();
  if (factor.IsEmpty()) exists = false;
  Expect(ttCloseParen, "')'");
  NextToken();
  // The guard is evaluated first in this test, so it is read past even if the condition does not
  // exist. A missing condition or an empty factor then sets nothing.
  if (OptionalCondition() && exists) SetVarCond(name, factor.ToDouble(), true);
}

void TInterpreterFunction::DefaultStatement(bool remove) {
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  Expect(ttSelf, "'$self'");
  NextToken();
  if (Kind() == ttPeriod) NextToken();
  Expect(ttIdentifier, "'Identifer'");
  const std::string name = m_run.tokenValue.TextValue();
  NextToken();
  if (Kind() == ttComma) NextToken();
  TOCDValue current;
  // Read before the value expression, so the comparison below uses what the property held at this
  // point.
  if (remove) current = ReadIdentifier(name);
  TOCDValue value = Expression();
  Expect(ttCloseParen, "')'");
  NextToken();
  // The guard comes first, so that the scanner passes it even without a host.
  if (!OptionalCondition() || m_host == nullptr) return;
  if (!remove) {
    TCallbackScope scope(*this);
    m_host->OnSetDefaultPropertyValue(name, value);
    return;
  }
  // The default is taken back only if the property still holds it: the host then gets an empty
  // value. Copies are compared, as the conversion may rewrite a side.
  TOCDValue a = value, b = current;
  ApplyConversionRule(a, b);
  if (CompareGeneral(a, b) == 0) {
    TOCDValue empty;
    TCallbackScope scope(*this);
    m_host->OnSetOCDPropertyValue(name, empty);
  }
}

void TInterpreterFunction::VisibilityStatement() {
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  // The property's name may be given in quotes or bare, and quotes must not become part of it.
  const std::string name = Kind() == ttText ? m_run.tokenValue.TextValue() : TokenText();
  NextToken();
  if (Kind() == ttComma) NextToken();
  const bool visible = TypedExpression(TExpect::Boolean).BoolValue();
  NextToken();  // the ")"
  if (OptionalCondition() && m_host != nullptr) {
    TCallbackScope scope(*this);
    m_host->OnSetVisibility(name, visible);
  }
}

void TInterpreterFunction::UserMessageStatement() {
  NextToken();
  const TOCDValue text = TypedExpression(TExpect::Text);
  if (OptionalCondition() && m_host != nullptr) {
    TCallbackScope scope(*this);
    m_host->OnUserMessage(text.TextValue());
  }
}

void TInterpreterFunction::TableAction() {
  NextToken();
  const std::string table = TokenText();
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  TOCDStringList values, inferences, selfList;
  std::string varcondColumn;
  bool hasVarcondColumn = false;
  while (Kind() != ttCloseParen) {
    if (AtEnd()) FailExpected("')'");
    const std::string column = TokenText();
    NextToken();
    Expect(ttEqual, "'='");
    NextToken();
    if (Kind() == ttText || Kind() == ttInteger || Kind() == ttDecimal) {
      // A constant is a key for the table, stored as "column=value". Its inference entry names the
      // column on both sides, since no property belongs to it.
      values.push_back(column + "=" + m_run.tokenValue.ToText());
      inferences.push_back(column + "=" + column);
      NextToken();
    } else if (Kind() == ttVarcond) {
      varcondColumn = column;
      hasVarcondColumn = true;
      NextToken();
    } else if (Kind() == ttSelf || Kind() == ttIdentifier) {
      bool self = false;
      if (Kind() == ttSelf) {
        NextToken();
        Expect(ttPeriod, ".");
        NextToken();
        self = true;
        if (Kind() == ttVarcond ||
            (Kind() == ttIdentifier && SameNameAscii(m_run.tokenValue.TextValue(), "varcond"))) {
          varcondColumn = column;
          hasVarcondColumn = true;
          NextToken();
          if (Kind() == ttComma) NextToken();
          else if (Kind() != ttCloseParen) FailExpected("')'");
          continue;
        }
        if (Kind() != ttIdentifier) FailExpected("'identifer'");
      }
      const std::string property = m_run.tokenValue.TextValue();
      NextToken();
      bool exists = true;
      if (m_host != nullptr) {
        TCallbackScope scope(*this);
        m_host->OnMerkmalExists(property, exists);
      }
      // A property that the host does not know is left out of the query, except for "$ban", which
      // is read all the same.
      if (exists || SameNameAscii(property, "$ban")) {
        const TOCDValue v = ReadIdentifier(property);
        values.push_back(column + "=" + v.ToText());
        inferences.push_back(property + "=" + column);
        if (self) selfList.push_back(property);
      }
    } else {
      FailExpected(std::string(ErrorText(ecIdentifer)));
    }
    if (Kind() == ttComma) NextToken();
    else if (Kind() != ttCloseParen) FailExpected("')'");
  }
  NextToken();
  const bool holds = OptionalCondition();
  // In type 3, domain P, a table with a condition column yields the name of a pricing condition,
  // which is set with factor 1. Without such a column it is handled as an ordinary table action
  // below.
  if (Is('3', 'P')) {
    if (!holds) return;
    if (m_host != nullptr && hasVarcondColumn) {
      TOCDValue result;
      {
        TCallbackScope scope(*this);
        m_host->OnTablePriceAction(table, values, inferences, varcondColumn, result);
      }
      if (!result.IsEmpty()) SetVarCond(result.ToText(), 1.0, false);
      return;
    }
  }
  if (holds && m_host != nullptr) {
    TCallbackScope scope(*this);
    m_host->OnTableAction(table, values, inferences, selfList);
  }
  // The action may have changed properties, so the values read so far are dropped and the next
  // read asks the host again.
  m_run.vars.Clear();
}

bool TInterpreterFunction::ObjectsSection() {
  m_run.hasObjectsPart = true;
  NextToken();
  auto classExists = [&](const std::string& cls) {
    bool exists = false;
    if (m_host != nullptr) {
      TCallbackScope scope(*this);
      m_host->OnMerkmalsKlasseExists(cls, exists);
    }
    return exists;
  };
  for (;;) {
    switch (Kind()) {
      case ttEnd:
        return true;
      case ttComma:
      case ttColon: {
        NextToken();
        const std::string name = TokenText();
        NextToken();
        Expect(ttIsA, "'is_a'");
        NextToken();
        if (Kind() == ttOpenParen) {
          NextToken();
          // A class type in parentheses, as in "X is_a (300) CLS", is skipped: the first step
          // passed the opening parenthesis and this one passes the number.
          NextToken();
          if (Kind() == ttCloseParen) NextToken();
        }
        std::string cls = TokenText();
        NextToken();
        bool exists = classExists(cls);
        // A second name after a comma is an alternative class, tried when the first one does not
        // exist. If neither does, the run ends.
        if (!exists && Kind() == ttComma) {
          NextToken();
          cls = TokenText();
          NextToken();
          exists = classExists(cls);
        }
        if (!exists) return false;
        m_run.vars.SetValue(name, TOCDValue::Text(cls), true);
        break;
      }
      case ttPeriod:
        NextToken();
        return true;
      case ttSemicolon:
      case ttWhere:
        NextToken();
        while (Kind() == ttIdentifier) {
          const std::string name = m_run.tokenValue.TextValue();
          NextToken();
          if (Kind() == ttEqual) NextToken();
          if (AtEnd()) break;
          // Binds the name to the next token's value: "W = WIDTH" makes W stand for WIDTH. The
          // Bound mark is what lets GetValue follow it in type 4.
          m_run.vars.SetValue(name, m_run.tokenValue, true);
          NextToken();
        }
        break;
      case ttCondition:
      case ttRestrictions:
        return true;
      default:
        NextToken();
    }
  }
}

std::string TInterpreterFunction::ReadRestrictionValue(const std::string& name) {
  // With an objects section, names are variables that GetValue follows to their property. Without
  // one they are read directly, as in type 1.
  return (m_run.hasObjectsPart ? ReadIdentifier(name) : ReadValueAsType1(name)).ToText();
}

void TInterpreterFunction::RestrictionsSection() {
  NextToken();
  for (;;) {
    switch (Kind()) {
      case ttEnd:
        return;
      case ttIdentifier:
        ValueRestriction();
        break;
      case ttComma:
      case ttColon:
        NextToken();
        break;
      case ttPeriod:
        NextToken();
        if (Kind() != ttInferences) return;
        // Without a table the inferences are only read past; InferencesPart does not call the host
        // then.
        InferencesPart({}, {});
        break;
      case ttRestrictions:
        return;
      case ttInferences:
        InferencesPart({}, {});
        break;
      case ttTable:
        TableRestriction();
        break;
      default:
        NextToken();
    }
  }
}

void TInterpreterFunction::ValueRestriction() {
  std::string name = m_run.tokenValue.TextValue();
  // With an objects section the name is a variable, and the restriction applies to the property
  // that it is bound to.
  if (m_run.hasObjectsPart) name = ReadValueAsType1(name).ToText();
  NextToken();
  TakeMemberName(name);
  TOCDStringList values;
  bool afterEqual = false;
  if (Kind() == ttEqual) {
    afterEqual = true;
    NextToken();
    if (NoOperandHere()) FailExpected(std::string(ErrorText(ecExpression)));
    if (Kind() == ttIdentifier) {
      const std::string v = ReadRestrictionValue(m_run.tokenValue.TextValue());
      // An empty value is not listed. With "=" the list then stays empty, and no restriction is
      // passed on.
      if (!v.empty()) values.push_back(v);
      NextToken();
      if (Kind() == ttPeriod) {
        const TSaved here = Save();
        NextToken();
        if (Kind() == ttInferences) {
          InferencesPart({}, {});
        } else if (Kind() == ttIdentifier) {
          values.push_back(ReadRestrictionValue(m_run.tokenValue.TextValue()));
          NextToken();
        } else {
          Restore(here);
        }
      }
    } else if (Kind() == ttMinus) {
      NextToken();
      if (Kind() != ttInteger && Kind() != ttDecimal) throw std::runtime_error("not implemented");
      values.push_back("-" + m_run.tokenValue.ToText());
      NextToken();
    } else if (!AtEnd()) {
      values.push_back(m_run.tokenValue.ToText());
      NextToken();
    }
  } else if (Kind() == ttIn) {
    NextToken();
    Expect(ttOpenParen, "'('");
    NextToken();
    while (Kind() != ttCloseParen) {
      if (AtEnd()) FailExpected("')'");
      values.push_back(m_run.tokenValue.ToText());
      NextToken();
      if (Kind() == ttComma) NextToken();
      else if (Kind() != ttCloseParen) FailExpected("')'");
    }
    NextToken();
  }
  bool holds = true;
  if (Kind() == ttIf) {
    NextToken();
    if (m_run.hasObjectsPart) {
      holds = TypedExpression(TExpect::Boolean).BoolValue();
    } else {
      // Without an objects section the guard is evaluated by the rules of type 1. The relation's
      // own type is put back afterwards, even if the guard throws.
      const std::string type = m_run.type;
      struct TBack {
        TInterpreterFunction& self;
        const std::string& type;
        ~TBack() { self.SetType(type); }
      } back{*this, type};
      SetType("1");
      holds = TypedExpression(TExpect::Boolean).BoolValue();
    }
  }
  // A "=" without a value says nothing, so the host is not called. An empty "in" list does go to
  // the host, as a restriction to no values.
  if (!holds || (afterEqual && values.empty()) || m_host == nullptr) return;
  TCallbackScope scope(*this);
  m_host->OnValueRestriction(name, values);
}

void TInterpreterFunction::TableRestriction() {
  NextToken();
  const std::string table = TokenText();
  NextToken();
  Expect(ttOpenParen, "'('");
  NextToken();
  TOCDStringList values;
  while (Kind() != ttCloseParen) {
    if (AtEnd()) FailExpected("')'");
    const std::string column = TokenText();
    NextToken();
    Expect(ttEqual, "'='");
    NextToken();
    if (Kind() != ttIdentifier) FailExpected(std::string(ErrorText(ecIdentifer)));
    std::string source = m_run.tokenValue.TextValue();
    NextToken();
    std::string value;
    const TSaved here = Save();
    bool member = false;
    if (Kind() == ttPeriod) {
      NextToken();
      if (Kind() == ttIdentifier) {
        member = true;
        source = m_run.tokenValue.TextValue();
        NextToken();
      } else {
        Restore(here);
      }
    }
    if (member) {
      // Asked before reading, because ReadIdentifier itself may add the variable. A new one is
      // then bound to its own name, which GetValue recognises as a placeholder and so goes on to
      // ask the host.
      const bool known = m_run.vars.FindVar(source) != nullptr;
      value = ReadIdentifier(source).ToText();
      if (!known) m_run.vars.SetValue(source, TOCDValue::Text(source), true);
    } else {
      value = ReadRestrictionValue(source);
    }
    values.push_back(column + "=" + value);
    // Notes which column a name was matched with. InferencesPart uses these pairs to add the
    // column to each inferred name.
    m_run.restrictionTableParameters.push_back(source + "=" + column);
    if (Kind() == ttComma) NextToken();
    else if (Kind() != ttCloseParen) FailExpected("')'");
  }
  NextToken();
  if (!OptionalCondition()) return;
  // The inferences stand further on in the text but belong to this table's query, so the scanner
  // runs ahead to them and then comes back for the restrictions in between.
  const TSaved here = Save();
  while (!AtEnd() && Kind() != ttInferences) NextToken();
  if (Kind() == ttInferences) InferencesPart(table, values);
  Restore(here);
}

void TInterpreterFunction::InferencesPart(const std::string& table, const TOCDStringList& values) {
  NextToken();
  TOCDStringList inferred;
  while (!AtEnd() && Kind() != ttPeriod) {
    if (Kind() != ttIdentifier) {
      NextToken();
      continue;
    }
    std::string name = m_run.tokenValue.TextValue();
    NextToken();
    if (Kind() == ttPeriod) {
      const TSaved here = Save();
      NextToken();
      if (Kind() == ttIdentifier) {
        name = m_run.tokenValue.TextValue();
        NextToken();
      } else {
        Restore(here);
      }
    }
    // With an objects section the binding's text, and so the property's name, is wanted; otherwise
    // the value is. If nothing comes back, the name itself is used.
    const TOCDValue v = m_run.hasObjectsPart ? ReadValueAsType1(name) : ReadIdentifier(name);
    std::string entry = v.IsEmpty() ? name : v.ToText();
    for (const std::string& p : m_run.restrictionTableParameters) {
      const auto eq = p.find('=');
      // The part from "=" on is appended: with the pair "W=COL" and W standing for WIDTH, the
      // entry becomes "WIDTH=COL". The first pair with that name counts.
      if (eq != std::string::npos && SameName(std::string_view(p).substr(0, eq), name)) {
        entry += p.substr(eq);
        break;
      }
    }
    inferred.push_back(std::move(entry));
  }
  // The names have been read by now, so the scanner stands behind the section even if no table is
  // to be asked.
  if (m_host == nullptr || table.empty()) return;
  bool result = false;
  {
    TCallbackScope scope(*this);
    m_host->OnTableRestriction(table, values, inferred, result);
  }
  m_run.vResult = TOCDValue::Boolean(result);
}

}  // namespace kelmoria::configurator
