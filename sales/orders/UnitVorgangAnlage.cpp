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
  TUID id;
  if (st.Open()) id = TUID(FeldText(st.Field(0)));
  st.Close();
  t.Commit();
  return id;
}

}  // namespace kelmoria
