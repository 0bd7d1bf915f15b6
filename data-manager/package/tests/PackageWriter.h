/*
 * Lays out a package byte by byte at fixed offsets: header, directory records, then the compressed
 * streams one after another. Bytes() does the work with the Put helpers and stores the fields as
 * they are, so tests can write wrong counts, sizes, offsets or digests. Seal() fills in a matching
 * digest and size, and has to run after the entries are complete and before Bytes().
 */
#pragma once
// Builds data packages for the tests, in all three header versions.

#include <bzlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "Md5Digest.h"
#include "UnitFosArchive.h"

namespace kelmoria::datamanager::testing {

inline std::string Bzip2(const std::string& data) {
  // libbz2 asks for the input size plus one percent plus 600 bytes, which is enough for data that
  // doesn't compress.
  std::vector<char> out(data.size() + data.size() / 100 + 600);
  // In: the room available. Out: the compressed length.
  unsigned len = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(data.data()), static_cast<unsigned>(data.size()),
                               9, 0, 0) != BZ_OK)
    throw std::runtime_error("bzip2 failed");
  return std::string(out.data(), len);
}

struct TTestEntry {
  TTestEntry(std::string datei, std::string content, std::string version = "1.0", std::string compressed = {},
             std::int64_t lengthDelta = 0, std::int64_t offsetDelta = 0)
      : Datei(std::move(datei)),
        Content(std::move(content)),
        Version(std::move(version)),
        Compressed(std::move(compressed)),
        LengthDelta(lengthDelta),
        OffsetDelta(offsetDelta) {}
  std::string Datei;  // as stored (Windows-1252, backslashes)
  std::string Content;
  std::string Version;
  std::string Compressed;    // when set, stored instead of Bzip2(Content)
  std::int64_t LengthDelta;  // added to the stored length
  std::int64_t OffsetDelta;  // added to the stored offset
};

struct TTestPackage {
  std::string Tag = kFosFeb19;
  std::string Kuerzel = "AB";
  // The literal is split because "b" is a hex digit and would otherwise become part of the escape.
  std::string Hersteller = "Abacus M\xF6" "bel";
  std::string FOS = "abacus";
  std::string MD5;
  std::int64_t InstGr = 123456;
  std::int32_t Datenversion = 3;
  double Version = 45000.5;
  std::vector<TTestEntry> Entries;
  std::int32_t CountDelta = 0;  // added to the stored entry count

  // Writes at an absolute offset and fills any gap before it with zeros, so fields may be skipped.
  static void Put(std::string& s, std::size_t at, const void* p, std::size_t n) {
    if (s.size() < at + n) s.resize(at + n, '\0');
    std::memcpy(s.data() + at, p, n);
  }
  // A length byte, the text cut to max, then zeros: the field takes max + 1 bytes. "AB" with max 2
  // gives 02 41 42, so the next field starts at 3. max must not exceed 255.
  static void PutShort(std::string& s, std::size_t at, const std::string& text, std::size_t max) {
    const auto len = static_cast<unsigned char>(std::min(text.size(), max));
    Put(s, at, &len, 1);
    Put(s, at + 1, text.data(), len);
    if (s.size() < at + 1 + max) s.resize(at + 1 + max, '\0');
  }
  // Lowest byte first, whatever the host's byte order: 300 as 32 bits becomes 2C 01 00 00.
  // Negative values keep their two's complement pattern.
  template <class T>
  static void PutInt(std::string& s, std::size_t at, T v) {
    unsigned char b[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
    Put(s, at, b, sizeof(T));
  }

  // The digest of the entries' contents and an installed size that holds
  // them, as a well-formed package carries.
  TTestPackage& Seal() {
    TMd5 md5;
    std::int64_t size = 0;
    for (const auto& e : Entries) {
      md5.Update(e.Content.data(), e.Content.size());
      size += static_cast<std::int64_t>(e.Content.size());
    }
    MD5 = md5.Hex();
    // Only ever raised, so a larger size set by the test stays.
    InstGr = std::max(InstGr, size);
    return *this;
  }

  std::string Bytes() const {
    // An unknown tag gets the same layout as kFosApr10, so tests can store tags the reader must
    // refuse.
    const bool feb19 = Tag == kFosFeb19, apr02 = Tag == kFosApr02;
    std::string s;
    PutShort(s, 0, Kuerzel, 2);
    PutShort(s, 3, Hersteller, 40);
    PutShort(s, 44, Tag, 16);
    PutInt<std::int32_t>(s, 61, static_cast<std::int32_t>(Entries.size()) + CountDelta);
    std::size_t at = 65;
    if (feb19) {
      PutInt<std::int64_t>(s, at, InstGr);
      at += 8;
    } else {
      // Keeps only the low 32 bits of the size.
      PutInt<std::uint32_t>(s, at, static_cast<std::uint32_t>(InstGr));
      at += 4;
    }
    PutInt<std::int32_t>(s, at, Datenversion);
    Put(s, at + 4, &Version, 8);
    if (!apr02) {
      PutShort(s, at + 12, FOS, 160);
      PutShort(s, at + 12 + 161, MD5, 32);
    }
    // The fields end at 81, 279 and 275 bytes; the rest up to the directory is zero padding.
    const std::size_t dir = apr02 ? 88 : (feb19 ? 296 : 288);
    const std::size_t rec = feb19 ? 296 : 284;
    s.resize(dir, '\0');
    std::size_t data = dir + rec * Entries.size();
    std::string payload;
    for (std::size_t i = 0; i < Entries.size(); ++i) {
      const auto& e = Entries[i];
      // An empty Compressed means "not set". To store a stream of length 0, give one byte and a
      // LengthDelta of -1.
      const std::string bz = e.Compressed.empty() ? Bzip2(e.Content) : e.Compressed;
      const std::size_t r = dir + rec * i;
      PutShort(s, r, e.Datei, 255);
      // Offsets count from the start of the package. The deltas change only the stored numbers,
      // while the payload itself stays in place.
      const std::int64_t offset = static_cast<std::int64_t>(data + payload.size()) + e.OffsetDelta;
      const std::int64_t length = static_cast<std::int64_t>(bz.size()) + e.LengthDelta;
      if (feb19) {
        // The text ends at 273 and the offset starts at 280, leaving seven zero bytes. In the
        // older record the 19-character field ends exactly at 276, where its offset begins.
        PutShort(s, r + 256, e.Version, 16);
        PutInt<std::int64_t>(s, r + 280, offset);
        PutInt<std::int64_t>(s, r + 288, length);
      } else {
        PutShort(s, r + 256, e.Version, 19);
        PutInt<std::int32_t>(s, r + 276, static_cast<std::int32_t>(offset));
        PutInt<std::int32_t>(s, r + 280, static_cast<std::int32_t>(length));
      }
      payload += bz;
    }
    s.resize(data, '\0');
    return s + payload;
  }
};

}  // namespace kelmoria::datamanager::testing
