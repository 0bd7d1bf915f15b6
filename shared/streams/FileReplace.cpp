/*
 * Replaces a file by writing a temporary beside it and renaming that over the target, so the old
 * content stays until the new one is complete. The temporary's name carries target, host, process
 * id and a running number; the cleanup before each write takes such names apart to find leftovers
 * of processes that are gone. A set guarded by a mutex holds the temporaries this process is still
 * writing, which the cleanup must spare.
 */
#include "FileReplace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "Translation.h"

namespace kelmoria {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view cSuffix = ".kelmoria.tmp";
// Long names are cut in the temporary's name so it stays within the
// file system's 255 bytes.
constexpr std::size_t cTargetPart = 160;

// Other characters become '_', above all '~', at which Parse separates the target from the host.
std::string HostName() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0 || !*buf) return "host";
  std::string out;
  for (const char* c = buf; *c; ++c)
    out += (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '.') ? *c : '_';
  return out;
}

// Fixed at the first call, so names made and names compared agree for the life of the process.
const std::string& ThisHost() {
  static const std::string host = HostName();
  return host;
}

// Temporaries this process is writing now; an older one of the same pid
// (a pid taken again after a kill) is stale.
std::mutex activeMutex;
// Keys are lexically normalised paths; insertion and lookup must both normalise or an active file
// would look stale.
std::set<std::string> active;

struct TParsed {
  std::string Target, Host;
  long Pid = 0;
};

// Reads from the right, because target and host may contain dots. "a.txt~pc.42.7.kelmoria.tmp"
// gives Target "a.txt", Host "pc" and Pid 42. Out may be partly filled when the result is false.
bool Parse(const std::string& Name, TParsed& Out) {
  if (Name.size() <= cSuffix.size() || Name.compare(Name.size() - cSuffix.size(), cSuffix.size(), cSuffix) != 0)
    return false;
  const std::string body = Name.substr(0, Name.size() - cSuffix.size());
  const std::size_t seqDot = body.rfind('.');
  if (seqDot == std::string::npos || seqDot == 0) return false;
  const std::size_t pidDot = body.rfind('.', seqDot - 1);
  const std::size_t tilde = body.rfind('~', pidDot == std::string::npos ? 0 : pidDot);
  if (pidDot == std::string::npos || tilde == std::string::npos || tilde >= pidDot) return false;
  long seq = 0;
  const char* pidBegin = body.data() + pidDot + 1;
  const char* pidEnd = body.data() + seqDot;
  // The digits must reach up to the dot. An empty or overflowing number leaves Pid at 0 and is
  // refused; kill() would take 0 or a negative value for a process group.
  if (std::from_chars(pidBegin, pidEnd, Out.Pid).ptr != pidEnd || Out.Pid <= 0) return false;
  const char* seqEnd = body.data() + body.size();
  if (std::from_chars(body.data() + seqDot + 1, seqEnd, seq).ptr != seqEnd) return false;
  Out.Target = body.substr(0, tilde);
  Out.Host = body.substr(tilde + 1, pidDot - tilde - 1);
  return !Out.Target.empty() && !Out.Host.empty();
}

// Signal 0 only asks whether the process exists. EPERM means it does but belongs to someone else,
// so only ESRCH counts as gone.
bool ProcessGone(long Pid) { return ::kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH; }

// Applied both when naming a temporary and when searching for one, so long names still match.
std::string TargetPart(const std::string& Name) { return Name.substr(0, std::min(Name.size(), cTargetPart)); }

[[noreturn]] void Fail(const std::string& FileName, int Error) {
  throw EStreamError(WithArgs(Translate("Die Datei \"%1\" kann nicht geschrieben werden: %2"),
                              {FileName, FileErrorReason(Error)}),
                     Error);
}

// The rename is on the disk only when the folder is.
void SyncFolder(const fs::path& Folder) {
  const int fd = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // No error is raised, as the new file is already in place by then.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SaveFailureReason(const EStreamError& Error) {
  return Error.SystemError() != 0 ? FileErrorReason(Error.SystemError()) : std::string(Error.what());
}

