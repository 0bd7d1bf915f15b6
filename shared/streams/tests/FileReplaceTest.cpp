/*
 * Checks that saving a file leaves either the complete new content or the untouched old one. The
 * tests let saves fail through a size limit, a missing or read-only folder, an exception or a
 * kill, then compare the old content and often the folder's listing, where a forgotten temporary
 * would show. Temporary builds the names that the cleaning test needs, with Host and GonePid
 * supplying this machine's name and a pid without a process. A child process has to be reaped
 * before its pid counts as gone.
 */
#include "FileReplace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "FileSizeLimit.h"
#include "TestEnvironment.h"

namespace kelmoria {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Directory iteration has no defined order, so the names are sorted to be comparable with a fixed
// list.
std::vector<std::string> Names(const fs::path& Folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(Folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Host() {
  char buf[256] = {};
  // One byte less than the buffer is offered, so a host name that gets cut still ends with a NUL.
  gethostname(buf, sizeof buf - 1);
  return buf;
}

// A pid no process has: a child that has ended and been reaped.
pid_t GonePid() {
  const pid_t child = fork();
  // _exit leaves the child without running exit handlers or flushing output buffers copied from
  // the test process, which would print their content twice.
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its pid still exists.
  waitpid(child, nullptr, 0);
  return child;
}

// For "plan.qvv", host "pc" and pid 4711 the name is "plan.qvv~pc.4711.1.kelmoria.tmp".
std::string Temporary(const std::string& Target, const std::string& HostName, long Pid) {
  return Target + "~" + HostName + "." + std::to_string(Pid) + ".1.kelmoria.tmp";
}

TEST(FileStream, CloseReportsWhatTheDiskRefused) {
  // /dev/full takes the buffered bytes and refuses them at the flush:
  // only Close can tell.
  TFileStream out("/dev/full", TFileMode::fmCreate);
  // Three bytes stay in the write buffer, so this call succeeds although the device takes nothing.
  out.Write("abc", 3);
  try {
    out.Close();
    FAIL() << "a full device reported success";
  } catch (const EStreamError& e) {
    // The system's error number must survive into the exception beside the readable text.
    EXPECT_EQ(e.SystemError(), ENOSPC);
    EXPECT_NE(std::string(e.what()).find("nicht genug Platz"), std::string::npos) << e.what();
  }
  // Close failed, yet the stream counts as closed afterwards.
  EXPECT_THROW(out.Write("x", 1), EStreamError) << "a closed stream takes nothing more";
}

TEST(FileReplace, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* why;
    std::size_t limit;  // file size limit while saving; 0: none
    std::size_t size;   // bytes saved
    bool missingFolder;
    const char* reason;
  };
  const Case cases[] = {
      {"a write in the middle fails on the full disk", 4096, 1 << 20, false, "zu groß"},
      {"the data fit the write buffer: only the close fails", 16, 100, false, "zu groß"},
      {"no folder to put the temporary in", 0, 100, true, "existiert nicht"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const fs::path folder = TempDir() / "ziel";
    // Each case starts with an empty folder, so leftovers of the one before cannot appear in the
    // listing.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The folder "fehlt" is not created, so this path has no place for the file or for its
    // temporary.
    const fs::path file = c.missingFolder ? folder / "fehlt" / "plan.qvv" : folder / "plan.qvv";
    if (!c.missingFolder) WriteFile(file, "alte Planung");
    try {
      // The limit object lives just inside the try block. It is destroyed when the save throws
      // too, before the checks below read the files.
      std::optional<testing::TFileSizeLimit> limit;
      if (c.limit) limit.emplace(c.limit);
      WriteFileReplacing(file.string(), std::string(c.size, 'x'));
      FAIL() << "the save reported success";
    } catch (const EStreamError& e) {
      const std::string m = e.what();
      // The message has to name the file the user chose, with its full path.
      EXPECT_NE(m.find(file.string()), std::string::npos) << m;
      EXPECT_NE(m.find(c.reason), std::string::npos) << m;
      EXPECT_EQ(m.find(".kelmoria.tmp"), std::string::npos) << "the user never saw the temporary: " << m;
    }
    // Without the folder there was no old file to keep.
    if (!c.missingFolder) {
      EXPECT_EQ(ReadFile(file), "alte Planung");
      EXPECT_EQ(Names(folder), std::vector<std::string>{"plan.qvv"});
    }
  }
}

TEST(FileReplace, ReadOnlyFolderIsNamedAndKept) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  const fs::path folder = TempDir() / "nurlesen";
  WriteFile(folder / "plan.qvv", "alt");
  // Reading and entering the folder remain possible, but no entry can be created in it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(WriteFileReplacing((folder / "plan.qvv").string(), "neu"), EStreamError);
  // The permissions come back before the next check. EXPECT_THROW does not leave the test on
  // failure, so this line is reached in that case too.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(ReadFile(folder / "plan.qvv"), "alt");
}

TEST(FileReplace, ReplacesKeepingPermissionsAndLinks) {
  const fs::path folder = TempDir() / "rechte";
  WriteFile(folder / "plan.qvv", "alt");
  // 0640 differs from the 0644 that a new file commonly gets, so permissions that were not carried
  // over would show.
  chmod((folder / "plan.qvv").c_str(), 0640);
  // The link's target is relative and is looked up in the link's own folder, not in the working
  // directory.
  fs::create_symlink("plan.qvv", folder / "verweis.qvv");

  // The save goes through the link. Renaming a temporary onto the link's own name would put a
  // plain file in its place and leave plan.qvv old.
  WriteFileReplacing((folder / "verweis.qvv").string(), "neu");
  EXPECT_TRUE(fs::is_symlink(folder / "verweis.qvv")) << "the link still points at the planning";
  EXPECT_EQ(ReadFile(folder / "plan.qvv"), "neu");
  struct stat st {};
  stat((folder / "plan.qvv").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // This target does not exist yet, and its content comes from a writer function instead of a
  // string.
  WriteFileReplacing((folder / "neu.qvv").string(), [](TStream& out) { out.Write("ab", 2); });
  EXPECT_EQ(ReadFile(folder / "neu.qvv"), "ab");
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"neu.qvv", "plan.qvv", "verweis.qvv"}));
}

