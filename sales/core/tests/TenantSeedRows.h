/*
 * Supplies a small, connected set of rows as ready insert statements, to be run one after another
 * on a tenant that has the tables. Every row comes after the rows whose IDs it names: the place
 * before the postal addresses, the account and the address before the contact, the parts list
 * before its sub-articles, the project before the quote. Keep that order when adding rows. The IDs
 * are short fixed texts such as 'kunde' or 'a1', so that callers can name a row directly without
 * looking it up first.
 */
#pragma once
// The rows a document tenant starts from, shared by the tests and the
// benchmarks: a customer, the own address, a supplier, a user with its
// contact, VAT rates 19 % and 7 %, master articles (one a parts list with
// two sub-articles), a project and a quote.

#include <string>
#include <vector>

namespace kelmoria::testsupport {

// The returned list is const and lives until the program ends, so callers can keep the reference
// but must copy it to add rows of their own.
inline const std::vector<std::string>& TenantSeedRows() {
  // Built on the first call and shared afterwards. Long statements are split into several literals
  // which the compiler joins; the comma alone ends a statement, so a forgotten one would merge two
  // inserts into one. Some rows differ on purpose-relevant columns: 'kunde2' has a delivery
  // address but no invoice address, and 'a2' alone is marked 'J' in LAGERFAEHIG. 'a3' has a list
  // price of 0, while its parts come to 2 x 10 + 1 x 20 = 40.
  static const std::vector<std::string> rows = {
      "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o1', '12345', 'Ulm', 'D')",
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
      "ARCHIV) values ('v1', 'p1', 'kunde', 'k-anna', -1, 'AN-1', 'ANG', 'N')"};
  return rows;
}

}  // namespace kelmoria::testsupport
