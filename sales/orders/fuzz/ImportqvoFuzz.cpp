// Feeds arbitrary text to the planning data reader as the loader hands it
// over (split into lines, behind the signature line). Only the reader's own
// conversion errors may come out; the feature texts must stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "UnitDMImportqvo.h"
#include "filesloadsave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines{"Kelmoria d"};
  kelmoria::SplitLegacyText(std::string_view(reinterpret_cast<const char*>(data), size), lines);
  kelmoria::qvo::TqvoDaten d;
  d.SetLines(lines);
  try {
    d.ReadRecords();
  } catch (const std::runtime_error&) {
    return 0;
  }
  for (const auto& r : d.Records())
    if (const auto* f = dynamic_cast<const kelmoria::qvo::TFOSArtikel*>(r.get())) {
      kelmoria::qvo::BuildVarText(*f);
      kelmoria::qvo::BuildReInitString(*f);
    }
  kelmoria::qvo::TqvoDaten p;
  p.SetLines(lines);
  try {
    p.ReadProjektdaten();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
