// Opening a document whose planning holds 500 graphics, each with its line,
// until the plan has drawn its first frame. Needs an X display with OpenGL.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>

#include <filesystem>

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

QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_sales_bridge_ui_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::filesystem::path Dir() {
  return std::filesystem::temp_directory_path() / ("kelmoria-bench-planung-" + std::to_string(::getpid()));
}

std::string Tenant(int zeilen) {
  auto dir = Dir();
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
        "'Schreibtisch', 'Schreibtisch')"})
    a.ExecuteImmediate(s, &t);
  a.ExecuteImmediate("execute block as declare i integer = 0; declare id char(30); begin while (i < " +
                         std::to_string(zeilen) +
                         ") do begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, "
                         "null, 1, 'N', null, null) returning_values :id; i = i + 1; end end",
                     &t);
  a.ExecuteImmediate("execute procedure P_INSERT_VORGANG_MWST('v1')", &t);
  a.ExecuteImmediate("execute procedure P_ORDER_VZ('v1')", &t);
  // graphic i on line i
  a.ExecuteImmediate("execute block as declare i integer = 0; declare id char(30); begin for select ID from "
                     "T_VORGANGSZEILEN where VORGANG_ID='v1' order by ID into :id do begin i = i + 1; update "
                     "T_VORGANGSZEILEN set GRAFIK_ID=:i where ID=:id; end end",
                     &t);
  t.Commit();
  return f;
}

struct TPlanung {
  explicit TPlanung(int grafiken) {
    App();
    if (!qvoConfig) qvoConfig = new TqvoConfig();
    qvoConfig->AktUser = "bench";
    BuildMessageTable();
    RegisterSalesPlanung();
    dm.ConnectMandant(Tenant(grafiken));
    // the planning: one placed graphic per line, stored with the document
    auto f = Open();
    TGLSceneManager& m = dynamic_cast<TFrameqvoPlanung&>(*f->FrameqvoPlanung1).SalesInterface()->MainWindow().SceneManager();
    auto* block = m.BlockPool->AddBlock("Schrank", "1");
    block->AddNewChild<TGLCubeEx>();
    for (int i = 1; i <= grafiken; ++i) {
      auto* g = m.Sceneqvo->AddGraphic(m.Sceneqvo);
      g->AddProxy3D()->SetMasterObject(block);
      g->SetID(i);
      g->SetPosition(static_cast<float>(i % 25), static_cast<float>(i / 25), 0);
    }
    f->Save(true, true);
    f->close();
  }
  ~TPlanung() {
    std::error_code ec;
    std::filesystem::remove_all(Dir(), ec);
  }
  std::unique_ptr<TFormVorgangEdit> Open() {
    auto f = std::make_unique<TFormVorgangEdit>(dm);
    f->Ask = [](const QString&, unsigned) { return int(mrNo); };
    f->OpenVorgang("v1");
    f->show();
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
    benchmark::DoNotOptimize(viewer->grab());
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
