/*
 * Turns UTF-8 text into single-byte Windows-1252 for a memory stream and passes raw byte arrays on
 * to a stream unchanged.
 */
#include "OCDStreams.h"

#include "TextCodec.h"

namespace kelmoria::configurator::convert_OCD {

void StringToStream(const std::string& aText, TMemoryStream& aStream) {
  aStream.Clear();
  // characters without a code-page byte (or broken UTF-8) become "?"
  std::string ansi;
  ansi.reserve(aText.size());
  for (std::size_t i = 0; i < aText.size();) {
    const auto c = DecodeUtf8(aText, i);
    const int b = c.valid ? CodePointToCp1252(c.value) : -1;
    ansi += b < 0 ? '?' : static_cast<char>(b);
    // A decoded length of 0 would keep the loop on the same byte for ever, so it advances by at
    // least one.
    i += c.length ? c.length : 1;
  }
  if (!ansi.empty()) aStream.Write(ansi.data(), ansi.size());
  aStream.Seek(0, TSeekOrigin::soBeginning);
}

void VariantToStream(const std::optional<std::vector<std::uint8_t>>& aBytes, TStream& aStream) {
  if (!aBytes || aBytes->empty()) return;
  aStream.Write(aBytes->data(), aBytes->size());
}

}  // namespace kelmoria::configurator::convert_OCD
