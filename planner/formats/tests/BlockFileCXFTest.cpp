/*
 * Tests the expansion of CXF block streams and the block-pool routines that assemble such streams.
 * Streams and pool files are built from lists of lines by helpers, run through the routines, and
 * the text, block names or messages are compared with what is written out here; a second, plainer
 * implementation of the version stamping serves as a reference for random texts. Some tests change
 * state shared by the process: the log folder variable, the working directory, CXFExpandLimit and
 * the DXFWarning slot. They reset it themselves, so a new test has to do the same.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <filesystem>
#include <fstream>

#include "BlockFileCXF.h"
#include "CXFTestFiles.h"
#include "DXF_TextHelpers.h"
#include "PlannerFormatsSlots.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

using namespace cxftest;

std::vector<std::string> SplitCRLF(const std::string& s) {
  std::vector<std::string> out;
  // An empty line stays in the list as an empty string, which the case with an empty version
  // relies on.
  for (std::size_t p = 0; p < s.size();) {
    const std::size_t e = s.find("\r\n", p);
    out.push_back(s.substr(p, e - p));
    p = e + 2;
  }
  return out;
}

std::string Expanded(const std::string& stream) {
  TMemoryStream m(stream);
  std::string error;
  // EXPECT rather than ASSERT, since the fatal form needs a function returning void.
  // ExpandCXFBlocks works in place, so m then holds the expanded text.
  EXPECT_TRUE(ExpandCXFBlocks(&m, &error)) << error;
  return m.DataString();
}

std::vector<std::string> Stamp(const std::string& version) {
  return {"1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", version, "1002", "}"};
}

TEST(CXFExpand, EachBlockCarriesTheVersionOfItsRecord) {
  // Lines alternate between code and value, so "10", "0", "0", "ENDBLK" is the pair 10/0 followed
  // by 0/ENDBLK.
  const std::string oldVersion = Lines({"0", "BLOCK", "2", "A", "1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000",
                                        "alt", "1002", "}", "10", "0", "0", "ENDBLK"});
  const std::string withInsert = Lines({"0", "BLOCK", "2", "B", "10", "0", "0", "INSERT", "2", "A", "10", "1", "0", "ENDBLK"});
  struct {
    const char* why;
    std::string body;
    std::string version;
    std::vector<std::string> lines;  // the expanded block
  } cases[] = {
      {"an old VERSION group goes, the new follows the name", oldVersion, "V2",
       [] {
         std::vector<std::string> l = {"0", "BLOCK", "2", "A"};
         for (auto& s : Stamp("V2")) l.push_back(s);
         for (const char* s : {"10", "0", "0", "ENDBLK"}) l.push_back(s);
         return l;
       }()},
      {"an insert's name gets one too", withInsert, "1.0",
       [] {
         std::vector<std::string> l = {"0", "BLOCK", "2", "B"};
         for (auto& s : Stamp("1.0")) l.push_back(s);
         for (const char* s : {"10", "0", "0", "INSERT", "2", "A"}) l.push_back(s);
         for (auto& s : Stamp("1.0")) l.push_back(s);
         for (const char* s : {"10", "1", "0", "ENDBLK"}) l.push_back(s);
         return l;
       }()},
      {"an empty version is an empty line", Lines({"0", "BLOCK", "2", "C", "0", "ENDBLK"}), "",
       [] {
         std::vector<std::string> l = {"0", "BLOCK", "2", "C"};
         for (auto& s : Stamp("")) l.push_back(s);
         for (const char* s : {"0", "ENDBLK"}) l.push_back(s);
         return l;
       }()},
      {"sixteen characters stay whole", Lines({"0", "BLOCK", "2", "D", "0", "ENDBLK"}), "0123456789abcdef",
       [] {
         std::vector<std::string> l = {"0", "BLOCK", "2", "D"};
         for (auto& s : Stamp("0123456789abcdef")) l.push_back(s);
         for (const char* s : {"0", "ENDBLK"}) l.push_back(s);
         return l;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The record is named X while the body names its own block; X is absent from the expected
    // text, so the record contributes its version alone.
    auto lines = SplitCRLF(Expanded(Stream({{"X", c.version, c.body, {}}})));
    std::vector<std::string> expected = {"0", "SECTION", "2", "BLOCKS"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {"0", "ENDSEC"});
    EXPECT_EQ(lines, expected);
  }
}

TEST(CXFExpand, BodiesAreFoundByTheirOffsets) {
  // Records point backwards and leave a gap; the output follows the index.
  const std::string a = Packed(Lines({"0", "BLOCK", "2", "A", "0", "ENDBLK"}));
  const std::string b = Packed(Lines({"0", "BLOCK", "2", "B", "0", "ENDBLK"}));
  std::string s = Header();
  Int32(s, 2);
  // The bodies start at 269: 129 bytes of header and 4 of block count make 133, followed by two
  // index records of 68 bytes.
  const std::int32_t base = 133 + 2 * 68;
  // A comes first in the index, but its body lies behind B's and the 7 bytes of "gapgap!", hence
  // base + 7 + b.size().
  for (auto [name, off, size] : {std::tuple{"A", base + 7 + static_cast<std::int32_t>(b.size()), a.size()},
                                  std::tuple{"B", base, b.size()}}) {
    Short(s, name, 40);
    Short(s, "1", 16);
    // Two filler bytes bring the record to its length: 41 for the name with its length byte, 17
    // for the version, 2 here and 4 each for offset and size make 68.
    s.append(2, '\0');
    Int32(s, off);
    Int32(s, static_cast<std::int32_t>(size));
  }
  s += b + "gapgap!" + a;
  const std::string text = Expanded(s);
  EXPECT_LT(text.find("\r\nA\r\n"), text.find("\r\nB\r\n"));
}

TEST(CXFExpand, AStreamWithoutBlocksIsAnEmptySection) {
  EXPECT_EQ(Expanded(Stream({})), Lines({"0", "SECTION", "2", "BLOCKS", "0", "ENDSEC"}));
}

TEST(CXFExpand, BadStreamsAreRefusedAndLeftAlone) {
  const std::string good = Stream({{"A", "1", Lines({"0", "BLOCK", "2", "A", "0", "ENDBLK"}), {}}});
  std::string wrongLength = good;
  wrongLength[0] = 31;
  std::string zeroSize = good;
  // Each index record holds its body size at byte 64, so the first one's stands at 197.
  zeroSize.replace(133 + 64, 4, std::string(4, '\0'));
  std::string negativeCount = good;
  negativeCount.replace(129, 4, std::string(4, '\xff'));
  std::string brokenBody = good;
  brokenBody[brokenBody.size() - 10] ^= 0x55;
  std::string arbitraryTail = good;  // bytes 33 to 128 of the header do not count
  arbitraryTail.replace(40, 20, std::string(20, 'x'));
  // The cuts are placed by the layout: 100 falls in the 129-byte header, 150 in the first index
  // record, which covers bytes 133 to 200.
  struct {
    const char* why;
    std::string stream;
    bool expands;
  } cases[] = {
      {"header of another version", Stream({}, Header(CXFHeaderUPF)), false},
      {"length byte other than 32", wrongLength, false},
      {"cut in the header", good.substr(0, 100), false},
      {"cut in the index", good.substr(0, 150), false},
      {"cut in the body", good.substr(0, good.size() - 5), false},
      {"body size 0", zeroSize, false},
      {"negative block count", negativeCount, false},
      {"damaged bzip2 data", brokenBody, false},
      {"arbitrary header tail", arbitraryTail, true},
  };
  // Refused streams are written to the log folder, so it is pointed at the test's temporary folder
  // first.
  const auto logs = kelmoria::testing::TempDir() / "cxf-logs";
  setenv("KELMORIA_LOG_DIR", logs.c_str(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TMemoryStream m(c.stream);
    EXPECT_EQ(ExpandCXFBlocks(&m), c.expands);
    if (!c.expands) {
      EXPECT_EQ(m.DataString(), c.stream);
    }
  }
  EXPECT_FALSE(ExpandCXFBlocks(nullptr));
  unsetenv("KELMORIA_LOG_DIR");
}

TEST(CXFExpand, ARejectedStreamIsKeptInTheLogFolderOnly) {
  const auto logs = kelmoria::testing::TempDir() / "cxf-diag";
  const auto work = kelmoria::testing::TempDir() / "cxf-work";
  std::filesystem::create_directories(work);
  const auto cwd = std::filesystem::current_path();
  // Working from a folder of its own lets the test see whether a rejected stream leaves a
  // FehlerStream.txt in the current directory.
  std::filesystem::current_path(work);
  setenv("KELMORIA_LOG_DIR", logs.c_str(), 1);
  const std::string bad = Stream({}, Header(CXFHeaderUPF));
  TMemoryStream m(bad);
  std::string reason;
  EXPECT_FALSE(ExpandCXFBlocks(&m, &reason));
  unsetenv("KELMORIA_LOG_DIR");
  std::filesystem::current_path(cwd);
  EXPECT_EQ(reason, "Falsche CXF-Version");
  EXPECT_FALSE(std::filesystem::exists(work / "FehlerStream.txt"));
  std::ifstream kept(logs / "FehlerStream.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bad);
}

TEST(CXFExpand, AnExpansionBeyondTheLimitIsRefused) {
  const std::size_t old = CXFExpandLimit;
  CXFExpandLimit = 1000;
  // The 5000 equal characters pack into few bytes, so the limit has to act on the expanded size.
  TMemoryStream m(Stream({{"A", "1", Lines({"0", "BLOCK", "2", "A", "999", std::string(5000, 'x'), "0", "ENDBLK"}), {}}}));
  std::string reason;
  EXPECT_FALSE(ExpandCXFBlocks(&m, &reason));
  CXFExpandLimit = old;
  EXPECT_EQ(reason, "Die Blockdaten sind entpackt zu groß.");
}

TEST(CXFExpand, ACodeLineThatIsNoNumberFailsTheExpansion) {
  TMemoryStream m(Stream({{"A", "1", Lines({"0", "BLOCK", "x", "A", "0", "ENDBLK"}), {}}}));
  EXPECT_FALSE(ExpandCXFBlocks(&m));
}

// The stamping as written down: a list of lines edited in place.
std::string StampedAsWritten(const std::string& version, const std::string& text) {
  // Reference for InjectBlockVersion. It edits a whole list of lines in the plainest way, and the
  // random test compares the two, so a change to the stamping rules has to be made in both.
  std::vector<std::string> l;
  for (std::size_t p = 0; p < text.size();) {
    const std::size_t e = text.find_first_of("\r\n", p);
    if (e == std::string::npos) {
      l.push_back(text.substr(p));
      break;
    }
    l.push_back(text.substr(p, e - p));
    p = e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1);
  }
  const auto w = [&](std::size_t k) { return DXFStrLCopy(l[k], 1); };
  // i stands on a code line and i + 1 on its value, so steps are even. Lists of three lines or
  // fewer are left unstamped.
  for (std::size_t i = 0; i < l.size() && l.size() > 3;) {
    const std::string code = w(i);
    const int c = DXFStrToIntDef(code);
    // A result of -2 is taken as the sign of text that is no number, so a code written "-2" has to
    // be told apart by its text.
    if (c == -2 && code != "-2") throw std::runtime_error("code");
    const std::string value = i + 1 < l.size() ? w(i + 1) : "";
    // BLOCK counts under code 0 alone, INSERT under every code; the piece "8", "INSERT" in the
    // random test covers the difference.
    if (!((c == 0 && value == "BLOCK") || value == "INSERT")) {
      i += 2;
      continue;
    }
    static const char* group[6] = {"1001", "Kelmoria", "1002", "{", "1000", "VERSION"};
    // Removes the first old group behind the entity, even when it belongs to a later one, because
    // the search runs to the end of the text. k + 9 must exist, as the group is ten lines long.
    for (std::size_t k = i + 2; k + 9 < l.size(); k += 2)
      if (std::equal(group, group + 6, l.begin() + static_cast<std::ptrdiff_t>(k), [](const char* g, const std::string& x) {
            return DXFStrLCopy(x, 1) == g;
          })) {
        l.erase(l.begin() + static_cast<std::ptrdiff_t>(k), l.begin() + static_cast<std::ptrdiff_t>(k + 10));
        break;
      }
    std::size_t j = i + 2;
    while (j < l.size() && w(j) != "2") j += 2;
    // Without a name line behind it the entity gets no stamp, though an old group may have been
    // removed by then.
    if (j >= l.size()) {
      i += 2;
      continue;
    }
    const std::vector<std::string> added = {"1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", version, "1002", "}"};
    l.insert(l.begin() + static_cast<std::ptrdiff_t>(std::min(j + 2, l.size())), added.begin(), added.end());
    // The stamp fills j + 2 to j + 11. Going on at j + 14 also passes over the pair at j + 12, so
    // an INSERT directly behind the name gets no stamp of its own.
    i = j + 14;
  }
  std::string out;
  for (const auto& x : l) out += x + "\r\n";
  return out;
}

TEST(CXFExpand, StampingAsWrittenDownOnRandomTexts) {
  const std::vector<std::string> pieces[] = {
      {"0", "BLOCK"}, {"0", "INSERT"}, {"8", "INSERT"}, {"2", "NAME"}, {"  2", "N2 x"}, {"10", "1.5"}, {"0", "LINE"},
      {"1001", "Kelmoria", "1002", "{", "1000", "VERSION", "1000", "alt", "1002", "}"}, {"0", "ENDBLK"}, {"70", "0"}};
  const char* ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::mt19937 g(3);
  for (int t = 0; t < 3000; ++t) {
    std::string text;
    const int count = static_cast<int>(g() % 30);
    const bool mixed = g() % 3 == 0;
    for (int k = 0; k < count; ++k)
      for (const auto& line : pieces[g() % std::size(pieces)]) text += line + (mixed ? ends[g() % 5] : "\r\n");
    if (g() % 5 == 0 && !text.empty()) text.pop_back();  // no end after the last line
    const std::string version = t % 7 ? "2.1" : "";
    std::string want;
    bool raises = false;
    try {
      want = StampedAsWritten(version, text);
    } catch (const std::exception&) {
      raises = true;
    }
    TMemoryStream s(text);
    SCOPED_TRACE(text);
    if (raises) {
      // Where the reference raises, the stamping must raise too; what it leaves in the stream is
      // not compared.
      EXPECT_THROW(InjectBlockVersion(version, s), std::exception);
      continue;
    }
    InjectBlockVersion(version, s);
    ASSERT_EQ(s.DataString(), want);
  }
}

TEST(CXFLine, LongLinesAreRefused) {
  TMemoryStream m;
  WriteCXFLine(m, "abc");
  EXPECT_EQ(m.DataString(), "abc\r\n");
  EXPECT_THROW(WriteCXFLine(m, std::string(4999999, 'x')), ECXFError);
  // The length is refused before anything is written, so the earlier line stands alone.
  EXPECT_EQ(m.DataString(), "abc\r\n");
}

// ---- pool files

struct PoolFixture : ::testing::Test {
  std::string path = (kelmoria::testing::TempDir() / "pool.cxf").string();
  std::vector<std::string> warnings;
  void SetUp() override {
    // The slot captures this fixture, so TearDown has to clear it before the object goes away.
    PlannerFormatsSlots().DXFWarning = [this](const std::string& t, const std::string&) { warnings.push_back(t); };
  }
  void TearDown() override { PlannerFormatsSlots().DXFWarning = nullptr; }
  void Write(const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }
  static std::string Body(const std::string& name) { return Lines({"0", "BLOCK", "2", name, "0", "ENDBLK"}); }
  std::vector<TBauliste41_o> Ask(std::initializer_list<std::pair<const char*, const char*>> r) {
    std::vector<TBauliste41_o> out;
    for (auto [n, v] : r) out.push_back({path, n, v});
    return out;
  }
  // Block names of the stream, in index order.
  static std::vector<std::string> Names(const TMemoryStream& m) {
    const std::string& s = m.DataString();
    std::vector<std::string> out;
    const int count = static_cast<unsigned char>(s[129]);
    for (int k = 0; k < count; ++k) {
      // Records start at 133 and are 68 bytes apart; the name follows its length byte, so the
      // second record's name begins at 202.
      const std::size_t at = 133 + 68 * static_cast<std::size_t>(k);
      out.push_back(s.substr(at + 1, static_cast<unsigned char>(s[at])));
    }
    return out;
  }
};

TEST_F(PoolFixture, RequestedBlocksComeWithEverythingTheyNeed) {
  // 0 A -> 1 B -> 2 C; 3 D alone; 4 E -> 5 F -> 4 E (cycle); 6 A again.
  Write(PoolFile({{"A", "1", Body("A"), {1}},
                  {"B", "2", Body("B"), {2}},
                  {"C", "3", Body("C"), {}},
                  {"D", "4", Body("D"), {}},
                  {"E", "5", Body("E"), {5}},
                  {"F", "6", Body("F"), {4}},
                  {"G", "7", Body("G"), {}}}));
  // The numbers in braces above are positions in the pool, counted from 0. Expected are the
  // requests first and then their dependencies, each dependency once: A and B requested give A, B,
  // then B for A and C for B. E returns once as a dependency of F, and there the cycle ends.
  struct {
    const char* why;
    std::vector<TBauliste41_o> requests;
    std::vector<std::string> names;
  } cases[] = {
      {"a chain in its order", Ask({{"A", "1"}}), {"A", "B", "C"}},
      {"a request that is also a dependency is written twice", Ask({{"A", "1"}, {"B", "2"}}), {"A", "B", "B", "C"}},
      {"a cycle ends", Ask({{"E", "5"}}), {"E", "F", "E"}},
      {"empty names and versions are no requests", Ask({{"", "1"}, {"D", ""}, {"G", "7"}}), {"G"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    TMemoryStream out;
    ASSERT_TRUE(ReadBlockPoolFile(c.requests, out));
    EXPECT_EQ(Names(out), c.names);
    // The stream expands, its bodies found by the offsets written.
    EXPECT_TRUE(ExpandCXFBlocks(&out));
  }
}

TEST_F(PoolFixture, MissingBlocksAreListedAndPassedOver) {
  Write(PoolFile({{"A", "1", Body("A"), {}}, {"A", "9", Body("A"), {}}}));
  auto requests = Ask({{"A", ""}, {"Fehlt", "3"}});
  EXPECT_TRUE(ReadBlockPoolEntries(requests));
  EXPECT_EQ(requests[0].Version, "9");  // the last record wins
  // An unknown name leaves an empty version, which makes ReadBlockPoolFile pass the request over
  // below; with a version it would raise, as the bad-file test shows.
  EXPECT_EQ(requests[1].Version, "");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Folgende Blöcke konnten nicht gefunden werden: \r\nFehlt\r\n");
  TMemoryStream out;
  ASSERT_TRUE(ReadBlockPoolFile(requests, out));
  EXPECT_EQ(Names(out), (std::vector<std::string>{"A", "A"}));  // both records of the name

  // A record without version is named as well; the file routine passes it over.
  Write(PoolFile({{"A", "1", Body("A"), {}}, {"Leer", "", Body("Leer"), {}}}));
  warnings.clear();
  requests = Ask({{"A", "1"}, {"Leer", "1"}});
  EXPECT_TRUE(ReadBlockPoolEntries(requests));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Folgende Blöcke haben in der Pooldatei " + path + " keine Version: \r\nLeer\r\n");
  ASSERT_TRUE(ReadBlockPoolFile(requests, out));
  EXPECT_EQ(Names(out), (std::vector<std::string>{"A"}));
}

TEST_F(PoolFixture, BadPoolFilesRaise) {
  struct {
    const char* why;
    std::string file;
    std::vector<TBauliste41_o> requests;
    std::string message;
  } cases[] = {
      {"wrong header", PoolFile({}, Header("Komprimiertes XYZ-File Version 1")), Ask({{"A", "1"}}), "Falsche CXF oder CPF-Version"},
      {"block not in the file", PoolFile({{"A", "1", Body("A"), {}}}), Ask({{"B", "1"}}),
       "Der angeforderte Block B befindet sich nicht in der Pooldatei!"},
      {"dependency total does not add up",
       [this] {
         std::string f = PoolFile({{"A", "1", Body("A"), {}}});
         // Byte 76 of the first record, 209 in the file, holds a dependency total; 5 contradicts a
         // record without dependencies. The string needs its length given because of the NUL
         // bytes.
         f.replace(133 + 76, 4, std::string("\x05\0\0\0", 4));
         return f;
       }(),
       Ask({{"A", "1"}}), "Ungleiche Werte bei der Ermittlung der Eingangs-Indexwerte!"},
      {"dependency outside the index",
       [this] {
         std::string f = PoolFile({{"A", "1", Body("A"), {7}}});
         return f;
       }(),
       Ask({{"A", "1"}}), "Die Abhängigkeiten des Blocks A in der Pooldatei sind beschädigt."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.why);
    Write(c.file);
    TMemoryStream out;
    try {
      ReadBlockPoolFile(c.requests, out);
      ADD_FAILURE() << "no error";
    } catch (const ECXFError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST_F(PoolFixture, TheOtherHeaderIsCopiedUnchanged) {
  std::string header = Header(CXFHeaderUPF);
  // The mark at byte 100 would be lost if the header were built anew instead of copied.
  header[100] = 'q';
  Write(PoolFile({{"A", "1", Body("A"), {}}}, header));
  TMemoryStream out;
  ASSERT_TRUE(ReadBlockPoolFile(Ask({{"A", "1"}}), out));
  EXPECT_EQ(out.DataString().substr(0, 129), header);
}

}  // namespace
}  // namespace kelmoria
