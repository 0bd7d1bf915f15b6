// The purchasing basket's line list with 5,000 and 50,000 lines from 50
// suppliers and one order per ten lines: filled from the basket and grouped
// by order, every line proposed, one supplier's lines taken out again, the
// three totals read. The time per line stays the same as the basket grows.
#include <benchmark/benchmark.h>

#include "UnitConfig.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"

using namespace kelmoria;

namespace {

std::vector<TDMLager::TWarenkorbZeile> Warenkorb(int zeilen) {
  std::vector<TDMLager::TWarenkorbZeile> rows;
  const int vorgaenge = zeilen / 10;
  for (int i = 0; i < zeilen; ++i) {
    TDMLager::TWarenkorbZeile z;
    z.ID = "BL" + std::to_string(i);
    z.VORGANGZEILE_ID = "VZ" + std::to_string(i);
    z.VORGANG_ID = "V" + std::to_string(i % vorgaenge);
    z.VORGANG = "A-" + std::to_string(100000 + i % vorgaenge) + " KUNDE";
    z.ADRESSE_LIEFERANT = "L-" + std::to_string(100 + (i * 7) % 50) + " LIEFERANT";
    z.ARTIKELNUMMER = "ART-" + std::to_string(i);
    z.ZBM = 1 + i % 9;
    z.BEM = i % 3;
    z.PREIS_EK1_ARTIKEL = Currency::FromRaw(100000 + i * 37);
    z.PREIS_LISTE1 = Currency(200);
    z.PROZ_MWST = Currency(19);
    rows.push_back(std::move(z));
  }
  return rows;
}

void BM_WarenkorbGruppiertSummiert(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  TDMMain dm;
  TDMLager lager(dm);
  const int zeilen = static_cast<int>(state.range(0));
  lager.DSWarenkorb = Warenkorb(zeilen);
  Currency netto;
  for (auto _ : state) {
    lager.FillBestellliste(1);
    lager.A_Alle_plus();
    lager.A_Lieferant_minus();
    netto = lager.SummeNetto();
    benchmark::DoNotOptimize(lager.SummeBrutto());
    benchmark::DoNotOptimize(lager.SummeSteuer());
  }
  state.counters["lines/s"] =
      benchmark::Counter(double(zeilen) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetComplexityN(zeilen);
  state.SetLabel("net " + netto.ToString());
}
// Only the filling: the list built from the basket, grouped by order.
void BM_WarenkorbFuellen(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  TDMMain dm;
  TDMLager lager(dm);
  const int zeilen = static_cast<int>(state.range(0));
  lager.DSWarenkorb = Warenkorb(zeilen);
  for (auto _ : state) {
    lager.FillBestellliste(1);
    benchmark::DoNotOptimize(lager.CDS_BL.RecordCount());
  }
  state.counters["lines/s"] =
      benchmark::Counter(double(zeilen) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetComplexityN(zeilen);
}
BENCHMARK(BM_WarenkorbFuellen)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK(BM_WarenkorbGruppiertSummiert)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