TEST(FileReplace, AWriterThatThrowsLeavesTheOldFile) {
  const fs::path folder = TempDir() / "abbruch";
  WriteFile(folder / "plan.qvv", "alt");
  // The writer's own exception must arrive unchanged, not turned into a stream error. Four bytes
  // were already written by then, and they must not reach plan.qvv.
  EXPECT_THROW(WriteFileReplacing((folder / "plan.qvv").string(),
                                  [](TStream& out) {
                                    out.Write("halb", 4);
                                    throw std::runtime_error("Abbruch");
                                  }),
               std::runtime_error);
  EXPECT_EQ(ReadFile(folder / "plan.qvv"), "alt");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"plan.qvv"});
}

TEST(FileReplace, StaleTemporariesGoOnlyWhenTheirProcessIsGone) {
  const fs::path folder = TempDir() / "reste";
  // One pid serves several names below, so they differ by host and target alone.
  const long gone = GonePid();
  const struct {
    std::string name;
    bool staleForPlan;  // removed when plan.qvv is cleaned
    bool staleForAll;   // removed when the whole folder is cleaned
  } files[] = {
      {Temporary("plan.qvv", Host(), gone), true, true},
      {"plan.qvv.tmp", true, false},  // the older naming, beside its file only
      {Temporary("plan.qvv", Host(), getppid()), false, false},        // its process still writes
      {Temporary("plan.qvv", "anderer-rechner", gone), false, false},  // another host's save
      {Temporary("block.qvvb", Host(), gone), false, true},
      {"plan.qvv", false, false},
      {"notiz.tmp", false, false},
  };
  for (const auto& f : files) WriteFile(folder / f.name, "x");

  // Two go: the temporary of the ended process and "plan.qvv.tmp". The one for block.qvvb belongs
  // to another target and stays for the next call.
  EXPECT_EQ(RemoveStaleTemporaries(folder.string(), "plan.qvv"), 2);
  for (const auto& f : files) EXPECT_EQ(fs::exists(folder / f.name), !f.staleForPlan) << f.name;
  // Without a target name the whole folder is cleaned. Just the block.qvvb temporary is left to
  // remove, since the first call already took the others.
  EXPECT_EQ(RemoveStaleTemporaries(folder.string()), 1);
  for (const auto& f : files) EXPECT_EQ(fs::exists(folder / f.name), !f.staleForPlan && !f.staleForAll) << f.name;

  std::string target;
  // Both the target and the host contain separators. In "a~b.qvv~h.x.12.1.kelmoria.tmp" the last
  // "~" ends the target, and the numbers are found from the end.
  EXPECT_TRUE(IsReplacingTemporary(Temporary("a~b.qvv", "h.x", 12), &target));
  EXPECT_EQ(target, "a~b.qvv");
  // In turn: no temporary at all, the older naming, an empty target, "x" where the pid belongs,
  // and pid 0.
  for (const char* no : {"plan.qvv", "plan.qvv.tmp", "~h.1.1.kelmoria.tmp", "p~h.x.1.kelmoria.tmp", "p~h.0.1.kelmoria.tmp"})
    EXPECT_FALSE(IsReplacingTemporary(no)) << no;
}

TEST(FileReplace, ASaveKilledMidwayIsCleanedUpByTheNextSave) {
  const fs::path folder = TempDir() / "kill";
  const fs::path file = folder / "plan.qvv";
  WriteFile(file, "alt");
  const pid_t child = fork();
  if (child == 0) {
    WriteFileReplacing(file.string(), [](TStream& out) {
      out.Write(std::string(100000, 'y').data(), 100000);
      // SIGKILL cannot be caught, so no destructor or handler gets to remove the temporary.
      raise(SIGKILL);
    });
    // Reached if the save returns after all; the child then ends normally and the WIFSIGNALED
    // check fails.
    _exit(1);
  }
  int status = 0;
  // This also reaps the child. As a zombie it would still hold its pid, and its temporary could
  // look as if it were in use.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFile(file), "alt");
  ASSERT_EQ(Names(folder).size(), 2u) << "the killed save left its temporary";

  // No separate cleaning call is made: the save itself has to remove what the killed one left.
  WriteFileReplacing(file.string(), "neu");
  EXPECT_EQ(ReadFile(file), "neu");
  EXPECT_EQ(Names(folder), std::vector<std::string>{"plan.qvv"});
}

}  // namespace
}  // namespace kelmoria
