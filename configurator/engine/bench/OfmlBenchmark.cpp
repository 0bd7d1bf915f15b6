#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "OFMLInterpreter.h"

using namespace kelmoria::configurator;

namespace {

// A placement expression as the ODB documents hold them: five variable
// references (three answered by the article, two by their defaults) and
// two built-ins.
const char* kGeometry = "${B:-1200} 2 / ${H:-720} ${S:-25} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *";

void AttachArticle(TOFMLInterpreter& ip) {
  ip.SetOnGetVarValue([](const std::string& name, TOCDValue& value) {
    if (name == "B") value = TOCDValue::Decimal(1600.0);
    else if (name == "H") value = TOCDValue::Decimal(740.0);
    else if (name == "T") value = TOCDValue::Decimal(800.0);
  });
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

// Round-robin over many distinct texts, as a catalogue with thousands of
// expressions evaluates them; the same-text figure above is the peer.
void BM_OfmlDistinctTextsRoundRobin(benchmark::State& state) {
  std::vector<std::string> sources;
  for (int i = 0; i < state.range(0); ++i)
    sources.push_back("${B:-1200} 2 / ${H:-720} ${S:-" + std::to_string(i) + "} - * ${T:-800} + ${X:-0} - m_pi 4 / sin *");
  TOFMLInterpreterPre ip;
  AttachArticle(ip);
  std::vector<std::string> list;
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
BENCHMARK(BM_OfmlDistinctTextsRoundRobin)->Arg(1)->Arg(100)->Arg(1000)->Arg(10000)->ArgName("texts");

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
