// A DXF plan imported into pool blocks, and a compressed block file expanded
// and converted into pool blocks: throughput of the DXF text and the peak
// memory beyond what the process held before, against the file's size.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

#include "BZip2Streams.h"
#include "BlockFileCXF.h"
#include "BlockFileConvert.h"
#include "DXFBlockImport.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "MyGLLinesEx.h"
#include "UsableCores.h"

namespace kelmoria {
namespace {

// Peak resident memory since the last reset, in bytes.
long PeakRSS() {
  std::ifstream s("/proc/self/status");
  std::string key;
  long kb = 0;
  while (s >> key)
    if (key == "VmHWM:") {
      s >> kb;
      break;
    }
  return kb * 1024;
}
long CurrentRSS() {
  std::ifstream s("/proc/self/status");
  std::string key;
  long kb = 0;
  while (s >> key)
    if (key == "VmRSS:") {
      s >> kb;
      break;
    }
  return kb * 1024;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
// Pages the process has had to fault in so far: fresh memory costs the
// kernel's time as well as the import's.
long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}
double SecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string Num(std::mt19937& g) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", std::uniform_real_distribution<double>(0, 5000)(g));
  return b;
}

// A plan: walls as lines and faces on a few layers, furniture as inserts
// of a handful of blocks.
std::string PlanText(std::size_t bytes) {
  std::mt19937 g(7);
  std::string s = "0\r\nSECTION\r\n2\r\nBLOCKS\r\n";
  for (int b = 0; b < 5; ++b) {
    s += "0\r\nBLOCK\r\n8\r\n0\r\n2\r\nM" + std::to_string(b) + "\r\n70\r\n0\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n";
    for (int f = 0; f < 50; ++f)
      s += "0\r\n3DFACE\r\n8\r\n0\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) + "\r\n30\r\n0\r\n11\r\n" + Num(g) + "\r\n21\r\n" +
           Num(g) + "\r\n31\r\n0\r\n12\r\n" + Num(g) + "\r\n22\r\n" + Num(g) + "\r\n32\r\n700\r\n13\r\n" + Num(g) + "\r\n23\r\n" +
           Num(g) + "\r\n33\r\n700\r\n";
    s += "0\r\nENDBLK\r\n";
  }
  s += "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n";
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string layer = "Ebene" + std::to_string(i % 8);
    if (i % 50 == 49)
      s += "0\r\nINSERT\r\n8\r\n" + layer + "\r\n2\r\nM" + std::to_string(i % 5) + "\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) +
           "\r\n30\r\n0\r\n50\r\n90\r\n";
    else if (i % 2)
      s += "0\r\nLINE\r\n8\r\n" + layer + "\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) + "\r\n30\r\n0\r\n11\r\n" + Num(g) + "\r\n21\r\n" +
           Num(g) + "\r\n31\r\n0\r\n";
    else
      s += "0\r\n3DFACE\r\n8\r\n" + layer + "\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) + "\r\n30\r\n0\r\n11\r\n" + Num(g) + "\r\n21\r\n" +
           Num(g) + "\r\n31\r\n0\r\n12\r\n" + Num(g) + "\r\n22\r\n" + Num(g) + "\r\n32\r\n2500\r\n13\r\n" + Num(g) + "\r\n23\r\n" +
           Num(g) + "\r\n33\r\n2500\r\n";
  }
  return s + "0\r\nENDSEC\r\n0\r\nEOF\r\n";
}

void BM_DXFPlanIntoPoolBlocks(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "kelmoria_plan_bench.dxf";
  std::size_t size = 0;
  {
    const std::string text = PlanText(static_cast<std::size_t>(state.range(0)) << 20);
    size = text.size();
    std::ofstream(path, std::ios::binary) << text;
  }
  long extra = 0;
  for (auto _ : state) {
    TGLSceneManager m(false, nullptr, nullptr);
    const long before = CurrentRSS();
    ResetPeak();
    const long faults = MinorFaults();
    auto start = std::chrono::steady_clock::now();
    auto drawing = DXF_Object::CreateFromFile(path.string(), nullptr);
    state.counters["read_s"] = SecondsSince(start);
    state.counters["read_faults"] = static_cast<double>(MinorFaults() - faults);
    TMyGLGraphic* g = m.Sceneqvo->AddGraphic(m.Sceneqvo->AddGroup(nullptr));
    const long read = PeakRSS() - before;
    start = std::chrono::steady_clock::now();
    DXFToBlockPool(*drawing, *m.BlockPool, *g, 0.001, true);
    state.counters["convert_s"] = SecondsSince(start);
    state.counters["faults"] = static_cast<double>(MinorFaults() - faults);
    extra = std::max(extra, PeakRSS() - before);
    state.counters["read_MB"] = static_cast<double>(read) / 1e6;
    drawing.reset();
    state.counters["kept_MB"] = static_cast<double>(CurrentRSS() - before) / 1e6;
    benchmark::DoNotOptimize(m.BlockPool->Count());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(size) * state.iterations());
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(extra) / 1e6;
  state.counters["peak_per_file"] = static_cast<double>(extra) / static_cast<double>(size);
}
BENCHMARK(BM_DXFPlanIntoPoolBlocks)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

