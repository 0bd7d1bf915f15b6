#pragma once
// What the order exchange offers the document list and the document editor
// of the sales program. An empty slot is an action that is not available
// and stays disabled.

#include <functional>
#include <string>

#include "UnitConfig.h"

namespace kelmoria {

struct TSalesExchangeSlots {
  // "Vorgang exportieren": asks for the file and writes the quote's order
  // exchange file; reports failures itself.
  std::function<void(const TUID& vorgangID)> VorgangExportieren;
  // "Vorgang importieren": imports the given file, or asks for one when the
  // name is empty; the key of the imported quote, empty when none. Only
  // filled when every table importer is built in.
  std::function<TUID(const std::string& fileName)> VorgangImportieren;
};
TSalesExchangeSlots& SalesExchangeSlots();

}  // namespace kelmoria
