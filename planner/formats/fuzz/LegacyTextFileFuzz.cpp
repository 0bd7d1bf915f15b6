// Feeds arbitrary bytes to the older compressed text file reader: first
// as they come, then as the text behind a valid header, and walks the
// lines with the block extractors and value parsers as the readers do.
#include <cstdint>
#include <string>

#include "BZip2Streams.h"
#include "filesloadsave.h"

namespace {

void Walk(const kelmoria::TLegacyLines& lines) {
  kelmoria::TLegacyLines block;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    std::array<float, 3> v{};
    std::string a, b;
    int n = 0;
    bool flag = false;
    double d = 0;
    kelmoria::GetValueVector(l, v);
    kelmoria::GetIndexedVector(l, v, n);
    kelmoria::GetValueIntWords(l, a, b, n);
    kelmoria::GetValueIntBool(l, n, a, flag);
    kelmoria::GetValueBoolean(l, flag);
    kelmoria::GetValueFloat(l, d);
    kelmoria::GetValueShortString(l, a, 20);
    kelmoria::TMemoryStream s;
    kelmoria::GetValueStream(l, s);
    kelmoria::ExtractWord(l, 3);
    kelmoria::LegacyBlockName(l);
    int k = i;
    kelmoria::ExtractBeginEndBlock(lines, block, "tlicht", k);
    k = i;
    kelmoria::ExtractDataBlock(lines, block, "farbtab", k);
    k = i;
    kelmoria::ExtractNamedDataBlock(lines, block, "x", k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kelmoria::TLegacyLines lines;
  try {
    kelmoria::TMemoryStream s(bytes);
    if (kelmoria::LoadCompressedTextStream(s, lines)) Walk(lines);
  } catch (const std::exception&) {
  }
  // The same bytes as the text of a valid file.
  std::string header(256, '\0');
  header[0] = 10;
  header.replace(1, 10, "Kelmoria d");
  kelmoria::TMemoryStream text(bytes), packed(header);
  packed.SetPosition(256);
  kelmoria::BZCompressStream(&text, &packed);
  if (!kelmoria::LoadCompressedTextStream(packed, lines)) __builtin_trap();
  Walk(lines);
  return 0;
}
