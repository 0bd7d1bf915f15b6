// The reader's fuzz target run as an ordinary test over its seeds (files
// the writer wrote) and over damaged forms of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "TestEnvironment.h"
#include "UnitVorgangExportFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

int Feed(const std::string& input) {
  return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

TEST(VorgangExportReaderFuzzTarget, SeedsAreWriterFilesAndTheirDamageIsHandled) {
  const auto seeds = testing::SourceDir() / "sales/exchange/fuzz/corpus/sales_exchange_reader_fuzz";
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    const std::string data = testing::ReadFile(entry.path());
    ++count;
    // each seed is a version-1 document, plain or compressed
    pugi::xml_document d;
    const bool packed = data.rfind("BZh1", 0) == 0;
    LoadExchangeDocument(d, packed ? DecompressExchangeText(data) : data);
    EXPECT_EQ(CheckVersion(FirstChildElement(d)), 1) << entry.path();
    EXPECT_EQ(Feed(data), 0);
    for (std::size_t cut : {data.size() / 3, data.size() - 1, std::size_t(5)}) EXPECT_EQ(Feed(data.substr(0, cut)), 0);
    std::string flipped = data;
    for (std::size_t i = 7; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    EXPECT_EQ(Feed(flipped), 0);
  }
  EXPECT_GE(count, 4);
  // inputs the fuzzer once stopped at
  for (const auto& entry :
       std::filesystem::directory_iterator(testing::SourceDir() / "sales/exchange/fuzz/regressions"))
    EXPECT_EQ(Feed(testing::ReadFile(entry.path())), 0) << entry.path();
  for (const std::string& odd : {std::string(), std::string("BZh1"), std::string(4096, '\0'),
                                 std::string("<sales_qvo><VERSION>1</VERSION><D year=\"99999999999\"/></sales_qvo>")})
    EXPECT_EQ(Feed(odd), 0);
}

}  // namespace
}  // namespace kelmoria
