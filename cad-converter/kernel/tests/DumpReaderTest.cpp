#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;
using kelmoria::EConvertError;

struct Reader {
  TCacheHandler handler;
  std::vector<std::string> messages;
  Reader() {
    handler.ErrorProtocolEvent = [this](const std::string& m) { messages.push_back(m); };
  }
  void Read(const std::string& text) {
    handler.ReadLisp(TCacheHandler::SplitLines(text));
    handler.GetMissingBlocks();
  }
  const TCacheBlock& Model() const { return *handler.FindBlock("*Model_Space"); }
  template <class T>
  const T& Entity(const TCacheBlock& b, std::size_t i) const {
    return dynamic_cast<const T&>(*b.EntityList().at(i));
  }
};

std::string Utf16Le(std::u16string_view text) {
  std::string r = "\xFF\xFE";
  for (char16_t c : text) {
    r += static_cast<char>(c & 0xFF);
    r += static_cast<char>(c >> 8);
  }
  return r;
}

std::vector<std::string> BlockNames(const TCacheHandler& h) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < h.BlockList().Count(); ++i) r.push_back(h.BlockList()[i].BlockName());
  return r;
}

TEST(DumpReaderTest, SplitsTheLayerLine) {
  struct Case {
    const char* line;
    std::vector<std::string> layers;
  };
  const Case cases[] = {
      {"0,Walls,Doors", {"0", "Walls", "Doors"}},
      {"0,,Doors", {"0", "", "Doors"}},
      {"0,Walls,", {"0", "Walls"}},
      {" 0 , Walls", {"0 ", "Walls"}},
  };
  for (const auto& c : cases) {
    Reader r;
    r.Read(std::string(c.line) + "\nend of model\n");
    EXPECT_EQ(r.handler.LayerList(), c.layers) << c.line;
  }
}

TEST(DumpReaderTest, ReadsModelAndBlocksInOrderWithNestedDefinitions) {
  Reader r;
  r.Read(
      "0\n"
      "LINE,0,1,2,3,4,5,6,7\n"
      "BLOCK,Inner\n"
      "POINT,0,1,1,1\n"
      "END OF BLOCK\n"
      "CIRCLE,0,0,0,0,1,0,0,1\n"
      "end of model\n"
      "header,Outer\n"
      "POINT,0,2,2,2\n"
      "End Of Block\n");
  EXPECT_EQ(BlockNames(r.handler), (std::vector<std::string>{kModelBlockName, "Inner", "Outer"}));
  EXPECT_EQ(r.Model().EntityList().size(), 2u);  // the nested definition belongs to no block
  EXPECT_EQ(r.handler.FindBlock("Inner")->EntityList().size(), 1u);
  EXPECT_EQ(r.handler.FindBlock("Outer")->EntityList().size(), 1u);
  EXPECT_TRUE(r.handler.IsBlockInCache("*Model_Space"));
  EXPECT_TRUE(r.messages.empty());
}

TEST(DumpReaderTest, ModelWithoutEndLineTakesEveryLine) {
  Reader r;
  r.Read("0\nPOINT,0,1,1,1\nheader,NotABlock\n");
  EXPECT_EQ(r.handler.BlockList().Count(), 1u);
  EXPECT_EQ(r.Model().EntityList().size(), 1u);
  EXPECT_EQ(r.messages, std::vector<std::string>{"Entity unknown header"});
}

