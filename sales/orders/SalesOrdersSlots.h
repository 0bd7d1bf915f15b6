#pragma once
// The hooks of the document modules: the windows of other parts their
// actions open. The program's wiring fills them once at start
// (apps/Merkant/Wiring.cpp); a null member means the part is not there and
// the action behind it stays disabled. The hooks that carry windows are in
// ui/SalesOrdersUiSlots.h; the planner's side of the documents
// is in SharedSlots.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UnitVZKalkulation.h"

namespace kelmoria {

namespace db {
class TTransaction;
}
class TDMMain;
namespace qvo {
class IqvoPlanung;
}

struct TSalesOrdersSlots {
  // The calculation dialog of marked articles: the input on OK, nothing on cancel (orders/ui). Null: the
  // calculation does nothing.
  std::function<std::optional<TKalkulationEingabe>()> KalkulationDialog;
  // The address selection over master suppliers of the conditions: the chosen address ID or empty (the address
  // windows). Null: "Lieferant hinzufügen" does nothing.
  std::function<std::string()> LieferantAuswahl;
  // The address editor on a master address of the conditions, modally; true on OK (masterdata/ui). Null: nothing.
  std::function<bool(const std::string& adrID)> AdresseBearbeiten;
  // The planning-only mode's working document written to its file, and a file read into a new document (its
  // ID, empty when nothing came out; failures are shown there) (the order exchange). Null: the editor's file
  // commands keep the document in the database only.
  std::function<void(const std::string& vorgangID, const std::string& fileName)> PlanungsdateiSchreiben;
  std::function<std::string(const std::string& fileName)> PlanungsdateiLesen;
};

// The process's one set.
TSalesOrdersSlots& SalesOrdersSlots();

}  // namespace kelmoria
