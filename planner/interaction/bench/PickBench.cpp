// Picking in a plan of 2 000 graphics: the click's 3 x 3 pixel pick with
// the selection it makes (target: at most 10 ms a pick), and the bare ray
// pick of the pixels.
#include <benchmark/benchmark.h>

#include "GLInteractor.h"
#include "InteractionBenchScene.h"
#include "Picking.h"

namespace kelmoria {
namespace {

struct TOffice {
  bench::TSizedViewer Viewer{1280, 800};
  TUndo Undo;
  std::unique_ptr<TGLSceneManager> Scene;
  std::unique_ptr<TGLInteractor> Interactor;
  explicit TOffice(int Count) {
    Scene = std::make_unique<TGLSceneManager>(false, nullptr, &Viewer);
    Scene->Undo = &Undo;
    Scene->ClearScene();
    bench::FillOffice(*Scene, Count);
    Interactor = std::make_unique<TGLInteractor>(*Scene);
  }
  ~TOffice() {
    Interactor.reset();
    Scene.reset();
  }
};

void BM_ClickPick(benchmark::State& state) {
  TOffice office(static_cast<int>(state.range(0)));
  int i = 0;
  for (auto _ : state) {
    // Across the view, over cabinets and the gaps between them.
    gl::TGLMouseEvent e;
    e.Button = gl::TMouseButton::mbLeft;
    e.X = 100 + (i * 37) % 1080;
    e.Y = 80 + (i * 23) % 640;
    office.Interactor->MouseDown(e);
    office.Interactor->MouseUp(e);
    benchmark::DoNotOptimize(office.Interactor->Pick());
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClickPick)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_RayPick3x3(benchmark::State& state) {
  TOffice office(static_cast<int>(state.range(0)));
  const TViewMatrices v = CameraMatrices(*office.Viewer.Camera(), 1280, 800);
  for (auto _ : state) benchmark::DoNotOptimize(PickObjects(*office.Scene, v, 639, 399, 641, 401, 64));
}
BENCHMARK(BM_RayPick3x3)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmoria
