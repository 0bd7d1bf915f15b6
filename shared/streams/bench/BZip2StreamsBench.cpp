// The streams against libbz2's one-call buffer compression on the same data.
#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <random>
#include <vector>

#include "BZip2Streams.h"

namespace {

// The generator has a fixed seed, so each run of the benchmark compresses the same text and the
// rates of two runs can be compared.
std::string SceneLikeData(std::size_t size) {
  std::mt19937 rng(1);
  std::string s;
  s.reserve(size);
  while (s.size() < size) {
    // Integer remainder comes before the division: a draw of 537 gives 537 / 100.0 = 5.37, which
    // to_string writes as "5.370000".
    s += "<object type=\"TMyGLGraphic\" name=\"Grafik" + std::to_string(rng() % 10000) + "\"><position>" +
         std::to_string(rng() % 1000 / 100.0) + " 0 " + std::to_string(rng() % 1000 / 100.0) + ";</position></object>\n";
  }
  // The loop stops at or beyond the size, so the last line is usually cut in the middle.
  s.resize(size);
  return s;
}

// The text of 8 << 20 = 8388608 bytes is built at the first call and then shared by reference. A
// first call inside a timed loop would count the building as well.
const std::string& Data() {
  static const std::string d = SceneLikeData(8 << 20);
  return d;
}

void BM_StreamsCompress(benchmark::State& state) {
  for (auto _ : state) {
    // Both streams are made inside the timed loop, so their setup counts, and dst starts empty in
    // each pass.
    kelmoria::TMemoryStream src(Data()), dst;
    kelmoria::BZCompressStream(&src, &dst);
    benchmark::DoNotOptimize(dst.Size());
  }
  // The rate is based on the uncompressed size here and in the decompression runs, which keeps
  // both directions comparable.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Data().size()));
}

void BM_RawLibbz2Compress(benchmark::State& state) {
  // libbz2 asks for 1 % plus 600 bytes of room for data that do not shrink: 8388608 + 83886 + 600
  // = 8473094.
  std::vector<char> out(Data().size() + Data().size() / 100 + 600);
  for (auto _ : state) {
    // len goes in as the capacity and comes back as the compressed size, so it must be set again
    // in each pass.
    unsigned len = static_cast<unsigned>(out.size());
    // The cast is needed because the C interface takes a non-const source, which it just reads.
    // Block size 1 matches the "BZh1" header that the streams write.
    BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char*>(Data().data()), static_cast<unsigned>(Data().size()), 1, 0, 0);
    benchmark::DoNotOptimize(len);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Data().size()));
}

void BM_StreamsDecompress(benchmark::State& state) {
  kelmoria::TMemoryStream src(Data()), packed;
  // Packing happens once, outside the timing. The loop can reuse packed without a rewind because
  // BZDecompressStream starts at the beginning of its source.
  kelmoria::BZCompressStream(&src, &packed);
  for (auto _ : state) {
    kelmoria::TMemoryStream dst;
    kelmoria::BZDecompressStream(&packed, &dst);
    benchmark::DoNotOptimize(dst.Size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Data().size()));
}

// A destination that is not a memory stream (as a file would be, without
// the disk): the decompressed pieces go through the local buffer and are
// written to it, the way every destination was served before.
class TOtherStream final : public kelmoria::TStream {
 public:
  std::size_t Read(void* buffer, std::size_t count) override { return inner.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { inner.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, kelmoria::TSeekOrigin origin) override { return inner.Seek(offset, origin); }
  std::int64_t Size() const override { return inner.Size(); }
  kelmoria::TMemoryStream inner;
};

void BM_StreamsDecompressThroughBuffer(benchmark::State& state) {
  kelmoria::TMemoryStream src(Data()), packed;
  kelmoria::BZCompressStream(&src, &packed);
  for (auto _ : state) {
    TOtherStream dst;
    kelmoria::BZDecompressStream(&packed, &dst);
    benchmark::DoNotOptimize(dst.Size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Data().size()));
}

void BM_RawLibbz2Decompress(benchmark::State& state) {
  kelmoria::TMemoryStream src(Data()), packed;
  kelmoria::BZCompressStream(&src, &packed);
  // The room is exactly the uncompressed size; with less, libbz2 would stop with an error.
  std::vector<char> out(Data().size());
  for (auto _ : state) {
    unsigned len = static_cast<unsigned>(out.size());
    BZ2_bzBuffToBuffDecompress(out.data(), &len, packed.DataString().data(), static_cast<unsigned>(packed.Size()), 0, 0);
    benchmark::DoNotOptimize(len);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Data().size()));
}

BENCHMARK(BM_StreamsCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibbz2Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamsDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamsDecompressThroughBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLibbz2Decompress)->Unit(benchmark::kMillisecond);

}  // namespace