// A block file of many furniture blocks, each a few hundred faces, lines
// and inserts of the others.
std::string BlockFileStream(std::size_t compressedBytes, std::size_t& textBytes) {
  std::mt19937 g(11);
  std::string s;
  s.push_back(32);
  s += CXFHeaderDXF;
  s.append(129 - s.size(), '\0');
  std::vector<std::pair<std::string, std::string>> bodies;  // name, packed
  std::size_t packedTotal = 0;
  textBytes = 0;
  for (int b = 0; packedTotal < compressedBytes; ++b) {
    std::string t = "0\r\nBLOCK\r\n8\r\n0\r\n2\r\n3DM" + std::to_string(b) + "\r\n10\r\n0\r\n20\r\n0\r\n30\r\n0\r\n70\r\n0\r\n";
    for (int f = 0; f < 400; ++f)
      t += "0\r\n3DFACE\r\n8\r\n0\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) + "\r\n30\r\n" + Num(g) + "\r\n11\r\n" + Num(g) + "\r\n21\r\n" +
           Num(g) + "\r\n31\r\n" + Num(g) + "\r\n12\r\n" + Num(g) + "\r\n22\r\n" + Num(g) + "\r\n32\r\n" + Num(g) + "\r\n13\r\n" + Num(g) +
           "\r\n23\r\n" + Num(g) + "\r\n33\r\n" + Num(g) + "\r\n70\r\n0\r\n";
    for (int l = 0; l < 100; ++l)
      t += "0\r\nLINE\r\n8\r\n0\r\n10\r\n" + Num(g) + "\r\n20\r\n" + Num(g) + "\r\n30\r\n0\r\n11\r\n" + Num(g) + "\r\n21\r\n" + Num(g) +
           "\r\n31\r\n0\r\n";
    if (b > 0) t += "0\r\nINSERT\r\n8\r\n0\r\n2\r\n3DM" + std::to_string(b - 1) + "\r\n10\r\n100\r\n20\r\n0\r\n30\r\n0\r\n";
    t += "0\r\nENDBLK\r\n";
    textBytes += t.size();
    TMemoryStream plain(t), packed;
    BZCompressStream(&plain, &packed);
    packedTotal += packed.DataString().size();
    bodies.push_back({"3DM" + std::to_string(b), packed.DataString()});
  }
  const auto int32 = [&](std::int64_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  };
  int32(static_cast<std::int64_t>(bodies.size()));
  std::int64_t offset = 133 + 68 * static_cast<std::int64_t>(bodies.size());
  for (const auto& [name, packed] : bodies) {
    std::string rec(68, '\0');
    rec[0] = static_cast<char>(name.size());
    rec.replace(1, name.size(), name);
    rec[41] = 3;
    rec.replace(42, 3, "1.0");
    s += rec.substr(0, 60);
    int32(offset);
    int32(static_cast<std::int64_t>(packed.size()));
    offset += static_cast<std::int64_t>(packed.size());
  }
  for (const auto& b : bodies) s += b.second;
  return s;
}

// The bytes the pool's meshes and line sets hold in their lists: what the
// blocks store and draw, the floor of what a load leaves behind.
double GeometryBytes(const TGLBlockPool& Pool) {
  const auto bytes = [](const auto& v) { return static_cast<double>(v.capacity() * sizeof(v[0])); };
  double n = 0;
  for (int i = 0; i < Pool.Count(); ++i)
    for (int j = 0; j < Pool.Children(i)->Count(); ++j) {
      const auto* child = Pool.Children(i)->Children(j);
      if (const auto* ff = dynamic_cast<const gl::TGLFreeForm*>(child)) {
        for (const auto& mo : ff->MeshObjects) {
          n += bytes(mo->Vertices) + bytes(mo->Normals) + bytes(mo->TexCoords);
          for (const auto& fg : mo->FaceGroups) n += bytes(fg->VertexIndices) + bytes(fg->NormalIndices) + bytes(fg->TexCoordIndices);
        }
      } else if (const auto* l = dynamic_cast<const TGLLinesEx*>(child)) {
        n += bytes(l->Nodes) + bytes(l->NodeIndices);
      }
    }
  return n;
}

