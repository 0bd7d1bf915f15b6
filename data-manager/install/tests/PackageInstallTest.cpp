// Install, update and remove on a temporary installation, with packages the
// test writes and the user's answers scripted.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FirebirdTestDb.h"
#include "LogCapture.h"
#include "PackageInstall.h"
#include "PackageWriter.h"
#include "ParadoxWriter.h"
#include "TestEnvironment.h"

namespace fs = std::filesystem;
using namespace kelmoria::datamanager;
using kelmoria::testing::TempDir;
namespace pkg = kelmoria::datamanager::testing;
using pkg::TTestEntry;
using pkg::TTestPackage;

namespace {

// A file that is missing or can't be opened gives an empty string and no error. Comparing the
// result with an expected text therefore also checks that the file exists.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Missing parent folders are created and an existing file is replaced as a whole, so tests can lay
// out a data folder in any order. Binary mode keeps package bytes unchanged.
void WriteFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// The bytes of an information table for a FOS package.
std::string HerstellerTableBytes(int version, const std::string& name, int year, int month, int day) {
  // The day is not part of the name, so two tables of one month share a path. That works because
  // each call writes the table and reads it back before the next one starts.
  const fs::path tmp = TempDir() / "pxtmp" / (name + std::to_string(year) + std::to_string(month) + ".db");
  pkg::WriteHerstellerTable(tmp, {version, name, year, month, day});
  return ReadFile(tmp);
}

// A FOS package of manufacturer fos (two letters) dated year-month-day.
TTestPackage FosPackage(const std::string& fos, const std::string& name, int year, int month, int day,
                        const std::string& content = "daten") {
  // The defaults suit an installation that succeeds: data version 20 lies inside the accepted
  // range of 1 to 43, and the 3 MB of InstGr is the figure that the questions and sums about disk
  // space report.
  TTestPackage p;
  p.Kuerzel = fos;
  p.Hersteller = name;
  p.FOS = fos;
  p.Datenversion = 20;
  p.Version = kelmoria::TDateTime(year, month, day).Value();
  p.InstGr = 3 * 1048576;
  // Entry names use backslashes and begin with the manufacturer's folder. For "ab" this is
  // ab\abm\paradox\ab_her.db, which ends up below fos in the data folder.
  p.Entries.emplace_back(fos + "\\" + fos + "m\\paradox\\" + fos + "_her.db",
                         HerstellerTableBytes(20, name, year, month, day));
  // This small text is the marker the tests read back to tell which package's data are installed.
  p.Entries.emplace_back(fos + "\\inhalt.txt", content);
  // Sealing comes after the last entry because the digest has to match the entries. Tests that
  // need a wrong digest overwrite MD5 afterwards.
  p.Seal();
  return p;
}

// A real catalogue database with its manufacturer row.
std::string OcdDatabaseBytes(const std::string& name) {
  // The process id keeps test programs that run side by side from working on the same database
  // file.
  const fs::path file = TempDir() / "dbtmp" / (name + std::to_string(::getpid()) + ".fdb");
  fs::create_directories(file.parent_path());
  fs::remove(file);
  {
    // The inner block ends the connection object's life, after an explicit detach, before the file
    // is read as plain bytes. Reading it while still attached could miss pages that were not yet
    // written.
    kelmoria::testing::TFirebirdTestDb db(file);
    db.Execute("create table MANUFACTURER (MANUFACTURER_NAME varchar(80), CONVERT_DATE timestamp)");
    db.Execute("insert into MANUFACTURER values ('" + name + "', '2024-05-06 00:00:00')");
    db.Execute("grant select on MANUFACTURER to public");
    db.Detach();
  }
  std::string bytes = ReadFile(file);
  fs::remove(file);
  return bytes;
}

// Empty content means a real Firebird database is built, which is needed where its manufacturer
// row is to be read. A short text such as "x" is packed as it stands and spares that work.
TTestPackage OcdPackage(const std::string& fos, std::string content = {}) {
  if (content.empty()) content = OcdDatabaseBytes("OCD " + fos);
  TTestPackage p;
  p.Kuerzel = fos.substr(0, 2);
  p.Hersteller = "OCD " + fos;
  p.FOS = fos;
  p.Datenversion = 99;  // not tested for OCD packages
  p.Entries.emplace_back(fos + ".fdb", content);
  p.Seal();
  return p;
}

// Saving under a name used before replaces the earlier package. The extension in the name matters,
// as it decides between FOS and OCD.
fs::path Save(const TTestPackage& p, const std::string& file) {
  const fs::path path = TempDir() / "pakete" / file;
  WriteFile(path, p.Bytes());
  return path;
}

// Replaces the user: packages and answers are queues consumed from the front, while shown collects
// each message with a prefix for its kind. Tests can thus check the wording and the kind of dialog
// with one string comparison.
struct TScriptedDialogs : IDataManagerDialogs {
  std::deque<std::string> packages;
  std::deque<bool> answers;
  std::vector<std::string> shown;  // "kind: text"
  std::string ChoosePackage() override {
    // With nothing queued the chosen path is empty.
    if (packages.empty()) return {};
    auto p = packages.front();
    packages.pop_front();
    return p;
  }
  void Warning(const std::string& t) override { shown.push_back("warning: " + t); }
  void Error(const std::string& t) override { shown.push_back("error: " + t); }
  void Information(const std::string& t) override { shown.push_back("information: " + t); }
  void Confirmation(const std::string& t) override { shown.push_back("confirmation: " + t); }
  bool ConfirmYesNo(const std::string& t) override { return Answer("question: " + t); }
  bool WarnYesNo(const std::string& t) override { return Answer("warning-question: " + t); }
  // The question is recorded before it is answered, so it can be checked even when the answer is
  // no. Without a scripted answer the reply is no, and an unexpected question can't let an action
  // go ahead.
  bool Answer(const std::string& t) {
    shown.push_back(t);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::string Last() const { return shown.empty() ? "" : shown.back(); }
};

class PackageInstallTest : public ::testing::Test {
 protected:
  // The order of these members matters: actions is built from data and dialogs, so both must be
  // declared before it. It is also built before SetUp creates the folder, so its constructor meets
  // a data folder that may not exist yet.
  fs::path data = TempDir() / "daten";
  TScriptedDialogs dialogs;
  TDataManagerActions actions{data.string(), dialogs};
  void SetUp() override { fs::create_directories(data); }
  // The index is valid only for the current list, since installing or removing a manufacturer can
  // shift the rows. Tests look it up again before an action and treat -1 as not listed.
  int Find(const std::string& fos, TDatentyp typ) {
    for (std::size_t i = 0; i < actions.Lines().size(); ++i)
      if (actions.Lines()[i].Row.FOS == fos && actions.Lines()[i].Row.Typ == typ) return static_cast<int>(i);
    return -1;
  }
  // Queues the path first, because actions.Install fetches it through ChoosePackage. The result is
  // that of the installation, and its messages stay in dialogs.shown.
  bool Install(const fs::path& package) {
    dialogs.packages.push_back(package.string());
    return actions.Install();
  }
};

}  // namespace

TEST_F(PackageInstallTest, InstallListsTheManufacturerAndRefusesADuplicate) {
  ASSERT_TRUE(Install(Save(FosPackage("ab", "Abacus", 2024, 1, 10), "ab.fos")));
  EXPECT_EQ(dialogs.Last(), "confirmation: Herstellerdaten wurden erfolgreich installiert.");
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "daten");
  ASSERT_GE(Find("ab", TDatentyp::dtFOS), 0);
  EXPECT_EQ(actions.Lines()[0].Row.Hersteller, "Abacus");

