// Room finding on grid floors, the click in the middle room near its lower
// wall: the best-first search stays near the start, so the time grows
// slowly with the walls around it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "RoomSearch.h"

namespace kelmoria {
namespace {

// n x n rooms of 1 m: 2 n (n + 1) walls.
TRaumsuche GridSearch(int n) {
  TRaumsuche s;
  auto id = [n](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      s.NodeX.push_back(static_cast<float>(i));
      s.NodeZ.push_back(static_cast<float>(j));
    }
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i < n; ++i) s.WallStarts.push_back(id(i, j)), s.WallEnds.push_back(id(i + 1, j));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i <= n; ++i) s.WallStarts.push_back(id(i, j)), s.WallEnds.push_back(id(i, j + 1));
  s.NodeY.assign(s.NodeX.size(), 0);
  s.PointX = static_cast<float>(n / 2) + 0.5f;
  s.PointZ = static_cast<float>(n / 2) + 0.2f;
  s.StartNode->Index = id(n / 2, n / 2);
  return s;
}

void BM_RoomSearch(benchmark::State& state) {
  TRaumsuche s = GridSearch(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    s.ResultNode = nullptr;
    TBestFirstSearch run(s);
    run.Run();
    benchmark::DoNotOptimize(s.ResultNode);
  }
  state.counters["walls"] = static_cast<double>(s.WallStarts.size());
  state.SetComplexityN(static_cast<benchmark::IterationCount>(s.WallStarts.size()));
}
// 22 -> 1,012 walls, 70 -> 9,940 walls.
BENCHMARK(BM_RoomSearch)->Arg(22)->Arg(70)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmoria
