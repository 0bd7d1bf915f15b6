#include <gtest/gtest.h>

#include <string>

#include "OCDInterpreter.h"
#include "OcdTestHost.h"

using namespace kelmoria::configurator;
using kelmoria::configurator::testing::Describe;
using kelmoria::configurator::testing::TContraryHost;
using kelmoria::configurator::testing::THandleHost;
using kelmoria::configurator::testing::TTestHost;

namespace {

struct TRelationCase {
  const char* kind;    // "3/C"
  const char* source;
  const char* props;   // "A=1;B='X'" (integers or quoted texts)
  const char* result;  // VResult as Describe gives it, or "error <code>: <message>"
  const char* log;     // the host's log
};

void SetProps(TTestHost& host, const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto end = text.find(';', i);
    const std::string item = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    i = end == std::string::npos ? text.size() : end + 1;
    const auto eq = item.find('=');
    const std::string name = item.substr(0, eq), value = item.substr(eq + 1);
    if (!value.empty() && value[0] == '\'') {
      host.Props[name] = TOCDValue::Text(value.substr(1, value.size() - 2));
    } else {
      host.Props[name] = TOCDValue::Integer(std::stoi(value));
    }
  }
}

// errPos: where a thrown interpreter error stands, -1 without one.
std::string RunRelation(TInterpreter_OCD& interpreter, const char* kind, const char* source, int* errPos = nullptr) {
  interpreter.SetSource(source);
  if (errPos != nullptr) *errPos = -1;
  try {
    interpreter.Run(std::string(kind, 1), std::string(kind + 2, 1), TLanguageVersion::lvOCD21);
    return Describe(interpreter.VResult());
  } catch (const EInterpreterError& e) {
    if (errPos != nullptr) *errPos = e.ErrPos;
    return "error " + std::to_string(e.ErrCode) + ": " + e.what();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

class OcdRelation : public ::testing::TestWithParam<TRelationCase> {};

TEST_P(OcdRelation, RunsAgainstTheArticle) {
  const TRelationCase& c = GetParam();
  // Read from the text, then compiled: the first compiled run compiles,
  // the second runs the compiled form. All agree, down to the result an
  // exception gives, the last error and where a thrown error stands.
  // A host with handles gets the same questions otherwise.
  std::string fromText;
  for (const int mode : {0, 1, 2}) {
    const bool compiled = mode > 0;
    TInterpreter_OCD interpreter;
    interpreter.SetCompiledExpressions(compiled);
    for (int run = 0; run < (compiled ? 2 : 1); ++run) {
      TTestHost plain;
      THandleHost handles;
      TTestHost& host = mode == 2 ? handles : plain;
      SetProps(host, c.props);
      host.Classes = {"CLS"};
      host.VarConds = {"V1"};
      host.PriceTableResult = TOCDValue::Text("VC1");
      interpreter.SetHost(&host);
      const std::string how = std::string(mode == 2 ? " compiled with handles, run "
                                          : compiled ? " compiled, run " : " from the text, run ") +
                              std::to_string(run);
      int thrownAt = -1;
      EXPECT_EQ(RunRelation(interpreter, c.kind, c.source, &thrownAt), c.result) << c.kind << " " << c.source << how;
      EXPECT_EQ(host.LogText(), c.log) << c.kind << " " << c.source << how;
      const std::string rest = std::string(interpreter.VResultException() ? "true " : "false ") +
                               std::to_string(interpreter.LastError().ErrCode) + "/" +
                               std::to_string(interpreter.LastError().ErrPos) + " thrown at " +
                               std::to_string(thrownAt);
      if (!compiled) fromText = rest;
      EXPECT_EQ(rest, fromText) << c.kind << " " << c.source << how;
    }
  }
}

const TRelationCase kRelations[] = {
    // conditions
    {"1/C", "", "", "E", ""},
    {"1/C", "A = 1, B = 2", "A=1;B=2", "B:True", ""},
    {"1/C", "A = 1, B = 2", "A=1;B=3", "B:False", ""},
    {"1/C", "A = 2, B = 2", "A=1;B=2", "B:False", ""},
    {"2/C", "A = 2, B = 2", "A=1;B=2", "B:True", ""},
    {"1/C", "X = 'A' if Y = 'B'", "X='Z';Y='C'", "B:True", ""},
    {"1/C", "X = 'A' if Y = 'B'", "X='Z';Y='B'", "B:False", ""},
    {"1/C", "{ X = 'A' } if Y = 'B'", "X='Z';Y='C'", "E", ""},
    {"2/C", "N + 1", "N=1", "error 105: Type of expression must be boolean", ""},
    {"2/C", "table T(C = 'X', D = N)", "N=4", "B:True", "precondition T [C=X,D=4]"},
    {"4/C", "table T(C = N)", "N=4", "error: Tabellenaufruf für diese Konfiguration nicht erlaubt.", ""},
    {"2/C", "substr(S, 1, 1) = 'B'", "S='ABC'", "B:True", ""},
    {"3/C", "substr(S, 1, 1) = 'B'", "S='ABC'", "error 2: Internal interpreter error: substr in 3C not implemented", ""},
    // a property compared with a constant or looked up in a list: numbers,
    // texts, the two mixed, undefined, and values that fail where an item
    // or the operator stands
    {"2/C", "B in (1, 2, 3) and C > 5", "B=2;C=7", "B:True", ""},
    {"2/C", "B in (1, 2, 3) and C > 5", "B='Q';C=7", "error 53: Type mistmatch", ""},
    {"2/C", "C > 5 and B in ('Q', 1)", "B='Q';C=7", "error 53: Type mistmatch", ""},
    {"2/C", "C > 5 and B in (1, 2 - 4, 7)", "B='Q';C=7", "error 53: Type mistmatch", ""},
    {"1/C", "B in (1, 2) or C > 5", "", "B:True", ""},
    {"2/C", "A = 'X'", "A=2", "B:False", ""},
    {"2/C", "A = 2", "A='2'", "B:True", ""},
    {"2/C", "A > 5", "A='7'", "B:True", ""},
    {"2/C", "A + 1 = 3 and A * 2 > 3", "A=2", "B:True", ""},
    {"2/C", "C > 7 or C < 7 or C >= 8 or C <= 6 or C <> 7 or C + 0.5 < 7.5", "C=7", "B:False", ""},
    {"2/C", "C = 7 and C >= 7 and C <= 7 and C + 0.5 > 7 and C - 0.5 <= 6.5", "C=7", "B:True", ""},
    {"1/C", "U * 2 > 5", "", "B:True", ""},
    {"2/C", "U * 2 < 5", "", "B:True", ""},
    {"2/C", "A div 0 = 1", "A=2", "error 53: Type mistmatch", ""},
    {"2/C", "A - 1 = 1", "A='Q'", "error 53: Type mistmatch", ""},
    {"2/C", "(A || 'B') = 'XB'", "A='X'", "B:True", ""},
    {"2/C", "A <> 'X', 'Y'", "A='Y'", "B:False", ""},
    {"1/C", "A = 'X' and B = 1", "B=1", "B:True", ""},
    {"3/P", "$varcond = 'V1' if A = 'X'", "", "E", ""},
    // assignments and guards
    {"3/C", "X = 'A' if Y = 'B'", "Y='B'", "E", "set X=A"},
    {"3/C", "X = 'A' if Y = 'B'", "Y='C'", "E", ""},
    {"3/C", "X = 'A', Z = X || 'B'", "X='Q'", "E", "set X=A | set Z=AB"},
    // a variable is found by any spelling of its name, the article not asked
    {"3/C", "X = 'A', Y = 'C', Z = x || y", "X='Q';Y='R'", "E", "set X=A | set Y=C | set Z=AC"},
    {"3/C", "Xa = 'A', Z = XA || xB", "XA='Q';XB='R'", "E", "set Xa=A | set Z=AR"},
    {"3/C", "$self.X = 1", "", "E", "set X=1"},
    {"3/C", "P.X = 2", "", "E", "set X=2"},
    {"3/C", "X = U", "", "E", "set X="},
    {"6/C", "X = U", "", "error 103: Expression expected but End of File found", ""},
    {"3/C", "if Y = 1", "Y=1", "error 2: Internal interpreter error: '' not implemented", ""},
    {"3/C", "X 1", "", "error 103: '=' expected but '1' found", ""},
    {"3/C", "X is invisible if Y = 1", "Y=1", "E", ""},
    {"3/C", "X is visible", "", "error 103: 'INVISIBLE' expected but 'visible' found", ""},
    {"3/C", "where", "", "error 2: Internal interpreter error: '' not implemented", ""},
    // blocks
    {"3/C", "{ A = 1 } if B = 2", "B=2", "E", "set A=1"},
    {"3/C", "{ A = 1 } if B = 2, C = 3", "B=5", "E", "set C=3"},
    {"3/C", "{ A = 1, B = 2 } if C = 3, D = 4", "C=3", "E", "set A=1 | set B=2 | set D=4"},
    {"3/C", "{ A = 1 } D = 4", "", "E", "set A=1 | set D=4"},
    {"3/C", "{ A = 1, { B = 2 }, C = 3 } if D = 1", "D=1", "E", "set A=1 | set B=2 | set C=3"},
    {"3/C", "{ A = 1, { B = 2 } if D = 2, C = 3 } if D = 1", "D=1", "E", "set A=1 | set C=3"},
    {"3/C", "{ A = '}' ", "", "error 103: } expected but End of File found", ""},
    // variant conditions and pricing factors
    {"3/C", "$varcond = 'V1'", "", "E", ""},
    {"3/P", "$varcond = 'V1', $varcond = 'V1'", "", "E", "varcond V1 1 false"},
    {"3/P", "$varcond = 'V' || N if N = 2", "N=2", "E", "varcond V2 1 false"},
    {"3/P", "$varcond = 'V' || N if N = 3", "N=2", "E", ""},
    {"3/P", "$set_pricing_factor('V1', 1.5)", "", "E", "varcond V1 1.5 true"},
    {"3/P", "$set_pricing_factor(varcond, 'V1', 2) if N = 1", "N=1", "E", "varcond V1 2 true"},
    {"3/P", "$set_pricing_factor($self, X, 'V1', 2)", "", "E", "varcond V1 2 true"},
    {"3/P", "$set_pricing_factor(V1, F)", "F=3", "E", "varcond V1 3 true"},
    {"3/P", "$set_pricing_factor('V2', 1.5)", "", "E", ""},
    {"3/P", "$set_pricing_factor('V1', U)", "", "E", ""},
    {"3/P", "$set_pricing_factor('V1', 2", "", "error 103: ')' expected but End of File found", ""},
    {"3/P", "table PT(C = $varcond, K = 'A')", "", "E", "pricetable PT [K=A] [K=K] C | varcond VC1 1 false"},
    {"3/P", "table PT(K = 'A')", "", "E", "table PT [K=A] [K=K] []"},
    // defaults, visibility, messages
    {"3/C", "$set_default($self.P, 'X')", "", "E", "default P=X"},
    {"3/C", "$set_default($self.P, 'X') if N = 2", "N=1", "E", ""},
    {"3/C", "$set_default(P, 'X')", "", "error 103: '$self' expected but 'P' found", ""},
    {"3/C", "$del_default($self.P, 'X')", "P='X'", "E", "set P="},
    {"3/C", "$del_default($self.P, 'X')", "P='Y'", "E", ""},
    {"5/C", "set_visibility(P, N = 1)", "N=2", "E", "visibility P false"},
    {"3/C", "user_message 'MSG' || N if N = 1", "N=1", "E", "message MSG1"},
    {"3/C", "user_message 5", "", "error 1: Unknown error", ""},
    // table actions
    {"3/C", "table T(C1 = 'X', C2 = $self.P)", "P='V'", "E", "table T [C1=X,C2=V] [C1=C1,P=C2] [P]"},
    {"5/C", "table T(C1 = Q, C2 = P) if P = 'V'", "P='V'", "E", "table T [C2=V] [P=C2] []"},
    {"3/C", "table T(C1 = $ban)", "$BAN='B1'", "E", "table T [C1=B1] [$ban=C1] []"},
    {"3/C", "table T(C1 = 'X'", "", "error 103: ')' expected but End of File found", ""},
    // constraints
    {"4/C", "objects: X is_a (300) CLS2 condition: Q = 'A' restrictions: X.P = 'B'", "Q='A'", "B:True", "class? CLS2"},
    {"4/C", "objects: X is_a (300) CLS condition: Q = 'A' restrictions: X.P = 'B'", "Q='C'", "B:False", "class? CLS"},
    {"4/C", "objects: X is_a (300) CLS condition: Q = 'A' restrictions: X.P = 'B'", "Q='A'", "B:True",
     "class? CLS | restrict P [B]"},
    {"4/C", "objects: X is_a NONE, CLS restrictions: X.P = 'B'", "", "B:True", "class? NONE | class? CLS | restrict P [B]"},
    {"4/C", "objects: X Y CLS", "", "error 103: 'is_a' expected but 'Y' found", ""},
    {"4/C", "restrictions: P in ('A', 'B'), Q = R", "R='Z'", "B:True", "restrict P [A,B] | restrict Q [Z]"},
    {"4/C", "restrictions: Q = R", "", "B:True", ""},
    {"4/C", "restrictions: Q = -5 if N = 1", "N=1", "B:True", "restrict Q [-5]"},
    {"4/C", "restrictions: Q = - R", "", "error: not implemented", ""},
    {"4/C", "restrictions: P in ('A'", "", "error 103: ')' expected but End of File found", ""},
    {"4/C", "objects: X is_a CLS where A = P condition: A = 'V' restrictions: X.Q = 'Z'", "P='V'", "B:True",
     "class? CLS | restrict Q [Z]"},
    {"4/C", "objects: X is_a CLS where A = P condition: specified A restrictions: X.Q = 'Z'", "P='V'", "B:True",
     "class? CLS | restrict Q [Z]"},
    {"4/C", "condition: P = 'V' and P = 'V' restrictions: Q = 'Z'", "P='V'", "B:True", "restrict Q [Z]"},
    {"4/C", "restrictions: table TR(C1 = P, C2 = Q) inferences: P, Q.", "P='X'", "B:True",
     "tablerestriction TR [C1=X,C2=] [X=C1,Q=C2]"},
    {"4/C", "restrictions: table TR(C1 = P) if N = 2 inferences: P.", "P='X';N=1", "B:True", ""},
    {"4/C", "condition: specified P restrictions: Q = 'Z'", "", "B:False", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, OcdRelation, ::testing::ValuesIn(kRelations));

// A relation cut off inside a parenthesis or after an operator is broken
// catalogue data, never a false condition or an empty value: every kind of
// relation reports the interpreter's error with its code, read from the text
// and compiled alike.
TEST(OcdRelation, TruncatedSourcesFailInEveryKind) {
  const char* const kinds[] = {"1/C", "2/C", "3/C", "3/P", "4/C", "5/C", "6/C"};
  struct TCase {
    const char* source;
    const char* found;  // the token where the operand is missing
  };
  const TCase cases[] = {
      {"MASS = (", "End of File"},        {"MASS = ( )", "')'"},           {"MASS = 1 +", "End of File"},
      {"MASS = 1 + (", "End of File"},    {"MASS = (1 *", "End of File"},  {"MASS = 1 and", "End of File"},
      {"MASS = (1 + 2) ||", "End of File"}, {"MASS = 1 + )", "')'"},      {"MASS = not", "End of File"},
  };
  for (const char* kind : kinds) {
    for (const auto& c : cases) {
      // a constraint carries the expression in its condition, which ends at "restrictions"
      const bool constraint = std::string(kind) == "4/C";
      const std::string source =
          constraint ? std::string("condition: ") + c.source + " restrictions: Q = 'Z'" : std::string(c.source);
      const std::string found = constraint && std::string(c.found) == "End of File" ? "'restrictions'" : c.found;
      const std::string error = "error 103: Expression expected but " + found + " found";
      for (const bool compiled : {false, true}) {
        TInterpreter_OCD interpreter;
        interpreter.SetCompiledExpressions(compiled);
        for (int run = 0; run < (compiled ? 2 : 1); ++run) {
          TTestHost host;
          host.Props["MASS"] = TOCDValue::Integer(1);
          interpreter.SetHost(&host);
          EXPECT_EQ(RunRelation(interpreter, kind, source.c_str()), error)
              << kind << " " << source << (compiled ? " compiled, run " + std::to_string(run) : std::string());
          EXPECT_EQ(host.LogText(), "") << kind << " " << source;
        }
      }
    }
  }
  // a value restriction cut off after its "="
  TInterpreter_OCD interpreter;
  TTestHost host;
  interpreter.SetHost(&host);
  EXPECT_EQ(RunRelation(interpreter, "4/C", "restrictions: Q ="), "error 103: Expression expected but End of File found");
  EXPECT_EQ(host.LogText(), "");
}

// "$self.X specified" looks at X's value also where a condition starts with
// it; the host here answers the opposite of the value, so asking it shows.
TEST(OcdRelation, SelfSpecifiedLooksAtTheValue) {
  const struct {
    const char* kind;
    const char* source;
    const char* result;
  } cases[] = {
      {"1/C", "$self.A specified", "B:True"},
      {"1/C", "$self.C specified", "B:False"},
      {"2/C", "$self.A specified and B = 2", "B:True"},
      {"1/C", "X = 'A' if $self.A specified", "B:False"},
      {"2/C", "B = 2, $self.C specified", "B:False"},
      // the other forms ask the host
      {"1/C", "$parent.A specified", "B:False"},
      {"1/C", "A specified", "B:False"},
      // an undefined value still counts as such at the start of a condition
      {"1/C", "$self.C = 'RED'", "B:True"},
  };
  for (const auto& c : cases) {
    TContraryHost host;
    SetProps(host, "A=1;B=2;X='Z'");
    TInterpreter_OCD interpreter;
    interpreter.SetHost(&host);
    EXPECT_EQ(RunRelation(interpreter, c.kind, c.source), c.result) << c.kind << " " << c.source;
  }
}

TEST(OcdRelation, NestedRunInsideARestrictionKeepsTheOuterRun) {
  TTestHost host;
  host.Props["Q"] = TOCDValue::Text("A");
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  std::string nested;
  host.OnRestriction = [&](const std::string& property) {
    if (property != "P") return;
    nested = RunRelation(interpreter, "1/C", "Q = 'B'");
  };
  EXPECT_EQ(RunRelation(interpreter, "4/C", "restrictions: P = 'X', R = Q"), "B:True");
  EXPECT_EQ(nested, "B:False");
  EXPECT_EQ(host.LogText(), "restrict P [X] | restrict R [A]");
  EXPECT_EQ(interpreter.Source(), "restrictions: P = 'X', R = Q");
}

// A host that runs another relation on the same interpreter while a
// compiled expression reads a property: the outer expression goes on where
// it stood, as it does read from the text.
TEST(OcdRelation, NestedRunWhileReadingAPropertyKeepsTheOuterExpression) {
  struct TNestingHost : TTestHost {
    TInterpreter_OCD* interpreter = nullptr;
    std::string nested;
    void OnGetOCDPropertyValue(const std::string& name, TOCDValue& value) override {
      if (name == "A" && nested.empty()) nested = RunRelation(*interpreter, "2/C", "B in (1, 2) and C = 'X'");
      TTestHost::OnGetOCDPropertyValue(name, value);
    }
  };
  const char* const source = "A = 1 and B * 2 > 3 or C = 'Z'";
  for (const bool compiled : {false, true}) {
    for (int run = 0; run < 2; ++run) {
      TNestingHost host;
      SetProps(host, "A=1;B=2;C='X'");
      TInterpreter_OCD interpreter;
      interpreter.SetCompiledExpressions(compiled);
      host.interpreter = &interpreter;
      interpreter.SetHost(&host);
      // a first run of each text, so that the second finds them compiled
      if (run == 1) RunRelation(interpreter, "2/C", source);
      host.nested.clear();
      EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:True") << compiled << run;
      EXPECT_EQ(host.nested, "B:True") << compiled << run;
      EXPECT_EQ(interpreter.Source(), source);
    }
  }
}

// A compiled text asks the host for a name's handle once, reads by it in
// every later run and sees changed values; another host, or a reset, is
// asked again.
// Long chains of guards, as a catalogue's data may hold them, compiled
// agree with the reading from the text. A guard that does not compile is
// remembered as such: before, each guard was compiled again for every one
// around it, and a chain of a hundred never came to an end.
TEST(OcdRelation, LongChainsOfGuardsRunAsReadFromTheText) {
  struct TCase {
    const char* head;
    const char* link;
    const char* tail;
    const char* why;
  };
  const TCase cases[] = {
      {"X = 1 ", "if B = 2 ", "", "every guard holds; deeper than a compiled expression goes"},
      {"X = 1 ", "if B if ", "D(", "no guard compiles: the last one is cut off"},
      {"X = 1 ", "if (B = 2 ", "", "guards in brackets never closed"},
      {"X = D( ", "if B = 2 ", "", "the guards compile, the value does not"},
      {"X = 'A' ", "if C <> 2 if B = 2 ", "", "alternating guards"},
  };
  for (const auto& c : cases) {
    std::string source = c.head;
    for (int i = 0; i < 100; ++i) source += c.link;
    source += c.tail;
    std::string expected, expectedLog;
    for (const bool compiled : {false, true}) {
      TInterpreter_OCD interpreter;
      interpreter.SetCompiledExpressions(compiled);
      for (int run = 0; run < (compiled ? 2 : 1); ++run) {
        TTestHost host;
        host.Props["B"] = TOCDValue::Integer(2);
        host.Props["C"] = TOCDValue::Integer(1);
        interpreter.SetHost(&host);
        const std::string result = RunRelation(interpreter, "2/C", source.c_str());
        if (!compiled) {
          expected = result;
          expectedLog = host.LogText();
          continue;
        }
        EXPECT_EQ(result, expected) << c.why << ", run " << run;
        EXPECT_EQ(host.LogText(), expectedLog) << c.why << ", run " << run;
      }
    }
  }
}

TEST(OcdRelation, HandlesAreAskedOncePerNameAndHost) {
  THandleHost host;
  SetProps(host, "A=1;B=2");
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  const char* const source = "A = 1 and B > 1 or A = 3";
  for (int run = 0; run < 4; ++run) EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:True") << run;
  EXPECT_EQ(RunRelation(interpreter, "2/C", "B = 2 and A = 1"), "B:True");
  EXPECT_EQ(host.HandleQuestions, 2);
  host.Props["A"] = TOCDValue::Integer(5);
  EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:False");
  interpreter.ResetPropertyHandles();
  EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:False");
  EXPECT_EQ(host.HandleQuestions, 4);
  THandleHost other;
  SetProps(other, "A=3;B=0");
  interpreter.SetHost(&other);
  EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:True");
  EXPECT_EQ(other.HandleQuestions, 2);
  EXPECT_EQ(host.LogText() + other.LogText(), "");
}

// Names compare without regard to case, beyond ASCII too (a bound name
// may be any text): the quick test of first letters must not hide one.
TEST(OcdVariables, FoundByAnySpellingOfTheirName) {
  const struct {
    std::vector<const char*> names;  // added in this order, value: position
    const char* look;
    int found;  // position, -1: none
  } cases[] = {
      {{"X", "Y"}, "x", 0},
      {{"X", "Y"}, "y", 1},
      {{"X", "Y"}, "Z", -1},
      {{"Xa", "xb"}, "XB", 1},
      {{"Xa"}, "X", -1},
      {{}, "X", -1},
      {{""}, "", 0},
      {{"\xC3\x84RA"}, "\xC3\xA4ra", 0},
      {{"\xC3\xA4ra", "B"}, "\xC3\x84RA", 0},
      {{"ID", "B"}, "\xC4\xB1" "D", 0},   // dotless i: upper case I
      {{"\xC4\xB1" "D", "B"}, "ID", 0},
      {{"\xC4\xB1" "D", "B"}, "b", 1},
      {{"A", "B"}, "\xC3\xA4", -1},
  };
  TInterpreterVarList vars;
  for (const auto& c : cases) {
    for (int round = 0; round < 2; ++round) {  // the second over slots kept from the first
      vars.Clear();
      for (std::size_t i = 0; i < c.names.size(); ++i) vars.AddVar(c.names[i], TOCDValue::Integer(int(i)));
      const TInterpreterVar* v = vars.FindVar(c.look);
      EXPECT_EQ(v == nullptr ? -1 : v->Value.IntValue(), c.found) << c.look << " round " << round;
    }
  }
}

TEST(OcdRelation, VariablesAndResultsDoNotOutliveTheRun) {
  TTestHost host;
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  EXPECT_EQ(RunRelation(interpreter, "3/C", "X = 'A'"), "E");
  host.Props["X"] = TOCDValue::Text("B");
  EXPECT_EQ(RunRelation(interpreter, "2/C", "X = 'B'"), "B:True");
  EXPECT_EQ(RunRelation(interpreter, "2/C", "X = 'B'"), "B:True");
  EXPECT_TRUE(interpreter.VResultException());
}

// One interpreter keeps the tokens of the text it was handed; runs over
// changing texts (blocks jump back, look-aheads restore) must give what a
// fresh interpreter gives, failures included.
TEST(OcdRelation, RunsAlternatingBetweenSourcesMatchFreshRuns) {
  const std::pair<const char*, const char*> relations[] = {
      {"3/C", "{ X = A, Y = 'B' } if B = 2, Z = 'C'"},
      {"2/C", "A = 'X' and B <> 1, 3"},
      {"2/C", "A = 'Y'"},
      {"2/C", "A = 'Z'"},
      {"3/P", "$varcond = 'PG_' || A if B in (1, 2)"},
      {"2/C", "A = 'X' (* open comment"},
      {"2/C", "B in (1 - 3) and A = 'X'"},
  };
  const auto fresh = [](const char* kind, const char* source) {
    TTestHost host;
    SetProps(host, "A='X';B=2");
    TInterpreter_OCD interpreter;
    interpreter.SetHost(&host);
    const std::string result = RunRelation(interpreter, kind, source);
    return result + " " + host.LogText();
  };
  TTestHost host;
  SetProps(host, "A='X';B=2");
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  for (int round = 0; round < 3; ++round) {
    for (const auto& [kind, source] : relations) {
      host.Log.clear();
      const std::string result = RunRelation(interpreter, kind, source);
      EXPECT_EQ(result + " " + host.LogText(), fresh(kind, source)) << source;
    }
  }
}

// A condition that is one expression runs its compiled program straight
// from the second run on. Runs of it that fail on values met later, and the
// runs after them, which see what the scanner was left holding ("where"
// reports the last token's value), go as read from the text; so do a
// condition with more after it and one text run as both kinds.
TEST(OcdRelation, ConditionsOfOneExpressionRunAsReadFromTheText) {
  struct TStep {
    const char* kind;
    const char* source;
    const char* props;
    const char* result;
  };
  const TStep steps[] = {
      {"2/C", "A * 2 > 3", "A=2", "B:True"},
      {"2/C", "A * 2 > 3", "A=2", "B:True"},
      {"2/C", "A * 2 > 3", "A='Q'", "error 53: Type mistmatch"},
      {"3/C", "where", "", "error 2: Internal interpreter error: '2' not implemented"},
      {"2/C", "true", "", "B:True"},
      {"2/C", "true", "", "B:True"},
      {"3/C", "where", "", "error 2: Internal interpreter error: 'True' not implemented"},
      {"2/C", "B in (1, 2)", "B=2", "B:True"},
      {"2/C", "B in (1, 2)", "B=3", "B:False"},
      {"1/C", "B in (1, 2)", "B=3", "B:False"},
      {"1/C", "B in (1, 2)", "", "B:True"},
      {"2/C", "B = 1, A = 2", "A=2;B=1", "B:True"},
      {"2/C", "B = 1, A = 2", "A=2;B=1", "B:True"},
      {"2/C", "B = 1 and C = 'D'", "B=1;C='D'", "B:True"},
      {"2/C", "B = 1 and C = 'D'", "B=1;C='D'", "B:True"},
      {"2/C", "B = 1 and C = 'D'", "B=1", "B:False"},
      {"1/C", "B = 1 and C = 'D'", "B=1", "B:True"},
      {"3/C", "where", "", "error 2: Internal interpreter error: 'D' not implemented"},
  };
  TInterpreter_OCD fromText;
  fromText.SetCompiledExpressions(false);
  TInterpreter_OCD compiled;
  // the last round with compiling switched off: the texts known to be one
  // expression are then read as if never compiled
  for (int round = 0; round < 3; ++round) {
    compiled.SetCompiledExpressions(round < 2);
    for (const TStep& step : steps) {
      TTestHost textHost;
      THandleHost compiledHost;
      SetProps(textHost, step.props);
      SetProps(compiledHost, step.props);
      fromText.SetHost(&textHost);
      compiled.SetHost(&compiledHost);
      int textAt = -1, compiledAt = -1;
      const std::string expected = RunRelation(fromText, step.kind, step.source, &textAt);
      EXPECT_EQ(expected, step.result) << step.kind << " " << step.source << " " << step.props;
      EXPECT_EQ(RunRelation(compiled, step.kind, step.source, &compiledAt), expected) << step.kind << " " << step.source;
      EXPECT_EQ(compiledAt, textAt) << step.source;
      EXPECT_EQ(compiled.VResultException(), fromText.VResultException()) << step.source;
      EXPECT_EQ(compiled.LastError().ErrCode, fromText.LastError().ErrCode) << step.source;
      EXPECT_EQ(compiled.LastError().ErrPos, fromText.LastError().ErrPos) << step.source;
    }
  }
}

// A property read that fails inside a substr's first argument (here in a
// guard, which runs compiled) leaves no variable behind: the substr goes on,
// and the next read of the name asks the article again.
TEST(OcdRelation, FailedReadInsideASubstrLeavesNoVariable) {
  struct TFailingHost : TTestHost {
    int reads = 0;
    void OnGetOCDPropertyValue(const std::string& name, TOCDValue& value) override {
      if (name == "X" && ++reads == 1) throw std::runtime_error("not readable");
      TTestHost::OnGetOCDPropertyValue(name, value);
    }
  };
  const char* const source = "substr(S if X, 1, 1) = '' and X = 'B'";
  for (const bool compiled : {false, true}) {
    TInterpreter_OCD interpreter;
    interpreter.SetCompiledExpressions(compiled);
    for (int run = 0; run < 3; ++run) {
      TFailingHost host;
      SetProps(host, "S='ABC';X='B'");
      interpreter.SetHost(&host);
      EXPECT_EQ(RunRelation(interpreter, "2/C", source), "B:True") << compiled << run;
      EXPECT_EQ(host.reads, 2) << compiled << run;
    }
  }
}

TEST(OcdRelation, TableActionRereadsChangedValues) {
  struct TChangingHost : TTestHost {
    void OnTableAction(const std::string& t, const TOCDStringList& v, const TOCDStringList& i,
                       const TOCDStringList& s) override {
      TTestHost::OnTableAction(t, v, i, s);
      Props["P"] = TOCDValue::Text("NEW");
    }
  } host;
  host.Props["P"] = TOCDValue::Text("OLD");
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  EXPECT_EQ(RunRelation(interpreter, "3/C", "X = P, table T(C = P), Y = P"), "E");
  EXPECT_EQ(host.LogText(), "set X=OLD | table T [C=OLD] [P=C] [] | set Y=NEW");
}

}  // namespace
