/*
 * Feeds small dump texts to TCacheHandler and checks the layers, blocks, entities, messages and
 * exceptions that come out. Most tests go through Reader, which splits text in memory, reads it
 * and then resolves block references. The encoding and piecewise tests write files and call
 * ReadBlocklistFromFile instead. In a dump the first line names the layers, the model follows
 * without a header of its own, and further blocks come after its end line. Expected points are in
 * the scene frame, where a file point (x, y, z) is stored as (x, z, -y).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;
using kelmoria::EConvertError;

// Handler plus the messages it reported, in order. The event callback holds this Reader's address,
// so a Reader must stay where it was constructed; a copy would go on reporting into the original.
struct Reader {
  TCacheHandler handler;
  std::vector<std::string> messages;
  Reader() {
    handler.ErrorProtocolEvent = [this](const std::string& m) { messages.push_back(m); };
  }
  // Inserts may name blocks that stand further down, so references are resolved only after the
  // last line. If ReadLisp throws, the resolving step is skipped and the handler keeps what it had
  // read up to then.
  void Read(const std::string& text) {
    handler.ReadLisp(TCacheHandler::SplitLines(text));
    handler.GetMissingBlocks();
  }
  // Valid only after a read that created the model block, since the lookup result is dereferenced
  // unchecked.
  const TCacheBlock& Model() const { return *handler.FindBlock("*Model_Space"); }
  // A wrong index throws std::out_of_range and a wrong entity type std::bad_cast, so a mismatch
  // fails the test instead of reading a foreign object.
  template <class T>
  const T& Entity(const TCacheBlock& b, std::size_t i) const {
    return dynamic_cast<const T&>(*b.EntityList().at(i));
  }
};

// Writes the byte order mark FF FE and then each code unit with its low byte first: U+00E4 becomes
// E4 00.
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
  // Empty fields in the middle are kept, but one after the last comma is dropped. Blanks are
  // dropped before a field and kept behind it, hence "0 " in the last row.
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

// The reader's splitter looks at eight bytes at a time; wherever a comma,
// quote, line end or blank falls in a word, it must cut as the general
// ExtractStringsQuoted does.
TEST(DumpReaderTest, FieldSplittingAgreesWithTheGeneralSplitter) {
  const char specials[] = {',', '"', '\'', '\r', '\n', ' ', '\xE4', '5'};
  std::vector<std::string> lines = {"",           ",",        ",,",        "\"a,b",         "'a,b'x,y", "  ,  ",
                                    "1,\"",       "x,'",      "   ",       " 1, 2 ,  , 3 ,", "1,,,",     ",,x",
                                    "12345678,9", "1234567,,", "LINE,  ,"};
  // The special character moves through positions 0 to 18 of the 21-character run, which is more
  // than two eight-byte words. Each line is tried bare and behind "LINE,", which shifts everything
  // by five bytes, and the third form puts a quote in the middle of a field.
  for (char c : specials)
    for (std::size_t at = 0; at < 19; ++at) {
      std::string run = "-1234567.890123456789";
      run[at] = c;
      lines.push_back("LINE," + run + ",1");
      lines.push_back(run);
      lines.push_back(run + "\"" + run + "\"," + run);
    }
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    TFields general;
    SplitFields(line, general);
    TFieldViews fast;
    SplitFields(line, fast);
    EXPECT_EQ(std::vector<std::string>(fast.begin(), fast.end()), general);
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
  // Blocks are listed in the order their definitions begin. Inner opens inside the model and its
  // end line closes only Inner, so the CIRCLE after it belongs to the model again. End lines are
  // matched without regard to case, and behind the model the word before the comma does not
  // matter: "header" here, "h" in other tests.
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
  // Without an end line the reader never leaves the model, so "header,NotABlock" is taken for an
  // entity of unknown type. That gives a message, not an exception, and no block.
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
  // File point (1, 2, 3) becomes (1, 3, -2): z moves to second place and y goes last with its sign
  // changed.
  EXPECT_EQ(line.FStartPoint, (TDoubleArrayPoint{1, 3, -2}));
  EXPECT_EQ(line.FEndPoint, (TDoubleArrayPoint{4, 6, -5}));
  // The length is the file's own last field. The distance between the two points would be about
  // 5.2, so 7.5 shows that nothing is recomputed.
  EXPECT_EQ(line.FLength, 7.5);

  const auto& ref = r.Entity<TCacheBlockRef>(r.Model(), 1);
  EXPECT_EQ(ref.FPosition, (TDoubleArrayPoint{10, 30, -20}));
  // Scale factors swap their last two values like a point, 2,3,4 to 2,4,3, but a negated factor
  // would mirror the block.
  EXPECT_EQ(ref.FScale, (TDoubleArrayPoint{2, 4, 3}));  // no sign change
  EXPECT_EQ(ref.FNorm, (TDoubleArrayPoint{0, 1, -0.0}));
  EXPECT_EQ(ref.FRotation, 0.5);
  // B is defined after the insert that uses it, so this pointer can only be filled once the
  // reading is over.
  EXPECT_EQ(ref.CacheBlock(), r.handler.FindBlock("B"));

  const auto& text = r.Entity<TCacheText>(r.Model(), 2);
  // Inside quotes a comma does not split the field, and a doubled quote stands for one quote
  // character.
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
  // N vertices give N-1 segments, so a single vertex gives none. The third field of a vertex
  // decides the segment that starts there: 0 makes a line, while 1, and 2 further down, make an
  // arc whose data follow on the same line.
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
    // A lightweight polyline has no end marker. Its vertex list stops at the first line that is
    // not a vertex, and that line must not be swallowed: polyline plus POINT make two entities.
    EXPECT_EQ(r.Model().EntityList().size(), 2u) << "the line after the last vertex is the next entity";
    for (const auto& s : poly.FEntityList) EXPECT_EQ(s->Layer(), "P");
  }

  Reader r;
  // Four vertices up to the end of the text: a line from (0,0) to (3,4), a line to (5,0), then an
  // arc to (6,6) described by the third vertex line.
  r.Read("0\nLWPOLYLINE,P,0,0,1\n0,0,0\n3,4,0\n5,0,2,7,8,0.5,1.5,1,9\n6,6,0\n");
  const auto& poly = r.Entity<TCachePolyLine>(r.Model(), 0);
  ASSERT_EQ(poly.FEntityList.size(), 3u);
  const auto& first = dynamic_cast<const TCacheLine&>(*poly.FEntityList[0]);
  EXPECT_EQ(first.FEndPoint, (TDoubleArrayPoint{3, 0, -4}));
  // Vertex lines carry no length, so this one is computed: from (0,0) to (3,4) is 5.
  EXPECT_DOUBLE_EQ(first.FLength, 5.0);
  const auto& arc = dynamic_cast<const TCacheArc&>(*poly.FEntityList[2]);
  // After the arc flag 2 the vertex line gives centre 7,8, start angle 0.5, end angle 1.5, total
  // angle 1 and radius 9. The centre has no z, which becomes 0 in second place.
  EXPECT_EQ(arc.FCenter, (TDoubleArrayPoint{7, 0, -8}));
  EXPECT_EQ(arc.FNormal, (TDoubleArrayPoint{0, 1, -0.0}));
  EXPECT_EQ(arc.FRadius, 9);
  EXPECT_EQ(arc.FStartAngle, 0.5);
  EXPECT_EQ(arc.FEndAngle, 1.5);
  EXPECT_EQ(arc.FTotalAngle, 1);
}

TEST(DumpReaderTest, PolylineFlags) {
  Reader r;
  // The field after the layer is the flag: 1 reads a plain polyline, 64 a face mesh, and 8 is not
  // known to the reader.
  r.Read(
      "0\n"
      "POLYLINE,P3,1,0,0,1\n0,0,0\n1,2,2\n"
      "POLYLINE,PF,64,0,0,1\n0,0,0\n1,0,0\n1,1,0\nFaces:\n0,0,0,1,2,3,0\n0,0,0,-1,2,-3,4\n"
      "POLYLINE,PX,8,0,0,1\n5,5,5\n"
      "end of\n");
  const auto& poly = r.Entity<TCachePolyLine>(r.Model(), 0);
  ASSERT_EQ(poly.FEntityList.size(), 1u);
  // From (0,0,0) to (1,2,2) is the root of 1+4+4, which is 3; z counts here, unlike in the
  // lightweight form.
  EXPECT_DOUBLE_EQ(dynamic_cast<const TCacheLine&>(*poly.FEntityList[0]).FLength, 3.0);

  const auto& mesh = r.Entity<TCachePolyFaceMesh>(r.Model(), 1);
  EXPECT_EQ(mesh.FNumberOfVertices, 3);
  EXPECT_EQ(mesh.FNumberOfFaces, 2);
  EXPECT_EQ(mesh.FVertices[2], (TDoubleArrayPoint{1, 0, -1}));
  // The corner numbers start at the fourth field. A fourth corner of 0 marks a triangle and is
  // replaced by the third, so 1,2,3,0 becomes 1,2,3,3. Signs are dropped, so -1,2,-3,4 becomes
  // 1,2,3,4. Numbers count from 1.
  EXPECT_EQ(mesh.FFaces, (TPolyFaceData{{1, 2, 3, 3}, {1, 2, 3, 4}}));
  EXPECT_EQ(mesh.Layer(), "PF");

  // the unknown flag skips only its header: the vertex line is read as an entity
  EXPECT_EQ(r.Model().EntityList().size(), 2u);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Polyline-Flag 8 unknown!", "Entity unknown 5"}));
}

TEST(DumpReaderTest, FaceLineAtTheEndOfTheFile) {
  Reader r;
  // The last face line has neither a line end nor an end-of-block line behind it and must still be
  // taken.
  r.Read("0\nPOLYLINE,PF,64,0,0,1\n0,0,0\nFACES\n0,0,0,1,1,1,1");
  EXPECT_EQ(r.Entity<TCachePolyFaceMesh>(r.Model(), 0).FFaces, (TPolyFaceData{{1, 1, 1, 1}}));
}

TEST(DumpReaderTest, LateInsertsAreResolvedAndMissingBlocksFail) {
  Reader r;
  r.Read("0\nINSERT,0,Later,0,0,0,1,1,1,0,0,0,1\nend of\nh,Later\nPOINT,0,1,1,1\nend of\n");
  EXPECT_EQ(r.Entity<TCacheBlockRef>(r.Model(), 0).CacheBlock(), r.handler.FindBlock("Later"));

  Reader bad;
  try {
    // The name is looked up only after all lines are read, so the failure comes late and both
    // blocks, the model and Other, stay in the list.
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
  // The second B is empty, so a size of 1 proves that the first definition was kept. The insert
  // must point to that same one.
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
    // The POINT before the bad line must survive. Whether a half-read entity is stored as well is
    // left open, hence "at least".
    EXPECT_GE(r.Model().EntityList().size(), 1u) << c.body;
  }
}

TEST(DumpReaderTest, ConversionErrorIsTheConvertErrorType) {
  Reader r;
  // Too large for a double, and then a word that C number parsers accept; both must be refused
  // like any other malformed number.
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
  // Each row pairs an encoding with a line end: Windows-1252 with CRLF, UTF-8 with a mark and lone
  // CR, UTF-16 with LF and no final line end. Names come out as UTF-8, so the single bytes E4 and
  // 80 turn into ä and €.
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
  // A file with a single line empties the block list but is not read as a dump, so the layers of
  // the previous file stay and "B" is not taken over.
  EXPECT_EQ(h.BlockList().Count(), 0u);
  EXPECT_EQ(h.LayerList(), std::vector<std::string>{"A"});
  EXPECT_THROW(h.ReadBlocklistFromFile((dir / "missing.txt").string()), std::logic_error);
}

// Everything a read leaves: layers, blocks with their texts, messages and
// the failure that ended it.
std::string Outcome(const std::function<void(TCacheHandler&)>& read) {
  TCacheHandler h;
  std::string out;
  // Messages go into the same text as everything else, so their number and order are compared too.
  h.ErrorProtocolEvent = [&](const std::string& m) { out += "message " + m + "\n"; };
  try {
    read(h);
  } catch (const std::exception& e) {
    out += std::string("failed ") + e.what() + "\n";
  }
  // Runs after a failure as well, so two reads are equal only if they also kept the same partial
  // result.
  for (const auto& l : h.LayerList()) out += "layer " + l + "\n";
  for (std::size_t i = 0; i < h.BlockList().Count(); ++i) {
    const std::string& name = h.BlockList()[i].BlockName();
    out += "block " + name + "\n" + h.GetInfoBlock(name) + h.GetGEOBlock(name) + h.GetEGMSBlock(name);
  }
  return out;
}

// The file is read in pieces; whatever falls on the border of two pieces
// must come out as from the whole text split into lines at once.
TEST(DumpReaderTest, FileReadInPiecesEqualsTheWholeText) {
  namespace fs = std::filesystem;
  const std::size_t piece = TCacheHandler::kFilePiece;
  // Lines up to the given size, so that the next byte written lands there.
  const auto fillTo = [](std::string& s, std::size_t size, const char* end) {
    int i = 0;
    while (s.size() + 40 < size) s += "POINT,0," + std::to_string(++i) + ",2,3" + end;
    // The loop leaves at most 40 bytes, and this last line uses them up exactly by padding its z
    // value. With 30 left and a CRLF end, 12 go to the prefix and 2 to the end, leaving 16 digits.
    // The text passed in must be well below the wanted size, or the count would wrap around.
    s += "POINT,0,1,2,";
    s += std::string(size - s.size() - std::strlen(end), '4');
    s += end;
  };
  const std::string poly = "LWPOLYLINE,Walls,0,0,1\n1,2,0\n3,4,1,5,6,0.1,0.2,0.3,7\n8,9,0\n";
  std::string crlfOnBorder = "0,Walls,T\r\n";
  fillTo(crlfOnBorder, piece + 1, "\r\n");  // the CR ends the first piece, the LF opens the next
  crlfOnBorder += "LINE,Walls,1,2,3,4,5,6,7\r\n" + poly + "end of\r\nBLOCK,B\r\nCIRCLE,T,1,2,3,4,0,0,1\r\nend of\r\n";
  std::string crAtTheEnd = "0,Walls\r";
  fillTo(crAtTheEnd, piece, "\r");
  std::string polylineOnBorder = "0,Walls\n";
  // The polyline header is 23 bytes long, so the border cuts it after "LWPOLYLINE,Walls,0,0" and
  // the vertices arrive with the next piece.
  fillTo(polylineOnBorder, piece - 20, "\n");
  polylineOnBorder += poly + poly + "POLYLINE,0,64,0,0,1\n1,2,3\n4,5,6\n7,8,9\nFACES\n0,0,0,1,2,-3,0\n";
  std::string highBytesLater = "0,Walls\n";
  // There is no mark at the start, and the first bytes above 7F appear only in the third piece,
  // after two pieces of plain ASCII have been read.
  fillTo(highBytesLater, 2 * piece + 7, "\n");
  highBytesLater += "TEXT,W\xE4nde,1,2,3,\"Stuhl \x80, \"\"drehbar\"\"\",2.5,0,1,0,0,1\nend of\n";
  // The literal is split because a hex escape takes every hex digit that follows; "\xBF0" would be
  // one oversized character.
  std::string utf8Mark = "\xEF\xBB\xBF" "0,W\xC3\xA4nde\n";
  fillTo(utf8Mark, piece + 3, "\n");
  utf8Mark += "TEXT,W\xC3\xA4nde,1,2,3,\"\xE2\x82\xAC\",1,0,1,0,0,1";
  // The quoted text covers at least two whole pieces without a line end, so an unfinished line has
  // to be carried on more than once.
  const std::string longLine = "0,Walls\nTEXT,0,1,2,3,\"" + std::string(3 * piece, 'x') + "\",1,0,1,0,0,1\nPOINT,0,1,2,3";
  std::string failsLater = "0,Walls\n";
  // The bad number lies in the second piece: entities of the first must be kept, and the good
  // POINT behind it must not be read.
  fillTo(failsLater, piece + 100, "\n");
  failsLater += "POINT,0,1,zwei,3\nPOINT,0,1,2,3\n";
  std::string emptyLineLater = "0\n";
  fillTo(emptyLineLater, piece + 5, "\n");
  emptyLineLater += "\nPOINT,0,1,2,3\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"crlf-on-border", crlfOnBorder},
      {"cr-at-the-end", crAtTheEnd},
      {"polyline-on-border", polylineOnBorder},
      {"high-bytes-later", highBytesLater},
      {"utf8-mark", utf8Mark},
      {"long-line", longLine},
      {"fails-later", failsLater},
      {"empty-line-later", emptyLineLater},
      {"nul-in-a-line", std::string("0,A\nPOINT,0,1,2,3\0,x\nINSERT,0,Z,0,0,0,1,1,1,0,0,0,1\n", 45)},
      {"mixed-ends", "0,A\rPOINT,0,1,2,3\n\rLINE,0,1,2,3,4,5,6,7\r\n"},
      {"one-line", "0,A\r\n"},
      {"empty", ""},
  };
  const fs::path dir = kelmoria::testing::TempDir();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / (std::string(c.name) + ".txt")).string();
    kelmoria::testing::WriteFile(path, c.bytes);
    const std::string whole = Outcome([&](TCacheHandler& h) {
      const TDumpLines lines = TCacheHandler::LoadLines(path);
      // Mirrors the rule of ReadBlocklistFromFile that a file of one line or none is not read,
      // which the "one-line" and "empty" cases rely on.
      if (lines.size() > 1) {
        h.ReadLisp(lines);
        h.GetMissingBlocks();
      }
    });
    const std::string inPieces = Outcome([&](TCacheHandler& h) { h.ReadBlocklistFromFile(path); });
    // the texts are long: show where they part rather than all of them
    const auto diff = std::mismatch(inPieces.begin(), inPieces.end(), whole.begin(), whole.end());
    // The offset is never beyond the end of either text, so both excerpts below start at a valid
    // position. A difference at 200 shows characters 120 to 279.
    const auto at = static_cast<std::size_t>(diff.first - inPieces.begin());
    EXPECT_TRUE(inPieces == whole) << "first difference at " << at << ": \""
                                   << inPieces.substr(at > 80 ? at - 80 : 0, 160) << "\" against \""
                                   << whole.substr(at > 80 ? at - 80 : 0, 160) << "\"";
  }
}

TEST(DumpReaderTest, ClearingABlockLeavesNoDanglingReference) {
  Reader r;
  r.Read("0\nINSERT,0,B,0,0,0,1,1,1,0,0,0,1\nend of\nh,B\nPOINT,0,1,1,1\nend of\n");
  r.handler.ClearCacheBlock("B");
  EXPECT_FALSE(r.handler.IsBlockInCache("B"));
  // The insert in the model pointed to B. Clearing B must reset that reference to unresolved, or
  // it would keep the address of a removed block.
  EXPECT_TRUE(r.Entity<TCacheBlockRef>(r.Model(), 0).NeedsBlock());
  r.handler.ClearCache();
  EXPECT_FALSE(r.handler.IsBlockInCache("*Model_Space"));
}

}  // namespace
