/*
 * Implements the seekable byte streams over a string in memory and over a C FILE, and turns failed
 * file calls into EStreamError. Both kinds keep one position that reading and writing share, so a
 * caller who writes and then reads back must seek first. File failures go through errno into
 * Reason, which joins the operation, the file name and the text of FileErrorReason. After Close a
 * file stream refuses further access, while a second Close does nothing.
 */
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "Translation.h"

namespace kelmoria {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  if (pos_ >= data_.size()) return 0;
  // With 10 bytes, position 8 and count 5 this gives 2. The test above keeps the subtraction from
  // wrapping when a Seek went past the end.
  const std::size_t n = std::min(count, data_.size() - pos_);
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // Position 6 in 4 bytes, writing 3, grows the data to 9; bytes 4 and 5 become zero.
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = static_cast<std::int64_t>(pos_);
  if (origin == TSeekOrigin::soEnd) base = static_cast<std::int64_t>(data_.size());
  const std::int64_t target = base + offset;
  // Checked before pos_ changes, so a refused seek leaves the position alone. Targets past the end
  // are allowed.
  if (target < 0) throw EStreamError("Ungültige Stream-Position");
  pos_ = static_cast<std::size_t>(target);
  return target;
}

void TMemoryStream::SetSize(std::size_t size) {
  data_.resize(size);
  pos_ = std::min(pos_, size);
}

std::string FileErrorReason(int Error) {
  switch (Error) {
    case ENOSPC:
    case EDQUOT:
      return Translate("Auf dem Datenträger ist nicht genug Platz.");
    case EFBIG:
      return Translate("Die Datei ist zu groß für den Datenträger.");
    case EACCES:
    case EPERM:
      return Translate("Keine Berechtigung für diese Datei oder diesen Ordner.");
    case EROFS:
      return Translate("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
      return Translate("Die Datei oder der Ordner existiert nicht.");
    case EIO:
      return Translate("Ein-/Ausgabefehler des Datenträgers.");
    default:
      return std::strerror(Error);
  }
}

namespace {
EStreamError Reason(const std::string& what, const std::string& fileName) {
  // Taken first, because building the message may itself change errno.
  const int error = errno;
  return EStreamError(what + " \"" + fileName + "\": " + FileErrorReason(error), error);
}
}  // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  // The "x" makes fopen fail on an existing file, "w" empties it, and "r+" needs it to exist.
  const char* m = mode == TFileMode::fmOpenRead        ? "rb"
                  : mode == TFileMode::fmCreate        ? "w+b"
                  : mode == TFileMode::fmCreateNew     ? "w+bx"
                                                       : "r+b";
  file_ = std::fopen(fileName.c_str(), m);
  if (!file_) throw Reason("Datei kann nicht geöffnet werden", fileName);
}

TFileStream::~TFileStream() {
  // A writer that wants to know calls Close; here nothing can be reported.
  if (file_) std::fclose(file_);
}

void TFileStream::Close(bool Sync) {
  if (!file_) return;
  std::FILE* f = file_;
  // Cleared before anything can throw, so the destructor never closes the same FILE twice.
  file_ = nullptr;
  int error = 0;
  // An earlier write's errno is gone by now, so the sticky error flag is reported as EIO.
  if (std::ferror(f)) error = EIO;
  if (std::fflush(f) != 0 && !error) error = errno;
  if (Sync && !error && ::fsync(fileno(f)) != 0) error = errno;
  // Runs even after a failure, to release the FILE; the first error is the one kept.
  if (std::fclose(f) != 0 && !error) error = errno;
  if (error) {
    errno = error;
    throw Reason("Schreibfehler in", fileName_);
  }
}

namespace {
[[noreturn]] void Closed(const std::string& fileName) {
  throw EStreamError("Datei ist geschlossen: \"" + fileName + "\"");
}
}  // namespace

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
  if (!file_) Closed(fileName_);
  const std::size_t n = std::fread(buffer, 1, count, file_);
  // A short count alone is just the end of the file.
  if (n < count && std::ferror(file_)) throw Reason("Lesefehler in", fileName_);
  return n;
}

void TFileStream::Write(const void* buffer, std::size_t count) {
  if (!file_) Closed(fileName_);
  if (count == 0) return;
  if (std::fwrite(buffer, 1, count, file_) != count) throw Reason("Schreibfehler in", fileName_);
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  if (!file_) Closed(fileName_);
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(file_, offset, whence) != 0) throw Reason("Ungültige Position in", fileName_);
  return ftello(file_);
}

std::int64_t TFileStream::Size() const {
  if (!file_) Closed(fileName_);
  const off_t here = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  const off_t size = ftello(file_);
  // Restores the position, so asking for the size doesn't disturb reading or writing.
  fseeko(file_, here, SEEK_SET);
  return size;
}

std::string ReadRest(TStream& stream) {
  std::string out;
  char buf[65536];
  for (;;) {
    const std::size_t n = stream.Read(buf, sizeof buf);
    // Only 0 means the end; a shorter read just continues the loop.
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

}  // namespace kelmoria
