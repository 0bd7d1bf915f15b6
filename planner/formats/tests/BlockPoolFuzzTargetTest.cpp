// The block-pool fuzz target over its seeds and a few damaged files as an
// ordinary test: every one ends without a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "TestEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

TEST(BlockPoolFuzzTarget, SeedsAndDamagedPools) {
  LLVMFuzzerInitialize(nullptr, nullptr);
  std::vector<std::string> inputs = {"", std::string(200, 'K'), "\x20Komprimiertes DXF-File Version 1"};
  const auto seeds = testing::SourceDir() / "planner/formats/fuzz/corpus/planner_formats_cxf_pool_fuzz";
  for (const auto& e : std::filesystem::directory_iterator(seeds)) {
    const std::string seed = testing::ReadFile(e.path());
    inputs.push_back(seed);
    // cut anywhere, and with every count of the index made huge
    for (std::size_t cut : {std::size_t{129}, std::size_t{140}, seed.size() / 2, seed.size() - 1})
      if (cut < seed.size()) inputs.push_back(seed.substr(0, cut));
    for (std::size_t at : {std::size_t{129}, std::size_t{133 + 60}, std::size_t{133 + 64}, std::size_t{133 + 68},
                           std::size_t{133 + 72}})
      if (at + 4 <= seed.size()) {
        std::string big = seed;
        big.replace(at, 4, "\xff\xff\xff\x7f");
        inputs.push_back(big);
      }
  }
  ASSERT_GT(inputs.size(), 10u);
  for (const auto& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
}

}  // namespace
}  // namespace kelmoria
