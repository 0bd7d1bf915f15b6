/*
 * Builds the data for tests of the quote exchange and answers in place of the user while they run.
 * ExchangeDbTest first lets the orders fixture set up its tenant, then runs the statements of
 * VollerVorgang on it and makes a folder for the files; this order matters, since the statements
 * update and refer to rows that must already be there. A test gives TRecordingExportDialogs its
 * answers before the call and reads the recorded texts afterwards. QueryRows turns stored rows
 * into text lines that can be compared whole.
 */
#pragma once
// A quote with every kind of line and every table the exchange file
// carries, on top of the orders fixture; and dialogs that answer from
// queues and record what they show.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "OrdersTestSupport.h"
#include "TestEnvironment.h"
#include "UnitDMVorgangExport.h"

namespace kelmoria::testsupport {

struct TRecordingExportDialogs : TVorgangExportDialogs {
  // Both kinds of question go into Questions, in the order asked, with no mark of which kind it
  // was.
  std::vector<std::string> Errors, Warnings, Infos, Questions;
  // Answers are taken from the front, one for each question. An empty queue does not fail the
  // test: Confirm says no and ConfirmYesNoAbort aborts, so a forgotten answer shows up as a
  // refusal and as one more entry in Questions.
  std::deque<bool> Confirms;      // empty: No
  std::deque<TAntwort> Replaces;  // empty: Abort
  // Unlike the queues, Projekt and Neu are not used up: every call gives the same value, and
  // without one the caller gets an empty optional.
  std::optional<TUID> Projekt;
  std::optional<TNeuerVorgang> Neu;
  void Error(const std::string& t) override { Errors.push_back(t); }
  void Warning(const std::string& t) override { Warnings.push_back(t); }
  void Information(const std::string& t) override { Infos.push_back(t); }
  bool Confirm(const std::string& t) override {
    Questions.push_back(t);
    if (Confirms.empty()) return false;
    const bool a = Confirms.front();
    Confirms.pop_front();
    return a;
  }
  TAntwort ConfirmYesNoAbort(const std::string& t) override {
    Questions.push_back(t);
    if (Replaces.empty()) return TAntwort::Abbrechen;
    const TAntwort a = Replaces.front();
    Replaces.pop_front();
    return a;
  }
  std::optional<TUID> ProjektAuswahl() override { return Projekt; }
  std::optional<TNeuerVorgang> VorgangAnlegen() override { return Neu; }
  // Runs are appended without a reset: InitProgress(0, 3, "Export") and the positions 1 to 3 give
  // "0..3 Export: 1 2 3", and a further InitProgress writes on directly behind the 3.
  std::string Progress;  // "min..max caption" then every position
  void InitProgress(int minimum, int maximum, const std::string& caption) override {
    Progress += std::to_string(minimum) + ".." + std::to_string(maximum) + " " + caption + ":";
  }
  void SetProgress(int position) override { Progress += " " + std::to_string(position); }
};

// The statements that give the orders fixture's quote v1 everything.
inline std::vector<std::string> VollerVorgang() {
  // The rows hang together by their IDs, and kunde, lief, k-vertr, p1 and v1 must come from the
  // orders fixture; an update that finds no row changes nothing and raises no error. TYP is 3 for
  // the title, 0 for an article, 1 for the memo and 2 for the subtotal. The line IDs do not follow
  // the positions (vz5, vz2, vz1, vz3, vz4 at 1 to 5), so output sorted by ID instead of
  // P_POS_ORDER differs. lief and lief2 share the code ACME, lief3 and lief4 have none.
  return {
      "insert into T_ADR_FOS (ID, FOS) values ('f1', 'ACME')",
      "update T_ADR set ADR_FOS_ID='f1' where ID='lief'",
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, ADR_FOS_ID) values ('lief2', 1, 'L-2', "
      "'LIEF2', 'N', 'f1')",
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief3', 1, 'L-3', 'OHNE1', 'N')",
      "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief4', 1, 'L-4', 'OHNE2', 'N')",
      "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK, PROZ_VK) values ('c1', 'L', 'LISTEN_PREIS', "
      "12.5, 30)",
      "insert into T_ART_WARENGRUPPE (ID, NAME, READONLY) values ('g-top', 'Büro', 'N')",
      "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT, READONLY) values ('g-sub', 'Tische', 'g-top', 'J')",
      "insert into T_TXT_KAT (ID, KAT_NAME) values ('kat-top', 'Allgemein')",
      "insert into T_TXT_KAT (ID, KAT_NAME, PARENT) values ('kat-sub', 'Vortexte', 'kat-top')",
      "insert into T_TXT (ID, VORGANG_ID, KATEGORIE, KURZTEXT, TEXT) values ('t-vor', 'v1', 'kat-sub', 'Vorwort', "
      "'Sehr geehrte Damen und Herren, Preise in €')",
      "insert into T_TXT (ID, VORGANG_ID, KURZTEXT, TEXT) values ('t-nach', 'v1', 'Gruß', 'Mit freundlichen Grüßen')",
      "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO, SKONTO_TAGE, TAGE) values ('z1', '14 Tage 2 %', "
      "'kunde', 2.5, 14, 30)",
      "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('w1', 'kunde', 'EUR', 'Euro', "
      "1, 'J')",
      "insert into T_ADR_ZUSVERTRETER (ADR_NR, VERT_ID) values ('kunde', 'k-vertr')",
      "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak1', 'kunde', 'c1', 'KD-7')",
      "insert into T_ADR_VK (ID, ADR_ID, WARENGRUPPE_ID, VK_RABATT) values ('avk1', 'kunde', 'g-top', 3)",
      "insert into T_ADR_PROVISION (ID, KONTAKT_ID, PROV_ART, PROV_PROZ) values ('pr1', 'k-vertr', 'U', 4.5)",
      // article copies of the lines: the same group twice, two suppliers share one FOS code
      "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELNUMMER_H, ARTIKELTYP, WARENGRUPPE, KURZTEXT, "
      "TEXT_STAMM, PREIS_LISTE, PREIS_VK, PROZ_MWST, COMQVO_REINIT, ARTIKEL_BIN, GEWICHT, URSPRUNG) values ('art-l1', "
      "'vz1', 'A-1', 'H-1', 1, 'g-sub', 'Größe L', 'Tisch «Eiche» 5 €', 100, 90, 19, 'SERIE=T1;BREITE=1600', "
      "x'00FF7F80', 12.345, 'a1')",
      "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, KURZTEXT, PREIS_VK, "
      "PROZ_MWST) values ('art-l2', 'vz2', 'A-2', 1, 'g-sub', 'Stuhl', 49.99, 7)",
      "insert into T_ART_KONDITIONEN (ID, ART_ID, KONDITION_ID, ADR_ID, ARTIKELNUMMER, PREIS_EK, DEFAULTL) values "
      "('artk1', 'art-l1', 'c1', 'lief', 'L-A1', 50, 'J')",
      "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, ARTIKELNUMMER, DEFAULTL) values ('artk2', 'art-l2', "
      "'lief2', 'L-A2', 'N')",
      "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('artk3', 'art-l1', 'lief3', 'N')",
      "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) values ('artk4', 'art-l2', 'lief4', 'N')",
      "insert into T_TXT (ID, VORGANG_ID, VORGANGZEILE_ID, KURZTEXT, TEXT) values ('t-line', 'v1', 'vz3', 'Memo', "
      "'Lieferung frei Haus')",
      // every kind of line: title, two articles, memo, subtotal
      "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, P_POS_ORDER, P_POS) values ('vz5', 'v1', 3, 1, '1')",
      "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER, O_RAUM, RABATT) values ('vz2', "
      "'v1', 0, 'art-l2', 4, 2, 'Raum 1', 2.5)",
      "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, ART_ID, MENGE, P_POS_ORDER, GRAFIK_ID) values ('vz1', "
      "'v1', 0, 'art-l1', 1, 3, 77)",
      "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, TXT_NR, P_POS_ORDER) values ('vz3', 'v1', 1, 't-line', 4)",
      "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, P_POS_ORDER) values ('vz4', 'v1', 2, 5)",
      "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values ('vk1', 'v1', 'lief', "
      "'c1', 'J')",
      "insert into T_NOTIZEN (ID, PROJ_ID, VORGANG_ID, NOTIZ) values ('n1', 'p1', 'v1', 'Kunde ruft zurück')",
      "insert into T_PLANUNGEN (ID, PROJ_ID, VORGANG_ID, MATCHCODE, TITEL, PLANUNG_BIN, JPG2D, VERSION) values "
      "('pl1', 'p1', 'v1', 'PLAN', 'Büro 1', x'425A6839', x'FFD8FFE0', 2)",
      "update T_VORGANG_MWST set RABATT=5 where VORGANG_ID='v1' and MWST=19",
      "update T_VORGANG set VORTEXT='t-vor', NACHTEXT='t-nach', VERTRETER_ID='k-vertr', TITEL='Größe 5 €', "
      "BEARBEITER='bob', LIEFERTERMIN='2025-03-05 14:07:09', DATUM='2025-02-01', BACKUP_DATUM='2025-02-01 "
      "08:00:00', BESCHREIBUNG='Angebot für «Büro»' where ID='v1'",
  };
}

// The rows a statement selects in t, columns joined by "|", runs of blanks
// shortened to one.
inline std::vector<std::string> QueryRows(db::TTransaction& t, const std::string& sql) {
  db::TStatement q(&t, sql);
  std::vector<std::string> rows;
  for (bool row = q.Open(); row; row = q.Fetch()) {
    std::string r;
    // A null is spelled out so that it differs from an empty string; the bar goes before every
    // field but the first.
    for (std::size_t i = 0; i < q.FieldCount(); ++i)
      r += (i ? "|" : "") + (q.Field(i).IsNull() ? std::string("<null>") : q.Field(i).AsString());
    while (r.find("  ") != std::string::npos) r.erase(r.find("  "), 1);
    // Blanks were shortened over the whole joined row, not field by field, and one of each run
    // stays: an N padded with blanks before the bar ends as "N |", which expected texts must
    // contain.
    rows.push_back(r);
  }
  return rows;
}

class ExchangeDbTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_, VollerVorgang());
    dir_ = kelmoria::testing::TempDir() / "exchange";
    // An existing folder is no error, and files already in it are not removed here, so a test must
    // write a file before it trusts what it reads.
    std::filesystem::create_directories(dir_);
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

}  // namespace kelmoria::testsupport
