/*
 * Checks bzip2 compression and decompression between streams: round trips, the positions at which
 * reading and writing start, the error codes of bad input and the progress calls. Pattern makes
 * repeatable data, Compress and Decompress run them through fresh memory streams, and FailureCode
 * turns the exception of a bad input into its number. The last test runs the same inputs into a
 * memory stream and into TOtherStream, which hides one behind the general stream interface, and
 * expects equal results.
 */
#include "BZip2Streams.h"

#include <gtest/gtest.h>

#include <random>

#include "TestEnvironment.h"

namespace kelmoria {
namespace {

// The same size and seed give the same bytes, so a failing case can be repeated.
std::string Pattern(std::size_t size, unsigned seed) {
  // Half random, half repetitive, so the data compress but not to nothing.
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  // Blocks of 512 bytes alternate: bytes 0 to 511 run through "abcdefg" again and again, bytes 512
  // to 1023 are random, and so on.
  for (std::size_t i = 0; i < size; ++i) s[i] = (i / 512) % 2 ? static_cast<char>(rng()) : static_cast<char>('a' + i % 7);
  return s;
}

std::string Compress(const std::string& data) {
  TMemoryStream src(data), dst;
  BZCompressStream(&src, &dst);
  return dst.DataString();
}

std::string Decompress(const std::string& packed) {
  TMemoryStream src(packed), dst;
  BZDecompressStream(&src, &dst);
  return dst.DataString();
}

// Gives 0 when nothing is thrown, which no libbz2 error code equals. produced is filled on failure
// alone and otherwise keeps its old content.
int FailureCode(const std::string& packed, std::string* produced = nullptr) {
  TMemoryStream src(packed), dst;
  try {
    BZDecompressStream(&src, &dst);
  } catch (const EBZip2Error& e) {
    // dst outlives the exception, so it still holds what was written before the failure.
    if (produced) *produced = dst.DataString();
    EXPECT_EQ(std::string(e.what()), "error " + std::to_string(e.Code()));
    return e.Code();
  }
  return 0;
}

TEST(BZip2Streams, RoundTripsAtBufferBoundaries) {
  // The sizes lie around the buffer size, where a piece is just filled or one byte spills over,
  // and around the 100000 bytes that name a level 1 block; 450000 needs several blocks.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, BZBufferSize - 1, BZBufferSize, BZBufferSize + 1,
                           std::size_t{100000}, std::size_t{100001}, std::size_t{450000}}) {
    SCOPED_TRACE(size);
    const std::string data = Pattern(size, static_cast<unsigned>(size));
    const std::string packed = Compress(data);
    // Even empty data give a stream with a header, so this holds for size 0 too.
    ASSERT_GE(packed.size(), 4u);
    // The digit behind "BZh" is the block size in units of 100000 bytes. A change of level would
    // show here, although the round trip would still succeed.
    EXPECT_EQ(packed.substr(0, 4), "BZh1");
    EXPECT_EQ(Decompress(packed), data);
  }
}

// A source without a single byte counts as empty data and raises nothing, whereas a source that
// ends behind its header is cut short and raises -7.
TEST(BZip2Streams, EmptySourceDecompressesToNothing) { EXPECT_EQ(Decompress(""), ""); }

TEST(BZip2Streams, SourcePositionDoesNotMatterAndDestinationIsAppended) {
  const std::string data = Pattern(70000, 3);
  TMemoryStream src(data);
  // Compression must go back to byte 0. If it started here, the first 12345 bytes would be lost
  // and the comparison below would fail.
  src.SetPosition(12345);
  TMemoryStream dst("HEAD");
  // The destination is not rewound: writing goes on from its position, here behind "HEAD".
  dst.SetPosition(4);
  BZCompressStream(&src, &dst);
  EXPECT_EQ(src.Position(), src.Size());
  EXPECT_EQ(dst.Position(), dst.Size());
  EXPECT_EQ(dst.DataString().substr(4), Compress(data));

  TMemoryStream packed(Compress(data)), out;
  BZDecompressStream(&packed, &out);
  packed.SetPosition(packed.Size());  // rewound by the routine
  EXPECT_TRUE(BZDecompressMemoryStream(&packed, &out));
  // out stood at its end after the first call, so the second one added the data again.
  EXPECT_EQ(out.DataString(), data + data);
}

