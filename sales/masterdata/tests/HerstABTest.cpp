// Manufacturers' order confirmations on a real tenant: content digest,
// one stored copy with several links, the size limit, the database
// deleting a confirmation with its last link, unreadable files, and the
// temporary file a stored name is opened from.
#include "MasterdataTestSupport.h"
#include "TestEnvironment.h"
#include "UnitDMHerstAB.h"

#include <sys/stat.h>

#include <fstream>
#include <set>

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Provides two documents of one project and one purchase order, so a confirmation can be linked in
// both ways.
class HerstABTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', 1, "
                   "'A-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v2', 'p1', 1, "
                   "'A-2', 'N')",
                   "insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values ('b1', 'lief', 'B-1', 'anna')"});
  }
  std::string File(const std::string& name, const std::string& content) {
    const auto path = kelmoria::testing::TempDir() / name;
    kelmoria::testing::WriteFile(path, content);
    return path.string();
  }
  // Stores a file as the module's caller would. The project key goes along only when there is a
  // document; a confirmation for a purchase order leaves both empty. If adding throws, the commit
  // is not reached.
  void Add(TDMHerstAB& m, const std::string& file, const std::string& vorgang, const std::string& bl = "") {
    m.AddHerstAB(file, "AB-7", TDateTime(46000), "lief", vorgang.empty() ? "" : "p1", vorgang, bl, "Kommentar");
    m.CommitRetaining();
  }
  std::string Count(const std::string& table) { return Q("select count(*) from " + table); }
};

