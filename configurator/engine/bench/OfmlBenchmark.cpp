#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "OFMLInterpreter.h"
#include "OFMLValues.h"

#ifdef KELMORIA_HAVE_MUPARSER
#include <muParser.h>
#endif

using namespace kelmoria::configurator;

namespace {

// A placement expression as the ODB documents hold them: five variable
// references (three answered by the article, two by their defaults) and
// two built-ins.
const char* kGeometry = "${B:-1200} 2 / ${H:-720} ${S:-25} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *";

// The article's values by handle: its three variables, found by name once.
const double kArticleValues[] = {1600.0, 740.0, 800.0};
int ArticleHandle(const std::string& name) {
  if (name == "B") return 0;
  if (name == "H") return 1;
  if (name == "T") return 2;
  return 3;  // none
}
void ArticleValueAt(int handle, TOCDValue& value) {
  if (handle < 3) value = TOCDValue::Decimal(kArticleValues[handle]);
}

void AttachArticle(TOFMLInterpreter& ip) {
  ip.SetOnGetVarValue([](const std::string& name, TOCDValue& value) { ArticleValueAt(ArticleHandle(name), value); });
  ip.SetVarHandles(ArticleHandle, [](int handle, const std::string&, TOCDValue& value) { ArticleValueAt(handle, value); });
  ip.SetOnGetFunction([](const std::string&, std::string&) {});
}

void BM_OfmlListEvaluation(benchmark::State& state) {
  TOFMLInterpreterPre ip;
  AttachArticle(ip);
  std::vector<std::string> list;
  for (auto _ : state) {
    ip.ClearStack();
    ip.SetSource(kGeometry);
    ip.Run(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfmlListEvaluation);

void BM_OfmlSingleEvaluation(benchmark::State& state) {
  TOFMLInterpreterPre clear;
  TOFMLInterpreter ip;
  AttachArticle(ip);
  ip.SetSource(kGeometry);
  for (auto _ : state) {
    clear.ClearStack();
    ip.Run();
    benchmark::DoNotOptimize(ip.VResult());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfmlSingleEvaluation);

std::string DistinctText(int i) {
  return "${B:-1200} 2 / ${H:-720} ${S:-" + std::to_string(i) + "} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *";
}

// Every text run twice, so that the timed runs find their tokens cut and
// the texts compiled, as the same-text figure does after its first runs.
void RunEach(TOFMLInterpreterPre& ip, const std::vector<std::string>& sources, std::vector<std::string>& list) {
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& source : sources) {
      ip.ClearStack();
      ip.SetSource(source);
      ip.Run(list);
    }
  }
}

// Round-robin over many distinct texts, as a catalogue with thousands of
// expressions evaluates them. The loop always walks 10,000 strings, so
// that fetching the next string costs the same at every count of distinct
// texts: texts:1 (10,000 copies of one text) is the same-text peer.
void RoundRobin(benchmark::State& state, bool compiled) {
  const int distinct = static_cast<int>(state.range(0));
  std::vector<std::string> sources;
  for (int i = 0; i < std::max(distinct, 10000); ++i) sources.push_back(DistinctText(i % distinct));
  TOFMLInterpreterPre ip;
  ip.SetCompiled(compiled);
  AttachArticle(ip);
  std::vector<std::string> list;
  RunEach(ip, sources, list);
  std::size_t next = 0;
  for (auto _ : state) {
    ip.ClearStack();
    ip.SetSource(sources[next]);
    if (++next == sources.size()) next = 0;
    ip.Run(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_OfmlDistinctTextsRoundRobin(benchmark::State& state) { RoundRobin(state, true); }
BENCHMARK(BM_OfmlDistinctTextsRoundRobin)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->ArgName("texts");

// The same stepping through the tokens of each text, as before the texts
// were compiled.
void BM_OfmlDistinctTextsRoundRobinFromTokens(benchmark::State& state) { RoundRobin(state, false); }
BENCHMARK(BM_OfmlDistinctTextsRoundRobinFromTokens)->Arg(1)->Arg(10000)->ArgName("texts");

// The yardstick: the placement expression as a hand-made stack program
// over the same values and host (each name's handle asked once), giving
// the same list of one text, with nothing of the language around it.
class TGeometryYardstick {
 public:
  TGeometryYardstick() {
    AttachArticle(host);
    for (const std::string& name : names) handles.push_back(ArticleHandle(name));
    stack.reserve(8);
  }
  const std::vector<std::string>& Run() {
    const TOnGetVarValueAt& ask = host.OnGetVarValueAt();
    stack.clear();
    for (const TInstr& in : program) {
      const auto arg = static_cast<std::size_t>(in.arg);
      switch (in.op) {
        case TOp::Variable: {
          TOCDValue v;
          ask(handles[arg], names[arg], v);
          stack.push_back(v.IsEmpty() ? defaults[arg] : v.ToDouble());
          break;
        }
        case TOp::Const: stack.push_back(constants[arg]); break;
        case TOp::Sine: stack.back() = std::sin(stack.back()); break;
        default: {
          const double r = stack.back();
          stack.pop_back();
          double& l = stack.back();
          if (in.op == TOp::Add) l += r;
          else if (in.op == TOp::Subtract) l -= r;
          else if (in.op == TOp::Multiply) l *= r;
          else l /= r;
        }
      }
    }
    char text[ofml::kFloatTextSize];
    list[0].assign(text, ofml::FloatToText(stack.back(), text));
    return list;
  }

 private:
  enum class TOp : std::uint8_t { Variable, Const, Sine, Add, Subtract, Multiply, Divide };
  struct TInstr {
    TOp op;
    int arg;
  };
  const std::vector<std::string> names = {"B", "H", "S", "T", "X"};
  std::vector<int> handles;
  const std::vector<double> defaults = {1200, 720, 25, 800, 0};
  const std::vector<double> constants = {2, 4, 3.14159265358979323846};
  const std::vector<TInstr> program = {
      {TOp::Variable, 0}, {TOp::Const, 0},    {TOp::Divide, 0},   {TOp::Variable, 1}, {TOp::Variable, 2},
      {TOp::Subtract, 0}, {TOp::Multiply, 0}, {TOp::Variable, 3}, {TOp::Add, 0},      {TOp::Variable, 4},
      {TOp::Subtract, 0}, {TOp::Const, 2},    {TOp::Const, 1},    {TOp::Divide, 0},   {TOp::Sine, 0},
      {TOp::Multiply, 0}};
  TOFMLInterpreterPre host;
  std::vector<double> stack;
  std::vector<std::string> list = std::vector<std::string>(1);
};

void BM_OfmlBytecodeYardstick(benchmark::State& state) {
  TGeometryYardstick yardstick;
  for (auto _ : state) benchmark::DoNotOptimize(yardstick.Run().data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfmlBytecodeYardstick);

#ifdef KELMORIA_HAVE_MUPARSER
// The peer: muparser's bytecode of the same expression in infix, its
// variables bound to doubles (the article's three and the two defaults),
// the result written as the list's text as the yardstick does.
class TGeometryMuparser {
 public:
  TGeometryMuparser() {
    parser.DefineVar("B", &b);
    parser.DefineVar("H", &h);
    parser.DefineVar("S", &s);
    parser.DefineVar("T", &t);
    parser.DefineVar("X", &x);
    parser.DefineConst("m_pi", 3.14159265358979323846);  // its own _pi is a shade off
    parser.SetExpr("(B / 2 * (H - S) + T - X) * sin(m_pi / 4)");
    parser.Eval();  // the first evaluation makes the bytecode
  }
  const std::vector<std::string>& Run() {
    char text[ofml::kFloatTextSize];
    list[0].assign(text, ofml::FloatToText(parser.Eval(), text));
    return list;
  }

 private:
  double b = 1600, h = 740, s = 25, t = 800, x = 0;
  mu::Parser parser;
  std::vector<std::string> list = std::vector<std::string>(1);
};

void BM_OfmlMuparser(benchmark::State& state) {
  TGeometryMuparser peer;
  for (auto _ : state) benchmark::DoNotOptimize(peer.Run().data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfmlMuparser);
#endif

// The evaluation to a list, the yardstick and the peer in short
// alternating bursts, so that the load of a shared machine falls on all
// alike: "per_yardstick" and "per_muparser" are the evaluation's time over
// theirs. All three give the same text.
void BM_OfmlAgainstPeers(benchmark::State& state) {
  constexpr int kBurst = 512;
  TOFMLInterpreterPre ip;
  AttachArticle(ip);
  std::vector<std::string> list;
  const std::string source = kGeometry;
  const auto evaluation = [&] {
    ip.ClearStack();
    ip.SetSource(source);
    ip.Run(list);
    benchmark::DoNotOptimize(list.data());
  };
  const auto time = [](auto&& run) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBurst; ++k) run();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  };
  evaluation();
  evaluation();
  TGeometryYardstick yardstick;
  if (list != yardstick.Run()) state.SkipWithError("the yardstick gives another text");
  double evaluationNs = 0, yardstickNs = 0;
#ifdef KELMORIA_HAVE_MUPARSER
  TGeometryMuparser peer;
  if (list != peer.Run()) state.SkipWithError("muparser gives another text");
  double peerNs = 0;
#endif
  for (auto _ : state) {
    evaluationNs += time(evaluation);
    yardstickNs += time([&] { benchmark::DoNotOptimize(yardstick.Run().data()); });
#ifdef KELMORIA_HAVE_MUPARSER
    peerNs += time([&] { benchmark::DoNotOptimize(peer.Run().data()); });
#endif
  }
  const double n = double(state.iterations()) * kBurst;
  state.counters["evaluation_ns"] = evaluationNs / n;
  state.counters["yardstick_ns"] = yardstickNs / n;
  state.counters["per_yardstick"] = evaluationNs / yardstickNs;
#ifdef KELMORIA_HAVE_MUPARSER
  state.counters["muparser_ns"] = peerNs / n;
  state.counters["per_muparser"] = evaluationNs / peerNs;
#endif
}
BENCHMARK(BM_OfmlAgainstPeers);

// The same 10,000 texts, once round-robin and once in runs of one text,
// through the same loop over strings of the same size, in short
// alternating bursts so that the load of a shared machine falls on both
// alike: "ratio" is round-robin over same-text. The runs go through every
// text, so both compute the same numbers. With sameresult:1 the texts
// differ in a default that the article overrides, so every text gives the
// same result and only the change of text is left.
void BM_OfmlDistinctTextsAgainstSameText(benchmark::State& state) {
  constexpr int kBurst = 512;
  const bool sameResult = state.range(1) != 0;
  std::vector<std::string> distinct;
  std::vector<std::string> runs;
  for (int i = 0; i < state.range(0); ++i)
    distinct.push_back(sameResult ? "${B:-" + std::to_string(i) + "} 2 / ${H:-720} ${S:-25} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *"
                                  : DistinctText(i));
  for (std::size_t i = 0; i < distinct.size(); ++i) runs.push_back(distinct[i / kBurst * kBurst]);
  TOFMLInterpreterPre roundRobin;
  TOFMLInterpreterPre sameText;
  AttachArticle(roundRobin);
  AttachArticle(sameText);
  std::vector<std::string> list;
  RunEach(roundRobin, distinct, list);
  RunEach(sameText, runs, list);
  const auto burst = [&](TOFMLInterpreterPre& ip, const std::vector<std::string>& sources, std::size_t& next) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kBurst; ++k) {
      ip.ClearStack();
      ip.SetSource(sources[next]);
      if (++next == sources.size()) next = 0;
      ip.Run(list);
      benchmark::DoNotOptimize(list.data());
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  };
  std::size_t nextRoundRobin = 0;
  std::size_t nextSame = 0;
  double roundRobinNs = 0;
  double sameNs = 0;
  for (auto _ : state) {
    roundRobinNs += burst(roundRobin, distinct, nextRoundRobin);
    sameNs += burst(sameText, runs, nextSame);
  }
  const double evaluations = double(state.iterations()) * kBurst;
  state.counters["round_robin_ns"] = roundRobinNs / evaluations;
  state.counters["same_text_ns"] = sameNs / evaluations;
  state.counters["ratio"] = roundRobinNs / sameNs;
}
BENCHMARK(BM_OfmlDistinctTextsAgainstSameText)->Args({100, 0})->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->ArgNames({"texts", "sameresult"});

// A catalogue function call per evaluation (a nested evaluator each time).
void BM_OfmlCatalogueFunction(benchmark::State& state) {
  TOFMLInterpreterPre ip;
  AttachArticle(ip);
  ip.SetOnGetFunction([](const std::string& name, std::string& source) {
    if (name == "half") source = "2 /";
  });
  std::vector<std::string> list;
  for (auto _ : state) {
    ip.ClearStack();
    ip.SetSource("${B:-1200} half ${T:-800} +");
    ip.Run(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OfmlCatalogueFunction);

}  // namespace
