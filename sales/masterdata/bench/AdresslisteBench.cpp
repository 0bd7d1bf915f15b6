// The address list and the similar-address search on a tenant with
// 100,000 addresses: the first rows of the list under the list's own
// filters, and the full similar-address scan on 10,000 and 100,000
// addresses, comparing every pair and with the postcode prefilter.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitAdresslisteFilter.h"
#include "UnitDMAdr.h"
#include "UnitDMAdressDuplettenPruefung.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kAdressen = 100000;


// About 8,000 postcodes with some 12 addresses each; names, streets and
// places repeat, but the addresses of one postcode differ in street or
// name, except that one address in a hundred is a near-duplicate.
const std::string& Tenant() {
  static const std::string file = [] {
    // every hundredth address repeats the one before it with a typing error
    return bench::CreateBenchTenant(
        bench::BenchFolder("adrliste"),
        "execute block as declare i integer = 0; declare j integer; declare k integer; begin "
        "while (i < 8000) do begin insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o' || :i, "
        "(10000 + mod(:i * 7919, 89999)), 'Ort ' || mod(:i, 700), 'D'); i = i + 1; end "
        "i = 0; while (i < " + std::to_string(kAdressen) + ") do begin "
        "j = iif(mod(:i, 100) = 99, :i - 1, :i); k = :j / 8000; "
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a' || :i, 2, 'K-' || :i, "
        "'FIRMA' || :i, iif(mod(:i, 50) = 0, 'J', 'N')); "
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
        "LI_ANSCHRIFT) values ('an' || :i, 'a' || :i, 'Firma', "
        "decode(mod(:j + 5 * :k, 12), 0, 'Meier', 1, 'Müller', 2, 'Schmidt', 3, 'Schneider', 4, 'Fischer', 5, 'Weber', "
        "6, 'Wagner', 7, 'Becker', 8, 'Hoffmann', 9, 'Schulz', 10, 'Koch', 'Richter') || "
        "decode(mod(:j * 3 + 7 * :k, 8), 0, ' Büromöbel', 1, ' Objekteinrichtung', 2, ' Planung', 3, "
        "' Bürotechnik', 4, ' Innenausbau', 5, ' Handel', 6, ' Design', ' Systeme') || "
        "decode(mod(:j + :k, 3), 0, ' GmbH', 1, ' KG', ' & Co') || iif(:i = :j, '', '.'), "
        "iif(mod(:j, 4) = 0, 'Verwaltung', ''), "
        "decode(mod(:j + :k, 10), 0, 'Hauptstraße', 1, 'Bahnhofstraße', 2, 'Gartenweg', 3, 'Am Markt', 4, "
        "'Lindenallee', 5, 'Schulstraße', 6, 'Bergstraße', 7, 'Kirchplatz', 8, 'Ringstraße', 'Feldweg') || ' ' || "
        "mod(:j * 13, 200), 'o' || mod(:j, 8000), 'J', 'J'); "
        "i = i + 1; end end");
  }();
  return file;
}

TDMMain& DM() {
  static TDMMain* dm = bench::NewBenchDM(Tenant());
  return *dm;
}

const std::vector<TDuplettenKandidat>& Kandidaten(std::size_t n) {
  static std::vector<TDuplettenKandidat> all = [] {
    TDMAdressDuplettenPruefung s(DM());
    return s.LeseKandidaten("");
  }();
  static std::vector<TDuplettenKandidat> sample = [] {
    // the first 10,000 addresses in the query's order, as a tenant of that size reads them
    std::vector<TDuplettenKandidat> v;
    for (const auto& k : all)
      if (std::stoi(k.ID.substr(1)) < 10000) v.push_back(k);
    return v;
  }();
  return n == all.size() || n > sample.size() ? all : sample;
}

}  // namespace

