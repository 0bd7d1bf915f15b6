#pragma once
// Tests that need something outside the project (a Python module, a system
// locale, a second user id) skip when it is missing on a developer's
// machine. In a CI run (the environment variable CI set to anything but
// "false", "0" or empty) the same test fails instead, so a dependency that
// the install scripts forgot cannot pass unnoticed as a skip.

#include <gtest/gtest.h>

#include <string>

namespace kelmoria::testing {

// True when the environment says this is a CI run.
bool RunsInCi();

// The message either way: what is missing, and why it counts in CI.
std::string MissingDependencyMessage(const std::string& what);

}  // namespace kelmoria::testing

// Ends the current test: skipped outside CI, failed in CI. Like GTEST_SKIP
// it returns from the calling function, so call it in the test body.
#define KELMORIA_SKIP_MISSING(what)                                                           \
  do {                                                                                         \
    if (::kelmoria::testing::RunsInCi())                                                      \
      GTEST_FAIL() << ::kelmoria::testing::MissingDependencyMessage(what);                    \
    else                                                                                       \
      GTEST_SKIP() << ::kelmoria::testing::MissingDependencyMessage(what);                    \
  } while (false)
