/*
 * Feeds compressed bytes through libbz2 in a pull and push loop: a source callback fills the input
 * block, the decoder fills the output block, and a sink callback takes what came out.
 * DecompressBzip2 holds that loop, DecompressBzip2Stream supplies callbacks over standard streams,
 * and DecompressBzip2File adds the target folder and file. Failures leave as exceptions, so output
 * passed to the sink before an error stays there and the caller has to discard it.
 */
#include "Bzip2Files.h"

#include <bzlib.h>

#include <filesystem>
#include <fstream>
#include <istream>
#include <new>
#include <ostream>
#include <vector>

namespace kelmoria::datamanager {

namespace {

// Ties the decoder's memory to a scope, so an exception from a callback still frees it. Copying is
// barred because libbz2 keeps a pointer back to the very bz_stream it was started with.
class TBzip2Decoder {
 public:
  TBzip2Decoder() {
    const int rc = BZ2_bzDecompressInit(&m_stream, 0, 0);
    if (rc == BZ_MEM_ERROR) throw std::bad_alloc();
    if (rc != BZ_OK) throw EFosArchiveError("bzip2-Dekompression konnte nicht gestartet werden!");
  }
  ~TBzip2Decoder() { BZ2_bzDecompressEnd(&m_stream); }
  TBzip2Decoder(const TBzip2Decoder&) = delete;
  TBzip2Decoder& operator=(const TBzip2Decoder&) = delete;
  bz_stream* operator->() { return &m_stream; }
  bz_stream* get() { return &m_stream; }

 private:
  bz_stream m_stream{};
};

constexpr std::size_t kInputBlock = 1u << 20;  // 1 MiB read from the package
constexpr std::size_t kOutputBlock = 1u << 16;  // 64 KiB blocks written

}  // namespace

std::int64_t DecompressBzip2(const TBzip2Source& aSource, const TBzip2Sink& aSink, const TProgressHandler& aProgress) {
  TBzip2Decoder bz;
  std::vector<char> in(kInputBlock), out(kOutputBlock);
  bool inputEnded = false;
  std::int64_t total = 0;
  TProgressStream stream;
  for (;;) {
    // Refill only once the block is used up: the decoder can stop with input left over because the
    // output block was full, and reading then would overwrite those bytes.
    if (bz->avail_in == 0 && !inputEnded) {
      const std::size_t n = aSource(in.data(), in.size());
      inputEnded = n == 0;
      bz->next_in = in.data();
      bz->avail_in = static_cast<unsigned>(n);
    }
    bz->next_out = out.data();
    bz->avail_out = static_cast<unsigned>(out.size());
    const int rc = BZ2_bzDecompress(bz.get());
    // avail_out counts down the free space, so 65536 minus a remaining 5536 means 60000 new bytes.
    const std::size_t produced = out.size() - bz->avail_out;
    if (rc != BZ_OK && rc != BZ_STREAM_END) {
      if (rc == BZ_MEM_ERROR) throw std::bad_alloc();
      throw EFosArchiveError("Die komprimierten Daten sind beschädigt!");
    }
    if (produced > 0) {
      aSink(out.data(), produced);
      total += static_cast<std::int64_t>(produced);
      stream.SetPosition(total);
      if (aProgress) aProgress(stream);
    }
    if (rc == BZ_STREAM_END) return total;
    // With no input left and no output in this round the decoder can't advance, and without this
    // check the loop would never end. Rounds that still produce output go on, since the decoder
    // may hold finished data after its input is gone.
    if (inputEnded && bz->avail_in == 0 && produced == 0)
      throw EFosArchiveError("Die komprimierten Daten sind unvollständig!");
  }
}

void DecompressBzip2Stream(std::istream* aInput, std::ostream* aOutput, const TProgressHandler& aProgress) {
  if (!aInput)
    throw EFosArchiveError("Komprimierter Eingangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
  if (!aOutput) throw EFosArchiveError("Ausgangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
  // A stream read to its end carries the fail bit, which would make the seek fail, so the state is
  // cleared first.
  aInput->clear();
  aInput->seekg(0);
  DecompressBzip2(
      [&](char* buf, std::size_t n) -> std::size_t {
        // A short last read sets the fail bit but still delivers its bytes through gcount. The
        // next call then ends here with 0.
        if (!*aInput) return 0;
        aInput->read(buf, static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(aInput->gcount());
      },
      [&](const char* data, std::size_t n) {
        if (!aOutput->write(data, static_cast<std::streamsize>(n)))
          throw EFosArchiveError("Fehler beim Schreiben der entpackten Daten!");
      },
      aProgress);
}

void DecompressBzip2File(std::istream* aInput, const std::string& aOutputPath, const TProgressHandler& aProgress) {
  if (!aInput)
    throw EFosArchiveError(
        "Komprimierter Eingangsstream, für Dekompression großer Dateien, wurde nicht initialisiert!");
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(aOutputPath).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
      throw EFosArchiveError("Ausgabeordner " + folder.string() + " konnte nicht erstellt werden!");
  }
  std::ofstream out(aOutputPath, std::ios::binary | std::ios::trunc);
  if (!out) throw EFosArchiveError("Datei " + aOutputPath + " kann nicht erstellt werden!");
  DecompressBzip2Stream(aInput, &out, aProgress);
  // Closing flushes the buffered rest, so a write error such as a full disk may show only now; the
  // state is therefore tested after it.
  out.close();
  if (!out) throw EFosArchiveError("Fehler beim Schreiben der entpackten Daten!");
}

}  // namespace kelmoria::datamanager
