// Two local users, each with an embedded database of their own: each gets
// a lock folder of its own, so the second is not locked out by the first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Database.h"
#include "TestEnvironment.h"
#include "MissingDependency.h"

namespace fs = std::filesystem;

namespace {

struct TUser {
  uid_t uid;
  gid_t gid;
};

// code stays -1 when the probe did not exit normally, for example after a signal. output holds
// what it wrote to either stream, so a failed check can show the error text.
struct TProbe {
  int code = -1;
  std::string output;
};

// Runs the probe as the user, with the environment a login session gives:
// no FIREBIRD_LOCK, the runtime folder when there is one.
TProbe RunProbeAs(const TUser& user, const fs::path& db, const std::string& runtimeDir, const fs::path& tempDir,
                  const fs::path& out) {
  pid_t pid = fork();
  if (pid == 0) {
    // Opened before the user changes, because the new user may not be allowed to create files in
    // that folder. The descriptor stays valid afterwards.
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The codes 120, 121 and 127 lie apart from the 0 to 3 of the probe and tell which step
    // failed. _exit ends the child without running the exit handlers copied from the test program.
    if (fd < 0) _exit(121);
    // The order matters: after setuid the process has lost the right to change its groups.
    if (user.uid != ::geteuid() && (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0))
      _exit(120);
    dup2(fd, 1);
    dup2(fd, 2);
    unsetenv("FIREBIRD_LOCK");
    if (runtimeDir.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    setenv("TMPDIR", tempDir.c_str(), 1);
    execl(KELMORIA_EMBEDDED_PROBE, KELMORIA_EMBEDDED_PROBE, db.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  TProbe r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = kelmoria::testing::ReadFile(out);
  while (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
  return r;
}

}  // namespace

TEST(EmbeddedLockFolder, OneFolderPerUserInTheRuntimeFolderElseInTheTemporaryFolder) {
  // A runtime folder already belongs to one user and needs no number. The temporary folder is
  // shared, so there the user id is appended. Null and an empty text both count as no runtime
  // folder, and without a temporary folder /tmp is used.
  EXPECT_EQ(kelmoria::db::EmbeddedLockFolderFor("/run/user/1000", "/tmp", 1000), "/run/user/1000/kelmoria5-firebird");
  EXPECT_EQ(kelmoria::db::EmbeddedLockFolderFor(nullptr, "/var/tmp", 1000), "/var/tmp/kelmoria5-firebird-1000");
  EXPECT_EQ(kelmoria::db::EmbeddedLockFolderFor("", nullptr, 7), "/tmp/kelmoria5-firebird-7");
}

TEST(EmbeddedLockFolder, TwoUsersEachOpenTheirOwnEmbeddedDatabase) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || nobody == nullptr)
    KELMORIA_SKIP_MISSING("switching users needs root and the user \"nobody\"; not tried");
  // a folder every user can reach (the test's own tree is private)
  char tmpl[] = "/tmp/kelmoria-users-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path shared(tmpl);
  ::chmod(shared.c_str(), 0755);
  const fs::path sharedTemp = shared / "tmp";
  // Open to all users with the sticky bit, like /tmp, since both users create their lock folders
  // in it when they have no runtime folder.
  fs::create_directories(sharedTemp);
  ::chmod(sharedTemp.c_str(), 01777);

  struct Case {
    const char* who;
    TUser user;
    bool runtimeFolder;
  } cases[] = {
      {"root with a runtime folder", {0, 0}, true},
      {"nobody without one", {nobody->pw_uid, nobody->pw_gid}, false},
      {"nobody with one", {nobody->pw_uid, nobody->pw_gid}, true},
      {"root without one", {0, 0}, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    // A new folder per case, so no database or runtime folder is left over from the case before.
    const fs::path home = shared / ("user" + std::to_string(++n));
    fs::create_directories(home / "run");
    ::chown(home.c_str(), c.user.uid, c.user.gid);
    ::chown((home / "run").c_str(), c.user.uid, c.user.gid);
    ::chmod((home / "run").c_str(), 0700);
    const std::string runtime = c.runtimeFolder ? (home / "run").string() : std::string();
    TProbe p = RunProbeAs(c.user, home / "own.fdb", runtime, sharedTemp, shared / ("out" + std::to_string(n)));
    ASSERT_EQ(p.code, 0) << p.output;
    // An empty runtime text selects the temporary folder, matching the variable that the probe's
    // environment lacks.
    const std::string expected = kelmoria::db::EmbeddedLockFolderFor(runtime.c_str(), sharedTemp.c_str(), c.user.uid);
    EXPECT_EQ(p.output, expected);
    struct stat sb {};
    // lstat does not follow links, so a symbolic link in place of the folder would fail the
    // directory check.
    ASSERT_EQ(::lstat(expected.c_str(), &sb), 0);
    EXPECT_TRUE(S_ISDIR(sb.st_mode));
    EXPECT_EQ(sb.st_uid, c.user.uid);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);
  }
  // With an error code the clean-up cannot throw and fail a test that has passed.
  std::error_code ec;
  fs::remove_all(shared, ec);
}