// Known digests pin down the algorithm and the upper-case spelling, which matters because hashes
// are stored and compared as text. Empty content has a digest as well.
TEST(HerstABDigest, Md5AsUpperCaseHex) {
  struct {
    std::string In, Hex;
  } cases[] = {{"", "D41D8CD98F00B204E9800998ECF8427E"},
               {"abc", "900150983CD24FB0D6963F7D28E17F72"},
               {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"}};
  for (const auto& c : cases) EXPECT_EQ(MD5Hex(db::TBytes(c.In.begin(), c.In.end())), c.Hex) << c.In;
}

TEST_F(HerstABTest, SameContentIsStoredOnceAndLivesAsLongAsALink) {
  const std::string a = File("ab.pdf", "%PDF bestaetigung");
  const std::string copy = File("kopie unter anderem namen.pdf", "%PDF bestaetigung");
  // Same length, but the last letter is a capital, so one byte differs.
  const std::string other = File("ab2.pdf", "%PDF bestaetigunG");
  TDMHerstAB m(*dm_);
  m.OpenForVorgang("v1");
  // An empty key means that no stored confirmation has this content.
  EXPECT_EQ(m.FindByFileHash(a).str(), "");
  Add(m, a, "v1");
  ASSERT_EQ(m.IBDataSetHerstAB.RecordCount(), 1u);
  // After adding, the new confirmation is the current record, so its key can be read straight
  // away.
  const std::string id = m.GetRecordID().str();
  EXPECT_EQ(m.IBDataSetHerstAB.AsString("DATEINAME"), "ab.pdf");
  // The digest is taken from the file's bytes alone, which is why the name of a copy plays no part
  // in finding it again.
  EXPECT_EQ(m.IBDataSetHerstAB.AsString("DATEI_HASH"), MD5Hex(ReadHerstABFile(a)));
  // a copy under another name is the same confirmation, one changed byte is not
  EXPECT_EQ(m.FindByFileHash(copy).str(), id);
  EXPECT_EQ(m.FindByFileHash(other).str(), "");
  // linked to a second document and to a purchase order: still one row
  m.LinkVorgang("p1", "v2", id);
  m.LinkBL("b1", id);
  m.Save(true);
  EXPECT_EQ(Count("T_HERST_AB"), "1");
  m.OpenForBL("b1");
  EXPECT_EQ(m.IBDataSetHerstAB.RecordCount(), 1u);
  // the same document twice breaks the link's uniqueness: nothing is added
  m.OpenForVorgang("v1");
  EXPECT_THROW(m.LinkVorgang("p1", "v1", id), db::EDatabaseError);
  // Ends the failed attempt without storing, so the steps below start from the three links saved
  // before.
  m.Save(false);

  // The row must outlast the first two removals, whichever kind of link goes, and disappear with
  // the third: 1, 1, 0.
  struct {
    const char* Step;
    std::function<void()> Unlink;
    const char* Left;
  } steps[] = {
      {"first document", [&] { m.UnlinkVorgang("v1", id); }, "1"},
      {"purchase order", [&] { m.UnlinkBL("b1", id); }, "1"},
      {"last document", [&] { m.UnlinkVorgang("v2", id); }, "0"},
  };
  for (const auto& s : steps) {
    m.OpenForVorgang("v1");
    s.Unlink();
    // The count is read after the removal has been saved, so it reflects the stored state.
    m.Save(true);
    EXPECT_EQ(Count("T_HERST_AB"), s.Left) << s.Step;
  }
}

TEST_F(HerstABTest, DeletingTheDocumentRemovesConfirmationsLeftWithoutLinks) {
  TDMHerstAB m(*dm_);
  m.OpenForVorgang("v1");
  Add(m, File("a.pdf", "eins"), "v1");
  Add(m, File("b.pdf", "zwei"), "v1");
  // The current record is the one added last, so this links b.pdf and not a.pdf.
  m.LinkBL("b1", m.GetRecordID().str());  // b.pdf also belongs to the purchase order
  m.Save(true);
  // Deleted by plain SQL, past the module, so removing confirmations without links has to work in
  // the database itself.
  Exec(tenant_, {"delete from T_VORGANG where ID = 'v1'"});
  EXPECT_EQ(Q("select DATEINAME from T_HERST_AB"), "b.pdf");
  Exec(tenant_, {"delete from T_BL where ID = 'b1'"});
  EXPECT_EQ(Count("T_HERST_AB"), "0");
}

TEST_F(HerstABTest, SizeLimitIsTwentyMillionBytes) {
  const auto path = kelmoria::testing::TempDir() / "gross.pdf";
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream f(path, std::ios::binary);
    // Moving to the last position and writing one byte gives a file of exactly the limit without
    // producing twenty million bytes of content.
    f.seekp(std::streamoff(kHerstABMaxBytes - 1));
    f.put('x');
  }
  EXPECT_FALSE(HerstABFileTooLarge(path.string())) << "exactly 20,000,000 bytes are accepted";
  TDMHerstAB m(*dm_);
  m.OpenForBL("b1");
  Add(m, path.string(), "", "b1");
  // The length is measured in the database, which shows that a file of the full permitted size
  // also arrives complete.
  EXPECT_EQ(Q("select octet_length(DATEI) from T_HERST_AB"), "20000000");
  std::filesystem::resize_file(path, kHerstABMaxBytes + 1);
  EXPECT_TRUE(HerstABFileTooLarge(path.string())) << "one byte more is refused";
  // The check answers false when there is no size to read; the failure is reported later, when the
  // file is opened.
  EXPECT_FALSE(HerstABFileTooLarge((kelmoria::testing::TempDir() / "fehlt.pdf").string()))
      << "a size that cannot be read is not refused here";
}

TEST_F(HerstABTest, AnUnreadableFileStoresNothing) {
  const std::string missing = (kelmoria::testing::TempDir() / "fehlt.pdf").string();
  const std::string locked = File("gesperrt.pdf", "geheim");
  ::chmod(locked.c_str(), 0);
  const bool root = ::geteuid() == 0;  // root reads it anyway
  TDMHerstAB m(*dm_);
  m.OpenForVorgang("v1");
  for (const std::string& f : root ? std::vector{missing} : std::vector{missing, locked}) {
    // Caught by hand instead of with EXPECT_THROW, because the message the user gets to see is
    // checked as well.
    try {
      m.FindByFileHash(f).str();
      ADD_FAILURE() << f;
    } catch (const EFileError& e) {
      EXPECT_NE(std::string(e.what()).find("kann nicht geöffnet werden"), std::string::npos) << e.what();
    }
    // The file is read before anything is written, so the error leaves no half-finished
    // confirmation behind.
    EXPECT_THROW(Add(m, f, "v1"), EFileError) << f;
  }
  // Saves on purpose: a row or link left pending by the failed attempts would now reach the tables
  // and be counted.
  m.Save(true);
  EXPECT_EQ(Count("T_HERST_AB"), "0");
  EXPECT_EQ(Count("T_HERST_AB_VORGANG"), "0");
}

TEST_F(HerstABTest, NotImplementedOperationsRaise) {
  TDMHerstAB m(*dm_);
  EXPECT_THROW(m.OpenAll(), std::runtime_error);
  EXPECT_THROW(m.OpenRecord("x"), std::runtime_error);
  EXPECT_THROW(m.CopyRecord("x", "y"), std::runtime_error);
  // True even though nothing has been opened, so a caller cannot conclude from it that something
  // was changed.
  EXPECT_TRUE(m.IsModified());
  EXPECT_EQ(m.GetRecordID().str(), "");
}

// A slash in a stored name becomes %47, its decimal character code, so the name can no longer lead
// into another folder. The names ".." and "" cannot serve as file names and are replaced by a
// fixed one.
TEST(HerstABTempFile, StoredNamesStayInsideAPrivateFolder) {
  const db::TBytes bytes{'%', 'P', 'D', 'F'};
  const std::filesystem::path temp = TqvoConfig::GetTempDir();
  struct {
    std::string Name, FileName;
  } cases[] = {{"ab.pdf", "ab.pdf"},
               {"../../etc/passwd", "..%47..%47etc%47passwd"},
               {"/abs/pfad.pdf", "%47abs%47pfad.pdf"},
               {"..", "Datei"},
               {"", "Datei"}};
  std::set<std::filesystem::path> folders;
  for (const auto& c : cases) {
    const auto path = WriteHerstABTempFile(c.Name, bytes);
    EXPECT_EQ(path.filename().string(), c.FileName) << c.Name;
    // Appending an empty part adds a trailing separator, because the configured temporary path
    // ends with one and paths are compared element by element.
    EXPECT_EQ(path.parent_path().parent_path() / "", temp) << c.Name;
    // Both replaced names end up as "Datei", so it takes separate folders to keep such files from
    // overwriting each other.
    EXPECT_TRUE(folders.insert(path.parent_path()).second) << "every file gets a folder of its own";
    struct stat sb {};
    ASSERT_EQ(::stat(path.parent_path().c_str(), &sb), 0);
    // The mask covers the group's and the others' permissions; none of these bits may be set.
    EXPECT_EQ(sb.st_mode & 0077, 0u) << "the folder is the user's alone";
    EXPECT_EQ(kelmoria::testing::ReadFile(path), "%PDF");
  }
}

}  // namespace
