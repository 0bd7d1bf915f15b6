// A block of 100 000 triangles drawn by the control's viewer at 800 × 600
// while it turns round the block, run under xvfb-run: frames per second of
// the view itself, and of pictures taken off-screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLWidget>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

#include "GLBlockPool.h"
#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "GLSceneManager.h"
#include "GLScene.h"
#include "GLSceneViewerWidget.h"
#include "KubrixViewer.h"
#include "Streams.h"

namespace kelmoria {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "kubrix_draw_bench";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// A wavy sheet of n × n quads: 2 n² triangles.
std::string SheetGEO(int n) {
  std::string t = std::to_string((n + 1) * (n + 1)) + " " + std::to_string(2 * n * n) + "\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      t += std::to_string(i * 0.01) + " " + std::to_string(0.05 * std::sin(i * 0.2) * std::cos(j * 0.2)) + " " +
           std::to_string(j * 0.01) + "\n";
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
      t += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(d) + "\n";
      t += "3 " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + "\n";
    }
  return t;
}

void TurningBlockOfSheetTriangles(benchmark::State& state) {
  App();
  QTemporaryDir dir;
  const std::string file = dir.filePath("sheet.geo").toStdString();
  std::ofstream(file) << SheetGEO(static_cast<int>(state.range(0)));  // 224: 100 352 triangles
  TKubrixBlockViewer viewer(nullptr, 0xFFFFFF, false, true, false, false);
  viewer.resize(800, 600);
  viewer.show();
  TMemoryStream out;
  std::string msg;
  viewer.ConvertOFMLBlock(file, "sheet", "s", "h", "1", &out, msg);
  if (!msg.empty() || !viewer.Graphic || !viewer.Camera || !viewer.Target) {
    state.SkipWithError(msg.empty() ? "no graphic" : msg.c_str());
    return;
  }
  QApplication::processEvents();
  // The control's own view: its context, renderer and kept mesh arrays.
  auto* view = viewer.Viewer->findChild<QOpenGLWidget*>();
  if (!view) {
    state.SkipWithError("no OpenGL view");
    return;
  }
  const bool readBack = state.range(1) != 0;
  float angle = 0;
  for (auto _ : state) {
    const gl::TAffineVector t = viewer.Target->AbsolutePosition();
    const gl::TAffineVector rel = gl::VectorSubtract(viewer.Camera->Position(), t);
    const float r = std::hypot(rel[0], rel[2]);
    angle += 0.05f;
    viewer.Camera->SetPosition({t[0] + r * std::cos(angle), viewer.Camera->Position()[1], t[2] + r * std::sin(angle)});
    if (readBack) {
      // drawn off-screen into a new picture fitted to it, and read back
      benchmark::DoNotOptimize(viewer.GetBitmap(QSize(800, 600)));
    } else {
      // one frame of the turning view, finished (read back as the window
      // system would take it)
      benchmark::DoNotOptimize(view->grabFramebuffer());
    }
  }
  // the contour lines drawn with the mesh
  std::size_t lineNodes = 0;
  TGLBlockPool& pool = *viewer.SceneManager().BlockPool;
  for (int k = 0; k < pool.Count(); ++k)
    for (int i = 0; i < pool.Children(k)->Count(); ++i)
      if (auto* l = dynamic_cast<gl::TGLLines*>(pool.Children(k)->Children(i))) lineNodes += l->Nodes.size();
  state.counters["line_nodes"] = static_cast<double>(lineNodes);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Sheet size (224: 100 352 triangles); 0: the view's frames, 1: pictures.
BENCHMARK(TurningBlockOfSheetTriangles)
    ->Args({40, 0})
    ->Args({224, 0})
    ->Args({224, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kelmoria
