// The revenue statistics on a real tenant: the period entries, the five
// main statements, the per-document sums, the article-group sums and the
// commissions, each as a table of expected sums.
#include <gtest/gtest.h>

#include <random>

#include "UmsatzStatistikTestSupport.h"
#include "UnitUmsatzStatistik.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Checks the revenue figures in three ways: periods and commissions are calculated without a
// database, seeded documents are compared with fixed sums, and the results are compared with a
// second way of summing the same lines. The query builders return a statement with its parameters,
// which the tests run inside a transaction and gather row by row. The random test at the end
// writes through a connection of its own and commits each step before it compares, so the order of
// change, commit and comparison matters there.
std::string D(TDateTime t) {
  const auto p = t.Decode();
  char b[32];
  std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d", p.Day, p.Month, p.Year, p.Hour, p.Minute);
  return b;
}

// The reference times are chosen for the calendar's edges: the month before January 2026 is
// December 2025, and the month before March 2024 ends on the 29th. The manual entry starts as 1
// January up to the reference time itself, so 10:15 is kept instead of being moved to 23:59.
TEST(UmsatzZeitraum, EntriesGiveTheirFirstAndLastDay) {
  struct {
    TZeitraumArt art;
    TDateTime now;
    const char *von, *bis;
  } cases[] = {
      {TZeitraumArt::LetzterMonat, TDateTime(2026, 1, 14, 9, 30), "01.12.2025 00:00", "31.12.2025 23:59"},
      {TZeitraumArt::LetzterMonat, TDateTime(2024, 3, 2), "01.02.2024 00:00", "29.02.2024 23:59"},
      {TZeitraumArt::AktuellerMonat, TDateTime(2026, 4, 30, 18, 0), "01.04.2026 00:00", "30.04.2026 23:59"},
      {TZeitraumArt::LetztesJahr, TDateTime(2026, 6, 1), "01.01.2025 00:00", "31.12.2025 23:59"},
      {TZeitraumArt::AktuellesJahr, TDateTime(2026, 6, 1), "01.01.2026 00:00", "31.12.2026 23:59"},
      {TZeitraumArt::Manuell, TDateTime(2026, 6, 1, 10, 15), "01.01.2026 00:00", "01.06.2026 10:15"},
  };
  for (const auto& c : cases) {
    const TStatistikZeitraum z = ZeitraumFuer(c.art, c.now);
    // Ends the test if the period has no bounds, because the next lines dereference both of them.
    ASSERT_TRUE(z.Aktiv());
    EXPECT_EQ(D(*z.Von), c.von) << static_cast<int>(c.art);
    EXPECT_EQ(D(*z.Bis), c.bis) << static_cast<int>(c.art);
  }
  EXPECT_FALSE(ZeitraumFuer(TZeitraumArt::Unbegrenzt, TDateTime(2026, 6, 1)).Aktiv());
  EXPECT_EQ(ZeitraumText(TZeitraumArt::Unbegrenzt, {}), "unbegrenzt");
  EXPECT_EQ(ZeitraumText(TZeitraumArt::LetztesJahr, ZeitraumFuer(TZeitraumArt::LetztesJahr, TDateTime(2026, 6, 1))),
            "vom 01.01.2025 bis 31.12.2025");
}

