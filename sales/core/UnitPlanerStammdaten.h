#pragma once
// The tenant's master rows the planner's data module reads and adds when
// it takes over configured articles: the tenant's own currencies (rows of
// T_ADR_WAEHRUNG without an address) and the supplier of a manufacturer id.
// Each runs on the caller's transaction, which the caller starts and ends.

#include <string>

#include "Database.h"

namespace kelmoria::stammdaten {

// Whether the tenant has a currency of its own with this code.
bool WaehrungVorhanden(db::TTransaction& t, const std::string& kuerzel);
// Adds the code as a currency of the tenant: factor 1, not the default.
void WaehrungAnlegen(db::TTransaction& t, const std::string& kuerzel);
// The code of the tenant's default currency; empty when none is marked.
std::string StandardWaehrung(db::TTransaction& t);
// The key of the supplier address (of no project or document) whose
// manufacturer id is herstID, compared without case; empty when none.
std::string LieferantZuHersteller(db::TTransaction& t, const std::string& herstID);

}  // namespace kelmoria::stammdaten
