// The article model on an article of 40 properties and 400 values, in
// process: loading and initialising it with the manufacturer's definitions
// already cached (the basics, art base and layers still come from the
// server), and one user change with the relation passes it runs, alone and
// followed by the new initialisation a getter makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "ArticleCatalogue.h"
#include "ComConnection.h"
#include "ConfiguratorControlSlots.h"
#include "OCDArticle.h"
#include "Web_OCD.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::testing;

constexpr int kClasses = 4;
constexpr int kPerClass = 10;
constexpr int kValues = 10;

std::string Name(int p) { return (p < 10 ? "P0" : "P") + std::to_string(p); }

// Every value 9 is ruled out while P00 is 9; P00 = V2 sets every other
// property to V1; P00 = V3 narrows P01 to V3 and V4.
void PrepareOnce() {
  static bool done = [] {
    TCatalogueWriter w(InstallBenchmarkCatalogue("/tmp/article-bench-XXXXXX"));
    int relOb = 100;
    std::vector<int> classes;
    for (int c = 0; c < kClasses; ++c) {
      std::vector<TPropDef> props;
      for (int k = 0; k < kPerClass; ++k) {
        const int p = c * kPerClass + k;
        TPropDef d;
        d.Name = Name(p);
        for (int v = 0; v < kValues; ++v) {
          TValDef val;
          val.From = "V" + std::to_string(v);
          val.Default = v == 0;
          val.Text = "Wert " + std::to_string(v);
          if (v == 9) {
            val.RelOb = relOb++;
            val.Relations = {{"1", "C", "VOR" + std::to_string(p), "P00 <> 'V9'"}};
          }
          d.Values.push_back(val);
        }
        if (p > 0) {
          d.RelOb = relOb++;
          d.Relations = {{"3", "C", "SETZ" + std::to_string(p), Name(p) + " = 'V1' if P00 = 'V2'"}};
        }
        props.push_back(d);
      }
      w.Class(30 + c, "K" + std::to_string(c), ClassXml("K" + std::to_string(c), props));
      classes.push_back(30 + c);
    }
    w.Relations(90, {{"4", "C", "ENG", "condition: P00 = 'V3' restrictions: P01 in ('V3', 'V4')"}});
    w.Article(30, "GROSS-700", 90, classes);
    ConfiguratorControlSlots().LocalServer = [] { return static_cast<katalia::IWeb_OCD*>(new katalia::TWeb_OCD()); };
    return true;
  }();
  (void)done;
}

struct TBench {
  TBench() : con(TConInterf::ciOCD, TConType::ctLocal, DefaultConProperties()) {
    manufacturer.ManufacturerID = "KEL";
    cache = std::make_unique<TOCD_CacheManager>(&con, &manufacturer);
    rec.XCFArticleID = "GROSS-700";
    rec.ManufacturerID = "KEL";
    rec.SerieID = "BUERO";
  }
  std::unique_ptr<TOCDArticle> Load() {
    auto a = std::make_unique<TOCDArticle>(cache.get(), rec, "", "");
    a->InitCommercial();
    return a;
  }
  TComConnection con;
  TOCDManufacturerRec manufacturer;
  std::unique_ptr<TOCD_CacheManager> cache;
  TOCDCatalogXCFRec rec;
};

void BM_LoadArticleWarmCache(benchmark::State& state) {
  PrepareOnce();
  TBench b;
  auto first = b.Load();  // the definitions come into the cache
  if (first->ArticleProperties().PropertyCountAll() != kClasses * kPerClass) state.SkipWithError("article missing");
  first.reset();
  for (auto _ : state) benchmark::DoNotOptimize(b.Load());
}
BENCHMARK(BM_LoadArticleWarmCache)->Unit(benchmark::kMillisecond)->UseRealTime();

// initialise: the configuration is built again as a getter would
void ChangeOneValue(benchmark::State& state, bool initialise) {
  PrepareOnce();
  TBench b;
  auto a = b.Load();
  TOCDArticleProperty* p00 = a->ArticleProperties().PropertyByName("P00");
  int i = 0;
  for (auto _ : state) {
    p00->SetValue(TValueSource::pvUser, TOCDValue::Text(i++ % 2 ? "V2" : "V3"));
    if (initialise) a->InitCommercial();
  }
  p00->SetValue(TValueSource::pvUser, TOCDValue::Text("V2"));
  a->InitCommercial();
  if (a->ArticleProperties().PropertyByName("P39")->CurrentValue().ToText() != "V1" || a->fErrorCountParser != 0)
    state.SkipWithError("the relations did not run");
}

// the user's change with its reaction, relation passes and post-reaction
void BM_ChangeOneValue(benchmark::State& state) { ChangeOneValue(state, false); }
BENCHMARK(BM_ChangeOneValue)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChangeOneValueAndInitialise(benchmark::State& state) { ChangeOneValue(state, true); }
BENCHMARK(BM_ChangeOneValueAndInitialise)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
