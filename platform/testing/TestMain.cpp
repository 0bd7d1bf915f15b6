// Test main shared by every test program. With KELMORIA_TEST_QT it also
// creates the QApplication that widget and GL tests need.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TestEnvironment.h"

#ifdef KELMORIA_TEST_QT
#include <QApplication>
#endif
#ifdef KELMORIA_TEST_GL
#include "GLRenderer.h"
#endif

namespace {
class PrivateFoldersListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    kelmoria::testing::BeginTestEnvironment(std::string(info.test_suite_name()) + "." + info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { kelmoria::testing::EndTestEnvironment(); }
};

#ifdef KELMORIA_TEST_GL
// Without an OpenGL context (no X server, the offscreen platform) the
// drawing tests would crash or fail one by one: they fail here instead.
class TOpenGLEnvironment : public ::testing::Environment {
  void SetUp() override {
    if (!kelmoria::gl::OpenGLAvailable())
      GTEST_FAIL() << "No OpenGL context on the platform \"" << QGuiApplication::platformName().toStdString()
                   << "\": run the OpenGL tests with an X server, for example under xvfb-run -a";
  }
};
#endif
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  // Embedded Firebird keeps its lock table here. A folder of this program's
  // own (its children share it): a test program that crashes while holding
  // the lock table cannot make the test programs beside it hang.
  std::string ownLock;
  if (!std::getenv("FIREBIRD_LOCK")) {
    ownLock = (kelmoria::testing::StartTempDir() / ("kelmoria-fblock-" + std::to_string(::getpid()))).string();
    std::error_code ec;
    std::filesystem::remove_all(ownLock, ec);
    ::setenv("FIREBIRD_LOCK", ownLock.c_str(), 0);
  }
  struct TRemoveLock {
    std::string path;
    ~TRemoveLock() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } removeLock{ownLock};
  ::testing::UnitTest::GetInstance()->listeners().Append(new PrivateFoldersListener);
#ifdef KELMORIA_TEST_QT
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // as the programs do at start (InitTranslation): the toolkit took the
  // user's locale, the C library's numbers stay C
  std::setlocale(LC_NUMERIC, "C");
#ifdef KELMORIA_TEST_GL
  ::testing::AddGlobalTestEnvironment(new TOpenGLEnvironment);
#endif
  return RUN_ALL_TESTS();
#else
  return RUN_ALL_TESTS();
#endif
}
