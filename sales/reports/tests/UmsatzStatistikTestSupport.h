#pragma once
// A tenant with booked invoices and credit notes over two years, three
// representatives and four article groups, for the revenue statistics.
//
//  doc  kind  customer project booked      net     gross    lines (group, article, qty, EK/VK/gross/profit)
//  r1   -5    K-1      P-1     10.03.2025  1000    1190     gA A-1 5 x 120/200/238/80;    m1: U 5 %
//  r2   -5    K-2      P-2     20.11.2025   300     357     gB A-2 3 x 60/100/119/40;     m2: R 10 %
//  g1   -6    K-1      P-1     05.02.2026   400     476     gA A-1 2 x 120/200/238/80;    m1: U 5 %
//  r3   -5    K-1      P-1     15.06.2026   750     892.50  gA1 A-3 1 x 300/500/595/200,
//                                                           gB A-2 2 x 70/125/148.75/55;  m3 twice: U 2 %, R 10 %
//  r4   -5    K-2      P-2     not booked   999    1188.81  gC A-9 9 x 1/111/132.09/1
// gA1 lies below gA; gC has no booked line.

#include "OrdersTestSupport.h"

namespace kelmoria::testsupport {

class UmsatzDbTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    std::vector<std::string> sql = {
        "insert into T_ART_WARENGRUPPE (ID, NAME) values ('gA', 'Tische')",
        "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('gA1', 'Tische Schreib', 'gA')",
        "insert into T_ART_WARENGRUPPE (ID, NAME) values ('gB', 'Stühle')",
        "insert into T_ART_WARENGRUPPE (ID, NAME) values ('gC', 'Schränke')",
        "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('m2', 'bert', 'BE')",
        "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('m3', 'cora', 'CO')",
        "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, KUNDEN_ID, ARCHIV) values ('p2', 'P-2', 'ZWEI', 'kunde2', 'N')",
    };
    Doc(sql, "r1", -5, "kunde", "p1", "2025-03-10", "1000", "1190");
    Line(sql, "r1", 1, "gA", "A-1", 5, "120", "200", "238", "80");
    Rep(sql, "r1", "m1", 1, {{"U", "5"}});
    Doc(sql, "r2", -5, "kunde2", "p2", "2025-11-20", "300", "357");
    Line(sql, "r2", 1, "gB", "A-2", 3, "60", "100", "119", "40");
    Rep(sql, "r2", "m2", 1, {{"R", "10"}});
    Doc(sql, "g1", -6, "kunde", "p1", "2026-02-05", "400", "476");
    Line(sql, "g1", 1, "gA", "A-1", 2, "120", "200", "238", "80");
    Rep(sql, "g1", "m1", 1, {{"U", "5"}});
    Doc(sql, "r3", -5, "kunde", "p1", "2026-06-15", "750", "892.50");
    Line(sql, "r3", 1, "gA1", "A-3", 1, "300", "500", "595", "200");
    Line(sql, "r3", 2, "gB", "A-2", 2, "70", "125", "148.75", "55");
    Rep(sql, "r3", "m3", 1, {{"U", "2"}, {"R", "10"}});
    Rep(sql, "r3", "m3", 2, {});
    Doc(sql, "r4", -5, "kunde2", "p2", "", "999", "1188.81");
    Line(sql, "r4", 1, "gC", "A-9", 9, "1", "111", "132.09", "1");
    Exec(tenant_, sql);
  }

  // booked: the journal's date; empty: not booked
  static void Doc(std::vector<std::string>& sql, const std::string& id, int art, const std::string& kunde,
                  const std::string& proj, const std::string& booked, const std::string& netto,
                  const std::string& brutto) {
    sql.push_back("insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV, "
                  "DATUM) values ('" + id + "', '" + proj + "', '" + kunde + "', " + std::to_string(art) + ", '" +
                  id + "', '" + id + "', 'N', '2025-01-01')");
    sql.push_back("insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST, GESAMTNETTO_R, GESAMTBRUTTO_R) values ('mw-" +
                  id + "', '" + id + "', 19, " + netto + ", " + brutto + ")");
    if (!booked.empty())
      sql.push_back("insert into T_RE_JOURNAL (ID, VORGANG_ID, RE_DATUM) values ('j-" + id + "', '" + id + "', '" +
                    booked + "')");
  }
  static void Line(std::vector<std::string>& sql, const std::string& doc, int n, const std::string& gruppe,
                   const std::string& artnr, int menge, const std::string& ek, const std::string& vk,
                   const std::string& brutto, const std::string& erloes) {
    const std::string vz = "vz-" + doc + "-" + std::to_string(n), a = "a-" + doc + "-" + std::to_string(n);
    sql.push_back("insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('" + vz + "', '" + doc +
                  "', 0, " + std::to_string(menge) + ")");
    sql.push_back("insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, KALK_ART, "
                  "AUFSCHLAGSBASIS, WARENGRUPPE, PREIS_EK1, PREIS_VK, PREIS_BRUTTO, PREIS_ERLOES, ANZAHL) values ('" +
                  a + "', '" + vz + "', '" + artnr + "', 'M " + artnr + "', 1, 'L', 'LISTEN_PREIS', '" + gruppe +
                  "', " + ek + ", " + vk + ", " + brutto + ", " + erloes + ", 1)");
    sql.push_back("update T_VORGANGSZEILEN set ART_ID = '" + a + "' where ID = '" + vz + "'");
  }
  // a contact copy of the employee on the document, with its commission rows
  static void Rep(std::vector<std::string>& sql, const std::string& doc, const std::string& mitarbeiter, int n,
                  const std::vector<std::pair<std::string, std::string>>& provisionen) {
    const std::string k = "k-" + doc + "-" + std::to_string(n);
    sql.push_back("insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, VORNAME, GESPERRT, MITARBEITER_ID, "
                  "VORGANG_ID) values ('" + k + "', 'an-own', 'Herr', 'Name " + mitarbeiter + "', 'V', 'N', '" +
                  mitarbeiter + "', '" + doc + "')");
    int i = 0;
    for (const auto& [art, proz] : provisionen)
      sql.push_back("insert into T_ADR_PROVISION (ID, KONTAKT_ID, PROV_ART, PROV_PROZ) values ('pv-" + k + "-" +
                    std::to_string(++i) + "', '" + k + "', '" + art + "', " + proz + ")");
  }
};

}  // namespace kelmoria::testsupport