TEST(UmsatzZeitraum, AnEmptyPeriodOrAMissingRepresentativeIsRefusedInGerman) {
  // Runs from 2 March back to 1 March, so the end lies before the start.
  const TStatistikZeitraum leer{TDateTime(2026, 3, 2), TDateTime(2026, 3, 1)};
  const char* const zeitraum = "Der Zeitraum umfasst keinen Tag: das Bis-Datum liegt vor dem Von-Datum.";
  // Each lambda only builds a query and drops the result. The refusal must therefore come from the
  // builder, before a statement reaches the database.
  struct {
    std::function<void()> run;
    const char* text;
  } cases[] = {
      {[&] { AdressUmsatzAbfrage("", leer); }, zeitraum},
      {[&] { ArtikelUmsatzAbfrage("", leer); }, zeitraum},
      {[&] { ProjektUmsatzAbfrage("", leer); }, zeitraum},
      {[&] { VertreterUmsatzAbfrage("m1", leer); }, zeitraum},
      {[&] { VertreterUmsatzAbfrage("", {}); }, "Es wurde kein Vertreter ausgewählt!"},
  };
  for (const auto& c : cases) {
    try {
      c.run();
      // Reached only when the call did not throw. It records the failure with the text that was
      // expected and lets the loop go on.
      ADD_FAILURE() << c.text;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
  }
  // one day is a period
  EXPECT_NO_THROW(PruefeZeitraum({TDateTime(2026, 3, 1), TDateTime(2026, 3, 1, 23, 59)}));
}

TEST(UmsatzProvision, TypeRateAndRounding) {
  // Net, gross, tax and proceeds are all different, so a rate applied to the wrong one shows up:
  // 10 percent by type R is 25 from the proceeds of 250, and 5 percent by type U is 50 from the
  // net 1000.
  const TGesamtwerte basis{Currency(1000), Currency(1190), Currency(190), Currency(250)};
  struct {
    const char* art;
    const char* proz;
    TGesamtwerte basis;
    const char* provision;
  } cases[] = {
      {"R", "10", basis, "25"},
      {"R", "10", {-basis.Netto, -basis.Brutto, -basis.Steuer, -basis.Erloes}, "-25"},
      {"U", "5", basis, "50"},
      {"U ", "5", basis, "50"},
      {"X", "10", basis, "0"},
      {"", "10", basis, "0"},
      {"U", "33.33", {Currency::FromString("0.01"), {}, {}, {}}, "0.0033"},
      {"U", "2.5", {Currency::FromString("0.0006"), {}, {}, {}}, "0"},      // 0.000015 -> half-even 0
      {"U", "2.5", {Currency::FromString("0.0018"), {}, {}, {}}, "0"},      // 0.000045 -> 0
      {"U", "12.5", {Currency::FromString("0.0012"), {}, {}, {}}, "0.0002"},  // 0.00015 -> 0.0002
  };
  // The results have four decimals: 33.33 percent of 0.01 is 0.003333 and gives 0.0033. A blank
  // after the type is ignored, while an unknown or empty type gives 0 instead of an error. Negated
  // values give the negated commission, as a credit note needs.
  for (const auto& c : cases)
    EXPECT_EQ(Provision(c.art, Currency::FromString(c.proz), c.basis).ToString(), c.provision) << c.art << c.proz;
  EXPECT_EQ(ProvisionArtText("U"), "nach Umsatz");
  EXPECT_EQ(ProvisionArtText("R"), "nach Roherlös");
}

class UmsatzStatistikTest : public UmsatzDbTest {
 protected:
  // Serves both as the result of Walk and as the table of expected sums. In the tables the
  // document list is left empty here, because it is compared through a field of its own.
  struct TErgebnis {
    std::vector<std::string> vorgaenge;
    std::string netto, brutto, steuer, erloes, provision;
  };
  // Walks the statement's rows twice (preview, then print) as the report dialogs do.
  TErgebnis Walk(const TStatistikAbfrage& a, const char* gruppe, bool provision) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    // Both collectors live outside the pass loop, so the second pass hands them the same documents
    // again. The expected sums hold only if a document counts once: r3 comes up four times in the
    // representative test and must still add 750.00 a single time.
    TUmsatzSummen summen;
    TProvisionen prov;
    TErgebnis out;
    for (int pass = 0; pass < 2; ++pass) {
      db::TStatement s(&t);
      masterdata::ForEachRow(s, a.Sql, a.Params, [&](db::TStatement& r) {
        const std::string id = masterdata::TrimRight(r.Field("VORGANG_ID").AsString());
        // Notes the rows of the first pass with their repeats, so a document listed twice by the
        // statement stays visible in the expected list.
        if (pass == 0) out.vorgaenge.push_back(id);
        const auto w = VorgangGesamtwerte(&t, id, r.Field("VORGANGSART").AsInt32());
        // Without a group column everything is collected under the empty key. Summe below then
        // gives the total over the groups.
        summen.AddSumme(gruppe ? masterdata::TrimRight(r.Field(gruppe).AsString()) : "", id, w);
        if (provision) {
          // Adds up the document's commission rows and hands over one sum per visit, because the
          // collector works per document: 15 and 31 of r3 must arrive together as 46.
          Currency sum;
          for (const auto& z : ProvisionsZeilen(&t, id, w)) sum += z.Provision;
          prov.AddProvision(id, sum);
        }
      });
    }
    const auto g = summen.Summe();
    out.netto = g.Netto.ToString(2), out.brutto = g.Brutto.ToString(2), out.steuer = g.Steuer.ToString(2),
    out.erloes = g.Erloes.ToString(2), out.provision = prov.Summe().ToString(2);
    return out;
  }
  // The end is the last second of 31 December, so the period carries a time of day as well as a
  // date.
  static TStatistikZeitraum Jahr(int y) { return {TDateTime(y, 1, 1), TDateTime(y, 12, 31, 23, 59, 59)}; }
};

// The net sums follow from four booked documents: r1 1000, r2 300, g1 -400 and r3 750, together
// 1650. The period from 20 November to 5 February starts on the day of r2 and ends on that of g1,
// which leaves 300 - 400 = -100. An unknown number gives no rows and zero sums.
TEST_F(UmsatzStatistikTest, AddressStatisticCountsBookedDocumentsOnceAndCreditNotesNegative) {
  struct {
    const char* nummer;
    TStatistikZeitraum z;
    std::vector<std::string> vorgaenge;
    TErgebnis sums;
  } cases[] = {
      {"", {}, {"r1", "r2", "g1", "r3"}, {{}, "1650.00", "1963.50", "313.50", "670.00", ""}},
      {"K-1", Jahr(2026), {"g1", "r3"}, {{}, "350.00", "416.50", "66.50", "150.00", ""}},
      {"K-2", {}, {"r2"}, {{}, "300.00", "357.00", "57.00", "120.00", ""}},  // r4 is not booked
      {"", Jahr(2025), {"r1", "r2"}, {{}, "1300.00", "1547.00", "247.00", "520.00", ""}},
      // both ends of the period are included
      {"", {TDateTime(2025, 11, 20), TDateTime(2026, 2, 5)}, {"r2", "g1"},
       {{}, "-100.00", "-119.00", "-19.00", "-40.00", ""}},
      {"K-9", {}, {}, {{}, "0.00", "0.00", "0.00", "0.00", ""}},
  };
  for (const auto& c : cases) {
    const auto e = Walk(AdressUmsatzAbfrage(c.nummer, c.z), nullptr, false);
    EXPECT_EQ(e.vorgaenge, c.vorgaenge) << c.nummer;
    EXPECT_EQ(e.netto, c.sums.netto) << c.nummer;
    EXPECT_EQ(e.brutto, c.sums.brutto) << c.nummer;
    EXPECT_EQ(e.steuer, c.sums.steuer) << c.nummer;
    EXPECT_EQ(e.erloes, c.sums.erloes) << c.nummer;
  }
}

