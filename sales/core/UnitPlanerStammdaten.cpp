/*
 * Looks up and creates currencies and finds the supplier address for a manufacturer. Each function
 * runs one statement in the caller's transaction and leaves the commit to the caller.
 */
#include "UnitPlanerStammdaten.h"

#include "DelphiTypes.h"
#include "UnitBlanks.h"

namespace kelmoria::stammdaten {

bool WaehrungVorhanden(db::TTransaction& t, const std::string& kuerzel) {
  db::TStatement q(&t, "select count(ID) from T_ADR_WAEHRUNG where ADR_ID is null and KUERZEL=:KUERZEL");
  q.Param("KUERZEL").SetString(kuerzel);
  const int n = q.Open() ? q.Field(0).AsInt32() : 0;
  q.Close();
  return n > 0;
}

// No check for an existing row is made here; WaehrungVorhanden answers that. The "N" keeps
// StandardWaehrung from picking the new row.
void WaehrungAnlegen(db::TTransaction& t, const std::string& kuerzel) {
  db::TStatement q(&t, "insert into T_ADR_WAEHRUNG (KUERZEL,FAKTOR,DEFAULTW) values (:KUERZEL, :FAKTOR, :DEFAULTW)");
  q.Param("KUERZEL").SetString(kuerzel);
  q.Param("FAKTOR").SetCurrency(Currency(1));
  q.Param("DEFAULTW").SetString("N");
  q.Execute();
}

std::string StandardWaehrung(db::TTransaction& t) {
  db::TStatement q(&t, "select KUERZEL from T_ADR_WAEHRUNG where ADR_ID is null and DEFAULTW='J'");
  std::string kuerzel;
  if (q.Open()) kuerzel = blanks::TrimRight(q.Field(0).AsString());
  q.Close();
  return kuerzel;
}

std::string LieferantZuHersteller(db::TTransaction& t, const std::string& herstID) {
  db::TStatement q(&t,
                   "select a.ID from T_ADR a join T_ADR_FOS af on a.ADR_FOS_ID=af.ID where (a.PROJ_ID is null) and "
                   "(a.VORGANG_ID is null) and (upper(af.FOS)=upper(:HERST_ID))");
  q.Param("HERST_ID").SetString(herstID);
  std::string found;
  // Only the first row is read when several addresses match; its ID is cut to 30 characters, and
  // no match gives an empty text.
  if (q.Open()) found = blanks::TrimRight(q.Field(0).AsString()).substr(0, 30);
  q.Close();
  return found;
}

}  // namespace kelmoria::stammdaten
