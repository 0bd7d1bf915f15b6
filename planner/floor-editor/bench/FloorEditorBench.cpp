// The floor editor with 500 walls and 200 windows at 1280 x 800: each
// frame one mouse move of a dragged node and the plan drawn (target: at
// least 30 frames a second; run under xvfb-run, llvmpipe on a headless box).
// "on screen" is the editor window as the user has it: its own GL view
// redrawn and shown. "off-screen picture" draws the same plan into a
// memory buffer and reads it back, which the window never does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QWindow>

#include "DlgFloorEditor.h"
#include "FloorEditorCore.h"
#include "GLFloor.h"
#include "GLMemoryViewer.h"
#include "GLSceneViewerWidget.h"
#include "GLWallElement.h"
#include "WallElementFixture.h"

namespace kelmoria {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_floor_editor_bench";
  static char* argv[] = {name, nullptr};
  // Never destroyed: after a shown window, the application's clean-up at
  // exit runs after Qt's own statics are gone and crashes.
  static auto* app = new QApplication(argc, argv);
  return *app;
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

// Drags the node in the middle (shared by four walls) one step per
// iteration, Frame drawing after each step.
template <typename F>
void DragMiddleNode(benchmark::State& state, TFloorEditorCore& core, F&& Frame) {
  core.GridSnap = false;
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
    Frame();
    ++i;
  }
  core.Release();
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
  DragMiddleNode(state, editor.Core(), [&] {
    if (state.range(2)) benchmark::DoNotOptimize(viewer.Render());
  });
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["walls"] = static_cast<double>(walls);
  state.SetLabel("off-screen picture, " + viewer.RendererName());
}
// The last argument 0 leaves the picture out: the drag's own share.
BENCHMARK(BM_DragNodeFrame)->Args({500, 200, 1})->Args({500, 200, 0})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The shown editor window of 1280 x 800: after each drag step its view is
// invalidated and the window's events run, and the frame ends when the GPU
// has finished the view's drawing. Needs a display (xcb), not offscreen.
void BM_DragNodeOnScreen(benchmark::State& state) {
  QApplication& app = App();
  auto floor = OfficeFloor(static_cast<int>(state.range(1)));
  const std::size_t walls = floor->Walls().size();
  TGLFloorEditor editor(std::move(floor));
  editor.resize(1280, 800);
  editor.move(0, 0);
  editor.show();
  gl::TGLSceneViewerWidget* widget = editor.Viewer();
  auto* view = widget->findChild<QOpenGLWidget*>();
  if (!view) {
    state.SkipWithError("the view draws without OpenGL");
    return;
  }
  QElapsedTimer wait;
  wait.start();
  while ((!editor.windowHandle() || !editor.windowHandle()->isExposed() || !view->isValid()) && wait.elapsed() < 10000)
    app.processEvents(QEventLoop::AllEvents, 50);
  if (!view->isValid()) {
    state.SkipWithError("the window was not shown (no display?)");
    return;
  }
  ZoomToBox(editor.Camera(), widget->width(), widget->height(), {-0.5f, 0, 0.5f}, {45.5f, 100, -48.5f});
  const auto frame = [&] {
    // As a mouse move does: the view asks for an update, the event loop
    // draws it and puts the window on the screen. A repaint() on top
    // would draw each frame twice.
    widget->Invalidate();
    app.processEvents();
    view->makeCurrent();
    view->context()->functions()->glFinish();
    view->doneCurrent();
  };
  frame();
  DragMiddleNode(state, editor.Core(), frame);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["walls"] = static_cast<double>(walls);
  state.counters["view_width"] = widget->width();
  state.counters["view_height"] = widget->height();
  view->makeCurrent();
  const auto* renderer = reinterpret_cast<const char*>(view->context()->functions()->glGetString(GL_RENDERER));
  view->doneCurrent();
  state.SetLabel(std::string("on screen, ") + (renderer ? renderer : ""));
  editor.hide();
}
// CPU is that of the whole process, the driver's drawing threads
// included: less bent by other programs on the machine than the real time.
BENCHMARK(BM_DragNodeOnScreen)->Args({500, 200})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace
}  // namespace kelmoria
