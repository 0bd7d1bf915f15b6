#include "UnitUniqueKeys.h"

#include "PlatformDbSlots.h"
#include "Translation.h"

namespace kelmoria {

namespace {

struct TUniqueKeyMessage {
  const char* Index;
  const char* Message;  // German source text, translated when shown
};

// The texts of the schema's duplicate exceptions where one exists
// (E_DOPPELTE_ADR_TYPEN, E_EIGENE_ADR, E_DOPPELTE_WAEHRUNG,
// E_DOPPELTE_LAGER, E_DOPPELTE_VORGANGSNUMMER).
const TUniqueKeyMessage kMessages[] = {
    {"T_ADR_IDX3", "Adressnummer bereits vorhanden."},
    {"T_ADR_IDX4", "Es kann nur eine eigene Adresse geben."},
    {"T_ADR_WAEHRUNG_IDX2", "Währung bereits vorhanden."},
    {"T_BESTELL_LAGER_IDX3", "Lagerdatensatz bereits vorhanden."},
    {"T_PROJ_IDX2", "Projektnummer bereits vorhanden."},
    {"T_VORGANG_IDX3", "Vorgangsnummer bereits vorhanden."},
    {"T_BL_IDX3", "Bestellnummer bereits vorhanden."},
    {"T_ADR_MITARBEITER_IDX2", "Der Benutzername ist bereits vergeben."},
};

}  // namespace

std::string UniqueKeyMessage(const std::string& index) {
  for (const auto& m : kMessages)
    if (index == m.Index) return Translate(m.Message);
  return {};
}

void RegisterUniqueKeyMessages() { db::PlatformDbSlots().DuplicateKeyMessages = UniqueKeyMessage; }

}  // namespace kelmoria
