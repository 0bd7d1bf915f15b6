/*
 * Checks the built-in functions of the OFML interpreter by running short postfix texts and
 * comparing the kind and text of the result, or the error message. Most tests go through Eval,
 * which holds compiled runs to the result of stepping through the tokens. The others call the
 * functions directly, change the process locale, or edit an interpreter's function list between
 * runs. Interpreters share one value stack, so it has to be cleared before a run whose outcome
 * depends on what lies there.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "OFMLInterpreter.h"
#include "MissingDependency.h"

using namespace kelmoria;
using namespace kelmoria::configurator;

namespace {

// "kind:text" of the result; kinds: e empty, i integer, r real, t text;
// or the error's message.
std::string EvalOnce(TOFMLInterpreter& ip, const std::string& source) {
  // Operands left by an earlier run would otherwise feed this one, and a text such as "pow" could
  // find values instead of running into the underflow.
  TOFMLInterpreterPre{}.ClearStack();
  ip.SetSource(source);
  try {
    ip.Run();
  } catch (const std::exception& e) {
    return std::string("error ") + e.what();
  }
  const TOCDValue& v = ip.VResult();
  const char kind = v.IsEmpty() ? 'e' : v.IsIntegerKind() ? 'i' : v.IsDecimal() ? 'r' : v.IsText() ? 't' : '?';
  // The kind letter tells a real 8, "r:8", from an integer 8, "i:8", which have the same text.
  return std::string(1, kind) + ":" + ofml::ToText(v);
}

// Stepping through the tokens, and compiled (the second run of a text runs
// it compiled): both must agree. An error is raised again.
std::string Eval(const std::string& source) {
  TOFMLInterpreter fromTokens;
  fromTokens.SetCompiled(false);
  const std::string expected = EvalOnce(fromTokens, source);
  TOFMLInterpreter compiled;
  // Errors come back as strings too, so their messages are compared as well. EXPECT is used
  // because ASSERT cannot stand in a function that returns a value.
  for (int k = 0; k < 2; ++k) EXPECT_EQ(EvalOnce(compiled, source), expected) << source << ": compiled run " << k;
  // rfind from position 0 tests for the prefix, and substr(6) cuts it off. No result can be
  // mistaken for an error, as its second character is a colon.
  if (expected.rfind("error ", 0) == 0) throw std::runtime_error(expected.substr(6));
  return expected;
}

struct TCase {
  const char* source;
  const char* expected;
};

class OfmlBuildIn : public ::testing::TestWithParam<TCase> {};

TEST_P(OfmlBuildIn, Computes) { EXPECT_EQ(Eval(GetParam().source), GetParam().expected) << GetParam().source; }

// The table pins the edge cases: int rounds halves to the even neighbour (2.5 to 2, 3.5 to 4), and
// fmod takes the sign of the dividend. substr counts from 0 in characters, not bytes, and moves a
// negative start to 0 without shortening the count, so -2 3 gives "abc". find gives -1 for an
// empty search text.
INSTANTIATE_TEST_SUITE_P(
    Table, OfmlBuildIn,
    ::testing::Values(
        TCase{"2 3 pow", "r:8"}, TCase{"1 0 atan2", "r:1.5707963267949"}, TCase{"0 1 atan2", "r:0"},
        TCase{"-1 -1 atan2", "r:-2.35619449019234"}, TCase{"7 3 fmod", "r:1"}, TCase{"-7 3 fmod", "r:-1"},
        TCase{"7 -3 fmod", "r:1"}, TCase{"7.5 2 fmod", "r:1.5"}, TCase{"2.5 ceil", "i:3"},
        TCase{"-2.5 ceil", "i:-2"}, TCase{"-2.5 floor", "i:-3"}, TCase{"2.5 int", "i:2"}, TCase{"3.5 int", "i:4"},
        TCase{"-2.5 int", "i:-2"}, TCase{"2.6 int", "i:3"}, TCase{"'7' int", "i:7"},
        TCase{"'abcdef' 2 3 substr", "t:cde"}, TCase{"'abcdef' 10 2 substr", "t:"},
        TCase{"'abcdef' -2 3 substr", "t:abc"}, TCase{"'abcdef' 4 10 substr", "t:ef"},
        TCase{"'abcdef' 1 0 substr", "t:"}, TCase{"'abcdef' 1 -1 substr", "t:"},
        TCase{"'\xC3\xA4\xC3\xB6\xC3\xBC' 1 1 substr", "t:\xC3\xB6"}, TCase{"'abcdef' 'cd' find", "i:2"},
        TCase{"'abcdef' 'x' find", "i:-1"}, TCase{"'abc' '' find", "i:-1"},
        TCase{"'\xC3\xA4x' 'x' find", "i:1"}, TCase{"'abc' size", "i:3"}, TCase{"'\xC3\xA4\xC3\xB6' size", "i:2"},
        TCase{"12 size", "i:2"}, TCase{"2.5 string", "t:2.5"}, TCase{"7 string", "t:7"},
        TCase{"0.1 0.2 + string", "t:0.3"}, TCase{"'2,5' float", "r:0"}, TCase{"2.5 float", "r:2.5"},
        TCase{"'25' float", "r:25"}, TCase{"3 float", "r:3"}, TCase{"8 NEG", "i:-8"}, TCase{"2.5 neg", "r:-2.5"},
        TCase{"m_pi 2 / sin", "r:1"}, TCase{"m_pi", "r:3.14159265358979"}, TCase{"m_1_pi", "r:0.318309886183791"},
        TCase{"m_2_pi", "r:0.636619772367581"}, TCase{"m_2_sqrtpi", "r:1.12837916709551"},
        TCase{"m_2pi", "r:6.28318530717959"}, TCase{"m_pi_2", "r:1.5707963267949"},
        TCase{"m_pi_4", "r:0.785398163397448"}, TCase{"m_sqrt1_2", "r:0.707106781186548"},
        TCase{"m_sqrt2", "r:1.4142135623731"}, TCase{"0 cos", "r:1"}, TCase{"1 exp log", "r:1"},
        TCase{"1000 log10", "r:3"}, TCase{"-3 fabs", "r:3"}, TCase{"16 sqrt", "r:4"}, TCase{"0 tanh", "r:0"},
        TCase{"1 acos", "r:0"}, TCase{"16 SQRT", "r:4"}));

// The real form of a built-in, which compiled texts compute with, gives
// the function's result for numeric operands, and no result exactly where
// the function raises its error.
TEST(OfmlBuildIn, RealFormsGiveWhatTheFunctionsGive) {
  const double reals[] = {0.0, 1.0, -1.0, 0.5, -7.5, 3.0, 2.0, 1000.0, 1e308, -1e-300};
  const TBuildInFunctionList& list = TBuildInFunctionList::Standard();
  // Functions without a real form are skipped below, so without this check a list that had none
  // would pass untested.
  ASSERT_NE(list.FindFunc("pow")->Real, nullptr);
  for (std::size_t i = 0; i < list.Count(); ++i) {
    const TBuildInFunction& f = list[i];
    if (!f.Real) continue;
    const int params = f.ParamCount;
    const std::size_t combinations = params == 0 ? 1 : params == 1 ? std::size(reals) : std::size(reals) * std::size(reals);
    for (std::size_t c = 0; c < combinations; ++c) {
      // Counts through the operand pairs like a two-digit number: c = 37 takes reals[7] and
      // reals[3], 1000 and 0.5. There is room for two operands, so real forms may take no more
      // than that.
      double args[2] = {reals[c % std::size(reals)], reals[c / std::size(reals) % std::size(reals)]};
      for (const bool integers : {false, true}) {
        // The integer pass takes only whole numbers that fit an int: converting 1e308 would be
        // undefined, and -1e-300 would turn into 0.
        if (integers && (args[0] != std::trunc(args[0]) || args[1] != std::trunc(args[1]) ||
                         std::fabs(args[0]) > 1e9 || std::fabs(args[1]) > 1e9))
          continue;
        TOFMLArgs values;
        for (int k = 0; k < params; ++k)
          values[static_cast<std::size_t>(k)] = integers ? TOCDValue::Integer(static_cast<int>(args[k]))
                                                          : TOCDValue::Decimal(args[k]);
        TOCDValue expected;
        bool raises = false;
        try {
          f.Func(expected, values);
        } catch (const std::exception&) {
          raises = true;
        }
        double real = 0;
        const bool gives = f.Real(args, real);
        const std::string what = f.FuncName + " of " + std::to_string(args[0]) + ", " + std::to_string(args[1]);
        EXPECT_EQ(gives, !raises) << what;
        if (gives && !raises) {
          ASSERT_TRUE(expected.IsDecimal()) << what;
          const double value = expected.DecimalValue();
          // Compares the bits, which is stricter than ==: 0.0 and -0.0 count as different.
          EXPECT_EQ(std::memcmp(&real, &value, sizeof real), 0) << what << ": " << real << " " << value;
        }
      }
    }
  }
}

TEST(OfmlBuildIn, ErrorsEndTheEvaluation) {
  const TCase cases[] = {
      {"-1 sqrt", "Ungültige Gleitkommaoperation"},
      {"2 acos", "Ungültige Gleitkommaoperation"},
      {"0 log", "Gleitkommadivision durch Null"},
      {"1 0 fmod", "Gleitkommadivision durch Null"},
      {"1000 exp", "Gleitkommaüberlauf"},
      {"'abc' sin", "Variante des Typs (UnicodeString) konnte nicht in Typ (Double) konvertiert werden"},
      {"3000000000.0 int", "Überlauf bei Konvertierung einer Variante in Typ (Integer)"},
      {"'abc' 1 substr", "Stack underflow"},
      {"pow", "Stack underflow"},
  };
  for (const auto& c : cases) {
    // Stays in place when nothing is raised, so the comparison fails with a readable text.
    std::string message = "no error";
    try {
      Eval(c.source);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.expected) << c.source;
  }
}

TEST(OfmlBuildIn, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string behind the pointer.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) KELMORIA_SKIP_MISSING("no German locale (de_DE.UTF-8) installed");
  EXPECT_EQ(Eval("2.5 string"), "t:2.5");
  // A parser bound to the German locale would stop at the point, read 2 and give 3.
  EXPECT_EQ(Eval("'2.5' float 1 +"), "r:3.5");
  // The locale belongs to the whole process, so later tests would otherwise run with the German
  // one.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(OfmlBuildIn, ListHoldsTheStandardSetFoundIgnoringCase) {
  TOFMLInterpreter ip;
  EXPECT_EQ(ip.BuildInFunction().Count(), 35u);
  ASSERT_NE(ip.BuildInFunction().FindFunc("SUBSTR"), nullptr);
  EXPECT_EQ(ip.BuildInFunction().FindFunc("SUBSTR")->ParamCount, 3);
  // A mere beginning of "substr" must not match.
  EXPECT_EQ(ip.BuildInFunction().FindFunc("subst"), nullptr);
  // Registered in table order at the front: the last one comes first.
  EXPECT_EQ(ip.BuildInFunction()[0].FuncName, "m_sqrt2");
}


// An evaluator runs the same text many times; a change of its function
// list between runs counts from the next run on.
TEST(OfmlBuildIn, ChangesOfTheListReachTheNextRun) {
  TOFMLInterpreterPre{}.ClearStack();
  TOFMLInterpreter ip;
  ip.SetSource("2 twice");
  EXPECT_THROW(ip.Run(), EOFMLInterpreterError);
  ip.BuildInFunction().Add(
      "twice", [](TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Integer(2 * a[0].IntValue()); }, 1);
  // The source is not set again, so this run must look up a name that failed before. The text
  // pushes its own 2, so values left below do not enter the result.
  ip.Run();
  EXPECT_EQ(ofml::ToText(ip.VResult()), "4");
  // Differs only in case and so hides the first entry: 20 * 2 gives 40, while a compiled text
  // still holding the old function would give 4.
  ip.BuildInFunction().Add(
      "TWICE", [](TOCDValue& r, const TOFMLArgs& a) { r = TOCDValue::Integer(20 * a[0].IntValue()); }, 1);
  ip.Run();
  EXPECT_EQ(ofml::ToText(ip.VResult()), "40");  // the newest entry is found first
  ip.BuildInFunction().Clear();
  TOFMLInterpreterPre{}.ClearStack();
  // With the list empty the name is unknown again, even though the same text has just run with it.
  EXPECT_THROW(ip.Run(), EOFMLInterpreterError);
}
}  // namespace
