// A quote of a real tenant printed to PDF from its installed standard
// layout and read back with pdftotext: address window position, lines in
// order, VAT per rate, totals as the totals procedure gives them, page
// breaks with carried sums; the printed status; bad documents refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "UnitDMReport.h"
#include "UnitVorgangDruck.h"
#include "VorgangTestSupport.h"
#include "templates/StandardReports.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;
namespace fs = std::filesystem;

namespace {

class VorgangDruckTest : public VorgangTenantTest {
 protected:
  // The caller's document row.
  static std::unique_ptr<report::TQueryPipeline> Haupt(db::TTransaction& t) {
    auto haupt = std::make_unique<report::TQueryPipeline>("HAUPTDATEN", "select * from T_VORGANG where ID = 'v1'");
    haupt->SetTransaction(&t);
    haupt->Open();
    return haupt;
  }
  // The quote through the standard layout the tenant holds.
  std::string Drucke(const std::string& pdf, db::TTransaction& t) {
    TDMReport store(*dm_);
    store.OpenAllReportBins();
    EXPECT_TRUE(store.LocateBin(reports::VorgangReportKey(-1)));
    const TRepBinRow* bin = store.CurrentBin();
    auto templ =
        report::ParseTemplate(std::string(bin->REP_BIN_BLOB.begin(), bin->REP_BIN_BLOB.end()), bin->REP_BIN_NAME);
    auto hauptdaten = Haupt(t);
    auto& haupt = *hauptdaten;
    TVorgangDruck d(&t);
    d.LoadAdressen(haupt);
    d.LoadVorgangsdaten(TUID("v1"), {});
    TDMReportAdressen eigene;
    eigene.LoadAdresse(&t, "own", raEigene);
    auto pipes = d.Pipelines();
    pipes.push_back(&haupt);
    for (auto* p : eigene.Pipelines()) pipes.push_back(p);
    report::TReportEngine engine(templ, pipes);
    report::WritePdf(engine, pdf);
    return Shell("pdftotext -layout '" + pdf + "' -");
  }
};

}  // namespace

TEST_F(VorgangDruckTest, QuoteToPdf) {
  // a title, four articles, a memo and an alternative article that counts in no sum
  Exec(tenant_, {"execute block as declare id char(30); begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', "
                 "3, null, null, null, null, 0, 'N', 'Empfang', null) returning_values :id; end"});
  Zeilen(4);
  Exec(tenant_, {"execute block as declare id char(30); begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', "
                 "1, null, null, null, null, 0, 'N', null, '{\\rtf1 Lieferung frei Haus, 5 \\u8364? Rabatt\\par}') "
                 "returning_values :id; execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v1', 0, 'a1', null, null, "
                 "null, 7, 'N', null, null) returning_values :id; update T_VORGANGSZEILEN set ALTERNATIV = 'J' where "
                 "ID = :id; end",
                 "execute procedure P_INSERT_VORGANG_MWST('v1')", "execute procedure P_ORDER_VZ('v1')"});
  Install();
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  const std::string pdf = (dir_ / "angebot.pdf").string();
  const std::string text = Drucke(pdf, t);
  EXPECT_NE(text.find("Kunde KG"), std::string::npos) << text;
  EXPECT_NE(text.find("Angebot AN-1"), std::string::npos) << text;
  EXPECT_NE(text.find("Büroeinrichtung Süd"), std::string::npos) << text;
  EXPECT_NE(text.find("Seite 1 von 1"), std::string::npos) << text;
  // lines in order, the alternative marked
  const auto p0 = text.find("Empfang"), p1 = text.find("Tisch"), p2 = text.find("Stuhl"),
             p3 = text.find("Lieferung frei Haus, 5 € Rabatt"), p4 = text.find("Alternativposition");
  ASSERT_NE(p0, std::string::npos) << text;
  EXPECT_LT(p0, p1);
  EXPECT_LT(p1, p2);
  EXPECT_LT(p2, p3);
  EXPECT_LT(p3, p4);
  EXPECT_NE(p4, std::string::npos);
  // VAT per rate and the totals as the procedure gives them
  EXPECT_NE(text.find("zzgl. 7,00 % MwSt."), std::string::npos) << text;
  EXPECT_NE(text.find("zzgl. 19,00 % MwSt."), std::string::npos) << text;
  auto money = [&](const char* col) {
    std::string v = Q(std::string("select ") + col + " from P_SELECT_GESAMTWERTE('v1')");
    Currency c = Currency::FromString(v);
    std::string s = c.ToString(2);
    s[s.size() - 3] = ',';
    if (s.size() > 6) s.insert(s.size() - 6, ".");
    return s + " €";
  };
  EXPECT_NE(text.find(money("GESAMTPREIS_NETTO")), std::string::npos) << money("GESAMTPREIS_NETTO") << text;
  EXPECT_NE(text.find(money("GESAMTPREIS_BRUTTO")), std::string::npos) << money("GESAMTPREIS_BRUTTO") << text;
  // the address window: the customer's name 20 mm from the left, its line
  // at 57 + 10 mm from the top (within 1 mm)
  const std::string bbox = Shell("pdftotext -bbox '" + pdf + "' -");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bbox, m, std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>Kunde</word>)re")))
      << bbox;
  const double mm = 25.4 / 72;
  EXPECT_NEAR(std::stod(m[1]) * mm, 20.0, 1.0);
  EXPECT_NEAR(std::stod(m[2]) * mm, 67.0, 1.5);
  t.Commit();
}

