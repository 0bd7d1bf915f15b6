// The field splitter on one long line full of doubled quotes: it must stay
// linear in the line's length (target: a 10 MiB line in under a second).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "UnitCSVImportExport.h"

using namespace kelmoria;

namespace {

void BM_SplitLineDoubledQuotes(benchmark::State& state) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  std::string line = "\"";
  while (line.size() < bytes) line += "ab\"\"";
  line += "\";x";
  std::vector<std::string> fields;
  for (auto _ : state) {
    fields.clear();
    benchmark::DoNotOptimize(SplitLine(";", " ", fields, line));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(BM_SplitLineDoubledQuotes)->Arg(2 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