// First rows of the list, master addresses only, as typed in the filter panel.
static void BM_AdresslisteFilter(benchmark::State& state) {
  TDMAdr m(DM());
  TAdresslisteEingaben e;
  e.Scope1 = true;
  const char* labels[] = {"nothing typed", "matchcode FIRMA123", "name mei", "place ort 4", "postcode 5", "name %gmbh"};
  switch (state.range(0)) {
    case 1: e.Matchcode = "FIRMA123"; break;
    case 2: e.Name = "mei"; break;
    case 3: e.Ort = "ort 4"; break;
    case 4: e.PLZ = "5"; break;
    case 5: e.Name = "%gmbh"; break;
  }
  for (auto _ : state) {
    m.SetFilter(BuildAdresslisteFilter(e));
    benchmark::DoNotOptimize(m.Adressen.RecordCount());
    m.Save(false);
  }
  state.counters["rows_shown"] = static_cast<double>(m.Adressen.RecordCount());
  state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_AdresslisteFilter)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// First rows of the list with nothing typed in each sort order a click on
// a column title gives: every variant, ascending and descending.
static void BM_AdresslisteSortierung(benchmark::State& state) {
  struct TSort {
    const char* column;
    int variant;
    bool ascending;
  };
  static const std::vector<TSort> sorts = [] {
    std::vector<TSort> v;
    for (const auto& [column, n] : {std::pair{"NUMMER_MATCHCODE", 2}, std::pair{"NAME", 3}, std::pair{"ANSCHRIFT", 2},
                                    std::pair{"TELEFON", 3}, std::pair{"ADR_TYP", 1}})
      for (int i = 0; i < n; ++i)
        for (bool asc : {true, false}) v.push_back({column, i, asc});
    return v;
  }();
  const TSort& sort = sorts[static_cast<std::size_t>(state.range(0))];
  TDMAdr m(DM());
  // clicks on the title walk ascending, descending, then the next variant
  if (m.OrderBy->CurrentColumn() != sort.column) m.OrderBy->Select(sort.column);
  for (int clicks = 0; clicks < 2 * sort.variant + (sort.ascending ? 0 : 1); ++clicks) m.OrderBy->Select(sort.column);
  TAdresslisteEingaben e;
  e.Scope1 = true;
  for (auto _ : state) {
    m.SetFilter(BuildAdresslisteFilter(e));
    benchmark::DoNotOptimize(m.Adressen.RecordCount());
    m.Save(false);
  }
  state.counters["rows_shown"] = static_cast<double>(m.Adressen.RecordCount());
  state.SetLabel(m.OrderBy->GetOrderBy());
}
BENCHMARK(BM_AdresslisteSortierung)->DenseRange(0, 21)->Unit(benchmark::kMillisecond);

// The full scan over the candidates already read: range 0 every pair,
// range 1 with the prefilter.
static void BM_SucheAlle(benchmark::State& state, std::size_t n) {
  const auto& k = Kandidaten(n);
  const bool vorfilter = state.range(0) == 1;
  std::size_t rows = 0;
  for (auto _ : state) rows = SucheAlleKandidaten(k, false, vorfilter).size();
  state.counters["candidates"] = static_cast<double>(k.size());
  state.counters["result_rows"] = static_cast<double>(rows);
  state.SetLabel(vorfilter ? "prefilter" : "every pair");
}
BENCHMARK_CAPTURE(BM_SucheAlle, 10000, 10000)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SucheAlle, 100000, 100000)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Both ways give the same groups on the 10,000 sample.
static void BM_GleicheGruppen10000(benchmark::State& state) {
  const auto& k = Kandidaten(10000);
  bool same = false;
  for (auto _ : state) {
    const auto a = SucheAlleKandidaten(k, false, false);
    const auto b = SucheAlleKandidaten(k, false, true);
    same = a.size() == b.size();
    for (std::size_t i = 0; same && i < a.size(); ++i)
      same = a[i].Kandidat == b[i].Kandidat && a[i].UnterKopf == b[i].UnterKopf;
    state.counters["result_rows"] = static_cast<double>(a.size());
  }
  state.counters["same_groups"] = same ? 1 : 0;
  if (!same) state.SkipWithError("the prefilter changed the groups");
}
BENCHMARK(BM_GleicheGruppen10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The address list's check as the user starts it: read and scan all 100,000.
static void BM_SucheAlleModul(benchmark::State& state) {
  TDMAdressDuplettenPruefung s(DM());
  s.MitGesperrten = false;
  int rows = 0;
  for (auto _ : state) rows = s.SucheAlle();
  state.counters["result_rows"] = rows;
}
BENCHMARK(BM_SucheAlleModul)->Iterations(1)->Unit(benchmark::kMillisecond);