TEST_F(VorgangDruckTest, PageBreaksCarryTheSum) {
  Zeilen(40);
  Install();
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  const std::string text = Drucke((dir_ / "lang.pdf").string(), t);
  EXPECT_NE(text.find("Seite 2 von "), std::string::npos) << text;
  // the carried sum at the end of page 1 comes back at the top of page 2
  std::smatch m;
  std::string rest = text;
  std::vector<std::string> uebertraege;
  while (std::regex_search(rest, m, std::regex(R"(Übertrag:\s+([0-9.,]+ €))"))) {
    uebertraege.push_back(m[1]);
    rest = m.suffix();
  }
  // three pages: at the end of the first two, at the top of the last two
  ASSERT_EQ(uebertraege.size(), 4u) << text;
  EXPECT_EQ(uebertraege[0], uebertraege[1]);
  EXPECT_EQ(uebertraege[2], uebertraege[3]);
  EXPECT_NE(text.find("Seite 3 von 3"), std::string::npos);
  t.Commit();
}

// A VAT rate's extra discount gets a line of its own before the net sum,
// only where it is not zero.
TEST_F(VorgangDruckTest, TheExtraDiscountOfAVATRateIsALineOfItsOwn) {
  Zeilen(4);
  Install();
  const std::string satz = Q("select max(MWST) from T_VORGANG_MWST where VORGANG_ID='v1'");
  struct {
    const char* rabatt;
    bool zeile;
  } cases[] = {{"0", false}, {"2.5", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rabatt);
    Exec(tenant_, {std::string("update T_VORGANG_MWST set RABATT = ") + c.rabatt +
                   ", GESAMTNETTO_R = round(GESAMTNETTO - GESAMTNETTO * " + c.rabatt +
                   " / 100, 2) where VORGANG_ID = 'v1' and MWST = " + satz});
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    const std::string text = Drucke((dir_ / (std::string("rabatt-") + c.rabatt + ".pdf")).string(), t);
    t.Commit();
    const auto zeile = text.find("abzgl. 2,50 % Rabatt");
    EXPECT_EQ(zeile != std::string::npos, c.zeile) << text;
    EXPECT_EQ(text.find("abzgl. 0,00 %"), std::string::npos) << text;
    if (!c.zeile) continue;
    // the amount taken off, then the net sum that is left
    const Currency ab = Currency::FromString(
        Q("select GESAMTNETTO - GESAMTNETTO_R from T_VORGANG_MWST where VORGANG_ID='v1' and MWST=" + satz));
    std::string betrag = ab.ToString(2);
    betrag[betrag.size() - 3] = ',';
    const auto minus = text.find("-" + betrag + " €", zeile);
    EXPECT_NE(minus, std::string::npos) << betrag << text;
    EXPECT_LT(zeile, text.find("Summe netto")) << text;
  }
}