  // the same data name and kind: refused, nothing changes
  EXPECT_FALSE(Install(Save(FosPackage("AB", "Abacus neu", 2025, 1, 10, "anders"), "ab2.fos")));
  EXPECT_EQ(dialogs.Last(), "warning: Dieser Hersteller ist bereits installiert.");
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "daten");

  // the same data name as OCD is another manufacturer's database
  ASSERT_TRUE(Install(Save(OcdPackage("ab"), "ab.ocd")));
  EXPECT_TRUE(fs::is_regular_file(data / "ocd" / "ab.fdb"));
  EXPECT_GE(Find("ab", TDatentyp::dtOCD), 0);
  // no staging or old folders stay behind
  for (const char* kind : {"fos", "ocd"})
    for (const auto& e : fs::directory_iterator(data / kind))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(PackageInstallTest, DataVersionTest) {
  // For FOS the limits are tested on both sides: 0 is too old, 1 and 43 pass, 44 is too new. The
  // same outer values 0 and 44 pass for OCD, whose data version is not judged.
  const struct {
    int version;
    const char* file;
    bool passes;
    const char* message;
  } cases[] = {
      {0, "v0.fos", false, "error: Die Daten des FOS - Archivs sind veraltet"},
      {44, "v44.fos", false, "error: Ihre Kelmoria Version ist veraltet"},
      {1, "v1.fos", true, ""},
      {43, "v43.fos", true, ""},
      {0, "v0.ocd", true, ""},
      {44, "v44.ocd", true, ""},
  };
  for (const auto& c : cases) {
    // The content is a FOS package in each case, even under an .ocd name, so the differing results
    // come from the file extension alone.
    TTestPackage p = FosPackage("xy", "XY", 2024, 1, 1);
    p.Datenversion = c.version;
    dialogs.shown.clear();
    EXPECT_EQ(actions.CheckArchiveVersion(Save(p, c.file).string()), c.passes) << c.file;
    if (!c.passes) {
      ASSERT_EQ(dialogs.shown.size(), 1u);
      // A search with rfind from position 0 can match only at the start, so this compares a prefix
      // and leaves the rest of the message free.
      EXPECT_EQ(dialogs.shown[0].rfind(c.message, 0), 0u) << dialogs.shown[0];
    }
  }
}

