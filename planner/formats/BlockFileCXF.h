#pragma once
// Compressed DXF block files: the pool file with its index and dependency
// table, the stream of the blocks a parts list needs, and the expansion of
// such a stream into one DXF text with a BLOCKS section.

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Streams.h"

namespace kelmoria {

// A pool file or stream that cannot be used; the message is German.
class ECXFError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t CXFHeaderSize = 129;
inline constexpr std::size_t CXFPoolRecordSize = 76;
inline constexpr std::size_t CXFRecordSize = 68;
inline constexpr const char* CXFHeaderDXF = "Komprimiertes DXF-File Version 1";
inline constexpr const char* CXFHeaderUPF = "Komprimiertes UPF-File Version 1";

// One request of a parts list: pool file, block name, version.
struct TBauliste41_o {
  std::string PoolFile;
  std::string Name;
  std::string Version;
};

// Versions of the requested blocks from the pool file named by the first
// request; blocks it lacks get an empty version and are listed in a warning.
bool ReadBlockPoolEntries(std::vector<TBauliste41_o>& Requests);
// The requested blocks with everything they depend on as a stream from
// position 0 of Output. ECXFError for a bad pool file or a missing block.
bool ReadBlockPoolFile(const std::vector<TBauliste41_o>& Requests, TMemoryStream& Output);

// The stream's blocks as one DXF text, each stamped with its index version.
// False, and the stream's content unchanged, for a stream that cannot be
// expanded; Error (when given) then receives the reason.
bool ExpandCXFBlocks(TMemoryStream* Stream, std::string* Error = nullptr);
// A packed block of a CXF stream: its index version and where its body lies.
struct TCXFBody {
  std::string Version;
  std::size_t Offset = 0, Size = 0;
};
// The blocks of a CXF stream in index order, as the expansion takes them;
// ECXFError where the expansion fails (nothing is written for the diagnosis).
std::vector<TCXFBody> ReadCXFIndex(std::string_view Data);
// One body unpacked and stamped with its version: the text the expansion
// appends for it. Unpacked counts what all calls sharing it have unpacked;
// beyond Room the body is refused (ECXFError).
std::string UnpackCXFBody(std::string_view Data, const TCXFBody& Body, std::atomic<std::size_t>& Unpacked, std::size_t Room);
// Every BLOCK and INSERT of the text carries the version in its VERSION group.
void InjectBlockVersion(const std::string& Version, TMemoryStream& Stream);
// The text and CR LF; ECXFError "Block zu groß!" beyond 5,000,000 bytes.
void WriteCXFLine(TStream& Stream, std::string_view Text);

// Upper bound of an expanded text (a tiny stream could otherwise fill the
// memory); changed by tests only.
extern std::size_t CXFExpandLimit;

// Where diagnostics of unreadable block data are written:
// KELMORIA_LOG_DIR, else $XDG_STATE_HOME/kelmoria5/log, else
// ~/.local/state/kelmoria5/log.
std::string BlockDataLogFolder();

}  // namespace kelmoria