TEST_F(VorgangDruckTest, BadDocumentsAreRefused) {
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  TVorgangDruck d(&t);
  try {
    d.LoadVorgangsdaten(TUID("v1"), {});
    FAIL();
  } catch (const report::EReportError& e) {
    EXPECT_NE(std::string(e.what()).find("AN-1"), std::string::npos) << e.what();
  }
  t.Commit();
  Zeilen(1);
  // a damaged line text, then a damaged closing text
  Exec(tenant_, {"update T_ART set TEXT_USER = '{\\rtf1 {\\b kaputt' where VORGANGZEILE_ID is not null"});
  t.Start();
  try {
    d.LoadVorgangsdaten(TUID("v1"), {});
    FAIL();
  } catch (const report::EReportError& e) {
    EXPECT_NE(std::string(e.what()).find("Position „1“ ist beschädigt"), std::string::npos) << e.what();
  }
  t.Commit();
  Exec(tenant_, {"update T_ART set TEXT_USER = null where VORGANGZEILE_ID is not null",
                 "insert into T_TXT (ID, VORGANG_ID, TEXT) values ('nt', 'v1', '{\\rtf1 {ab')",
                 "update T_VORGANG set NACHTEXT = 'nt' where ID = 'v1'"});
  t.Start();
  try {
    d.LoadVorgangsdaten(TUID("v1"), {});
    FAIL();
  } catch (const report::EReportError& e) {
    EXPECT_EQ(std::string(e.what()), "Vorgang „AN-1“: der Nachtext ist beschädigt und kann nicht gedruckt werden.");
  }
  t.Commit();
}

