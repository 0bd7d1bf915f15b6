// Feeds arbitrary bytes to the OEX ORDERS reader as the line grid's import
// takes a file. Only the reader's own error may come out, and a failed read
// must leave the orders as they were; a read that succeeds must survive
// being written again and read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "UnitTOEXOrder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kelmoria::TOEXOrder oex;
  oex.Orders.push_back({});
  oex.Orders[0].OrderNumber = "keep";
  try {
    oex.LoadFromText(kelmoria::UTF8TextWithoutBOM(std::move(text), "fuzz.xml"));
  } catch (const kelmoria::EOBXError&) {
    if (oex.Orders.size() != 1 || oex.Orders[0].OrderNumber != "keep" || !oex.Orders[0].Positionen.empty())
      std::abort();
    return 0;
  }
  if (oex.Orders.size() != 1) std::abort();
  // what was read, written for its supplier, reads back to as many items
  kelmoria::TLieferant s;
  s.VendorNumber = "FZ";
  for (auto& p : oex.Orders[0].Positionen) p.VendorID = "FZ";
  oex.Clock = [] { return std::time_t(1700000000); };
  const std::string again = oex.DocumentText(s, 1);
  kelmoria::TOEXOrder back;
  try {
    back.LoadFromText(again);
  } catch (const kelmoria::EOBXError&) {
    std::abort();
  }
  if (back.Orders.empty() || back.Orders[0].Positionen.size() != oex.Orders[0].Positionen.size()) std::abort();
  return 0;
}
