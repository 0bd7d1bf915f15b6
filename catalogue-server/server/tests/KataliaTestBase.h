#pragma once
// A data folder with the fixture manufacturers and a module on it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CatalogueFixture.h"
#include "TestEnvironment.h"
#include "Web_OCD.h"

namespace kelmoria::katalia::testing {

struct TModuleDeleter {
  void operator()(TWeb_OCD* m) const { m->Release(); }
};
using TModulePtr = std::unique_ptr<TWeb_OCD, TModuleDeleter>;

inline TModulePtr NewModule() { return TModulePtr(new TWeb_OCD()); }

class TKataliaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // each test's databases go with it
    TOcdDatabase::KeepUnused(std::chrono::seconds(0));
    data_ = kelmoria::testing::TempDir() / "daten";
    fixture::InstallCatalogueFixture(data_, WithOld());
    module_ = NewModule();
  }
  virtual bool WithOld() const { return false; }

  std::filesystem::path data_;
  TModulePtr module_;
};

}  // namespace kelmoria::katalia::testing
