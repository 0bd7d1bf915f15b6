#pragma once
// What the order exchange offers the document list and the document editor
// of the sales program. An empty slot is an action that is not available
// and stays disabled.

#include <functional>
#include <string>

#include "UnitConfig.h"

namespace kelmoria {

struct TSalesExchangeSlots {
  // "Vorgang exportieren": writes the whole quote (head, lines, texts,
  // conditions, plannings) as an order exchange file, plain XML for a name
  // ending in ".xml", else compressed; an empty name asks for the file.
  // Reports failures itself; true when the file was written.
  std::function<bool(const TUID& vorgangID, const std::string& fileName)> VorgangExportieren;
  // "Vorgang importieren": imports the given file, or asks for one when the
  // name is empty; the key of the imported quote, empty when none. Only
  // filled when every table importer is built in.
  std::function<TUID(const std::string& fileName)> VorgangImportieren;
};
TSalesExchangeSlots& SalesExchangeSlots();

}  // namespace kelmoria
