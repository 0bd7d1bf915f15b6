/*
 * Drives extraction end to end: a TTestPackage is turned into bytes, saved in the temporary folder
 * and unpacked, then the resulting tree and file contents are compared. Refused packages are
 * checked for their exact message or its start, and for a target that looks as it did before the
 * call. Damage is built with the length and offset deltas and the Compressed override of
 * TTestEntry. Save() reuses one file name by default, so a package has to be extracted before the
 * next one is saved.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Bzip2Files.h"
#include "FosFileUtils.h"
#include "PackageWriter.h"
#include "TestEnvironment.h"
#include "UnitFosArchive.h"

namespace {

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::datamanager::testing::Bzip2;
using kelmoria::datamanager::testing::TTestEntry;
using kelmoria::datamanager::testing::TTestPackage;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;

// The digest function reads files, so the text takes a detour through one. Expected digests thus
// come from GetFileMD5 itself, whose own result is checked against a fixed value in its own test.
std::string Md5Of(const std::string& text) {
  const fs::path p = TempDir() / "md5-input";
  WriteFile(p, text);
  return GetFileMD5(p.string());
}

// Overwrites the earlier package of the same name in the temporary folder.
std::string Save(const TTestPackage& p, const std::string& name = "data.fos") {
  const fs::path path = TempDir() / name;
  WriteFile(path, p.Bytes());
  return path.string();
}

// Every file below a folder, relative, sorted.
std::vector<std::string> Tree(const fs::path& root) {
  // Folders are listed too, so a leftover empty temporary folder would show up. A missing root
  // gives an empty list instead of an exception.
  std::vector<std::string> r;
  if (!fs::exists(root)) return r;
  for (const auto& e : fs::recursive_directory_iterator(root)) r.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no defined order, and the tests compare whole lists.
  std::sort(r.begin(), r.end());
  return r;
}

// Puts all three kinds of call into one list, so that a test can check their order across the
// methods as well as their arguments.
class RecordingBar : public IProgressBar {
 public:
  std::vector<std::string> calls;
  void SetPosition(int p) override { calls.push_back("pos " + std::to_string(p)); }
  void SetMax(int m) override { calls.push_back("max " + std::to_string(m)); }
  void StepIt() override { calls.push_back("step"); }
};

TEST(FosExtractTest, UnpacksEveryVersionIntoItsFolders) {
  for (const char* tag : {kFosApr02, kFosApr10, kFosFeb19}) {
    TTestPackage p;
    p.Tag = tag;
    // The contents add up to 200,013 bytes, more than the default InstGr of 123456, and extraction
    // refuses packages that unpack to more than they declare.
    p.InstGr = 1 << 20;
    // The last name is stored as the Windows-1252 byte E4 and must appear on disk in UTF-8. Its
    // content is empty, and the file must be created all the same.
    p.Entries = {{"ab\\abm\\paradox\\ab_her.db", std::string(200000, 'h') + "ende"},
                 {"ab\\readme.txt", "Lies mich"},
                 {"b\xE4r.txt", ""}};
    const fs::path target = TempDir() / tag / "fos";
    // The target is given with a trailing slash here, and without one in the other tests.
    ASSERT_TRUE(ExtractFosArchive(Save(p), target.string() + "/")) << tag;
    EXPECT_EQ(Tree(target), (std::vector<std::string>{"ab", "ab/abm", "ab/abm/paradox", "ab/abm/paradox/ab_her.db",
                                                       "ab/readme.txt", "bär.txt"}))
        << tag;
    EXPECT_EQ(ReadFile(target / "ab/abm/paradox/ab_her.db"), p.Entries[0].Content);
    EXPECT_EQ(ReadFile(target / "bär.txt"), "");
  }
}

TEST(FosExtractTest, ReplacesFilesAndKeepsOthers) {
  const fs::path target = TempDir() / "ocd";
  WriteFile(target / "abacus.fdb", "alt");
  WriteFile(target / "other.fdb", "bleibt");
  TTestPackage p;
  p.Entries = {{"abacus.fdb", "neu"}};
  ASSERT_TRUE(ExtractFosArchive(Save(p), target.string()));
  EXPECT_EQ(ReadFile(target / "abacus.fdb"), "neu");
  EXPECT_EQ(ReadFile(target / "other.fdb"), "bleibt");
  EXPECT_EQ(Tree(target), (std::vector<std::string>{"abacus.fdb", "other.fdb"}));  // no temporary folder left
}

// A package that isn't there is reported by the return value, not by an exception, and the target
// folder must not be created for it.
TEST(FosExtractTest, MissingPackageReturnsFalse) {
  const fs::path target = TempDir() / "never";
  EXPECT_FALSE(ExtractFosArchive((TempDir() / "nothing.fos").string(), target.string()));
  EXPECT_FALSE(fs::exists(target));
}

TEST(FosExtractTest, EntryPathsCannotLeaveTheTarget) {
  // Covers climbing out with either separator, rooted paths, drive letters with and without a
  // separator, a network share, and names that leave no file name: empty, ending in a separator,
  // or made of dots alone.
  const char* bad[] = {"..\\evil.txt", "ab\\..\\..\\evil.txt", "ab/../../evil.txt", "\\evil.txt", "/tmp/evil.txt",
                       "C:\\evil.txt", "c:evil.txt", "\\\\server\\share\\evil.txt", "", "ab\\", "..", ".\\."};
  for (const char* datei : bad) {
    TTestPackage p;
    p.Entries = {{"good.txt", "gut"}, {datei, "böse"}};
    // The target lies one level down, so a file that climbs out by a single step lands in root and
    // is seen by Tree(root).
    const fs::path root = TempDir() / "jail";
    const fs::path target = root / "inner";
    fs::remove_all(root);
    fs::create_directories(target);
    try {
      ExtractFosArchive(Save(p), target.string());
      ADD_FAILURE() << "accepted " << datei;
    } catch (const EFosArchiveError& e) {
      // The message repeats the name as stored, before any separator is changed.
      EXPECT_EQ(std::string(e.what()), std::string("Ungültiger Dateiname im Archiv: ") + datei);
    }
    // The valid first entry must be absent too: one bad name refuses the whole package.
    EXPECT_EQ(Tree(root), std::vector<std::string>{"inner"}) << datei;
  }
  // harmless forms stay allowed
  EXPECT_EQ(CheckedEntryPath("a\\.\\b\\\\c.txt"), "a/b/c.txt");
  // Only a segment that is exactly two dots means the parent folder. Dots inside a longer name are
  // ordinary characters.
  EXPECT_EQ(CheckedEntryPath("a..b\\c..txt"), "a..b/c..txt");
}

TEST(FosExtractTest, DigestCoversTheUnpackedData) {
  struct Case {
    std::vector<std::string> contents;
    std::string md5;
    bool ok;
  };
  const std::string a = "Datenbank", b = "zweite Datei";
  // The digest is compared without regard to case, spans all entries in one run, and is skipped
  // when the header holds none.
  const Case cases[] = {
      {{a}, Md5Of(a), true},
      {{a}, [&] {
         std::string upper = Md5Of(a);
         for (char& c : upper) c = static_cast<char>(std::toupper(c));
         return upper;
       }(), true},
      {{a, b}, Md5Of(a + b), true},  // several entries: all bytes in directory order
      {{a, b}, Md5Of(a), false},
      {{a}, Md5Of(b), false},
      {{a}, "", true},
  };
  for (const auto& c : cases) {
    TTestPackage p;
    p.MD5 = c.md5;
    for (std::size_t i = 0; i < c.contents.size(); ++i)
      p.Entries.push_back({"sub\\f" + std::to_string(i) + ".db", c.contents[i]});
    const fs::path target = TempDir() / "digest";
    fs::remove_all(target);
    // An older file of the same name shows both outcomes: replaced on success, untouched when the
    // digest is wrong.
    WriteFile(target / "sub/f0.db", "vorher");
    const std::string package = Save(p);
    if (c.ok) {
      EXPECT_TRUE(ExtractFosArchive(package, target.string()));
      EXPECT_EQ(ReadFile(target / "sub/f0.db"), a);
      continue;
    }
    try {
      ExtractFosArchive(package, target.string());
      ADD_FAILURE() << "digest not checked";
    } catch (const EFosArchiveError& e) {
      // With a single entry the digest belongs to that file, so the message names its target path.
      // With several it can't tell which one is damaged and names the package.
      const std::string shown = c.contents.size() == 1 ? (target / "sub/f0.db").string() : package;
      EXPECT_EQ(std::string(e.what()), "Ungültige Checksumme. Datei \"" + shown + "\" ist evtl. beschädigt!");
    }
    EXPECT_EQ(ReadFile(target / "sub/f0.db"), "vorher");
    EXPECT_EQ(Tree(target), (std::vector<std::string>{"sub", "sub/f0.db"}));
  }
}

TEST(FosExtractTest, BrokenPackagesFailAndLeaveTheTargetAlone) {
  const std::string data(100000, 'q');
  const std::string bz = Bzip2(data);
  std::string corrupt = bz;
  // Changes one byte in the middle, leaving the start of the stream intact, so the damage is found
  // while decompressing and not at the signature.
  corrupt[bz.size() / 2] ^= 0x55;
  struct Case {
    const char* what;
    TTestEntry entry;
    const char* message;
  };
  // The "empty" case stores one zero byte with a length delta of -1, giving a stored length of 0,
  // because an empty Compressed would make the writer compress Content instead. "Beyond the end"
  // claims one byte more than the last entry has. The negative offset works because the data
  // starts at 296 + 2 * 296 = 888, so subtracting 100000 falls far below zero.
  const Case cases[] = {
      {"corrupt", {"x.db", data, "1", corrupt}, "Die komprimierten Daten sind beschädigt!"},
      {"not bzip2", {"x.db", data, "1", "plain text, no stream"}, "Die komprimierten Daten sind beschädigt!"},
      {"cut short", {"x.db", data, "1", bz.substr(0, bz.size() - 20)}, "Die komprimierten Daten sind unvollständig!"},
      {"empty", {"x.db", data, "1", std::string(1, '\0'), -1}, "Die komprimierten Daten sind unvollständig!"},
      {"beyond the end", {"x.db", data, "1", "", 1}, "Stream-Lesefehler"},
      {"negative offset", {"x.db", data, "1", "", 0, -100000}, "Stream-Lesefehler"},
  };
  for (const auto& c : cases) {
    TTestPackage p;
    // The intact entry comes first, so the failure happens after a good one. Its file must not
    // reach the target either.
    p.Entries = {{"first.db", "erste"}, c.entry};
    const fs::path target = TempDir() / "broken";
    fs::remove_all(target);
    WriteFile(target / "x.db", "alt");
    try {
      ExtractFosArchive(Save(p), target.string());
      ADD_FAILURE() << c.what;
    } catch (const EFosArchiveError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.what;
    }
    EXPECT_EQ(Tree(target), std::vector<std::string>{"x.db"}) << c.what;
    EXPECT_EQ(ReadFile(target / "x.db"), "alt");
  }

  // An unknown version tag is refused before anything appears in the target.
  TTestPackage unknown;
  unknown.Tag = "FOS XYZ";
  EXPECT_THROW(ExtractFosArchive(Save(unknown), (TempDir() / "u").string()), EFosArchiveError);
  EXPECT_TRUE(Tree(TempDir() / "u").empty());
}

TEST(FosExtractTest, HostileDirectoriesAreRefusedBeforeTheTargetChanges) {
  // a few hundred bytes of package that unpack to megabytes
  const std::string zeros(8 << 20, '\0');
  struct Case {
    const char* what;
    std::vector<TTestEntry> entries;
    std::int64_t instGr;
    const char* message;  // start of it
  };
  // In the second case each entry of 600 bytes fits into 1024 and only the sum of 1200 does not,
  // so the limit has to apply to the running total. Names count as equal after dot segments are
  // dropped and without regard to case.
  const Case cases[] = {
      {"one entry beyond the declared size", {{"x.db", zeros}}, 1024, "Das Archiv "},
      {"all entries together beyond it", {{"a.db", std::string(600, 'a')}, {"b.db", std::string(600, 'b')}}, 1024,
       "Das Archiv "},
      {"the same name twice", {{"ab\\x.db", "eins"}, {"ab\\x.db", "zwei"}}, 1 << 20, "Doppelter Dateiname im Archiv: "},
      {"the same name in another case", {{"ab\\X.db", "eins"}, {"AB\\x.db", "zwei"}}, 1 << 20,
       "Doppelter Dateiname im Archiv: "},
      {"the same name spelt with a dot segment", {{"ab\\x.db", "eins"}, {"ab\\.\\x.db", "zwei"}}, 1 << 20,
       "Doppelter Dateiname im Archiv: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestPackage p;
    p.Entries = c.entries;
    p.InstGr = c.instGr;
    const fs::path target = TempDir() / "hostile";
    fs::remove_all(target);
    WriteFile(target / "x.db", "alt");
    try {
      ExtractFosArchive(Save(p), target.string());
      ADD_FAILURE();
    } catch (const EFosArchiveError& e) {
      // Tests for a prefix: rfind with position 0 can match only at the start.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
    EXPECT_EQ(Tree(target), std::vector<std::string>{"x.db"}) << "nothing written, no temporary folder left";
  }
  // exactly the declared size is fine
  TTestPackage fits;
  fits.Entries = {{"a.db", std::string(1024, 'a')}};
  // The limit is inclusive.
  fits.InstGr = 1024;
  EXPECT_TRUE(ExtractFosArchive(Save(fits), (TempDir() / "fits").string()));
}

TEST(FosExtractTest, TargetThatCannotBeCreated) {
  // A regular file stands where a parent folder would be needed, so creating the target must fail.
  WriteFile(TempDir() / "blocker", "a file");
  TTestPackage p;
  p.Entries = {{"a", "a"}};
  const std::string target = (TempDir() / "blocker" / "fos").string();
  try {
    ExtractFosArchive(Save(p), target);
    FAIL();
  } catch (const EFosArchiveError& e) {
    EXPECT_EQ(std::string(e.what()), "Ausgabeverzeichnis " + target + " kann nicht erstellt werden!");
  }
}

TEST(FosExtractTest, ReportsProgress) {
  TTestPackage p;
  p.InstGr = 1 << 20;
  p.Entries = {{"a", std::string(300000, 'a')}, {"b", "b"}, {"c", "c"}};
  RecordingBar bar;
  std::vector<std::int64_t> totals;
  ASSERT_TRUE(ExtractFosArchive(Save(p), (TempDir() / "p").string(), &bar,
                                [&](const TProgressSender& sender) {
                                  // the sender is the entry's decompressing stream
                                  const auto* stream = dynamic_cast<const TProgressStream*>(&sender);
                                  // -1 marks a sender that isn't a decompressing stream and would
                                  // make the checks on the first or last value fail.
                                  totals.push_back(stream ? stream->Position() : -1);
                                }));
  // The maximum is the highest entry index, 2 for three entries, while each entry makes one step.
  EXPECT_EQ(bar.calls, (std::vector<std::string>{"pos 0", "max 2", "step", "step", "step"}));
  ASSERT_GE(totals.size(), 3u);
  EXPECT_EQ(totals.front(), 65536);  // blocks of 64 KiB
  // The position starts again with every entry: the last one holds a single byte, so 1 is reported
  // and not a sum of 300002.
  EXPECT_EQ(totals.back(), 1);
}

TEST(FosExtractTest, StreamAndFileDecompression) {
  const std::string data = "Inhalt einer Datei\n";
  std::istringstream in(Bzip2(data));
  std::ostringstream out;
  DecompressBzip2Stream(&in, &out);
  EXPECT_EQ(out.str(), data);

  // The first stream has been read by the call above, so a fresh one is needed.
  std::istringstream again(Bzip2(data));
  // Neither parent folder exists; the call has to create them.
  const fs::path file = TempDir() / "new/folder/out.txt";
  DecompressBzip2File(&again, file.string());
  EXPECT_EQ(ReadFile(file), data);

  struct Case {
    std::function<void()> call;
    const char* message;
  };
  // Each missing stream has its own text, and the file variant words its message differently from
  // the stream variant.
  const Case cases[] = {
      {[&] { DecompressBzip2Stream(nullptr, &out); },
       "Komprimierter Eingangsstream für Dekomprimierungsroutine wurde nicht initialisiert!"},
      {[&] { DecompressBzip2Stream(&in, nullptr); },
       "Ausgangsstream für Dekomprimierungsroutine wurde nicht initialisiert!"},
      {[&] { DecompressBzip2File(nullptr, file.string()); },
       "Komprimierter Eingangsstream, für Dekompression großer Dateien, wurde nicht initialisiert!"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.message;
    } catch (const EFosArchiveError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(FosExtractTest, ListsAPackage) {
  TTestPackage p;
  p.Tag = kFosApr10;
  p.Entries = {{"a\\b.txt", "1"}, {"c.txt", "2"}};
  const auto listing = ListFosArchive(Save(p));
  EXPECT_EQ(listing.Header.FOS, "abacus");
  ASSERT_EQ(listing.Entries.size(), 2u);
  EXPECT_EQ(listing.Entries[1].Datei, "c.txt");
}

}  // namespace
