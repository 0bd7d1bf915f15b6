/*
 * Builds compressed text containers, in memory or as a temporary file, and checks how they are
 * loaded into a list of lines. The later tests feed literal lines to the helpers that take such a
 * list apart: splitting, block extraction, number conversion, value parsing, names and placements.
 * Output variables are mostly filled with stale values first, so a result shows whether a helper
 * cleared, kept or replaced them. Messages go through a global slot, which MessageCatcher takes
 * over for the length of a scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BZip2Streams.h"
#include "filesloadsave.h"

namespace kelmoria {
namespace {

// A container as the older planner wrote it: length byte, signature,
// filler to 256 bytes, bzip2 text.
std::string Container(const std::string& Signature, const std::string& Text, char LengthByte = 0) {
  std::string header(256, 'x');
  // Zero means the real size of the signature: "Kelmoria d" gives 10. A header whose length byte
  // is itself 0 can therefore not be built here.
  header[0] = LengthByte ? LengthByte : static_cast<char>(Signature.size());
  // Replaces as many characters as it puts in, so the header stays at 256 bytes for signatures of
  // up to 255 characters.
  header.replace(1, Signature.size(), Signature);
  TMemoryStream source(Text), packed;
  BZCompressStream(&source, &packed);
  return header + packed.DataString();
}

// Collects what the loader reports. The slot holds a lambda with this object's address, so the
// object must stay where it is while installed. Two catchers can't be nested, because the
// destructor empties the slot and doesn't put back an earlier handler.
struct MessageCatcher {
  MessageCatcher() {
    PlannerFormatsSlots().LegacyFileMessage = [this](TLegacyMessageKind k, const std::string& t) {
      kind = k;
      // Appending makes a second message visible as a longer text.
      text += t;
    };
  }
  ~MessageCatcher() { PlannerFormatsSlots().LegacyFileMessage = nullptr; }
  TLegacyMessageKind kind = TLegacyMessageKind::Error;
  std::string text;
};

TEST(LegacyTextFile, HeaderIsComparedByteForByte) {
  struct Case {
    std::string signature;
    char length;
    bool loads;
  };
  // The last case keeps the ten signature characters and changes just the length byte to 9, so the
  // byte alone has to cause the refusal.
  const Case cases[] = {
      {"Kelmoria d", 0, true},
      {"Kelmoria c", 0, true},
      {"Kelmoria d ", 0, false},  // length byte 11
      {"kelmoria d", 0, false},
      {"Kelmoria e", 0, false},
      {"Kelmoria d", 9, false},
  };
  for (const auto& c : cases) {
    MessageCatcher messages;
    TMemoryStream s(Container(c.signature, "Kelmoria d\r\nbegin x\r\nend x", c.length));
    // The old line must vanish in both outcomes: replaced after a load, cleared after a refusal.
    TLegacyLines lines{"old"};
    EXPECT_EQ(LoadCompressedTextStream(s, lines), c.loads) << c.signature;
    if (c.loads) {
      EXPECT_EQ(lines, (TLegacyLines{"Kelmoria d", "begin x", "end x"}));
      EXPECT_TRUE(messages.text.empty());
    } else {
      EXPECT_TRUE(lines.empty());
      EXPECT_EQ(messages.text, "Keine gültige Dateiversion");
      EXPECT_EQ(messages.kind, TLegacyMessageKind::Information);
    }
  }
}

TEST(LegacyTextFile, StreamIsReadFromItsStartAndBrokenBodiesRaise) {
  TMemoryStream s(Container("Kelmoria d", "a\nb"));
  // Position 300 lies behind the 256 byte header. Reading on from there would find no signature,
  // so the load works only if the stream is rewound.
  s.SetPosition(300);
  TLegacyLines lines;
  ASSERT_TRUE(LoadCompressedTextStream(s, lines));
  EXPECT_EQ(lines, (TLegacyLines{"a", "b"}));

  // Shorter than the header: the stream's read error; cut bzip2: its error.
  TMemoryStream shortFile(std::string(100, 'K'));
  EXPECT_THROW(LoadCompressedTextStream(shortFile, lines), EStreamError);
  std::string full = Container("Kelmoria d", std::string(5000, 'q'));
  // The lost ten bytes are the tail, where bzip2 keeps its end mark and overall checksum. The
  // header is still whole, so the error comes from unpacking.
  TMemoryStream cut(full.substr(0, full.size() - 10));
  EXPECT_THROW(LoadCompressedTextStream(cut, lines), EBZip2Error);
  // A complete bzip2 stream followed by four more bytes is an error too; the rest is not ignored.
  TMemoryStream trailing(full + "junk");
  EXPECT_THROW(LoadCompressedTextStream(trailing, lines), EBZip2Error);
}

TEST(LegacyTextFile, MissingFileShowsTheGermanMessage) {
  MessageCatcher messages;
  TLegacyLines lines{"old"};
  EXPECT_FALSE(LoadCompressedTextFile(lines, "/nicht/da.qvo"));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(messages.text, "Datei \"/nicht/da.qvo\" kann nicht geöffnet werden");
  EXPECT_EQ(messages.kind, TLegacyMessageKind::Error);

  const std::string file = (std::filesystem::temp_directory_path() / "alt.qvo").string();
  // The temporary stream is closed at the end of this statement, so the file is complete before it
  // is loaded. The byte E4 is "ä" in cp1252.
  std::ofstream(file, std::ios::binary) << Container("Kelmoria d", "Kelmoria d\nW\xe4nde");
  ASSERT_TRUE(LoadCompressedTextFile(lines, file));
  EXPECT_EQ(lines, (TLegacyLines{"Kelmoria d", "Wände"}));  // cp1252 arrives as UTF-8
}

TEST(LegacyTextFile, LineSplitting) {
  struct Case {
    std::string text;
    TLegacyLines lines;
  };
  // A lone CR, a lone LF and the pair each end one line, and a break at the very end adds no empty
  // line. The explicit length 7 keeps the zero byte in the string; the text is expected to stop
  // there, which leaves "a" and "b".
  const Case cases[] = {
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"a\nb", {"a", "b"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"  a  \r\n", {"  a  "}},
      {std::string("a\nb\0c\nd", 7), {"a", "b"}},
      {"", {}},
      {"\r\n", {""}},
  };
  for (const auto& c : cases) {
    TLegacyLines lines;
    SplitLegacyText(c.text, lines);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(LegacyTextFile, BlockExtraction) {
  // The expected indexes below are positions in this list of 17 lines, so inserting a line shifts
  // them. On success the index is left on the end line, not behind it.
  const TLegacyLines src{"begin Layer", "ebene=1", "begin inner", "end inner", "END LAYER", "begin Layer ", "x",
                         "end Layer", "farbtab data_begin", "data_end farbtab", "farbtab data_end", "data_begin farbtab",
                         "farbtab.name=a", "data_end farbtab", "begin open", "one", "two"};
  TLegacyLines dst{"stale"};
  int i = 0;
  ASSERT_TRUE(ExtractBeginEndBlock(src, dst, "Layer", i));
  EXPECT_EQ(i, 4);
  EXPECT_EQ(dst, (TLegacyLines{"begin Layer", "ebene=1", "begin inner", "end inner", "END LAYER"}));
  // From the end line: no begin line, index unchanged.
  EXPECT_FALSE(ExtractBeginEndBlock(src, dst, "Layer", i));
  EXPECT_EQ(i, 4);
  EXPECT_TRUE(dst.empty());
  // A trailing blank makes it no begin line.
  i = 5;
  EXPECT_FALSE(ExtractBeginEndBlock(src, dst, "Layer", i));
  i = 8;
  ASSERT_TRUE(ExtractNamedDataBlock(src, dst, "FARBTAB", i));
  EXPECT_EQ(i, 10);
  EXPECT_EQ(dst.size(), 3u);
  i = 11;
  ASSERT_TRUE(ExtractDataBlock(src, dst, "farbtab", i));
  EXPECT_EQ(i, 13);
  // No end line: false, every line from the begin line on, index behind the end.
  i = 14;
  EXPECT_FALSE(ExtractBeginEndBlock(src, dst, "open", i));
  EXPECT_EQ(dst, (TLegacyLines{"begin open", "one", "two"}));
  EXPECT_EQ(i, 17);
  // Indexes outside the list are no begin line.
  i = 99;
  EXPECT_FALSE(ExtractBeginEndBlock(src, dst, "open", i));
  i = -1;
  EXPECT_FALSE(ExtractDataBlock(src, dst, "open", i));
}

TEST(LegacyTextFile, NumberConversions) {
  struct FloatCase {
    const char* text;
    float value;
  };
  // A single comma or point is the decimal separator; two of them, in whatever mix, give 0. So do
  // an overflow such as 1e999 and the words for infinity and NaN.
  const FloatCase floats[] = {{"1,5", 1.5f}, {"1.5", 1.5f}, {"1,234.5", 0}, {"INF", 0},   {"NAN", 0},  {"-INF", 0},
                              {"1e3", 1000}, {"0.1", 0.1f}, {"", 0},        {"abc", 0},   {" 2.5 ", 2.5f}, {"-3", -3},
                              {"1.2.3", 0},  {"inf", 0},    {"nan", 0},     {"+4", 4},    {"1e999", 0}, {"1,5,5", 0}};
  // The comparison is exact, so "0.1" has to yield the same float as the literal 0.1f.
  for (const auto& c : floats) EXPECT_EQ(StrToFloatNaN(c.text), c.value) << c.text;
  struct IntCase {
    const char* text;
    int value;
  };
  // A leading blank is accepted, a trailing one is not. The dollar sign marks hexadecimal: $1F is
  // 1 * 16 + 15 = 31. A number too large for an int gives 0.
  const IntCase ints[] = {{"NAN", 0}, {"12", 12}, {"12 ", 0}, {"$1F", 31}, {" 7", 7},      {"-4", -4},
                          {"", 0},    {"x", 0},   {"--5", 0}, {"1.5", 0},  {"99999999999", 0}, {"$", 0}};
  for (const auto& c : ints) EXPECT_EQ(StrToIntNaN(c.text), c.value) << c.text;
}

TEST(LegacyTextFile, ValueParsers) {
  std::array<float, 3> v{9, 9, 9};
  struct VectorCase {
    const char* line;
    std::array<float, 3> v;
  };
  // The array is shared by the cases, so zeros must really be written over earlier values. Two
  // blanks in a row make an empty second number. In "pos=1 2" the 2 lands in the third place, and
  // in "pos=1 2 3 4" the third text is "3 4", which is no number.
  const VectorCase vectors[] = {{"pos=1 2 3", {1, 2, 3}},   {"pos=1  2 3", {1, 0, 0}}, {"pos=5", {0, 0, 0}},
                                {"pos=1 2", {1, 0, 2}},     {"pos=1,5 2,5 3,5", {1.5f, 2.5f, 3.5f}},
                                {"pos=", {0, 0, 0}},        {"pos=1 2 3 4", {1, 2, 0}}};
  for (const auto& c : vectors) {
    ASSERT_TRUE(GetValueVector(c.line, v)) << c.line;
    EXPECT_EQ(v, c.v) << c.line;
  }
  EXPECT_FALSE(GetValueVector("pos 1 2 3", v));

  int index = -1;
  // Here the text before the equals sign is the index, and a lone value goes to the third
  // component, unlike "pos=5" above.
  ASSERT_TRUE(GetIndexedVector("3=5", v, index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(v, (std::array<float, 3>{0, 0, 5}));
  ASSERT_TRUE(GetIndexedVector("12=1 2 3", v, index));
  EXPECT_EQ(index, 12);
  EXPECT_EQ(v, (std::array<float, 3>{1, 2, 3}));

  std::string w1 = "stale", w2 = "stale";
  int n = -1;
  struct WordsCase {
    const char* line;
    int n;
    const char* w1;
    const char* w2;
  };
  // The second word counts only with a blank behind it. Without an equals sign the number is 0,
  // yet the words are still found.
  const WordsCase words[] = {{"tex=3 holz.jpg \"\" ", 3, "holz.jpg", ""},
                             {"tex=3 holz.jpg bump.jpg", 3, "holz.jpg", ""},
                             {"tex=3 holz.jpg bump.jpg ", 3, "holz.jpg", "bump.jpg"},
                             {"tex=3", 0, "", ""},
                             {"3 a b ", 0, "a", "b"}};
  for (const auto& c : words) {
    ASSERT_TRUE(GetValueIntWords(c.line, w1, w2, n));
    EXPECT_EQ(n, c.n) << c.line;
    EXPECT_EQ(w1, c.w1) << c.line;
    EXPECT_EQ(w2, c.w2) << c.line;
  }

  std::string rest = "stale";
  bool flag = false;
  n = -1;
  ASSERT_TRUE(GetValueIntBool("ebene=2 true Wände", n, rest, flag));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(flag);
  EXPECT_EQ(rest, "Wände");
  rest = "stale";
  flag = true;
  // The words true and false are matched in lower case only, and a failed call leaves the text and
  // the flag as they were.
  EXPECT_FALSE(GetValueIntBool("ebene=2 TRUE Wände", n, rest, flag));
  EXPECT_EQ(rest, "stale");
  EXPECT_TRUE(flag);
  ASSERT_TRUE(GetValueIntBool("ebene=4 false", n, rest, flag));
  EXPECT_EQ(n, 4);
  EXPECT_FALSE(flag);
  EXPECT_EQ(rest, "ebene=4 false");  // the word ends the line: the whole line
  n = 77;
  ASSERT_TRUE(GetValueIntBool("ebene=true", n, rest, flag));
  EXPECT_EQ(n, 77);  // untouched without a blank
  EXPECT_FALSE(GetValueIntBool("ebene 2 true x", n, rest, flag));

  bool b = false;
  // The word is searched for inside the text, so "untrue" counts as true.
  ASSERT_TRUE(GetValueBoolean("x=untrue", b));
  EXPECT_TRUE(b);
  ASSERT_TRUE(GetValueBoolean("x=false", b));
  EXPECT_FALSE(b);
  b = true;
  EXPECT_FALSE(GetValueBoolean("x=TRUE", b));
  EXPECT_TRUE(b);
  EXPECT_FALSE(GetValueBoolean("x", b));

  TMemoryStream s;
  // QUJD is base64 for ABC. The stream is handed back at position 0, ready to be read.
  ASSERT_TRUE(GetValueStream("bild=QUJD", s));
  EXPECT_EQ(s.DataString(), "ABC");
  EXPECT_EQ(s.Position(), 0);
  TMemoryStream t;
  ASSERT_TRUE(GetValueStream("bild=QU JD QQ==", t));  // blanks and fill skipped, a group of 2 gives 1 byte
  EXPECT_EQ(t.DataString(), "ABCA");
  TMemoryStream u;
  ASSERT_TRUE(GetValueStream("bild=QUJDQ", u));  // a lone final character gives nothing
  EXPECT_EQ(u.DataString(), "ABC");

  std::string text;
  ASSERT_TRUE(GetValueShortString("name=" + std::string(300, 'a'), text, 255));
  EXPECT_EQ(text.size(), 255u);
  // The limit counts characters, not bytes: "Wän" takes four bytes in UTF-8.
  ASSERT_TRUE(GetValueShortString("name=Wände=x", text, 3));
  EXPECT_EQ(text, "Wän");
  EXPECT_FALSE(GetValueShortString("name", text, 3));
  ASSERT_TRUE(GetValueString("k=a=b c", text));
  EXPECT_EQ(text, "a=b c");
  int i = 5;
  // False means that the line has no equals sign; an unusable number still succeeds, with 0.
  ASSERT_TRUE(ReadLegacyIntValue("k=NAN", i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(ReadLegacyIntValue("k", i));
  double d = 0;
  ASSERT_TRUE(GetValueFloat("k=0,25", d));
  EXPECT_EQ(d, 0.25);
}

TEST(LegacyTextFile, KeysWordsNamesAndPlacement) {
  EXPECT_TRUE(LegacyKeyIs("QVO_Rotat=1 2 3", "qvo_rotat="));
  EXPECT_FALSE(LegacyKeyIs(" qvo_rotat=1", "qvo_rotat="));
  EXPECT_FALSE(LegacyKeyIs("qvo", "qvo_rotat="));

  // Only blanks separate words, so a tab stays inside one. Counting starts at 1, and 0 is treated
  // like 1.
  EXPECT_EQ(ExtractWord("  eins zwei\tdrei vier", 1), "eins");
  EXPECT_EQ(ExtractWord("  eins   zwei\tdrei vier", 2), "zwei\tdrei");
  EXPECT_EQ(ExtractWord("eins zwei", 0), "eins");
  EXPECT_EQ(ExtractWord("eins\r\nzwei", 2), "");
  EXPECT_EQ(ExtractWord("a", 5), "");
  EXPECT_EQ(ExtractWord(std::string(5000, 'w'), 1).size(), 4095u);

  // One underscore replaces each character, not each byte: "ä" gives one, although UTF-8 stores it
  // in two bytes.
  EXPECT_EQ(LegacyBlockName("Tisch 1"), "BLOCKTisch_1");
  EXPECT_EQ(LegacyBlockName("ä"), "BLOCK_");
  EXPECT_EQ(LegacyBlockName("a-b_c"), "BLOCKa_b_c");

  // Numbers outside 2 to 8 map to 0.
  const int patterns[][2] = {{2, 1}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 6}, {8, 7}, {0, 0}, {1, 0}, {9, 0}, {-1, 0}};
  for (const auto& p : patterns) EXPECT_EQ(LegacyPatternIndex(p[0]), p[1]) << p[0];

  LegacyPlacement p;
  p.Scale = {1, 2, 3};
  // Positions are divided by 1000 and their second and third values swapped: 1000, 2000, 3000
  // becomes 1, 3, 2. Scale and rotation are only swapped, and the fourth triple stays untouched.
  p.Position = {1000, 2000, 3000};
  p.Rotation = {0.1f, 0.2f, 0.3f};
  p.Fourth = {4, 4, 4};
  ConvertPlacementMMToGL(p);
  EXPECT_EQ(p.Position, (std::array<float, 3>{1, 3, 2}));
  EXPECT_EQ(p.Scale, (std::array<float, 3>{1, 3, 2}));
  EXPECT_EQ(p.Rotation, (std::array<float, 3>{0.1f, 0.3f, 0.2f}));
  EXPECT_EQ(p.Fourth, (std::array<float, 3>{4, 4, 4}));
  ClearPlacement(p);
  EXPECT_EQ(p.Scale, (std::array<float, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace kelmoria
