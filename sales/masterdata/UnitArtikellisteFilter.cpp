/*
 * Turns the article list's inputs into a run of SQL conditions plus a parameter list, so that
 * typed text reaches the statement only as bound values. Conditions and parameters grow side by
 * side, each placeholder named F_ plus its column.
 */
#include "UnitArtikellisteFilter.h"

#include "UnitDBUpper.h"

namespace kelmoria {

TArtFilter BuildArtikellisteFilter(const TArtikellisteEingaben& e) {
  TArtFilter f;
  auto add = [&f](const std::string& clause) { f.Conditions += " and (" + clause + ")"; };
  if (!e.VorgangsArtikel) add("VORGANGZEILE_ID is null");
  // 1=0 is false for each row, so without the read right the list comes back empty while the
  // statement stays valid.
  if (!e.Leserecht) add("1=0");
  if (!e.Parent.empty()) {
    add("PARENT = :F_PARENT");
    f.Params.emplace_back("F_PARENT", TUID(e.Parent).str());
  } else {
    add("URSPRUNG is null");
  }
  if (!e.Stuecklisten) add("ARTIKELTYP <> 2");
  const std::pair<const char*, const std::string*> texts[] = {
      {"ARTIKELNUMMER_E", &e.Artikelnummer}, {"KURZTEXT", &e.Kurztext}, {"MATCHCODE", &e.Matchcode}};
  for (const auto& [column, text] : texts) {
    if (text->empty()) continue;
    const std::string param = std::string("F_") + column;
    add(std::string("upper(") + column + ") like :" + param);
    f.Params.emplace_back(param, DBUpper(*text) + "%");
  }
  if (!e.GesperrteAnzeigen) add("GESPERRT = 'N'");
  if (!e.Warengruppe.empty()) {
    add("WARENGRUPPE = :F_WARENGRUPPE");
    f.Params.emplace_back("F_WARENGRUPPE", e.Warengruppe);
  }
  return f;
}

}  // namespace kelmoria
