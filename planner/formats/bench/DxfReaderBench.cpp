// Reading DXF files of lines, polylines and inserts of 5, 10 and 20 MB,
// against dxflib reading the same file into a handler that only counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "DXF_Reader.h"
#include "DXF_structs.h"

#ifdef KELMORIA_HAVE_DXFLIB
#include <dl_creationadapter.h>
#include <dl_dxf.h>
#endif

namespace {

using namespace kelmoria;

std::filesystem::path BenchFolder() {
  // An empty TMPDIR counts as unset, so the folder does not end up relative to the working
  // directory.
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "kelmoria_dxf_bench";
}

// A drawing of about megabytes MB: a few blocks, lines, polylines and
// inserts of the blocks on three layers.
std::string SampleFile(int megabytes) {
  // Each size is written once per process and shared by the benchmarks that ask for it, including
  // the library's repeated calls while it settles the iteration count.
  static std::map<int, std::string> made;
  if (auto it = made.find(megabytes); it != made.end()) return it->second;
  if (made.empty()) {
    std::filesystem::create_directories(BenchFolder());
    // Registered with the first sample; the error code keeps a failed removal from throwing during
    // exit.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(BenchFolder(), ec);
    });
  }
  const std::string path = (BenchFolder() / ("sample_" + std::to_string(megabytes) + "mb.dxf")).string();
  DXF_Object drawing("bench");
  DXF_Layer* zero = drawing.CreateLayer("0", false);
  DXF_Layer* layers[3] = {drawing.CreateLayer("WALLS", false), drawing.CreateLayer("FURNITURE", false),
                          drawing.CreateLayer("DOORS", false)};
  for (int b = 0; b < 20; ++b) {
    auto block = std::make_unique<Block_>("B" + std::to_string(b), Point3D{0.5, 0.5, 0});
    for (int k = 0; k < 10; ++k)
      block->Entities.push_back(std::make_unique<Line_>(Point3D{k * 0.1, 0, 0}, Point3D{k * 0.1, 1, 0.5}, 0));
    zero->AddEntity(std::move(block));
  }
  // one round of 8 lines, 1 polyline of 12 vertices and 4 inserts is about 2 KB
  const long rounds = static_cast<long>(megabytes) * 1024 * 1024 / 2080;
  // 5 MB gives 5 * 1048576 / 2080 = 2520 rounds, spread over the three layers in turn.
  for (long i = 0; i < rounds; ++i) {
    DXF_Layer* layer = layers[i % 3];
    // A thousand rounds to a row: round 1002 lands at x = 2 * 1.25 = 2.5 and y = 1 * 0.75.
    const double x = static_cast<double>(i % 1000) * 1.25;
    const double y = static_cast<double>(i / 1000) * 0.75;
    for (int k = 0; k < 8; ++k)
      layer->AddEntity(std::make_unique<Line_>(Point3D{x, y + k, 0}, Point3D{x + 1.5, y + k + 0.25, 2.5}, 1 + k));
    std::vector<Point3D> v;
    for (int k = 0; k < 12; ++k) v.push_back({x + k * 0.1, y - k * 0.2, 0});
    layer->AddEntity(std::make_unique<Polyline_>(Point3D{0, 0, 1}, v, 256, (i & 1) != 0));
    // Round 18 inserts B18, B19, B0 and B1, so the names wrap around within the 20 blocks.
    for (int k = 0; k < 4; ++k)
      layer->AddEntity(std::make_unique<Insert_>(Point3D{0, 0, 1}, Point3D{x, y, 0}, Point3D{1, 1, 1}, k * 30.0, 256, 0,
                                                 std::vector<std::unique_ptr<DXF_Entity>>{},
                                                 "B" + std::to_string((i + k) % 20)));
  }
  drawing.SaveToFile(path);
  // Noted only after the save, so a save that throws leaves no path to a half-written file.
  made[megabytes] = path;
  return path;
}

void SetCounters(benchmark::State& state, const std::string& path, std::size_t entities) {
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
  // The library turns the total over all iterations into a rate; MB and entities describe a single
  // read.
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["entities"] = static_cast<double>(entities);
}

void BM_DxfReader(benchmark::State& state) {
  // Runs before the timed loop, so writing the file is not measured. Destroying the drawing falls
  // within the loop and is.
  const std::string path = SampleFile(static_cast<int>(state.range(0)));
  std::size_t entities = 0;
  for (auto _ : state) {
    auto drawing = DXF_Object::CreateFromFile(path, nullptr);
    // Started over in each pass, so the counter holds one file's entities and not their sum.
    entities = 0;
    for (auto& layer : drawing->Layers)
      for (auto& list : layer->Lists) entities += list->Entities.size();
    benchmark::DoNotOptimize(entities);
  }
  SetCounters(state, path, entities);
}
BENCHMARK(BM_DxfReader)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

#ifdef KELMORIA_HAVE_DXFLIB
// Keeps nothing but two counts, so the time is that of the parsing and the callbacks. Vertices are
// counted apart, since a polyline counts as one entity; layers are counted too, which BM_DxfReader
// does not do.
class TCountingHandler : public DL_CreationAdapter {
 public:
  void addLayer(const DL_LayerData&) override { ++count; }
  void addBlock(const DL_BlockData&) override { ++count; }
  void addLine(const DL_LineData&) override { ++count; }
  void addPolyline(const DL_PolylineData&) override { ++count; }
  void addVertex(const DL_VertexData&) override { ++vertices; }
  void addInsert(const DL_InsertData&) override { ++count; }
  std::size_t count = 0;
  std::size_t vertices = 0;
};

void BM_Dxflib(benchmark::State& state) {
  const std::string path = SampleFile(static_cast<int>(state.range(0)));
  std::size_t entities = 0;
  for (auto _ : state) {
    TCountingHandler handler;
    DL_Dxf dxf;
    if (!dxf.in(path, &handler)) state.SkipWithError("dxflib could not read the file");
    entities = handler.count;
    benchmark::DoNotOptimize(handler.vertices);
  }
  SetCounters(state, path, entities);
}
// Same sizes as BM_DxfReader, and the same files through SampleFile, so the rows compare pair by
// pair.
BENCHMARK(BM_Dxflib)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
