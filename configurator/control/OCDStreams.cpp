#include "OCDStreams.h"

#include "TextCodec.h"

namespace kelmoria::configurator::convert_OCD {

void StringToStream(const std::string& aText, TMemoryStream& aStream) {
  aStream.Clear();
  std::string ansi;
  char32_t bad = 0;
  if (Utf8ToCp1252(aText, ansi, bad) != TCp1252Result::Ok) {
    ansi.clear();
    for (std::size_t i = 0; i < aText.size();) {
      auto c = DecodeUtf8(aText, i);
      std::string one, mapped;
      if (c.valid) AppendUtf8(one, c.value);
      i += c.length ? c.length : 1;
      ansi += (c.valid && Utf8ToCp1252(one, mapped, bad) == TCp1252Result::Ok) ? mapped : std::string("?");
    }
  }
  if (!ansi.empty()) aStream.Write(ansi.data(), ansi.size());
  aStream.Seek(0, TSeekOrigin::soBeginning);
}

void VariantToStream(const std::optional<std::vector<std::uint8_t>>& aBytes, TStream& aStream) {
  if (!aBytes || aBytes->empty()) return;
  aStream.Write(aBytes->data(), aBytes->size());
}

}  // namespace kelmoria::configurator::convert_OCD
