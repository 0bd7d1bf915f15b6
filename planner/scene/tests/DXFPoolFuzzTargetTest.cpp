// The DXF-to-pool fuzz target over its seeds and a few hostile inputs, as
// an ordinary test: nothing crashes and no input file stays behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "TestEnvironment.h"
#include "UnitConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

TEST(DXFPoolFuzzTarget, SeedsAndHostileInputs) {
  std::vector<std::string> inputs = {
      "",
      "0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nBLOCK\r\n2\r\n3DX\r\n0\r\nPOLYFACE\r\n4\r\nPFBLOCKS\r\n4\r\nVERTEXBLOCK\r\n71\r\n2000000000\r\n",
      "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nARC\r\n10\r\n0\r\n20\r\n0\r\n40\r\n1\r\n50\r\n30\r\n51\r\n30\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n",
  };
  for (const auto& e : std::filesystem::directory_iterator(testing::SourceDir() / "planner/scene/fuzz/corpus/planner_scene_dxfpool_fuzz"))
    inputs.push_back(testing::ReadFile(e.path()));
  for (const auto& input : inputs)
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
  for (const auto& e : std::filesystem::directory_iterator(TqvoConfig::GetTempDir()))
    EXPECT_NE(e.path().filename().string().rfind("dxfpool_fuzz_", 0), 0u) << e.path();
}

}  // namespace
}  // namespace kelmoria
