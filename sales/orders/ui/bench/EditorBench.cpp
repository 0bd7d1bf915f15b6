// The document editor on documents of 500, 1,000 and 2,000 lines: opening
// until the grid has drawn its first screen, scrolling to the last line,
// moving a block of 100 lines down and up again. Each step should grow
// linearly with the lines (the complexity line of each benchmark).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QScrollBar>

#include <filesystem>
#include <map>

#include "BenchTenant.h"
#include "Database.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitMessages.h"
#include "UnitVorgangEdit.h"

using namespace kelmoria;

namespace {

QApplication& App() {
  // QApplication keeps references to argc and argv, so both must outlive it; the application
  // itself is created on the first call and stays until the process ends.
  static int argc = 1;
  static char name[] = "sales_orders_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // The 0 keeps a platform already set in the environment; the variable is read when
    // QApplication is constructed, so it has to be set before.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// One tenant per line count, each with the seed rows' quote v1 of that
// many lines.
const std::string& Tenant(int zeilen) {
  // The library may call a benchmark function several times to settle its iteration count; the
  // cache builds each tenant only once per process.
  static std::map<int, std::string> tenants;
  auto it = tenants.find(zeilen);
  if (it != tenants.end()) return it->second;
  std::vector<std::string> fill = {
      "update T_ART set PREIS_LISTE = 123.45, KURZTEXT = 'Schreibtisch', TEXT_STAMM = 'Schreibtisch\nmit Auszug' "
      "where ID = 'a1'"};
  for (auto& s : bench::DocumentLines("v1", {{"a1", zeilen}})) fill.push_back(s);
  auto f = bench::CreateBenchTenant(bench::BenchFolder("editor-" + std::to_string(zeilen)), fill,
                                    {.seedRows = true, .indexStatistics = false});
  // References into a std::map stay valid when further tenants are added, so callers may keep the
  // result.
  return tenants.emplace(zeilen, f).first->second;
}

struct TEditor {
  explicit TEditor(int zeilen) {
    App();
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    qvoConfig->AktUser = "bench";
    qvoConfig->SetShowPreise(true);
    BuildMessageTable();
    dm.ConnectMandant(Tenant(zeilen));
  }
  std::unique_ptr<TFormVorgangEdit> Open() {
    auto f = std::make_unique<TFormVorgangEdit>(dm);
    // Every question is answered No, so that no window waits for a user during a run.
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->OpenVorgang("v1");
    f->show();
    // A maximized window would not take the fixed size; 1280 x 800 keeps the visible area the same
    // for every line count.
    f->setWindowState(Qt::WindowNoState);
    f->resize(1280, 800);
    QApplication::processEvents();
    // the first screen drawn
    benchmark::DoNotOptimize(f->FrameVorgangszeilen1->wwDBGrid1->viewport()->grab());
    return f;
  }
  static void Close(std::unique_ptr<TFormVorgangEdit>& f) {
    f->close();
    f.reset();
  }
  TDMMain dm;
};

void BM_OpenUntilFirstScreen(benchmark::State& state) {
  // Creating the tenant and connecting happen before the loop and are not measured.
  TEditor e(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto f = e.Open();
    // Closing and destroying the editor stay out of the opening time.
    state.PauseTiming();
    TEditor::Close(f);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_OpenUntilFirstScreen)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ScrollToTheEnd(benchmark::State& state) {
  TEditor e(static_cast<int>(state.range(0)));
  auto f = e.Open();
  auto* grid = f->FrameVorgangszeilen1->wwDBGrid1;
  for (auto _ : state) {
    state.PauseTiming();
    grid->scrollToTop();
    // Draws the top while the clock stands, so the measured part begins from a finished first
    // screen.
    benchmark::DoNotOptimize(grid->viewport()->grab());
    state.ResumeTiming();
    grid->scrollToBottom();
    benchmark::DoNotOptimize(grid->viewport()->grab());
  }
  TEditor::Close(f);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScrollToTheEnd)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_MoveBlockOf100(benchmark::State& state) {
  TEditor e(static_cast<int>(state.range(0)));
  auto f = e.Open();
  auto& lines = *f->FrameVorgangszeilen1;
  // Alternates so the document does not drift: the block starts at row 0 and moves down, then is
  // picked up at row 1 and moves back up.
  bool down = true;
  for (auto _ : state) {
    state.PauseTiming();
    lines.SelectRows(down ? 0 : 1, 100);
    // The current line is set to the block's first row, matching the selection; neither step is
    // measured.
    lines.VZ().Locate(lines.VZ().Zeilen()[down ? 0 : 1].ID.str());
    state.ResumeTiming();
    down ? lines.MoveDown() : lines.MoveUp();
    benchmark::DoNotOptimize(lines.wwDBGrid1->viewport()->grab());
    down = !down;
  }
  TEditor::Close(f);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveBlockOf100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
