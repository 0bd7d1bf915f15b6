/*
 * Tests the handler through its IBricsCADObjHandler interface: read a dump file, then ask for
 * layers, drawings and block texts. Drawings go to a TRecordingScene, whose list of operations is
 * compared. Failures are expected as results with Ok and Message, not as exceptions, and a later
 * read replaces what the handler held before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BricsCADObjImpl.h"
#include "RecordingScene.h"
#include "TestEnvironment.h"

namespace {

using namespace kelmoria::cadkern;
using kelmoria::cadkern::testing::TRecordingScene;

// Attach takes over the reference that the factory returns without adding one; the count checked
// in the last test depends on this.
TInterfacePtr<IBricsCADObjHandler> NewHandler() {
  return TInterfacePtr<IBricsCADObjHandler>::Attach(NewBricsCADObjHandler());
}

std::string DumpFile(const std::string& name, const std::string& text) {
  const auto path = kelmoria::testing::TempDir() / name;
  kelmoria::testing::WriteFile(path, text);
  return path.string();
}

// The model holds a line on Walls and an insert of Chair on layer 0, whose circle is on 0 too, so
// each layer filter gives a different list of operations.
const char* kDump =
    "0,Walls\n"
    "LINE,Walls,0,0,0,1,0,0,1\n"
    "INSERT,0,Chair,0,0,0,1,1,1,0,0,0,1\n"
    "end of\n"
    "h,Chair\nCIRCLE,0,0,0,0,1,0,0,1\nend of\n";

TEST(HandlerTest, ReadsDrawsAndKeepsTheCacheOnAMissingFile) {
  auto h = NewHandler();
  // Filled beforehand, so an empty result shows that the call replaces the list and does not
  // append.
  TLayerArray layers{"x"};
  h->GetLayers(layers);
  EXPECT_TRUE(layers.empty());

  ASSERT_TRUE(h->ReadFile(DumpFile("entitytext.txt", kDump)));
  // A missing file counts as success at this level and leaves the cache alone; the layers below
  // still come from the first file.
  EXPECT_TRUE(h->ReadFile((kelmoria::testing::TempDir() / "missing.txt").string()));
  h->GetLayers(layers);
  EXPECT_EQ(layers, (TLayerArray{"0", "Walls"}));

  TRecordingScene model;
  // Layer names match without regard to case, and the insert is drawn as the contents of its
  // block.
  ASSERT_TRUE(h->DrawModel(&model, {"walls", "0"}));
  EXPECT_EQ(model.Ops(), (std::vector<std::string>{"Line", "Circle"}));
  TRecordingScene filtered;
  ASSERT_TRUE(h->DrawModel(&filtered, {"Walls"}));
  EXPECT_EQ(filtered.Ops(), std::vector<std::string>{"Line"});
  TRecordingScene block;
  ASSERT_TRUE(h->DrawBlock("Chair", &block));
  EXPECT_EQ(block.Ops(), std::vector<std::string>{"Circle"});

  std::string text = "old";
  // An unknown block is no failure; the old text is just emptied.
  ASSERT_TRUE(h->GetEGMSBlock("Nope", text));
  EXPECT_EQ(text, "");
  ASSERT_TRUE(h->GetGEOBlock("Chair", text));
  EXPECT_EQ(text, "0 0 1\r\n");
  ASSERT_TRUE(h->GetInfoBlock("Chair", text));
  EXPECT_NE(text.find("EntityName: AcDbCircle"), std::string::npos);
}

TEST(HandlerTest, FailuresComeBackAsResults) {
  auto h = NewHandler();
  ASSERT_TRUE(h->ReadFile(DumpFile("good.txt", kDump)));
  const auto bad = h->ReadFile(DumpFile("bad.txt", "A\nLINE,A,0,0,0,1,0,0,1\nINSERT,0,Gone,0,0,0,1,1,1,0,0,0,1\n"));
  EXPECT_FALSE(bad.Ok);
  EXPECT_EQ(bad.Message, "Fehler bei Blockzuordnung");
  TLayerArray layers;
  h->GetLayers(layers);
  // The failed read had already replaced the earlier layers, so nothing of good.txt is left.
  EXPECT_EQ(layers, TLayerArray{"A"});
  TRecordingScene scene;
  EXPECT_TRUE(h->DrawModel(&scene, {"A", "0"}));  // what was read stays
  // The unresolved insert is skipped although its layer 0 is asked for.
  EXPECT_EQ(scene.Ops(), std::vector<std::string>{"Line"});

  // Block A inserts itself. Reading succeeds because the name can be resolved; only following the
  // reference while drawing or listing runs into the cycle.
  ASSERT_TRUE(h->ReadFile(DumpFile("cycle.txt", "0\nINSERT,0,A,0,0,0,1,1,1,0,0,0,1\nend of\n"
                                                 "h,A\nINSERT,0,A,0,0,0,1,1,1,0,0,0,1\nend of\n")));
  const auto cycle = h->DrawModel(&scene, {"0"});
  EXPECT_FALSE(cycle.Ok);
  EXPECT_EQ(cycle.Message, "Zyklischer Blockverweis: Block A enthält sich selbst");
  std::string text = "old";
  EXPECT_FALSE(h->GetInfoBlock("A", text));
  // The output is emptied on failure too, so a caller never sees the previous text.
  EXPECT_EQ(text, "");
  EXPECT_FALSE(h->DrawBlock("A", nullptr));
}

TEST(HandlerTest, HandlersAreIndependentAndReferenceCounted) {
  auto a = NewHandler();
  auto b = NewHandler();
  ASSERT_TRUE(a->ReadFile(DumpFile("a.txt", kDump)));
  TLayerArray layers;
  b->GetLayers(layers);
  EXPECT_TRUE(layers.empty());
  TRecordingScene scene;
  ASSERT_TRUE(b->DrawModel(&scene, {"0", "Walls"}));
  EXPECT_TRUE(scene.Calls.empty());

  void* same = nullptr;
  ASSERT_EQ(a->QueryInterface(IID_IBricsCADObjHandler, &same), S_OK);
  EXPECT_EQ(same, a.get());
  EXPECT_EQ(a->Release(), 1u);  // the reference QueryInterface added
  // Starts non-null, so the check below proves that a refused interface clears the output pointer.
  void* other = &other;
  EXPECT_EQ(a->QueryInterface(IID_IScene, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
}

}  // namespace
