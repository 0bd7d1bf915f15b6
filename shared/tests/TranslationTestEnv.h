#pragma once
// Fixture for tests that switch translation on: sets the language variables
// of one case and puts the process back afterwards (environment, message
// locales, translation off), so other tests see German sources again.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Translation.h"

namespace kelmoria::testing {

// The catalogues built beside the test program.
inline std::string CatalogueDir() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "locale").string();
}

using TEnvironment = std::vector<std::pair<const char*, const char*>>;

class TranslationFixture : public ::testing::Test {
 protected:
  static constexpr const char* kLanguageVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

  void SetUp() override {
    for (const char* var : kLanguageVars) {
      const char* v = std::getenv(var);
      saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
      ::unsetenv(var);
    }
    const char* loc = std::setlocale(LC_ALL, nullptr);
    savedLocale_ = loc ? loc : "C";
  }

  void TearDown() override {
    SwitchTranslationOff();
    for (const auto& [var, value] : saved_) {
      if (value)
        ::setenv(var, value->c_str(), 1);
      else
        ::unsetenv(var);
    }
    std::setlocale(LC_ALL, savedLocale_.c_str());
  }

  // Only the given language variables are set.
  static void SetLanguageEnvironment(const TEnvironment& env) {
    for (const char* var : kLanguageVars) ::unsetenv(var);
    for (const auto& [var, value] : env) ::setenv(var, value, 1);
  }

  // Translation on with the built catalogues, as a user with this one
  // variable would start the program.
  static void StartTranslation(const char* var, const char* value) {
    SetLanguageEnvironment({{var, value}});
    InitTranslation(CatalogueDir());
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  std::string savedLocale_;
};

}  // namespace kelmoria::testing
