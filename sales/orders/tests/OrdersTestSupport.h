#pragma once
// A tenant with a customer, the own address, a supplier, a user with its
// contact, VAT rates 19 % and 7 %, master articles (one a parts list with
// two sub-articles), a project and a quote.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "DMMainTestSupport.h"
#include "UnitDMVZ.h"
#include "UnitVorgangTypes.h"

namespace kelmoria::testsupport {

// Answers the document modules' questions from queues and records what
// they show.
struct TRecordingDialogs : TVorgangDialogs {
  std::vector<std::string> Errors, Infos, Questions;
  std::vector<bool> Answers;  // Confirm / WarnYesNo, in order; empty: No
  std::optional<std::string> Input, Text, Artikel;
  std::optional<std::size_t> Faktura;
  bool Confirm(const std::string& t) override { return Answer(t); }
  bool WarnYesNo(const std::string& t) override { return Answer(t); }
  void Information(const std::string& t) override { Infos.push_back(t); }
  void Error(const std::string& t) override { Errors.push_back(t); }
  bool InputQuery(const std::string&, const std::string&, std::string& v) override {
    if (!Input) return false;
    v = *Input;
    return true;
  }
  std::string ArtikelAuswahl() override { return Artikel.value_or(""); }
  // stands in for the article dialog: saves in the given transaction, returns the ID
  std::function<std::string(const std::string&, db::TTransaction&)> ArtikelDialog;
  std::string ArtikelBearbeiten(const std::string& artikelID, const std::string&, db::TTransaction& t) override {
    return ArtikelDialog ? ArtikelDialog(artikelID, t) : std::string();
  }
  std::optional<std::string> Textbaustein() override { return Text; }
  std::optional<std::string> TextBearbeiten(const std::string&) override { return Text; }
  std::optional<std::size_t> FakturaZuweisen(const std::vector<TFakturaKandidat>& lines) override {
    FakturaKandidaten = lines;
    return Faktura;
  }
  std::vector<TFakturaKandidat> FakturaKandidaten;
  // "Speicheroptionen": the answer, and how often it was asked.
  bool Texturen = false;
  int TexturFragen = 0;
  bool TexturenSpeichern() override {
    ++TexturFragen;
    return Texturen;
  }

