// Stock on a real tenant: the ordering wizard's write of an order with
// 1,000 lines (each taking one piece from stock), and transfers of one
// article between two stores from 8 workstations at once (postings per
// second; the final stock must equal the sum of the postings).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMLager.h"
#include "UnitDMMain.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 1000;
constexpr int kStartbestand = 100000000;

void Run(const std::string& file, const std::string& sql) {
  db::TAttachment a;
  a.Connect({file, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  a.ExecuteImmediate(sql, &t);
  t.Commit();
}

int Scalar(const std::string& file, const std::string& sql) {
  db::TAttachment a;
  a.Connect({file, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  db::TStatement s(&t, sql);
  return s.Open() ? s.Field(0).AsInt32() : 0;
}

// 100 stock-capable master articles in the default store and store B, a
// customer order with 1,000 lines of 3 pieces of them.
const std::string& Tenant() {
  static const std::string file = [] {
    return bench::CreateBenchTenant(
        bench::BenchFolder("lager"),
        {"execute block as declare i integer = 0; declare l char(30); begin "
        "select ID from T_ART_LAGER where DEFAULTL = 'J' into :l; "
        "insert into T_ART_LAGER (ID, NAME, DEFAULTL) values ('LB', 'Lager B', 'N'); "
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('own', 0, 'M-1', 'WIR', 'N'); "
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief', 1, 'L-1', 'L', 'N'); "
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'K', 'N'); "
        "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N'); "
        "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
        "('v1', 'p1', 'kunde', -3, 'AB-1', 'N'); "
        "while (i < 100) do begin "
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, LAGERFAEHIG) values ('m' || :i, 'NR' || :i, 0, 'J'); "
        "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sA' || :i, :l, 'own', 'm' || :i, "
        + std::to_string(kStartbestand) + "); "
        "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sB' || :i, 'LB', 'own', 'm' || :i, 0); "
        "i = i + 1; end "
        "i = 0; while (i < " + std::to_string(kZeilen) + ") do begin "
        "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS, P_POS_ORDER) values "
        "('vz' || :i, 'v1', 0, 'c' || :i, 3, :i, :i); "
        "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, LAGERFAEHIG, URSPRUNG) values "
        "('c' || :i, 'vz' || :i, 'NR' || mod(:i, 100), 0, 'J', 'm' || mod(:i, 100)); "
        "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('k' || :i, 'c' || :i, 'lief', 'J'); "
        "i = i + 1; end end"},
        {.indexStatistics = false});
  }();
  return file;
}

std::unique_ptr<TDMMain> Workstation() {
  static const bool init = [] {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    qvoConfig->AktUser = "bench";
    return true;
  }();
  (void)init;
  auto dm = std::make_unique<TDMMain>();
  dm->ConnectMandant(Tenant());
  return dm;
}

}  // namespace

// The write of "Fertigstellen": 1,000 customer records, 1,000 transfer
// rows, 1,000 linked lines and 1,000 store decrements in one transaction.
static void BM_BestellenSchreiben1000(benchmark::State& state) {
  auto dm = Workstation();
  for (auto _ : state) {
    state.PauseTiming();
    Run(Tenant(),
        "execute block as begin update T_VORGANGSZEILEN set BESTELL_LAGER_NR = null; "
        "delete from T_BESTELL_LAGER where LAGER_ID is null; delete from T_LAGER_UMBUCHUNG; "
        "update T_BESTELL_LAGER set LAM = iif(LAGER_ID = 'LB', 0, " + std::to_string(kStartbestand) + "); end");
    TBestellenWizzardDaten w(*dm);
    w.Init("v1");
    for (std::size_t i = 0; i < w.Zeilen.size(); ++i) w.AusLager(i, w.LagerDerZeile(i).front(), 1);
    state.ResumeTiming();
    w.Fertigstellen();
  }
  // the transfer benchmark starts from the full store A and an empty B
  Run(Tenant(), "update T_BESTELL_LAGER set LAM = iif(LAGER_ID = 'LB', 0, " + std::to_string(kStartbestand) +
                    ") where LAGER_ID is not null");
  state.counters["lines"] = kZeilen;
  state.counters["lines/s"] = benchmark::Counter(double(kZeilen), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_BestellenSchreiben1000)->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {
// Over every run of the benchmark (its iteration estimates included).
std::atomic<long> g_postings{0}, g_konflikte{0};
}  // namespace

// One piece per posting from store A to store B of one article, each
// posting its own transaction; a lock conflict is retried.
static void BM_Umbuchen8Arbeitsplaetze(benchmark::State& state) {
  if (state.thread_index() == 0) Tenant();
  auto dm = Workstation();
  TDMLager lager(*dm);
  long mine = 0;
  for (auto _ : state) {
    for (;;) {
      lager.OpenLagerumbuchung("m0");
      try {
        lager.Umbuchen("sA0", "sB0", 1);
        lager.CloseLagerumbuchung(true);
        break;
      } catch (const ELagerKonflikt&) {
        lager.CloseLagerumbuchung(false);
        ++g_konflikte;
      }
    }
    ++mine;
  }
  g_postings += mine;
  state.counters["postings/s"] = benchmark::Counter(double(mine), benchmark::Counter::kIsRate);
  state.counters["conflicts"] = benchmark::Counter(double(g_konflikte.load()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_Umbuchen8Arbeitsplaetze)->Threads(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// Whether the stock of A and B after the concurrent run equals the sum of
// its postings (1 = yes).
static void BM_UmbuchenBestandStimmt(benchmark::State& state) {
  int a = 0, b = 0;
  for (auto _ : state) {
    a = Scalar(Tenant(), "select LAM from T_BESTELL_LAGER where ID = 'sA0'");
    b = Scalar(Tenant(), "select LAM from T_BESTELL_LAGER where ID = 'sB0'");
  }
  state.counters["postings"] = double(g_postings.load());
  state.counters["stock_B"] = double(b);
  state.counters["sum_ok"] = (kStartbestand - a == g_postings && b == g_postings) ? 1 : 0;
  state.counters["conflicts"] = double(g_konflikte.load());
}
BENCHMARK(BM_UmbuchenBestandStimmt)->Iterations(1);

BENCHMARK_MAIN();
