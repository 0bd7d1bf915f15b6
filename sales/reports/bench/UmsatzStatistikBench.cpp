// The revenue statistics over 1,000,000 booked invoice lines of one year
// (100,000 invoices of 10 lines, four article groups, ten articles): the
// article statistic of the year over all articles, and the sums of the
// four article groups of the year, from the day sums and, for comparison,
// over the booked lines themselves; then the same for one month, the
// address statistic's rows of the month, the check of the index figures,
// and the folding of one more day's bookings into the day sums.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitUmsatzStatistik.h"

using namespace kelmoria;

namespace {

constexpr int kRechnungen = 100000;
constexpr int kZeilen = 10;

std::filesystem::path Folder() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-umsatz-" + std::to_string(::getpid()));
}

db::TAttachment& Tenant() {
  static db::TAttachment a;
  static const bool made = [] {
    std::filesystem::remove_all(Folder());
    auto f = bench::EmptyBenchTenant(Folder());
    a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    for (const char* s : {"insert into T_ART_WARENGRUPPE (ID, NAME) values ('g0', 'Tische')",
                          "insert into T_ART_WARENGRUPPE (ID, NAME) values ('g1', 'Stühle')",
                          "insert into T_ART_WARENGRUPPE (ID, NAME) values ('g2', 'Schränke')",
                          "insert into T_ART_WARENGRUPPE (ID, NAME) values ('g3', 'Leuchten')",
                          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, "
                          "'K-1', 'KUNDE', 'N')",
                          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')"})
      a.ExecuteImmediate(s, &t);
    // a tenth of the documents are credit notes; booked over the year 2026
    a.ExecuteImmediate(
        "execute block as declare i integer = 0; declare j integer; declare id varchar(30); declare z varchar(30); begin "
        "while (i < " + std::to_string(kRechnungen) + ") do begin id = 'v' || i; "
        "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values (:id, 'p1', "
        "'kunde', iif(mod(:i, 10) = 0, -6, -5), "
        "'RE-' || :i, 'N'); "
        "insert into T_RE_JOURNAL (VORGANG_ID, RE_DATUM) values (:id, dateadd(mod(:i, 365) day to date '2026-01-01')); "
        "j = 0; while (j < " + std::to_string(kZeilen) + ") do begin z = :id || '-' || j; "
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values (:z, :id, 0, 1 + mod(:j, 3)); "
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
        "WARENGRUPPE, PREIS_EK1, PREIS_VK, PREIS_BRUTTO, PREIS_ERLOES, ANZAHL) values (:z, :z, 'A-' || :j, 'M' || :j, "
        "1, 'L', 'LISTEN_PREIS', 'g' || mod(:j, 4), 60, 100, 119, 40, 1); j = j + 1; end i = i + 1; end end",
        &t);
    t.Commit();
    // the index statistics as an upgraded tenant has them (the indexes were
    // made on empty tables; stale figures make the optimizer scan T_ART)
    if (!std::getenv("KELMORIA_BENCH_STALE_STATISTICS")) bench::SetIndexStatistics(a);
    // the triggers wrote a row per booked line; folded as the statistics
    // window does before its first output
    {
      const auto start = std::chrono::steady_clock::now();
      if (!VerdichteUmsatzTage(a)) std::abort();
      const auto gefaltet = std::chrono::steady_clock::now();
      // the million rows the folding deleted are cleared by the next reader;
      // here, not in the first statistic
      db::TTransaction s(&a);
      s.Start();
      db::TStatement q(&s, "select count(*) from T_UMSATZ_TAG");
      q.Open();
      q.Close();
      s.Commit();
      const auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
      std::fprintf(stderr, "folding the day sums of the year: %.0f ms, clearing the folded rows: %.0f ms\n",
                   ms(gefaltet - start), ms(std::chrono::steady_clock::now() - gefaltet));
    }
    // for comparison: the same runs without the booking-date index
    if (std::getenv("KELMORIA_BENCH_NO_DATE_INDEX")) a.ExecuteImmediate("drop index T_RE_JOURNAL_IDX2");
    std::atexit([] {
      a.Disconnect();
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return true;
  }();
  (void)made;
  return a;
}

const TStatistikZeitraum kJahr{TDateTime(2026, 1, 1), TDateTime(2026, 12, 31, 23, 59, 59)};

TUmsatzQuelle Quelle(const benchmark::State& state) {
  return state.range(0) ? TUmsatzQuelle::Buchungen : TUmsatzQuelle::Tagessummen;
}

// Argument 0: from the day sums; 1: over the booked lines.
void BM_ArtikelUmsatzJahr(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    const auto q = ArtikelUmsatzAbfrage("", kJahr, Quelle(state));
    db::TStatement s(&t);
    int rows = 0;
    masterdata::ForEachRow(s, q.Sql, q.Params, [&](db::TStatement&) { ++rows; });
    if (rows != kZeilen) state.SkipWithError("wrong row count");
    t.Commit();
  }
}
BENCHMARK(BM_ArtikelUmsatzJahr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WarengruppenSummenJahr(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    const auto s = WarengruppenSummen(&t, {"g0", "g1", "g2", "g3"}, kJahr, Quelle(state));
    benchmark::DoNotOptimize(s);
    t.Commit();
  }
}
BENCHMARK(BM_WarengruppenSummenJahr)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One month of the year: the booking-date index reads a twelfth of the journal.
const TStatistikZeitraum kMonat{TDateTime(2026, 3, 1), TDateTime(2026, 3, 31, 23, 59, 59)};

void BM_ArtikelUmsatzMonat(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    const auto q = ArtikelUmsatzAbfrage("", kMonat, Quelle(state));
    db::TStatement s(&t);
    int rows = 0;
    masterdata::ForEachRow(s, q.Sql, q.Params, [&](db::TStatement&) { ++rows; });
    if (rows != kZeilen) state.SkipWithError("wrong row count");
    t.Commit();
  }
}
BENCHMARK(BM_ArtikelUmsatzMonat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WarengruppenSummenMonat(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    const auto s = WarengruppenSummen(&t, {"g0", "g1", "g2", "g3"}, kMonat, Quelle(state));
    benchmark::DoNotOptimize(s);
    t.Commit();
  }
}
BENCHMARK(BM_WarengruppenSummenMonat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The address statistic's rows of one month, in booking-date order.
void BM_AdressUmsatzMonat(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    const auto q = AdressUmsatzAbfrage("", kMonat);
    db::TStatement s(&t);
    int rows = 0;
    masterdata::ForEachRow(s, q.Sql, q.Params, [&](db::TStatement&) { ++rows; });
    if (rows == 0) state.SkipWithError("no rows");
    t.Commit();
  }
}
BENCHMARK(BM_AdressUmsatzMonat)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check the statistics window makes before every output: are the index
// figures those of a much smaller tenant?
void BM_IndexStatistikPruefung(benchmark::State& state) {
  auto& a = Tenant();
  for (auto _ : state) {
    db::TTransaction t(&a);
    t.Start();
    benchmark::DoNotOptimize(IndexStatistikVeraltet(&t));
    t.Commit();
  }
}
BENCHMARK(BM_IndexStatistikPruefung)->Unit(benchmark::kMillisecond)->Iterations(5);

// One more day of bookings (300 invoices of 10 lines, booked after their
// lines as the printing does), then the folding before the next output.
void BM_VerdichtenEinTag(benchmark::State& state) {
  auto& a = Tenant();
  static int tag = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string von = std::to_string(kRechnungen + tag * 300), bis = std::to_string(kRechnungen + ++tag * 300);
    db::TTransaction t(&a);
    t.Start();
    a.ExecuteImmediate(
        "execute block as declare i integer = " + von + "; declare j integer; declare id varchar(30); declare z "
        "varchar(30); begin while (i < " + bis + ") do begin id = 'v' || i; "
        "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values (:id, 'p1', "
        "'kunde', -5, 'RE-' || :i, 'N'); j = 0; while (j < " + std::to_string(kZeilen) + ") do begin "
        "z = :id || '-' || j; insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values (:z, :id, 0, 1); "
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, WARENGRUPPE, PREIS_VK) "
        "values (:z, :z, 'A-' || :j, 'M' || :j, 1, 'g' || mod(:j, 4), 100); j = j + 1; end "
        "insert into T_RE_JOURNAL (VORGANG_ID, RE_DATUM) values (:id, date '2026-12-31'); i = i + 1; end end",
        &t);
    t.Commit();
    state.ResumeTiming();
    if (!VerdichteUmsatzTage(a)) state.SkipWithError("folding failed");
  }
}
BENCHMARK(BM_VerdichtenEinTag)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