 private:
  bool Answer(const std::string& t) {
    Questions.push_back(t);
    if (Answers.empty()) return false;
    const bool a = Answers.front();
    Answers.erase(Answers.begin());
    return a;
  }
};

// Lines of master articles (article, quantity) put into a document through
// the line module and saved; a parts list brings its component lines.
inline void ArtikelZeilen(TDMMain& dm, TVorgangDialogs& dialogs, const std::string& vorgangID,
                          std::initializer_list<std::pair<const char*, int>> artikel) {
  TDMVZ vz(dm, &dialogs);
  vz.Init(vorgangID, nullptr);
  vz.Open();
  for (const auto& [id, menge] : artikel) vz.InsertArtikel(id, menge, false);
  vz.Close(true);
}

class OrdersDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    qvoConfig->AktUser = "anna";
    tenant_ = NewTenant();
    Exec(tenant_,
         {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Ulm', 'D')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('own', 0, 'M-1', 'WIR', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde', 2, 'K-1', 'KUNDE', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kunde2', 2, 'K-2', 'OHNE', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief', 1, 'L-1', 'LIEF', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, TELEFON1, FAX, "
          "RE_ANSCHRIFT, LI_ANSCHRIFT) values ('an-own', 'own', 'Firma', 'Wir GmbH', 'Weg 1', 'o1', '1', '2', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, TELEFON1, FAX, "
          "RE_ANSCHRIFT, LI_ANSCHRIFT) values ('an-kunde', 'kunde', 'Firma', 'Kunde KG', 'Gasse 2', 'o1', '0731', "
          "'0732', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-kunde2', 'kunde2', 'Firma', 'Nur Lager', 'o1', 'N', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-lief', 'lief', 'Firma', 'Lieferant', 'o1', 'J', 'J')",
          "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('m1', 'anna', 'AN')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT, MITARBEITER_ID) values ('k-anna', "
          "'an-own', 'Frau', 'Anna', 'N', 'm1')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k-vertr', 'an-kunde', "
          "'Herr', 'Vertreter', 'N')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw19', 19, 'J')",
          "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('mw7', 7, 'N')",
          // a1: list 100 at 19 %; a2: list 49.99 at 7 %, stockable; a3: parts list of a31 (2x) and a32
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, KURZTEXT, TEXT_STAMM, LAGERFAEHIG, PROZ_LIEFER) values ('a1', 'A-1', 'H-1', 1, "
          "'L', 'LISTEN_PREIS', 100, 19, 'Tisch', 'Tisch', 'N', 5)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, PROZ_EK, KURZTEXT, TEXT_STAMM, LAGERFAEHIG) values ('a2', 'A-2', 'H-2', 1, 'L', "
          "'LISTEN_PREIS', 49.99, 7, 30, 'Stuhl', 'Stuhl', 'J')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, BERECHNUNGSART, KURZTEXT) values ('a3', 'A-3', 'H-3', 2, 'L', 'LISTEN_PREIS', 0, "
          "19, 'A', 'Set')",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, PARENT, ANZAHL) values ('a31', 'A-31', 'H-31', 1, 'L', 'LISTEN_PREIS', 10, 19, "
          "'a3', 2)",
          "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, KALK_ART, AUFSCHLAGSBASIS, "
          "PREIS_LISTE, PROZ_MWST, PARENT, ANZAHL) values ('a32', 'A-32', 'H-32', 1, 'L', 'LISTEN_PREIS', 20, 19, "
          "'a3', 1)",
          "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, KUNDEN_ID, VERTRETER_ID, BEARBEITER_ID, ARCHIV) values "
          "('p1', 'P-1', 'PROJ', 'kunde', 'k-vertr', 'k-anna', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, "
          "ARCHIV) values ('v1', 'p1', 'kunde', 'k-anna', -1, 'AN-1', 'ANG', 'N')"});
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
  }
  void TearDown() override {
    dm_.reset();
    qvoConfig->AktUser = "";
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
    qvoConfig->SetInsertModus(false);
  }
  std::string Q(const std::string& sql) { return Scalar(tenant_, sql); }
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

// Every column of every row of a document's lines, their article copies,
// texts and VAT rows, as the given transaction sees them.
inline std::string Snapshot(db::TTransaction& t, const std::string& vorgangID) {
  const char* queries[] = {
      "select * from T_VORGANGSZEILEN where VORGANG_ID=:V order by ID",
      "select a.* from T_ART a join T_VORGANGSZEILEN vz on vz.ID=a.VORGANGZEILE_ID where vz.VORGANG_ID=:V order by "
      "a.ID",
      "select * from T_ART where VORGANGZEILE_ID is not null and VORGANGZEILE_ID not in (select ID from "
      "T_VORGANGSZEILEN) order by ID",
      "select * from T_TXT where VORGANG_ID=:V order by ID",
      // the key of a VAT row is not kept: a rate without lines is dropped and comes back as a new row
      "select VORGANG_ID, MWST, GESAMTNETTO, GESAMTBRUTTO, RABATT, GESAMTNETTO_R, GESAMTBRUTTO_R from T_VORGANG_MWST "
      "where VORGANG_ID=:V order by MWST",
      "select count(*) from T_ART_KONDITIONEN k join T_ART a on a.ID=k.ART_ID where a.VORGANGZEILE_ID is not null"};
  std::string out;
  for (const char* q : queries) {
    db::TStatement st(&t, q);
    if (st.FindParam("V")) st.Param("V").SetString(vorgangID);
    for (bool row = st.Open(); row; row = st.Fetch()) {
      for (std::size_t i = 0; i < st.FieldCount(); ++i) {
        const auto& f = st.Field(i);
        out += f.Alias() + "=";
        if (f.IsNull())
          out += "<null>";
        else if (f.Type() == db::TFieldType::BinaryBlob)
          out += std::to_string(f.AsBytes().size()) + "b";
        else
          out += f.AsString();
        out += ";";
      }
      out += "\n";
    }
    out += "--\n";
  }
  return out;
}

}  // namespace kelmoria::testsupport