TEST_F(PackageInstallTest, ShortSpaceAsksAndHonoursTheAnswer) {
  // Free space is fixed at 1 MB while the package declares 3 MB, so the question appears whatever
  // the real disk holds.
  actions.SetFreeBytesSource([](const std::string&) -> std::int64_t { return 1 * 1048576; });
  const fs::path package = Save(FosPackage("ab", "Abacus", 2024, 1, 10), "ab.fos");
  dialogs.answers = {false};
  EXPECT_FALSE(Install(package));
  EXPECT_EQ(dialogs.Last(),
            "question: Sie benötigen 3 MB freien Speicherplatz, haben aber nur 1 MB zur Verfügung! Wollen Sie trotzdem "
            "fortfahren?");
  EXPECT_FALSE(fs::exists(data / "fos" / "ab"));
  // The same package is tried again with yes. This shows that the earlier refusal left nothing
  // behind that would now count as an installed manufacturer.
  dialogs.answers = {true};
  EXPECT_TRUE(Install(package));
  EXPECT_TRUE(fs::exists(data / "fos" / "ab" / "inhalt.txt"));
}

TEST_F(PackageInstallTest, UpdateOnlyWithNewerData) {
  ASSERT_TRUE(Install(Save(FosPackage("ab", "Abacus", 2024, 6, 1, "alt"), "ab.fos")));
  const int row = Find("ab", TDatentyp::dtFOS);
  ASSERT_GE(row, 0);
  // Measured against the installed date of 1 June 2024, an older and an equal date are refused and
  // only 1 July updates. The updating case must stay last, because the checks after the loop read
  // its data and its message.
  const struct {
    int year, month, day;
    bool updates;
  } cases[] = {{2024, 5, 1, false}, {2024, 6, 1, false}, {2024, 7, 1, true}};
  for (const auto& c : cases) {
    dialogs.packages.push_back(Save(FosPackage("ab", "Abacus", c.year, c.month, c.day, "neu"), "u.fos").string());
    EXPECT_EQ(actions.Update(Find("ab", TDatentyp::dtFOS)), c.updates) << c.month;
    if (!c.updates) {
      EXPECT_EQ(dialogs.Last(),
                "confirmation: Sie haben bereits die aktuellsten Daten des Herstellers. Ein Update wird nicht benötigt.");
    }
  }
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "neu");
  EXPECT_EQ(dialogs.Last(), "confirmation: Herstellerdaten wurden erfolgreich aktualisiert.");

  // kinds and manufacturers must match
  dialogs.packages.push_back(Save(OcdPackage("ab", "x"), "ab.ocd").string());
  EXPECT_FALSE(actions.Update(Find("ab", TDatentyp::dtFOS)));
  EXPECT_EQ(dialogs.Last(), "error: FOS Archive können nicht mit OCD Archiven aktualisiert werden!");
  // The date in 2030 is newer than the installed data, so the refusal can't come from the date
  // check and must come from the differing manufacturer.
  dialogs.packages.push_back(Save(FosPackage("cd", "CD", 2030, 1, 1), "cd.fos").string());
  EXPECT_FALSE(actions.Update(Find("ab", TDatentyp::dtFOS)));
  EXPECT_EQ(dialogs.Last().rfind("confirmation: Das Ausgewählte FOS - Archiv enthält die Daten eines anderen", 0), 0u);
}

TEST_F(PackageInstallTest, FailedUpdateKeepsTheInstalledData) {
  ASSERT_TRUE(Install(Save(FosPackage("ab", "Abacus", 2024, 6, 1, "alt"), "ab.fos")));
  // The 2025 date lets the package pass the date check, so the update gets as far as unpacking
  // before the wrong digest stops it.
  TTestPackage broken = FosPackage("ab", "Abacus", 2025, 1, 1, "neu");
  broken.MD5 = std::string(32, '0');  // does not match what it unpacks
  dialogs.packages.push_back(Save(broken, "broken.fos").string());
  EXPECT_FALSE(actions.Update(Find("ab", TDatentyp::dtFOS)));
  EXPECT_EQ(dialogs.Last().rfind("error: Fehler beim Update der Herstellerdaten!", 0), 0u);
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "alt");
  // Checking the table as well as the text shows that the old folder is there as a whole, not just
  // one file of it.
  EXPECT_TRUE(fs::exists(data / "fos" / "ab" / "abm" / "paradox" / "ab_her.db"));
}

