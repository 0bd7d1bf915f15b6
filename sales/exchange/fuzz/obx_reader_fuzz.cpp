// Feeds arbitrary bytes to the OBX basket reader the way the line grid's
// import takes a file: the UTF-8 check and byte-order mark first, then the
// whole basket. Only the reader's own error may come out.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "UnitTOBX.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kelmoria::TOBX obx;
  try {
    obx.LoadFromText(kelmoria::UTF8TextWithoutBOM(std::move(text), "fuzz.obx"));
  } catch (const kelmoria::EOBXError&) {
    return 0;
  }
  for (const auto& p : obx.Positions) {
    // a variant code is always made of the fixed head and the maker
    if (!p.VariantCode.empty() && p.VariantCode.rfind("ROOT;LOC;OCD;", 0) != 0) std::abort();
    if (p.IsTitel() && (!p.VariantCode.empty() || p.Quantity != 1)) std::abort();
  }
  return 0;
}
