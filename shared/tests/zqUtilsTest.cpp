/*
 * Checks file name encoding, the splitting of text into fields, and the reading of version strings
 * from a program file. The first two are tables of inputs with their expected results. The version
 * tests compose a block in memory, put other bytes around it where position matters, write it to a
 * temporary file and read it back by path. The reader thus meets real files, including damaged,
 * missing and very large ones.
 */
#include "zqUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestEnvironment.h"
#include "VersionBlock.h"

namespace {

using namespace kelmoria;
using Fields = std::vector<std::string>;

// ------------------------------------------------------------ file names

TEST(zqUtilsFileNameTest, RecognisesReservedDeviceNames) {
  // Case does not matter, and the port names take one digit from 1 to 9.
  for (const char* name : {"CON", "con", "Prn", "AUX", "nul", "COM1", "com9", "LPT1", "lpt9"})
    EXPECT_TRUE(IsReservedDeviceName(name)) << name;
  // The whole name has to match: an extension, a blank at either end or a second digit makes it an
  // ordinary name, and so does the digit 0.
  for (const char* name : {"", "CO", "COM0", "COM10", "LPT", "CON.txt", " CON", "CON ", "CONX", "NULL", "AUX1"})
    EXPECT_FALSE(IsReservedDeviceName(name)) << name;
}

TEST(zqUtilsFileNameTest, EncodesCharacters) {
  struct Case {
    const char* text;
    const char* encoded;
  };
  // Each character becomes a percent sign and its code point in decimal, not its UTF-8 bytes: "€"
  // is U+20AC, so it gives %8364 although it takes three bytes.
  const Case all[] = {
      {"", ""}, {"A", "%65"}, {"con", "%99%111%110"}, {"ä", "%228"}, {"€", "%8364"}, {"😀", "%128512"},
      {"\xff", "%255"},  // not UTF-8: the byte itself
  };
  for (const auto& c : all) EXPECT_EQ(EncodeAllChars(c.text), c.encoded) << c.text;

  // Normally only characters not allowed in file names are replaced: "/" has code 47, so "a/b"
  // becomes "a%47b". A reserved device name has no such character and is therefore encoded as a
  // whole. "CON.TXT" does not count as reserved and stays, as does a percent sign already in the
  // name.
  const Case names[] = {
      {"a/b", "a%47b"},
      {"con", "%99%111%110"},
      {"LPT1", "%76%80%84%49"},
      {"CON.TXT", "CON.TXT"},
      {"\"*/:<>?\\|", "%34%42%47%58%60%62%63%92%124"},
      {"100% sicher", "100% sicher"},
      {"Müller/Söhne €", "Müller%47Söhne €"},
      {"日本:語", "日本%58語"},
      {"", ""},
  };
  for (const auto& c : names) EXPECT_EQ(EncodeFileName(c.text), c.encoded) << c.text;
}

// ------------------------------------------------------------- splitting

enum class Split { Quoted, QuotedAll, Unquoted };

// The modes differ at the end of the text and in their handling of quotes. For "a;b;" Quoted gives
// two fields, while QuotedAll adds the empty one after the last separator. Unquoted removes double
// quotes that enclose a whole field; single quotes stay.
TEST(zqUtilsSplitTest, SplitsFields) {
  struct Case {
    Split split;
    const char* separators;
    const char* whiteSpace;
    std::string content;
    Fields fields;
  };
  // A separator between quotes does not split, even when the quote opens inside a field:
  // ab"c;d"e;f gives ab"c;d"e and f. In Unquoted mode "ab"c keeps its quotes, because the closing
  // one is not the last character of the field.
  const Case cases[] = {
      {Split::Quoted, ";", "", "a;;b", {"a", "", "b"}},
      {Split::Quoted, ";", "", "a;b;", {"a", "b"}},
      {Split::QuotedAll, ";", "", "a;b;", {"a", "b", ""}},
      {Split::QuotedAll, ";", "", "a;b", {"a", "b"}},
      {Split::Quoted, ";", "", "x;'c;d';y", {"x", "'c;d'", "y"}},
      {Split::Quoted, ",;", "", "a,b;c", {"a", "b", "c"}},
      {Split::Quoted, "", "", "a b", {"a b"}},
      // line ends end fields; as white space they also swallow blank lines
      {Split::Quoted, ";", "", "a\nb", {"a", "b"}},
      {Split::Quoted, ";", "", "a\r\nb\r\n", {"a", "b"}},
      {Split::Quoted, ";", "", "a\n\n\nb", {"a", "b"}},
      {Split::QuotedAll, ";", "", "a\n", {"a", ""}},
      // white space only before a field
      {Split::Quoted, ";", " \t", "  a ;\tb", {"a ", "b"}},
      {Split::Quoted, ";", " ", "a; ;b", {"a", "", "b"}},
      {Split::Quoted, ";", " ", "   ", {}},
      {Split::QuotedAll, ";", " ", "   ", {""}},
      {Split::Quoted, ";", "", "", {}},
      {Split::QuotedAll, ";", "", "", {}},
      // quotes
      {Split::Quoted, ";", "", "a;'b;c", {"a", "'b;c"}},  // unclosed: rest of the text
      {Split::Quoted, ";", "", "\"a;'b\";c", {"\"a;'b\"", "c"}},
      {Split::Quoted, ";", "", "ab\"c;d\"e;f", {"ab\"c;d\"e", "f"}},
      {Split::Quoted, ";", "", "'a\nb';c", {"'a\nb'", "c"}},
      {Split::Quoted, ";", "", "\"x\"'y;z';w", {"\"x\"'y;z'", "w"}},
      {Split::Unquoted, ";", "", "\"abc\";x", {"abc", "x"}},
      {Split::Unquoted, ";", " ", " \"a;b\";\"\"", {"a;b", ""}},
      {Split::Unquoted, ";", "", "\"abc;x", {"\"abc;x"}},
      {Split::Unquoted, ";", "", "\"ab\"c;x", {"\"ab\"c", "x"}},
      {Split::Unquoted, ";", "", "'abc';x", {"'abc'", "x"}},
      {Split::Unquoted, ";", "", "\"", {"\""}},
      // characters are code points: separators up to code 255, others stay whole
      {Split::Quoted, "§", "", "a§b", {"a", "b"}},
      {Split::Quoted, ";", "", "ä;ö€", {"ä", "ö€"}},
      {Split::Quoted, "€", "", "a€b", {"a€b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "[" << c.content << "] mode " << static_cast<int>(c.split));
    Fields fields;
    const int added = c.split == Split::Quoted      ? ExtractStringsQuoted(c.separators, c.whiteSpace, c.content, fields)
                      : c.split == Split::QuotedAll ? ExtractStringsQuotedAll(c.separators, c.whiteSpace, c.content, fields)
                                                    : ExtractStringsUnquoted(c.separators, c.whiteSpace, c.content, fields);
    EXPECT_EQ(fields, c.fields);
    // The return value counts the fields added by this call.
    EXPECT_EQ(added, static_cast<int>(c.fields.size()));
  }
}

// The list already holds one entry, so a result of 2 shows that old entries are neither counted
// nor removed.
TEST(zqUtilsSplitTest, AppendsToTheList) {
  Fields fields{"kept"};
  EXPECT_EQ(ExtractStringsQuoted(";", "", "a;b", fields), 2);
  EXPECT_EQ(fields, (Fields{"kept", "a", "b"}));
}

// ------------------------------------------------------- version strings

// A version block as a program carries it; the marker is joined at run
// time, so this test program itself holds no block.
std::string Block(const std::string& translations, const std::vector<std::pair<std::string, std::string>>& entries) {
  // The layout is the marker, the translation key and the translation list, then a key and a value
  // for each entry, every string ended by a zero byte.
  std::string b = std::string(KELMORIA_VERSION_MARKER_HEAD) + KELMORIA_VERSION_MARKER_TAIL;
  b += '\0';
  b += KELMORIA_VERSION_TRANSLATION_KEY;
  b += '\0';
  b += translations;
  b += '\0';
  for (const auto& [key, value] : entries) {
    b += KELMORIA_VERSION_STRING_PREFIX + key;
    b += '\0';
    b += value;
    b += '\0';
  }
  // One more zero byte, where the next key would start, closes the block.
  b += '\0';
  return b;
}

// The bytes climb in steps of 7 and wrap around: seed 1 gives 1, 8, 15 and so on. Since 7 and 256
// share no factor, 256 bytes in a row contain each value once, zero included, and the content is
// the same on every run.
std::string Binary(std::size_t size, char seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// The stream is a temporary that closes at the end of its statement, so the file is complete when
// the path is returned. A second call with the same name replaces the file.
std::string WriteBinary(const std::string& name, const std::string& content) {
  const auto path = kelmoria::testing::TempDir() / name;
  std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  return path.string();
}

const std::vector<std::pair<std::string, std::string>> kGerman = {
    {"040704E4\\CompanyName", "Tarvik"},
    {"040704E4\\OriginalFileName", "Merkant"},
    {"040704E4\\FileVersion", "5.0.0.0"},
    {"040704E4\\LegalCopyright", "Copyright (C) Tarvik"},
    {"040704E4\\ProductName", "Kelmoria"},
    {"040704E4\\ProductVersion", "5.0 SP0"},
};
// The values are assigned by position, so they must follow the order of the record's members.
const zqFileInfoRecord kGermanRecord{"Tarvik", "Merkant", "5.0.0.0", "Copyright (C) Tarvik", "Kelmoria", "5.0 SP0"};

// The block begins at offset 5000 and has 3000 bytes after it, so it can be found neither at the
// start nor at the end of the file.
TEST(zqUtilsVersionTest, ReadsTheBlockOfAProgramFile) {
  const std::string path = WriteBinary("program", Binary(5000, 1) + Block("040704E4", kGerman) + Binary(3000, 2));
  EXPECT_EQ(GetFileVersionStrings(path), kGermanRecord);
}

// Only strings of the first listed translation count. It has just two of the six, and the other
// four stay empty instead of being filled from the second.
TEST(zqUtilsVersionTest, TakesTheFirstTranslation) {
  auto entries = kGerman;
  entries.insert(entries.begin(), {{"040904E4\\ProductVersion", "5.0 SP0 (en)"}, {"040904E4\\CompanyName", "Tarvik Ltd"}});
  const std::string path = WriteBinary("program", Block("040904E4 040704E4", entries));
  zqFileInfoRecord expected;
  expected.CompanyName = "Tarvik Ltd";
  expected.ProductVersion = "5.0 SP0 (en)";
  EXPECT_EQ(GetFileVersionStrings(path), expected);
}

TEST(zqUtilsVersionTest, MissingValuesStayEmpty) {
  auto entries = kGerman;
  entries.erase(entries.begin() + 3);  // LegalCopyright
  entries.push_back({"040704E4\\Comments", "not read"});
  zqFileInfoRecord expected = kGermanRecord;
  expected.LegalCopyright.clear();
  EXPECT_EQ(GetFileVersionStrings(WriteBinary("program", Block("040704E4", entries))), expected);
}

TEST(zqUtilsVersionTest, SkipsAStrayMarkerAndFindsTheBlock) {
  // A marker whose strings do not end within the block limit is no block.
  std::string stray = Block("040704E4", {});
  // Without entries the block ends in two zero bytes, one for the translation list and one for the
  // block. Removing both lets the list run on into the filler, which is longer than the limit. The
  // search then has to go on to the real block behind it.
  stray.resize(stray.size() - 2);
  stray += std::string(kKelmoriaVersionBlockMax + 100, 'x');
  EXPECT_EQ(GetFileVersionStrings(WriteBinary("program", stray + Block("040704E4", kGerman))), kGermanRecord);

  std::string truncated = Block("040704E4", kGerman);
  // The last 10 bytes are the two closing zeros, the seven characters of "5.0 SP0" and the zero
  // before them. Five values are still whole, yet a block without its end gives none of them.
  truncated.resize(truncated.size() - 10);
  EXPECT_EQ(GetFileVersionStrings(WriteBinary("truncated", Binary(100, 3) + truncated)), zqFileInfoRecord{});
}

TEST(zqUtilsVersionTest, FindsTheBlockAtTheEndOfALargeFile) {
  const auto path = kelmoria::testing::TempDir() / "large";
  {
    // The file must exist before it can be resized, and the inner scope closes it first.
    std::ofstream out(path, std::ios::binary);
  }
  std::filesystem::resize_file(path, 100u * 1024 * 1024);  // sparse, so cheap to write
  {
    const std::string block = Block("040704E4", kGerman);
    // Append mode puts the block behind the 100 MiB; opening the file without it would cut it back
    // to nothing.
    std::ofstream(path, std::ios::binary | std::ios::app).write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  EXPECT_EQ(GetFileVersionStrings(path.string()), kGermanRecord);
}

// No block, an empty file, a missing file and a directory all give the same empty record, and none
// of them throws.
TEST(zqUtilsVersionTest, FilesWithoutBlockGiveEmptyStrings) {
  const zqFileInfoRecord empty;
  EXPECT_EQ(GetFileVersionStrings(WriteBinary("plain", Binary(20000, 4))), empty);
  EXPECT_EQ(GetFileVersionStrings(WriteBinary("empty", "")), empty);
  EXPECT_EQ(GetFileVersionStrings((kelmoria::testing::TempDir() / "missing").string()), empty);
  EXPECT_EQ(GetFileVersionStrings(kelmoria::testing::TempDir().string()), empty);
}

}  // namespace
