#pragma once
// The planning inside an order export file of the sales part (".qvos"):
// one bzip2 stream of an XML document "sales_qvo" whose first
// T_VORGANG / T_PLANUNGEN / PLANUNG_BIN holds a scene stream as base64.

#include <memory>
#include <string>

#include "Streams.h"

namespace kelmoria {

// The scene stream at position 0, or nullptr when the file holds no
// planning. A file that cannot be read, expanded or parsed raises
// std::runtime_error with a German message.
std::unique_ptr<TMemoryStream> ReadSalesExportPlanning(TStream& Source);
std::unique_ptr<TMemoryStream> ReadSalesExportPlanningFile(const std::string& FileName);

}  // namespace kelmoria
