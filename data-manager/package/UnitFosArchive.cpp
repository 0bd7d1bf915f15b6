/*
 * Reads data packages of three header versions and extracts them. ReadFosHeader checks the version
 * tag and leaves the stream at the directory, which ReadFosDirectory then turns into one common
 * record form; the two must run in that order on the same stream. ExtractFosArchive checks all
 * names, unpacks each entry through DecompressBzip2 into a temporary folder, compares the digest
 * over all entries and only then renames the files into the target. Package faults raise
 * EFosArchiveError and failed system calls mostly EOSError, and the destructors of the local
 * helpers then close descriptors and remove the temporary folder.
 */
#include "UnitFosArchive.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <set>

#include "AppHooks.h"
#include "Bzip2Files.h"
#include "Md5Digest.h"
#include "TextCodec.h"

namespace kelmoria::datamanager {

namespace fs = std::filesystem;

namespace {

const char* const kReadError = "Stream-Lesefehler";

void ReadExact(std::istream& s, void* buf, std::size_t n) {
  s.read(static_cast<char*>(buf), static_cast<std::streamsize>(n));
  // The byte count decides, so a field ending exactly at the end of the file is still accepted.
  if (static_cast<std::size_t>(s.gcount()) != n) throw EFosArchiveError(kReadError);
}

// A short string of aMax: length byte and aMax bytes, of which at most
// aTake count.
std::string ShortString(const unsigned char* p, std::size_t aMax, std::size_t aTake) {
  // The length byte comes from the file and may exceed the field. With aMax 19 and aTake 16, a
  // length byte of 18 gives 16 bytes.
  const std::size_t len = std::min<std::size_t>({p[0], aMax, aTake});
  return Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), len));
}

std::string ReadShortString(std::istream& s, std::size_t aMax) {
  // Holds the largest short string, a length byte plus 255 bytes; aMax must not be greater.
  unsigned char buf[256];
  ReadExact(s, buf, aMax + 1);
  return ShortString(buf, aMax, aMax);
}

// Puts the value together byte by byte, so the host's byte order doesn't matter: 28 01 00 00 in
// hex gives 296. The bits are then copied into T, which also serves double. T must be four or
// eight bytes wide.
template <class T>
T LittleEndian(const unsigned char* p) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  T r;
  if constexpr (sizeof(T) == 8) {
    std::memcpy(&r, &v, 8);
  } else {
    const auto narrow = static_cast<std::uint32_t>(v);
    std::memcpy(&r, &narrow, sizeof(T));
  }
  return r;
}

template <class T>
T ReadValue(std::istream& s) {
  unsigned char buf[sizeof(T)];
  ReadExact(s, buf, sizeof(T));
  return LittleEndian<T>(buf);
}

bool IsKnownTag(const std::string& tag) { return tag == kFosApr02 || tag == kFosApr10 || tag == kFosFeb19; }

class TFd {
 public:
  explicit TFd(int fd) : m_fd(fd) {}
  ~TFd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int get() const { return m_fd; }
  // Unlike the destructor, this reports a failed close, which can be the first sign of a failed
  // write. The member is reset first so that the destructor doesn't close the same number again,
  // which might by then belong to another file.
  void Close() {
    const int fd = m_fd;
    m_fd = -1;
    if (fd >= 0 && ::close(fd) != 0) throw EOSError::FromErrno(errno, "close");
  }

 private:
  int m_fd;
};

