/*
 * Gives installation and removal their file helpers: digests, sizes, write permission and a move
 * to the desktop trash. The size, permission and trash functions report trouble through return
 * values or pass over entries they can't handle, while GetFileMD5 raises EOSError. DeleteFolder
 * reserves a name through an info file, then renames the source into the trash, and copies it if
 * the rename fails.
 */
#include "FosFileUtils.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "AppHooks.h"
#include "Md5Digest.h"

namespace kelmoria::datamanager {

namespace fs = std::filesystem;

std::string GetFileMD5(const std::string& aFileName) {
  std::ifstream in(aFileName, std::ios::binary);
  if (!in) throw EOSError::FromErrno(errno, aFileName);
  TMd5 digest;
  std::vector<char> buf(1 << 20);
  // The last read usually falls short and fails the stream, yet gcount still gives its bytes, so
  // they are hashed before the loop tests the state again.
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    digest.Update(buf.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw EOSError::FromErrno(errno, aFileName);
  return digest.Hex();
}

std::int64_t GetFileSize64(const std::string& aFileName) {
  // stat follows symbolic links, so a link to a file gives the size of its target. A folder gives
  // 0, like a missing file.
  struct stat st {};
  if (::stat(aFileName.c_str(), &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? static_cast<std::int64_t>(st.st_size) : 0;
}

std::int64_t GetFolderSize(const std::string& aFolder, bool aRecursive) {
  std::int64_t total = 0;
  std::error_code ec;
  // An error while listing ends the loop without raising, so the result is the sum up to that
  // point; a folder that can't be opened gives 0.
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto& entry = *it;
    std::error_code e2;
    const auto status = entry.symlink_status(e2);
    if (fs::is_directory(status)) {
      // symbolic links to folders are not followed, so no loop is possible
      if (aRecursive && entry.path().filename().string().rfind('.', 0) != 0)
        total += GetFolderSize(entry.path().string(), true);
    } else if (fs::is_regular_file(entry.status(e2))) {
      // The separate error code keeps one unreadable file from ending the whole listing. Links to
      // files count with the size of their target.
      const auto size = entry.file_size(e2);
      if (!e2) total += static_cast<std::int64_t>(size);
    }
  }
  return total;
}

void ClearReadOnlyFlags(const std::string& aFolder) {
  std::error_code ec;
  for (fs::directory_iterator it(aFolder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind('.', 0) == 0) continue;
    std::error_code e2;
    const auto status = it->symlink_status(e2);
    // Setting permissions follows links and would change a file outside this folder, so links are
    // left out.
    if (e2 || fs::is_symlink(status)) continue;
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
      fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, e2);
  }
}

namespace {

fs::path TrashFolder() {
  // A variable that is set but empty counts as unset. With neither variable the result is empty
  // and DeleteFolder returns false.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return fs::path(data) / "Trash";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/Trash";
  return {};
}

// Percent-encodes the path byte by byte but keeps the slashes: a space becomes %20, and the two
// UTF-8 bytes of "ü" become %C3%BC.
std::string UrlPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string r;
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      r += static_cast<char>(c);
    } else {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

}  // namespace

bool DeleteFolder(const std::string& aPath, bool) {
  std::error_code ec;
  const fs::path source = fs::absolute(aPath, ec);
  // The link itself is looked at, not its target, so a link pointing nowhere can still be moved to
  // the trash.
  if (ec || !fs::exists(fs::symlink_status(source, ec))) return false;
  const fs::path trash = TrashFolder();
  if (trash.empty()) return false;
  fs::create_directories(trash / "files", ec);
  fs::create_directories(trash / "info", ec);

  // a free name in the trash; the info file is created exclusively first
  const std::string base = source.filename().string();
  fs::path info, dest;
  for (int n = 1; n < 10000; ++n) {
    // For a source named "Daten" the names tried are "Daten", "Daten.2", "Daten.3" and so on.
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    info = trash / "info" / (name + ".trashinfo");
    dest = trash / "files" / name;
    if (fs::exists(fs::symlink_status(dest, ec))) continue;
    // The "x" mode fails if the info file exists, so two processes deleting folders of the same
    // name can't both claim it.
    std::FILE* f = std::fopen(info.c_str(), "wx");
    if (!f) continue;
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    std::fprintf(f, "[Trash Info]\nPath=%s\nDeletionDate=%s\n", UrlPath(source.string()).c_str(), date);
    std::fclose(f);
    break;
  }
  if (dest.empty()) return false;

  // A rename moves the whole tree in one step but can't cross file systems.
  fs::rename(source, dest, ec);
  if (ec) {
    // another file system: copy into the trash, then remove the original
    fs::copy(source, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    // The original goes only after the copy has finished without an error.
    if (!ec) fs::remove_all(source, ec);
    if (ec) {
      fs::remove_all(dest, ec);
      fs::remove(info, ec);
      return false;
    }
  }
  return true;
}

}  // namespace kelmoria::datamanager