TEST_F(UmsatzStatistikTest, ProjectStatisticSumsPerProject) {
  struct {
    const char* nummer;
    TStatistikZeitraum z;
    std::vector<std::string> vorgaenge;
    const char *netto, *erloes;
  } cases[] = {
      {"", {}, {"g1", "r1", "r3", "r2"}, "1650.00", "670.00"},  // by project, then document number
      {"P-1", {}, {"g1", "r1", "r3"}, "1350.00", "550.00"},
      {"P-1", Jahr(2025), {"r1"}, "1000.00", "400.00"},
      {"P-2", Jahr(2026), {}, "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    // The project id is the group column here, but the comparison uses the total over the
    // projects: for P-1 that is -400 + 1000 + 750 = 1350.
    const auto e = Walk(ProjektUmsatzAbfrage(c.nummer, c.z), "ID", false);
    EXPECT_EQ(e.vorgaenge, c.vorgaenge) << c.nummer;
    EXPECT_EQ(e.netto, c.netto) << c.nummer;
    EXPECT_EQ(e.erloes, c.erloes) << c.nummer;
  }
}

// The net sum and the commission are checked together because they repeat in different ways: a
// document can be listed several times and can also have several commission rows. For m1 the
// invoice brings 50 and the credit note -20, which leaves 30.
TEST_F(UmsatzStatistikTest, RepresentativeStatisticSumsEveryCommissionRowOncePerDocument) {
  struct {
    const char* mitarbeiter;
    TStatistikZeitraum z;
    std::vector<std::string> vorgaenge;
    const char *netto, *provision;
  } cases[] = {
      // the credit note's commission counts against the invoice's
      {"m1", {}, {"r1", "g1"}, "600.00", "30.00"},
      {"m2", {}, {"r2"}, "300.00", "12.00"},
      // two contact copies list r3 twice; its two commission rows (15 + 31) both count, once
      {"m3", {}, {"r3", "r3"}, "750.00", "46.00"},
      {"m3", Jahr(2025), {}, "0.00", "0.00"},
      {"m1", Jahr(2026), {"g1"}, "-400.00", "-20.00"},
  };
  for (const auto& c : cases) {
    const auto e = Walk(VertreterUmsatzAbfrage(c.mitarbeiter, c.z), nullptr, true);
    EXPECT_EQ(e.vorgaenge, c.vorgaenge) << c.mitarbeiter;
    EXPECT_EQ(e.netto, c.netto) << c.mitarbeiter;
    EXPECT_EQ(e.provision, c.provision) << c.mitarbeiter;
  }
}

// Here the statement does the summing itself and returns one row per article. A-2 shows that the
// price belongs to the line and not to the article: 3 pieces at a purchase price of 60 in 2025 and
// 2 at 70 in 2026 give 180 + 140 = 320.
TEST_F(UmsatzStatistikTest, ArticleStatisticQuantityFollowsPeriodAndCreditNotes) {
  struct TZeile {
    std::string nummer, menge, ek, vk, brutto, erloes;
    bool operator==(const TZeile&) const = default;
  };
  struct {
    const char* nummer;
    TStatistikZeitraum z;
    std::vector<TZeile> zeilen;
  } cases[] = {
      // an empty number lists every article, one row each
      {"", {}, {{"A-1", "3", "360.00", "600.00", "714.00", "240.00"},
                {"A-2", "5", "320.00", "550.00", "654.50", "230.00"},
                {"A-3", "1", "300.00", "500.00", "595.00", "200.00"}}},
      {"", Jahr(2026), {{"A-1", "-2", "-240.00", "-400.00", "-476.00", "-160.00"},
                        {"A-2", "2", "140.00", "250.00", "297.50", "110.00"},
                        {"A-3", "1", "300.00", "500.00", "595.00", "200.00"}}},
      {"A-2", Jahr(2025), {{"A-2", "3", "180.00", "300.00", "357.00", "120.00"}}},
      {"A-9", {}, {}},  // only on a document that is not booked
  };
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  for (const auto& c : cases) {
    const auto a = ArtikelUmsatzAbfrage(c.nummer, c.z);
    std::vector<TZeile> got;
    db::TStatement s(&t);
    masterdata::ForEachRow(s, a.Sql, a.Params, [&](db::TStatement& r) {
      // The fields are fetched by the column names of the statement, GeamtVKbrutto included, so a
      // renamed column has to be changed here too.
      got.push_back({masterdata::TrimRight(r.Field("ARTIKELNUMMER_E").AsString()), r.Field("MENGE").AsString(),
                     r.Field("GesamtEK").AsCurrency().ToString(2), r.Field("GesamtVKnetto").AsCurrency().ToString(2),
                     r.Field("GeamtVKbrutto").AsCurrency().ToString(2),
                     r.Field("GesamtErloes").AsCurrency().ToString(2)});
      // The matchcode is checked inside the callback, where the row is current. It must belong to
      // the same article as the number just read.
      EXPECT_EQ(r.Field("MATCHCODE").AsString(), "M " + got.back().nummer);
    });
    EXPECT_EQ(got.size(), c.zeilen.size()) << c.nummer;
    // The size check above does not stop the test, so the loop ends at the shorter list and never
    // reads past either one.
    for (std::size_t i = 0; i < std::min(got.size(), c.zeilen.size()); ++i) {
      EXPECT_EQ(got[i].nummer, c.zeilen[i].nummer);
      EXPECT_EQ(got[i].menge, c.zeilen[i].menge) << got[i].nummer;
      EXPECT_EQ(got[i].ek, c.zeilen[i].ek) << got[i].nummer;
      EXPECT_EQ(got[i].vk, c.zeilen[i].vk) << got[i].nummer;
      EXPECT_EQ(got[i].brutto, c.zeilen[i].brutto) << got[i].nummer;
      EXPECT_EQ(got[i].erloes, c.zeilen[i].erloes) << got[i].nummer;
    }
  }
}

TEST_F(UmsatzStatistikTest, ArticleGroupsAndTheirSumsSubtractCreditNoteQuantities) {
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  auto gruppen = [&](const TStatistikAbfrage& a) {
    std::vector<std::string> out;
    db::TStatement s(&t);
    masterdata::ForEachRow(s, a.Sql, a.Params,
                           [&](db::TStatement& r) { out.push_back(masterdata::TrimRight(r.Field("ID").AsString())); });
    return out;
  };
  // no group: every group by name (the tenant brings its own default group too)
  auto alle = gruppen(WarengruppenAbfrage("", true));
  // Keeps the ids that begin with "g", which the groups of the fixture share, so the expected list
  // does not depend on the tenant's own groups.
  std::erase_if(alle, [](const std::string& g) { return g.rfind("g", 0) != 0; });
  // This order differs from the order of the ids, so a list sorted by id would fail here.
  EXPECT_EQ(alle, (std::vector<std::string>{"gC", "gB", "gA", "gA1"}));
  EXPECT_EQ(gruppen(WarengruppenAbfrage("gA", false)), (std::vector<std::string>{"gA"}));
  // The second argument decides whether subgroups come along: gA brings gA1 with it when it is
  // true and stands alone when it is false. gB has none, so it stays a single entry.
  EXPECT_EQ(gruppen(WarengruppenAbfrage("gA", true)), (std::vector<std::string>{"gA", "gA1"}));
  EXPECT_EQ(gruppen(WarengruppenAbfrage("gB", true)), (std::vector<std::string>{"gB"}));

  struct {
    TStatistikZeitraum z;
    const char* gruppe;
    std::int32_t menge;
    const char *ek, *vk, *brutto, *erloes;
  } cases[] = {
      // 5 invoiced, 2 credited: 3
      {{}, "gA", 3, "360.00", "600.00", "714.00", "240.00"},
      {{}, "gA1", 1, "300.00", "500.00", "595.00", "200.00"},
      {{}, "gB", 5, "320.00", "550.00", "654.50", "230.00"},
      {{}, "gC", 0, "0.00", "0.00", "0.00", "0.00"},  // only unbooked lines
      {Jahr(2026), "gA", -2, "-240.00", "-400.00", "-476.00", "-160.00"},
      {Jahr(2025), "gA1", 0, "0.00", "0.00", "0.00", "0.00"},
  };
  for (const auto& c : cases) {
    // Every group asked for must have an entry, even gC without booked lines, because at throws on
    // a missing key. The sums are not rolled up: gA keeps its 3 pieces and the single piece of gA1
    // stays under gA1.
    const auto s = WarengruppenSummen(&t, {"gA", "gA1", "gB", "gC"}, c.z);
    const auto& e = s.at(c.gruppe);
    EXPECT_EQ(e.Menge, c.menge) << c.gruppe;
    EXPECT_EQ(e.EK.ToString(2), c.ek) << c.gruppe;
    EXPECT_EQ(e.VKNetto.ToString(2), c.vk) << c.gruppe;
    EXPECT_EQ(e.VKBrutto.ToString(2), c.brutto) << c.gruppe;
    EXPECT_EQ(e.Erloes.ToString(2), c.erloes) << c.gruppe;
  }
}

// Adds lines with missing values and documents on both sides of the turn of the year, then
// compares the group sums with those of one grouped statement. The later steps only read, so the
// cases share one transaction and do not influence each other.
TEST_F(UmsatzStatistikTest, GroupSumsEqualTheDatabasesOwnSumsAtTheEdges) {
  std::vector<std::string> sql;
  // the last and the first day of a year
  Doc(sql, "e1", -5, "kunde", "p1", "2025-12-31", "0", "0");
  // With the 5 pieces already invoiced this makes 9 for gA in 2025. The purchase price is removed
  // below, so the purchase sum stays at 5 * 120 = 600 while the net sum grows to 9 * 200 = 1800.
  Line(sql, "e1", 1, "gA", "A-1", 4, "120", "200", "238", "80");
  Line(sql, "e1", 2, "gB", "A-2", 1, "60", "100", "119", "40");
  sql.push_back("update T_VORGANGSZEILEN set MENGE = null where ID = 'vz-e1-2'");  // a line without quantity
  sql.push_back("update T_ART set PREIS_EK1 = null where ID = 'a-e1-1'");           // an article without price
  sql.push_back("insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('vz-e1-3', 'e1', 1, 3)");  // no article
  Doc(sql, "e2", -6, "kunde", "p1", "2026-01-01", "0", "0");
  // Credits one piece of gB, so 2026 keeps 2 - 1 = 1 piece, with a purchase sum of 140 - 70 = 70.
  Line(sql, "e2", 1, "gB", "A-2", 1, "70", "125", "148.75", "55");
  Line(sql, "e2", 2, "gX", "A-7", 6, "1", "2", "3", "4");  // a group not asked for
  sql.push_back("update T_ART set WARENGRUPPE = null where ID = 'a-e2-2'");
  // another kind of document in the journal counts neither way
  Doc(sql, "e3", -1, "kunde", "p1", "2026-01-01", "0", "0");
  Line(sql, "e3", 1, "gA", "A-1", 7, "120", "200", "238", "80");
  Exec(tenant_, sql);

  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  const std::vector<std::string> gruppen = {"gA", "gA1", "gB", "gC"};
  // what Firebird sums itself, grouped in the statement
  auto datenbank = [&](const TStatistikZeitraum& z) {
    // The where clause lets only -5 and -6 through, so the else branch stands for credit notes
    // alone.
    const char* s = "(case when v.VORGANGSART = -5 then 1 else -1 end)";
    // A product with a null factor is null, and sum skips it. That is why a line without price
    // still adds its pieces, and a line without quantity adds nothing to any of the sums.
    std::string q = std::string("select a.WARENGRUPPE, sum(") + s + " * vz.MENGE), sum(" + s +
                    " * a.PREIS_EK1 * vz.MENGE), sum(" + s + " * a.PREIS_VK * vz.MENGE), sum(" + s +
                    " * a.PREIS_BRUTTO * vz.MENGE), sum(" + s +
                    " * a.PREIS_ERLOES * vz.MENGE) from T_RE_JOURNAL r join T_VORGANG v on v.ID = r.VORGANG_ID "
                    "join T_VORGANGSZEILEN vz on vz.VORGANG_ID = r.VORGANG_ID join T_ART a on a.VORGANGZEILE_ID = "
                    "vz.ID where v.VORGANGSART in (-5, -6)";
    masterdata::TParams p;
    if (z.Aktiv()) {
      q += " and r.RE_DATUM between :VON and :BIS";
      // Cuts both ends to whole days, so 31 December 23:59:59 is bound as 31 December.
      p.emplace_back("VON", TDateTime::FromSysDays(z.Von->ToSysDays()));
      p.emplace_back("BIS", TDateTime::FromSysDays(z.Bis->ToSysDays()));
    }
    std::map<std::string, std::string> out;
    db::TStatement st(&t);
    // The lines without a group form a row of their own as well. It stays in the map but is not
    // looked up, because the comparison goes through the four named groups.
    masterdata::ForEachRow(st, q + " group by a.WARENGRUPPE", p, [&](db::TStatement& r) {
      out[masterdata::TrimRight(r.Field(0).AsString())] =
          std::to_string(r.Field(1).AsInt64()) + " " + r.Field(2).AsCurrency().ToString(2) + " " +
          r.Field(3).AsCurrency().ToString(2) + " " + r.Field(4).AsCurrency().ToString(2) + " " +
          r.Field(5).AsCurrency().ToString(2);
    });
    return out;
  };
  struct {
    const char* why;
    TStatistikZeitraum z;
    const char *gruppe, *erwartet;
  } cases[] = {
      {"the year's last day is in it; a line without price adds its pieces only", Jahr(2025), "gA",
       "9 600.00 1800.00 2142.00 720.00"},
      {"a line without quantity adds nothing", Jahr(2025), "gB", "3 180.00 300.00 357.00 120.00"},
      {"the year's first day is in it; the credit note counts against", Jahr(2026), "gB",
       "1 70.00 125.00 148.75 55.00"},
      {"the quote in the journal does not count", Jahr(2026), "gA", "-2 -240.00 -400.00 -476.00 -160.00"},
      {"one day", {TDateTime(2025, 12, 31), TDateTime(2025, 12, 31)}, "gA", "4 0.00 800.00 952.00 320.00"},
      {"no period", {}, "gA", "7 360.00 1400.00 1666.00 560.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const auto summen = WarengruppenSummen(&t, gruppen, c.z);
    const auto soll = datenbank(c.z);
    for (const auto& g : gruppen) {
      const auto& e = summen.at(g);
      const std::string ist = std::to_string(e.Menge) + " " + e.EK.ToString(2) + " " + e.VKNetto.ToString(2) + " " +
                              e.VKBrutto.ToString(2) + " " + e.Erloes.ToString(2);
      const auto it = soll.find(g);
      // The statement returns no row for a group without lines, whereas WarengruppenSummen returns
      // zeros. The fixed text puts the two on the same footing.
      EXPECT_EQ(ist, it == soll.end() ? "0 0.00 0.00 0.00 0.00" : it->second) << g;
      // One group per case is also compared with a figure worked out by hand, so an error that
      // both ways of summing share would still be noticed.
      if (g == c.gruppe) {
        EXPECT_EQ(ist, c.erwartet) << g;
      }
    }
  }
}

class IndexStatistikTest : public UmsatzDbTest {
 protected:
  // n more booked documents, as a tenant gathers them after its upgrade
  void Buche(int n) {
    // The declarators are evaluated from left to right, so von takes the old count before the
    // second one raises it. The first call with 300 books x0 to x299 and a following call with 250
    // goes on at x300, which keeps the ids unique.
    const std::string von = std::to_string(gebucht_), bis = std::to_string(gebucht_ += n);
    // The loop runs inside one block on the server, so hundreds of documents need a single
    // statement.
    Exec(tenant_, {"execute block as declare i integer = " + von + "; begin while (i < " + bis +
                   ") do begin insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) "
                   "values ('x' || :i, 'p1', 'kunde', -5, 'X-' || :i, 'N'); insert into T_RE_JOURNAL (VORGANG_ID, "
                   "RE_DATUM) values ('x' || :i, '2024-01-01'); i = i + 1; end end"});
  }
  // Reads the selectivity that Firebird has stored for an index, through a connection opened just
  // for this. An unknown index gives -1, which cannot be mistaken for the 0 of figures taken on an
  // empty table.
  double Figur(const char* index) {
    db::TAttachment a;
    a.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    db::TTransaction t(&a);
    t.Start();
    db::TStatement s(&t, std::string("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = '") + index + "'");
    return s.Open() ? s.Field(0).AsDouble() : -1;
  }
  bool Veraltet() {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    return IndexStatistikVeraltet(&t);
  }
  // The number of documents booked so far, which is also the next free number for an id.
  int gebucht_ = 0;
};

TEST_F(IndexStatistikTest, FiguresOfAGrownTenantAreRecomputedThroughTheOwnersLogin) {
  // the tenant's figures were taken on empty tables
  EXPECT_EQ(Figur("PK_T_RE_JOURNAL"), 0);
  EXPECT_FALSE(Veraltet());  // four journal rows: too few to matter
  Buche(300);
  // 4 + 300 = 304 journal rows now stand against a figure taken on none.
  EXPECT_TRUE(Veraltet());
  // the user's own login may not alter the tables
  EXPECT_THROW(AktualisiereIndexStatistik(dm_->IBDatabase1), db::EDatabaseError);
  // True means that the figures were recomputed. The selectivity of a unique key is one divided by
  // its rows, hence 1 / 304 below.
  EXPECT_TRUE(PflegeIndexStatistik(dm_->IBDatabase1, AdminLogin()));
  EXPECT_NEAR(Figur("PK_T_RE_JOURNAL"), 1.0 / 304, 1e-6);
  // The other indexes, on the journal, the documents, their lines and the articles, must have been
  // refreshed by the same call.
  for (const char* i : {"T_RE_JOURNAL_IDX2", "PK_T_VORGANG", "FK_T_VORGANGSZEILEN_VORGANG", "T_ART_IDX1"})
    EXPECT_GT(Figur(i), 0) << i;
  EXPECT_FALSE(Veraltet());
  EXPECT_FALSE(PflegeIndexStatistik(dm_->IBDatabase1, AdminLogin()));  // fresh: nothing to do
  // growing by less than double keeps them
  Buche(250);
  EXPECT_FALSE(Veraltet());
}

TEST_F(IndexStatistikTest, AFailedRecomputationKeepsTheFiguresAndIsNotRepeated) {
  Buche(300);
  EXPECT_FALSE(PflegeIndexStatistik(dm_->IBDatabase1, SalesLogin()));
  EXPECT_EQ(Figur("PK_T_RE_JOURNAL"), 0);
  // The administrator's login succeeds in the test above, so a false here, with the figure still
  // 0, shows that the failed first attempt keeps the second one from being made.
  EXPECT_FALSE(PflegeIndexStatistik(dm_->IBDatabase1, AdminLogin()));
  EXPECT_EQ(Figur("PK_T_RE_JOURNAL"), 0);
}

}  // namespace

// The day sums against the booked lines themselves: after every step of a
// seeded sequence of bookings, line edits, cancellations, credit notes,
// deletions and article-group moves, every statistic read from the day sums
// equals the same statistic summed over the lines, for periods that meet at
// the turn of the year.
class UmsatzTagessummenTest : public UmsatzDbTest {
 protected:
  void SetUp() override {
    UmsatzDbTest::SetUp();
    // A second connection with the owner's rights makes the changes, while the statistics are read
    // through dm_.
    owner_.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  }
  void TearDown() override {
    // Closed before the base class cleans up, so this test no longer holds the tenant's database
    // open by then.
    owner_.Disconnect();
    UmsatzDbTest::TearDown();
  }
  static TStatistikZeitraum Jahr(int y) { return {TDateTime(y, 1, 1), TDateTime(y, 12, 31, 23, 59, 59)}; }
  // Runs the whole list in one transaction. A statement that throws leaves before the commit, and
  // a list that succeeds is committed before Vergleiche reads through the other connection. An
  // empty list commits nothing.
  void Run(const std::vector<std::string>& sql) {
    db::TTransaction t(&owner_);
    t.Start();
    for (const auto& s : sql) owner_.ExecuteImmediate(s, &t);
    t.Commit();
  }
  // Returns the first column of each row as trimmed text, whatever the column is: ids for the
  // random choices, counts for the check for duplicates at the end.
  std::vector<std::string> Keys(const std::string& sql) {
    std::vector<std::string> out;
    db::TTransaction t(&owner_);
    t.Start();
    db::TStatement s(&t);
    masterdata::ForEachRow(s, sql, {}, [&](db::TStatement& r) { out.push_back(masterdata::TrimRight(r.Field(0).AsString())); });
    return out;
  }
  // Writes the seven columns of each row into one text, so the order of the rows is compared too.
  // A null is written out as a word, because null and 0 or an empty text must not pass for the
  // same. The transaction comes from the caller, so both sources can be read within one.
  static std::string Rows(db::TTransaction& t, const TStatistikAbfrage& a) {
    std::string out;
    db::TStatement s(&t);
    masterdata::ForEachRow(s, a.Sql, a.Params, [&](db::TStatement& r) {
      for (int i = 0; i < 7; ++i)
        out += (r.Field(i).IsNull() ? std::string("null") : masterdata::TrimRight(r.Field(i).AsString())) + "|";
      out += "\n";
    });
    return out;
  }
  // The map is sorted by group, so equal sums give equal text no matter in which order they were
  // gathered.
  static std::string Gruppen(const std::map<std::string, TWarengruppeSumme>& m) {
    std::string out;
    for (const auto& [g, e] : m)
      out += g + ":" + std::to_string(e.Menge) + " " + e.EK.ToString(2) + " " + e.VKNetto.ToString(2) + " " +
             e.VKBrutto.ToString(2) + " " + e.Erloes.ToString(2) + "\n";
    return out;
  }
  // every statistic from both sources, for every period
  void Vergleiche(const std::string& schritt) {
    // The empty entry is the period without bounds. The next two are the years that meet at the
    // turn of the year, then come the last day and the first day alone, then both together. A
    // booking put on the wrong side of midnight changes at least one of them.
    const TStatistikZeitraum perioden[] = {
        {},
        Jahr(2025),
        Jahr(2026),
        {TDateTime(2025, 12, 31), TDateTime(2025, 12, 31, 23, 59, 59)},
        {TDateTime(2026, 1, 1), TDateTime(2026, 1, 1)},
        {TDateTime(2025, 12, 31), TDateTime(2026, 1, 1, 23, 59, 59)},
    };
    // gD is among the random groups below, although the fixture's group list does not contain it,
    // so sums for a group without an entry of its own are compared as well.
    const std::vector<std::string> gruppen = {"gA", "gA1", "gB", "gC", "gD"};
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    for (std::size_t p = 0; p < std::size(perioden); ++p) {
      SCOPED_TRACE(schritt + ", period " + std::to_string(p));
      for (const char* nr : {"", "A-1", "A-5"})
        ASSERT_EQ(Rows(t, ArtikelUmsatzAbfrage(nr, perioden[p])),
                  Rows(t, ArtikelUmsatzAbfrage(nr, perioden[p], TUmsatzQuelle::Buchungen)))
            << nr;
      ASSERT_EQ(Gruppen(WarengruppenSummen(&t, gruppen, perioden[p])),
                Gruppen(WarengruppenSummen(&t, gruppen, perioden[p], TUmsatzQuelle::Buchungen)));
    }
  }
  db::TAttachment owner_;
};

TEST_F(UmsatzTagessummenTest, EveryStatisticFromTheDaySumsEqualsTheBookedLinesAfterEveryChange) {
  // The standard fixes the engine's sequence for a given seed, so the same build makes the same
  // choices on each run and a reported step can be reached again.
  std::mt19937 zufall(40);
  auto wahl = [&](int n) { return static_cast<int>(zufall() % static_cast<unsigned>(n)); };
  // The values are finished SQL literals with their quotes, so null can stand in the same list and
  // be pasted in like the others. The dates lie close around the turn of the year, with one far
  // away from it.
  const char* const tage[] = {"'2025-12-30'", "'2025-12-31'", "'2026-01-01'", "'2026-01-02'", "'2026-06-15'", "null"};
  const char* const gruppen[] = {"'gA'", "'gA1'", "'gB'", "'gD'", "null"};
  // Covers a single cent, a large amount, a negative price and a missing one. The quantities below
  // do the same with zero, a negative number and null.
  const char* const preise[] = {"120", "0.01", "99999.99", "-5", "null", "33.33"};
  const char* const mengen[] = {"1", "3", "0", "-2", "null", "250"};
  auto pick = [&](const auto& liste) { return std::string(liste[wahl(static_cast<int>(std::size(liste)))]); };
  // Returns an empty string when the query finds nothing, and the steps below skip themselves in
  // that case. The queries passed in sort by id, so the choice depends on the random number and
  // not on the order in which the database happens to return rows.
  auto irgendein = [&](const std::string& sql) {
    const auto k = Keys(sql);
    return k.empty() ? std::string() : k[static_cast<std::size_t>(wahl(static_cast<int>(k.size())))];
  };
  // The counters only go up, so the id of a deleted document or line is not used again.
  int neu = 0, zeilen = 0;
  auto zeile = [&](std::vector<std::string>& sql, const std::string& doc) {
    // The line and its article copy share this id. The six article numbers overlap with those of
    // the fixture, so new lines also add to sums that already exist, and one copy in four has no
    // matchcode.
    const std::string z = "tz" + std::to_string(++zeilen), nr = "A-" + std::to_string(1 + wahl(6));
    sql.push_back("insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('" + z + "', '" + doc + "', 0, " +
                  pick(mengen) + ")");
    sql.push_back("insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, MATCHCODE, ARTIKELTYP, WARENGRUPPE, "
                  "PREIS_EK1, PREIS_VK, PREIS_BRUTTO, PREIS_ERLOES) values ('" + z + "', '" + z + "', '" + nr + "', " +
                  (wahl(4) ? "'M " + nr + "'" : std::string("null")) + ", 1, " + pick(gruppen) + ", " + pick(preise) +
                  ", " + pick(preise) + ", " + pick(preise) + ", " + pick(preise) + ")");
  };
  // The join leaves out journal rows whose document has been deleted, so a step that needs a
  // booked document does not pick one that is gone.
  const char* const booked = "select v.ID from T_VORGANG v join T_RE_JOURNAL r on r.VORGANG_ID = v.ID order by v.ID";
  const char* const lines = "select ID from T_VORGANGSZEILEN order by ID";
  Vergleiche("start");
  for (int schritt = 0; schritt < 120; ++schritt) {
    std::vector<std::string> sql;
    std::string was;
    // Two of the twelve numbers lead to a new booking, which replaces what the deleting steps take
    // away. A continue in a case goes to the next step without running or comparing, as nothing
    // has changed.
    switch (wahl(12)) {
      case 0:
      case 1: {  // a new document booked after its lines, or booked first and filled afterwards
        const std::string doc = "t" + std::to_string(++neu);
        // One document in five gets the kind -1, which counts in no statistic, and a third of the
        // others become credit notes.
        const int art = wahl(5) == 0 ? -1 : (wahl(3) == 0 ? -6 : -5);
        sql.push_back("insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('" +
                      doc + "', 'p1', 'kunde', " + std::to_string(art) + ", '" + doc + "', 'N')");
        const bool zuerst = wahl(2);
        const std::string journal = "insert into T_RE_JOURNAL (ID, VORGANG_ID, RE_DATUM) values ('j" + doc + "', '" +
                                    doc + "', " + pick(tage) + ")";
        // Whichever comes last, journal row or lines, must bring the amounts into the day sums, so
        // both orders are needed.
        if (zuerst) sql.push_back(journal);
        for (int n = 1 + wahl(3); n > 0; --n) zeile(sql, doc);
        if (!zuerst) sql.push_back(journal);
        was = "booking " + doc;
        break;
      }
      case 2: {  // a line added to a booked document
        const std::string doc = irgendein(booked);
        if (doc.empty()) continue;
        zeile(sql, doc);
        was = "line added to " + doc;
        break;
      }
      case 3: {
        const std::string z = irgendein(lines);
        if (z.empty()) continue;
        sql.push_back("update T_VORGANGSZEILEN set MENGE = " + pick(mengen) + " where ID = '" + z + "'");
        was = "quantity of " + z;
        break;
      }
      case 4: {
        // Leaves out article rows that belong to no document line, since they cannot change a
        // statistic.
        const std::string z = irgendein("select ID from T_ART where VORGANGZEILE_ID is not null order by ID");
        if (z.empty()) continue;
        // Setting MATCHCODE to itself leaves it as it is, so half of these steps change prices
        // alone. The other half also move the line to another result row, because the article
        // statistic separates rows by matchcode.
        sql.push_back("update T_ART set PREIS_EK1 = " + pick(preise) + ", PREIS_ERLOES = " + pick(preise) +
                      ", MATCHCODE = " + (wahl(2) ? "'M neu'" : "MATCHCODE") + " where ID = '" + z + "'");
        was = "prices of " + z;
        break;
      }
      case 5: {  // a cancellation takes the document out of the journal
        const std::string doc = irgendein(booked);
        if (doc.empty()) continue;
        // The document and its lines stay, so its amounts must leave the sums although no line was
        // touched.
        sql.push_back("delete from T_RE_JOURNAL where VORGANG_ID = '" + doc + "'");
        was = "cancellation of " + doc;
        break;
      }
      case 6: {  // an invoice becomes a credit note or the other way round
        // Unbooked documents and those of kind -1 can be picked too, so a booked one can begin to
        // count here. The kind can also be set to the value it already has, which must change
        // nothing.
        const std::string doc = irgendein("select ID from T_VORGANG order by ID");
        if (doc.empty()) continue;
        sql.push_back("update T_VORGANG set VORGANGSART = " + std::string(wahl(2) ? "-6" : "-5") + " where ID = '" +
                      doc + "'");
        was = "kind of " + doc;
        break;
      }
      case 7: {  // a line deleted takes its article copy with it
        const std::string z = irgendein(lines);
        if (z.empty()) continue;
        sql.push_back("delete from T_VORGANGSZEILEN where ID = '" + z + "'");
        was = "deletion of line " + z;
        break;
      }
      case 8: {  // a whole document deleted, its journal row stays behind
        // Limits the choice to documents made by this test, whose ids begin with "t", so those of
        // the fixture are not deleted.
        const std::string doc = irgendein("select ID from T_VORGANG where ID starting with 't' order by ID");
        if (doc.empty()) continue;
        sql.push_back("delete from T_VORGANG where ID = '" + doc + "'");
        was = "deletion of document " + doc;
        break;
      }
      case 9: {  // every copy of an article moves to another group
        const std::string nr = "A-" + std::to_string(1 + wahl(6));
        // One statement changes many rows with different dates and documents at once, booked or
        // not.
        sql.push_back("update T_ART set WARENGRUPPE = " + pick(gruppen) + " where ARTIKELNUMMER_E = '" + nr + "'");
        was = "group move of " + nr;
        break;
      }
      case 10: {  // the booking date moves, or a line moves to another document
        if (wahl(2)) {
          const std::string doc = irgendein(booked);
          if (doc.empty()) continue;
          sql.push_back("update T_RE_JOURNAL set RE_DATUM = " + pick(tage) + " where VORGANG_ID = '" + doc + "'");
          was = "booking date of " + doc;
        } else {
          const std::string z = irgendein(lines), doc = irgendein("select ID from T_VORGANG order by ID");
          if (z.empty() || doc.empty()) continue;
          // The target may be unbooked, of another kind or the line's present document, so the
          // amount can vanish, change its sign, move to another day or stay where it is.
          sql.push_back("update T_VORGANGSZEILEN set VORGANG_ID = '" + doc + "' where ID = '" + z + "'");
          was = "line " + z + " moved to " + doc;
        }
        break;
      }
      case 11:
        // Folding changes no booking, so sql stays empty and the comparison that follows must find
        // the same figures as before.
        EXPECT_TRUE(VerdichteUmsatzTage(dm_->IBDatabase1));
        was = "folding";
        break;
    }
    Run(sql);
    Vergleiche(std::to_string(schritt) + ": " + was);
    // Stops at the first step that differs, because later steps build on the same data and would
    // only repeat the difference.
    if (HasFatalFailure()) return;
  }
  // folded, the day sums hold a row per day and key
  EXPECT_TRUE(VerdichteUmsatzTage(dm_->IBDatabase1));
  Vergleiche("folded at the end");
  // Grouping puts nulls together, so two rows with the same missing date, matchcode or group are
  // found as duplicates too. Each result would be one key that folding left in several rows.
  EXPECT_EQ(Keys("select count(*) from T_UMSATZ_TAG group by RE_DATUM, ARTIKELNUMMER_E, MATCHCODE, WARENGRUPPE "
                 "having count(*) > 1"),
            std::vector<std::string>{});
}

TEST_F(UmsatzTagessummenTest, ConcurrentBookingsOfTheSameArticleAndDayDoNotCollide) {
  db::TAttachment zweite;
  zweite.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  // Both transactions start before either writes and stay open until both have booked. If the two
  // bookings updated one shared row of the day sums, the second would run into the first one's
  // uncommitted change.
  db::TTransaction t1(&owner_), t2(&zweite);
  t1.Start();
  t2.Start();
  // The journal row comes last, so it finds the line and the article copy in place. Only the sales
  // price is set and the matchcode is left out, which explains the zeros and the null in the
  // result below.
  auto buche = [](db::TAttachment& a, db::TTransaction& t, const std::string& doc) {
    for (const std::string& s :
         {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('" + doc + "', 'p1', -5, '" +
              doc + "', 'N')",
          "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, MENGE) values ('z" + doc + "', '" + doc + "', 0, 2)",
          "insert into T_ART (ID, VORGANGZEILE_ID, ARTIKELNUMMER_E, ARTIKELTYP, WARENGRUPPE, PREIS_VK) values ('a" +
              doc + "', 'z" + doc + "', 'A-1', 1, 'gA', 200)",
          "insert into T_RE_JOURNAL (ID, VORGANG_ID, RE_DATUM) values ('j" + doc + "', '" + doc + "', '2026-02-05')"})
      a.ExecuteImmediate(s, &t);
  };
  buche(owner_, t1, "c1");
  buche(zweite, t2, "c2");
  // folding meanwhile leaves the rows of both open bookings alone
  EXPECT_TRUE(VerdichteUmsatzTage(dm_->IBDatabase1));
  EXPECT_NO_THROW(t1.Commit());
  EXPECT_NO_THROW(t2.Commit());
  // Closed once both bookings are committed, so the comparison reads through dm_ alone.
  zweite.Disconnect();
  Vergleiche("two bookings at once");
  db::TTransaction t(&dm_->IBDatabase1);
  // Two bookings of 2 pieces at 200 make 4 pieces and 800.00. They have no matchcode and so stand
  // in a row of their own beside the credit note, whose matchcode is "M A-1".
  t.Start();
  // the credit note g1 of the fixture (2 pieces) against 4 pieces booked at once
  EXPECT_EQ(Rows(t, ArtikelUmsatzAbfrage("A-1", {TDateTime(2026, 2, 5), TDateTime(2026, 2, 5)})),
            "A-1|null|4|0.00|800.00|0.00|0.00|\nA-1|M A-1|-2|-240.00|-400.00|-476.00|-160.00|\n");
}
