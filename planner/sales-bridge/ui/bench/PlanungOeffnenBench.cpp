// Opening a document whose planning holds 500 graphics, each with its line,
// until the plan has drawn its first frame. Needs an X display with OpenGL.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <filesystem>

#include "BenchTenant.h"
#include "Database.h"
#include "GLBlockPool.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"
#include "TenantSchema.h"
#include "UnitDMMain.h"
#include "UnitDialogHelpers.h"
#include "UnitFrameVorgangszeilen.h"
#include "UnitFrameqvoPlanung.h"
#include "UnitMessages.h"
#include "UnitVorgangEdit.h"

using namespace kelmoria;

namespace {

// The statics outlive the call because QApplication keeps a reference to argc and goes on using
// argv. The first call creates the application and later calls return the same one.
QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_sales_bridge_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The seed rows' quote v1 with that many lines, graphic i on line i.
std::string Tenant(int zeilen) {
  std::vector<std::string> fill = {
      "update T_ART set PREIS_LISTE = 123.45, KURZTEXT = 'Schreibtisch', TEXT_STAMM = 'Schreibtisch' where ID = 'a1'"};
  for (auto& s : bench::DocumentLines("v1", {{"a1", zeilen}})) fill.push_back(s);
  // Numbers the lines from 1 in ID order, matching the IDs the constructor gives its graphics. It
  // can only number rows that exist, so it follows the inserts.
  fill.push_back(
      "execute block as declare i integer = 0; declare id char(30); begin for select ID from T_VORGANGSZEILEN where "
      "VORGANG_ID='v1' order by ID into :id do begin i = i + 1; update T_VORGANGSZEILEN set GRAFIK_ID=:i where "
      "ID=:id; end end");
  return bench::CreateBenchTenant(bench::BenchFolder("planung"), fill, {.seedRows = true, .indexStatistics = false});
}

struct TPlanung {
  explicit TPlanung(int grafiken) {
    App();
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    qvoConfig->AktUser = "bench";
    BuildMessageTable();
    // Comes before the first Open, since the reference casts to TFrameqvoPlanung throw if the
    // editor holds another kind of frame.
    RegisterSalesPlanung();
    dm.ConnectMandant(Tenant(grafiken));
    // the planning: one placed graphic per line, stored with the document
    auto f = Open();
    TGLSceneManager& m = dynamic_cast<TFrameqvoPlanung&>(*f->FrameqvoPlanung1).SalesInterface()->MainWindow().SceneManager();
    auto* block = m.BlockPool->AddBlock("Schrank", "1");
    block->AddNewChild<TGLCubeEx>();
    // IDs start at 1 like the line numbers. Integer division lays out rows of 25: graphic 24
    // stands at (24, 0), graphic 25 at (0, 1), graphic 500 at (0, 20).
    for (int i = 1; i <= grafiken; ++i) {
      auto* g = m.Sceneqvo->AddGraphic(m.Sceneqvo);
      g->AddProxy3D()->SetMasterObject(block);
      g->SetID(i);
      g->SetPosition(static_cast<float>(i % 25), static_cast<float>(i / 25), 0);
    }
    f->Save(true, true);
    f->close();
  }
  std::unique_ptr<TFormVorgangEdit> Open() {
    auto f = std::make_unique<TFormVorgangEdit>(dm);
    // Questions asked through this hook get No, so none of them waits for a user.
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->OpenVorgang("v1");
    f->show();
    // A fixed window size keeps the drawn area the same in each iteration.
    f->setWindowState(Qt::WindowNoState);
    f->resize(1280, 800);
    QApplication::processEvents();
    return f;
  }
  TDMMain dm;
};

void BM_OpenUntilThePlansFirstFrame(benchmark::State& state) {
  TPlanung p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto f = p.Open();
    auto* viewer = dynamic_cast<TFrameqvoPlanung&>(*f->FrameqvoPlanung1).SalesInterface()->MainWindow().Viewer();
    // grab() renders the viewer before it returns, so the frame falls inside the measured time.
    benchmark::DoNotOptimize(viewer->grab());
    // The check and the editor's teardown stay out of the measurement. After SkipWithError the
    // rest of the body still runs, so the editor is closed and timing resumes.
    state.PauseTiming();
    // timing an empty plan would prove nothing
    if (!dynamic_cast<TFrameqvoPlanung&>(*f->FrameqvoPlanung1).ObjectExists(static_cast<int>(state.range(0))))
      state.SkipWithError("the stored planning did not come back");
    f->close();
    f.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenUntilThePlansFirstFrame)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
