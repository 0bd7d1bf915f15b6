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
  static int argc = 1;
  static char name[] = "sales_orders_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-editor-" + std::to_string(::getpid()));
}

// One tenant per line count, each with the quote v1 of that many lines.
const std::string& Tenant(int zeilen) {
  static std::map<int, std::string> tenants;
  auto it = tenants.find(zeilen);
  if (it != tenants.end()) return it->second;
  auto dir = Dir() / std::to_string(zeilen);
  std::filesystem::remove_all(dir);
  auto f = db::CreateTestTenantDatabase(dir).string();
  db::TAttachment a;
  a.Connect({f, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction t(&a);
  t.Start();
  for (const char* s :
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'K', 'N')",
        "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')",
        "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
        "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', "
        "'kunde', -1, 'AN-1', 'N')",
        "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, PREIS_LISTE, "
        "PROZ_MWST, KURZTEXT, TEXT_STAMM) values ('a1', 'A-1', 'H-1', 1, 'L', 'LISTEN_PREIS', 123.45, 19, "
        "'Schreibtisch', 'Schreibtisch\nmit Auszug')"})
    a.ExecuteImmediate(s, &t);
  a.ExecuteImmediate("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                     "'1'); end",
                     &t);
  a.ExecuteImmediate("execute block as declare i integer = 0; declare id char(30); begin while (i < " +
                         std::to_string(zeilen) +
                         ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, "
                         "null, 1 + mod(:i, 5), 'N', null, null) returning_values :id; i = i + 1; end end",
                     &t);
  a.ExecuteImmediate("execute block as declare d integer; begin d = rdb$set_context('USER_TRANSACTION', 'VZ_RUHE', "
                     "null); end",
                     &t);
  a.ExecuteImmediate("execute procedure P_INSERT_VORGANG_MWST('v1')", &t);
  a.ExecuteImmediate("execute procedure P_ORDER_VZ('v1')", &t);
  t.Commit();
  static bool cleanup = [] {
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Dir(), ec);
    });
    return true;
  }();
  (void)cleanup;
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
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->OpenVorgang("v1");
    f->show();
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
  TEditor e(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto f = e.Open();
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
  bool down = true;
  for (auto _ : state) {
    state.PauseTiming();
    lines.SelectRows(down ? 0 : 1, 100);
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