TEST(BZip2Streams, CorruptInputRaisesTheLibraryCode) {
  const std::string data = Pattern(200000, 9);
  const std::string packed = Compress(data);
  std::string damaged = packed;
  // Flipping bits in two bytes keeps the length and the header, so the fault shows up inside the
  // block data.
  damaged[packed.size() / 2] ^= 0x55;
  damaged[packed.size() / 2 + 1] ^= 0x55;

  struct Case {
    const char* what;
    std::string input;
    // libbz2's codes: -5 is a wrong magic number at the start, -4 damaged data, -7 an end of input
    // before the end of the stream.
    int code;
  } cases[] = {
      {"not bzip2", "this is plain text, not a compressed stream", -5},
      {"damaged block", damaged, -4},
      {"cut short", packed.substr(0, packed.size() - 10), -7},
      {"cut after the header", packed.substr(0, 4), -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FailureCode(c.input), c.code);
  }
}

// The stream itself is complete, so its 150000 bytes are already written when the rest is met. The
// code -1 is libbz2's sequence error, and a caller that catches it can still use the output.
TEST(BZip2Streams, BytesBehindTheStreamFailAfterAllDataWasProduced) {
  const std::string data = Pattern(150000, 5);
  std::string produced;
  EXPECT_EQ(FailureCode(Compress(data) + "garbage", &produced), -1);
  EXPECT_EQ(produced, data);
}

TEST(BZip2Streams, MissingStreamsRaiseTheirTexts) {
  TMemoryStream s;
  // Returns an empty text when fn throws nothing, so a missing exception fails the comparison.
  // Exceptions of other types pass through and fail the test.
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const EBZip2Error& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([&] { BZCompressStream(nullptr, &s); }),
            "Unkomprimierter Eingangsstream für Komprimierungsroutine wurde nicht initialisiert!");
  EXPECT_EQ(message([&] { BZCompressStream(&s, nullptr); }),
            "Ausgangsstream für Komprimierungsroutine wurde nicht initialisiert!");
  EXPECT_EQ(message([&] { BZDecompressStream(nullptr, &s); }),
            "Komprimierter Eingangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
  EXPECT_EQ(message([&] { BZDecompressStream(&s, nullptr); }),
            "Ausgangsstream für Dekomprimierungsroutine wurde nicht initialisiert!");
}

TEST(BZip2Streams, BodyBehindAHeaderInAFile) {
  const std::string data = Pattern(120000, 11);
  const auto path = (testing::TempDir() / "header.bin").string();
  {
    // The inner block ends the life of this stream, so the file is closed before it is opened
    // again for reading.
    TFileStream f(path, TFileMode::fmCreate);
    const std::string header(256, 'H');
    f.Write(header.data(), header.size());
    TMemoryStream src(data);
    BZCompressStream(&src, &f);
  }
  TFileStream f(path, TFileMode::fmOpenRead);
  // BZDecompressToStream reads from the current position, so the caller has to step over the 256
  // header bytes first.
  f.SetPosition(256);
  // The destination is 50 bytes longer than the data and is written from its start. It is neither
  // cleared nor cut to the new length.
  TMemoryStream dst(std::string(data.size() + 50, 'x'));
  EXPECT_TRUE(BZDecompressToStream(f, dst));
  EXPECT_EQ(dst.DataString().substr(0, data.size()), data);
  EXPECT_EQ(dst.DataString().substr(data.size()), std::string(50, 'x'));  // left as it was

  TMemoryStream whole;
  try {
    // BZDecompressStream goes back to byte 0 even though f stood elsewhere, meets the letters "HH"
    // instead of "BZ" and raises -5.
    BZDecompressStream(&f, &whole);
    ADD_FAILURE() << "decompressed from byte 0 through the header";
  } catch (const EBZip2Error& e) {
    EXPECT_EQ(e.Code(), -5);
  }
}

