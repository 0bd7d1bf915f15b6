// A test that misses a dependency skips on a developer's machine and
// fails in CI, whatever else the environment holds.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "MissingDependency.h"

namespace kelmoria::testing {
namespace {

// Tells whether control got past the macro; the reported result alone would not show that.
bool reachedEnd = false;

// A function of its own, so that a return inside the macro leaves only this function and the loop
// in the test goes on.
void NeedsSomething() {
  reachedEnd = false;
  KELMORIA_SKIP_MISSING("the module example is not installed");
  reachedEnd = true;
}

// Puts CI back as it was when the scope ends, also after a failed ASSERT, so later tests see the
// real environment.
class CiVariable {
 public:
  CiVariable() {
    // Copied at once, since setenv may invalidate the pointer from getenv.
    if (const char* v = std::getenv("CI")) saved_ = v;
  }
  ~CiVariable() {
    if (saved_)
      ::setenv("CI", saved_->c_str(), 1);
    else
      ::unsetenv("CI");
  }
  void Set(const char* value) {
    if (value)
      ::setenv("CI", value, 1);
    else
      ::unsetenv("CI");
  }

 private:
  // Empty optional means CI was not set, which differs from set to "".
  std::optional<std::string> saved_;
};

TEST(MissingDependency, SkipsOnADevelopersMachineAndFailsInCi) {
  struct Case {
    const char* ci;  // nullptr: not set
    ::testing::TestPartResult::Type expected;
  } cases[] = {
      {nullptr, ::testing::TestPartResult::kSkip},
      {"", ::testing::TestPartResult::kSkip},
      {"false", ::testing::TestPartResult::kSkip},
      {"0", ::testing::TestPartResult::kSkip},
      {"true", ::testing::TestPartResult::kFatalFailure},
      {"1", ::testing::TestPartResult::kFatalFailure},
      {"yes", ::testing::TestPartResult::kFatalFailure},
  };
  CiVariable ci;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ci ? c.ci : "(unset)");
    ci.Set(c.ci);
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
      // The reporter lives only in this block; the checks below must reach the real one.
      NeedsSomething();
    }
    // Fatal, because reading result 0 of an empty array would abort the program.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.GetTestPartResult(0).type(), c.expected);
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("example is not installed"),
              std::string::npos);
    EXPECT_FALSE(reachedEnd) << "the test body must end at the skip or failure";
  }
}

}  // namespace
}  // namespace kelmoria::testing
