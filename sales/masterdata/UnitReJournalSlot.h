#pragma once
// The invoice journal as the stock postings need it: one entry per booked
// invoice or credit note makes its stock booking happen once. The reports
// module brings the real journal and installs it here; until then a
// stand-in writes the journal table directly.

#include <functional>
#include <memory>
#include <string>

#include "Database.h"
#include "SalesMasterdataSlots.h"

namespace kelmoria {

class TDMMain;

class IReJournal {
 public:
  virtual ~IReJournal() = default;
  virtual bool IsGebucht(db::TTransaction* transaction, const std::string& vorgangID) = 0;
  virtual void InsertBuchung(db::TTransaction* transaction, const std::string& vorgangID) = 0;
  virtual void DeleteBuchung(db::TTransaction* transaction, const std::string& vorgangID) = 0;
};

// The real journal is the slot TSalesMasterdataSlots::ReJournal; without it
// the stand-in over T_RE_JOURNAL.
std::unique_ptr<IReJournal> CreateReJournal(TDMMain& dm);

}  // namespace kelmoria
