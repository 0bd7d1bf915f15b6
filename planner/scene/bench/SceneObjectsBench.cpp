// A plan of 10 000 placed containers, each holding a proxy with a mesh
// of 500 triangles: writing and reading the scene document, and frames
// per second of the memory viewer at 1920 x 1080 (run under xvfb-run; the
// renderer is the one the X server offers, llvmpipe on a headless box).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <sstream>

#include "GLMaterialProxyObject.h"
#include "GLMemoryViewer.h"
#include "GLSceneManager.h"
#include "SceneBenchSupport.h"
#include "render/GLSceneDrawers.h"
#include "tests/SceneTestSupport.h"

namespace kelmoria {
namespace {

using testing_support::TProxyHolder;


// A 10 x 25 grid of quads folded into a little hill: 500 triangles.
void Hill(TGLFreeForm& ff) {
  auto* mo = ff.AddMeshObject();
  auto* fg = mo->AddFaceGroup();
  // Eleven rows of 26 points give 286 vertices, each pushed with its own normal, so the same index
  // can pick both.
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 25; ++i) {
      const float x = static_cast<float>(i) * 0.02f, y = static_cast<float>(j) * 0.05f;
      mo->Vertices.push_back({x, y, 0.1f * std::sin(x * 6) * std::cos(y * 6)});
      mo->Normals.push_back({0, 0, 1});
    }
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 25; ++i) {
      // Points lie row by row, 26 to a row: the quad j = 1, i = 2 has a = 28, b = 29, c = 54, d =
      // 55 and splits along a-d into two triangles.
      const int a = j * 26 + i, b = a + 1, c = a + 26, d = c + 1;
      fg->VertexIndices.insert(fg->VertexIndices.end(), {a, b, d, a, d, c});
    }
  fg->NormalIndices = fg->VertexIndices;
}

std::unique_ptr<TGLSceneManager> Plan(TGLSceneViewer* viewer) {
  TProxyHolder::Register("TBenchHolder");
  auto m = std::make_unique<TGLSceneManager>(false, nullptr, viewer);
  for (int i = 0; i < 10000; ++i) {
    auto* h = m->Sceneqvo->AddChild(std::make_unique<TProxyHolder>(m.get(), "TBenchHolder"));
    h->Name = "Moebel" + std::to_string(i);
    // A hundred holders to a row, 0.8 apart: i = 250 lands in column 50 of row 2, at x = 40, y =
    // 1.6.
    h->SetPosition(static_cast<float>(i % 100) * 0.8f, static_cast<float>(i / 100) * 0.8f, 0);
    auto* p = h->AddNewChild<TGLMaterialProxyObject>(m.get());
    p->Name = "Teil";
    p->SetColor({0.6f, 0.4f, 0.2f, 1});
    // Each proxy gets a mesh of its own, so the plan holds five million triangles.
    Hill(*p->AddNewChild<TGLFreeForm>());
  }
  return m;
}

void BM_SaveFurnishedScene(benchmark::State& state) {
  auto m = Plan(nullptr);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh document per pass: building the tree, turning it into text and freeing it are all
    // timed.
    pugi::xml_document doc;
    m->SaveToXML(doc.append_child("XML"), false);
    bytes = Serialise(doc).size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_LoadFurnishedScene(benchmark::State& state) {
  auto m = Plan(nullptr);
  pugi::xml_document doc;
  m->SaveToXML(doc.append_child("XML"), false);
  const std::string text = Serialise(doc);
  // The source plan is freed before the timed loop, which needs just the text.
  m.reset();
  TGLSceneManager target(false, nullptr, nullptr);
  for (auto _ : state) LoadText(target, text);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FramesFurnishedScene(benchmark::State& state) {
  // QGuiApplication refers to argc and argv for its whole life and a process may hold just one, so
  // all of this is static and outlives repeated calls of the function.
  static int argc = 1;
  static char name[] = "planner_scene_objects_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  RegisterSceneDrawers();
  TGLMemoryViewer viewer(1920, 1080);
  // Declared after the viewer it is given, so it is destroyed before it.
  auto m = Plan(&viewer);
  m->CameraManager->ActivateCamera(StandardCameraName);
  TGLCamera* cam = viewer.Camera();
  cam->SetPosition(40, 30, 20);
  cam->SetDirection({0, -0.7f, -0.7f});
  cam->SetUp({0, 0.7f, -0.7f});
  for (auto _ : state) benchmark::DoNotOptimize(viewer.Render().width());
  state.SetLabel(viewer.RendererName());
  // The library divides a rate counter by the measured time: 3 frames in 1.5 s show as 2 fps.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SaveFurnishedScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFurnishedScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesFurnishedScene)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelmoria
