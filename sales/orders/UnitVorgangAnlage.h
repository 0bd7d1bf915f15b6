#pragma once
// Finding a document by kind and number ("Vorgang öffnen"). New documents
// come from the creation wizard (orders/ui).

#include <string>

#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;

// The ID of the document of the kind with the number; empty when none.
TUID FindeVorgang(TDMMain& dm, int vorgangsart, const std::string& nummer);

}  // namespace kelmoria
