// Rows posted one by one into a line list as the purchasing wizards keep
// it (an index on the order, a filter, two totals), for 5,000 and 50,000
// rows: each posted row takes its place in the view, so the time per row
// stays the same as the list grows.
#include <benchmark/benchmark.h>

#include "MemTable.h"

using namespace kelmoria;
using namespace kelmoria::memtable;

namespace {

void Fields(TMemTable& t) {
  t.AddField({"BL_ID", TFieldKind::String, 30});
  t.AddField({"VORGANG", TFieldKind::String, 81});
  t.AddField({"PREIS_EK1", TFieldKind::Currency});
  t.AddField({"MENGE", TFieldKind::Integer});
  t.AddField({"MENGE_EDIT", TFieldKind::Integer});
  t.CreateDataSet();
  t.SetIndex({{"VORGANG", false}});
  t.SetFilter([](const TRowRef& r) { return ValueAsInteger(r.Value("MENGE")) > 0; });
  t.SetFiltered(true);
}

// Orders come in the query's order, ten lines each; `scattered` spreads
// the orders over the list instead, so most rows go into its middle.
std::string Vorgang(int i, bool scattered) {
  const int v = scattered ? (i * 7919) % 100000 : i / 10;
  return "A-" + std::to_string(100000 + v);
}

void Post(TMemTable& t, int i, bool scattered) {
  t.Append();
  t.SetValue("BL_ID", "BL" + std::to_string(i));
  t.SetValue("VORGANG", Vorgang(i, scattered));
  t.SetValue("PREIS_EK1", Currency::FromRaw(100000 + i * 37));
  t.SetValue("MENGE", std::int32_t(1 + i % 9));
  t.SetValue("MENGE_EDIT", std::int32_t(i % 5));
  t.Post();
}

void Fill(benchmark::State& state, bool scattered) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TMemTable t;
    Fields(t);
    const int netto = t.AddAggregate(TAggregateKind::Sum, "PREIS_EK1");
    for (int i = 0; i < n; ++i) Post(t, i, scattered);
    benchmark::DoNotOptimize(t.AggregateValue(netto));
  }
  state.SetComplexityN(n);
  state.counters["rows/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PostRowsInOrder(benchmark::State& state) { Fill(state, false); }
void BM_PostRowsScattered(benchmark::State& state) { Fill(state, true); }

// Every row of the list edited and posted, as "Alle" of the quantity actions does.
void BM_EditEveryRow(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  TMemTable t;
  Fields(t);
  for (int i = 0; i < n; ++i) Post(t, i, true);
  std::int32_t menge = 0;
  for (auto _ : state) {
    ++menge;
    for (bool ok = t.First(); ok; ok = t.Next()) {
      t.Edit();
      t.SetValue("MENGE_EDIT", menge);
      t.Post();
    }
  }
  state.SetComplexityN(n);
  state.counters["rows/s"] = benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PostRowsInOrder)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_PostRowsScattered)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_EditEveryRow)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
