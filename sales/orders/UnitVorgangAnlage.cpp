/*
 * Looks documents up in T_VORGANG by kind and number, lists the active ones of a kind and reads a
 * document's project. The two lookups that take the main module run in a short transaction of
 * their own, committed once the rows are copied out. The project lookup joins the caller's
 * transaction instead and so sees what that has not committed yet.
 */
#include "UnitVorgangAnlage.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

TUID FindeVorgang(TDMMain& dm, int vorgangsart, const std::string& nummer) {
  db::TTransaction t(&dm.IBDatabase1, masterdata::ReadCommittedNowait());
  t.Start();
  db::TStatement st(&t, "select ID from T_VORGANG where VORGANGSART=:A and VORGANGSNUMMER=:N");
  st.Param("A").SetInt32(vorgangsart);
  st.Param("N").SetString(nummer);
  // Stays empty when no row matches; of several matches the first row fetched counts.
  TUID id;
  if (st.Open()) id = TUID(FeldText(st.Field(0)));
  st.Close();
  t.Commit();
  return id;
}

std::vector<std::pair<std::string, std::string>> VorgangsnummernZurArt(TDMMain& dm, int vorgangsart) {
  std::vector<std::pair<std::string, std::string>> out;
  db::TTransaction t(&dm.IBDatabase1, masterdata::ReadCommittedNowait());
  t.Start();
  db::TStatement st(&t,
                    "select VORGANGSNUMMER, MATCHCODE from T_VORGANG where VORGANGSART=:A and ARCHIV=:N and "
                    "BACKUP_STATUS=0 order by VORGANGSNUMMER desc");
  st.Param("A").SetInt32(vorgangsart);
  st.Param("N").SetString("N");
  for (bool row = st.Open(); row; row = st.Fetch()) out.emplace_back(FeldText(st.Field(0)), FeldText(st.Field(1)));
  st.Close();
  t.Commit();
  return out;
}

std::string VorgangProjektID(db::TTransaction& transaction, const std::string& vorgangID) {
  db::TStatement st(&transaction, "select PROJ_ID from T_VORGANG where ID=:ID");
  st.Param("ID").SetString(vorgangID);
  return st.Open() ? FeldText(st.Field(0)) : std::string();
}

}  // namespace kelmoria
