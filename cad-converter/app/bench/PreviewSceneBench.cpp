// The preview scene built from a 50 MB entity dump, against the entity
// library's read alone in the same run. Memory: the process's peak
// resident size after each benchmark, and the heap the scene holds once
// built and at its peak while it is built, counted by the allocation
// functions of this program.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BricsCADObjInterface.h"
#include "EntityDumpFile.h"
#include "HeapCounter.h"
#include "SceneImplGL.h"

namespace {

using namespace kelmoria::cadopus;
using kelmoria::cadkern::IBricsCADObjHandler;
using kelmoria::cadkern::TInterfacePtr;

// About 50 MB: lines, arcs, circles, faces, texts and polylines on four
// layers, all in the model.
const std::string& DumpFile() {
  static const std::string path = [] {
    const auto p = std::filesystem::temp_directory_path() / "kelmoria-bench-preview-entitytext.txt";
    std::ofstream out(p, std::ios::binary);
    kelmoria::bench::TDumpNumbers numbers(11);
    auto n = [&] { return numbers.Number(); };
    auto xyz = [&] { return numbers.Point(); };
    out << "Walls,Doors,Furniture,Labels\n";
    std::size_t written = 0;
    while (written < 50u * 1000 * 1000) {
      std::string s;
      for (int i = 0; i < 100; ++i) {
        s += "LINE,Walls," + xyz() + "," + xyz() + "," + n() + "\n";
        s += "ARC,Doors," + xyz() + ",5,0.1,1.2,1.1,0,0,1\n";
        s += "CIRCLE,Furniture," + xyz() + ",3,0,0,1\n";
        s += "3DFACE,Furniture," + xyz() + "," + xyz() + "," + xyz() + "," + xyz() + "\n";
        s += "TEXT,Labels," + xyz() + ",\"Stuhl, drehbar\",2.5,0,1,0,0,1\n";
        s += "LWPOLYLINE,Walls,0,0,1\n" + n() + "," + n() + ",0\n" + n() + "," + n() + ",0\n";
      }
      written += s.size();
      out << s;
    }
    out << "end of\n";
    return p.string();
  }();
  return path;
}

TInterfacePtr<IBricsCADObjHandler> Handler() {
  IBricsCADObjHandler* h = nullptr;
  CreateCadkern(&h);
  return TInterfacePtr<IBricsCADObjHandler>::Attach(h);
}

double PeakRssMB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_ReadDumpOnly(benchmark::State& state) {
  const std::string& path = DumpFile();
  for (auto _ : state) {
    auto h = Handler();
    benchmark::DoNotOptimize(h->ReadFile(path).Ok);
  }
  state.counters["dumpMB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  state.counters["peakRssMB"] = PeakRssMB();
}
BENCHMARK(BM_ReadDumpOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadAndBuildPreview(benchmark::State& state) {
  const std::string& path = DumpFile();
  const auto dump = static_cast<double>(std::filesystem::file_size(path));
  double held = 0, peak = 0;
  for (auto _ : state) {
    auto h = Handler();
    h->ReadFile(path);
    kelmoria::cadkern::TLayerArray layers;
    h->GetLayers(layers);
    const std::size_t before = kelmoria::bench::HeapInUse();
    kelmoria::bench::ResetHeapPeak();
    auto scene = TSceneGL::Create(nullptr, true);
    scene->StartUpdate(layers);
    h->DrawModel(scene.get(), layers);
    scene->EndUpdate();
    held = static_cast<double>(kelmoria::bench::HeapInUse() - before);
    peak = static_cast<double>(kelmoria::bench::HeapPeak() - before);
    benchmark::DoNotOptimize(scene->GetMaxAusdehnung());
  }
  state.counters["dumpMB"] = dump / 1e6;
  state.counters["sceneMB"] = held / 1e6;
  state.counters["scenePerDump"] = held / dump;
  state.counters["buildPeakPerDump"] = peak / dump;
  state.counters["peakRssMB"] = PeakRssMB();
}
BENCHMARK(BM_ReadAndBuildPreview)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
