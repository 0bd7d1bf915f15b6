/*
 * Wraps the bzip2 library as streams and builds whole-stream routines on top of them. Bytes
 * written to the compressor collect as packed data in a fixed buffer that goes to the destination
 * when full; the decompressor refills its input buffer when the library has used it up. Both
 * remember their own position in the underlying stream and return to it, so that stream may be
 * moved between calls. Compression has to be closed with Finish, while decompression signals its
 * end by a read of 0 bytes.
 */
#include "BZip2Streams.h"

#include <bzlib.h>

#include <string>
#include <vector>

namespace kelmoria {

namespace {

[[noreturn]] void RaiseLibrary(int code) { throw EBZip2Error("error " + std::to_string(code), code); }

}  // namespace

// ---- compressor

struct TBZCompressionStream::State {
  // The zeroed structure matters: null allocator pointers make the library use malloc and free.
  bz_stream strm{};
  std::vector<char> out = std::vector<char>(BZBufferSize);
};

TBZCompressionStream::TBZCompressionStream(TStream& Dest) : state_(new State), dest_(Dest), destPos_(Dest.Position()) {
  // Block size 1 (100 000 bytes), no diagnostics, default work factor.
  const int r = BZ2_bzCompressInit(&state_->strm, 1, 0, 0);
  if (r != BZ_OK) {
    // The destructor does not run for an object whose constructor throws, so the state is released
    // here.
    delete state_;
    RaiseLibrary(r);
  }
  state_->strm.next_out = state_->out.data();
  state_->strm.avail_out = BZBufferSize;
}

TBZCompressionStream::~TBZCompressionStream() {
  BZ2_bzCompressEnd(&state_->strm);
  delete state_;
}

// Writes the filled part of the buffer and makes all of it available again. With avail_out at
// 65000, 65536 - 65000 = 536 bytes go out.
void TBZCompressionStream::FlushBuffer() {
  const std::size_t n = BZBufferSize - state_->strm.avail_out;
  if (n > 0) {
    if (dest_.Position() != destPos_) dest_.SetPosition(destPos_);
    dest_.Write(state_->out.data(), n);
    destPos_ += static_cast<std::int64_t>(n);
  }
  state_->strm.next_out = state_->out.data();
  state_->strm.avail_out = BZBufferSize;
}

void TBZCompressionStream::Write(const void* Buffer, std::size_t Count) {
  auto& s = state_->strm;
  // The library's field is not const, though it only reads the input.
  s.next_in = const_cast<char*>(static_cast<const char*>(Buffer));
  s.avail_in = static_cast<unsigned>(Count);
  while (s.avail_in > 0) {
    const unsigned before = s.avail_in;
    const int r = BZ2_bzCompress(&s, BZ_RUN);
    // Negative codes are errors, positive ones report progress. Bytes written after Finish end
    // here with the library's sequence error.
    if (r < 0) RaiseLibrary(r);
    // One call may take only part of the input when the output fills up, so the difference is
    // counted.
    consumed_ += before - s.avail_in;
    if (s.avail_out == 0) FlushBuffer();
    if (OnProgress) OnProgress(*this);
  }
}

void TBZCompressionStream::Finish() {
  if (finished_) return;
  // Set before the work, so a Finish that failed is not started again by a second call.
  finished_ = true;
  auto& s = state_->strm;
  s.avail_in = 0;
  for (;;) {
    const int r = BZ2_bzCompress(&s, BZ_FINISH);
    if (r < 0) RaiseLibrary(r);
    if (r == BZ_STREAM_END) break;
    // The library still holds packed data; it needs room before the next call can go on.
    if (s.avail_out == 0) FlushBuffer();
  }
  // Writes the tail that did not fill the buffer.
  FlushBuffer();
}

std::size_t TBZCompressionStream::Read(void*, std::size_t) { throw EBZip2Error("Kompressionsstream ist nicht lesbar"); }

std::int64_t TBZCompressionStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  // Supports only the question for the position: offset 0 from the current place or the end, which
  // coincide here.
  if (Offset == 0 && Origin != TSeekOrigin::soBeginning) return static_cast<std::int64_t>(consumed_);
  throw EBZip2Error("Ungültige Stream-Operation");
}

// ---- decompressor

struct TBZDecompressionStream::State {
  bz_stream strm{};
  std::vector<char> in = std::vector<char>(BZBufferSize);
};

TBZDecompressionStream::TBZDecompressionStream(TStream& Source)
    : state_(new State), source_(Source), readPos_(Source.Position()) {
  const int r = BZ2_bzDecompressInit(&state_->strm, 0, 0);
  if (r != BZ_OK) {
    delete state_;
    RaiseLibrary(r);
  }
}

TBZDecompressionStream::~TBZDecompressionStream() {
  BZ2_bzDecompressEnd(&state_->strm);
  delete state_;
}

