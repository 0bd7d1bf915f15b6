// The price of a configured article with 20 variant conditions: base
// price, a surcharge and a discount per condition plus unconditional
// items, every amount through its rounding. The relations that set the
// conditions and the server's price profile are not part of it (no article
// behind the list): this is the amount evaluation a price action ends in.
#include <benchmark/benchmark.h>

#include <string>

#include "OCDArticle.h"
#include "OCDArticlePrices.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;

constexpr int kConditions = 20;

std::string Row(const std::string& var, const char* lev, const std::string& value, const char* fix,
                const char* rule = "") {
  return "<PriceI><Var>" + var + "</Var><Typ>S</Typ><Lev>" + lev + "</Lev><Rul>" + rule + "</Rul><PVal>" + value +
         "</PVal><FVal>" + fix + "</FVal><Cur>EUR</Cur><DFr>01.01.2020</DFr><DTo>31.12.2099</DTo></PriceI>";
}

void BM_PriceWith20VariantConditions(benchmark::State& state) {
  TOCDArticleVarCond conds;
  std::string xml = "<XML>" + Row("", "B", "499,50", "1") + Row("", "X", "2,5", "0") + Row("", "D", "3", "0");
  for (int i = 0; i < kConditions; ++i) {
    const std::string name = "VC" + std::to_string(i);
    conds.AddVarCond("PREIS.P" + std::to_string(i), "R" + std::to_string(i), name, 1, false);
    if (i % 4 == 0) conds.AddVarCond("PREIS.P" + std::to_string(i), "R" + std::to_string(i), name, 1.5, true);
    xml += Row(name, "B", std::to_string(10 + i) + ",25", "1");
    xml += Row(name, "X", std::to_string(i) + ",5", i % 2 ? "1" : "0");
    xml += Row(name, "D", "1,5", "0", i % 2 ? "1" : "2");
  }
  xml += "</XML>";
  TOCDArticlePrices prices(nullptr, nullptr, &conds);
  prices.LoadPriceItems(xml, false);
  const TDateTime today = TDateTime::Date();
  for (auto _ : state) {
    prices.EvaluatePrice("EUR", today);
    benchmark::DoNotOptimize(prices.GetPriceValue());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["price"] = prices.GetPriceValue().ToDouble();
}
BENCHMARK(BM_PriceWith20VariantConditions);

}  // namespace

BENCHMARK_MAIN();