void WriteAll(int fd, const char* data, std::size_t n, const std::string& path) {
  while (n > 0) {
    // write may take fewer bytes than offered, so the loop goes on with the rest; a call
    // interrupted by a signal is repeated.
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      throw EOSError::FromErrno(errno, path);
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Works on copies and lowers only A to F, so digests compare equal whatever the case of their hex
// digits.
bool SameDigest(std::string a, std::string b) {
  for (auto* s : {&a, &b})
    for (char& c : *s)
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  return a == b;
}

// Removes the temporary folder unless the extraction got through.
class TTempFolder {
 public:
  explicit TTempFolder(const fs::path& target) {
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards. The
    // folder lies inside the target so that the later renames normally stay on one file system.
    std::string pattern = (target / ".fos-entpacken-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw EOSError::FromErrno(errno, pattern);
    m_path = pattern;
  }
  // Runs after success too, when the files have been moved out and only emptied folders remain.
  // Errors are dropped because a destructor must not throw here.
  ~TTempFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

void CreateFolder(const fs::path& folder) {
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return;
  fs::create_directories(folder, ec);
  // Whether the folder exists now is what counts, not the error code, so it does no harm if
  // another process created it in the meantime.
  if (!fs::is_directory(folder, ec))
    throw EFosArchiveError("Ausgabeordner " + folder.string() + " konnte nicht erstellt werden!");
}

}  // namespace

std::int64_t FosDirectoryOffset(const std::string& tag) {
  if (tag == kFosApr02) return 88;
  if (tag == kFosApr10) return 288;
  // Any other tag ends up here as well, so callers should pass only tags that ReadFosHeader has
  // accepted.
  return 296;
}

std::int64_t FosRecordSize(const std::string& tag) { return tag == kFosFeb19 ? 296 : 284; }

void ReadFosHeader(std::istream* aStream, TFOSHeaderRecord& aHeader) {
  if (!aStream) return;
  std::istream& s = *aStream;
  // Clears values from an earlier use, so fields that a version lacks, such as the digest in "FOS
  // APR02", stay empty.
  aHeader = TFOSHeaderRecord{};
  s.clear();
  s.seekg(0);
  aHeader.Kuerzel = ReadShortString(s, 2);
  aHeader.Hersteller = ReadShortString(s, 40);
  aHeader.Dateiversion = ReadShortString(s, 16);
  if (!IsKnownTag(aHeader.Dateiversion)) throw EFosArchiveError("Falsche Dateiversion!");
  const bool feb19 = aHeader.Dateiversion == kFosFeb19;
  aHeader.AnzahlDateien = ReadValue<std::int32_t>(s);
  // The older forms store 32 bits, read as unsigned so that sizes from 2 to 4 GiB don't turn
  // negative. "FOS FEB19" stores 64 bits.
  aHeader.InstGr = feb19 ? ReadValue<std::int64_t>(s) : static_cast<std::int64_t>(ReadValue<std::uint32_t>(s));
  aHeader.Datenversion = ReadValue<std::int32_t>(s);
  aHeader.Version = TDateTime(ReadValue<double>(s));
  // This version has neither a name nor a digest field. The digest stays empty, and
  // ExtractFosArchive then skips the checksum comparison.
  if (aHeader.Dateiversion == kFosApr02) {
    aHeader.FOS = aHeader.Kuerzel;
  } else {
    aHeader.FOS = ReadShortString(s, 160);
    aHeader.MD5 = ReadShortString(s, 32);
  }
  // Padding follows the last field, so the directory position is sought: the "FOS FEB19" fields
  // end at byte 279 and the directory starts at 296.
  s.seekg(FosDirectoryOffset(aHeader.Dateiversion));
  if (!s) throw EFosArchiveError(kReadError);
}

std::vector<TFOSDateiRecordV2> ReadFosDirectory(std::istream& aStream, const TFOSHeaderRecord& aHeader) {
  const bool v2 = aHeader.Dateiversion == kFosFeb19;
  const std::size_t size = static_cast<std::size_t>(FosRecordSize(aHeader.Dateiversion));
  std::vector<TFOSDateiRecordV2> entries;
  // Sized for the larger record form; the older one fills only the first 284 bytes.
  unsigned char buf[296];
  // records are read one by one: a count the file does not hold ends in a
  // read error, not in a huge allocation
  for (std::int32_t i = 0; i < aHeader.AnzahlDateien; ++i) {
    ReadExact(aStream, buf, size);
    TFOSDateiRecordV2 r;
    r.Datei = ShortString(buf, 255, 255);
    if (v2) {
      // The name takes 256 bytes and the version 17, so the fields end at 273; the 64-bit numbers
      // start after padding at 280.
      r.Version = ShortString(buf + 256, 16, 16);
      r.DateiAnfang = LittleEndian<std::int64_t>(buf + 280);
      r.Dateilaenge = LittleEndian<std::int64_t>(buf + 288);
    } else {
      // Here the version field is 20 bytes long, which puts the 32-bit numbers at 276 and 280.
      // Only 16 characters are taken, as in the newer form.
      r.Version = ShortString(buf + 256, 19, 16);
      r.DateiAnfang = LittleEndian<std::int32_t>(buf + 276);
      r.Dateilaenge = LittleEndian<std::int32_t>(buf + 280);
    }
    entries.push_back(std::move(r));
  }
  return entries;
}

TFosArchiveListing ListFosArchive(const std::string& aPackagePath) {
  std::ifstream in(aPackagePath, std::ios::binary);
  if (!in) throw EOSError::FromErrno(errno, aPackagePath);
  TFosArchiveListing listing;
  ReadFosHeader(&in, listing.Header);
  listing.Entries = ReadFosDirectory(in, listing.Header);
  return listing;
}

std::string CheckedEntryPath(const std::string& aDatei) {
  auto reject = [&] { throw EFosArchiveError("Ungültiger Dateiname im Archiv: " + aDatei); };
  std::string p = aDatei;
  for (char& c : p)
    if (c == '\\') c = '/';
  // The test for an empty name must come first, because front and back need at least one
  // character. A zero byte would cut the name short once it reaches the system as a C string, and
  // a trailing slash leaves no file name.
  if (p.empty() || p.find('\0') != std::string::npos || p.front() == '/' || p.back() == '/') reject();
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) reject();
  std::string result;
  std::size_t start = 0;
  // Splits at slashes and drops empty and "." segments, so "Daten/.//x.dat" becomes "Daten/x.dat".
  // A ".." segment is refused even where it would stay inside the target, as in "a/../b".
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    const std::string segment = p.substr(start, end - start);
    if (segment == "..") reject();
    if (!segment.empty() && segment != ".") {
      if (!result.empty()) result += '/';
      result += segment;
    }
    start = end + 1;
  }
  // A name made up only of dots and separators, such as "./.", leaves nothing to write to.
  if (result.empty()) reject();
  return result;
}

bool ExtractFosArchive(const std::string& aPackagePath, const std::string& aTargetFolder, IProgressBar* aProgressBar,
                       const TProgressHandler& aProgress) {
  std::error_code ec;
  if (!fs::is_regular_file(aPackagePath, ec)) return false;

  fs::path target(aTargetFolder);
  if (!fs::is_directory(target, ec)) {
    fs::create_directories(target, ec);
    if (!fs::is_directory(target, ec))
      throw EFosArchiveError("Ausgabeverzeichnis " + aTargetFolder + " kann " + "nicht erstellt werden!");
  }

  std::ifstream in(aPackagePath, std::ios::binary);
  if (!in) throw EOSError::FromErrno(errno, aPackagePath);
  TFOSHeaderRecord header;
  ReadFosHeader(&in, header);
  if (aProgressBar) {
    aProgressBar->SetPosition(0);
    aProgressBar->SetMax(header.AnzahlDateien - 1);
  }
  const std::vector<TFOSDateiRecordV2> entries = ReadFosDirectory(in, header);
  in.close();

  // every name is checked before anything is written; two entries of one
  // name (also in another case) would overwrite each other
  std::vector<std::string> paths;
  std::set<std::string> seen;
  for (const auto& e : entries) {
    // paths keeps the order of entries, so paths[i] belongs to entries[i] in the unpacking loop.
    // Only the key is lowered; files are created with the case given in the package.
    paths.push_back(CheckedEntryPath(e.Datei));
    std::string key = paths.back();
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!seen.insert(key).second) throw EFosArchiveError("Doppelter Dateiname im Archiv: " + e.Datei);
  }

  // A plain descriptor allows reads at given offsets with pread, so no shared file position has to
  // be kept from entry to entry.
  TFd package(::open(aPackagePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (package.get() < 0) throw EOSError::FromErrno(errno, aPackagePath);
  struct stat st {};
  if (::fstat(package.get(), &st) != 0) throw EOSError::FromErrno(errno, aPackagePath);
  const std::int64_t packageSize = st.st_size;

  TTempFolder temp(target);
  TMd5 digest;
  // the header's installed size bounds what all entries may unpack to: a
  // small package must not fill the disk
  std::int64_t unpacked = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& e = entries[i];
    ProcessMessages();
    // Subtracting after the start has been checked avoids the overflow that start plus length
    // could cause. With a package of 1000 bytes, start 900 and length 200, 200 exceeds the
    // remaining 100 and the entry is refused.
    if (e.DateiAnfang < 0 || e.Dateilaenge < 0 || e.DateiAnfang > packageSize ||
        e.Dateilaenge > packageSize - e.DateiAnfang)
      throw EFosArchiveError(kReadError);

    const fs::path out = temp.Path() / paths[i];
    CreateFolder(out.parent_path());
    TFd file(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.get() < 0) throw EOSError::FromErrno(errno, out.string());

    // read straight from the package within the entry's bounds
    std::int64_t offset = e.DateiAnfang;
    // Counts down the entry's compressed bytes. The source reports the end of input at zero, so a
    // stream can't run on into the next entry's data, and one that is cut short raises.
    std::int64_t left = e.Dateilaenge;
    DecompressBzip2(
        [&](char* buf, std::size_t n) -> std::size_t {
          const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(n)));
          if (want == 0) return 0;
          ssize_t r;
          do r = ::pread(package.get(), buf, want, offset);
          while (r < 0 && errno == EINTR);
          if (r < 0) throw EOSError::FromErrno(errno, aPackagePath);
          // The bounds were checked against the size at opening, so an early end means the file
          // has become shorter since.
          if (r == 0) throw EFosArchiveError(kReadError);
          offset += r;
          left -= r;
          return static_cast<std::size_t>(r);
        },
        [&](const char* data, std::size_t n) {
          // Counted across all entries and tested before writing: with 1000 bytes announced and
          // 990 written, a block of 20 raises and none of it reaches the disk.
          unpacked += static_cast<std::int64_t>(n);
          if (unpacked > header.InstGr)
            throw EFosArchiveError("Das Archiv " + aPackagePath + " entpackt mehr als die angegebenen " +
                                   std::to_string(header.InstGr) + " Bytes und ist evtl. beschädigt!");
          WriteAll(file.get(), data, n, out.string());
          // One digest covers all entries, so they must be unpacked in directory order.
          digest.Update(data, n);
        },
        aProgress);
    // Closed explicitly so that a failure raises here; the destructor would ignore it.
    file.Close();
    ProcessMessages();
    if (aProgressBar) aProgressBar->StepIt();
    ProcessMessages();
  }

  if (!header.MD5.empty() && !SameDigest(digest.Hex(), header.MD5)) {
    // With a single entry the message names the file it would have become, otherwise the package.
    const std::string shown = entries.size() == 1 ? (target / paths[0]).string() : aPackagePath;
    throw EFosArchiveError("Ungültige Checksumme. Datei \"" + shown + "\" ist evtl. beschädigt!");
  }

  // Everything checked out. Look for clashes with what the target holds
  // before moving anything, so a clash cannot leave half the files moved.
  const std::set<std::string> unique(paths.begin(), paths.end());
  for (const auto& rel : unique) {
    // A rename can't replace a folder with a file, so this clash is found before the first move.
    if (fs::is_directory(target / rel, ec))
      throw EFosArchiveError("Datei " + (target / rel).string() + " kann nicht erstellt werden!");
    // Climbs from the file's folder towards the target: for "a/b/c.dat" it checks "a/b", then "a".
    // A file standing where a folder is needed raises.
    for (fs::path parent = fs::path(rel).parent_path(); !parent.empty(); parent = parent.parent_path())
      if (fs::exists(target / parent, ec) && !fs::is_directory(target / parent, ec))
        throw EFosArchiveError("Ausgabeordner " + (target / parent).string() + " konnte nicht erstellt werden!");
  }
  for (const auto& rel : unique) {
    const fs::path dest = target / rel;
    CreateFolder(dest.parent_path());
    // Replaces a file of the same name that already exists in the target.
    fs::rename(temp.Path() / rel, dest, ec);
    if (ec) throw EFosArchiveError("Datei " + dest.string() + " kann nicht erstellt werden!");
  }
  return true;
}

std::string CutText(const std::string& aText, std::size_t aMax) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < aText.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only bytes that start a character are
    // counted. For "Tür" and aMax 2 the third start is found at byte 3, and the first three bytes,
    // "Tü", are returned whole.
    if ((static_cast<unsigned char>(aText[i]) & 0xC0) != 0x80) {
      if (count == aMax) return aText.substr(0, i);
      ++count;
    }
  }
  return aText;
}

// The limits of these setters count characters, not bytes: 255 times "ü" is kept in full and takes
// 510 bytes.
void THerstellerDaten::SetHersteller(const std::string& aText) { Hersteller = CutText(aText, 255); }
void THerstellerDaten::SetFOS(const std::string& aText) { FOS = CutText(aText, 160); }
void THerstellerDaten::SetPfad(const std::string& aText) { Pfad = CutText(aText, 255); }
void THerstellerDaten::SetTypString(const std::string& aText) { TypString = CutText(aText, 6); }

}  // namespace kelmoria::datamanager
