#pragma once
// Finding a document by kind and number ("Vorgang öffnen"). New documents
// come from the creation wizard (orders/ui).

#include <string>
#include <utility>
#include <vector>

#include "UnitConfig.h"

namespace kelmoria {

class TDMMain;
namespace db {
class TTransaction;
}

// The ID of the document of the kind with the number; empty when none.
TUID FindeVorgang(TDMMain& dm, int vorgangsart, const std::string& nummer);
// The active documents of the kind, highest number first: number and
// match code, to choose one.
std::vector<std::pair<std::string, std::string>> VorgangsnummernZurArt(TDMMain& dm, int vorgangsart);
// The project of a document, read in the given transaction; empty when it has none.
std::string VorgangProjektID(db::TTransaction& transaction, const std::string& vorgangID);

}  // namespace kelmoria