TEST(DumpReaderTest, StoresCoordinatesInTheSceneFrame) {
  Reader r;
  r.Read(
      "0\n"
      "LINE,L1,1,2,3,4,5,6,7.5\n"
      "INSERT,L2,B,10,20,30,2,3,4,0.5,0,0,1\n"
      "TEXT,L3,1,2,0,\"a, \"\"b\"\"\",2.5,0.25,0.8,0,0,1\n"
      "end of\n"
      "h,B\n"
      "end of\n");
  const auto& line = r.Entity<TCacheLine>(r.Model(), 0);
  EXPECT_EQ(line.Layer(), "L1");
  EXPECT_EQ(line.FStartPoint, (TDoubleArrayPoint{1, 3, -2}));
  EXPECT_EQ(line.FEndPoint, (TDoubleArrayPoint{4, 6, -5}));
  EXPECT_EQ(line.FLength, 7.5);

  const auto& ref = r.Entity<TCacheBlockRef>(r.Model(), 1);
  EXPECT_EQ(ref.FPosition, (TDoubleArrayPoint{10, 30, -20}));
  EXPECT_EQ(ref.FScale, (TDoubleArrayPoint{2, 4, 3}));  // no sign change
  EXPECT_EQ(ref.FNorm, (TDoubleArrayPoint{0, 1, -0.0}));
  EXPECT_EQ(ref.FRotation, 0.5);
  EXPECT_EQ(ref.CacheBlock(), r.handler.FindBlock("B"));

  const auto& text = r.Entity<TCacheText>(r.Model(), 2);
  EXPECT_EQ(text.FText, "a, \"b\"");
  EXPECT_EQ(text.FHeight, 2.5);
  EXPECT_EQ(text.FRotation, 0.25);
  EXPECT_EQ(text.FScaleFactor, 0.8);
  EXPECT_EQ(text.FNorm, (TDoubleArrayPoint{0, 1, 0}));
}

TEST(DumpReaderTest, LightweightPolylineSegments) {
  struct Case {
    const char* vertices;
    std::vector<std::string> kinds;
  };
  const Case cases[] = {
      {"0,0,0\n", {}},
      {"0,0,0\n3,4,0\n10,0,0\n", {"AcDbLine", "AcDbLine"}},
      {"0,0,1,5,0,3.1,0.1,3.0,5\n10,0,0\n", {"AcDbArc"}},
  };
  for (const auto& c : cases) {
    Reader r;
    r.Read(std::string("0\nLWPOLYLINE,P,0,0,1\n") + c.vertices + "POINT,0,1,1,1\nend of\n");
    const auto& poly = r.Entity<TCachePolyLine>(r.Model(), 0);
    std::vector<std::string> kinds;
    for (const auto& s : poly.FEntityList) kinds.push_back(s->ClassName());
    EXPECT_EQ(kinds, c.kinds) << c.vertices;
    EXPECT_EQ(r.Model().EntityList().size(), 2u) << "the line after the last vertex is the next entity";
    for (const auto& s : poly.FEntityList) EXPECT_EQ(s->Layer(), "P");
  }

  Reader r;
  r.Read("0\nLWPOLYLINE,P,0,0,1\n0,0,0\n3,4,0\n5,0,2,7,8,0.5,1.5,1,9\n6,6,0\n");
  const auto& poly = r.Entity<TCachePolyLine>(r.Model(), 0);
  ASSERT_EQ(poly.FEntityList.size(), 3u);
  const auto& first = dynamic_cast<const TCacheLine&>(*poly.FEntityList[0]);
  EXPECT_EQ(first.FEndPoint, (TDoubleArrayPoint{3, 0, -4}));
  EXPECT_DOUBLE_EQ(first.FLength, 5.0);
  const auto& arc = dynamic_cast<const TCacheArc&>(*poly.FEntityList[2]);
  EXPECT_EQ(arc.FCenter, (TDoubleArrayPoint{7, 0, -8}));
  EXPECT_EQ(arc.FNormal, (TDoubleArrayPoint{0, 1, -0.0}));
  EXPECT_EQ(arc.FRadius, 9);
  EXPECT_EQ(arc.FStartAngle, 0.5);
  EXPECT_EQ(arc.FEndAngle, 1.5);
  EXPECT_EQ(arc.FTotalAngle, 1);
}

