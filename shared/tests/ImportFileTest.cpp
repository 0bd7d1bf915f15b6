// The whole-file read of the imports: the bound and its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ImportFile.h"
#include "TestEnvironment.h"

using namespace kelmoria;

namespace {

// Returns an empty string when the read succeeds, so a missing exception cannot match an expected
// message.
std::string Message(const std::string& file, std::uint64_t limit) {
  try {
    ReadImportFile(file, limit);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

TEST(ImportFileTest, FilesUpToTheBoundReadWholeLargerOnesAreNamed) {
  const auto file = (kelmoria::testing::TempDir() / "zehn.txt").string();
  // The temporary stream closes at the end of the statement, so all ten bytes are written before
  // the read.
  std::ofstream(file, std::ios::binary) << "0123456789";
  EXPECT_EQ(ReadImportFile(file, 10), "0123456789");
  // The bound itself is allowed; nine bytes in whole megabytes print as 0.
  EXPECT_EQ(Message(file, 9), "Die Datei „" + file + "“ ist für den Import zu groß (mehr als 0 MB).");
  EXPECT_EQ(Message(file + ".fehlt", 10), "Die Datei „" + file + ".fehlt“ kann nicht gelesen werden.");
}

}  // namespace
