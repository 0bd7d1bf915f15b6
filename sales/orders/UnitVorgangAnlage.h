#pragma once
// A new document of a kind for a customer: its own project (numbered from
// the project range, the customer copied into it) and the head with the
// next number of the kind, stored as one unit.

#include <string>

#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

struct TNeuerVorgang {
  int Vorgangsart = -1;
  TUID KundeID;  // a master address
  std::string Matchcode, Titel;
};

// The new document's ID; raises with the German message and stores nothing on failure.
TUID VorgangAnlegen(TDMMain& dm, const TNeuerVorgang& v);

// The ID of the document of the kind with the number; empty when none.
TUID FindeVorgang(TDMMain& dm, int vorgangsart, const std::string& nummer);

}  // namespace kelmoria
