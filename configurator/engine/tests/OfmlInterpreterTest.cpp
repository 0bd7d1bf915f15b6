#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "DelphiTypes.h"
#include "OFMLInterpreter.h"

using namespace kelmoria;
using namespace kelmoria::configurator;

namespace {

using TNames = std::map<std::string, std::string>;

// Host of a test: variables and catalogue functions by name. A variable
// text "=n" stands for the real n, as the article hands numbers over.
// With handles, compiled texts ask by a name's place in the order first
// asked (answering the same); handleNames counts the questions.
struct THost {
  TNames vars;
  TNames funcs;
  std::vector<std::string> asked;
  std::vector<std::string> handleNames;

  void Answer(const std::string& name, TOCDValue& value) {
    asked.push_back(name);
    if (const auto it = vars.find(name); it != vars.end()) {
      const std::string& text = it->second;
      value = (!text.empty() && text[0] == '=') ? TOCDValue::Decimal(std::stod(text.substr(1)))
                                                : TOCDValue::Text(text);
    }
  }
  void Attach(TOFMLInterpreter& ip, bool handles = false) {
    ip.SetOnGetVarValue([this](const std::string& name, TOCDValue& value) { Answer(name, value); });
    if (handles) {
      ip.SetVarHandles(
          [this](const std::string& name) {
            handleNames.push_back(name);
            return static_cast<int>(handleNames.size() - 1);
          },
          [this](int handle, const std::string& name, TOCDValue& value) {
            const std::string& known = handleNames.at(static_cast<std::size_t>(handle));
            Answer(known == name ? known : "handle of another name", value);
          });
    }
    ip.SetOnGetFunction([this](const std::string& name, std::string& source) {
      if (const auto it = funcs.find(name); it != funcs.end()) source = it->second;
    });
  }
};

// "kind:text" of a value; kinds as letters: e empty, i integer, r real, t text.
std::string Show(const TOCDValue& v) {
  char kind = '?';
  switch (v.Kind()) {
    case TOCDValueKind::Empty: kind = 'e'; break;
    case TOCDValueKind::Integer:
    case TOCDValueKind::SmallInt: kind = 'i'; break;
    case TOCDValueKind::Decimal: kind = 'r'; break;
    case TOCDValueKind::Text: kind = 't'; break;
    default: break;
  }
  return std::string(1, kind) + ":" + ofml::ToText(v);
}

// What a run gives and leaves: its value (or list) or its error, the layer,
// the variables asked and recorded, the shared stack.
struct TOutcome {
  std::string value;
  std::vector<std::string> list;
  std::string error;
  std::string layer;
  std::vector<std::string> asked;
  std::vector<std::string> recorded;
  std::vector<std::string> stack;
  bool operator==(const TOutcome&) const = default;
};

std::string Describe(const TOutcome& o) {
  std::string out = "value " + o.value + ", error '" + o.error + "', layer " + o.layer + ", list";
  for (const auto& s : o.list) out += " " + s;
  out += ", asked";
  for (const auto& s : o.asked) out += " " + s;
  out += ", recorded";
  for (const auto& s : o.recorded) out += " " + s;
  out += ", stack";
  for (const auto& s : o.stack) out += " " + s;
  return out;
}

template <typename F>
TOutcome RunOnce(TOFMLInterpreter& ip, THost& host, const std::string& source, F&& run) {
  TOFMLInterpreterPre{}.ClearStack();
  host.asked.clear();
  ip.SetSource(source);
  TOutcome o;
  try {
    run(o);
  } catch (const std::exception& e) {
    o.error = e.what();
  }
  o.layer = ip.VResultLayer();
  o.asked = host.asked;
  std::vector<std::string> names, values;
  ip.GetValueList(&names, &values);
  for (std::size_t i = 0; i < names.size(); ++i) o.recorded.push_back(names[i] + "=" + values[i]);
  for (int i = 0; i <= TOFMLStack::Top(); ++i) o.stack.push_back(Show(TOFMLStack::Slot(i)));
  return o;
}

// Every text is run stepping through its tokens and compiled (twice: the
// first run cuts the tokens, the second runs the compiled text), and
// compiled again with a host of handles; all runs must agree. The stack is
// left as one run leaves it.
template <typename TInterpreter, typename F>
TOutcome RunBothWays(const std::string& source, THost& host, F&& run) {
  TOutcome first;
  for (const int mode : {0, 1, 2}) {
    const bool compiled = mode > 0;
    TInterpreter ip;
    ip.SetCompiled(compiled);
    host.Attach(ip, mode == 2);
    for (int k = 0; k < (compiled ? 2 : 1); ++k) {
      const TOutcome o = RunOnce(ip, host, source, [&](TOutcome& out) { run(ip, out); });
      if (!compiled) first = o;
      else EXPECT_EQ(Describe(o), Describe(first)) << source << ": compiled run " << k << (mode == 2 ? " with handles" : "");
    }
  }
  if (!first.error.empty()) throw std::runtime_error(first.error);
  return first;
}

std::string RunSingle(const std::string& source, THost host = {}, bool material = false,
                      std::string* layer = nullptr, std::vector<std::string>* asked = nullptr) {
  const TOutcome o = RunBothWays<TOFMLInterpreter>(source, host, [&](TOFMLInterpreter& ip, TOutcome& out) {
    ip.SetIsMaterial(material);
    ip.Run();
    out.value = Show(ip.VResult());
  });
  if (layer) *layer = o.layer;
  if (asked) *asked = o.asked;
  return o.value;
}

std::vector<std::string> RunList(const std::string& source, THost host = {}) {
  return RunBothWays<TOFMLInterpreterPre>(source, host, [&](TOFMLInterpreterPre& ip, TOutcome& out) {
           std::vector<std::string> list{"stale"};
           ip.Run(list);
           out.list = list;
         }).list;
}

// Message of the error a run raises, or "no error".
template <typename F>
std::string ErrorOf(F&& run) {
  try {
    run();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

struct TSingleCase {
  const char* source;
  TNames vars;
  const char* expected;
};

class OfmlSingle : public testing::TestWithParam<TSingleCase> {};

TEST_P(OfmlSingle, Evaluates) {
  THost host;
  host.vars = GetParam().vars;
  EXPECT_EQ(RunSingle(GetParam().source, host), GetParam().expected) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OfmlSingle,
    testing::Values(
        TSingleCase{"1 2 +", {}, "i:3"}, TSingleCase{"7 2 -", {}, "i:5"}, TSingleCase{"7 2 /", {}, "r:3.5"},
        TSingleCase{"6 3 /", {}, "r:2"}, TSingleCase{"3 4 *", {}, "i:12"}, TSingleCase{"1.5 2 *", {}, "r:3"},
        TSingleCase{"5 -3 -", {}, "i:8"}, TSingleCase{"'a' 1 +", {}, "t:a1"}, TSingleCase{"1 'a' +", {}, "t:1a"},
        TSingleCase{"'2' 3 -", {}, "r:-1"}, TSingleCase{".5", {}, "r:0.5"}, TSingleCase{"#65", {}, "t:A"},
        TSingleCase{"@abc", {}, "t:abc"}, TSingleCase{"\"abc\"", {}, "t:abc"}, TSingleCase{"'it''s'", {}, "t:it's"},
        TSingleCase{"'2.5'", {}, "r:2.5"}, TSingleCase{"'25'", {}, "t:25"}, TSingleCase{"'2,5'", {}, "t:2,5"},
        TSingleCase{"1 1.0000000000001 ==", {}, "i:1"}, TSingleCase{"1 1.00000000001 ==", {}, "i:0"},
        TSingleCase{"0.3 0.1 0.2 + ==", {}, "i:1"}, TSingleCase{"1 1.0000000000001 <", {}, "i:0"},
        TSingleCase{"1 1.00000000001 <", {}, "i:1"}, TSingleCase{"1 1.0000000000001 >=", {}, "i:1"},
        TSingleCase{"2 1 >", {}, "i:1"}, TSingleCase{"2 2 !=", {}, "i:0"}, TSingleCase{"2 3 <>", {}, "i:1"},
        TSingleCase{"'b' 'a' >", {}, "i:1"},
        // A text on one side turns the comparison into a text comparison.
        TSingleCase{"10 '9' >", {}, "i:0"}, TSingleCase{"2 '2' ==", {}, "i:1"},
        TSingleCase{"1 0 &&", {}, "i:0"}, TSingleCase{"2 3 &&", {}, "i:1"}, TSingleCase{"0 0 ||", {}, "i:0"},
        TSingleCase{"0 5 ||", {}, "i:1"}, TSingleCase{"0 !", {}, "i:1"}, TSingleCase{"5 ,", {}, "i:0"},
        TSingleCase{"${W:-1000}", {}, "i:1000"}, TSingleCase{"${W:-1000}", {{"W", "2.5"}}, "r:2.5"},
        TSingleCase{"${W:-1000}", {{"W", "800"}}, "t:800"}, TSingleCase{"${W:--5}", {}, "i:-5"},
        TSingleCase{"${W:-'x'}", {}, "t:x"}, TSingleCase{"${W:-2+${H}}", {{"W", "=10"}, {"H", "=5"}}, "r:15"},
        TSingleCase{"${W:-2+${H}}", {{"H", "=5"}}, "r:7"}, TSingleCase{"${W:-2+${H}}", {{"W", "a"}, {"H", "b"}}, "t:ab"}, TSingleCase{"${W:-${H}}", {{"H", "7.5"}}, "r:7.5"},
        TSingleCase{"${W}", {}, "t:W"}, TSingleCase{"$W", {}, "t:W"}, TSingleCase{"$W", {{"W", "abc"}}, "t:abc"},
        TSingleCase{"${top}", {{"top", "1.5"}}, "r:1.5"}, TSingleCase{"${W:-m_pi}", {}, "r:3.14159265358979"},
        TSingleCase{"1 1 pop", {}, "i:1"}, TSingleCase{"1 2 swap", {}, "i:1"}, TSingleCase{"3 dup *", {}, "i:9"},
        TSingleCase{"3 4 2 argc $0 $1 -", {}, "i:-1"}, TSingleCase{"2.5 modf", {}, "r:0.5"},
        TSingleCase{"-2.5 modf", {}, "r:-0.5"}, TSingleCase{"", {}, "e:"}, TSingleCase{"1 // x", {}, "i:1"},
        TSingleCase{"1 (* 2 *) 3 +", {}, "i:4"}, TSingleCase{"99999999999", {}, "r:99999999999"},
        TSingleCase{"2147483647 1 +", {}, "r:2147483648"}, TSingleCase{"65536 65536 *", {}, "r:4294967296"},
        TSingleCase{"-2147483647 2 -", {}, "r:-2147483649"},
        // A placement as the documents hold them, constants and variables mixed.
        TSingleCase{"${B:-1200} 2 / ${H:-720} ${S:-25} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *",
                    {{"B", "=1600"}, {"H", "=740"}, {"T", "=800"}}, "r:405030.764263654"},
        TSingleCase{"${B:-1200} 2 * m_pi 2 / sin +", {{"B", "=0.5"}}, "r:2"},
        // A variable that gives no number amid numbers; a default that
        // names a built-in takes its operands from the numbers before it.
        TSingleCase{"2 3 ${W} +", {{"W", "a"}}, "t:3a"}, TSingleCase{"1 2 ${W:-sin}", {}, "r:0.909297426825682"},
        TSingleCase{"1 2 ${W:-sin} +", {{"W", "=0.5"}}, "r:2.5"}));

// A catalogue function that leaves nothing gives an empty operand (called
// first, as it takes its result from the shared stack); beside a real it
// counts as 0 and compares with the tolerance like any number.
// The four arithmetic steps over integers and reals of every sign and
// size give what the value operations give: the same kind, the same value
// and the same error for an overflow, a division by zero or 0 / 0.
TEST(OfmlSingle, ArithmeticStepsMatchTheValueOperations) {
  THost host;
  host.vars = {{"R", "=2.5"}, {"N", "=-1.25"}, {"Z", "=0"}, {"B", "=1e308"}, {"W", "=1600"}};
  struct TOperand {
    const char* text;
    TOCDValue value;
  };
  const TOperand operands[] = {{"3", TOCDValue::Integer(3)},         {"0", TOCDValue::Integer(0)},
                               {"2147483647", TOCDValue::Integer(2147483647)},
                               {"${R}", TOCDValue::Decimal(2.5)},     {"${N}", TOCDValue::Decimal(-1.25)},
                               {"${Z}", TOCDValue::Decimal(0)},       {"${B}", TOCDValue::Decimal(1e308)},
                               {"${W}", TOCDValue::Decimal(1600)}};
  struct TOp {
    const char* text;
    TOCDValue (*op)(const TOCDValue&, const TOCDValue&);
  };
  const TOp ops[] = {{"*", ofml::Multiply}, {"/", ofml::Divide}, {"+", ofml::Add}, {"-", ofml::Subtract}};
  for (const TOperand& l : operands)
    for (const TOperand& r : operands)
      for (const TOp& op : ops) {
        const std::string source = std::string(l.text) + " " + r.text + " " + op.text;
        const std::string expected = ErrorOf([&] { throw std::runtime_error(Show(op.op(l.value, r.value))); });
        EXPECT_EQ(ErrorOf([&] { throw std::runtime_error(RunSingle(source, host)); }), expected) << source;
      }
}

TEST(OfmlSingle, EmptyOperandBesideARealTakesTheTolerance) {
  THost host;
  host.funcs = {{"nothing", "1 pop"}};
  const struct {
    const char* source;
    const char* single;
    const char* list;
  } cases[] = {
      {"nothing 0.0 ==", "i:1", "1"},
      {"nothing 0.0000000000001 ==", "i:1", "1"},
      {"nothing 0.0000000000001 !=", "i:0", "0"},
      {"nothing 0.0 >=", "i:1", "1"},
      {"nothing -0.0000000000001 <", "i:0", "0"},
      {"nothing 0.5 <", "i:1", "1"},
      {"nothing 0.00001 ==", "i:0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunSingle(c.source, host), c.single) << c.source;
    EXPECT_EQ(RunList(c.source, host), std::vector<std::string>{c.list}) << c.source;
  }
}

TEST(OfmlSingle, LeavesTheRestOnTheSharedStack) {
  EXPECT_EQ(RunSingle("1 2 swap"), "i:1");
  ASSERT_EQ(TOFMLStack::Top(), 0);
  EXPECT_EQ(Show(TOFMLStack::Slot(0)), "i:2");

  EXPECT_EQ(RunSingle("2.5 modf"), "r:0.5");
  ASSERT_EQ(TOFMLStack::Top(), 0);
  EXPECT_EQ(Show(TOFMLStack::Slot(0)), "r:2");
}

struct TErrorCase {
  const char* source;
  const char* message;
};

class OfmlErrors : public testing::TestWithParam<TErrorCase> {};

TEST_P(OfmlErrors, FailWithTheirMessage) {
  EXPECT_EQ(ErrorOf([&] { RunSingle(GetParam().source); }), GetParam().message) << GetParam().source;
}

INSTANTIATE_TEST_SUITE_P(
    Table, OfmlErrors,
    testing::Values(TErrorCase{"6 3 div", "No Value for div"}, TErrorCase{"(* x", "101 0"},
                    TErrorCase{"1 *)", "101 2"}, TErrorCase{"+", "Stack underflow"},
                    TErrorCase{"1 +", "Stack underflow"}, TErrorCase{"1.2.3", "Not implemented: 1.2.3"},
                    TErrorCase{"1 2 ]", "Not implemented: ]"}, TErrorCase{"cyl", "Not implemented: cyl"},
                    TErrorCase{"(", "Not implemented: ("}, TErrorCase{"1 2 =", "Not implemented: ="},
                    TErrorCase{"${+}", "variable excpected but + found."},
                    TErrorCase{"${W:-1 2}", "} excpected but 2 found."},
                    TErrorCase{"${W:-${H} 3}", "} excpected but 3 found."},
                    TErrorCase{"${W", "} excpected but  found."}, TErrorCase{"${", "variable excpected but  found."},
                    TErrorCase{"'x' 1 -", "Variante des Typs (UnicodeString) konnte nicht in Typ (Double) konvertiert werden"},
                    TErrorCase{"1 0 /", "Gleitkommadivision durch Null"},
                    TErrorCase{"0 0 /", "Ungültige Gleitkommaoperation"},
                    TErrorCase{"'x' !", "Variante des Typs (UnicodeString) konnte nicht in Typ (Boolean) konvertiert werden"}));

TEST(OfmlErrors, UnclosedReferenceAtTheEnd) {
  EXPECT_EQ(ErrorOf([] { RunSingle("${W:-1"); }), "} excpected but  found.");
}

TEST(OfmlErrors, DeeplyNestedReferencesFailInsteadOfExhaustingTheStack) {
  std::string source;
  for (int i = 0; i < 5000; ++i) source += "${a:-";
  EXPECT_EQ(ErrorOf([&] { RunSingle(source); }), "Rekursion!");
}

// A default written with a token that has no value takes the value of the
// last token that had one, also from the run before: compiled texts leave
// it as stepping through their tokens does, after a value and after an
// error.
TEST(OfmlVariables, DefaultWithoutValueTakesTheValueLeftByTheRunBefore) {
  const struct {
    const char* before;
    const char* expected;
  } cases[] = {{"1 2 +", "i:2"}, {"'a' 'b' +", "t:b"}, {"${W:-7} 1 +", "i:1"}, {"3 +", "i:3"}};
  for (const auto& c : cases) {
    for (const bool compiled : {false, true}) {
      THost host;
      TOFMLInterpreter ip;
      ip.SetCompiled(compiled);
      host.Attach(ip);
      // three runs: the tokens cut, the text compiled, then run compiled
      for (int k = 0; k < 3; ++k) {
        TOFMLInterpreterPre{}.ClearStack();
        ip.SetSource(c.before);
        ErrorOf([&] { ip.Run(); });
      }
      TOFMLInterpreterPre{}.ClearStack();
      ip.SetSource("${top:-*}");
      ip.Run();
      EXPECT_EQ(Show(ip.VResult()), c.expected) << c.before << (compiled ? " compiled" : "");
    }
  }
}

// The same text again: a default without a value of its own takes the
// value its run before left, which names the function a material asks
// first; compiled runs see it as the token steps do.
TEST(OfmlVariables, DefaultOfTheSameTextTakesTheValueOfItsRunBefore) {
  for (const bool material : {false, true}) {
    std::string first;
    for (const int mode : {0, 1, 2}) {
      THost host;
      host.funcs = {{"1", "5"}};
      TOFMLInterpreter ip;
      ip.SetCompiled(mode > 0);
      host.Attach(ip, mode == 2);
      ip.SetIsMaterial(material);
      std::string runs;
      for (int k = 0; k < 4; ++k) {
        TOFMLInterpreterPre{}.ClearStack();
        host.asked.clear();
        ip.SetSource("${top:-*} 1");
        ip.Run();
        runs += Show(ip.VResult()) + " " + Show(TOFMLStack::Slot(0)) + " asked " + std::to_string(host.asked.size()) + "; ";
      }
      if (mode == 0) first = runs;
      EXPECT_EQ(runs, first) << "material " << material << " mode " << mode;
    }
    EXPECT_EQ(first, material ? "i:1 e: asked 1; i:1 i:5 asked 0; i:1 i:5 asked 0; i:1 i:5 asked 0; "
                              : "i:1 e: asked 1; i:1 i:5 asked 1; i:1 i:5 asked 1; i:1 i:5 asked 1; ");
  }
}

TEST(OfmlStack, HoldsOneHundredValues) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "1 ";
  EXPECT_EQ(RunList(hundred).size(), 100u);
  EXPECT_EQ(ErrorOf([&] { RunList(hundred + "1"); }), "Stack overflow");
  EXPECT_EQ(TOFMLStack::Top(), 99);
  TOFMLInterpreterPre{}.ClearStack();
  TOFMLStack::Push(TOCDValue::Integer(1));
  TOFMLStack::Pop();
  EXPECT_EQ(ErrorOf([] { TOFMLStack::Pop(); }), "Stack underflow");
}

// A text works on what the shared stack holds when it starts: its steps
// take values from below, and steps of constant operands computed once
// still overflow the stack at the step that would. Each text runs first on
// a stack that holds enough, so that its later runs are compiled.
TEST(OfmlStack, TextsWorkOnTheValuesLeftBefore) {
  const auto run = [](TOFMLInterpreter& ip, const std::string& source, int before) {
    TOFMLInterpreterPre{}.ClearStack();
    for (int i = 0; i < before; ++i) TOFMLStack::Push(TOCDValue::Integer(i + 1));
    ip.SetSource(source);
    std::string out;
    try {
      ip.Run();
      out = Show(ip.VResult());
    } catch (const std::exception& e) {
      out = e.what();
    }
    out += " stack";
    for (int i = 0; i <= TOFMLStack::Top(); ++i) out += " " + Show(TOFMLStack::Slot(i));
    return out;
  };
  const char* sources[] = {"2 +", "2.5 * 3 -", "m_pi 4 / sin *", "2 3 4 * +", "1 2 atan2 3 +", "${A:-4} / 1 +", "1 ${A:-4} 5"};
  for (const char* source : sources) {
    for (const int before : {0, 1, 2, 96, 97, 98, 99, 100}) {
      TOFMLInterpreter fromTokens;
      fromTokens.SetCompiled(false);
      TOFMLInterpreter compiled;
      run(compiled, source, 3);
      EXPECT_EQ(run(compiled, source, before), run(fromTokens, source, before)) << source << " on " << before;
    }
  }
  TOFMLInterpreter ip;
  run(ip, "m_pi 4 / sin", 0);
  EXPECT_EQ(run(ip, "m_pi 4 / sin", 99).substr(0, 14), "Stack overflow");
}

TEST(OfmlStack, BooleansAreStoredAsIntegers) {
  TOFMLInterpreterPre{}.ClearStack();
  TOFMLStack::Push(TOCDValue::Boolean(true));
  EXPECT_EQ(Show(TOFMLStack::Pop()), "i:1");
}

TEST(OfmlStack, ArgcBeyondTheSlotsRunsIntoUnderflow) {
  EXPECT_EQ(ErrorOf([] { RunSingle("1 2 150 argc"); }), "Stack underflow");
  EXPECT_EQ(RunSingle("$150"), "e:");
}

struct TListCase {
  const char* source;
  std::vector<std::string> expected;
};

class OfmlList : public testing::TestWithParam<TListCase> {};

TEST_P(OfmlList, CollectsTheStackTopFirst) { EXPECT_EQ(RunList(GetParam().source), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Table, OfmlList,
    testing::Values(TListCase{"", {}}, TListCase{"1 2 3", {"3", "2", "1"}}, TListCase{"1 2 3 3 ]", {"[1;2;3]"}},
                    TListCase{"'a' 'b' 2 ] 5", {"5", "[a;b]"}}, TListCase{"1 2.5 ''  3 ]", {"[1;2.5]"}},
                    TListCase{"0 ]", {"[]"}}, TListCase{".5", {"0.5"}}, TListCase{"0.1 0.2 +", {"0.3"}},
                    TListCase{"cyl 1 Ellipse", {"Ellipse", "1", "cyl"}},
                    TListCase{"block", {"block"}}, TListCase{"10 '9' >", {"1"}}, TListCase{"10 '9' ==", {"0"}},
                    TListCase{"1 2 dup", {"2", "2", "1"}}, TListCase{"2.5 modf", {"0.5", "2"}},
                    TListCase{"1 // 2", {"1"}}));

TEST(OfmlList, Errors) {
  const TErrorCase cases[] = {
      {"1 2 pop", "Not implemented: pop"},
      {"1 2 swap", "Not implemented: swap"},
      {".x", "Not implemented: \".x\""},
      {". 'a'", "Not implemented: \".'a'\""},
      {"'a' 1 +", "Variante des Typs (UnicodeString) konnte nicht in Typ (Double) konvertiert werden"},
      {"6 3 div", "No Value for div"},
      {"(* x", "101 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { RunList(c.source); }), c.message) << c.source;
}

TEST(OfmlList, BlockCallsItsFunction) {
  THost host;
  host.funcs = {{"block", "'B1'"}};
  EXPECT_EQ(RunList("block", host), std::vector<std::string>{"B1"});
}

TEST(OfmlList, FailedRunKeepsTheOldList) {
  TOFMLInterpreterPre ip;
  ip.ClearStack();
  ip.SetSource("1 +");
  std::vector<std::string> list{"old"};
  EXPECT_THROW(ip.Run(list), EOFMLInterpreterError);
  EXPECT_EQ(list, std::vector<std::string>{"old"});
}

TEST(OfmlVariables, MaterialModeAsksTheFunctionFirst) {
  THost host;
  host.vars = {{"W", "7"}};
  host.funcs = {{"W", "'fn'"}};
  EXPECT_EQ(RunSingle("${W}", host, false), "t:7");
  EXPECT_EQ(RunSingle("${W}", host, true), "t:fn");
  // A literal default is not called; the variable still wins over it.
  EXPECT_EQ(RunSingle("${W:-'W'}", host, true), "t:7");
  host.vars.clear();
  EXPECT_EQ(RunSingle("${W:-3}", host, true), "i:3");
}

TEST(OfmlVariables, FunctionOfTheNameIsTheDefault) {
  THost host;
  host.funcs = {{"W", "3 4 +"}};
  EXPECT_EQ(RunSingle("${W}", host), "i:7");
  EXPECT_EQ(RunSingle("$W", host), "i:7");
  host.vars = {{"W", "1"}};
  EXPECT_EQ(RunSingle("$W", host), "t:1");
}

TEST(OfmlVariables, LayerNameIsTheFirstBracedReference) {
  THost host;
  host.vars = {{"A", "x"}, {"B", "y"}};
  std::string layer;
  EXPECT_EQ(RunSingle("$A ${B} ${A} + +", host, false, &layer), "t:xyx");
  EXPECT_EQ(layer, "B");
  RunSingle("$A", host, false, &layer);
  EXPECT_EQ(layer, "");
}

TEST(OfmlVariables, NamesAreDecodedBeforeTheLookup) {
  THost host;
  host.vars = {{"M-B", "1"}};
  std::vector<std::string> asked;
  EXPECT_EQ(RunSingle("${M_2dB}", host, false, nullptr, &asked), "t:1");
  EXPECT_EQ(asked, std::vector<std::string>{"M-B"});
}

TEST(OfmlVariables, DecodeVariableName) {
  const std::pair<const char*, const char*> cases[] = {
      {"a__b", "a_b"}, {"_2d", "-"},   {"_24", "$"},   {"_30x", "0x"}, {"_41", "A"},
      {"_61", "A"},    {"_5f", "_"},   {"_20", "_"},   {"_7g", "_7g"}, {"_8a", "_8a"},
      {"ab_", "ab_"},  {"___41", "_A"}, {"plain", "plain"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeVariableName(in), out) << in;
}

TEST(OfmlFunctions, CatalogueFunctionWorksOnTheCallersStack) {
  THost host;
  host.funcs = {{"sub", "2 argc $0 $1 -"}, {"twice", "dup +"}, {"lay", "${L} pop 1"}};
  EXPECT_EQ(RunSingle("10 4 sub", host), "i:6");
  EXPECT_EQ(RunSingle("5 twice twice", host), "i:20");
  std::string layer;
  RunSingle("lay", host, false, &layer);
  EXPECT_EQ(layer, "L");
  EXPECT_EQ(RunList("1 2 sub 7", host), (std::vector<std::string>{"7", "-1"}));
}

// A host that runs another text while a variable is read works on the
// stack the steps before left, also when a compiled text keeps its numbers
// apart: the numbers are there, and what the other text takes is gone.
TEST(OfmlVariables, HostRunningAnotherTextSeesTheValuesPushedBefore) {
  const struct {
    const char* source;
    const char* nested;
  } cases[] = {
      {"1 2 ${A:-5} +", "*"},        // takes both numbers: the + runs short
      {"1 2 ${A:-5} + +", "dup"},    // adds one more
      {"3 ${A:-5} 2 * +", "1 +"},    // the single evaluator takes the top
      {"2 m_pi ${A} *", "pop"},
  };
  for (const auto& c : cases) {
    std::string first;
    for (const int mode : {0, 1, 2}) {
      TOFMLInterpreterPre ip;
      ip.SetCompiled(mode > 0);
      std::string log;
      const auto answer = [&](const std::string& name, TOCDValue& value) {
        if (name != "A") return;
        log += "stack " + std::to_string(TOFMLStack::Top()) + ";";
        TOFMLInterpreter nested;
        nested.SetSource(c.nested);
        try {
          nested.Run();
          log += "nested " + Show(nested.VResult()) + ";";
        } catch (const std::exception& e) {
          log += std::string("nested ") + e.what() + ";";
        }
        value = TOCDValue::Decimal(0.5);
      };
      ip.SetOnGetVarValue(answer);
      if (mode == 2) {
        ip.SetVarHandles([](const std::string&) { return 0; },
                         [&](int, const std::string& name, TOCDValue& value) { answer(name, value); });
      }
      for (int run = 0; run < 3; ++run) {
        TOFMLInterpreterPre{}.ClearStack();
        log.clear();
        ip.SetSource(c.source);
        std::string out;
        try {
          std::vector<std::string> list;
          ip.Run(list);
          for (const auto& v : list) out += v + " ";
        } catch (const std::exception& e) {
          out = e.what();
        }
        out += "| " + log + " stack";
        for (int i = 0; i <= TOFMLStack::Top(); ++i) out += " " + Show(TOFMLStack::Slot(i));
        if (mode == 0 && run == 0) first = out;
        else EXPECT_EQ(out, first) << c.source << " mode " << mode << " run " << run;
      }
    }
    EXPECT_EQ(first.find("stack -1;"), std::string::npos) << c.source << ": " << first;
  }
}

TEST(OfmlFunctions, RecursionStopsAtTheNestingLimit) {
  THost host;
  host.funcs = {{"f", "f"}, {"count", "1 count"}};
  EXPECT_EQ(ErrorOf([&] { RunList("f", host); }), "Rekursion!");
  EXPECT_EQ(TOFMLStack::Nesting(), 0);
  // 99 nested calls each leave a 1 behind before the 100th call fails.
  EXPECT_EQ(ErrorOf([&] { RunList("count", host); }), "Rekursion!");
  EXPECT_EQ(TOFMLStack::Top(), 98);
  EXPECT_EQ(TOFMLStack::Nesting(), 0);
}

TEST(OfmlFunctions, CalledFunctionsRecordTheirVariables) {
  THost host;
  host.vars = {{"X", "a"}, {"MCPUHalter", "RE"}, {"MAnbauSeite", "L"}};
  host.funcs = {{"g", "${X} ${MCPUHalter} + ${MAnbauSeite} + ${X} + $Y pop"}};
  TOFMLInterpreterPre ip;
  host.Attach(ip);
  ip.ClearStack();
  ip.SetSource("g");
  std::vector<std::string> list;
  ip.Run(list);
  EXPECT_EQ(list, std::vector<std::string>{"aLIAVOhnea"});
  std::vector<std::string> names, values;
  ip.GetValueList(&names, &values);
  EXPECT_EQ(names, (std::vector<std::string>{"MAnbauSeite", "MCPUHalter", "X"}));
  EXPECT_EQ(values, (std::vector<std::string>{"AVOhne", "LI", "a"}));
  // A new run starts with an empty list.
  ip.SetSource("1");
  ip.Run(list);
  ip.GetValueList(&names, &values);
  EXPECT_TRUE(names.empty());
}

TEST(OfmlFunctions, WithoutVariableHostCalledFunctionsRecordNothing) {
  TOFMLInterpreterPre ip;
  ip.SetOnGetFunction([](const std::string& name, std::string& source) {
    if (name == "g") source = "${MCPUHalter}";
  });
  ip.ClearStack();
  ip.SetSource("g");
  std::vector<std::string> list;
  ip.Run(list);
  EXPECT_EQ(list, std::vector<std::string>{"MCPUHalter"});
  EXPECT_EQ(ip.VarList().Count(), 0u);
}

// A compiled text asks for a name's handle once and reads by it in every
// later run; a reset or another variable host is asked again.
TEST(OfmlVariables, HandlesAreAskedOncePerName) {
  THost host;
  host.vars = {{"B", "=1600"}, {"H", "=740"}};
  TOFMLInterpreterPre ip;
  host.Attach(ip, true);
  const std::string source = "${B:-1200} 2 / ${H:-720} * ${B:-1} + ${X:-5} -";
  std::vector<std::string> list;
  for (int run = 0; run < 4; ++run) {
    ip.ClearStack();
    ip.SetSource(source);
    ip.Run(list);
    ASSERT_EQ(list, std::vector<std::string>{"593595"}) << run;
  }
  EXPECT_EQ(host.handleNames, (std::vector<std::string>{"B", "H", "X"}));
  host.vars["B"] = "=2";
  ip.ResetVarHandles();
  ip.ClearStack();
  ip.Run(list);
  EXPECT_EQ(list, std::vector<std::string>{"737"});
  EXPECT_EQ(host.handleNames.size(), 6u);
  host.Attach(ip, true);
  ip.ClearStack();
  ip.Run(list);
  EXPECT_EQ(host.handleNames.size(), 9u);
}

// A real with more than 15 digits reads as its 15-digit text says, also
// when the same variable changes from run to run of a compiled text.
TEST(OfmlVariables, LongRealsAreRoundedAtEveryChange) {
  const std::string source = "${W:-1} 0.3 - 100000000000000000 *";
  const std::pair<const char*, const char*> runs[] = {
      {"=0.30000000000000004", "0"}, {"=0.30000000000000004", "0"}, {"=0.300000000000001", "99.9200722162641"},
      {"=0.30000000000000004", "0"}, {"=0.3", "0"}, {"0.30000000000000004", "5.55111512312578"}};
  for (const bool handles : {false, true}) {
    THost host;
    TOFMLInterpreterPre ip;
    host.Attach(ip, handles);
    std::vector<std::string> list;
    for (const auto& [value, expected] : runs) {
      host.vars["W"] = value;
      ip.ClearStack();
      ip.SetSource(source);
      ip.Run(list);
      EXPECT_EQ(list, std::vector<std::string>{expected}) << value << (handles ? " with handles" : "");
    }
  }
}

TEST(OfmlVarList, FirstValueOfANameStays) {
  TVarList list;
  EXPECT_TRUE(list.SetValue("Breite", TOCDValue::Integer(1)));
  EXPECT_TRUE(list.SetValue("BREITE", TOCDValue::Integer(2)));
  list.AddVar("Hoehe", TOCDValue::Integer(3));
  TOCDValue v;
  ASSERT_TRUE(list.GetValue("breite", v));
  EXPECT_EQ(Show(v), "i:1");
  EXPECT_FALSE(list.GetValue("Breit", v));
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list[0].VarName, "Hoehe");
}

TEST(OfmlSource, EndsAtTheFirstNul) {
  TOFMLInterpreterPre ip;
  ip.ClearStack();
  ip.SetSource(std::string("1 2\0 +", 6));
  std::vector<std::string> list;
  ip.Run(list);
  EXPECT_EQ(list, (std::vector<std::string>{"2", "1"}));
}

TEST(OfmlSource, ClearStackVariantNullKeepsTheTop) {
  TOFMLInterpreterPre ip;
  ip.ClearStack();
  TOFMLStack::Push(TOCDValue::Integer(5));
  ip.ClearStackVariantNull();
  ASSERT_EQ(TOFMLStack::Top(), 0);
  EXPECT_TRUE(TOFMLStack::Slot(0).IsEmpty());
}

}  // namespace

namespace {

// Cut tokens are kept per text; a catalogue runs far more distinct texts
// than the cache may hold, and every one must still give its own result.
TEST(OfmlTokenCache, ManyDistinctTextsKeepTheirResultsWithinTheBounds) {
  TOFMLInterpreterPre ip;
  std::vector<std::string> list;
  const auto run = [&](int i) {
    ip.ClearStack();
    ip.SetSource(std::to_string(i) + " 1 +");
    ip.Run(list);
    return list;
  };
  const int texts = static_cast<int>(TOFMLInterpreter::kMaxCachedSources) + 500;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < texts; ++i) {
      ASSERT_EQ(run(i), std::vector<std::string>{std::to_string(i + 1)}) << i;
      ASSERT_LE(ip.CachedSources(), TOFMLInterpreter::kMaxCachedSources);
    }
}

// The cache remembers which text came after which and looks there first;
// texts that come in another order, or whose tokens moved to a new place
// in the cache since, must still give their own results.
TEST(OfmlTokenCache, TextsKeepTheirResultsInWhateverOrderTheyCome) {
  constexpr int kTexts = 200;
  std::string a = "0";
  TOFMLInterpreterPre ip;
  ip.SetOnGetVarValue([&a](const std::string& name, TOCDValue& value) {
    if (name == "A") value = TOCDValue::Text(a);
  });
  std::vector<std::string> list;
  // stops at the division while A is 0, scans on once A is 2
  const auto source = [](int i) { return "12 ${A} / " + std::to_string(i) + " +"; };
  const auto order = [](int step, int first) {
    std::vector<int> texts;
    for (int k = 0; k < kTexts; ++k) texts.push_back((first + k * step) % kTexts);
    return texts;
  };
  std::vector<int> withZero;
  for (int k = 0; k < kTexts; ++k) {
    withZero.push_back(k);
    withZero.push_back(0);
  }
  struct TCase {
    const char* what;
    std::string a;
    std::vector<int> texts;
  };
  const TCase cases[] = {
      {"in order, stopped by the division", "0", order(1, 0)},
      {"the same order again", "0", order(1, 0)},
      {"in order, scanned further", "2", order(1, 0)},
      {"the same order again", "2", order(1, 0)},
      {"backwards", "2", order(kTexts - 1, kTexts - 1)},
      {"every seventh", "2", order(7, 3)},
      {"one text between each", "2", withZero},
      {"in order once more", "2", order(1, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    a = c.a;
    for (int i : c.texts) {
      ip.ClearStack();
      ip.SetSource(source(i));
      if (c.a == "0") {
        EXPECT_ANY_THROW(ip.Run(list)) << i;
      } else {
        ip.Run(list);
        EXPECT_EQ(list, std::vector<std::string>{std::to_string(6 + i)}) << i;
      }
    }
  }
}

TEST(OfmlTokenCache, LongTextsAreBoundByTheirBytes) {
  TOFMLInterpreterPre stackOwner;
  TOFMLInterpreter ip;
  std::string filler;
  for (int i = 0; i < 1000; ++i) filler += "'ab''c' pop ";
  const std::size_t oneText = filler.size() + 2000 * sizeof(TOFMLTokenRecord);
  const int texts = static_cast<int>(TOFMLInterpreter::kMaxCachedBytes / oneText) + 200;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < texts; ++i) {
      stackOwner.ClearStack();
      ip.SetSource(filler + std::to_string(i));
      ip.Run();
      ASSERT_EQ(Show(ip.VResult()), "i:" + std::to_string(i));
      ASSERT_LE(ip.CachedBytes(), TOFMLInterpreter::kMaxCachedBytes + 2 * oneText);
    }
  EXPECT_LT(ip.CachedSources(), static_cast<std::size_t>(texts));
}

// A text stopped by an error keeps the tokens cut so far; a later run that
// gets further goes on scanning behind them and ends as a fresh scan does.
TEST(OfmlTokenCache, RunGoingFurtherThanTheCutTokensMatchesAFreshScan) {
  const std::string source = "1 ${A} / pop \"p\"\"q\" @r + #65 + -2 ${B:-7} + +";
  const auto attach = [](TOFMLInterpreter& ip, std::string a) {
    ip.SetOnGetVarValue([a](const std::string& name, TOCDValue& value) {
      if (name == "A") value = TOCDValue::Text(a);
    });
  };
  TOFMLInterpreterPre stackOwner;
  TOFMLInterpreter cached;
  cached.SetSource(source);
  attach(cached, "0");
  stackOwner.ClearStack();
  EXPECT_ANY_THROW(cached.Run());  // division by zero after four tokens
  attach(cached, "2");
  stackOwner.ClearStack();
  cached.Run();
  const std::string second = Show(cached.VResult());

  TOFMLInterpreter fresh;
  fresh.SetSource(source);
  attach(fresh, "2");
  stackOwner.ClearStack();
  fresh.Run();
  EXPECT_EQ(second, Show(fresh.VResult()));
  EXPECT_EQ(second, "t:p''qrA5");
}

}  // namespace

namespace {

// Tokens far into a text, long token texts and texts with more number
// literals than a record can index take their own way through the cache;
// a run from the cached tokens must give what a fresh scan gives, error
// messages included.
TEST(OfmlTokenCache, CachedRunsMatchAFreshScanForLongTokensAndFarPositions) {
  std::string sum = "0";
  for (int i = 0; i < 70000; ++i) sum += (i % 2) ? " 1 +" : " 0.5 +";
  const std::string longText(300, 'x');
  const std::string longName(300, 'f');
  using TList = std::vector<std::string>;
  struct TCase {
    const char* what;
    std::string source;
    TList expected;
  };
  const TCase cases[] = {
      {"tokens behind 16 MiB of blanks", std::string(17u << 20, ' ') + "1 2.5 + 'far' ${B:-7}", {"1.25", "far", "3.5"}},
      {"a text literal of 300 characters", "'" + longText + "' 1", {"1", longText}},
      {"a long literal that differs from the source", "'" + longText + "''" + longText + "' 2",
       {"2", longText + "'" + longText}},
      {"a long name of no function", "1 " + longName, {"error: No Value for " + longName}},
      {"a long variable name", "${" + longName + ":-3} ${" + longName + "}", {longName, "3"}},
      {"more number literals than a record indexes", sum, {"52500"}},
      {"a bad number behind many numbers", sum + " 1.2.3", {"error: Not implemented: 1.2.3"}},
  };
  const auto attach = [](TOFMLInterpreter& ip) {
    ip.SetOnGetVarValue([](const std::string& name, TOCDValue& value) {
      if (name == "B") value = TOCDValue::Decimal(1.25);
    });
  };
  const auto runOnce = [](TOFMLInterpreterPre& ip, const std::string& source) {
    TList list;
    ip.ClearStack();
    ip.SetSource(source);
    try {
      ip.Run(list);
    } catch (const std::exception& e) {
      return TList{std::string("error: ") + e.what()};
    }
    return list;
  };
  TOFMLInterpreterPre cached;
  attach(cached);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(runOnce(cached, c.source), c.expected);  // scanned
    EXPECT_EQ(runOnce(cached, "0"), TList{"0"});      // another text in between
    EXPECT_EQ(runOnce(cached, c.source), c.expected);  // from the cut tokens
  }
}

}  // namespace
