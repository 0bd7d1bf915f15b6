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

// A stock module holding a basket of state.range(0) lines; counts the
// lines per second and the growth when it goes.
struct TBasket {
  benchmark::State& State;
  const int Zeilen;
  TDMMain Dm;
  TDMLager Lager{Dm};
  explicit TBasket(benchmark::State& state) : State(state), Zeilen(static_cast<int>(state.range(0))) {
    Lager.DSWarenkorb = Warenkorb(Zeilen);
  }
  ~TBasket() {
    State.counters["lines/s"] =
        benchmark::Counter(double(Zeilen) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetComplexityN(Zeilen);
  }
};

void BM_WarenkorbGruppiertSummiert(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  TBasket b(state);
  Currency netto;
  for (auto _ : state) {
    b.Lager.FillBestellliste(1);
    b.Lager.A_Alle_plus();
    b.Lager.A_Lieferant_minus();
    netto = b.Lager.SummeNetto();
    benchmark::DoNotOptimize(b.Lager.SummeBrutto());
    benchmark::DoNotOptimize(b.Lager.SummeSteuer());
  }
  state.SetLabel("net " + netto.ToString());
}

// Only the filling: the list built from the basket, grouped by order.
void BM_WarenkorbFuellen(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  TBasket b(state);
  for (auto _ : state) {
    b.Lager.FillBestellliste(1);
    benchmark::DoNotOptimize(b.Lager.CDS_BL.RecordCount());
  }
}

BENCHMARK(BM_WarenkorbFuellen)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_WarenkorbGruppiertSummiert)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
