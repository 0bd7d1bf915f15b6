// Test main shared by every test program. With KELMORIA_TEST_QT it also
// creates the QApplication that widget and GL tests need.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestEnvironment.h"

#ifdef KELMORIA_TEST_QT
#include <QApplication>
#endif

namespace {
class PrivateFoldersListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    kelmoria::testing::BeginTestEnvironment(std::string(info.test_suite_name()) + "." + info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { kelmoria::testing::EndTestEnvironment(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  // Embedded Firebird keeps its lock files here; a private folder per run
  // keeps parallel test programs and a running server apart.
  if (!std::getenv("FIREBIRD_LOCK")) {
    std::string lock = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/kelmoria-fblock";
    ::setenv("FIREBIRD_LOCK", lock.c_str(), 0);
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFoldersListener);
#ifdef KELMORIA_TEST_QT
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
#else
  return RUN_ALL_TESTS();
#endif
}
