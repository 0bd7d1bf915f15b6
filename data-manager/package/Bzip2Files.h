#pragma once
// bzip2 decompression of one stream, from stream to stream or to a file,
// in blocks of 64 KiB.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "UnitFosArchive.h"

namespace kelmoria::datamanager {

// Reads up to n compressed bytes into buf, 0 at the end of the input.
using TBzip2Source = std::function<std::size_t(char* buf, std::size_t n)>;
using TBzip2Sink = std::function<void(const char* data, std::size_t n)>;

// Decompresses exactly one bzip2 stream; bytes after its end are ignored.
// Raises EFosArchiveError for corrupt or incomplete data. Returns the
// number of bytes written.
std::int64_t DecompressBzip2(const TBzip2Source& aSource, const TBzip2Sink& aSink, const TProgressHandler& aProgress);

// From the start of aInput into aOutput.
void DecompressBzip2Stream(std::istream* aInput, std::ostream* aOutput, const TProgressHandler& aProgress = {});
// Into a new (or overwritten) file, creating its folder.
void DecompressBzip2File(std::istream* aInput, const std::string& aOutputPath, const TProgressHandler& aProgress = {});

}  // namespace kelmoria::datamanager
