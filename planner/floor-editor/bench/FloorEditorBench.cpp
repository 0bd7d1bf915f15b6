// The floor editor with 500 walls and 200 windows at 1280 x 800: each
// frame one mouse move of a dragged node and the plan drawn (target: at
// least 30 frames a second; run under xvfb-run, llvmpipe on a headless box).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "DlgFloorEditor.h"
#include "FloorEditorCore.h"
#include "GLFloor.h"
#include "GLMemoryViewer.h"
#include "GLWallElement.h"
#include "WallElementFixture.h"

namespace kelmoria {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_floor_editor_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// A grid of 15 x 16 rooms of 3 m: 511 walls; a window in each of the
// first Elements walls.
std::unique_ptr<TGLFloor> OfficeFloor(int Elements) {
  auto f = std::make_unique<TGLFloor>();
  const int nx = 15, nz = 16;
  for (int z = 0; z <= nz; ++z)
    for (int x = 0; x < nx; ++x) f->AddWall({3.0f * x, 0, -3.0f * z}, {3.0f * (x + 1), 0, -3.0f * z});
  for (int x = 0; x <= nx; ++x)
    for (int z = 0; z < nz; ++z) f->AddWall({3.0f * x, 0, -3.0f * z}, {3.0f * x, 0, -3.0f * (z + 1)});
  const auto tpl = testing_support::MakeTemplate(weWindow, 1);
  const auto walls = f->Walls();
  for (int i = 0; i < Elements && i < static_cast<int>(walls.size()); ++i) {
    TGLWall* w = walls[static_cast<std::size_t>(i)];
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*tpl);
    w->RefitElements();
    e->SetAbstandP1(1.0f);
  }
  f->RebuildWalls();
  return f;
}

void BM_DragNodeFrame(benchmark::State& state) {
  App();
  auto floor = OfficeFloor(static_cast<int>(state.range(1)));
  const std::size_t walls = floor->Walls().size();
  TGLFloorEditor editor(std::move(floor));
  editor.resize(1280, 800);
  gl::TGLMemoryViewer viewer(1280, 800);
  viewer.Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer.SetCamera(&editor.Camera());
  // The whole floor in view.
  ZoomToBox(editor.Camera(), 1280, 800, {-0.5f, 0, 0.5f}, {45.5f, 100, -48.5f});
  try {
    viewer.Render();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TFloorEditorCore& core = editor.Core();
  core.GridSnap = false;
  // A node in the middle, shared by four walls.
  const gl::TAffineVector node{21, 0, -24};
  core.SetCursor(node);
  core.Press(100, 100, node, 0.05f);
  if (!core.SelectedMarker) {
    state.SkipWithError("no node picked");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    const float dx = 0.02f * static_cast<float>(i % 40);
    core.SetCursor({node[0] + 0.5f + dx, 0, node[2]});
    core.Drag(130 + i % 40, 100);
    if (state.range(2)) benchmark::DoNotOptimize(viewer.Render());
    ++i;
  }
  core.Release();
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["walls"] = static_cast<double>(walls);
  state.SetLabel(viewer.RendererName());
}
// The last argument 0 leaves the picture out: the drag's own share.
BENCHMARK(BM_DragNodeFrame)->Args({500, 200, 1})->Args({500, 200, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelmoria
