// Every test's private tree lies below the temporary folder the program
// was started with (TMPDIR), never below a fixed "/tmp"; inside a test
// TMPDIR is the test's own folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestEnvironment.h"

namespace fs = std::filesystem;

namespace kelmoria::testing {
namespace {

bool Below(const fs::path& inner, const fs::path& outer) {
  const auto rel = fs::weakly_canonical(inner).lexically_relative(fs::weakly_canonical(outer));
  return !rel.empty() && *rel.begin() != "..";
}

// Run by the test below in a child started with TMPDIR set; skipped otherwise.
TEST(TestEnvironmentChild, TreeBelowTheStartTemp) {
  const char* expected = std::getenv("KELMORIA_EXPECTED_TMP");
  if (!expected) GTEST_SKIP() << "only in the child of TemporaryFolders.FollowTmpdir";
  EXPECT_EQ(StartTempDir(), fs::path(expected));
  EXPECT_TRUE(Below(TestRoot(), expected)) << TestRoot();
  EXPECT_EQ(fs::path(std::getenv("TMPDIR")), TempDir());
  EXPECT_TRUE(fs::is_directory(TempDir()));
}

TEST(TemporaryFolders, FollowTmpdir) {
  EXPECT_TRUE(Below(TestRoot(), StartTempDir()));
  EXPECT_EQ(fs::path(std::getenv("TMPDIR")), TempDir());
  EXPECT_NE(StartTempDir(), TempDir());

  // a program started with another TMPDIR keeps its trees there
  const fs::path start = TempDir() / "start";
  fs::create_directories(start);
  const std::string cmd = "env -u KELMORIA_TEST_TMP TMPDIR='" + start.string() + "' KELMORIA_EXPECTED_TMP='" +
                          start.string() + "' '" + fs::read_symlink("/proc/self/exe").string() +
                          "' --gtest_filter=TestEnvironmentChild.* > '" + (TempDir() / "child.log").string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << ReadFile(TempDir() / "child.log");
  EXPECT_EQ(ReadFile(TempDir() / "child.log").find("SKIPPED"), std::string::npos) << ReadFile(TempDir() / "child.log");
  EXPECT_TRUE(fs::is_directory(start / "kelmoria-tests"));
}

}  // namespace
}  // namespace kelmoria::testing
