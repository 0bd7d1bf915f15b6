// The batch article test over every article of the fixture manufacturer
// KEL in process, with its three logs: articles per second. Warm: one tree
// whose manufacturer caches stay; cold: a new tree for every run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "ArticleCatalogue.h"
#include "ArtivonXIterate.h"
#include "ArtivonXRootNode.h"
#include "Web_OCD.h"

namespace {

using namespace kelmoria;
using namespace kelmoria::configurator;
using namespace kelmoria::configurator::artivonx;
namespace fs = std::filesystem;

// Empty until PrepareOnce has set it, so each benchmark calls that before its first walk.
fs::path& Reports() {
  static fs::path folder;
  return folder;
}

// The library may call a benchmark function several times to find its iteration count; the static
// initializer keeps the installation to one per process.
void PrepareOnce() {
  static bool done = [] {
    const fs::path file = testing::InstallBenchmarkCatalogue("/tmp/iterate-bench-XXXXXX");
    // Three levels up from the database file: "/t/a/b/x.fdb" gives "/t/reports", outside the
    // folder that holds the data.
    Reports() = fs::path(file).parent_path().parent_path().parent_path() / "reports";
    fs::create_directories(Reports());
    ConfiguratorControlSlots().LocalServer = []() -> katalia::IWeb_OCD* { return new katalia::TWeb_OCD(); };
    return true;
  }();
  (void)done;
}

// Answers itRun from the start, so the walk waits for no user. Pictures and CSV are off, which
// leaves the walk and its logs to be measured.
class TRunWindow : public IIterateNodesWindow {
 public:
  TItMode Mode() const override { return TItMode::itRun; }
  void Pump() override {}
  void Started() override {}
  bool FollowingSiblings() const override { return false; }
  void ShowStatus(const std::string&, const std::string&) override {}
  std::string LogFileName() const override { return (Reports() / "KEL_Testreport.log").string(); }
  std::string ErrorFileName() const override { return (Reports() / "KEL_Errorreport.log").string(); }
  bool MakePictures() const override { return false; }
  int PictureWidth() const override { return 100; }
  int PictureHeight() const override { return 100; }
  std::string GetArticleBitmapFileName(const std::string&, int) override { return {}; }
  bool MakeCsv() const override { return false; }
  std::string CsvFileName() const override { return {}; }
};

// With the network and internet sources off, no remote connection can enter the measured time.
TCon_Properties LocalOnly() {
  TCon_Properties p = DefaultConProperties();
  p.Local_Enabled = true;
  p.Network_Enabled = p.Internet_Enabled = false;
  return p;
}

// One walk; the number of articles tested.
int Walk(TRootNode& root) {
  std::vector<std::string> rest;
  TCustomNode* kel = root.FindNodeByNamePath("ROOT;LOC;OCD;KEL;", rest);
  if (!kel) return -1;
  // Leftover reports would be counted again if a walk wrote none; fs::remove accepts a file that
  // is not there.
  for (const char* f : {"KEL_Testreport.log", "KEL_Errorreport.log", "KEL_Testreport.log_min"}) fs::remove(Reports() / f);
  const bool done = IterateNode(
      root, kel, [](const std::string&, const std::string&, bool) { return std::make_unique<TRunWindow>(); }, {});
  if (!done) return -1;
  int articles = 0;
  // The summary sits beside the log under its name plus "_min" and has one line per tested
  // article, so its line count is the result.
  std::ifstream in(Reports() / "KEL_Testreport.log_min");
  for (std::string l; std::getline(in, l);) ++articles;
  return articles;
}

void BM_BatchTestWarm(benchmark::State& state) {
  PrepareOnce();
  // Built outside the loop: the first walk fills the caches and the later ones use them.
  TRootNode root(LocalOnly());
  std::int64_t articles = 0;
  for (auto _ : state) {
    const int n = Walk(root);
    // Covers -1 (no node, or the walk did not finish) and 0; a rate over empty walks would look
    // like a very fast run.
    if (n <= 0) {
      state.SkipWithError("the walk tested nothing");
      return;
    }
    articles += n;
  }
  // kIsRate divides by the elapsed time, wall clock here because of UseRealTime: 300 articles in 2
  // seconds show as 150.
  state.counters["articles/s"] = benchmark::Counter(static_cast<double>(articles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchTestWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BatchTestCold(benchmark::State& state) {
  PrepareOnce();
  std::int64_t articles = 0;
  for (auto _ : state) {
    // Inside the loop, so building and destroying the tree count as well.
    TRootNode root(LocalOnly());
    const int n = Walk(root);
    if (n <= 0) {
      state.SkipWithError("the walk tested nothing");
      return;
    }
    articles += n;
  }
  state.counters["articles/s"] = benchmark::Counter(static_cast<double>(articles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchTestCold)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