std::size_t TBZDecompressionStream::Read(void* Buffer, std::size_t Count) {
  auto& s = state_->strm;
  // Checked once per call; the reads below follow each other from there.
  if (source_.Position() != readPos_) source_.SetPosition(readPos_);
  s.next_out = static_cast<char*>(Buffer);
  s.avail_out = static_cast<unsigned>(Count);
  while (s.avail_out > 0) {
    // Input left from an earlier call is used first. The order of the checks matters after the
    // end: no further input ends the read normally, any further byte raises.
    if (s.avail_in == 0) {
      const std::size_t n = source_.Read(state_->in.data(), BZBufferSize);
      readPos_ += static_cast<std::int64_t>(n);
      if (n == 0) {
        // An empty source is an empty stream; a started one must be complete.
        if (!ended_ && taken_ > 0) RaiseLibrary(BZ_UNEXPECTED_EOF);
        break;
      }
      taken_ += n;
      s.next_in = state_->in.data();
      s.avail_in = static_cast<unsigned>(n);
    }
    // Whatever follows the end of the stream is an error, as the library
    // reports a call after the end; the data before it was delivered.
    if (ended_) RaiseLibrary(BZ_SEQUENCE_ERROR);
    const unsigned before = s.avail_out;
    const int r = BZ2_bzDecompress(&s);
    if (r < 0) RaiseLibrary(r);
    produced_ += before - s.avail_out;
    if (OnProgress) OnProgress(*this);
    if (r == BZ_STREAM_END) {
      // If this call produced nothing, the loop goes on and looks at what follows, because a 0
      // returned here would already mean the end to the caller.
      ended_ = true;
      // Hand out what was produced; the next call checks what follows.
      if (s.avail_out < Count) break;
    }
  }
  return Count - s.avail_out;
}

void TBZDecompressionStream::Write(const void*, std::size_t) { throw EBZip2Error("Dekompressionsstream ist nicht beschreibbar"); }

std::int64_t TBZDecompressionStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin != TSeekOrigin::soBeginning) return static_cast<std::int64_t>(produced_);
  throw EBZip2Error("Ungültige Stream-Operation");
}

// ---- routines

void BZCompressStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress) {
  if (!Source) throw EBZip2Error("Unkomprimierter Eingangsstream für Komprimierungsroutine wurde nicht initialisiert!");
  if (!Dest) throw EBZip2Error("Ausgangsstream für Komprimierungsroutine wurde nicht initialisiert!");
  TBZCompressionStream z(*Dest);
  z.OnProgress = OnProgress;
  // Rewinds the source only; the compressor has already noted where the destination stands.
  Source->SetPosition(0);
  std::vector<char> buf(BZBufferSize);
  for (;;) {
    const std::size_t n = Source->Read(buf.data(), buf.size());
    if (n == 0) break;
    z.Write(buf.data(), n);
  }
  z.Finish();
}

namespace {

// Decompresses all of z into Dest in requests of piece bytes. A memory
// stream standing at its end receives them in place, without a copy
// through a local buffer; what a failed request produced is cut off again,
// as it would never have been written.
void DecompressAll(TBZDecompressionStream& z, TStream& Dest, std::size_t piece) {
  auto* memory = dynamic_cast<TMemoryStream*>(&Dest);
  // Elsewhere than at the end the bytes must overwrite existing ones, which the plain loop below
  // does through Write.
  if (memory && memory->Position() == memory->Size()) {
    std::string& data = memory->DataString();
    for (;;) {
      const std::size_t at = data.size();
      data.resize(at + piece);
      std::size_t n = 0;
      try {
        // The pointer is taken anew each round, since resize may move the data.
        n = z.Read(data.data() + at, piece);
      } catch (...) {
        data.resize(at);
        throw;
      }
      // Cuts the unused part. For 150000 bytes in pieces of 65536 the size ends at 65536, 131072
      // and 150000, and the last read of 0 restores 150000.
      data.resize(at + n);
      // Filling the string directly does not move the stream's position, and the caller expects it
      // behind the data.
      memory->SetPosition(static_cast<std::int64_t>(at + n));
      if (n == 0) return;
    }
  }
  std::vector<char> buf(piece);
  for (;;) {
    const std::size_t n = z.Read(buf.data(), buf.size());
    if (n == 0) break;
    Dest.Write(buf.data(), n);
  }
}

}  // namespace

void BZDecompressStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress) {
  if (!Source) throw EBZip2Error("Komprimierter Eingangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
  if (!Dest) throw EBZip2Error("Ausgangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
  // Must come before the decompressor is created, as that records the source's position.
  Source->SetPosition(0);
  TBZDecompressionStream z(*Source);
  z.OnProgress = OnProgress;
  DecompressAll(z, *Dest, BZBufferSize);
}

bool BZDecompressMemoryStream(TStream* Source, TStream* Dest, const TBZProgressEvent& OnProgress) {
  BZDecompressStream(Source, Dest, OnProgress);
  return true;
}

bool BZDecompressToStream(TStream& Source, TMemoryStream& Dest) {
  // Only an empty Dest then stands at its end and is filled in place; otherwise its old bytes are
  // overwritten from the front.
  Dest.SetPosition(0);
  TBZDecompressionStream z(Source);
  DecompressAll(z, Dest, 100000);
  return true;
}

}  // namespace kelmoria
