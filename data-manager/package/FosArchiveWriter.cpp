/*
 * Builds a package in memory and writes it in one go: a 296-byte header, one 296-byte record per
 * entry, then the bzip2 streams back to back. A first pass over the entries gives the digest and
 * installed size for the header, a second compresses each entry and records where its stream
 * starts. The byte offsets used here have to match those that ReadFosHeader and ReadFosDirectory
 * expect.
 */
#include "FosArchiveWriter.h"

#include <bzlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "Md5Digest.h"
#include "TextCodec.h"

namespace kelmoria::datamanager {

namespace {

// Writes at an absolute offset and grows the buffer with zero bytes when needed, so gaps between
// fields come out as zeros.
void Put(std::string& s, std::size_t at, const void* p, std::size_t n) {
  if (s.size() < at + n) s.resize(at + n, '\0');
  std::memcpy(s.data() + at, p, n);
}

// A Pascal short string of at most max bytes in Windows-1252.
void PutShort(std::string& s, std::size_t at, const std::string& utf8, std::size_t max) {
  std::string cp;
  char32_t bad = 0;
  if (Utf8ToCp1252(utf8, cp, bad) != TCp1252Result::Ok || cp.size() > max)
    throw EFosArchiveError("Text passt nicht in das Archiv: " + utf8);
  // The length takes one byte, so max must not exceed 255. Text that is too long raises instead of
  // being cut.
  const auto len = static_cast<unsigned char>(cp.size());
  Put(s, at, &len, 1);
  Put(s, at + 1, cp.data(), cp.size());
  if (s.size() < at + 1 + max) s.resize(at + 1 + max, '\0');
}

template <class T>
void PutInt(std::string& s, std::size_t at, T v) {
  unsigned char b[sizeof(T)];
  // Lowest byte first, whatever the host's order: 296 as a 32-bit value becomes 28 01 00 00 in
  // hex.
  for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
  Put(s, at, b, sizeof(T));
}

std::string Bzip2(const std::string& data) {
  // Incompressible data grows a little, so the buffer gets spare room: 1000 bytes of input get
  // 1610.
  std::string out(data.size() + data.size() / 100 + 600, '\0');
  unsigned len = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(data.data()), static_cast<unsigned>(data.size()), 9,
                               0, 0) != BZ_OK)
    throw EFosArchiveError("bzip2-Kompression fehlgeschlagen");
  out.resize(len);
  return out;
}

}  // namespace

void WriteFosArchive(const std::string& aPackagePath, const TFOSHeaderRecord& aHeader,
                     const std::vector<TFosArchiveEntry>& aEntries) {
  constexpr std::size_t kDirectory = 296, kRecord = 296;
  TMd5 md5;
  std::int64_t size = 0;
  for (const auto& e : aEntries) {
    // The digest runs over the unpacked contents in entry order, which is the order in which
    // ExtractFosArchive recomputes it.
    md5.Update(e.Content.data(), e.Content.size());
    size += static_cast<std::int64_t>(e.Content.size());
  }
  std::string s;
  PutShort(s, 0, aHeader.Kuerzel, 2);
  PutShort(s, 3, aHeader.Hersteller, 40);
  PutShort(s, 44, kFosFeb19, 16);
  PutInt<std::int32_t>(s, 61, static_cast<std::int32_t>(aEntries.size()));
  PutInt<std::int64_t>(s, 65, size);
  PutInt<std::int32_t>(s, 73, aHeader.Datenversion);
  const double version = aHeader.Version.Value();
  Put(s, 77, &version, 8);
  PutShort(s, 85, aHeader.FOS, 160);
  // The name field at 85 takes a length byte and 160 characters, so the digest field starts at
  // 246.
  PutShort(s, 85 + 161, md5.Hex(), 32);
  s.resize(kDirectory, '\0');
  std::string payload;
  // Stream offsets count from the start of the file. With two entries the first stream starts at
  // 296 + 2 * 296 = 888.
  const std::size_t data = kDirectory + kRecord * aEntries.size();
  for (std::size_t i = 0; i < aEntries.size(); ++i) {
    const std::string bz = Bzip2(aEntries[i].Content);
    const std::size_t r = kDirectory + kRecord * i;
    PutShort(s, r, aEntries[i].Datei, 255);
    PutShort(s, r + 256, "1.0", 16);
    PutInt<std::int64_t>(s, r + 280, static_cast<std::int64_t>(data + payload.size()));
    PutInt<std::int64_t>(s, r + 288, static_cast<std::int64_t>(bz.size()));
    payload += bz;
  }
  s.resize(data, '\0');
  // The temporary file lies beside the package, so the rename stays within one file system. The
  // inner block closes the file before it is renamed.
  const std::string temp = aPackagePath + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
    out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
    if (!out) throw EFosArchiveError("Das Archiv " + aPackagePath + " kann nicht geschrieben werden.");
  }
  std::error_code ec;
  std::filesystem::rename(temp, aPackagePath, ec);
  if (ec) throw EFosArchiveError("Das Archiv " + aPackagePath + " kann nicht geschrieben werden.");
}

}  // namespace kelmoria::datamanager
