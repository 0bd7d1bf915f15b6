// The heap of the dump reader: its peak during a read and what the cache
// holds afterwards, as multiples of the file size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "EntityDumpFile.h"
#include "HeapCounter.h"
#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;

void BM_ReadDumpHeap(benchmark::State& state) {
  const std::string& path = kelmoria::bench::EntityDumpFile();
  const auto size = static_cast<double>(std::filesystem::file_size(path));
  double peak = 0, kept = 0;
  for (auto _ : state) {
    const std::size_t before = kelmoria::bench::HeapInUse();
    kelmoria::bench::ResetHeapPeak();
    auto h = std::make_unique<TCacheHandler>();
    h->ReadBlocklistFromFile(path);
    benchmark::DoNotOptimize(h->BlockList().Count());
    kept = static_cast<double>(kelmoria::bench::HeapInUse() - before);
    peak = static_cast<double>(kelmoria::bench::HeapPeak() - before);
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.counters["MB"] = size / 1e6;
  state.counters["peakPerFile"] = peak / size;
  state.counters["cachePerFile"] = kept / size;
}
BENCHMARK(BM_ReadDumpHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
