// The price of a configured article with 20 variant conditions: base
// price, a surcharge and a discount per condition plus unconditional
// items, every amount through its rounding. First a price list without
// article (no relations, no server), evaluated again with the same factors
// and with a factor that changes each time, then the
// whole evaluation of a loaded article: its 20 price relations run and the
// price profile is asked of the in-process catalogue server once, then
// taken from the manufacturer's cache; last the relations alone.
#include <benchmark/benchmark.h>
#include <string>

#include "ArticleCatalogue.h"
#include "ComConnection.h"
#include "ConfiguratorControlSlots.h"
#include "OCDArticle.h"
#include "OCDArticlePrices.h"
#include "Web_OCD.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::testing;

constexpr int kConditions = 20;

std::string Row(const std::string& var, const char* lev, const std::string& value, const char* fix,
                const char* rule = "") {
  return "<PriceI><Var>" + var + "</Var><Typ>S</Typ><Lev>" + lev + "</Lev><Rul>" + rule + "</Rul><PVal>" + value +
         "</PVal><FVal>" + fix + "</FVal><Cur>EUR</Cur><DFr>01.01.2020</DFr><DTo>31.12.2099</DTo></PriceI>";
}

// The bare list: unconditional items and a base price, a surcharge and a
// discount for each of the 20 conditions, all set (every fourth with a
// pricing factor of 1.5).
struct TBareList {
  TBareList() {
    std::string xml = "<XML>" + Row("", "B", "499,50", "1") + Row("", "X", "2,5", "0") + Row("", "D", "3", "0");
    for (int i = 0; i < kConditions; ++i) {
      const std::string name = "VC" + std::to_string(i);
      conds.AddVarCond("PREIS.P" + std::to_string(i), "R" + std::to_string(i), name, 1, false);
      if (i % 4 == 0) conds.AddVarCond("PREIS.P" + std::to_string(i), "R" + std::to_string(i), name, 1.5, true);
      xml += Row(name, "B", std::to_string(10 + i) + ",25", "1");
      xml += Row(name, "X", std::to_string(i) + ",5", i % 2 ? "1" : "0");
      xml += Row(name, "D", "1,5", "0", i % 2 ? "1" : "2");
    }
    prices.LoadPriceItems(xml + "</XML>", false);
  }
  TOCDArticleVarCond conds;
  TOCDArticlePrices prices{nullptr, nullptr, &conds};
};

void BM_PriceWith20VariantConditions(benchmark::State& state) {
  TBareList list;
  const TDateTime today = TDateTime::Date();
  for (auto _ : state) {
    list.prices.EvaluatePrice("EUR", today);
    benchmark::DoNotOptimize(list.prices.GetPriceValue());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["price"] = list.prices.GetPriceValue().ToDouble();
}
BENCHMARK(BM_PriceWith20VariantConditions);

// The same list with a pricing factor that changes at every evaluation:
// the amounts are worked out each time.
void BM_PriceWith20VariantConditionsChanging(benchmark::State& state) {
  TBareList list;
  const TDateTime today = TDateTime::Date();
  bool up = true;
  for (auto _ : state) {
    list.conds.AddVarCond("PREIS.P0", "R0", "VC0", up ? 2.0 : 0.5, true);
    up = !up;
    list.prices.EvaluatePrice("EUR", today);
    benchmark::DoNotOptimize(list.prices.GetPriceValue());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceWith20VariantConditionsChanging);

// PREIS-20: twenty properties whose chosen value sets its condition.
void PrepareOnce() {
  static bool done = [] {
    TCatalogueWriter w(InstallBenchmarkCatalogue("/tmp/price-bench-XXXXXX"));
    std::vector<TPropDef> props;
    std::string xml = "<XML>" + Row("", "B", "499,50", "1") + Row("", "X", "2,5", "0") + Row("", "D", "3", "0");
    for (int i = 0; i < kConditions; ++i) {
      const std::string name = "VC" + std::to_string(i);
      TPropDef d;
      d.Name = "P" + std::to_string(i);
      TValDef chosen;
      chosen.From = "V1";
      chosen.Default = true;
      chosen.RelOb = 200 + i;
      chosen.Relations = {{"3", "P", "PR" + std::to_string(i), "$varcond = '" + name + "'"}};
      TValDef other;
      other.From = "V2";
      d.Values = {chosen, other};
      props.push_back(d);
      xml += Row(name, "B", std::to_string(10 + i) + ",25", "1");
      xml += Row(name, "X", std::to_string(i) + ",5", i % 2 ? "1" : "0");
      xml += Row(name, "D", "1,5", "0", i % 2 ? "1" : "2");
    }
    xml += "</XML>";
    w.Class(90, "PREIS", ClassXml("PREIS", props));
    w.Article(90, "PREIS-20", 0, {90});
    const std::string z = katalia::fixture::CompressedCp1252(xml);
    w.Row("PRICE_XML", "SERIES_COUNTER, ARTICLEID_COUNTER, XML", {1, 90, db::TBytes(z.begin(), z.end())});
    ConfiguratorControlSlots().LocalServer = [] { return static_cast<katalia::IWeb_OCD*>(new katalia::TWeb_OCD()); };
    return true;
  }();
  (void)done;
}

// PREIS-20 configured on the in-process catalogue server.
struct TConfiguredPriceArticle {
  TConfiguredPriceArticle() { article.InitCommercial(); }
  bool prepared = (PrepareOnce(), true);  // the catalogue and the local server before the connection
  TComConnection con{TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties()};
  TOCDManufacturerRec manufacturer = [] {
    TOCDManufacturerRec m;
    m.ManufacturerID = "KEL";
    return m;
  }();
  TOCD_CacheManager cache{&con, &manufacturer};
  TOCDArticle article{&cache, BueroRecord("PREIS-20"), "", ""};
};

void BM_PriceOfConfiguredArticle(benchmark::State& state) {
  TConfiguredPriceArticle a;
  TOCDArticle& article = a.article;
  const TDateTime today = TDateTime::Date();
  for (auto _ : state) {
    article.ARPrices().EvaluatePrice("EUR", today);
    benchmark::DoNotOptimize(article.ARPrices().GetPriceValue());
  }
  if (article.VarConds().Items().size() != kConditions || article.fErrorCountParser != 0)
    state.SkipWithError("the price relations did not run");
  state.SetItemsProcessed(state.iterations());
  state.counters["price"] = article.ARPrices().GetPriceValue().ToDouble();
}
BENCHMARK(BM_PriceOfConfiguredArticle)->UseRealTime();

// The share of the price relations in the evaluation above.
void BM_PriceRelationsOfConfiguredArticle(benchmark::State& state) {
  TConfiguredPriceArticle a;
  for (auto _ : state) {
    a.article.RunPriceRelations();
    benchmark::DoNotOptimize(a.article.VarConds().Items().size());
  }
  if (a.article.VarConds().Items().size() != kConditions) state.SkipWithError("the price relations did not run");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PriceRelationsOfConfiguredArticle)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