TEST(DumpReaderTest, PolylineFlags) {
  Reader r;
  r.Read(
      "0\n"
      "POLYLINE,P3,1,0,0,1\n0,0,0\n1,2,2\n"
      "POLYLINE,PF,64,0,0,1\n0,0,0\n1,0,0\n1,1,0\nFaces:\n0,0,0,1,2,3,0\n0,0,0,-1,2,-3,4\n"
      "POLYLINE,PX,8,0,0,1\n5,5,5\n"
      "end of\n");
  const auto& poly = r.Entity<TCachePolyLine>(r.Model(), 0);
  ASSERT_EQ(poly.FEntityList.size(), 1u);
  EXPECT_DOUBLE_EQ(dynamic_cast<const TCacheLine&>(*poly.FEntityList[0]).FLength, 3.0);

  const auto& mesh = r.Entity<TCachePolyFaceMesh>(r.Model(), 1);
  EXPECT_EQ(mesh.FNumberOfVertices, 3);
  EXPECT_EQ(mesh.FNumberOfFaces, 2);
  EXPECT_EQ(mesh.FVertices[2], (TDoubleArrayPoint{1, 0, -1}));
  EXPECT_EQ(mesh.FFaces, (TPolyFaceData{{1, 2, 3, 3}, {1, 2, 3, 4}}));
  EXPECT_EQ(mesh.Layer(), "PF");

  // the unknown flag skips only its header: the vertex line is read as an entity
  EXPECT_EQ(r.Model().EntityList().size(), 2u);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Polyline-Flag 8 unknown!", "Entity unknown 5"}));
}

TEST(DumpReaderTest, FaceLineAtTheEndOfTheFile) {
  Reader r;
  r.Read("0\nPOLYLINE,PF,64,0,0,1\n0,0,0\nFACES\n0,0,0,1,1,1,1");
  EXPECT_EQ(r.Entity<TCachePolyFaceMesh>(r.Model(), 0).FFaces, (TPolyFaceData{{1, 1, 1, 1}}));
}

TEST(DumpReaderTest, LateInsertsAreResolvedAndMissingBlocksFail) {
  Reader r;
  r.Read("0\nINSERT,0,Later,0,0,0,1,1,1,0,0,0,1\nend of\nh,Later\nPOINT,0,1,1,1\nend of\n");
  EXPECT_EQ(r.Entity<TCacheBlockRef>(r.Model(), 0).CacheBlock(), r.handler.FindBlock("Later"));

  Reader bad;
  try {
    bad.Read("0\nINSERT,0,Nowhere,0,0,0,1,1,1,0,0,0,1\nend of\nh,Other\nend of\n");
    FAIL() << "missing block accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Fehler bei Blockzuordnung");
  }
  EXPECT_EQ(bad.handler.BlockList().Count(), 2u);
}

TEST(DumpReaderTest, FirstBlockOfANameWins) {
  Reader r;
  r.Read("0\nINSERT,0,B,0,0,0,1,1,1,0,0,0,1\nend of\nh,B\nPOINT,0,1,1,1\nend of\nh,B\nend of\n");
  EXPECT_EQ(r.handler.FindBlock("B")->EntityList().size(), 1u);
  EXPECT_EQ(r.Entity<TCacheBlockRef>(r.Model(), 0).CacheBlock()->EntityList().size(), 1u);
}

