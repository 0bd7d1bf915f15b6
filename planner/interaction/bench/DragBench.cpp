// A drag in the plan of 200 graphics at 1280 x 800: each frame one mouse
// move of the dragged cabinet and the picture drawn (target: at least
// 30 frames a second; run under xvfb-run, llvmpipe on a headless box).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "GLInteractor.h"
#include "GLMemoryViewer.h"
#include "InteractionBenchScene.h"
#include "render/GLSceneDrawers.h"

namespace kelmoria {
namespace {

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "planner_interaction_ui_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

void BM_DragFrame(benchmark::State& state) {
  App();
  RegisterSceneDrawers();
  gl::TGLMemoryViewer viewer(1280, 800);
  TUndo undo;
  auto scene = std::make_unique<TGLSceneManager>(false, nullptr, &viewer);
  scene->Undo = &undo;
  scene->ClearScene();
  bench::FillOffice(*scene, static_cast<int>(state.range(0)));
  auto interactor = std::make_unique<TGLInteractor>(*scene);
  try {
    viewer.Render();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  // Press on the first cabinet, then move to and fro.
  gl::TGLMouseEvent e;
  const TViewMatrices v = CameraMatrices(*viewer.Camera(), 1280, 800);
  float px = 0, py = 0;
  PixelOfWorld(v, PlanToWorld({0.4f, 0.3f, 0}), px, py);
  e.Button = gl::TMouseButton::mbLeft;
  e.X = static_cast<int>(px), e.Y = static_cast<int>(py);
  interactor->MouseDown(e);
  if (!interactor->Pick()) {
    state.SkipWithError("nothing picked");
    return;
  }
  e.Shift = gl::ssLeft;
  int i = 0;
  for (auto _ : state) {
    e.X = static_cast<int>(px) + 20 + (i % 40) * 3;
    interactor->MouseMove(e);
    benchmark::DoNotOptimize(viewer.Render());
    ++i;
  }
  interactor->MouseUp(e);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(viewer.RendererName());
  interactor.reset();
  scene.reset();
}
BENCHMARK(BM_DragFrame)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelmoria
