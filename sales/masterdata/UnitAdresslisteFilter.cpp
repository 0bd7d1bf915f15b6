/*
 * Builds the SQL conditions of the address list with their bound parameters, and guards the change
 * of a customer number. WandleInteressentZuKunde runs PruefeNeueKundennummer itself before it
 * changes anything, so the check can also be called alone to get the message early.
 */
#include "UnitAdresslisteFilter.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitBlanks.h"
#include "UnitDBUpper.h"
#include "UnitDMMain.h"

namespace kelmoria {

TAdrFilter BuildAdresslisteFilter(const TAdresslisteEingaben& e) {
  TAdrFilter f;
  const std::pair<const char*, const std::string*> texts[] = {
      {"adr.MATCHCODE", &e.Matchcode}, {"adr.ADRESSNUMMER", &e.Adressnummer}, {"adr.INFO1", &e.Info1},
      {"adr.INFO2", &e.Info2},         {"an.NAME1", &e.Name},                 {"o.ORT", &e.Ort},
      {"o.PLZ", &e.PLZ}};
  // Counts skipped fields too, so a name belongs to a position in the table: a filter on Ort alone
  // binds :F6.
  int n = 0;
  for (const auto& [column, text] : texts) {
    ++n;
    if (text->empty()) continue;
    const std::string param = "F" + std::to_string(n);
    f.Conditions += std::string(" and (upper(") + column + ") like :" + param + ")";
    f.Params.emplace_back(param, DBUpper(*text) + "%");
  }
  if (e.Adresstyp != -1) {
    f.Conditions += " and (adr.ADR_TYP = :ADR_TYP)";
    f.Params.emplace_back("ADR_TYP", static_cast<std::int32_t>(e.Adresstyp));
  } else if (e.Auswahlmodus) {
    std::string any;
    // The mask 12 has bits 2 and 3 set and gives "(adr.ADR_TYP = 2) or (adr.ADR_TYP = 3)"; the
    // outer brackets keep the "or" from breaking up the "and" chain.
    for (int t = 0; t <= 3; ++t)
      if (e.ErlaubteTypen & (1 << t)) any += (any.empty() ? "" : " or ") + std::string("(adr.ADR_TYP = ") +
                                             std::to_string(t) + ")";
    if (!any.empty()) f.Conditions += " and (" + any + ")";
  }
  if (!e.Scope1) f.Conditions += " and (not(adr.PROJ_ID is null) and (adr.VORGANG_ID is null))";
  if (!e.Scope2) f.Conditions += " and (adr.PROJ_ID is null)";
  if (!e.Scope3) f.Conditions += " and (adr.VORGANG_ID is null)";
  if (!e.GesperrteAnzeigen) f.Conditions += " and (adr.GESPERRT = 'N')";
  return f;
}

std::string PruefeNeueKundennummer(TDMMain& dm, const std::string& alteNummer, const std::string& neueNummer) {
  const std::string neu = blanks::Trim(neueNummer);
  if (neu.empty()) return Translate("Bitte geben Sie eine Kundennummer ein.");
  // An unchanged number passes here, as the query below would find the address itself and report
  // the number as taken.
  if (neu == alteNummer) return {};
  db::TTransaction tr(&dm.IBDatabase1, db::TTransactionParams{db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  db::TStatement q(&tr, "select first 1 ID from T_ADR where ADRESSNUMMER = :NR");
  q.Param("NR").SetString(neu);
  const bool used = q.Open();
  q.Close();
  tr.Commit();
  if (used) {
    std::string text = Translate("Die Adressnummer %s ist bereits vergeben.");
    // A translation must keep the "%s": without it find returns npos and replace throws
    // std::out_of_range.
    text.replace(text.find("%s"), 2, neu);
    return text;
  }
  return {};
}

void WandleInteressentZuKunde(TDMMain& dm, const std::string& alteNummer, const std::string& neueNummer) {
  const std::string refusal = PruefeNeueKundennummer(dm, alteNummer, neueNummer);
  if (!refusal.empty()) throw std::runtime_error(refusal);
  // Trimmed as in the check, so the number stored is the one that was checked.
  dm.ChangeAdressnummer(alteNummer, blanks::Trim(neueNummer));
}

}  // namespace kelmoria
