// A planning of 2 000 graphics (desks with plan symbols, chairs, cabinets
// sharing their blocks) opened in the planner's window from its scene
// file until the viewer's first frame; and the time of one frame of a
// planning of 1 000 graphics spread over 60 m, in the 3D world and in the
// plan, after "Homeposition". Run under xvfb-run; for the software
// renderer's figures with LIBGL_ALWAYS_SOFTWARE=1.
#include <benchmark/benchmark.h>

#include <QAction>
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

// 1 000 graphics on a 40 x 25 raster of 1.5 m by 2.4 m (60 m by 60 m):
// desks (a quarter with their plan symbol), chairs and cabinets, each a box
// of 12 triangles.
void FillLargePlanning(TForm_Main& W) {
  auto& m = W.SceneManager();
  TGLBlock* desk = Box(m, "Schreibtisch", 1.2f, 0.8f, 0.74f);
  TGLBlock* symbol = m.BlockPool->AddBlock("Schreibtisch 2D", "1");
  BuildRectangleBlock(*symbol, true, 1.2f, 0.8f);
  TGLBlock* chair = Box(m, "Stuhl", 0.5f, 0.5f, 0.9f);
  TGLBlock* cabinet = Box(m, "Schrank", 0.8f, 0.42f, 1.1f);
  for (int i = 0; i < 1000; ++i) {
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(nullptr);
    g->SetPosition(static_cast<float>(i % 40) * 1.5f, static_cast<float>(i / 40) * 2.4f, 0);
    const int kind = i % 4;
    g->AddProxy3D()->SetMasterObject(kind < 2 ? desk : kind == 2 ? chair : cabinet);
    if (kind == 0) g->AddProxy2D()->SetMasterObject(symbol);
  }
}

void FrameTime(benchmark::State& state, int Page) {
  App();
  TForm_Main w;
  w.resize(1280, 800);
  w.show();
  FillLargePlanning(w);
  w.SetPage(Page);
  w.Action("Homeposition")->trigger();
  QApplication::processEvents();
  if (w.Viewer()->Picture().isNull()) state.SkipWithError("no OpenGL picture");
  for (auto _ : state) {
    w.Viewer()->Invalidate();
    benchmark::DoNotOptimize(w.Viewer()->Picture());
  }
  state.counters["objects"] = w.SceneManager().Sceneqvo->Count();
  state.counters["triangles"] = w.SceneManager().Sceneqvo->Count() * 12;
  state.counters["width"] = w.Viewer()->width();
  state.counters["height"] = w.Viewer()->height();
}

void BM_FrameTime3DWorld(benchmark::State& state) { FrameTime(state, 2); }
void BM_FrameTimePlan(benchmark::State& state) { FrameTime(state, 0); }
BENCHMARK(BM_FrameTime3DWorld)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FrameTimePlan)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace kelmoria
