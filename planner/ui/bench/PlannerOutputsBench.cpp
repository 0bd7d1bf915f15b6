// The planner's outputs at the size of a real office floor, run under
// xvfb-run: a plan of 2 000 graphics printed to an A3 PDF, and the 3D
// view of the same planning rendered in tiles at 4000 × 3000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "Dlgprint2D.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLTileRendering.h"
#include "MyGLGraphic.h"
#include "PlanDrawing.h"
#include "PlannerMainWindow.h"

namespace kelmoria {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "planner_outputs_bench";
  static char* argv[] = {name, nullptr};
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// 2 000 desks and cabinets in rows over 40 m × 25 m.
TForm_Main& Office() {
  App();
  static TForm_Main* w = [] {
    auto* window = new TForm_Main;
    window->resize(1280, 800);
    window->show();
    auto& m = window->SceneManager();
    for (int i = 0; i < 2000; ++i) {
      const float x = static_cast<float>(i % 50) * 0.8f, y = static_cast<float>(i / 50) * 0.6f;
      m.AddPrimitive(i % 3 == 0 ? "Plane" : "TGLCubeEx", {x, y, 0}, {x + 0.7f, y + 0.5f, 0});
    }
    return window;
  }();
  return *w;
}

void PlanToA3Pdf(benchmark::State& state) {
  TForm_Main& w = Office();
  QTemporaryDir dir;
  PlanPrintSettings.Scale = 100;
  for (auto _ : state) {
    QPdfWriter pdf(dir.filePath("plan.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A3));
    pdf.setPageOrientation(QPageLayout::Landscape);
    pdf.setResolution(300);
    QPainter painter(&pdf);
    const QRectF paper(0, 0, 42000, 29700);
    painter.setWindow(0, 0, 42000, 29700);
    PaintPlanPage(painter, &w.SceneManager(), paper, paper, true);
  }
}
BENCHMARK(PlanToA3Pdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void TiledPicture4000x3000(benchmark::State& state) {
  TForm_Main& w = Office();
  w.SetPage(2);
  for (auto _ : state) {
    gl::TGLTRMemoryViewer viewer;
    viewer.SetCamera(w.Viewer()->Camera());
    viewer.TileSize(256, 256, 0);
    viewer.ImageSize(4000, 3000);
    benchmark::DoNotOptimize(viewer.RenderPicture());
  }
}
BENCHMARK(TiledPicture4000x3000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace kelmoria
