// Reading a large entity dump and drawing it into a scene that only counts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "EntityDumpFile.h"
#include "UnitCacheHandler.h"
#include "tests/NullScene.h"

namespace {

using namespace kelmoria::cadkern;

class TCountingScene final : public testing::TNullScene {
 public:
  std::size_t calls = 0;
  void Drawn() override { ++calls; }
};

// The reader alone; its heap is measured by DumpMemoryBenchmark.cpp, so
// that counting allocations slows neither side here.
void BM_ReadDump(benchmark::State& state) {
  const std::string& path = kelmoria::bench::EntityDumpFile();
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    auto h = std::make_unique<TCacheHandler>();
    h->ReadBlocklistFromFile(path);
    benchmark::DoNotOptimize(h->BlockList().Count());
    // freeing the cache is not reading
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["MB"] = size / 1e6;
}
BENCHMARK(BM_ReadDump)->Unit(benchmark::kMillisecond);

// The peer: the same file read into memory and every field of every line
// cut and converted with std::from_chars alone, nothing kept.
void BM_FromCharsOnly(benchmark::State& state) {
  const std::string& path = kelmoria::bench::EntityDumpFile();
  const auto size = std::filesystem::file_size(path);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::string text(size, '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    double sum = 0;
    std::size_t fields = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
      const char* stop = p;
      while (stop < end && *stop != ',' && *stop != '\n') ++stop;
      double v = 0;
      if (std::from_chars(p, stop, v).ec == std::errc()) sum += v;
      ++fields;
      p = stop + 1;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(fields);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_FromCharsOnly)->Unit(benchmark::kMillisecond);

void BM_DrawModel(benchmark::State& state) {
  TCacheHandler h;
  h.ReadBlocklistFromFile(kelmoria::bench::EntityDumpFile());
  std::size_t calls = 0;
  for (auto _ : state) {
    TCountingScene scene;
    h.Draw("*Model_Space", scene, {"Walls", "Doors", "Furniture", "0"});
    calls = scene.calls;
  }
  state.counters["calls"] = static_cast<double>(calls);
}
BENCHMARK(BM_DrawModel)->Unit(benchmark::kMillisecond);

}  // namespace