TEST_F(VorgangDruckTest, PrintedStatusOnceWithThePostingsOfTheKind) {
  Zeilen(2);
  struct TCase {
    int art, status;
    const char* archiv;
    const char* expected;
  } cases[] = {{-1, 1, "N", "3"}, {-4, 1, "N", "3"}, {-5, 1, "N", "3"},
               {-6, 1, "J", "1"},  // archived: its status stays
               {-5, 2, "N", "4"},  // ordered and printed
               {-1, 4, "N", "4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.art) + "/" + std::to_string(c.status));
    Exec(tenant_, {"update T_VORGANG set VORGANGSART = " + std::to_string(c.art) +
                   ", VORGANGSSTATUS = " + std::to_string(c.status) + ", ARCHIV = '" + c.archiv + "' where ID = 'v1'"});
    VorgangGedruckt(*dm_, TUID("v1"));
    EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID = 'v1'"), c.expected);
    VorgangGedruckt(*dm_, TUID("v1"));
    EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID = 'v1'"), c.expected);
  }
  // an invoice is journaled once however often it is printed
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 'v1'"), "1");
}

// An editor holding the document head in its transaction: with
// RECHNUNG_DRUCK_BUCHEN on, the postings, the invoice journal, the printed
// status and the log entry go with the editor's save (a discarded editor
// leaves none of them), no second transaction waits on the editor's lock
// of the row, and an invoice is not offered for the archive. With the
// setting off, or for an archived document, the editor's print books and
// marks nothing.
TEST_F(VorgangDruckTest, PrintedStatusGoesWithTheEditorsTransaction) {
  Zeilen(2);
  struct TCase {
    const char* name;
    bool buchen;
    const char* archiv;
    bool save;
    bool booked;
  } cases[] = {{"discarded", true, "N", false, true},
               {"saved", true, "N", true, true},
               {"setting off", false, "N", true, false},
               {"archived", true, "J", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(tenant_, {"delete from T_RE_JOURNAL where VORGANG_ID = 'v1'", "delete from T_PROJ_LOG where VORGANG_ID = 'v1'",
                   std::string("update T_VORGANG set VORGANGSART = -5, VORGANGSSTATUS = 1, ARCHIV = '") + c.archiv +
                       "' where ID = 'v1'"});
    dm_->GetSettings().SetBool("RECHNUNG_DRUCK_BUCHEN", c.buchen);
    db::TTransaction editor(&dm_->IBDatabase1);
    editor.Start();
    db::TStatement lock(&editor, "update T_VORGANG set TITEL = TITEL where ID = 'v1'");
    lock.Execute();
    bool gefragt = false;
    EXPECT_EQ(VorgangGedruckt(*dm_, TUID("v1"), &editor, [&](const std::string&) { return gefragt = true; }),
              c.booked);
    EXPECT_FALSE(gefragt);
    EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID = 'v1'"), "1");  // not yet committed
    EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 'v1'"), "0");
    if (c.save) {
      editor.Commit();
    } else {
      editor.Rollback();
    }
    const bool stays = c.save && c.booked;
    EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID = 'v1'"), stays ? "3" : "1");
    EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 'v1'"), stays ? "1" : "0");
    EXPECT_EQ(Q("select count(*) from T_PROJ_LOG where VORGANG_ID = 'v1'"), stays ? "1" : "0");
    EXPECT_EQ(Q("select ARCHIV from T_VORGANG where ID = 'v1'"), c.archiv);
  }
  dm_->GetSettings().SetBool("RECHNUNG_DRUCK_BUCHEN", false);
}

TEST_F(VorgangDruckTest, CashDiscountOfTheCustomersTerms) {
  Zeilen(4);  // net 549.97, gross 636.47
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  auto hauptdaten = Haupt(t);
  auto& haupt = *hauptdaten;
  TVorgangDruck d(&t);
  auto skonto = [&] {
    d.LoadAdressen(haupt);
    d.LoadVorgangsdaten(TUID("v1"), {});
    d.Skonto.First();
    std::string s;
    for (const char* f : {"SkontoNetto", "SkontoBrutto", "SkontoNettoDiff", "SkontoBruttoDiff"})
      s += ValueText(d.Skonto.Value(f)) + " ";
    return s;
  };
  EXPECT_EQ(skonto(), "0 0 0 0 ");
  t.Commit();
  Exec(tenant_, {"insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO, SKONTO_TAGE, TAGE) values ('z1', "
                 "'10 Tage 2 %', 'kunde', 2, 10, 30)"});
  t.Start();
  EXPECT_EQ(skonto(), "538.9706 623.7406 10.9994 12.7294 ");
  t.Commit();
}

TEST_F(VorgangDruckTest, PrecedingDocumentsOfTheChain) {
  Zeilen(1);
  Exec(tenant_,
       {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV, DATUM, "
        "LIEFERTERMIN) values ('v0', 'p1', 'kunde', -2, 'AB-7', 'AUFTRAG', 'N', '2026-12-01', '2027-01-13')",
        "execute block as declare id char(30); begin execute procedure P_SELECT_VORGANGSZEILEN_INSERT('v0', "
        "0, 'a1', null, null, null, 1, 'N', null, null) returning_values :id; update T_VORGANGSZEILEN set "
        "ZEILENFOLGE = :id where VORGANG_ID = 'v1'; end",
        "update T_VORGANG set LIEFERTERMIN = '2027-02-03' where ID = 'v1'"});
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  TVorgangDruck d(&t);
  d.LoadVorgangsdaten(TUID("v1"), {});
  d.VorgangAB.First();
  EXPECT_EQ(ValueText(d.VorgangAB.Value("AB Nummer")), "AB-7");
  EXPECT_EQ(ValueText(d.VorgangAB.Value("BK Nummer")), "");
  EXPECT_EQ(ValueText(d.VorgangAB.Value("Lieferwoche (KW)")), "5");
  d.Auftrag.First();
  EXPECT_EQ(ValueText(d.Auftrag.Value("Matchcode")), "AUFTRAG");
  EXPECT_EQ(ValueText(d.Auftrag.Value("Lieferwoche")), "2");
  EXPECT_EQ(report::FormatValue(d.Auftrag.Value("Datum"), "dd.MM.yyyy"), "01.12.2026");
  d.Lieferschein.First();
  EXPECT_TRUE(db::IsNull(d.Lieferschein.Value("Datum")));
  t.Commit();
}

TEST_F(VorgangDruckTest, ArticleDetailsFollowTheLine) {
  Zeilen(2);  // a1 (19 %), a2 (7 %, 30 % purchase share)
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  TVorgangDruck d(&t);
  d.LoadVorgangsdaten(TUID("v1"), {});
  std::vector<std::string> seen;
  for (d.Zeilen.First(); !d.Zeilen.Eof(); d.Zeilen.Next())
    seen.push_back(ValueText(d.ArtikelDetail.Value("Artikelnummer")) + "/" +
                   ValueText(d.ArtikelDetail.Value("proz. MwSt")) + "/" +
                   ValueText(d.ArtikelDetail.Value("proz. EK Preis")));
  EXPECT_EQ(seen, (std::vector<std::string>{"A-1/19/0", "A-2/7/30"}));
  t.Commit();
}

// The document's distinct supplier conditions; each row loads its supplier
// and the sums of that supplier's default-supplied articles, leaving out
// alternative lines, sub-articles and articles it supplies not by default.
TEST_F(VorgangDruckTest, SupplierOverviewWithItsSums) {
  Zeilen(6);  // a1 with quantities 1, 3, 2; a2 with 2, 1, 3
  // a supplier condition for the article copies of the document with that number
  auto bezug = [](const std::string& key, const std::string& nummer, const std::string& adr, const char* standard) {
    return "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, DEFAULTL) select '" + key +
           "' || right(trim(a.ID), 28), a.ID, '" + adr + "', '" + standard +
           "' from T_ART a where a.VORGANGZEILE_ID is not null and a.ARTIKELNUMMER_E = '" + nummer + "'";
  };
  const std::string a1Zeile = "select vz.ID from T_VORGANGSZEILEN vz join T_ART a on a.ID = vz.ART_ID where "
                              "vz.VORGANG_ID = 'v1' and a.ARTIKELNUMMER_E = 'A-1' and vz.MENGE = ";
  Exec(tenant_,
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'LIEF2', 'N')",
        "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('kd1', 'L', 'EK_PREIS', 40)",
        "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS) values ('kd2', 'L', 'ZUSCHLAG_PREIS')",
        "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS) values ('kd3', 'E', 'SONSTWAS')",
        "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID) values ('vk1', 'v1', 'lief', 'kd1')",
        "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID) values ('vk2', 'v1', 'lief', 'kd1')",
        "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID) values ('vk3', 'v1', 'lief2', 'kd2')",
        "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID) values ('vk4', 'v1', 'lief2', 'kd3')",
        "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID) values ('vk5', 'v0', 'lief', 'kd2')",
        "update T_ART set PREIS_EK1 = 10, PREIS_VK = 20, PREIS_ERLOES = 8, PREIS_ERLOES1 = 6, PREIS_LIEFER = 1, "
        "PREIS_VERTRAGEN = 0.5, PREIS_MONTAGE = 0.25 where VORGANGZEILE_ID is not null",
        // a1 copies: supplied by "lief"; a2 copies: by "lief2", "lief" only as a second source
        bezug("k1", "A-1", "lief", "J"), bezug("k2", "A-2", "lief2", "J"), bezug("k3", "A-2", "lief", "N"),
        // of "lief"'s lines only the one of quantity 3 counts
        "update T_VORGANGSZEILEN set ALTERNATIV = 'J' where ID = (" + a1Zeile + "1)",
        "update T_ART set PARENT = 'a1' where ID = (select ART_ID from T_VORGANGSZEILEN where ID = (" + a1Zeile +
            "2))"});
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  auto hauptdaten = Haupt(t);
  auto& haupt = *hauptdaten;
  TVorgangDruck d(&t);
  d.LoadAdressen(haupt);
  d.LoadVorgangsdaten(TUID("v1"), {});
  auto summen = [&] {
    std::string s;
    for (const char* f : {"Summe EK", "Summe VK", "Summe Erloes", "Summe Erloes1", "Summe Liefer", "Summe Vertragen",
                          "Summe Montage", "Summe Aufschlag", "Summe Erloes2"})
      s += ValueText(d.HerstellerUebersichtSummen.Value(f)) + " ";
    return s;
  };
  auto& kopf = *d.FHersteller->ppDBPipelineAdressKopf;
  EXPECT_EQ(kopf.Name(), "Adresskopf_Lieferant");
  std::vector<std::string> rows;
  for (d.HerstellerUebersicht.First(); !d.HerstellerUebersicht.Eof(); d.HerstellerUebersicht.Next()) {
    kopf.First();
    std::string adr = ValueText(d.HerstellerUebersicht.Value("ADR_ID"));
    adr.erase(adr.find_last_not_of(' ') + 1);  // a key column keeps its blanks
    rows.push_back(adr + "/" +
                   ValueText(d.HerstellerUebersicht.Value("KALKART")) + "/" +
                   ValueText(d.HerstellerUebersicht.Value("Preisbasis")) + "/" + ValueText(kopf.Value("Matchcode")) +
                   ": " + summen());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "lief/L/Einkaufspreis/LIEF: 30 60 24 18 3 1.5 0.75 5.25 18.75 ",
                      "lief2/E//LIEF2: 60 120 48 36 6 3 1.5 10.5 37.5 ",
                      "lief2/L/Listenpreis nach Aufschlag/Abschlag/LIEF2: 60 120 48 36 6 3 1.5 10.5 37.5 "}));
  t.Commit();
  // a document without conditions: an empty overview, the supplier role without an address
  Exec(tenant_, {"delete from T_VORGANG_KONDITIONEN"});
  t.Start();
  d.LoadAdressen(haupt);
  d.LoadVorgangsdaten(TUID("v1"), {});
  d.HerstellerUebersicht.First();
  EXPECT_TRUE(d.HerstellerUebersicht.Eof());
  kopf.First();
  EXPECT_TRUE(kopf.Eof());
  t.Commit();
}

