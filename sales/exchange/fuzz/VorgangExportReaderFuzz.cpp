// Feeds arbitrary bytes to the exchange file reader the way the import
// takes a file: bzip2 first, plain XML when that fails, the version check,
// then every value rule on every element (dates, numbers, base64). A
// document that loads must save and load again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "UnitBase64.h"
#include "UnitVorgangExportFormat.h"

namespace {

void Walk(pugi::xml_node node, int depth) {
  if (depth > 200) return;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view text = c.text().get();
    try {
      (void)kelmoria::ReadDate(c);
    } catch (const kelmoria::EVorgangExportError&) {
    }
    try {
      (void)kelmoria::ExchangeStrToFloat(text, c.name());
    } catch (const kelmoria::EVorgangExportError&) {
    }
    (void)kelmoria::Base64Decode(text);
    Walk(c, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text;
  try {
    text = kelmoria::DecompressExchangeText(bytes);
  } catch (const kelmoria::EVorgangExportError&) {
    text = std::string(bytes);
  }
  pugi::xml_document doc;
  try {
    kelmoria::LoadExchangeDocument(doc, text);
  } catch (const kelmoria::EVorgangExportError&) {
    return 0;
  }
  pugi::xml_node root = kelmoria::FirstChildElement(doc);
  try {
    (void)kelmoria::CheckVersion(root);
  } catch (const kelmoria::EVorgangExportError&) {
  }
  Walk(root, 0);
  // what the writer gives back of it (it may refuse a name Latin-1 lacks)
  // must load again
  std::string saved;
  try {
    saved = kelmoria::SaveExchangeDocument(doc);
  } catch (const kelmoria::EVorgangExportError&) {
    return 0;
  }
  pugi::xml_document again;
  try {
    kelmoria::LoadExchangeDocument(again, saved);
  } catch (const kelmoria::EVorgangExportError&) {
    std::abort();
  }
  return 0;
}
