/*
 * Joins a viewer program and a scene into one file and gets the scene back out. The reader works
 * backwards from the end, since the program's size is stored nowhere: the last 8 bytes give the
 * scene's length, and the tags must stand right before the scene.
 */
#include "ViewerPackage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

namespace {

constexpr char kTag1[] = "QVOFILE   ";
constexpr char kTag2[] = "QVV  ";
constexpr std::int64_t kTrailer = 8, kTags = 15;

std::string WithName(std::string Text, const std::string& Name) {
  const auto at = Text.find("%s");
  if (at != std::string::npos) Text.replace(at, 2, Name);
  return Text;
}

}  // namespace

bool ReadViewerPackage(const std::string& FileName, std::string& Scene) {
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::int64_t size = in.tellg();
  if (size < kTrailer + kTags) return false;
  unsigned char b[8];
  in.seekg(size - kTrailer);
  if (!in.read(reinterpret_cast<char*>(b), 8)) return false;
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[i];
  const auto length = static_cast<std::int64_t>(u);
  // The length must leave room for tags and trailer: in a file of 100 bytes at most 77 passes. A
  // set top bit shows up as a negative number.
  if (length < 0 || length > size - kTrailer - kTags) return false;
  const std::int64_t scene = size - kTrailer - length;
  char tags[kTags];
  in.seekg(scene - kTags);
  // Leaves the stream at the scene's first byte, so the read of the data needs no seek.
  if (!in.read(tags, kTags)) return false;
  if (std::memcmp(tags, kTag1, 10) != 0 || std::memcmp(tags + 10, kTag2, 5) != 0) return false;
  std::string data(static_cast<std::size_t>(length), '\0');
  if (length > 0 && !in.read(data.data(), length)) return false;
  // Set only after every check and read succeeded; on false the caller's string is unchanged.
  Scene = std::move(data);
  return true;
}

void WriteViewerPackage(const std::string& ViewerProgram, const std::string& Scene, const std::string& Target) {
  namespace fs = std::filesystem;
  std::ifstream program(ViewerProgram, std::ios::binary);
  if (!program) throw Tqvo_exception(WithName(_("Das Viewer-Programm %s wurde nicht gefunden."), ViewerProgram));
  const fs::path target(Target);
  const fs::path temp = target.parent_path() / ("." + target.filename().string() + ".part");
  const auto fail = [&](const std::string& reason) {
    // An error while removing is dropped, so the exception still carries the first reason.
    std::error_code ec;
    fs::remove(temp, ec);
    throw Tqvo_exception(WithName(_("Das Viewer-Paket %s konnte nicht geschrieben werden: "), Target) + reason);
  };
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) fail(std::strerror(errno));
    out << program.rdbuf();
    if (!program.good() && !program.eof()) fail(_("Das Viewer-Programm ließ sich nicht lesen."));
    out.write(kTag1, 10);
    out.write(kTag2, 5);
    out.write(Scene.data(), static_cast<std::streamsize>(Scene.size()));
    unsigned char b[8];
    std::uint64_t u = Scene.size();
    // Lowest byte first, whatever the machine's order: 300 is written as 44, 1 and six zeros.
    for (int i = 0; i < 8; ++i, u >>= 8) b[i] = static_cast<unsigned char>(u & 0xff);
    out.write(reinterpret_cast<const char*>(b), 8);
    out.flush();
    if (!out) fail(std::strerror(errno ? errno : EIO));
    out.close();
    // Closing can still report a write error, so it is checked before the rename.
    if (!out) fail(std::strerror(errno ? errno : EIO));
  }
  struct stat st {};
  // Takes over the program's permission bits, or 0755 if they can't be read. The owner's read,
  // write and execute bits are then added: 0644 becomes 0744.
  const mode_t mode = ::stat(ViewerProgram.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0755;
  ::chmod(temp.c_str(), mode | S_IRUSR | S_IWUSR | S_IXUSR);
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (ec) fail(ec.message());
}

}  // namespace kelmoria
