// The purchasing basket's line list with 5,000 lines from 50 suppliers
// and 500 orders: filled from the basket and grouped by order, every line
// proposed, one supplier's lines taken out again, the three totals read.
#include <benchmark/benchmark.h>

#include "UnitConfig.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 5000;

std::vector<TDMLager::TWarenkorbZeile> Warenkorb() {
  std::vector<TDMLager::TWarenkorbZeile> rows;
  for (int i = 0; i < kZeilen; ++i) {
    TDMLager::TWarenkorbZeile z;
    z.ID = "BL" + std::to_string(i);
    z.VORGANGZEILE_ID = "VZ" + std::to_string(i);
    z.VORGANG_ID = "V" + std::to_string(i % 500);
    z.VORGANG = "A-" + std::to_string(10000 + i % 500) + " KUNDE";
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
  lager.DSWarenkorb = Warenkorb();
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
      benchmark::Counter(double(kZeilen) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("net " + netto.ToString());
}
BENCHMARK(BM_WarenkorbGruppiertSummiert)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