TEST_F(PackageInstallTest, RemoveMovesToTheTrash) {
  ASSERT_TRUE(Install(Save(FosPackage("ab", "Abacus", 2024, 6, 1), "ab.fos")));
  ASSERT_TRUE(Install(Save(OcdPackage("zz"), "zz.ocd")));
  actions.RefreshLists();
  // A no must leave the folder in place. The yes below then removes the same row, so the two
  // results differ by the answer alone.
  dialogs.answers = {false};
  EXPECT_FALSE(actions.DeInstall(Find("ab", TDatentyp::dtFOS)));
  EXPECT_TRUE(fs::exists(data / "fos" / "ab"));
  dialogs.answers = {true};
  EXPECT_TRUE(actions.DeInstall(Find("ab", TDatentyp::dtFOS)));
  EXPECT_EQ(dialogs.Last(), "confirmation: Der Hersteller Abacus wurde erfolgreich deinstalliert.");
  EXPECT_FALSE(fs::exists(data / "fos" / "ab"));
  // With XDG_DATA_HOME set, the trash lies under that folder and not below the home directory. The
  // check then passes without looking, and the test relies on the folder being gone from the data.
  EXPECT_TRUE(fs::exists(kelmoria::testing::HomeDir() / ".local/share/Trash/files/ab/inhalt.txt") ||
              std::getenv("XDG_DATA_HOME"));
  EXPECT_EQ(Find("ab", TDatentyp::dtFOS), -1);
  EXPECT_GE(Find("zz", TDatentyp::dtOCD), 0);
}

TEST(ManufacturerNameTest, HostileNamesAreRefusedBeforeAnythingIsRemoved) {
  const fs::path data = TempDir() / "daten";
  WriteFile(data / "fos" / "keep.txt", "must stay");
  WriteFile(data / "ocd" / "x.fdb", "must stay");
  // Joined to the fos folder, an empty name or "." means that folder itself and ".." the data
  // folder above it. Replacing such a path would take the files of other manufacturers along,
  // which is why the two "must stay" files are read after each name.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "../..", "a/b", "a\\b", std::string("a\x01", 2)}) {
    EXPECT_THROW(CheckManufacturerName(name, "p.fos"), EInstallError) << name;
    TTestPackage p = FosPackage("ab", "Evil", 2024, 1, 1);
    // Only the declared name changes, after the entries were built and sealed for "ab". The
    // refusal must therefore hold even though the entry paths look ordinary.
    p.FOS = name;
    p.Tag = kelmoria::datamanager::kFosApr10;
    const fs::path file = Save(p, "evil.fos");
    TInstallList list;
    list.Init(file.string(), data.string());
    ASSERT_EQ(list.Rows().size(), 1u);
    // InstallChecked returns one text for each package that failed. One row and one failure mean
    // the package was refused without an exception reaching the caller.
    EXPECT_EQ(list.InstallChecked().size(), 1u) << name;
    EXPECT_EQ(ReadFile(data / "fos" / "keep.txt"), "must stay");
    EXPECT_EQ(ReadFile(data / "ocd" / "x.fdb"), "must stay");
    fs::remove(file);
  }
  EXPECT_NO_THROW(CheckManufacturerName("ab", "p.fos"));
}

TEST(InstallListTest, ScansFosBeforeOcdAndCutsLongNames) {
  const fs::path folder = TempDir() / "quelle";
  TTestPackage ocd = OcdPackage("cc", "db");
  WriteFile(folder / "c.ocd", ocd.Bytes());
  // The pair of names sits on the limit: 28 characters are shown in full, while the 29 of the next
  // package are cut to 28 and followed by three dots.
  TTestPackage a = FosPackage("ab", std::string(28, 'N'), 2024, 2, 3);
  WriteFile(folder / "a.fos", a.Bytes());
  TTestPackage b = FosPackage("bb", std::string(29, 'M'), 2024, 2, 3);
  WriteFile(folder / "b.fos", b.Bytes());
  WriteFile(folder / "readme.txt", "no package");

  TInstallList list;
  // Init is given a single package but lists the folder around it, so three rows appear. The text
  // file there is passed over.
  list.Init((folder / "c.ocd").string(), (TempDir() / "daten").string());
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(list.Rows()[2].Row.Typ, TDatentyp::dtOCD);
  for (const auto& r : list.Rows()) {
    EXPECT_TRUE(r.Checked);
    if (r.Row.FOS == "ab") {
      EXPECT_EQ(r.Caption, std::string(28, 'N') + " - ab (03.02.2024)");
    }
    if (r.Row.FOS == "bb") {
      EXPECT_EQ(r.Caption, std::string(28, 'M') + "... - bb (03.02.2024)");
    }
  }
  // The two FOS packages declare 3 MB each, giving 6. The OCD package, for which no size was set
  // here, does not raise the sum.
  EXPECT_EQ(list.NeededMB(), 6);
  // Row 0 is a FOS package because these come before OCD, so unchecking it takes 3 MB off the
  // total.
  list.SetChecked(0, false);
  EXPECT_EQ(list.NeededMB(), 3);

  // A source that does not exist gives an empty list, not an exception, and installing from that
  // list reports no failures.
  TInstallList empty;
  empty.Init((TempDir() / "missing").string(), (TempDir() / "daten").string());
  EXPECT_TRUE(empty.Rows().empty());
  EXPECT_TRUE(empty.InstallChecked().empty());
}

