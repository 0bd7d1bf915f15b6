// Wall elements: reading a library file (bzip2, XML, checks), and a wall
// with three windows built from such files rebuilt with its cuts.
#include <benchmark/benchmark.h>

#include "BuildingTestSupport.h"
#include "WallElementFixture.h"

namespace kelmoria {
namespace {

using namespace gl;

void BM_LoadWallElementFile(benchmark::State& state) {
  const std::string bytes = testing_support::MakeTemplate(weWindow, 2)->SaveToBytes();
  for (auto _ : state) {
    TGLWallElement e(nullptr);
    benchmark::DoNotOptimize(e.LoadFromBytes(bytes));
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadWallElementFile)->Unit(benchmark::kMicrosecond);

void BM_WallWithThreeWindows(benchmark::State& state) {
  const auto tpl = testing_support::MakeTemplate(weWindow, 2);
  TGLFloor floor;
  TGLWall* w = floor.AddWall({0, 0, 0}, {8, 0, 0});
  for (float p : {1.5f, 4.0f, 6.5f}) {
    auto* e = static_cast<TGLWallElement*>(w->AddChild(std::make_unique<TGLWallElement>(w)));
    e->Assign(*tpl);
    w->RefitElements();
    e->SetBruestung(0.9f);
    e->SetAbstandP1(p);
  }
  for (auto _ : state) w->BuildMeshes();
  state.counters["failed_cuts"] = w->CutFailed;
}
BENCHMARK(BM_WallWithThreeWindows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmoria
