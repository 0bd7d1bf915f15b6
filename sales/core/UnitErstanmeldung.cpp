#include "UnitErstanmeldung.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

#include "Translation.h"
#include "UnitBenutzerkonto.h"
#include "UnitDMMain.h"
#include "DelphiTypes.h"

namespace kelmoria {

TDMImportqvoOrte::TDMImportqvoOrte(TDMMain& DM)
    : FDM(DM), FTransaction(&DM.IBDatabase1, {db::TIsolation::Concurrency, false}) {}

TUID TDMImportqvoOrte::GetOrtID(const std::string& PLZ, const std::string& Ort, const std::string& Land) {
  try {
    if (!FTransaction.Active()) FTransaction.Start();
    // the same postcode and town exist in several countries
    db::TStatement find(&FTransaction,
                        "select ID from T_ADR_ORT where PLZ = :PLZ and ORT = :ORT and coalesce(LAND, '') = :LAND");
    find.Param("PLZ").SetString(PLZ);
    find.Param("ORT").SetString(Ort);
    find.Param("LAND").SetString(Land);
    std::string id;
    if (find.Open()) id = find.Field(0).AsString();
    find.Close();
    if (id.empty()) {
      id = FDM.GetNewID();
      db::TStatement ins(&FTransaction, "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values (:ID, :PLZ, :ORT, :LAND)");
      ins.Param("ID").SetString(id);
      ins.Param("PLZ").SetString(PLZ);
      ins.Param("ORT").SetString(Ort);
      ins.Param("LAND").SetString(Land);
      ins.Execute();
    }
    FTransaction.Commit();
    while (!id.empty() && id.back() == ' ') id.pop_back();
    return TUID(id);
  } catch (const std::exception&) {
    if (FTransaction.Active()) {
      try {
        FTransaction.Rollback();
      } catch (...) {
      }
    }
    return TUID();
  }
}

namespace {

// Texts by parameter name; an empty text is stored as null.
void BindTexts(db::TStatement& st, std::initializer_list<std::pair<const char*, const std::string&>> texts) {
  for (const auto& [name, text] : texts)
    if (text.empty())
      st.Param(name).SetNull();
    else
      st.Param(name).SetString(text);
}

}  // namespace

void AnlegenMandant(TDMMain& DM, const TErstanmeldung& d, IDMImportqvo* Orte) {
  TDMImportqvoOrte eigeneOrte(DM);
  if (!Orte) Orte = &eigeneOrte;
  // read committed: the place that GetOrtID commits in its own transaction must be visible here
  db::TTransaction t(&DM.IBDatabase1, {db::TIsolation::ReadCommitted, false});
  db::TStatement SQL(&t);
  try {
    t.Start();
    const std::string adrID = DM.GetNewID();
    const std::string anschriftID = DM.GetNewID();
    const std::string kontaktID = DM.GetNewID();
    const std::string kontoID = DM.GetNewID();

    SQL.SetSQL("insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values (:ID, :ADR_TYP, "
               ":ADRESSNUMMER, :MATCHCODE, :GESPERRT)");
    SQL.Param("ID").SetString(adrID);
    SQL.Param("ADR_TYP").SetInt32(adMandant);
    SQL.Param("ADRESSNUMMER").SetString(d.Adressnummer);
    SQL.Param("MATCHCODE").SetString(d.Matchcode);
    SQL.Param("GESPERRT").SetString("N");
    SQL.Execute();

    const TUID ortID = Orte->GetOrtID(d.PLZ, d.Ort, d.Land);
    SQL.SetSQL("insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, TITEL, NAME1, NAME2, NAME3, STRASSE, LAND_PLZ_ORT,  "
               "POSTFACH, TELEFON1, TELEFON2, MOBILFUNK, FAX, E_MAIL1, E_MAIL2,  RE_ANSCHRIFT, LI_ANSCHRIFT) VALUES "
               "(:ID, :ADR_ID, :ANREDE, :TITEL, :NAME1, :NAME2, :NAME3, :STRASSE,  :LAND_PLZ_ORT, :POSTFACH, "
               ":TELEFON1, :TELEFON2, :MOBILFUNK, :FAX,  :E_MAIL1, :E_MAIL2, :RE_ANSCHRIFT, :LI_ANSCHRIFT)");
    SQL.Param("ID").SetString(anschriftID);
    SQL.Param("ADR_ID").SetString(adrID);
    const std::string ort = ortID.str();
    BindTexts(SQL, {{"ANREDE", d.Anrede}, {"TITEL", d.Titel}, {"NAME1", d.Name1}, {"NAME2", d.Name2},
                    {"NAME3", d.Name3}, {"STRASSE", d.Strasse}, {"LAND_PLZ_ORT", ort}, {"POSTFACH", d.Postfach},
                    {"TELEFON1", d.Telefon1}, {"TELEFON2", d.Telefon2}, {"MOBILFUNK", d.Mobilfunk}, {"FAX", d.Fax},
                    {"E_MAIL1", d.EMail1}, {"E_MAIL2", d.EMail2}});
    SQL.Param("RE_ANSCHRIFT").SetString("J");
    SQL.Param("LI_ANSCHRIFT").SetString("J");
    SQL.Execute();

    // the unique index backs this check against a second session
    CheckKontoNameFrei(t, d.Benutzername);
    SQL.SetSQL("insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KONTO_PW, KUERZEL, BENUTZERGRUPPE) VALUES (:ID, "
               ":KONTO_NAME, :KONTO_PW, :KUERZEL, :BENUTZERGRUPPE)");
    SQL.Param("ID").SetString(kontoID);
    SQL.Param("KONTO_NAME").SetString(d.Benutzername);
    SQL.Param("KONTO_PW").SetString(BCryptHash(d.Passwort));
    SQL.Param("KUERZEL").SetString(d.Kuerzel);
    SQL.Param("BENUTZERGRUPPE").SetString("-1");
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, VORNAME, TELEFON,  MOBILFUNK, "
               "E_MAIL, MITARBEITER_ID, GESPERRT) VALUES (:ID, :ANSCHRIFT_ID, :ANREDE, :TITEL, :NAME1, :VORNAME, "
               ":TELEFON, :MOBILFUNK, :E_MAIL, :MITARBEITER_ID, :GESPERRT)");
    SQL.Param("ID").SetString(kontaktID);
    SQL.Param("ANSCHRIFT_ID").SetString(anschriftID);
    BindTexts(SQL, {{"ANREDE", d.KAnrede}, {"TITEL", d.KTitel}, {"NAME1", d.KName}, {"VORNAME", d.KVorname},
                    {"TELEFON", d.KTelefon}, {"MOBILFUNK", d.KMobilfunk}, {"E_MAIL", d.KEMail}});
    SQL.Param("MITARBEITER_ID").SetString(kontoID);
    SQL.Param("GESPERRT").SetString("N");
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_PROVISION (ID, KONTAKT_ID, PROV_ART, PROV_PROZ) VALUES (:ID, :KONTAKT_ID, "
               ":PROV_ART, :PROV_PROZ)");
    SQL.Param("ID").SetString(DM.GetNewID());
    SQL.Param("KONTAKT_ID").SetString(kontaktID);
    SQL.Param("PROV_ART").SetString("U");
    SQL.Param("PROV_PROZ").SetCurrency(Currency(0));
    SQL.Execute();

    SQL.SetSQL("insert into T_ADR_WAEHRUNG  select cast(:ID as varchar(30)), cast(:ADR_ID as varchar(30)), KUERZEL, "
               "NAME, FAKTOR, cast(:DEFAULTW as char(1))  from T_ADR_WAEHRUNG where ID=:ID_ORG");
    SQL.Param("ID").SetString(DM.GetNewID());
    SQL.Param("ADR_ID").SetString(adrID);
    SQL.Param("DEFAULTW").SetString("N");
    SQL.Param("ID_ORG").SetString(d.WaehrungID);
    SQL.Execute();
    // a currency another session removed meanwhile would leave the own address without one
    if (SQL.RowsAffected() != 1) throw std::runtime_error(_("Feld Währung muss einen Wert haben."));

    SQL.Close();
    t.Commit();
  } catch (...) {
    SQL.Close();
    if (t.Active()) {
      try {
        t.Rollback();
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace kelmoria
