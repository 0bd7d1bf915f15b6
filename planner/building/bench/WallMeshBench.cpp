// A floor of 500 walls (a grid of rooms) with 200 openings: building all
// wall meshes with their cuts, and the rebuild after moving one node; and
// a storey of 200 walls whose node is dragged (target: at most 20 ms a
// move).
#include <benchmark/benchmark.h>

#include "BuildingTestSupport.h"

namespace kelmoria {
namespace {

using namespace gl;

// Rooms of 4 x 3 m in a grid of 14 x 17: 14 * 18 + 15 * 17 = 507 walls;
// every wall along x of the first rows gets an opening until 200 are in.
struct TGridFloor {
  TGLFloor floor;
  explicit TGridFloor(int nx = 14, int nz = 17, int MaxOpenings = 200) {
    int openings = 0;
    for (int j = 0; j <= nz; ++j)
      for (int i = 0; i < nx; ++i) {
        const float x = static_cast<float>(i) * 4, z = -static_cast<float>(j) * 3;
        TGLWall* w = floor.AddWall({x, 0, z}, {x + 4, 0, z});
        if (openings < MaxOpenings) {
          // The opening's matrix places it along this wall's own start.
          w->AddNewChild<TShiftedOpening>(x + 2, 1, 0, 2.1f, z);
          ++openings;
        }
      }
    for (int j = 0; j < nz; ++j)
      for (int i = 0; i <= nx; ++i) {
        const float x = static_cast<float>(i) * 4, z = -static_cast<float>(j) * 3;
        floor.AddWall({x, 0, z}, {x, 0, z - 3});
      }
  }
  class TShiftedOpening : public testing_support::TBoxOpening {
   public:
    TShiftedOpening(float Centre, float Width, float Parapet, float Height, float Z)
        : TBoxOpening(Centre, Width, Parapet, Height), z_(Z) {}
    TMatrix GetCutMatrix() const override {
      TMatrix m = TBoxOpening::GetCutMatrix();
      m[3][2] = z_;
      return m;
    }

   private:
    float z_;
  };
};

void BM_BuildAllWallMeshes(benchmark::State& state) {
  TGridFloor g;
  for (auto _ : state) g.floor.RebuildWalls();
  state.counters["walls"] = static_cast<double>(g.floor.Walls().size());
  int failed = 0;
  for (auto* w : g.floor.Walls()) failed += w->CutFailed;
  state.counters["failed_cuts"] = failed;
}
BENCHMARK(BM_BuildAllWallMeshes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MoveOneNodeAndRebuild(benchmark::State& state) {
  TGridFloor g;
  g.floor.RebuildWalls();
  // A node inside the grid where four walls meet, two of them with openings.
  int node = -1;
  for (int i = 0; i < g.floor.NodeList.Count(); ++i)
    if (g.floor.NodeList[i] == TAffineVector{16, 0, -6}) node = i;
  double rebuilt = 0;
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    g.floor.NodeList.SetPoint(node, {flip ? 16.2f : 16.0f, 0, -6});
    rebuilt = g.floor.RebuildChangedWalls();
  }
  state.counters["walls_rebuilt"] = rebuilt;
}
BENCHMARK(BM_MoveOneNodeAndRebuild)->Unit(benchmark::kMillisecond);

// 10 x 9 rooms: 10 * 10 + 11 * 9 = 199 walls and one more out of the
// corner, 80 of them with an opening. Each move of the drag puts the node
// at the next point of its path, then the walls it changed are rebuilt.
void BM_DragNodeOf200WallStorey(benchmark::State& state) {
  TGridFloor g(10, 9, 80);
  g.floor.AddWall({0, 0, 0}, {-2, 0, 2});
  g.floor.RebuildWalls();
  int node = -1;
  for (int i = 0; i < g.floor.NodeList.Count(); ++i)
    if (g.floor.NodeList[i] == TAffineVector{16, 0, -6}) node = i;
  double rebuilt = 0;
  int step = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(step++ % 20) / 20;
    g.floor.NodeList.SetPoint(node, {16 + 0.5f * t, 0, -6 - 0.3f * t});
    rebuilt = g.floor.RebuildChangedWalls();
  }
  state.counters["walls"] = static_cast<double>(g.floor.Walls().size());
  state.counters["walls_rebuilt"] = rebuilt;
}
BENCHMARK(BM_DragNodeOf200WallStorey)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmoria
