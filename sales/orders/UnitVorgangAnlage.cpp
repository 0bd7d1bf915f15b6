#include "UnitVorgangAnlage.h"

#include <stdexcept>

#include "Translation.h"
#include "UnitDMMain.h"
#include "UnitDMVorgang.h"
#include "UnitMasterdataDB.h"

namespace kelmoria {

TUID VorgangAnlegen(TDMMain& dm, const TNeuerVorgang& v) {
  if (v.Vorgangsart > vaAngebot || v.Vorgangsart < vaGutschrift)
    throw std::runtime_error(_("Unbekannte Vorgangsart."));
  if (v.KundeID.empty()) throw std::runtime_error(_("Bitte wählen Sie einen Kunden aus."));
  const std::string matchcode = v.Matchcode.substr(0, 30);
  const TUID kontakt = dm.GetBenutzerKontaktID();
  if (kontakt.empty()) throw std::runtime_error(_("Kann angemeldeten Benutzer nicht ins Projekt schreiben!"));
  // the project first: its number is drawn outside the head's transaction
  const std::string projNummer = dm.GetNextProjektnummer();
  TDMVorgang head(dm);
  const TUID projID(dm.GetNewID());
  head.IBT.Start();
  try {
    {
      db::TStatement st(&head.IBT,
                        "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, BEARBEITER_ID, ARCHIV) values (:ID, "
                        ":IDENT, :MATCHCODE, :TITEL, :BEARBEITER, :ARCHIV)");
      st.Param("ID").SetString(projID.str());
      st.Param("IDENT").SetString(projNummer);
      st.Param("MATCHCODE").SetString(matchcode);
      st.Param("TITEL").SetString(v.Titel.substr(0, 250));
      st.Param("BEARBEITER").SetString(kontakt.str());
      st.Param("ARCHIV").SetString("N");
      st.Execute();
    }
    const TUID kopie = dm.CopyAdresse(v.KundeID, projID, "", &head.IBT);
    {
      db::TStatement st(&head.IBT, "update T_PROJ set KUNDEN_ID=:K where ID=:ID");
      st.Param("K").SetString(kopie.str());
      st.Param("ID").SetString(projID.str());
      st.Execute();
    }
    head.Init(projID, "", "", 0);
    head.Open("");
    head.Append();
    auto& k = head.EditBuffer();
    k.VORGANGSART = v.Vorgangsart;
    k.MATCHCODE = matchcode;
    k.TITEL = v.Titel.substr(0, 200);
    head.SetNaechsteVorgangsnummer(v.Vorgangsart);
    const TUID id = k.ID;
    bool save = true;
    head.PostVorgang(save);
    head.CloseVorgang(true, true);
    return id;
  } catch (...) {
    if (head.IBT.Active()) head.IBT.Rollback();
    throw;
  }
}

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
