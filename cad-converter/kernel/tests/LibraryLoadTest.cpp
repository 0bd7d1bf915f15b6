// Loads libCadkern.so through its one export, as the converter does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BricsCADObjInterface.h"
#include "RecordingScene.h"
#include "TestEnvironment.h"

namespace {

using namespace kelmoria::cadkern;
using kelmoria::cadkern::testing::TRecordingScene;

// Loads the library anew for each test and unloads it afterwards. Handlers run code from the
// library, so they must be released before TearDown closes it; as locals of the test body they
// are.
class LibraryLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves all functions at once, so a missing one fails here and not in the middle
    // of a test.
    m_lib = dlopen(CADKERN_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_lib, nullptr) << dlerror();
    m_create = reinterpret_cast<TCreateCadkernFunc>(dlsym(m_lib, "CreateCadkern"));
    ASSERT_NE(m_create, nullptr) << dlerror();
  }
  void TearDown() override {
    // TearDown also runs when an assertion in SetUp failed, and then the handle may be null.
    if (m_lib) dlclose(m_lib);
  }
  TInterfacePtr<IBricsCADObjHandler> Create() {
    TInterfacePtr<IBricsCADObjHandler> h;
    EXPECT_EQ(m_create(h.put()), S_OK);
    return h;
  }

  void* m_lib = nullptr;
  TCreateCadkernFunc m_create = nullptr;
};

TEST_F(LibraryLoadTest, EachCallGivesAnIndependentHandler) {
  const auto path = kelmoria::testing::TempDir() / "entitytext.txt";
  kelmoria::testing::WriteFile(path, "0,Walls\nLINE,Walls,0,0,0,1,0,0,1\nCIRCLE,0,0,0,0,1,0,0,1\n");
  {
    auto first = Create();
    auto second = Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());

    ASSERT_TRUE(first->ReadFile(path.string()));
    TLayerArray layers;
    first->GetLayers(layers);
    EXPECT_EQ(layers, (TLayerArray{"0", "Walls"}));
    TRecordingScene scene;
    ASSERT_TRUE(first->DrawModel(&scene, {"Walls"}));
    EXPECT_EQ(scene.Ops(), std::vector<std::string>{"Line"});

    // The first handler has read a file by now; the second must see none of it.
    second->GetLayers(layers);
    EXPECT_TRUE(layers.empty());

    // an exception inside the library comes back as a result
    kelmoria::testing::WriteFile(path, "0\nLINE,0,a\n");
    const auto failed = second->ReadFile(path.string());
    EXPECT_FALSE(failed.Ok);
    EXPECT_EQ(failed.Message, "'a' ist kein gültiger Gleitkommawert");
  }
  EXPECT_EQ(m_create(nullptr), E_POINTER);
}

TEST_F(LibraryLoadTest, ExportsOnlyTheFactory) {
  // Mangled name of kelmoria::cadkern::NewBricsCADObjHandler(), which must stay hidden. It has to
  // match the function's real name and signature, as any unknown name gives null as well.
  EXPECT_EQ(dlsym(m_lib, "_ZN8kelmoria7cadkern21NewBricsCADObjHandlerEv"), nullptr);
}

}  // namespace
