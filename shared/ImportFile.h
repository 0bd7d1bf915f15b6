#pragma once
// Imports read a whole file, or what it unpacks to, into memory: this is the
// bound, so that a damaged or hostile file is refused with a message instead
// of taking the workstation's memory.

#include <cstdint>
#include <string>

namespace kelmoria {

// Raw files and everything an import unpacks from one file.
inline constexpr std::uint64_t kMaxImportBytes = 256ull << 20;

// The whole file; throws (German, naming the file) when it cannot be read or
// is larger than limit.
std::string ReadImportFile(const std::string& fileName, std::uint64_t limit = kMaxImportBytes);

// The message of a file beyond the bound.
[[noreturn]] void ThrowImportTooLarge(const std::string& fileName, std::uint64_t limit = kMaxImportBytes);

}  // namespace kelmoria