// The name handed out may be the shortened one, at most 160 bytes for temporaries written here.
bool IsReplacingTemporary(const std::string& Name, std::string* TargetName) {
  TParsed p;
  if (!Parse(Name, p)) return false;
  if (TargetName) *TargetName = p.Target;
  return true;
}

int RemoveStaleTemporaries(const std::string& Folder, const std::string& TargetName) {
  int removed = 0;
  std::error_code ec;
  // Has its own error code, so one file that cannot be removed does not stop the loop over the
  // folder. Links are not followed and stay.
  const auto remove = [&](const fs::path& p) {
    std::error_code rc;
    if (fs::is_regular_file(fs::symlink_status(p, rc)) && fs::remove(p, rc)) ++removed;
  };
  if (!TargetName.empty()) remove(fs::path(Folder) / (TargetName + ".tmp"));
  const std::string wanted = TargetName.empty() ? std::string() : TargetPart(TargetName);
  fs::directory_iterator it(Folder.empty() ? fs::path(".") : fs::path(Folder), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    TParsed p;
    // A process id means nothing on another machine, so temporaries of other hosts are left alone.
    if (!Parse(name, p) || p.Host != ThisHost()) continue;
    if (!wanted.empty() && p.Target != wanted) continue;
    // The process is plainly alive here, so only the set tells a current file from one left by an
    // earlier process with the same id.
    if (p.Pid == ::getpid()) {
      std::lock_guard lock(activeMutex);
      if (active.count(it->path().lexically_normal().string())) continue;
    } else if (!ProcessGone(p.Pid)) {
      continue;
    }
    remove(it->path());
  }
  return removed;
}

void WriteFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write) {
  fs::path target = FileName;
  std::error_code ec;
  // Through a link the file it names is replaced, not the link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (!ec) target = resolved;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A path ending in a slash names no file.
  if (target.filename().empty()) Fail(FileName, EISDIR);
  RemoveStaleTemporaries(folder.string(), target.filename().string());

  static std::atomic<unsigned> sequence{0};
  // In the target's own folder, because rename() cannot cross file systems.
  const fs::path temp = (folder / (TargetPart(target.filename().string()) + "~" + ThisHost() + "." +
                                   std::to_string(::getpid()) + "." + std::to_string(++sequence) + std::string(cSuffix)))
                            .lexically_normal();
  {
    std::lock_guard lock(activeMutex);
    // Entered before the file exists; otherwise another thread's cleanup could find it unlisted
    // and delete it.
    active.insert(temp.string());
  }
  const auto forget = [&] {
    std::lock_guard lock(activeMutex);
    active.erase(temp.string());
  };
  bool made = false;
  try {
    TFileStream out(temp.string(), TFileMode::fmCreateNew);
    // Stays false when creation fails, so a file that already had this name is not deleted.
    made = true;
    struct stat old {};
    // An existing target passes its permission bits on; the mask drops the file type.
    if (::stat(target.c_str(), &old) == 0) ::chmod(temp.c_str(), old.st_mode & 07777);
    Write(out);
    out.Close(true);
    // This failure is caught just below as well, where the temporary is removed and the error
    // raised again with the same code.
    if (::rename(temp.c_str(), target.c_str()) != 0) Fail(FileName, errno);
  } catch (const EStreamError& e) {
    if (made) ::unlink(temp.c_str());
    forget();
    // The file stream's message names the temporary; the user knows the target.
    if (e.SystemError() != 0) Fail(FileName, e.SystemError());
    throw;
  } catch (...) {
    if (made) ::unlink(temp.c_str());
    forget();
    throw;
  }
  forget();
  SyncFolder(folder);
}

void WriteFileReplacing(const std::string& FileName, std::string_view Bytes) {
  WriteFileReplacing(FileName, [&](TStream& out) { out.Write(Bytes.data(), Bytes.size()); });
}

}  // namespace kelmoria