void BM_BlockFileIntoPoolBlocks(benchmark::State& state) {
  std::size_t textBytes = 0;
  const std::string stream = BlockFileStream(static_cast<std::size_t>(state.range(0)) << 20, textBytes);
  long extra = 0;
  for (auto _ : state) {
    TGLBlockPool pool;
    // The caller's stream is there before the load, as the import's is.
    std::istringstream in(stream);
    // What earlier runs freed goes back first, or the load would reuse it
    // unseen.
    malloc_trim(0);
    const long before = CurrentRSS();
    ResetPeak();
    const TCXFLoad r = LoadCXFBlocks(in, pool, "");
    extra = std::max(extra, PeakRSS() - before);
    const long kept = CurrentRSS() - before;
    state.counters["kept_MB"] = static_cast<double>(kept) / 1e6;
    // What the load held on top of what it leaves behind: the pool's own
    // geometry is the floor of the peak.
    state.counters["above_kept_per_text"] = static_cast<double>(extra - kept) / static_cast<double>(textBytes);
    state.counters["geometry_per_text"] = GeometryBytes(pool) / static_cast<double>(textBytes);
    if (r != TCXFLoad::Loaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(pool.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(textBytes) * state.iterations());
  state.counters["file_MB"] = static_cast<double>(stream.size()) / 1e6;
  state.counters["text_MB"] = static_cast<double>(textBytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(extra) / 1e6;
  state.counters["peak_per_text"] = static_cast<double>(extra) / static_cast<double>(textBytes);
}
// The bodies are unpacked by worker threads: the rate is taken by the clock,
// not by the calling thread's processor time.
BENCHMARK(BM_BlockFileIntoPoolBlocks)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();


// The floor: the bodies of the same stream only unpacked, side by side on
// as many threads as the loader takes. bzip2 is most of the loader's work.
void BM_BlockFileUnpackFloor(benchmark::State& state) {
  std::size_t textBytes = 0;
  const std::string stream = BlockFileStream(static_cast<std::size_t>(state.range(0)) << 20, textBytes);
  const std::vector<TCXFBody> bodies = ReadCXFIndex(stream);
  for (auto _ : state) {
    std::atomic<std::size_t> next{0}, unpacked{0};
    const auto work = [&] {
      for (std::size_t k; (k = next++) < bodies.size();) {
        TMemoryStream packed(stream.substr(bodies[k].Offset, bodies[k].Size)), plain;
        BZDecompressMemoryStream(&packed, &plain);
        unpacked += plain.DataString().size();
      }
    };
    std::vector<std::thread> helpers;
    for (std::size_t w = 1; w < std::min<std::size_t>(UsableCores(), 8); ++w) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
    benchmark::DoNotOptimize(unpacked.load());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(textBytes) * state.iterations());
  state.counters["threads"] = static_cast<double>(std::min<std::size_t>(UsableCores(), 8));
}
BENCHMARK(BM_BlockFileUnpackFloor)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The whole way the loader goes for data it cannot read body by body,
// step by step on the calling thread's clock: the expansion, the reading
// of the text into the model and the conversion, with the bodies also
// unpacked one after the other for the processor time bzip2 takes.
void BM_BlockFileSteps(benchmark::State& state) {
  std::size_t textBytes = 0;
  const std::string stream = BlockFileStream(static_cast<std::size_t>(state.range(0)) << 20, textBytes);
  for (auto _ : state) {
    const std::int32_t m = [&] {
      std::uint32_t v = 0;
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(stream[129 + static_cast<std::size_t>(i)]);
      return static_cast<std::int32_t>(v);
    }();
    auto start = std::chrono::steady_clock::now();
    std::size_t unpacked = 0;
    for (std::int32_t k = 0; k < m; ++k) {
      const std::size_t at = 133 + static_cast<std::size_t>(k) * 68;
      std::uint32_t off = 0, size = 0;
      for (int i = 3; i >= 0; --i) off = (off << 8) | static_cast<unsigned char>(stream[at + 60 + static_cast<std::size_t>(i)]);
      for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(stream[at + 64 + static_cast<std::size_t>(i)]);
      TMemoryStream packed(stream.substr(off, size)), plain;
      BZDecompressMemoryStream(&packed, &plain);
      unpacked += plain.DataString().size();
    }
    state.counters["unpack_serial_s"] = SecondsSince(start);
    benchmark::DoNotOptimize(unpacked);
    TMemoryStream data(stream);
    start = std::chrono::steady_clock::now();
    if (!ExpandCXFBlocks(&data)) state.SkipWithError("not expanded");
    state.counters["expand_s"] = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    TDXF dxf;
    dxf.UseUpEntities = true;
    if (!dxf.LoadFromStream(data)) state.SkipWithError("not read");
    state.counters["read_s"] = SecondsSince(start);
    std::string().swap(data.DataString());
    TGLBlockPool pool;
    start = std::chrono::steady_clock::now();
    if (!dxf.ConvertBlocksToPool(&pool, "", nullptr)) state.SkipWithError("not converted");
    state.counters["convert_s"] = SecondsSince(start);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(textBytes) * state.iterations());
}
BENCHMARK(BM_BlockFileSteps)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace kelmoria

BENCHMARK_MAIN();
