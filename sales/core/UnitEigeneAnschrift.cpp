#include "UnitEigeneAnschrift.h"

#include "UnitBlanks.h"
#include "UnitDMMain.h"

namespace kelmoria {

TEigeneAnschrift EigeneAnschrift(TDMMain& dm) {
  TEigeneAnschrift a;
  const TUID adrID = dm.GetEigeneAdrID(true);
  if (adrID.empty()) return a;
  db::TTransaction tr(&dm.IBDatabase1, {db::TIsolation::ReadCommitted, false, 0, true});
  tr.Start();
  db::TStatement st(&tr,
                    "select first 1 an.NAME1, an.NAME2, an.NAME3, an.STRASSE, an.POSTFACH, o.PLZ, o.ORT, o.LAND, "
                    "an.E_MAIL1, an.E_MAIL2 from T_ADR_ANSCHRIFTEN an left join T_ADR_ORT o on o.ID = an.LAND_PLZ_ORT "
                    "where an.ADR_ID = :ADR_ID order by an.RE_ANSCHRIFT desc");
  st.Param("ADR_ID").SetString(adrID.str());
  if (st.Open()) {
    auto f = [&](const char* name) { return blanks::TrimRight(st.Field(name).AsString()); };
    // the postal text: one line per filled part
    for (const char* n : {"NAME1", "NAME2", "NAME3", "STRASSE", "POSTFACH"})
      if (!f(n).empty()) a.Zeilen.push_back(f(n));
    const std::string ort = blanks::TrimRight(f("PLZ") + " " + f("ORT"));
    if (!ort.empty()) a.Zeilen.push_back(ort);
    if (!f("LAND").empty()) a.Zeilen.push_back(f("LAND"));
    for (const char* n : {"E_MAIL1", "E_MAIL2"})
      if (!f(n).empty()) a.Mails.push_back(f(n));
  }
  st.Close();
  const TUID kontakt = dm.GetBenutzerKontaktID();
  if (!kontakt.empty()) {
    db::TStatement k(&tr, "select ANREDE, TITEL, NAME1, NAME2, VORNAME from T_ADR_KONTAKT where ID = :ID");
    k.Param("ID").SetString(kontakt.str());
    if (k.Open())
      for (int i = 0; i < 5; ++i) a.Person.push_back(blanks::TrimRight(k.Field(i).AsString()));
  }
  tr.Commit();
  return a;
}

}  // namespace kelmoria
