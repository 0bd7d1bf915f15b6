// The DXF fuzz target run as an ordinary test: its input files go to the
// user's private temporary folder and are gone after each input.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "TestEnvironment.h"
#include "UnitConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace kelmoria {
namespace {

namespace fs = std::filesystem;

// Names of the files in a folder (none when it does not exist).
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    names.insert(it->path().filename().string());
  return names;
}

TEST(DxfFuzzTarget, LeavesNoInputFilesBehind) {
  const fs::path privateDir = TqvoConfig::GetTempDir();
  const auto systemBefore = FilesIn("/tmp");
  const std::string inputs[] = {
      testing::ReadFile(testing::SourceDir() / "planner/formats/tests/data/dxf/ezdxf_r12.dxf"),
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nx\n",
      "",
      std::string(3000, '\0'),
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
    EXPECT_TRUE(FilesIn(privateDir).empty());
  }
  // the private folder sits below the test's own temporary folder
  EXPECT_EQ(privateDir.parent_path().parent_path(), testing::TempDir());
  for (const std::string& name : FilesIn("/tmp"))
    EXPECT_TRUE(systemBefore.count(name) || name.rfind("dxf_fuzz_", 0) != 0) << name;
}

}  // namespace
}  // namespace kelmoria