TEST(BZip2Streams, ProgressGrowsToTheUncompressedSize) {
  const std::string data = Pattern(300000, 13);
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress ? "compress" : "decompress");
    std::vector<std::int64_t> seen;
    // Whichever stream is passed as sender, its position has to count uncompressed bytes.
    auto progress = [&](TStream& sender) { seen.push_back(sender.Position()); };
    TMemoryStream src(compress ? data : Compress(data)), dst;
    if (compress)
      BZCompressStream(&src, &dst, progress);
    else
      BZDecompressStream(&src, &dst, progress);
    ASSERT_FALSE(seen.empty());
    // Equal neighbours are allowed, so a call without any advance is no error.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The last call must report the full 300000 bytes in both directions; the position in the
    // packed source would be a different number when decompressing.
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(data.size()));
  }
}

// Memory streams standing at their end are filled in place; every other
// destination through a buffer. Both must end with the same bytes, also
// when the data fail halfway.
class TOtherStream final : public TStream {
 public:
  explicit TOtherStream(std::string data) : inner(std::move(data)) {}
  std::size_t Read(void* buffer, std::size_t count) override { return inner.Read(buffer, count); }
  void Write(const void* buffer, std::size_t count) override { inner.Write(buffer, count); }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return inner.Seek(offset, origin); }
  std::int64_t Size() const override { return inner.Size(); }
  TMemoryStream inner;
};

TEST(BZip2Streams, MemoryDestinationsEndAsAnyOtherStream) {
  const std::string data = Pattern(400000, 17);
  const std::string packed = Compress(data);
  std::string damaged = packed;
  // At level 1 the 400000 bytes fill several blocks. Damage at three quarters leaves earlier
  // blocks readable, so the failure comes after some output was written.
  damaged[packed.size() * 3 / 4] ^= 0x55;
  damaged[packed.size() * 3 / 4 + 1] ^= 0x55;
  const struct {
    const char* what;
    std::string input;
  } inputs[] = {{"whole", packed}, {"damaged", damaged}, {"cut short", packed.substr(0, packed.size() / 2)},
                {"garbage behind", packed + "xyz"}, {"empty", ""}};
  const struct {
    const char* what;
    std::string before;
    // Position 4 is the end of "HEAD", 5 lies within the 70000 bytes and gets overwritten, and 9
    // leaves a gap behind "AB" that both kinds of stream must fill alike.
    std::int64_t position;
  } destinations[] = {{"empty", "", 0}, {"at its end", "HEAD", 4}, {"in the middle", std::string(70000, 'm'), 5},
                      {"beyond its end", "AB", 9}};
  for (const auto& in : inputs)
    for (const auto& d : destinations) {
      SCOPED_TRACE(std::string(in.what) + ", " + d.what);
      // Reports the error code, 0 for success, together with the final position, so that both
      // kinds of stream must also stop at the same place.
      const auto run = [&](TStream& dst) {
        // A fresh source for each run keeps the second one from depending on where the first
        // stopped.
        TMemoryStream src(in.input);
        dst.SetPosition(d.position);
        int code = 0;
        try {
          BZDecompressStream(&src, &dst);
        } catch (const EBZip2Error& e) {
          code = e.Code();
        }
        return std::make_pair(code, dst.Position());
      };
      TMemoryStream memory(d.before);
      TOtherStream other(d.before);
      const auto a = run(memory);
      const auto b = run(other);
      EXPECT_EQ(a, b);
      EXPECT_EQ(memory.DataString(), other.inner.DataString());
      EXPECT_EQ(memory.Size(), other.Size());
    }

  TMemoryStream body(packed), fresh;
  EXPECT_TRUE(BZDecompressToStream(body, fresh));
  EXPECT_EQ(fresh.DataString(), data);
}

}  // namespace
}  // namespace kelmoria