// After a print of its own: an invoice or credit note not yet archived is
// offered for the archive (after the commit) and archived on yes; every
// print writes one project log entry.
TEST_F(VorgangDruckTest, ArchivingOfferedAfterAPrintedInvoiceOrCreditNote) {
  Zeilen(2);
  struct TCase {
    int art;
    const char* archiv;
    bool antwort;
    const char* frage;  // empty: not asked
    const char* danach;
  } cases[] = {{-5, "N", true, "Möchten Sie die gedruckte Rechnung archivieren?", "J"},
               {-5, "N", false, "Möchten Sie die gedruckte Rechnung archivieren?", "N"},
               {-6, "N", true, "Möchten Sie die gedruckte Gutschrift archivieren?", "J"},
               {-4, "N", true, "", "N"},
               {-1, "N", true, "", "N"},
               {-5, "J", true, "", "J"}};
  int logs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.art) + "/" + c.archiv + "/" + (c.antwort ? "ja" : "nein"));
    Exec(tenant_, {"update T_VORGANG set VORGANGSART = " + std::to_string(c.art) + ", ARCHIV = '" + c.archiv +
                   "' where ID = 'v1'"});
    std::string gefragt;
    VorgangGedruckt(*dm_, TUID("v1"), nullptr, [&](const std::string& frage) {
      gefragt = frage;
      // the printed status is committed before the user is asked
      EXPECT_EQ(Q("select VORGANGSSTATUS from T_VORGANG where ID = 'v1'"), "3");
      return c.antwort;
    });
    EXPECT_EQ(gefragt, c.frage);
    EXPECT_EQ(Q("select ARCHIV from T_VORGANG where ID = 'v1'"), c.danach);
    EXPECT_EQ(Q("select count(*) from T_PROJ_LOG where VORGANG_ID = 'v1' and PROJ_ID = 'p1'"), std::to_string(++logs));
  }
}
