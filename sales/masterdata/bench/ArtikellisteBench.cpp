// The article list on 100,000 articles: the first screen of a filtered
// list (the module reads its first packet), and the multi-edit writing two
// columns into 10,000 selected master articles.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "BenchTenant.h"
#include "UnitArtikellisteFilter.h"
#include "UnitDMArtikel.h"
#include "UnitStammArtikelMultiEdit.h"

using namespace kelmoria;

namespace {

// Row 123 becomes A-000123 with match code M123, group wg3 and list price 223; each fiftieth row
// is marked 'J' in GESPERRT.
const char* const kFill =
    "execute block as declare i integer = 0; begin while (i < 100000) do begin "
    "insert into T_ART (ID, ARTIKELNUMMER_E, MATCHCODE, KURZTEXT, ARTIKELTYP, GESPERRT, WARENGRUPPE, PREIS_LISTE) "
    "values ('a' || :i, 'A-' || lpad(:i, 6, '0'), 'M' || mod(:i, 1000), 'Artikel ' || :i, 1, "
    "iif(mod(:i, 50) = 0, 'J', 'N'), 'wg' || mod(:i, 20), mod(:i, 900) + 100); i = i + 1; end end";

// The first call creates and fills the tenant, later calls reuse it. Both benchmarks call it ahead
// of their timed loop, so the inserts are not measured.
TDMMain& DM() {
  static TDMMain* dm = bench::NewBenchDM(bench::CreateBenchTenant(bench::BenchFolder("artliste"), kFill));
  qvoConfig->AktRechte.ART_LESEN = true;
  return *dm;
}

void BM_ListeErsterBildschirm(benchmark::State& state) {
  TDMArtikel a(DM());
  TArtikellisteEingaben e;
  if (state.range(0) == 1) e.Artikelnummer = "a-01";
  if (state.range(0) == 2) e.Kurztext = "artikel 9";
  std::size_t rows = 0;
  for (auto _ : state) {
    a.Open("", "", BuildArtikellisteFilter(e));
    // Read before CancelAll, so the counter reports what Open delivered.
    rows = a.Artikel.RecordCount();
    a.CancelAll(true);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ListeErsterBildschirm)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_MultiEdit10000(benchmark::State& state) {
  TStammArtikelMultiEditDaten m(DM());
  m.LoadArtikel();
  for (std::size_t i = 0; i < m.MemData.RecordCount(); ++i) {
    // LoadArtikel selects every row, so rows 0 to 9,999 keep their mark and the rest are unticked,
    // all before timing starts.
    if (i < 10000) continue;
    m.MemData.MoveTo(i);
    m.MemData.Edit();
    m.MemData.SetValue("CHECK", std::string("N"));
    m.MemData.Post();
  }
  TMultiEditWerte w;
  w.Spalten["PROZ_VK"] = Currency(5);
  w.Spalten["PROZ_MWST"] = Currency(19);
  // Each round writes the same two values, so from the second round on the rows already hold them.
  // No supplier is set, so no links are part of the measurement.
  for (auto _ : state) m.ApplyChanges(w);
  state.counters["articles"] = 10000;
}
BENCHMARK(BM_MultiEdit10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
