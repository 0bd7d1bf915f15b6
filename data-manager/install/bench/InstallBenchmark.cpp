// Installing a large package through the staging folder against the plain
// extraction of the same package, in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "PackageInstall.h"
#include "PackageWriter.h"

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;

namespace {

const fs::path& Root() {
  static const fs::path root = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path r = fs::path(tmp && *tmp ? tmp : "/tmp") / ("datorin-bench-" + std::to_string(::getpid()));
    fs::create_directories(r);
    // replaced data go to a trash of our own, not the user's
    ::setenv("XDG_DATA_HOME", r.c_str(), 1);
    return r;
  }();
  return root;
}

// 200 MB of installed data in 8 entries, half of it poorly compressible.
const fs::path& Package() {
  static const fs::path path = [] {
    testing::TTestPackage p;
    p.FOS = "bm";
    std::mt19937 rng(7);
    for (int i = 0; i < 8; ++i) {
      std::string content(25 * 1048576, '\0');
      for (std::size_t j = 0; j < content.size(); ++j)
        content[j] = (j / 4096) % 2 ? static_cast<char>(rng() & 0x3F) : static_cast<char>('a' + j % 7);
      p.Entries.emplace_back("bm\\teil" + std::to_string(i) + ".db", content);
    }
    p.Seal();
    const fs::path file = Root() / "bm.fos";
    std::ofstream(file, std::ios::binary) << p.Bytes();
    return file;
  }();
  return path;
}

void BM_ExtractOnly(benchmark::State& state) {
  const fs::path& package = Package();
  for (auto _ : state) {
    const fs::path target = Root() / "extract";
    fs::remove_all(target);
    ExtractFosArchive(package.string(), target.string());
  }
  state.SetBytesProcessed(state.iterations() * 200LL * 1048576);
}

void BM_InstallStaged(benchmark::State& state) {
  const fs::path& package = Package();
  const fs::path data = Root() / "daten";
  fs::remove_all(data);
  for (auto _ : state) {
    // the same manufacturer again: unpack, swap, old data to the trash
    InstallPackageStaged(package.string(), data.string(), InstalledDataPaths(data.string(), "bm", false));
  }
  state.SetBytesProcessed(state.iterations() * 200LL * 1048576);
}

BENCHMARK(BM_ExtractOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InstallStaged)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