TEST(DumpReaderTest, BadLinesEndTheReadAndKeepWhatWasRead) {
  struct Case {
    const char* body;
    const char* message;
    bool atEnd = false;  // the body ends the file
  };
  const Case cases[] = {
      {"LINE,0,1,2,x,4,5,6,7\n", "'x' ist kein gültiger Gleitkommawert"},
      {"LINE,0,1,2,3\n", "Listenindex überschreitet das Maximum (5)"},
      {"\n", "Listenindex überschreitet das Maximum (0)"},
      {"   \n", "Listenindex überschreitet das Maximum (0)"},
      {"POLYLINE,0,x1,0,0,1\n", "'x1' ist kein gültiger Integerwert"},
      {"LWPOLYLINE,0,0,0,1\n", "Listenindex überschreitet das Maximum (3)", true},
      {"POLYLINE,0,64,0,0,1\n0,0,0\n1,1,1\n", "Listenindex überschreitet das Maximum (5)", true},
      {"POLYLINE,0,64,0,0,1\n0,0,0\nend of\n", "'end of' ist kein gültiger Gleitkommawert"},
      {"POLYLINE,0,64,0,0,1\n0,0,0\nFACES\n1,0,0,1,2\n", "Listenindex überschreitet das Maximum (5)"},
      {"POLYLINE,0,64,0,0,1\n0,0,0\nFACES\n1,0,0,1,2,3,99999999999\n",
       "'99999999999' ist kein gültiger Integerwert"},
  };
  for (const auto& c : cases) {
    Reader r;
    try {
      r.Read(std::string("A,B\nPOINT,0,1,1,1\n") + c.body + (c.atEnd ? "" : "end of\n"));
      ADD_FAILURE() << "accepted: " << c.body;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.body;
    }
    EXPECT_EQ(r.handler.LayerList(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(r.handler.BlockList().Count(), 1u);
    EXPECT_GE(r.Model().EntityList().size(), 1u) << c.body;
  }
}

TEST(DumpReaderTest, ConversionErrorIsTheConvertErrorType) {
  Reader r;
  EXPECT_THROW(r.Read("0\nPOINT,0,1,1,1e999\n"), EConvertError);
  EXPECT_THROW(r.Read("0\nPOINT,0,1,1,nan\n"), EConvertError);
}

TEST(DumpReaderTest, FileEncodingsAndOneLineFiles) {
  namespace fs = std::filesystem;
  const fs::path dir = kelmoria::testing::TempDir();
  struct Case {
    const char* name;
    std::string bytes;
    std::string layer;
  };
  const Case cases[] = {
      {"ansi.txt", "W\xE4nde \x80\r\nPOINT,x,1,1,1\r\n", "Wände €"},
      {"utf8.txt", "\xEF\xBB\xBFW\xC3\xA4nde\rPOINT,x,1,1,1\r", "Wände"},
      {"utf16.txt", Utf16Le(u"W\u00e4n\nPOINT,x,1,1,1"), "Wän"},
  };
  for (const auto& c : cases) {
    kelmoria::testing::WriteFile(dir / c.name, c.bytes);
    TCacheHandler h;
    h.ReadBlocklistFromFile((dir / c.name).string());
    EXPECT_EQ(h.LayerList(), std::vector<std::string>{c.layer}) << c.name;
    ASSERT_EQ(h.BlockList().Count(), 1u) << c.name;
    EXPECT_EQ(h.BlockList()[0].EntityList().size(), 1u) << c.name;
  }

  TCacheHandler h;
  kelmoria::testing::WriteFile(dir / "two.txt", "A\nPOINT,0,1,1,1\n");
  h.ReadBlocklistFromFile((dir / "two.txt").string());
  kelmoria::testing::WriteFile(dir / "one.txt", "B\n");
  h.ReadBlocklistFromFile((dir / "one.txt").string());
  EXPECT_EQ(h.BlockList().Count(), 0u);
  EXPECT_EQ(h.LayerList(), std::vector<std::string>{"A"});
  EXPECT_THROW(h.ReadBlocklistFromFile((dir / "missing.txt").string()), std::logic_error);
}

TEST(DumpReaderTest, ClearingABlockLeavesNoDanglingReference) {
  Reader r;
  r.Read("0\nINSERT,0,B,0,0,0,1,1,1,0,0,0,1\nend of\nh,B\nPOINT,0,1,1,1\nend of\n");
  r.handler.ClearCacheBlock("B");
  EXPECT_FALSE(r.handler.IsBlockInCache("B"));
  EXPECT_TRUE(r.Entity<TCacheBlockRef>(r.Model(), 0).NeedsBlock());
  r.handler.ClearCache();
  EXPECT_FALSE(r.handler.IsBlockInCache("*Model_Space"));
}

}  // namespace
