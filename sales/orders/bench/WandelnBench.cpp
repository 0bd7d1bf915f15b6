// Converting a customer order of 500, 1,000 and 2,000 lines completely
// into a new delivery note (head, every line with its article copy and
// predecessor, VAT rows and positions once, commit). Between runs the
// delivery note is removed again, untimed.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

// The seed rows' quote v1 as a customer order of that many lines.
std::string Tenant(int zeilen) {
  std::vector<std::string> fill = {
      "update T_VORGANG set VORGANGSART = -3, VORGANGSNUMMER = 'AU-1' where ID = 'v1'",
      "update T_ART set PREIS_LISTE = 123.45, TEXT_STAMM = 'Schreibtisch' where ID = 'a1'"};
  for (auto& s : bench::DocumentLines("v1", {{"a1", zeilen}})) fill.push_back(s);
  return bench::CreateBenchTenant(bench::BenchFolder("wandeln-" + std::to_string(zeilen)), fill,
                                  {.seedRows = true, .indexStatistics = false});
}

void BM_WandelnAuftragInLieferschein(benchmark::State& state) {
  if (!qvoConfig) qvoConfig = new TqvoConfig();
  BuildMessageTable();
  const int zeilen = static_cast<int>(state.range(0));
  TDMMain dm;
  dm.ConnectMandant(Tenant(zeilen));
  TDMVorgang m(dm);
  m.Init("", "v1", "", 0);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.Open("");
    TWandelnAuswahl a;
    a.Vorgangsart = vaLieferschein;
    a.Vorgangsnummer = "LS-" + std::to_string(++n);
    a.Zeilen = m.WandelnZeilen("v1");
    state.ResumeTiming();
    const TUID ziel = m.WandelnAusfuehren(a);
    state.PauseTiming();
    if (m.IBT.Active()) m.IBT.Commit();
    db::TTransaction t(m.IBT.Database());
    t.Start();
    // positions and VAT rows are not recalculated per deleted line
    for (const std::string& s : {std::string("execute block as declare d integer; begin d = "
                                             "rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', '1'); end"),
                                 "delete from T_VORGANGSZEILEN where VORGANG_ID='" + ziel.str() + "'",
                                 "delete from T_VORGANG where ID='" + ziel.str() + "'",
                                 std::string("update T_VORGANG set ARCHIV='N', VORGANGSSTATUS=1 where ID='v1'")})
      m.IBT.Database()->ExecuteImmediate(s, &t);
    t.Commit();
    state.ResumeTiming();
  }
  state.counters["lines"] = zeilen;
  state.SetComplexityN(zeilen);
}
BENCHMARK(BM_WandelnAuftragInLieferschein)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace
