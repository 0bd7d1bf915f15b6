// Deleting from a document of 2,000 lines (a parts list of 500 among
// them): the whole document cancelled from the list, and a block of 500
// lines deleted in the editor's line module. Neither recalculates VAT rows
// and positions once per line.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchTenant.h"
#include "Database.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitDMVorgang.h"
#include "UnitMessages.h"
#include "UnitVorgangOperationen.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 2000;
constexpr int kBlock = 500;

const std::string& Tenant() {
  static const std::string file = bench::CreateBenchTenant(
      bench::BenchFolder("loeschen"),
      [] {
        std::vector<std::string> fill = bench::PartsListArticles(kBlock);
        for (auto& s : bench::DocumentLines("v1", {{"a1", kZeilen - kBlock}, {"set", 1}})) fill.push_back(s);
        return fill;
      }(),
      {.seedRows = true, .indexStatistics = false});
  return file;
}

// Answers every question with Yes: the cancellation's confirmation.
struct TJa : TVorgangDialogs {
  bool Confirm(const std::string&) override { return true; }
};

void BM_StornierenDokument2000(benchmark::State& state) {
  std::unique_ptr<TDMMain> dm(bench::NewBenchDM(Tenant()));
  TJa ja;
  TDMVorgang m(*dm, &ja);
  m.Init("", "", "", 0);
  TVorgangOperationen ops(*dm, m);
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // a fresh copy of the document to cancel
    db::TTransaction t(&dm->IBDatabase1);
    t.Start();
    const TUID kopie = TVorgangOperationen::CopyVorgangKomplett(t, "", "v1", vaAngebot, "K-" + std::to_string(++n),
                                                                false, false, false);
    t.Commit();
    m.Open("");
    state.ResumeTiming();
    if (!ops.Stornieren(kopie.str(), "p1", "", "", "K", vaAngebot)) state.SkipWithError("not cancelled");
  }
  state.counters["lines"] = kZeilen;
}
BENCHMARK(BM_StornierenDokument2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ZeilenblockLoeschen500(benchmark::State& state) {
  std::unique_ptr<TDMMain> dm(bench::NewBenchDM(Tenant()));
  TJa ja;
  for (auto _ : state) {
    state.PauseTiming();
    TDMVZ vz(*dm, &ja);
    vz.Init("v1", nullptr);
    vz.Open();
    TUIDArray ids;
    for (std::size_t i = 100; i < 100 + kBlock; ++i) ids.push_back(vz.Zeilen()[i].ID);
    state.ResumeTiming();
    vz.DeleteVorgangszeilen(ids, "", "");
    state.PauseTiming();
    vz.Close(false);  // the next round deletes the same lines again
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ZeilenblockLoeschen500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
