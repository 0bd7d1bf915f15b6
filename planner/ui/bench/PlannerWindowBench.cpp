// A planning of 2 000 graphics (desks with plan symbols, chairs, cabinets
// sharing their blocks) opened in the planner's window from its scene
// file until the viewer's first frame; run under xvfb-run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include "GLBlockBuilders.h"
#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "PlannerMainWindow.h"

namespace kelmoria {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_ui_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: at exit Qt's own statics are gone before it.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

TGLBlock* Box(TGLSceneManager& m, const char* Name, float W, float D, float H) {
  TGLBlock* b = m.BlockPool->AddBlock(Name, "1");
  auto* c = b->AddNewChild<TGLCubeEx>();
  c->CubeWidth = W, c->CubeHeight = D, c->CubeDepth = H;
  c->SetPosition(0, 0, H / 2);
  return b;
}

void WriteOfficeFloor(const QString& File) {
  TForm_Main source;
  auto& m = source.SceneManager();
  TGLBlock* desk = Box(m, "Schreibtisch", 1.6f, 0.8f, 0.74f);
  TGLBlock* symbol = m.BlockPool->AddBlock("Schreibtisch 2D", "1");
  BuildRectangleBlock(*symbol, true, 1.6f, 0.8f);
  TGLBlock* chair = Box(m, "Stuhl", 0.5f, 0.5f, 0.9f);
  TGLBlock* cabinet = Box(m, "Schrank", 0.8f, 0.42f, 1.1f);
  for (int i = 0; i < 2000; ++i) {
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
    g->SetPosition(static_cast<float>(i % 50) * 2, static_cast<float>(i / 50) * 2, 0);
    const int kind = i % 4;
    g->AddProxy3D()->SetMasterObject(kind < 2 ? desk : kind == 2 ? chair : cabinet);
    if (kind == 0) g->AddProxy2D()->SetMasterObject(symbol);
  }
  if (!source.SaveSceneFileAs(File)) std::abort();
}

void BM_OpenPlanningUntilFirstFrame(benchmark::State& state) {
  App();
  QTemporaryDir dir;
  const QString file = dir.filePath("buero.qvv");
  WriteOfficeFloor(file);
  for (auto _ : state) {
    TForm_Main w;
    w.resize(1280, 800);
    w.show();
    if (!w.OpenSceneFile(file)) state.SkipWithError("not opened");
    w.SetPage(2);
    benchmark::DoNotOptimize(w.Viewer()->grab());
    state.counters["graphics"] = w.SceneManager().Sceneqvo->Count();
  }
}
BENCHMARK(BM_OpenPlanningUntilFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelmoria
