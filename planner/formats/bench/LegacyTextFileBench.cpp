// The older compressed text file reader on a file of 20 MB of text against
// `bzip2 -d` of the same compressed data in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BZip2Streams.h"
#include "filesloadsave.h"

namespace {

// 20u << 20 is 20,971,520 bytes. SceneText stops after the block that reaches it, so the text ends
// a little above this size.
constexpr std::size_t TextSize = 20u << 20;

// The seed is fixed, so repeated runs of one build measure the same text.
std::string SceneText() {
  std::mt19937 rng(7);
  std::string s = "Kelmoria d\r\n";
  s.reserve(TextSize + 512);
  for (int n = 0; s.size() < TextSize; ++n) {
    s += "begin tgrafik\r\nqvo_name=Grafik " + std::to_string(n) + "\r\nqvo_transl=" + std::to_string(rng() % 10000) + " " +
         std::to_string(rng() % 10000) + " 0\r\nqvo_rotat=0 " + std::to_string(rng() % 628 / 100.0) + " 0\r\nqvo_ebene=" +
         std::to_string(rng() % 5 + 1) + "\r\n3hlf_aktiv=true\r\nend tgrafik\r\n";
  }
  return s;
}

struct Files {
  std::string legacy, bz2;
  std::size_t textSize = 0;
  Files() {
    const std::string text = SceneText();
    textSize = text.size();
    kelmoria::TMemoryStream src(text), packed;
    kelmoria::BZCompressStream(&src, &packed);
    const auto dir = std::filesystem::temp_directory_path();
    legacy = (dir / "bench.qvo").string();
    bz2 = (dir / "bench.bz2").string();
    // The loader wants the length 10 in byte 0 and the ten signature characters in bytes 1 to 10;
    // the compressed data then starts at byte 256.
    std::string header(256, '\0');
    header[0] = 10;
    header.replace(1, 10, "Kelmoria d");
    // Both streams are temporaries, so each file is flushed and closed at the end of its
    // statement, before a benchmark opens it.
    std::ofstream(legacy, std::ios::binary) << header << packed.DataString();
    std::ofstream(bz2, std::ios::binary) << packed.DataString();
  }
};

const Files& TheFiles() {
  // Built at the first call; each benchmark makes that call ahead of its loop, so packing stays
  // out of the measured time.
  static const Files f;
  return f;
}

void BM_LoadCompressedTextFile(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    kelmoria::TLegacyLines lines;
    if (!kelmoria::LoadCompressedTextFile(lines, f.legacy)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(lines.size());
  }
  // Counts the expanded text rather than the compressed file, which makes the three rates
  // comparable.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.textSize));
}

// Loading and then reading every block with its values, as the scene
// reader walks a file.
void BM_LoadAndParseBlocks(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    kelmoria::TLegacyLines lines, block;
    kelmoria::LoadCompressedTextFile(lines, f.legacy);
    double sum = 0;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      // On success i stands on the end line and ++i moves past it; on a line that opens no block i
      // is unchanged and the walk goes on by one line.
      if (!kelmoria::ExtractBeginEndBlock(lines, block, "tgrafik", i)) continue;
      for (const auto& l : block) {
        std::array<float, 3> v{};
        int n = 0;
        if (kelmoria::LegacyKeyIs(l, "qvo_transl=") && kelmoria::GetValueVector(l, v)) sum += v[0];
        else if (kelmoria::LegacyKeyIs(l, "qvo_ebene=") && kelmoria::ReadLegacyIntValue(l, n)) sum += n;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.textSize));
}

void BM_Bzip2CommandLine(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::string command = "bzip2 -dc '" + f.bz2 + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("bzip2 -d failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.textSize));
}

BENCHMARK(BM_LoadCompressedTextFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadAndParseBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
// Real time, because bzip2 runs in a child process whose work the benchmark's own CPU time doesn't
// include.
BENCHMARK(BM_Bzip2CommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
