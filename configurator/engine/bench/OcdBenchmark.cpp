// Scanner throughput and relation runs per second: a configurator re-runs
// all relations of an article up to ten times after each click.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "OCDInterpreter.h"
#include "OCDParser.h"

#ifdef KELMORIA_HAVE_MUPARSER
#include <muParser.h>
#endif

using namespace kelmoria::configurator;

namespace {

// Only scanned, never run: it mixes both comment forms, texts, numbers, ranges, operators and an
// objects clause, so the scanner meets varied tokens.
const char* const kRelationCode =
    "(* Gestell und Platte *)\r\n"
    "IF_OK = 'JA' if BREITE >= 1600 and TIEFE in (800, 900 - 1000), // Breite\r\n"
    "{ PLATTE = 'EICHE', KANTE = 'ABS' } if DEKOR <> 'WEISS', 'GRAU'.\r\n"
    "$varcond = 'PG_' || string(BREITE div 200) if specified BREITE,\r\n"
    "objects: X is_a (300) GESTELL where B = BREITE condition: X.FARBE = 'RAL9006' restrictions: X.FUSS in "
    "('A', 'B').\r\n";

// An article with three properties; names compared as the model does,
// once per name for a handle.
class TBenchHost : public IOCDInterpreterHost {
 public:
  void OnGetOCDPropertyValue(const std::string& Identifer, TOCDValue& Value) override {
    OnGetOCDPropertyValueAt(OCDPropertyHandle(Identifer), Identifer, Value);
  }
  int OCDPropertyHandle(const std::string& Identifer) override {
    if (Identifer == "A") return 0;
    if (Identifer == "B") return 1;
    if (Identifer == "C") return 2;
    return 3;
  }
  void OnGetOCDPropertyValueAt(int Handle, const std::string&, TOCDValue& Value) override {
    // The fixed values decide which way the relations go: with A = 'X', B = 2 and C = 7.5 both
    // sides of the benchmarked "or" hold.
    if (Handle == 0) Value.AssignText("X");
    else if (Handle == 1) Value = TOCDValue::Integer(2);
    else if (Handle == 2) Value = TOCDValue::Decimal(7.5);
    else Value.Clear();
  }
  // Writes are counted and not stored, so no run changes what the next one reads.
  void OnSetOCDPropertyValue(const std::string&, TOCDValue&) override { ++Sets; }
  void OnSetDefaultPropertyValue(const std::string&, TOCDValue&) override {}
  void OnSpecified(const std::string&, bool& s) override { s = true; }
  void OnMerkmalExists(const std::string&, bool& e) override { e = true; }
  void OnMerkmalsKlasseExists(const std::string&, bool& e) override { e = true; }
  void OnTablePreCondition(const std::string&, const TOCDStringList&, bool& r) override { r = true; }
  void OnTableAction(const std::string&, const TOCDStringList&, const TOCDStringList&, const TOCDStringList&) override {}
  void OnTablePriceAction(const std::string&, const TOCDStringList&, const TOCDStringList&, const std::string&,
                          TOCDValue&) override {}
  void OnTableRestriction(const std::string&, const TOCDStringList&, const TOCDStringList&, bool& r) override { r = true; }
  void OnValueRestriction(const std::string&, const TOCDStringList&) override {}
  void OnSetVarCond(const std::string&, double, bool) override { ++Sets; }
  void OnVarCondExists(const std::string&, bool& e) override { e = true; }
  void OnUserMessage(const std::string&) override {}
  void OnSetVisibility(const std::string&, bool) override {}
  long Sets = 0;
};

void BM_ScanOneMegabyte(benchmark::State& state) {
  std::string source;
  while (source.size() < 1024 * 1024) source += kRelationCode;
  TOCDParser parser;
  parser.SetSource(source);
  std::string literal;
  long tokens = 0;
  for (auto _ : state) {
    parser.Init();
    std::size_t start = 0;
    while (parser.Next(start, literal) != ocd::ttEnd) ++tokens;
  }
  benchmark::DoNotOptimize(tokens);
  // Whole copies of the relation text push the source a little past 1 MiB, so the rate uses its
  // real size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_ScanOneMegabyte);

// Shared body of the relation benchmarks. Host and interpreter live across all iterations, so what
// the interpreter keeps between runs counts in its favour; compiled = false switches compiled
// expressions off.
void RunRelation(benchmark::State& state, const char* code, const char* type, const char* domain,
                 bool compiled = true) {
  TBenchHost host;
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  interpreter.SetCompiledExpressions(compiled);
  // Built once here so that converting the C string is not timed.
  const std::string source = code;
  for (auto _ : state) {
    interpreter.SetSource(source);  // the host hands over the code before every run
    interpreter.Run(type, domain, TLanguageVersion::lvOCD21);
    benchmark::DoNotOptimize(interpreter.VResult());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Condition(benchmark::State& state) {
  RunRelation(state, "A = 'X' and B in (1, 2, 3) or C > 5", "2", "C");
}
BENCHMARK(BM_Condition);

// The same condition read from the text on every run.
void BM_ConditionFromText(benchmark::State& state) {
  RunRelation(state, "A = 'X' and B in (1, 2, 3) or C > 5", "2", "C", false);
}
BENCHMARK(BM_ConditionFromText);

// The yardstick: the same condition as a hand-made stack program over the
// same values and host (each name's handle asked once), with nothing of
// the language around it.
class TConditionYardstick {
 public:
  // Handles are stored in the order of names, so one Load argument indexes both.
  TConditionYardstick() {
    for (const std::string& name : names) handles.push_back(host.OCDPropertyHandle(name));
    // The program needs at most three entries, so the stack never reallocates and the timing holds
    // no growth.
    stack.reserve(8);
  }
  // The result refers to the top of the stack and holds only until the next call clears it.
  const TOCDValue& Run() {
    stack.clear();
    for (const TInstr& in : program) {
      switch (in.op) {
        case TOp::Load: {
          TOCDValue v;
          const auto arg = static_cast<std::size_t>(in.arg);
          static_cast<IOCDInterpreterHost&>(host).OnGetOCDPropertyValueAt(handles[arg], names[arg], v);
          stack.push_back(std::move(v));
          break;
        }
        case TOp::Const: stack.push_back(constants[static_cast<std::size_t>(in.arg)]); break;
        case TOp::InList: {
          const double x = stack.back().ToDouble();
          stack.back() = TOCDValue::Boolean(std::find(list.begin(), list.end(), x) != list.end());
          break;
        }
        default: {
          // The right operand was pushed last. It is moved out before pop_back destroys its slot,
          // and the result overwrites the left one: Greater tests 7.5 > 5, not the reverse.
          const TOCDValue r = std::move(stack.back());
          stack.pop_back();
          TOCDValue& l = stack.back();
          bool b = false;
          // Operands are read by the type this program is known to put there, without conversion
          // rules. And and Or get two finished values, so nothing is short-circuited and all ten
          // instructions run each time.
          if (in.op == TOp::Equal) b = l.TextValue() == r.TextValue();
          else if (in.op == TOp::Greater) b = l.ToDouble() > r.ToDouble();
          else if (in.op == TOp::And) b = l.BoolValue() && r.BoolValue();
          else b = l.BoolValue() || r.BoolValue();
          l = TOCDValue::Boolean(b);
        }
      }
    }
    return stack.back();
  }

 private:
  // Equal, Greater, And and Or share the default branch, which takes two operands; a new operation
  // with another count needs its own case.
  enum class TOp : std::uint8_t { Load, Const, Equal, InList, Greater, And, Or };
  struct TInstr {
    TOp op;
    int arg;
  };
  const std::vector<std::string> names = {"A", "B", "C"};
  std::vector<int> handles;
  const std::vector<TOCDValue> constants = {TOCDValue::Text("X"), TOCDValue::Integer(5)};
  const std::vector<double> list = {1, 2, 3};
  // The condition in postfix order; operators ignore their argument, Load and Const use it as an
  // index. With the host's values Equal and InList give true, And joins them, 7.5 > 5 gives true,
  // and Or leaves true as the only entry.
  const std::vector<TInstr> program = {{TOp::Load, 0},   {TOp::Const, 0}, {TOp::Equal, 0}, {TOp::Load, 1},
                                       {TOp::InList, 0}, {TOp::And, 0},   {TOp::Load, 2},  {TOp::Const, 1},
                                       {TOp::Greater, 0}, {TOp::Or, 0}};
  TBenchHost host;
  std::vector<TOCDValue> stack;
};

void BM_ConditionBytecodeYardstick(benchmark::State& state) {
  TConditionYardstick yardstick;
  for (auto _ : state) benchmark::DoNotOptimize(yardstick.Run());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConditionBytecodeYardstick);

#ifdef KELMORIA_HAVE_MUPARSER
// The peer: muparser's bytecode of the same condition, its variables bound
// to doubles ('X' stands as 1, as muparser has no text).
class TConditionMuparser {
 public:
  // The parser keeps the addresses of a, b and c, so this object must stay where it was built.
  TConditionMuparser() {
    parser.DefineVar("A", &a);
    parser.DefineVar("B", &b);
    parser.DefineVar("C", &c);
    parser.SetExpr("A == 1 && (B == 1 || B == 2 || B == 3) || C > 5");
    parser.Eval();  // the first evaluation makes the bytecode
  }
  double Run() { return parser.Eval(); }

 private:
  // Must match the values of TBenchHost, or the peer computes another condition than the
  // interpreter.
  double a = 1, b = 2, c = 7.5;
  mu::Parser parser;
};

void BM_ConditionMuparser(benchmark::State& state) {
  TConditionMuparser peer;
  for (auto _ : state) benchmark::DoNotOptimize(peer.Run());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConditionMuparser);
#endif

// The compiled condition, the yardstick and the peer in short alternating
// bursts, so that the load of a shared machine falls on all alike:
// "per_yardstick" and "per_muparser" are the condition's time over theirs.
void BM_ConditionAgainstPeers(benchmark::State& state) {
  // Each burst reads the clock twice for 512 runs, which keeps the clock's share per run small.
  constexpr int kBurst = 512;
  TBenchHost host;
  TInterpreter_OCD interpreter;
  interpreter.SetHost(&host);
  const std::string source = "A = 'X' and B in (1, 2, 3) or C > 5";
  TConditionYardstick yardstick;
  const auto time = [](auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBurst; ++k) run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  };
  // Sets the source on every run as RunRelation does, so that cost is part of the figure.
  const auto condition = [&] {
    interpreter.SetSource(source);
    interpreter.Run("2", "C", TLanguageVersion::lvOCD21);
    benchmark::DoNotOptimize(interpreter.VResult());
  };
  // One run before timing keeps first-run work out of the sums.
  condition();
  double conditionNs = 0, yardstickNs = 0;
#ifdef KELMORIA_HAVE_MUPARSER
  TConditionMuparser peer;
  double peerNs = 0;
#endif
  for (auto _ : state) {
    // The framework's own time covers the bursts together; only the counters tell them apart.
    conditionNs += time(condition);
    yardstickNs += time([&] { benchmark::DoNotOptimize(yardstick.Run()); });
#ifdef KELMORIA_HAVE_MUPARSER
    peerNs += time([&] { benchmark::DoNotOptimize(peer.Run()); });
#endif
  }
  // Iterations times 512 gives single runs: at 10 iterations n is 5120, and 5,120,000 ns in total
  // are 1000 ns per run. The ratios divide the sums directly, as n would cancel.
  const double n = double(state.iterations()) * kBurst;
  state.counters["condition_ns"] = conditionNs / n;
  state.counters["yardstick_ns"] = yardstickNs / n;
  state.counters["per_yardstick"] = conditionNs / yardstickNs;
#ifdef KELMORIA_HAVE_MUPARSER
  state.counters["muparser_ns"] = peerNs / n;
  state.counters["per_muparser"] = conditionNs / peerNs;
#endif
}
BENCHMARK(BM_ConditionAgainstPeers);

// Same text and domain as BM_Condition; only the type differs, so the two figures compare the
// types.
void BM_PreCondition(benchmark::State& state) {
  RunRelation(state, "A = 'X' and B in (1, 2, 3) or C > 5", "1", "C");
}
BENCHMARK(BM_PreCondition);

// C is 7.5, so the condition holds and both assignments are carried out, with Y = 2 * 2.
void BM_ActionTwoValues(benchmark::State& state) { RunRelation(state, "X = 'A', Y = B * 2 if C > 5", "3", "C"); }
BENCHMARK(BM_ActionTwoValues);

void BM_ActionTwoValuesFromText(benchmark::State& state) {
  RunRelation(state, "X = 'A', Y = B * 2 if C > 5", "3", "C", false);
}
BENCHMARK(BM_ActionTwoValuesFromText);

void BM_PriceVarcond(benchmark::State& state) {
  // A is X and both parts of the condition hold, so each run builds the text PG_X.
  RunRelation(state, "$varcond = 'PG_' || A if B in (1, 2) and C > 5", "3", "P");
}
BENCHMARK(BM_PriceVarcond);

}  // namespace
