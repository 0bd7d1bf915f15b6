// The block-file fuzz target over its seeds as an ordinary test; rejected
// streams land in the private log folder it sets, not in the working folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "TestEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

TEST(BlockFileFuzzTarget, SeedsAndRejectedStreams) {
  LLVMFuzzerInitialize(nullptr, nullptr);
  std::vector<std::string> inputs = {"", std::string(200, 'K'), "\x20Komprimiertes DXF-File Version 1"};
  for (const auto& e : std::filesystem::directory_iterator(testing::SourceDir() / "planner/formats/fuzz/corpus/planner_formats_cxf_fuzz"))
    inputs.push_back(testing::ReadFile(e.path()));
  for (const auto& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "FehlerStream.txt"));
}

}  // namespace
}  // namespace kelmoria