TEST(InstallListTest, AFailingPackageKeepsItsOldDataAndTheOthersInstall) {
  const fs::path data = TempDir() / "daten";
  WriteFile(data / "fos" / "bb" / "inhalt.txt", "alte bb");
  const fs::path folder = TempDir() / "quelle";
  WriteFile(folder / "a.fos", FosPackage("aa", "A", 2024, 1, 1, "neu aa").Bytes());
  TTestPackage bad = FosPackage("bb", "B", 2024, 1, 1, "neu bb");
  // The replaced digest has the usual length but does not match the content, so this package fails
  // on its checksum. It stands between two good ones to show that the run goes on after a failure.
  bad.MD5 = std::string(32, 'f');
  WriteFile(folder / "b.fos", bad.Bytes());
  WriteFile(folder / "c.fos", FosPackage("cc", "C", 2024, 1, 1, "neu cc").Bytes());

  TInstallList list;
  list.Init(folder.string(), data.string());
  ASSERT_EQ(list.Rows().size(), 3u);
  const auto failures = list.InstallChecked();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Ungültige Checksumme"), std::string::npos) << failures[0];
  EXPECT_EQ(ReadFile(data / "fos" / "aa" / "inhalt.txt"), "neu aa");
  EXPECT_EQ(ReadFile(data / "fos" / "bb" / "inhalt.txt"), "alte bb");
  EXPECT_EQ(ReadFile(data / "fos" / "cc" / "inhalt.txt"), "neu cc");
  // installed rows are unchecked, the failed one stays checked for a retry
  for (const auto& r : list.Rows()) EXPECT_EQ(r.Checked, r.Row.FOS == "bb") << r.Row.FOS;
}

TEST(InstallListTest, FullDiskLeavesTheInstalledDataAlone) {
  const fs::path data = TempDir() / "daten";
  WriteFile(data / "fos" / "ab" / "inhalt.txt", "alt");
  const fs::path folder = TempDir() / "quelle";
  // The unpacked text has 256 KB, four times the 64 KB limit set below, so writing it must fail
  // partway. The package itself is written before the fork and is not held to the limit.
  WriteFile(folder / "a.fos", FosPackage("ab", "A", 2024, 1, 1, std::string(256 * 1024, 'z')).Bytes());

  // The limit on file size applies to a whole process and, once the hard limit is lowered, an
  // ordinary process can't raise it again. A child takes it on so that later tests can still write
  // large files.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal ends a process that exceeds the limit. Ignored, it lets the write
    // fail with an error, which the installer can handle much like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{64 * 1024, 64 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &lim);
    TInstallList list;
    list.Init(folder.string(), data.string());
    // Test results recorded in the child would not reach the parent, so the exit code carries the
    // verdict: 0 for exactly one failure. Leaving through _exit skips the exit handlers and
    // buffered output copied from the parent.
    const auto failures = list.InstallChecked();
    ::_exit(failures.size() == 1 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal fails here, before its exit code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "alt");
  // The installed folder must be the only entry left, so the half-written staging folder has to be
  // cleaned up after the failed write.
  for (const auto& e : fs::directory_iterator(data / "fos")) EXPECT_EQ(e.path().filename(), "ab");
}

