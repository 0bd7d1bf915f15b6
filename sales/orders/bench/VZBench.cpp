// A document with 2,000 lines: loading it with its VAT rows and totals,
// recalculating every line total with the VAT rows and positions, saving
// an edited line, moving a block of 500 lines (a parts list with 499
// sub-articles) and undoing a change of 500 lines.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "Undo.h"
#include "UnitDMMain.h"
#include "UnitDMVZ.h"
#include "UnitMessages.h"

using namespace kelmoria;

namespace {

constexpr int kZeilen = 2000;
constexpr int kBlock = 500;

// Built on first use and then shared by all benchmarks of the process. 1,500 single lines come
// first, followed by the parts list, whose 499 sub-articles bring the document to 2,000 lines.
const std::string& Tenant() {
  static const std::string file = bench::CreateBenchTenant(
      bench::BenchFolder("vz"),
      [] {
        // the parts list: 499 sub-articles
        std::vector<std::string> fill = bench::PartsListArticles(kBlock);
        // Put at the front so that the article has its price and two-line text before the document
        // lines are created from it.
        fill.insert(fill.begin(),
                    "update T_ART set PREIS_LISTE = 123.45, TEXT_STAMM = 'Schreibtisch\nmit Auszug' where ID = 'a1'");
        for (auto& s : bench::DocumentLines("v1", {{"a1", kZeilen - kBlock}, {"set", 1}})) fill.push_back(s);
        return fill;
      }(),
      {.seedRows = true, .indexStatistics = false});
  return file;
}

// vz works with dm and undo, so it is declared after them and destroyed before them. The explicit
// Close in the destructor runs while all three still exist.
struct TModule {
  TModule() {
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    BuildMessageTable();
    dm.ConnectMandant(Tenant());
    vz = std::make_unique<TDMVZ>(dm);
    vz->Init("v1", &undo);
    vz->Open();
  }
  ~TModule() { vz->Close(false); }
  TDMMain dm;
  TUndo undo;
  std::unique_ptr<TDMVZ> vz;
};

// Reads the process's resident memory from Linux's /proc; stol skips the blanks after "VmRSS:" and
// stops at the unit. Returns 0 when the file or the line is not there.
long RssKB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Heap held by the loaded lines: every row is one record of fixed size
// plus its texts and picture, so the memory grows with the lines.
std::size_t LineBytes(const std::vector<TVZZeile>& zeilen) {
  std::size_t n = zeilen.capacity() * sizeof(TVZZeile);
  // Texts of up to 15 characters sit inside the libstdc++ string object, which sizeof has already
  // counted. Longer ones own a heap block of their capacity plus the terminating zero.
  for (const auto& z : zeilen)
    for (const std::string* t : {&z.POSITION, &z.ARTIKELNUMMER, &z.ARTIKELNUMMER_H, &z.KURZTEXT, &z.BESCHREIBUNG,
                                 &z.BESCHREIBUNG_E, &z.MENGENEINHEIT, &z.MENGE_A, &z.ALTERNATIV, &z.OPTIONAL,
                                 &z.FOS_KUERZEL, &z.LAGERFAEHIG, &z.HERST_ID, &z.SERIE_ID, &z.BASIS_ART_NR,
                                 &z.BESCHREIBUNG_V, &z.REINIT_STRING, &z.SONDERANFERTIGUNG, &z.BESTELL_STATUS,
                                 &z.TXT_ZEILE1, &z.TXT_ZEILE2, &z.TXT_ZEILE3})
      if (t->capacity() > 15) n += t->capacity() + 1;
  for (const auto& z : zeilen) n += z.BILD.capacity();
  return n;
}

void BM_LoadDocument(benchmark::State& state) {
  TModule m;
  // Taken after TModule has loaded the document once, so the growth reported is that of the
  // repeated reloads and not of the first load.
  const long before = RssKB();
  for (auto _ : state) {
    m.vz->ReloadLocate("");
    benchmark::DoNotOptimize(m.vz->Gesamtwerte());
  }
  state.counters["lines"] = static_cast<double>(m.vz->Zeilen().size());
  state.counters["rss_growth_kb"] = static_cast<double>(RssKB() - before);
  state.counters["bytes_per_line"] =
      static_cast<double>(LineBytes(m.vz->Zeilen())) / static_cast<double>(m.vz->Zeilen().size());
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_LoadAndRecalculateAll(benchmark::State& state) {
  TModule m;
  // Setting MENGE to itself touches every line without changing its quantity. VZ_RUHE is set only
  // around this update and removed before the VAT and position procedures, which then run once for
  // the whole document. The block uses the module's own transaction, so the reload sees its
  // result.
  for (auto _ : state) {
    // every line total from its article copy, then VAT rows, positions, reload
    db::TStatement st(&m.vz->Transaction(),
                      "execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                      "'1'); update T_VORGANGSZEILEN set MENGE = MENGE where VORGANG_ID = 'v1'; d = "
                      "rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', null); execute procedure "
                      "P_INSERT_VORGANG_MWST('v1'); execute procedure P_ORDER_VZ('v1'); end");
    st.Execute();
    m.vz->ReloadLocate("");
  }
}
BENCHMARK(BM_LoadAndRecalculateAll)->Unit(benchmark::kMillisecond);

void BM_SaveEditedLine(benchmark::State& state) {
  TModule m;
  int n = 1;
  for (auto _ : state) {
    m.vz->First();
    // Runs through 2 to 7 and then 1, so two rounds in a row never write the same quantity and
    // each Post has a real change to save.
    m.vz->SetMenge(1 + (n++ % 7));
    m.vz->Post();
    m.vz->A_ZwischenspeichernExecute();
  }
}
BENCHMARK(BM_SaveEditedLine)->Unit(benchmark::kMillisecond);

void BM_MoveBlockOf500(benchmark::State& state) {
  TModule m;
  std::string set;
  // Finds the head of the parts list: a line without a parent at position 1501, right behind the
  // 1,500 single lines.
  for (const auto& z : m.vz->Zeilen())
    if (z.ART_ID.str().size() && z.PARENT.empty() && z.POS_ORDER == kZeilen - kBlock + 1) set = z.ID;
  bool up = true;
  for (auto _ : state) {
    // The target alternates between the front and the end, so the block has a real distance to
    // travel in each round.
    m.vz->MoveVorgangszeile(set, -1, up ? 1 : kZeilen, false);
    up = !up;
  }
  m.vz->ReloadLocate("");
}
BENCHMARK(BM_MoveBlockOf500)->Unit(benchmark::kMillisecond);

void BM_UndoOf500Lines(benchmark::State& state) {
  TModule m;
  TUIDArray ids;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kBlock); ++i) ids.push_back(m.vz->Zeilen()[i].ID);
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed preparation: changes the first 500 lines, all of them single articles. The undo
    // object is the one given to vz in TModule, so the timed Undo takes back this change.
    m.vz->SetOptional(ids, true, true, "");
    state.ResumeTiming();
    m.undo.Undo();
  }
}
BENCHMARK(BM_UndoOf500Lines)->Unit(benchmark::kMillisecond);

}  // namespace
