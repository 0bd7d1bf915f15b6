/*
 * Runs expressions as catalogue data writes them and compares the outcome, as text, with a fixed
 * expectation. A test host supplies the article's properties. Most expressions pass through a
 * helper that runs them uncompiled and compiled and reports any difference between the two, so a
 * table row also checks that both ways agree. The later tests call the wildcard matcher, the
 * number conversions and the value type directly, without an interpreter.
 */
#include <gtest/gtest.h>

#include <string>

#include "OCDFunction.h"
#include "OCDInterpreter.h"
#include "OcdTestHost.h"

using namespace kelmoria::configurator;
using kelmoria::configurator::testing::Describe;
using kelmoria::configurator::testing::TContraryHost;
using kelmoria::configurator::testing::TTestHost;

namespace {

// The expected results in the tables depend on these values, so changing one changes many rows.
// Numbers in names such as N5, W2 and W7 repeat the value, and D15 is 1.5.
void FillArticle(TTestHost& host) {
  host.Props["N5"] = TOCDValue::Integer(5);
  host.Props["D15"] = TOCDValue::Decimal(1.5);
  host.Props["T"] = TOCDValue::Text("ABC");
  host.Props["NAME"] = TOCDValue::Text("XYZ");
  host.Props["B1"] = TOCDValue::Integer(1);
  host.Props["W2"] = TOCDValue::Integer(2);
  host.Props["W7"] = TOCDValue::Integer(7);
  // This name is also that of a built-in function. The table expects I:3 for SIZE(T) and I:0 for
  // SIZE alone, so the function wins and "PROP" never shows up.
  host.Props["SIZE"] = TOCDValue::Text("PROP");
  // Literals in an expression are turned to upper case, but a property's text is not. This one
  // therefore differs from 'ABC' until toupper is applied.
  host.Props["LOW"] = TOCDValue::Text("abc");
  // COLOR, A, U: not set, the host answers empty
}

// Value as Describe gives it, or "error <code>: <message>"; with the
// result an exception gives and the last error.
std::string RunOnce(TInterpreterExpression& interpreter, const char* source, const char* kind, std::string& rest) {
  interpreter.SetSource(source);
  // kind must have the form "2/C": its first character is the relation type and its third the
  // domain.
  const std::string type(kind, 1), domain(kind + 2, 1);
  std::string value;
  try {
    interpreter.Run(type, domain, TLanguageVersion::lvOCD21);
    value = Describe(interpreter.VResult());
  } catch (const EInterpreterError& e) {
    // The position is appended so that the comparison between text and compiled runs covers it
    // too. It is cut off again before the result reaches the tables.
    value = "error " + std::to_string(e.ErrCode) + ": " + e.what() + " at " + std::to_string(e.ErrPos);
  } catch (const std::exception& e) {
    // Other exceptions, such as the range check error of NAME[0], have no code or position. They
    // get the prefix "error:" with no number, which keeps them apart from interpreter errors.
    value = std::string("error: ") + e.what();
  }
  // This state is read after successful runs as well, since a compiled run must leave the same
  // state behind as one read from the text.
  rest = std::string(interpreter.VResultException() ? " exception-true" : " exception-false") + " last " +
         std::to_string(interpreter.LastError().ErrCode) + "/" + std::to_string(interpreter.LastError().ErrPos);
  return value;
}

// Every case is read from the text and run compiled (twice: the first run
// compiles, the second runs the compiled form); all runs must agree.
std::string EvaluateWith(IOCDInterpreterHost* host, const char* source, const char* kind, bool placeHolder = false) {
  std::string first, firstRest;
  for (const bool compiled : {false, true}) {
    // Created once per mode and not once per run, because the second compiled run needs the form
    // that the first one stored.
    TInterpreterExpression interpreter;
    interpreter.SetHost(host);
    interpreter.SetPlaceHolderOn(placeHolder);
    interpreter.SetCompiledExpressions(compiled);
    for (int run = 0; run < (compiled ? 2 : 1); ++run) {
      std::string rest;
      const std::string value = RunOnce(interpreter, source, kind, rest);
      if (!compiled) {
        first = value;
        firstRest = rest;
      } else if (value + rest != first + firstRest) {
        // The difference is returned as the result instead of being asserted here. It matches no
        // expected value, so the caller's comparison fails and prints both outcomes.
        return "compiled run " + std::to_string(run) + " gives " + value + rest + ", read from the text " + first +
               firstRest;
      }
    }
  }
  // the tables give errors without their position
  const auto at = first.rfind(" at ");
  // Only results starting with "error " and a code are cut, at the last " at ". For example,
  // "error 53: Type mistmatch at 6" becomes "error 53: Type mistmatch", while "error: range check
  // error" stays whole.
  return first.rfind("error ", 0) == 0 && at != std::string::npos ? first.substr(0, at) : first;
}

// Builds a new host for each call, so nothing an expression does to the article reaches the next
// case. Without a host the interpreter gets a null pointer.
std::string Evaluate(const char* source, const char* kind, bool placeHolder = false, bool withHost = true) {
  TTestHost host;
  FillArticle(host);
  return EvaluateWith(withHost ? &host : nullptr, source, kind, placeHolder);
}

// The expected text is what Describe gives, with a prefix for the kind of value, such as "B:True",
// "D:3.5" or "T:AB", and "E" for an empty one. An error appears with its code but without its
// position.
struct TEvalCase {
  const char* source;
  const char* kind;  // "2/C"
  const char* expected;
};

class OcdEvaluation : public ::testing::TestWithParam<TEvalCase> {};

TEST_P(OcdEvaluation, GivesValueOrError) {
  const TEvalCase& c = GetParam();
  EXPECT_EQ(Evaluate(c.source, c.kind), c.expected) << c.source << " in " << c.kind;
}

// Some rows fix rules that are easy to break. "=" binds tighter than "||", so 'A' || 'B' = 'B' is
// 'A' || True and gives "ATrue". An index counts from 1 but substr from 0: NAME[2] is Y,
// substr('ABCDEF', 2) is CDEF. In a list, 1 - 3 is a range and not a subtraction, so 2 is in it
// and 5 is not. A condition whose guard is false counts as true. An undefined property makes COLOR
// = 'RED' true in kind 1/C but false in 2/C.
const TEvalCase kEvalCases[] = {
    // calls, indexes and specified between compiled operands
    {"N5 specified and B1 = 1 or COLOR not specified", "2/C", "B:True"},
    {"pow(W2, 3) + N5 * sqr(W2) > 27", "2/C", "B:True"},
    {"string(N5 div 2) || NAME[2] = '2Y'", "2/C", "D:2"},
    {"toupper(LOW) in ('AB*', 'ABC') and specified N5", "2/C", "B:True"},
    {"sign(-N5) = -1 if specified COLOR", "1/C", "B:True"},
    {"size(T, 1) = 3", "2/C", "B:True"},
    {"W2 = 2 and pow(COLOR, 2) = 0", "1/C", "B:True"},
    // guards inside conditions
    {"N5 = 5 if T = 'ABC'", "1/C", "B:True"},
    {"N5 = 4 if T = 'X'", "2/C", "B:True"},
    {"N5 = 4 if T = 'ABC'", "2/C", "B:False"},
    {"(N5 = 4 if T = 'X') and B1 = 1", "2/C", "B:True"},
    {"N5 = 5 if N5", "2/C", "error 105: Type of expression must be boolean"},
    {"N5 = 5 if 7 div 0 = 1", "2/C", "error 53: Type mistmatch"},
    {"N5 = 5 if COLOR = 'RED' and A = 1", "1/C", "B:True"},
    {"N5 = 5 if T = 'ABC' if D15 > 2", "2/C", "B:True"},
    // a guard inside a call, read while the expression around runs compiled
    {"B1 = 1 and pow(W2 if N5 = 4, 2) = 4", "2/C", "B:False"},
    {"B1 = 1 and pow(W2 if N5 = 5, 2) = 4", "1/C", "B:True"},
    // arithmetic and priorities
    {"2 + 3 * 4", "2/C", "I:14"},
    {"10 - 4 - 3", "2/C", "I:3"},
    {"7 / 2", "2/C", "D:3.5"},
    {"7 div 2", "2/C", "I:3"},
    {"N5 / 0", "2/C", "I8:0"},
    {"7 div 0", "2/C", "error 53: Type mistmatch"},
    {"1 >= 2 = 2", "2/C", "B:True"},
    {"'A' || 'B'", "2/C", "T:AB"},
    {"1 || 2", "2/C", "I:3"},
    {"'A' = 'A' || 'B'", "2/C", "T:TrueB"},
    {"'A' || 'B' = 'B'", "2/C", "T:ATrue"},
    {"T + U", "3/C", "E"},
    {"T || U", "5/C", "E"},
    // prefix minus takes its operand only
    {"-2 + 3", "2/C", "I:1"},
    {"N5 = -2 + 7", "2/C", "B:True"},
    {"N5 = -N5 + 10", "2/C", "B:True"},
    {"-N5", "2/C", "error 103: Number expected but 'N5' found"},
    {"not 1 = 2", "2/C", "B:True"},
    // conversions and tolerance
    {"'10' = 10", "2/C", "B:True"},
    {"'10,5' = 10.5", "2/C", "B:True"},
    {"'abc' = 10", "2/C", "B:False"},
    {"0.1 + 0.2 = 0.3", "2/C", "B:True"},
    {"1 = 1.0000000001", "2/C", "B:False"},
    {"'B' > 'A'", "2/C", "B:True"},
    {"T * 2", "2/C", "error 53: Type mistmatch"},
    // undefined values per relation kind
    {"COLOR = 'RED'", "1/C", "B:True"},
    {"COLOR = 'RED'", "3/P", "B:False"},
    {"COLOR = 'RED'", "2/C", "B:False"},
    {"A > 5 and B1 = 1", "1/C", "B:True"},
    {"A > 5 and B1 = 2", "1/C", "B:False"},
    {"A = 1 or B1 = 2", "2/C", "B:False"},
    {"A >= 1", "3/C", "B:False"},
    {"not A = 1", "1/C", "B:True"},
    {"A = 1 and B1 = 1", "3/C", "B:False"},
    {"U <> 'A'", "2/C", "B:False"},
    // in lists
    {"W2 in (1 - 3, 7)", "2/C", "B:True"},
    {"W7 in (1 - 3, 7)", "2/C", "B:True"},
    {"N5 in (1 - 3, 7)", "2/C", "B:False"},
    {"N5 in (> 4)", "2/C", "B:True"},
    {"N5 in (-1; 5.0)", "2/C", "B:True"},
    {"D15 in (1.5)", "2/C", "B:True"},
    {"T in ('AB*')", "2/C", "B:False"},
    {"'AB*' in ('AB*')", "2/C", "B:True"},
    {"COLOR in ('RED')", "1/C", "B:True"},
    {"COLOR in ('RED')", "2/C", "B:False"},
    {"N5 in (> X)", "2/C",
     "error 2: Internal interpreter error: Im \"in\" - Operator verwendetes \">\" - Zeichen welches nicht mit "
     "Integer/Double verwendet wurde. not implemented"},
    {"N5 in (- X)", "2/C",
     "error 2: Internal interpreter error: Im \"in\" - Operator verwendetes Minus-Zeichen welches nicht mit "
     "Integer/Double verwendet wurde. not implemented"},
    {"T in (1)", "2/C", "error 53: Type mistmatch"},
    {"N5 in 1", "2/C", "error 103: '(' expected but '1' found"},
    {"N5 in (1, 2", "2/C", "error 103: ')' expected but End of File found"},
    {"T in ('X', 'ABC'", "2/C", "B:True"},
    // <> with a second value
    {"T <> 'ABC', 'B'", "2/C", "B:False"},
    {"T <> 'X', 'ABC'", "2/C", "B:False"},
    {"T <> 'X', 'B'", "2/C", "B:True"},
    {"T <> 'X', N5 = 1", "2/C", "B:True"},
    // specified
    {"N5 specified", "2/C", "B:True"},
    {"COLOR specified", "2/C", "B:False"},
    {"COLOR not specified", "2/C", "B:True"},
    {"specified $self.N5", "2/C", "B:True"},
    {"specified", "2/C", "error 103: 'identifer' expected but End of File found"},
    // substr, indexing, sets
    {"substr('ABCDEF', 2, 3)", "2/C", "T:CDE"},
    {"substr('ABCDEF', 2)", "2/C", "T:CDEF"},
    {"substr('ABC', 'X')", "2/C", "error 108: Type of expression must be integer"},
    {"substr(1 div 0, 0)", "2/C", "T:"},
    {"NAME[2]", "2/C", "T:Y"},
    {"NAME[0]", "2/C", "error: range check error"},
    {"NAME[4]", "2/C", "error: range check error"},
    {"NAME[1, 2]", "2/C", "error 172: Too many array bounds"},
    {"N5[1]", "2/C", "error 176: Array type required"},
    {"[1, 2] = 3", "2/C", "B:True"},
    {"[W2, 0]", "2/C", "S:4"},
    {"[T]", "2/C", "error 108: Type of expression must be integer"},
    // identifiers and syntax
    {"SIZE(T)", "2/C", "I:3"},
    {"SIZE", "2/C", "I:0"},
    {"N5 B1", "2/C", "error 110: Missing operator or semicolon"},
    {"(N5", "2/C", "I:5"},
    {"(N5 B1)", "2/C", "error 110: Missing operator or semicolon"},
    {"N5 = * 2", "2/C", "error 103: Expression expected but '*' found"},
    {"'abc", "2/C", "error 103: Expression expected but ''ABC' found"},
    {"A", "2/C", "error 103: Expression expected but End of File found"},
    {"A", "3/C", "E"},
    {"(* remark", "2/C", "error 101: Error in remark"},
    {"99999999999", "2/C", "error 2: Internal interpreter error: 99999999999"},
    {"N5 if B1 = 2", "2/C", "B:True"},
    {"N5 = 5 if B1 = 1", "1/C", "B:True"},
    {"table TB(C = 'X', D = N5)", "2/C", "B:True"},
    {"table TB(C = COLOR)", "2/C", "B:True"},
    {"table TB(C = 'X')", "5/C", "error: Tabellenaufruf für diese Konfiguration nicht erlaubt."},
    {"type_of a b c d e f g h", "2/C", "B:False"},
    // built-in functions
    {"pow(2, 10)", "2/C", "D:1024"},
    {"sqr(3)", "2/C", "D:9"},
    {"sqrt(2.25)", "2/C", "D:1.5"},
    {"sqrt(-1)", "2/C", "error 53: Type mistmatch"},
    {"fabs(-3)", "2/C", "I:3"},
    {"fabs(-3.5)", "2/C", "D:3.5"},
    {"ceil(1.2)", "2/C", "I:2"},
    {"floor(-1.2)", "2/C", "I:-2"},
    {"trunc(-1.7)", "2/C", "I:-1"},
    {"frac(-1.25)", "2/C", "D:-0.25"},
    {"sign(-0.4)", "2/C", "I8:0"},
    {"sign(2.5)", "2/C", "I8:1"},
    {"sign(-7) = -1", "2/C", "B:True"},
    {"string(1.5)", "2/C", "T:1.5"},
    {"string(15)", "2/C", "T:15"},
    {"string(1 / 3)", "2/C", "T:0.333333333333333"},
    {"int('12', 0)", "2/C", "I:12"},
    {"int('X', 7)", "2/C", "I:7"},
    {"float('1.5', 0)", "2/C", "D:1.5"},
    {"float('1,5', 9)", "2/C", "D:9"},
    {"float(N5, 0)", "2/C", "D:5"},
    {"size('')", "2/C", "I:0"},
    {"size('Äö')", "2/C", "I:2"},
    {"trim('  A  ')", "2/C", "T:A"},
    {"ltrim('  A  ') || '|'", "2/C", "T:A  |"},
    {"tolower('ÄB')", "2/C", "T:äb"},
    {"toupper(tolower(T))", "2/C", "T:ABC"},
    {"pow('X', 2)", "2/C", "error 53: Type mistmatch"},
};

// Each row becomes a test of its own, so one failing row does not stop the others.
INSTANTIATE_TEST_SUITE_P(Table, OcdEvaluation, ::testing::ValuesIn(kEvalCases));

// The same T in ('AB*') is false in the table above, where placeholders are off and the star is an
// ordinary character.
TEST(OcdEvaluation, WildcardsOnlyWithPlaceHolders) {
  EXPECT_EQ(Evaluate("T in ('AB*')", "2/C", true), "B:True");
  EXPECT_EQ(Evaluate("T in ('A?C', 'Q')", "2/C", true), "B:True");
  EXPECT_EQ(Evaluate("T in ('ab*')", "2/C", true), "B:True");  // literals are upper case
  // The literal becomes 'AB*' while the property stays "abc", and the comparison respects case.
  EXPECT_EQ(Evaluate("LOW in ('ab*')", "2/C", true), "B:False");
  EXPECT_EQ(Evaluate("T in ('*********')", "2/C", true),
            "error: CompareWildString(*********, ABC)\r\ntoo many levels of '*'");
}

// $self.X specified looks at the value; the other forms ask the host, which
// here says N5 (with a value) is not chosen and COLOR (without) is.
TEST(OcdEvaluation, SelfSpecifiedLooksAtTheValue) {
  // Because this host answers the opposite of what the values say, each result shows which source
  // was asked. A plain TTestHost would give the same answer both ways.
  TContraryHost host;
  FillArticle(host);
  // Only the form with $self in front and "specified" behind reads the value. "$self.N5 specified"
  // is true because N5 is 5, but "specified $self.N5" goes to the host and is false.
  const TEvalCase cases[] = {
      {"$self.N5 specified", "2/C", "B:True"},
      {"$self.COLOR specified", "2/C", "B:False"},
      {"$self.COLOR specified", "1/C", "B:False"},
      {"B1 = 1 and $self.N5 specified", "2/C", "B:True"},
      {"not $self.COLOR specified", "2/C", "B:True"},
      {"N5 specified", "2/C", "B:False"},
      {"COLOR specified", "2/C", "B:True"},
      {"specified $self.N5", "2/C", "B:False"},
  };
  for (const TEvalCase& c : cases) EXPECT_EQ(EvaluateWith(&host, c.source, c.kind), c.expected) << c.source;
}

// With a host, a name it doesn't know is an undefined value and the expression goes on. Without
// one, the same name is error 104. Literals and built-in functions need no host, so size('ab')
// still works.
TEST(OcdEvaluation, UnknownNamesWithoutHost) {
  EXPECT_EQ(Evaluate("Q = 1", "2/C", false, false), "error 104: Undeclared identifer 'Q'");
  EXPECT_EQ(Evaluate("size('ab') = 2", "2/C", false, false), "B:True");
  EXPECT_EQ(Evaluate("Q specified", "2/C", false, false), "error 104: Undeclared identifer 'Q'");
}

TEST(OcdEvaluation, ErrorsReportCharacterPositions) {
  TInterpreterExpression interpreter;
  // The text has seven characters but eight bytes in UTF-8, since ä takes two. A position counted
  // in bytes would come out as 8 and not 7.
  interpreter.SetSource("'ä' = Q");
  try {
    interpreter.Run("2", "C", TLanguageVersion::lvOCD21);
    // Reached only when Run returns normally, which would mean the unknown name was accepted.
    FAIL();
  } catch (const EInterpreterError& e) {
    EXPECT_EQ(e.ErrCode, 104);
    EXPECT_EQ(e.ErrPos, 7);  // at the end, after the name
  }
}

// Twenty thousand levels must end in an ordinary interpreter error, because a real overflow of the
// call stack would end the whole test program. Brackets, minus, "not" and function calls are each
// tried, so a new construct that nests needs its own limit and its own case here.
TEST(OcdEvaluation, DeepNestingEndsInStackError) {
  struct TCase {
    std::string prefix, suffix;
  };
  for (const TCase& c : {TCase{"(", ")"}, TCase{"-", ""}, TCase{"not ", ""}, TCase{"fabs(", ")"}}) {
    std::string source = "1 + ";
    for (int i = 0; i < 20000; ++i) source += c.prefix;
    source += "1";
    // Minus and "not" have nothing to close, so their suffix is empty and this loop adds nothing.
    for (int i = 0; i < 20000; ++i) source += c.suffix;
    EXPECT_EQ(Evaluate(source.c_str(), "2/C"), "error 2: Internal interpreter error: Stack overflow") << c.prefix;
  }
}

// When a run throws, VResultException gives the last boolean worked out before the failure. N5 = 5
// is true and N5 = 4 is false, and then T * 2 fails because T is "ABC". The false cases also show
// that "and" goes on to its right side after a false left side, otherwise nothing would be thrown.
TEST(OcdEvaluation, ResultExceptionFollowsTheLastBoolean) {
  TTestHost host;
  FillArticle(host);
  TInterpreterExpression interpreter;
  interpreter.SetHost(&host);
  struct TCase {
    const char* source;
    bool expected;
  };
  // The order matters, as one interpreter runs all four cases. "T * 2" has no boolean of its own
  // and follows a run that ended with false, so its true shows that each run starts from true
  // again.
  for (const TCase& c : {TCase{"N5 = 5 and T * 2 = 1", true}, TCase{"N5 = 4 and T * 2 = 1", false},
                         TCase{"N5 in (7) and T * 2 = 1", false}, TCase{"T * 2", true}}) {
    interpreter.SetSource(c.source);
    EXPECT_THROW(interpreter.Run("2", "C", TLanguageVersion::lvOCD21), EInterpreterError) << c.source;
    EXPECT_EQ(interpreter.VResultException(), c.expected) << c.source;
  }
  // A failure while resolving a name is kept in LastError as well.
  interpreter.SetSource("pow(T, 2)");
  EXPECT_THROW(interpreter.Run("2", "C", TLanguageVersion::lvOCD21), EInterpreterError);
  // Only LastError is checked for code 6. The code carried by the thrown error is not looked at
  // here.
  EXPECT_EQ(interpreter.LastError().ErrCode, 6);
}

struct TWildCase {
  const char* pattern;
  const char* text;
  bool expected;
};

class OcdWildcards : public ::testing::TestWithParam<TWildCase> {};

TEST_P(OcdWildcards, Match) {
  EXPECT_EQ(CompareWildString(GetParam().pattern, GetParam().text), GetParam().expected)
      << GetParam().pattern << " ~ " << GetParam().text;
}

// "?" stands for exactly one character, so A?C does not match AC, and it counts ä as one although
// that is two bytes in UTF-8. "*" may stand for nothing. Case matters. The last row has nine stars
// but returns false without an error, because X already differs from A before a star is reached.
const TWildCase kWildCases[] = {
    {"A*C", "ABBC", true},   {"A?C", "AC", false},      {"*", "", true},          {"", "A", false},
    {"", "", true},          {"A*B*C", "AXBYC", true},  {"*?", "", false},        {"a*", "A", false},
    {"*B", "ABAB", true},    {"A*", "BA", false},       {"?ä?", "xäy", true},     {"********", "X", true},
    {"X*********", "ABC", false},
};

INSTANTIATE_TEST_SUITE_P(Table, OcdWildcards, ::testing::ValuesIn(kWildCases));

// Eight stars are still accepted, as a row in the table above shows, and the ninth is refused. The
// message is compared in full, line break included, because it also shows up in evaluation
// results.
TEST(OcdWildcards, NineStarsFail) {
  try {
    CompareWildString("*********", "AB");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CompareWildString(*********, AB)\r\ntoo many levels of '*'");
  }
}

TEST(OcdWildcards, ManyStarsOnALongTextEndQuickly) {
  // The pattern has eight stars, the most allowed, and ends in a B that the text does not contain.
  // A matcher that tried each way of dividing 5000 letters among the stars would practically never
  // finish, so it must not go back over earlier stars.
  EXPECT_FALSE(CompareWildString("*A*A*A*A*A*A*A*B", std::string(5000, 'A')));
}

// At most fifteen significant digits are written, which turns 0.1 + 0.2 into 0.3. A number of
// fifteen digits is still written out, but 1e15 needs sixteen and switches to the exponent form.
// On the small side 0.00001 is written out and 1e-6 is not.
TEST(OcdNumbers, GeneralFormatAndParsing) {
  struct TFormat {
    double value;
    const char* text;
  };
  for (const TFormat& f : {TFormat{1.5, "1.5"}, TFormat{0.1 + 0.2, "0.3"}, TFormat{1e20, "1E20"}, TFormat{1e-6, "1E-6"},
                           TFormat{0.00001, "0.00001"}, TFormat{123456789012345.0, "123456789012345"},
                           TFormat{1e15, "1E15"}, TFormat{-2.5, "-2.5"}, TFormat{100, "100"}, TFormat{0, "0"},
                           TFormat{1.25e-7, "1.25E-7"}}) {
    EXPECT_EQ(FormatGeneral(f.value), f.text);
  }
  // The whole text has to be a number with the given separator. Blanks around it, a leading plus,
  // "-.5" and "1." are accepted. An exponent without digits is refused, as is 1e999, which is too
  // large for a double.
  struct TParse {
    const char* text;
    char separator;
    bool ok;
    double value;
  };
  for (const TParse& p : {TParse{"1.5", '.', true, 1.5}, TParse{"1,5", '.', false, 0}, TParse{"1,5", ',', true, 1.5},
                          TParse{" 2 ", '.', true, 2}, TParse{"1e3", '.', true, 1000}, TParse{"", '.', false, 0},
                          TParse{"-.5", '.', true, -0.5}, TParse{"+3", '.', true, 3}, TParse{"abc", '.', false, 0},
                          TParse{"1.", '.', true, 1}, TParse{"1e", '.', false, 0}, TParse{"1e999", '.', false, 0}}) {
    double d = 0;
    EXPECT_EQ(ParseDecimal(p.text, p.separator, d), p.ok) << p.text;
    // For refused texts the value column is only a filler, and d is not compared.
    if (p.ok) {
      EXPECT_DOUBLE_EQ(d, p.value) << p.text;
    }
  }
}

// A value assigned over another keeps none of the old one's text, whether it
// is copied or moved, and whatever the two held.
TEST(OcdValues, AssignedOverAnyValueLeavesNoOldText) {
  // Eight values give 64 pairs, among them each kind assigned over itself, and every pair is tried
  // once copied and once moved. A new kind of value should be added here.
  const TOCDValue kinds[] = {TOCDValue(),           TOCDValue::Integer(7),      TOCDValue::Decimal(2.5),
                             TOCDValue::Boolean(true), TOCDValue::Set(5),       TOCDValue::Text("X"),
                             TOCDValue::Text(std::string(40, 'L')), TOCDValue::Text("")};
  for (const TOCDValue& before : kinds) {
    for (const TOCDValue& assigned : kinds) {
      TOCDValue copied = before;
      copied = assigned;
      TOCDValue moved = before;
      // assigned is const, so std::move on it would still pick the copy assignment. The separate
      // copy makes the next line a real move and keeps the array intact for later rounds.
      TOCDValue source = assigned;
      moved = std::move(source);
      for (const TOCDValue* v : {&copied, &moved}) {
        EXPECT_EQ(Describe(*v), Describe(assigned)) << Describe(before);
        // Describe shows a number or boolean by its own value, so text left over from the old
        // value would go unnoticed there. Comparing TextValue as well brings it out.
        EXPECT_EQ(v->TextValue(), assigned.TextValue()) << Describe(before);
      }
    }
  }
}
}  // namespace
