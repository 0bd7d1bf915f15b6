// Extracting a package of about 100 MB of data, against raw libbz2 and the
// bzip2 program decompressing the same streams in the same run.
#include <benchmark/benchmark.h>

#include <bzlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PackageWriter.h"
#include "Bzip2Files.h"
#include "FosFileUtils.h"
#include "UnitFosArchive.h"

namespace {

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;

// Shared by the three benchmarks. The fixture, the extraction target and the raw outputs all lie
// below it, so the data is read and written on the same file system throughout.
const fs::path kRoot = fs::temp_directory_path() / "kelmoria-bench-package";
// Four entries of 25 MiB each, 104,857,600 bytes unpacked.
constexpr int kEntries = 4;

// Text like a catalogue table: compresses about as well as real data.
std::string TableText(std::size_t bytes, unsigned seed) {
  // The seed is the entry's index, so the entries differ from one another while a rebuild with the
  // same library gives the same text.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(0, 99999);
  const char* words[] = {"Stuhl", "Tisch", "Schrank", "Regal", "Container", "Buche", "Ahorn", "Chrom", "schwarz"};
  std::string s;
  s.reserve(bytes + 200);
  char line[200];
  while (s.size() < bytes) {
    const int n = std::snprintf(line, sizeof line, "ART%05d;%s %s %d;%d.%02d;%s\n", d(rng), words[d(rng) % 9],
                                words[d(rng) % 9], d(rng) % 1000, d(rng) % 5000, d(rng) % 100, words[d(rng) % 9]);
    s.append(line, static_cast<std::size_t>(n));
  }
  // The last line may run past the requested size. Cutting it makes the length exact, which the
  // byte counter and the declared size rely on.
  s.resize(bytes);
  return s;
}

// Builds the package and, from the same compressed bytes, one .bz2 file per entry, so that the
// benchmarks decompress identical streams.
struct Fixture {
  std::string package;
  std::vector<std::string> streams;  // one .bz2 file per entry
  std::int64_t bytes = 0;
  Fixture() {
    fs::create_directories(kRoot);
    testing::TTestPackage p;
    std::string all;
    for (int i = 0; i < kEntries; ++i) {
      std::string text = TableText(25u << 20, static_cast<unsigned>(i));
      bytes += static_cast<std::int64_t>(text.size());
      all += text;
      p.Entries.emplace_back("ab\\paradox\\t" + std::to_string(i) + ".db", std::move(text));
    }
    // GetFileMD5 takes a path, so the joined text goes through a file. The temporary stream closes
    // at the end of this statement, and the digest on the next line therefore sees the whole
    // content.
    std::ofstream(kRoot / "all.txt", std::ios::binary) << all;
    p.MD5 = GetFileMD5((kRoot / "all.txt").string());
    p.InstGr = bytes;
    fs::remove(kRoot / "all.txt");
    for (auto& e : p.Entries) {
      // Compressed has to be set before Content is cleared, because Bytes() stores Compressed when
      // it isn't empty and would otherwise compress the emptied text.
      e.Compressed = testing::Bzip2(e.Content);
      const auto path = kRoot / (std::to_string(streams.size()) + ".bz2");
      std::ofstream(path, std::ios::binary) << e.Compressed;
      streams.push_back(path.string());
      e.Content.clear();
    }
    package = (kRoot / "data.fos").string();
    std::ofstream(package, std::ios::binary) << p.Bytes();
  }
};

const Fixture& Data() {
  // Built on the first call and shared by every benchmark in the run.
  static const Fixture f;
  return f;
}

void SetCounters(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * Data().bytes);
  state.counters["package MB"] = static_cast<double>(fs::file_size(Data().package)) / 1e6;
}

void BM_ExtractFosArchive(benchmark::State& state) {
  const auto target = kRoot / "out";
  Data();  // built before timing
  for (auto _ : state) {
    ExtractFosArchive(Data().package, target.string());
    state.PauseTiming();
    // Removed outside the timing, so each round unpacks into a folder that does not exist yet.
    fs::remove_all(target);
    state.ResumeTiming();
  }
  SetCounters(state);
}
BENCHMARK(BM_ExtractFosArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

// libbz2 alone into files, with the same buffer sizes and no digest.
void BM_RawLibbz2(benchmark::State& state) {
  std::vector<char> in(1 << 20), out(1 << 16);
  for (auto _ : state) {
    for (std::size_t i = 0; i < Data().streams.size(); ++i) {
      std::FILE* src = std::fopen(Data().streams[i].c_str(), "rb");
      std::FILE* dst = std::fopen((kRoot / ("raw" + std::to_string(i))).c_str(), "wb");
      // Zeroed allocator fields make libbz2 use its default malloc and free.
      bz_stream bz{};
      BZ2_bzDecompressInit(&bz, 0, 0);
      int rc = BZ_OK;
      // BZ_STREAM_END differs from BZ_OK just as an error code does, so either ends the loop.
      while (rc == BZ_OK) {
        if (bz.avail_in == 0) {
          bz.avail_in = static_cast<unsigned>(std::fread(in.data(), 1, in.size(), src));
          bz.next_in = in.data();
        }
        bz.next_out = out.data();
        bz.avail_out = static_cast<unsigned>(out.size());
        rc = BZ2_bzDecompress(&bz);
        // Only the filled part of the buffer is written; the last block of a stream is usually
        // shorter than 64 KiB.
        std::fwrite(out.data(), 1, out.size() - bz.avail_out, dst);
      }
      BZ2_bzDecompressEnd(&bz);
      std::fclose(src);
      std::fclose(dst);
    }
  }
  SetCounters(state);
}
BENCHMARK(BM_RawLibbz2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bzip2 program on the same streams.
void BM_Bzip2Program(benchmark::State& state) {
  std::string command;
  for (std::size_t i = 0; i < Data().streams.size(); ++i)
    command += "bzip2 -dc '" + Data().streams[i] + "' > '" + (kRoot / ("prog" + std::to_string(i))).string() + "' && ";
  // Completes the trailing "&&". The shell then returns zero only if each bzip2 call succeeded.
  command += "true";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("bzip2 failed");
  SetCounters(state);
}
// Wall-clock time matters most here, since the work happens in child processes and not in this
// one's CPU time.
BENCHMARK(BM_Bzip2Program)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
