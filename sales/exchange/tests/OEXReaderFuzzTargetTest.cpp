// A reader's fuzz target run as an ordinary test over its seeds and over
// damaged forms of them (cut, bytes flipped, odd inputs).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "TestEnvironment.h"

// Feeds files from the corpus folder named by KELMORIA_FUZZ_TARGET, damaged copies of them and a
// few fixed inputs to the linked fuzz entry point, expecting 0 back each time. A crash or an
// escaping exception fails the test too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

int Feed(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(OEXReaderFuzzTarget, SeedsAndTheirDamageAreHandled) {
  const auto seeds = testing::SourceDir() / "sales/exchange/fuzz/corpus" / KELMORIA_FUZZ_TARGET;
  ASSERT_TRUE(std::filesystem::is_directory(seeds)) << seeds;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    const std::string data = testing::ReadFile(entry.path());
    EXPECT_EQ(Feed(data), 0) << entry.path();
    // For an empty seed size() - 1 wraps to the largest size_t; substr clamps the length, so the
    // cut is then the whole input.
    for (std::size_t cut : {data.size() / 3, data.size() / 2, data.size() - 1, std::size_t(5)})
      EXPECT_EQ(Feed(data.substr(0, cut)), 0);
    std::string flipped = data;
    // Changes bytes 7, 68, 129 and so on; a seed under 8 bytes stays as it was.
    for (std::size_t i = 7; i < flipped.size(); i += 61) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    EXPECT_EQ(Feed(flipped), 0);
  }
  for (const std::string& odd :
       {std::string(), std::string("\xEF\xBB\xBF"), std::string(4096, '\0'), std::string(200000, '<'),
        std::string("<a><items>") + std::string(300, 'x') + "</items></a>"})
    EXPECT_EQ(Feed(odd), 0);
}

}  // namespace
}  // namespace kelmoria
