// The stream readers' fuzz target run as an ordinary test over its seeds
// and a few hand-made inputs: each ends without a crash, and the
// process-wide defaults it may read into are put back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "GLBase.h"
#include "TestEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

int Feed(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(SceneStreamsFuzzTarget, SeedsAndDamagedInput) {
  const int wallHeight = ObjectDefaults.WallHeight;
  const float paper = PaperWidth;
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(testing::SourceDir() /
                                                                "planner/scene/fuzz/corpus/planner_scene_streams_fuzz")) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string seed = testing::ReadFile(entry.path());
    EXPECT_EQ(Feed(seed), 0);
    EXPECT_EQ(Feed(seed.substr(0, seed.size() / 2)), 0);
    ++seeds;
  }
  EXPECT_GT(seeds, 0);
  for (const std::string& input : {std::string("BZh9"), std::string("BZh91AY&SY"), std::string(), std::string(2000, '\0')})
    EXPECT_EQ(Feed(input), 0);
  EXPECT_EQ(ObjectDefaults.WallHeight, wallHeight);
  EXPECT_EQ(PaperWidth, paper);
}

}  // namespace
}  // namespace kelmoria