TEST(PackageScopeTest, APackageWritesOnlyItsOwnManufacturersData) {
  const fs::path data = TempDir() / "daten";
  WriteFile(data / "fos" / "kk" / "inhalt.txt", "kk bleibt");
  WriteFile(data / "ocd" / "kk.fdb", "kk bleibt");
  // Each case is one package for the manufacturer "zz" installed beside the data of "kk".
  // Upper-case entries such as ZZ\inhalt.txt count as its own, and for the same reason zz\a.txt
  // and ZZ\A.txt are one name given twice.
  struct Case {
    const char* what;
    const char* file;  // the extension decides the kind
    std::string tag;
    std::vector<TTestEntry> entries;
    bool seal;          // with digest
    bool installs;
    // Zero keeps the size the package has otherwise. The one case that sets it declares 100 bytes
    // for an entry of 200 and must be refused.
    std::int64_t instGr = 0;  // the declared installed size, when not the default
  };
  const std::string k = kelmoria::datamanager::kFosFeb19;
  const Case cases[] = {
      {"another manufacturer's folder", "zz.fos", k, {{"zz\\inhalt.txt", "zz"}, {"kk\\inhalt.txt", "fremd"}}, true, false},
      {"a file beside the folders", "zz.fos", k, {{"zz", "eine Datei statt des Ordners"}}, true, false},
      {"another catalogue database", "zz.ocd", k, {{"kk.fdb", "fremd"}}, true, false},
      {"a folder in the catalogue folder", "zz.ocd", k, {{"zz\\zz.fdb", "x"}}, true, false},
      // manufacturers ship packages with an empty digest: they install, held
      // to their scope, their sizes and their bzip2 checks all the same
      {"no digest", "zz.fos", k, {{"zz\\inhalt.txt", "zz"}}, false, true},
      {"no digest, older form", "zz.ocd", kelmoria::datamanager::kFosApr10, {{"zz.fdb", "zz"}}, false, true},
      {"no digest, outside its data", "zz.fos", k, {{"zz\\inhalt.txt", "zz"}, {"kk\\inhalt.txt", "x"}}, false, false},
      {"no digest, one name twice", "zz.fos", k, {{"zz\\a.txt", "1"}, {"ZZ\\A.txt", "2"}}, false, false},
      {"no digest, more than it declares", "zz.fos", k, {{"zz\\inhalt.txt", std::string(200, 'x')}}, false, false, 100},
      {"its own folder", "zz.fos", k, {{"ZZ\\inhalt.txt", "zz"}}, true, true},
      {"its own database", "zz.ocd", k, {{"ZZ.fdb", "zz"}}, true, true},
      {"the oldest form has no digest to give", "zz.fos", kelmoria::datamanager::kFosApr02,
       {{"zz\\inhalt.txt", "zz"}}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TTestPackage p;
    p.Tag = c.tag;
    p.Kuerzel = "zz";
    p.FOS = "zz";
    p.Entries = c.entries;
    // An unsealed package keeps its digest empty, which is different from a wrong one: an empty
    // digest is accepted, a mismatch is an error.
    if (c.seal) p.Seal();
    if (c.instGr) p.InstGr = c.instGr;
    const fs::path file = Save(p, c.file);
    // A new capture for each case keeps a log line of an earlier case from satisfying the check
    // below.
    kelmoria::testing::TLogCapture log;
    if (c.installs) {
      EXPECT_NO_THROW(InstallPackageStaged(file.string(), data.string(), {}));
    } else {
      // The text of the exception is examined, so it is caught by hand. If no exception comes, the
      // failure is recorded and the loop goes on with the next case.
      try {
        InstallPackageStaged(file.string(), data.string(), {});
        ADD_FAILURE() << "installed";
      } catch (const std::exception& e) {
        // a refusal names the package, or the entry that stands twice
        const std::string what = e.what();
        EXPECT_TRUE(what.find(file.string()) != std::string::npos ||
                    what.find("Doppelter Dateiname") != std::string::npos)
            << what;
      }
    }
    // The note is expected only for a package that was installed without a digest. A refused one
    // must not log it, even if it had none.
    EXPECT_EQ(log.Has("keine Prüfsumme geprüft"), !c.seal && c.installs) << "the log tells when no digest was checked";
    EXPECT_EQ(ReadFile(data / "fos" / "kk" / "inhalt.txt"), "kk bleibt");
    EXPECT_EQ(ReadFile(data / "ocd" / "kk.fdb"), "kk bleibt");
    // Removing the data of "zz" gives the next case the same starting point. The error code form
    // is used because a refused case may have left nothing to remove.
    std::error_code ec;
    fs::remove_all(data / "fos" / "zz", ec);
    fs::remove(data / "ocd" / "zz.fdb", ec);
    for (const char* kind : {"fos", "ocd"})
      for (const auto& e : fs::directory_iterator(data / kind)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

namespace {
// Stands for a kill: no handler of the installer catches it.
struct TKilled {};

// The manufacturer's data as one text, to compare old and new.
std::string Installed(const fs::path& data, bool ocd) {
  // The placeholders differ from both the old and the new content, so missing or partial data
  // can't pass for either. A FOS folder without its table counts as incomplete even when the text
  // file is there.
  if (ocd) return fs::exists(data / "ocd" / "ab.fdb") ? ReadFile(data / "ocd" / "ab.fdb") : "<fehlt>";
  if (!fs::exists(data / "fos" / "ab" / "abm" / "paradox" / "ab_her.db")) return "<unvollständig>";
  return fs::exists(data / "fos" / "ab" / "inhalt.txt") ? ReadFile(data / "fos" / "ab" / "inhalt.txt") : "<fehlt>";
}
}  // namespace

TEST(InstallRecoveryTest, AKillAtAnyRenameLeavesTheOldOrTheNewDataComplete) {
  const std::string oldDb = "alte Datenbank " + std::string(1000, 'a');
  const std::string newDb = "neue Datenbank " + std::string(1000, 'n');
  for (const bool ocd : {false, true}) {
    // steps: the record written, the old data aside, the new data in, the
    // record of the complete swap renamed into place, the old data to the trash
    for (int step = 1; step <= 6; ++step) {
      SCOPED_TRACE(std::string(ocd ? "OCD" : "FOS") + " step " + std::to_string(step));
      // Each step and kind gets its own data folder, for example daten3f, so what one simulated
      // kill leaves behind can't influence the next round.
      const fs::path data = TempDir() / ("daten" + std::to_string(step) + (ocd ? "o" : "f"));
      fs::path package;
      std::vector<std::string> replace;
      if (ocd) {
        WriteFile(data / "ocd" / "ab.fdb", oldDb);
        package = Save(OcdPackage("ab", newDb), "ab.ocd");
      } else {
        // This package is never saved or installed. Its entries are written out directly as the
        // old data, with backslashes turned into slashes, so the installer runs only once per
        // round.
        const TTestPackage old = FosPackage("ab", "Abacus", 2024, 1, 1, "alt");
        for (const auto& e : old.Entries) {
          std::string rel = e.Datei;
          std::replace(rel.begin(), rel.end(), '\\', '/');
          WriteFile(data / "fos" / rel, e.Content);
        }
        package = Save(FosPackage("ab", "Abacus", 2025, 1, 1, "neu"), "ab.fos");
      }
      // Asked for after the old data are in place. The result tells the staged installation which
      // existing paths the new package replaces.
      replace = InstalledDataPaths(data.string(), "ab", ocd);
      bool killed = false;
      // The hook is called with the number of the step reached, and throwing from it leaves the
      // installer at that point. If a step number is not reached, killed stays false and the round
      // is judged as a completed installation.
      SetInstallStepHook([&](int at) {
        if (at == step) throw TKilled{};
      });
      try {
        InstallPackageStaged(package.string(), data.string(), replace);
      } catch (const TKilled&) {
        killed = true;
      }
      // The hook refers to variables of this round and stays set until replaced, so it must be
      // cleared before recovery and before the round ends.
      SetInstallStepHook({});
      // the next start deals with what the kill left
      const std::vector<std::string> messages = RecoverInterruptedInstalls(data.string());
      // killed before the first record was in place nothing had moved: nothing to tell
      EXPECT_EQ(messages.empty(), !killed || step == 1);
      const std::string now = Installed(data, ocd);
      // the old data come back unless every new entry was in place
      const bool expectNew = !killed || step >= 4;
      EXPECT_EQ(now, expectNew ? (ocd ? newDb : "neu") : (ocd ? oldDb : "alt"));
      for (const char* kind : {"fos", "ocd"}) {
        // A round creates only the folder of its own kind for the old data, so the other may be
        // missing, and iterating over it would throw.
        if (!fs::exists(data / kind)) continue;
        for (const auto& e : fs::directory_iterator(data / kind))
          EXPECT_NE(e.path().filename().string()[0], '.') << "left behind: " << e.path();
      }
    }
  }
}

TEST(InstallRecoveryTest, WorkFoldersOfDeadProcessesGoAndThoseOfLiveOnesStay) {
  const fs::path data = TempDir() / "daten";
  // pid 1 lives as long as the system; 999999999 is no process
  WriteFile(data / "fos" / ".install-999999999-0" / "ab" / "kopie.txt", "halb entpackt");
  WriteFile(data / "fos" / ".old-999999999-1" / "0" / "kopie.txt", "alte Daten ohne Protokoll");
  WriteFile(data / "ocd" / ".install-1-0" / "ab.fdb", "arbeitet noch");
  WriteFile(data / "fos" / "ab" / "inhalt.txt", "bleibt");
  // The number after ".install-" or ".old-" is the id of the process that owned the folder, and it
  // alone decides here whether the folder is still in use. Linux process ids stay below 4194305,
  // so 999999999 can't belong to a running one.
  RecoverInterruptedInstalls(data.string());
  EXPECT_FALSE(fs::exists(data / "fos" / ".install-999999999-0"));
  EXPECT_FALSE(fs::exists(data / "fos" / ".old-999999999-1"));
  EXPECT_TRUE(fs::exists(kelmoria::testing::HomeDir() / ".local/share/Trash/files/.old-999999999-1/0/kopie.txt"))
      << "an old folder without a record may be the only copy: to the trash";
  EXPECT_TRUE(fs::exists(data / "ocd" / ".install-1-0" / "ab.fdb"));
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "bleibt");
  // an empty data folder and a missing one are fine
  EXPECT_TRUE(RecoverInterruptedInstalls((TempDir() / "leer").string()).empty());
}

TEST_F(PackageInstallTest, TheNextInstallRollsBackAKilledOneAndSaysSo) {
  WriteFile(data / "fos" / "ab" / "inhalt.txt", "alt");
  struct TKilledHere {};
  SetInstallStepHook([](int step) {
    if (step == 3) throw TKilledHere{};
  });
  // Called directly with the old folder as the data to replace, and stopped at step 3, before the
  // swap counts as complete. The old data are therefore the ones to be restored.
  EXPECT_THROW(InstallPackageStaged(Save(FosPackage("ab", "Abacus", 2025, 1, 1, "neu"), "ab.fos").string(),
                                    data.string(), {(data / "fos" / "ab").string()}),
               TKilledHere);
  // Without clearing the hook, the following installation would stop at step 3 as well.
  SetInstallStepHook({});
  // Another manufacturer is installed on purpose: recovery covers the whole data folder, not just
  // the data the new package is about.
  ASSERT_TRUE(Install(Save(FosPackage("cd", "CD", 2024, 1, 1), "cd.fos")));
  EXPECT_EQ(ReadFile(data / "fos" / "ab" / "inhalt.txt"), "alt");
  // The notice about the interrupted run comes first and the result of the new installation after
  // it, hence at least two messages.
  ASSERT_GE(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].rfind("information: Eine unterbrochene Installation in ", 0), 0u) << dialogs.shown[0];
}

namespace {
// The calls go into one list in the order they arrive, so a test can check both their sequence and
// their number.
struct TRecordingBar : IProgressBar {
  std::vector<std::string> calls;
  void SetPosition(int p) override { calls.push_back("pos " + std::to_string(p)); }
  void SetMax(int m) override { calls.push_back("max " + std::to_string(m)); }
  void StepIt() override { calls.push_back("step"); }
  void Repaint() override { calls.push_back("repaint"); }
};
}  // namespace

TEST(OcdProgressTest, OcdPackagesMoveTheBarOverTheirSizeFosPackagesPerEntry) {
  // Halves go to the even number: 1 of 200 is 0.5 percent and gives 0, 5 of 200 is 2.5 and gives
  // 2, 199 of 200 is 99.5 and gives 100. A position past the end stays at 100, and a size of 0
  // gives 0 where a division would fail.
  const struct {
    std::int64_t position, size;
    int percent;
  } cases[] = {{0, 200, 0},   {1, 200, 0},   {3, 200, 2},       {5, 200, 2},
               {199, 200, 100}, {200, 200, 100}, {900, 200, 100}, {7, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(OcdPercent(c.position, c.size), c.percent) << c.position << "/" << c.size;

  const fs::path data = TempDir() / "daten";
  fs::create_directories(data);
  TScriptedDialogs dialogs;
  TDataManagerActions actions(data.string(), dialogs);
  TRecordingBar bar;
  actions.SetProgressBar(&bar);
  dialogs.packages.push_back(Save(OcdPackage("ab"), "ab.ocd").string());
  ASSERT_TRUE(actions.Install()) << dialogs.Last();
  // The size that progress is measured against is that of the package file, not of the unpacked
  // database.
  EXPECT_EQ(actions.StreamSize(), static_cast<std::int64_t>(fs::file_size(TempDir() / "pakete" / "ab.ocd")));
  ASSERT_GE(bar.calls.size(), 3u);
  EXPECT_EQ(bar.calls[0], "pos 0");
  EXPECT_EQ(bar.calls[1], "max 100");
  EXPECT_EQ(std::count(bar.calls.begin(), bar.calls.end(), "step"), 0) << "no per-entry bar";
  EXPECT_GT(std::count(bar.calls.begin(), bar.calls.end(), "repaint"), 0);

  bar.calls.clear();
  dialogs.packages.push_back(Save(FosPackage("cd", "CD", 2024, 1, 1), "cd.fos").string());
  ASSERT_TRUE(actions.Install()) << dialogs.Last();
  // FosPackage holds two entries, the table and the text file, so the bar steps twice.
  EXPECT_EQ(std::count(bar.calls.begin(), bar.calls.end(), "step"), 2) << "one step per entry";
  EXPECT_EQ(std::count(bar.calls.begin(), bar.calls.end(), "repaint"), 0);
}
