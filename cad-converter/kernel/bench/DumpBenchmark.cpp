// Reading a large entity dump and drawing it into a scene that only counts.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "HeapCounter.h"
#include "UnitCacheHandler.h"
#include "tests/NullScene.h"

namespace {

using namespace kelmoria::cadkern;

class TCountingScene final : public testing::TNullScene {
 public:
  std::size_t calls = 0;
  void Drawn() override { ++calls; }
};

// A dump of about 50 MB: blocks of mixed entities, the model inserting them.
const std::string& DumpFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "kelmoria-bench-entitytext.txt";
    std::ofstream out(p, std::ios::binary);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-1000, 1000);
    auto n = [&] {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.6f", d(rng));
      return std::string(buf);
    };
    auto xyz = [&] { return n() + "," + n() + "," + n(); };
    const int blocks = 400;
    out << "0,Walls,Doors,Furniture\n";
    for (int b = 0; b < blocks; ++b)
      out << "INSERT,Furniture,B" << b << "," << xyz() << ",1,1,1,0.5,0,0,1\n";
    for (int i = 0; i < 2000; ++i) out << "LINE,Walls," << xyz() << "," << xyz() << "," << n() << "\n";
    out << "end of model space\n";
    std::size_t written = 0;
    for (int b = 0; b < blocks; ++b) {
      std::string s = "BLOCK,B" + std::to_string(b) + "\n";
      for (int i = 0; i < 250; ++i) {
        s += "LINE,Walls," + xyz() + "," + xyz() + "," + n() + "\n";
        s += "ARC,Doors," + xyz() + ",5,0.1,1.2,1.1,0,0,1\n";
        s += "CIRCLE,0," + xyz() + ",3,0,0,1\n";
        s += "3DFACE,0," + xyz() + "," + xyz() + "," + xyz() + "," + xyz() + "\n";
        s += "TEXT,0," + xyz() + ",\"Stuhl, drehbar\",2.5,0,1,0,0,1\n";
        s += "LWPOLYLINE,Walls,0,0,1\n" + n() + "," + n() + ",0\n" + n() + "," + n() + ",0\n" + n() + "," + n() +
             ",0\n";
      }
      s += "end of block\n";
      written += s.size();
      out << s;
    }
    return p.string();
  }();
  return path;
}

// The reader, with the peak of the heap during a read as a multiple of the
// file size, and what the cache holds afterwards.
void BM_ReadDump(benchmark::State& state) {
  const std::string& path = DumpFile();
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
    // freeing the cache is not reading
    state.PauseTiming();
    h.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["MB"] = size / 1e6;
  state.counters["peakPerFile"] = peak / size;
  state.counters["cachePerFile"] = kept / size;
}
BENCHMARK(BM_ReadDump)->Unit(benchmark::kMillisecond);

// The peer: the same file read into memory and every field of every line
// cut and converted with std::from_chars alone, nothing kept.
void BM_FromCharsOnly(benchmark::State& state) {
  const std::string& path = DumpFile();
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
  h.ReadBlocklistFromFile(DumpFile());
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
