#pragma once
// Whole-stream bzip2 compression and decompression. Every compressed
// stream is written with block size 100 000 bytes, so it begins "BZh1".
// Failures are EBZip2Error: a missing stream with its fixed German text,
// a library failure as "error <code>" (-5 not bzip2, -4 damaged data,
// -1 bytes behind the end of the stream, -7 stream cut short).

#include <functional>
#include <stdexcept>

#include "Streams.h"

namespace kelmoria {

class EBZip2Error : public std::runtime_error {
 public:
  explicit EBZip2Error(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
  // The library's code, 0 for a missing stream.
  int Code() const { return code_; }

 private:
  int code_;
};

// Called with the working (de)compressor; its Position() is the number of
// uncompressed bytes consumed (compression) or produced (decompression).
using TBZProgressEvent = std::function<void(TStream& Sender)>;

inline constexpr std::size_t BZBufferSize = 65536;

// Compressor writing to a destination from the destination's position at
// creation. Write feeds uncompressed bytes; Finish ends the stream and must
// be called once before the object goes (the destructor only releases the
// library state).
class TBZCompressionStream : public TStream {
 public:
  explicit TBZCompressionStream(TStream& Dest);
  ~TBZCompressionStream() override;
  TBZCompressionStream(const TBZCompressionStream&) = delete;
  TBZCompressionStream& operator=(const TBZCompressionStream&) = delete;

  std::size_t Read(void*, std::size_t) override;
  void Write(const void* Buffer, std::size_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(consumed_); }
  void Finish();

  TBZProgressEvent OnProgress;

 private:
  struct State;
  void FlushBuffer();
  State* state_;
  TStream& dest_;
  std::int64_t destPos_;
  std::uint64_t consumed_ = 0;
  bool finished_ = false;
};

// Decompressor reading from a source from the source's position at creation.
class TBZDecompressionStream : public TStream {
 public:
  explicit TBZDecompressionStream(TStream& Source);
  ~TBZDecompressionStream() override;
  TBZDecompressionStream(const TBZDecompressionStream&) = delete;
  TBZDecompressionStream& operator=(const TBZDecompressionStream&) = delete;

  // Up to Count decompressed bytes; fewer only at the end of the stream.
  std::size_t Read(void* Buffer, std::size_t Count) override;
  void Write(const void*, std::size_t) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() const override { return static_cast<std::int64_t>(produced_); }

  TBZProgressEvent OnProgress;

 private:
  struct State;
  State* state_;
  TStream& source_;
  std::int64_t readPos_;
  std::uint64_t produced_ = 0;
  std::uint64_t taken_ = 0;  // compressed bytes read from the source
  bool ended_ = false;
};

// Compresses all of Source (from byte 0, whatever its position) into Dest
// from Dest's position; afterwards Dest stands behind the written data.
void BZCompressStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress = {});
// Decompresses the stream at byte 0 of Source and appends to Dest at its
// position. A stream cut short raises instead of passing as complete.
void BZDecompressStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress = {});
// As BZDecompressStream; returns true (failures are exceptions).
bool BZDecompressMemoryStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress = {});
// Decompresses the stream at Source's current position (behind a header)
// into Dest from byte 0; bytes of Dest beyond the written length stay.
bool BZDecompressToStream(TStream& Source, TMemoryStream& Dest);

}  // namespace kelmoria
