/*
 * Builds compressed block files in memory, byte by byte, so that tests need no binary samples.
 * Short and Int32 lay down the fixed-size fields, Packed compresses one body, and Stream and
 * PoolFile put header, index and bodies together. Both compress the bodies first, since the index
 * in front of them needs the packed sizes and offsets. Lines and BlockBody produce the plain text
 * that goes into a TBody.
 */
#pragma once
// Compressed block files for tests, benchmarks and fuzz seeds: pool files
// and streams in their stored layout, bodies bzip2-compressed.

#include <cstdint>
#include <string>
#include <vector>

#include "BZip2Streams.h"
#include "BlockFileCXF.h"

namespace kelmoria::cxftest {

inline std::string Packed(const std::string& text) {
  TMemoryStream in(text), out;
  BZCompressStream(&in, &out);
  return out.DataString();
}

// Lowest byte first: 293, which is 0x125, becomes 25 01 00 00. The unsigned copy keeps the shifts
// well defined for negative values.
inline void Int32(std::string& s, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// One length byte, then the text padded with zeros, so the field takes capacity + 1 bytes. The
// text must not be longer than capacity, because the subtraction is unsigned.
inline void Short(std::string& s, const std::string& text, std::size_t capacity) {
  s.push_back(static_cast<char>(text.size()));
  s += text;
  s.append(capacity - text.size(), '\0');
}

inline std::string Header(const std::string& text = CXFHeaderDXF) {
  std::string s;
  Short(s, text, 128);
  return s;
}

struct TBody {
  std::string Name, Version, Text;
  // Used by PoolFile alone; Stream has no dependency table and ignores them.
  std::vector<int> Dependencies;  // record indices
};

// A stream as the pool readers write it (bodies back to back).
inline std::string Stream(const std::vector<TBody>& bodies, const std::string& header = Header()) {
  std::string s = header;
  Int32(s, static_cast<std::int32_t>(bodies.size()));
  std::vector<std::string> packed;
  for (const auto& b : bodies) packed.push_back(Packed(b.Text));
  // 133 is the 129-byte header plus the 4-byte count; an index record takes 41 + 17 + 2 + 4 + 4 =
  // 68 bytes. With two bodies the first one starts at 133 + 136 = 269.
  std::int64_t offset = 133 + 68 * static_cast<std::int64_t>(bodies.size());
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    Short(s, bodies[k].Name, 40);
    Short(s, bodies[k].Version, 16);
    s.append(2, '\0');
    Int32(s, static_cast<std::int32_t>(offset));
    Int32(s, static_cast<std::int32_t>(packed[k].size()));
    offset += static_cast<std::int64_t>(packed[k].size());
  }
  // The bodies must follow in index order without gaps, or the offsets written above would not
  // match.
  for (const auto& p : packed) s += p;
  return s;
}

// A pool file: index, dependency table, then the bodies.
inline std::string PoolFile(const std::vector<TBody>& bodies, const std::string& header = Header()) {
  std::string s = header;
  Int32(s, static_cast<std::int32_t>(bodies.size()));
  std::size_t deps = 0;
  for (const auto& b : bodies) deps += b.Dependencies.size();
  std::vector<std::string> packed;
  for (const auto& b : bodies) packed.push_back(Packed(b.Text));
  // Records are 8 bytes longer than in a stream, for the dependency count and first position, and
  // the table adds its own 4-byte count. Two bodies with one dependency give 137 + 152 + 4 = 293.
  std::int64_t offset = 137 + 76 * static_cast<std::int64_t>(bodies.size()) + 4 * static_cast<std::int64_t>(deps);
  // Positions in the dependency table count from 1. If the first body has two dependencies, the
  // second body's entry says 3; a body without any still gets the next position, with a count of
  // 0.
  int first = 1;
  for (std::size_t k = 0; k < bodies.size(); ++k) {
    Short(s, bodies[k].Name, 40);
    Short(s, bodies[k].Version, 16);
    s.append(2, '\0');
    Int32(s, static_cast<std::int32_t>(offset));
    Int32(s, static_cast<std::int32_t>(packed[k].size()));
    Int32(s, static_cast<std::int32_t>(bodies[k].Dependencies.size()));
    Int32(s, first);
    first += static_cast<int>(bodies[k].Dependencies.size());
    offset += static_cast<std::int64_t>(packed[k].size());
  }
  Int32(s, static_cast<std::int32_t>(deps));
  for (const auto& b : bodies)
    for (int d : b.Dependencies) Int32(s, d);
  for (const auto& p : packed) s += p;
  return s;
}

// A block body in the block-file dialect; lines joined with CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

inline std::string BlockBody(const std::string& name, const std::vector<std::string>& entityLines) {
  std::vector<std::string> l = {"0", "BLOCK", "8", "0", "2", name, "10", "0", "20", "0", "30", "0", "3", name, "70", "0"};
  l.insert(l.end(), entityLines.begin(), entityLines.end());
  l.insert(l.end(), {"0", "ENDBLK"});
  return Lines(l);
}

}  // namespace kelmoria::cxftest
