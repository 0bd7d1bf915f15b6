// Loads libKatalia.so as its clients do and creates modules through the
// one export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "Katalia_TLB.h"
#include "TestEnvironment.h"
#include "Web_OCDInvoke.h"

namespace kelmoria::katalia {
namespace {

class LibraryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves the library's functions at load time, so an unresolved one fails here and
    // not in the middle of a test. RTLD_LOCAL keeps its symbols out of the lookup of libraries
    // loaded later.
    handle_ = dlopen(KATALIA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    create_ = reinterpret_cast<TCreateWeb_OCDFunc>(dlsym(handle_, "CreateWeb_OCD"));
    ASSERT_NE(create_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
    if (handle_) dlclose(handle_);
  }
  IWeb_OCD* Create() {
    IWeb_OCD* m = nullptr;
    EXPECT_EQ(create_(&m), S_OK);
    return m;
  }
  void* handle_ = nullptr;
  TCreateWeb_OCDFunc create_ = nullptr;
};

TEST_F(LibraryLoadTest, OnlyTheFactoryIsExported) {
  // This is the mangled name of the default constructor of TWeb_OCD; a null result means clients
  // cannot get past the factory.
  EXPECT_EQ(dlsym(handle_, "_ZN7kelmoria7katalia8TWeb_OCDC1Ev"), nullptr);
  EXPECT_EQ(create_(nullptr), E_POINTER);
}

TEST_F(LibraryLoadTest, EveryCallMakesAnIndependentModule) {
  fixture::InstallCatalogueFixture(kelmoria::testing::TempDir() / "daten");
  IWeb_OCD* a = Create();
  IWeb_OCD* b = Create();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  std::string echo, serie;
  ASSERT_TRUE(a->tarvikGetEcho("Test", echo).Ok());
  EXPECT_EQ(echo, "Test");
  ASSERT_TRUE(b->ocdGetSerie("KEL", "BUERO", "DE", serie).Ok());
  EXPECT_EQ(serie.rfind("\"1\";\"BUERO\";", 0), 0u) << serie;
  // a module keeps working when the other goes
  EXPECT_EQ(a->Release(), 0u);
  rpc::TRpcAnswer r = InvokeWeb_OCD(*b, {dispid::ocdGetSerie, {std::string("KEL"), std::string("BUERO"),
                                                               std::string("DE"), std::monostate{}}});
  EXPECT_EQ(r.Code, S_OK);
  EXPECT_EQ(r.Args[3], rpc::TRpcValue(serie));
  // A module starts with one reference owned by its creator, so AddRef gives 2 and it takes two
  // releases to reach 0.
  EXPECT_EQ(b->AddRef(), 2u);
  EXPECT_EQ(b->Release(), 1u);
  EXPECT_EQ(b->Release(), 0u);
}

}  // namespace
}  // namespace kelmoria::katalia
