// Stock records against a real tenant: the counters of every purchasing
// operation and the status derived from them, the ordering wizard's write
// with its failure and retry, purchase-order cancellation, and transfers
// between stores from two workstations.
#include <atomic>
#include <chrono>
#include <climits>

#include "LagerSupport.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMBL.h"
#include "UnitDMLager.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

class LagerTest : public LagerDbTest {
 protected:
  // Hands the order's line to purchasing: from stock B and the rest to order.
  void Uebergeben(int ausB) {
    TBestellenWizzardDaten w(*dm_);
    w.Init("v1");
    // Index 1 is store B, as the store records are listed by key. With 1 from B, the line of 5
    // leaves 4 to order. Zero has to be skipped because AusLager refuses it.
    if (ausB) w.AusLager(0, 1, ausB);
    w.Fertigstellen();
  }
};

TEST_F(LagerTest, EveryOperationChangesTheCountersAsTheTableSays) {
  TDMLager lager(*dm_);
  TDMBL bl(*dm_);
  TRecordingUI ui;
  ui.AnswerYes = true;
  dm_->SetUI(&ui);
  std::string blID;
  struct TStep {
    const char* operation;
    std::function<void()> run;
    const char* counters;  // ZBM/BEM/GEM/ZLM/LAM of the customer record
    const char* storeA;
    const char* storeB;
    int status;
  };
  // The cancel methods called through it work in a transaction passed by the caller and do not
  // accept null. The commit makes the result visible to the checks.
  auto cancel = [&](auto call) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    call(&t);
    t.Commit();
  };
  // The steps build on each other and cannot be reordered. A piece from stock counts as ordered
  // and received at once, hence 5/1/1/0/1 after the first. The delivery note raises ZLM to 5, and
  // the invoice then takes 5 out of LAM. Repeating an invoice or its cancellation must change
  // nothing. Cancelling the customer order leaves BEM at 4, since the piece from store B is taken
  // back while the purchase order of 4 still stands.
  const TStep steps[] = {
      {"hand over, 1 from store B", [&] { Uebergeben(1); }, "5/1/1/0/1", "10", "4", 4},
      {"purchase order of 4",
       [&] {
         db::TTransaction t(&dm_->IBDatabase1);
         t.Start();
         blID = bl.InsertBL(&t, "lief", "B-1", std::nullopt, std::string("{\\rtf1 Nachtext}"));
         bl.InsertBLZeile(&t, blID, "vz1", Currency::FromString("12.50"), 4);
         bl.InsertBLZeile(&t, blID, "vz1", Currency::FromString("12.50"), 0);  // writes nothing
         // Inserting the order lines does not touch the ordered counter, so the test raises it
         // itself, from 1 to 5.
         db::TStatement s(&t, "update T_BESTELL_LAGER set BEM = BEM + 4 where ID = :ID");
         s.Param("ID").SetString(Record("vz1"));
         s.Execute();
         t.Commit();
       },
       "5/5/1/0/1", "10", "4", 5},
      {"goods receipt of 4",
       [&] { Exec(tenant_, {"update T_BESTELL_LAGER set GEM = GEM + 4, LAM = LAM + 4 where LAGER_ID is null"}); },
       "5/5/5/0/5", "10", "4", 6},
      {"delivery note", [&] { lager.LieferscheinBuchen("v1"); }, "5/5/5/5/5", "10", "4", 7},
      {"invoice", [&] { lager.RechnungBuchen("v1"); }, "5/5/5/5/0", "10", "4", 8},
      {"the same invoice again", [&] { lager.RechnungBuchen("v1"); }, "5/5/5/5/0", "10", "4", 8},
      {"invoice cancelled", [&] { cancel([&](auto* t) { lager.RechnungStornieren(t, "v1"); }); }, "5/5/5/5/5", "10",
       "4", 7},
      {"invoice cancelled again", [&] { cancel([&](auto* t) { lager.RechnungStornieren(t, "v1"); }); }, "5/5/5/5/5",
       "10", "4", 7},
      {"delivery note cancelled", [&] { cancel([&](auto* t) { lager.LieferscheinStornieren(t, "v1"); }); },
       "5/5/5/0/5", "10", "4", 6},
      {"purchase order cancelled after receipt: refused", [&] { EXPECT_FALSE(bl.Stornieren(blID, "B-1")); },
       "5/5/5/0/5", "10", "4", 6},
      {"customer order cancelled",
       [&] { cancel([&](auto* t) { bl.LagerStornieren(t, "v1", false); }); },
       // B gets its 1 back, the 4 received go to the default store A
       "5/4/0/0/0", "14", "5", 4},
  };
  for (const TStep& step : steps) {
    step.run();
    // Read after the step has run, because it is the first step that gives the line its record.
    const std::string rec = Record("vz1");
    EXPECT_EQ(Counters(rec), step.counters) << step.operation;
    EXPECT_EQ(Lam("sA"), step.storeA) << step.operation;
    EXPECT_EQ(Lam("sB"), step.storeB) << step.operation;
    EXPECT_EQ(Status("vz1"), step.status) << step.operation;
  }
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL"), "0");
  EXPECT_EQ(Q("select count(*) from T_BL_ZEILEN"), "1");
  // A refused purchase order cancellation leaves no journal entry, and neither does the cancelled
  // customer order.
  EXPECT_EQ(Q("select count(*) from T_STORNO_JOURNAL"), "0");
  ASSERT_FALSE(ui.Errors.empty());
  EXPECT_NE(ui.Errors.back().find("bereits Ware erhalten"), std::string::npos);
  // Each wait display that was opened has been closed again, also on the refused path.
  EXPECT_EQ(ui.WaitDepth, 0);
  // the purchase order's address is a fresh copy of the supplier
  EXPECT_EQ(Q("select a.ADRESSNUMMER from T_BL b join T_ADR a on a.ID = b.ADR_ID"), "L-1");
  // The copy has the supplier's number but a key of its own, so the order does not point at the
  // supplier's master address.
  EXPECT_NE(Q("select ADR_ID from T_BL"), "lief");
  EXPECT_EQ(Q("select BESTELLER from T_BL"), "tester");
  // The UI object lives on this test's stack, so the module must let go of it before the test
  // ends.
  dm_->SetUI(nullptr);
}

TEST_F(LagerTest, CancellingAPurchaseOrderBeforeReceiptLowersTheOrderedCount) {
  Uebergeben(0);
  TDMBL bl(*dm_);
  TRecordingUI ui;
  dm_->SetUI(&ui);
  // Unlike the stock cancellation, these inserts accept null for the transaction, and their rows
  // can be read without a commit by the test.
  const std::string id = bl.InsertBL(nullptr, "lief", "B-2", std::nullopt, std::nullopt);
  // The two lines have different quantities so that the query below can pick the one with 3.
  bl.InsertBLZeile(nullptr, id, "vz1", Currency::FromString("10"), 3);
  bl.InsertBLZeile(nullptr, id, "vz1", Currency::FromString("10"), 2);
  Exec(tenant_, {"update T_BESTELL_LAGER set BEM = 5, GEM = 2 where LAGER_ID is null"});
  const std::string zeile = Q("select first 1 ID from T_BL_ZEILEN where MENGE = 3");
  ui.AnswerYes = false;
  EXPECT_FALSE(bl.ZeileStornieren(zeile, "B-2"));  // No: nothing
  EXPECT_EQ(Counters(Record("vz1")), "5/5/2/0/0");
  ui.AnswerYes = true;
  EXPECT_TRUE(bl.ZeileStornieren(zeile, "B-2"));  // 3 of 5 ordered, 2 received: 2 stay
  EXPECT_EQ(Counters(Record("vz1")), "5/2/2/0/0");
  EXPECT_EQ(Q("select MATCHCODE from T_STORNO_JOURNAL"), "Einzelstorno");
  // The remaining line has 2 pieces and 2 were received, so nothing is left that could be
  // cancelled. With GEM set back to 0 the same call goes through and lowers BEM from 2 to 0.
  EXPECT_FALSE(bl.Stornieren(id, "B-2"));  // the rest is received: refused
  EXPECT_EQ(Q("select count(*) from T_BL"), "1");
  Exec(tenant_, {"update T_BESTELL_LAGER set GEM = 0 where LAGER_ID is null"});
  EXPECT_TRUE(bl.Stornieren(id, "B-2"));
  EXPECT_EQ(Counters(Record("vz1")), "5/0/0/0/0");
  EXPECT_EQ(Q("select count(*) from T_BL"), "0");
  // One entry from the single line and one from the whole order.
  EXPECT_EQ(Q("select count(*) from T_STORNO_JOURNAL"), "2");
  dm_->SetUI(nullptr);
}

TEST_F(LagerTest, PurchaseOrderListFiltersSortsAndShowsItsLines) {
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', "
                 "'ANDERER', 'N')",
                 "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p2', 'P-2', 'N')"});
  TDMBL bl(*dm_);
  const std::string a = bl.InsertBL(nullptr, "lief", "B-100", std::nullopt, std::nullopt);
  const std::string b = bl.InsertBL(nullptr, "lief", "B-200", std::nullopt, std::nullopt);
  const std::string c = bl.InsertBL(nullptr, "lief2", "C-300", std::nullopt, std::nullopt);
  // Only B-200 gets a line. That line belongs to project p1 through its customer order, which is
  // why the project filter finds this order alone.
  bl.InsertBLZeile(nullptr, b, "vz1", Currency::FromString("9.90"), 2);
  Exec(tenant_, {"update T_BL set DATUM = '2026-01-10' where ID = '" + a + "'"});
  // Joins the numbers in list order, so each comparison checks the sorting along with the filter.
  auto ids = [&] {
    std::string r;
    for (const auto& x : bl.DSBL) r += x.BESTELLNUMMER + " ";
    return r;
  };
  struct TCase {
    std::string lieferant, nummer;
    TDateTime von, bis;
    std::string projekt, expected;
  };
  const TDateTime jan1 = TDateTime::ParseDate("01.01.2026"), jan31 = TDateTime::ParseDate("31.01.2026");
  for (const TCase& f : {TCase{"", "", {}, {}, "", "C-300 B-200 B-100 "},  // number descending
                         TCase{"lief", "", {}, {}, "", "B-200 B-100 "},    // every copy of the supplier
                         TCase{"", "B-1", {}, {}, "", "B-100 "}, TCase{"", "", jan1, jan31, "", "B-100 "},
                         TCase{"", "", jan1, {}, "", "C-300 B-200 B-100 "},  // one date alone: no date filter
                         TCase{"", "", {}, {}, "p1", "B-200 "}, TCase{"", "", {}, {}, "p2", ""}}) {
    // Each call replaces the previous filter completely, so the cases do not depend on one
    // another.
    bl.SetFilter("", f.lieferant, f.nummer, f.von, f.bis, f.projekt);
    EXPECT_EQ(ids(), f.expected) << f.lieferant << "/" << f.nummer << "/" << f.projekt;
  }
  bl.SetFilter(c, "", "", {}, {}, "");
  EXPECT_EQ(ids(), "C-300 ");
  // The filter on a single key is lifted first, otherwise the list would hold only C-300 and
  // OpenBL could not stand on B-200.
  bl.SetFilter("", "", "", {}, {}, "");
  bl.OpenBL(b);
  ASSERT_EQ(bl.DSBL[size_t(bl.Current())].ID, b);
  EXPECT_EQ(bl.DSBL[size_t(bl.Current())].ANSCHRIFT, "Firma  Lieferant AG  \r\r12345 Ulm");
  ASSERT_EQ(bl.DSBLZeilen.size(), 1u);
  EXPECT_EQ(bl.DSBLZeilen[0].MENGE, 2);
  EXPECT_EQ(bl.DSBLZeilen[0].VORGANG, "N-v1 ");
  EXPECT_EQ(bl.DSBLZeilen[0].KUNDE_ADRESSNUMMER, "K-1");
  EXPECT_EQ(bl.DSBLZeilen[0].KUNDENANSCHRIFT, "Firma  Kunde KG  \r\r12345 Ulm");
  bl.CloseBL(false);
}

TEST_F(LagerTest, StockOrderCancellationAndCreditNotes) {
  // a stock order: the customer is the own address
  Vorgang("v9", -3, "own");
  Zeile("v9", "vz9", 1, 4, "m1");
  // Of 4 ordered pieces 2 have arrived and were put into the own store, which is why A is set to
  // 12.
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) "
                 "values ('r9', 'kunde', 'm1', 4, 4, 2, 2, 0)",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r9' where ID = 'vz9'",
                 "update T_BESTELL_LAGER set LAM = 12 where ID = 'sA'"});
  TDMBL bl(*dm_);
  {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    // With true the order counts as a stock order: the 2 received pieces are taken out of A again,
    // 12 to 10, and GEM and ZLM fall to 0. BEM keeps its 4. For a customer order the received
    // pieces go into the store instead.
    bl.LagerStornieren(&t, "v9", true);
    t.Commit();
  }
  EXPECT_EQ(Counters("r9"), "4/4/0/0/0");
  EXPECT_EQ(Lam("sA"), "10");

  // a credit note: its stock-capable line goes back into the default store,
  // a line of a not stock-capable master article and one of an order-only
  // article change nothing
  Artikel("m2", "N");
  Vorgang("g1", -6, "kunde");
  Zeile("g1", "gz1", 1, 2, "m1");
  // The line's own article copy is stock-capable, only the master m2 is not. The master has to
  // decide here.
  Zeile("g1", "gz2", 2, 3, "m2");
  Zeile("g1", "gz3", 3, 7, "");
  Exec(tenant_, {"update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r9' where VORGANG_ID = 'g1'",
                 "insert into T_BESTELL_LAGER (ID, LAGER_ID, ADR_ID, ART_ID, LAM) values ('sM2', '" + lagerA_ +
                     "', 'own', 'm2', 0)"});
  TDMLager lager(*dm_);
  lager.GutschriftBuchen("g1");
  lager.GutschriftBuchen("g1");  // journaled: once
  EXPECT_EQ(Lam("sA"), "12");
  EXPECT_EQ(Lam("sM2"), "0");
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 'g1'"), "1");
  // The second pass finds no journal entry any more and must leave the store alone. A ends at 10;
  // cancelling twice would give 8.
  for (int i = 0; i < 2; ++i) {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    lager.GutschriftStornieren(&t, "g1");
    t.Commit();
  }
  EXPECT_EQ(Lam("sA"), "10");
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL"), "0");

  EXPECT_THROW(lager.RechnungStornieren(nullptr, "g1"), std::runtime_error);
  EXPECT_THROW(bl.HatBestellungen(nullptr, "g1"), std::runtime_error);
  try {
    bl.LagerStornieren(nullptr, "v9", false);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), Msg(TMsg::TransactionNichtUebergeben));
  }
}

TEST_F(LagerTest, StatusFollowsTheCountersInTheirOrder) {
  struct TCase {
    int zbm, bem, gem, zlm, lam;  // for a line of 5
    int status;
  };
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID) values ('r1', 'kunde', 'm1')",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r1' where ID = 'vz1'"});
  // The checks follow each other for a line of 5. ZBM 3 gives 3, BEM 0 gives 4, GEM 4 gives 5, ZLM
  // 0 gives 6. After that LAM decides: 5 or more is 7, less is 8. The last case has BEM 6 and
  // gives 4 again, so the ordered count must match exactly and more than enough does not pass.
  for (const TCase& c : {TCase{3, 3, 3, 3, 3, 3}, TCase{5, 0, 0, 0, 0, 4}, TCase{5, 5, 4, 0, 4, 5},
                         TCase{5, 5, 5, 0, 5, 6}, TCase{5, 5, 5, 5, 5, 7}, TCase{5, 5, 5, 5, 6, 7},
                         TCase{5, 5, 5, 5, 4, 8}, TCase{5, 5, 5, 5, 0, 8}, TCase{5, 6, 5, 5, 5, 4}}) {
    auto n = [](int v) { return std::to_string(v); };
    Exec(tenant_, {"update T_BESTELL_LAGER set ZBM = " + n(c.zbm) + ", BEM = " + n(c.bem) + ", GEM = " + n(c.gem) +
                   ", ZLM = " + n(c.zlm) + ", LAM = " + n(c.lam) + " where ID = 'r1'"});
    EXPECT_EQ(Status("vz1"), c.status) << c.zbm << "/" << c.bem << "/" << c.gem << "/" << c.zlm << "/" << c.lam;
  }
}

TEST_F(LagerTest, StatusOfKindsStockCapabilityAndPartsLists) {
  EXPECT_EQ(Status("vz1"), 2);
  Vorgang("a1", -1, "kunde");  // a quote: no purchasing status
  Zeile("a1", "az1", 1, 5, "m1");
  EXPECT_EQ(Status("az1"), 0);
  // Here the line's own article copy decides: it is not stock-capable although its master m1 is.
  Zeile("v1", "vz2", 2, 5, "m1", "N");
  EXPECT_EQ(Status("vz2"), 1);
  // a parts list with two sub-articles on their own lines
  Zeile("v1", "st", 3, 1, "", "N", 2);
  EXPECT_EQ(Status("st"), 10);
  Zeile("v1", "st1", 4, 2, "m1", "J", 0, "c-st");
  Zeile("v1", "st2", 5, 2, "m1", "J", 0, "c-st");
  // A parts list reports 10 plus a status taken from its sub-articles. Both are still without a
  // record, which is status 2, so 12 comes out.
  EXPECT_EQ(Status("st"), 12);
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) values "
                 "('r1', 'kunde', 'm1', 2, 2, 2, 2, 0)",
                 "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) values "
                 "('r2', 'kunde', 'm1', 2, 2, 0, 0, 0)",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r1' where ID = 'st1'",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r2' where ID = 'st2'"});
  EXPECT_EQ(Status("st1"), 8);
  // The first sub-article stands at 8. The second has 2 ordered and none received, which is 5, so
  // the list shows 15. Once the second reaches 8 as well, the list shows 18.
  EXPECT_EQ(Status("st"), 15);  // the first invoiced goes on, the second decides
  Exec(tenant_, {"update T_BESTELL_LAGER set GEM = 2, ZLM = 2 where ID = 'r2'"});
  EXPECT_EQ(Status("st"), 18);
}

// ------------------------------------------------------------ ordering wizard

class BestellenTest : public LagerDbTest {};

TEST_F(BestellenTest, TakingFromStockGivingBackAndTheWrite) {
  // a line of 5 of which 2 were handed over before
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM) values ('r1', 'kunde', 'm1', 2)",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r1' where ID = 'vz1'"});
  Zeile("v1", "vz2", 2, 5, "m1");
  Zeile("v1", "vz3", 3, 4, "m1", "N");  // not stock-capable: not offered
  Zeile("v1", "vz4", 4, 3, "m1");       // completely handed over: not offered
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM) values ('r4', 'kunde', 'm1', 3)",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r4' where ID = 'vz4'",
                 "update T_VORGANGSZEILEN set ALTERNATIV = 'J' where ID = 'vz2'"});
  Zeile("v1", "vz5", 5, 1, "m1");  // no standard supplier: not offered
  Exec(tenant_, {"update T_ART_KONDITIONEN set DEFAULTL = 'N' where ART_ID = 'c-vz5'"});
  Zeile("v1", "vz6", 6, 2, "m1");  // both quantities 0: untouched

  TBestellenWizzardDaten w(*dm_);
  EXPECT_TRUE(w.Init("v1"));  // an alternative line was seen
  // Left are vz1, vz2 and vz6. The alternative line vz2 is reported by the return value of Init
  // but is still offered.
  ASSERT_EQ(w.Zeilen.size(), 3u);
  EXPECT_EQ(w.Kunde.str(), "kunde");
  const auto& z = w.Zeilen;
  EXPECT_EQ(z[0].VORGANGZEILE_ID, "vz1");
  // 5 pieces less the 2 handed over before.
  EXPECT_EQ(z[0].MENGE_BESTELL, 3);
  EXPECT_EQ(z[0].URSPRUNG, "m1");
  ASSERT_EQ(w.Lager.size(), 2u);  // A and B of m1, by record key
  EXPECT_EQ(w.Lager[0].BL_ID, "sA");
  EXPECT_EQ(w.LagerDerZeile(0).size(), 2u);

  w.AusLager(0, 1, 1);
  EXPECT_EQ(z[0].MENGE_LAGER, 1);
  EXPECT_EQ(z[0].MENGE_BESTELL, 2);
  // Orders what is not covered by stock. The line already stands at 1 from stock and 2 to order,
  // so nothing may change.
  w.ZeileBestellen(0);
  EXPECT_EQ(z[0].MENGE_LAGER, 1);
  EXPECT_EQ(z[0].MENGE_BESTELL, 2);

  // 3 from A and 2 from B on the second line, 4 back: A gets 3, B 1
  w.AusLager(1, 0, 3);
  w.AusLager(1, 1, 2);
  // The store entries are shared by all lines of the same master: B has 1 taken for the first line
  // and 2 for the second.
  EXPECT_EQ(w.Lager[1].MENGE_UMBUCHEN, 3);
  w.InLager(1, 4);
  EXPECT_EQ(w.Lager[0].MENGE_UMBUCHEN, 0);
  EXPECT_EQ(w.Lager[1].MENGE_UMBUCHEN, 2);
  EXPECT_EQ(z[1].MENGE_LAGER, 1);
  EXPECT_EQ(z[1].MENGE_BESTELL, 4);
  ASSERT_EQ(w.Umbuchungen.size(), 2u);  // the emptied entry of A is gone
  EXPECT_EQ(w.Umbuchungen[1].Zeile, 1u);
  EXPECT_EQ(w.Umbuchungen[1].Menge, 1);
  // Sets the last line's order quantity to 0. As nothing comes from stock for it either, the final
  // write has to skip it and it gets no record.
  w.ZeileNichtBestellen(2);

  // refused: zero, negative, above what B still holds (5 - 2 taken)
  EXPECT_THROW(w.AusLager(0, 1, 0), std::runtime_error);
  EXPECT_THROW(w.AusLager(0, 1, -1), std::runtime_error);
  EXPECT_THROW(w.AusLager(0, 1, 4), std::runtime_error);
  EXPECT_THROW(w.InLager(0, -2), std::runtime_error);
  EXPECT_THROW(w.SetMengeBestell(0, -1), std::runtime_error);
  // The refused calls above must not have changed anything, neither the line nor the store entry.
  EXPECT_EQ(z[0].MENGE_LAGER, 1);
  EXPECT_EQ(w.Lager[1].MENGE_UMBUCHEN, 2);
  EXPECT_THROW(ParseMenge("drei"), std::runtime_error);
  // One more than the largest 32-bit integer. Text, decimals and overflow are refused, blanks
  // around the number are not. A minus sign is parsed as well; refusing negative quantities is
  // left to the calls that use the number.
  EXPECT_THROW(ParseMenge("2147483648"), std::runtime_error);
  EXPECT_THROW(ParseMenge("1,5"), std::runtime_error);
  EXPECT_EQ(ParseMenge(" 7 "), 7);
  EXPECT_EQ(ParseMenge("-3"), -3);

  w.Fertigstellen();
  EXPECT_EQ(Counters("r1"), "5/1/1/0/1");  // raised by 3 = 1 from stock + 2 to order
  // This line had no record, so the write creates one: 1 from stock plus 4 to order gives ZBM 5,
  // and the piece from stock counts as ordered and received.
  const std::string r2 = Record("vz2");
  EXPECT_EQ(Counters(r2), "5/1/1/0/1");
  EXPECT_EQ(Q("select ADR_ID from T_BESTELL_LAGER where ID = '" + r2 + "'"), "kunde");
  EXPECT_EQ(Record("vz6"), "");
  EXPECT_EQ(Lam("sA"), "10");
  EXPECT_EQ(Lam("sB"), "3");
  // one transfer row of 1 from B into each customer record
  EXPECT_EQ(Q("select count(*) || '/' || sum(MENGE) from T_LAGER_UMBUCHUNG where BESTELL_LAGER_ID_LAGER = 'sB' and "
              "BESTELL_LAGER_ID in ('r1', '" + r2 + "')"),
            "2/2");
  EXPECT_EQ(Q("select count(*) from T_LAGER_UMBUCHUNG"), "2");
}

TEST_F(BestellenTest, AQuantityBeyondTheColumnRangeWritesNothing) {
  TBestellenWizzardDaten w(*dm_);
  w.Init("v1");
  w.AusLager(0, 1, 1);
  w.SetMengeBestell(0, INT_MAX);  // with the one from stock beyond the counter's range
  try {
    w.Fertigstellen();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("außerhalb des zulässigen Bereichs"), std::string::npos) << e.what();
  }
  // The line stays without a record and store B keeps its 5, so the piece already taken in the
  // wizard was not booked either.
  EXPECT_EQ(Record("vz1"), "");
  EXPECT_EQ(Lam("sB"), "5");
}

TEST_F(BestellenTest, CancellingLeavesEveryTableUnchanged) {
  {
    TBestellenWizzardDaten w(*dm_);
    w.Init("v1");
    w.AusLager(0, 0, 2);
    w.AusLager(0, 1, 1);
    w.Abbrechen();
  }
  EXPECT_EQ(Record("vz1"), "");
  // Only the two store records from the set-up.
  EXPECT_EQ(Q("select count(*) from T_BESTELL_LAGER"), "2");
  EXPECT_EQ(Lam("sA"), "10");
  EXPECT_EQ(Q("select count(*) from T_LAGER_UMBUCHUNG"), "0");
}

TEST_F(BestellenTest, AFailingWriteRollsBackAndTheRetryWritesOnce) {
  Zeile("v1", "vz2", 2, 4, "m1");
  Exec(tenant_, {"create exception E_TEST 'Testfehler'", "create table T_TEST_FAIL (ID char(30))",
                 "grant all on T_TEST_FAIL to public", "grant usage on exception E_TEST to public"});
  // The table and the exception are created in a call of their own, before the trigger and the
  // insert use them. The trigger then fails each update of a line listed in the table, which makes
  // the error easy to switch off by emptying it.
  Exec(tenant_, {"insert into T_TEST_FAIL (ID) values ('vz2')",
                 "create trigger TR_TEST_FAIL for T_VORGANGSZEILEN before update as begin "
                 "if (exists(select 1 from T_TEST_FAIL where ID = new.ID)) then exception E_TEST; end"});
  TBestellenWizzardDaten w(*dm_);
  w.Init("v1");
  w.AusLager(0, 1, 2);
  w.AusLager(1, 0, 1);
  // the second line fails after the first one is written
  EXPECT_THROW(w.Fertigstellen(), db::EDatabaseError);
  EXPECT_EQ(Record("vz1"), "");
  EXPECT_EQ(Q("select count(*) from T_BESTELL_LAGER where LAGER_ID is null"), "0");
  EXPECT_EQ(Q("select count(*) from T_LAGER_UMBUCHUNG"), "0");
  EXPECT_EQ(Lam("sB"), "5");
  Exec(tenant_, {"delete from T_TEST_FAIL"});
  // The same wizard object is used again, so the quantities chosen before the failure must have
  // survived it.
  w.Fertigstellen();  // the user presses OK again
  EXPECT_EQ(Counters(Record("vz1")), "5/2/2/0/2");
  EXPECT_EQ(Counters(Record("vz2")), "4/1/1/0/1");
  EXPECT_EQ(Lam("sA"), "9");
  EXPECT_EQ(Lam("sB"), "3");
  // 2 for the first line and 1 for the second. Anything left over from the first attempt would
  // raise the sum.
  EXPECT_EQ(Q("select sum(MENGE) from T_LAGER_UMBUCHUNG"), "3");
}

TEST_F(BestellenTest, AStoreRecordDeletedMeanwhileIsReportedAndNothingWritten) {
  TBestellenWizzardDaten w(*dm_);
  w.Init("v1");
  w.AusLager(0, 1, 2);
  Exec(tenant_, {"delete from T_BESTELL_LAGER where ID = 'sB'"});
  // the snapshot still sees the record: the change elsewhere is a conflict
  try {
    w.Fertigstellen();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("anderen Arbeitsplatz"), std::string::npos) << e.what();
  }
  // The second attempt no longer works on the old snapshot and finds the record missing, so the
  // message changes from a conflict with another workstation to a deleted record.
  try {
    w.Fertigstellen();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("inzwischen gelöscht"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Record("vz1"), "");
  EXPECT_EQ(Q("select count(*) from T_BESTELL_LAGER where LAGER_ID is null"), "0");
}

// ------------------------------------------------------------ transfers

class UmbuchungTest : public LagerDbTest {};

TEST_F(UmbuchungTest, BookingsAreRelativeCheckedAndEndWithTheWizard) {
  Exec(tenant_, {"update T_BESTELL_LAGER set LAM = 2 where ID = 'sB'"});
  TDMLager l(*dm_);
  l.OpenLagerumbuchung("m1");
  ASSERT_EQ(l.DSLagerumbuchung.size(), 2u);
  EXPECT_EQ(l.DSLagerumbuchung[0].NAME, "Hauptlager");
  l.Umbuchen("sA", "sB", 3);
  EXPECT_EQ(l.DSLagerumbuchung[0].LAM, 7);
  // The second list is kept in step with the first: B had 2 and receives 3.
  EXPECT_EQ(l.DSLagerumbuchung1[1].LAM, 5);
  l.Umbuchen("sA", "sA", 3);  // within one store: nothing
  l.Umbuchen("sA", "elsewhere", 3);  // not a record of the list: nothing
  // Zero, a negative quantity, and one more than the 5 pieces that B holds at this point.
  for (int q : {0, -1, 6}) EXPECT_THROW(l.Umbuchen("sB", "sA", q), std::runtime_error) << q;
  EXPECT_EQ(l.DSLagerumbuchung[1].LAM, 5);
  l.Umbuchen("sB", "sA", 5);
  EXPECT_EQ(Lam("sA"), "10");  // nothing is visible before OK
  l.CloseLagerumbuchung(true);
  EXPECT_EQ(Lam("sA"), "12");
  EXPECT_EQ(Lam("sB"), "0");

  l.OpenLagerumbuchung("m1");
  // The two bookings add up to 8 of the 12 pieces, so both pass the stock check before the abort
  // undoes them.
  l.Umbuchen("sA", "sB", 4);
  l.Umbuchen("sA", "sB", 4);
  l.CloseLagerumbuchung(false);  // aborted: both bookings gone
  EXPECT_EQ(Lam("sA"), "12");
}

TEST_F(UmbuchungTest, TwoWorkstationsOnTheSameStoreBothCountAndNeverGoNegative) {
  auto other = Workstation();
  // Shortens the wait for a held record to one second. The check below allows 900 milliseconds so
  // that timer inaccuracy does not fail it.
  other->GetSettings().SetValue("LAGER_SPERRE_TIMEOUT", "1");
  TDMLager a(*dm_), b(*other);
  a.OpenLagerumbuchung("m1");
  b.OpenLagerumbuchung("m1");
  a.Umbuchen("sA", "sB", 6);
  // the row stays held by the first workstation: refused after the wait, nothing booked
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(b.Umbuchen("sA", "sB", 3), ELagerKonflikt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << "waited";
  a.CloseLagerumbuchung(true);
  // When this list was opened, A had 10. The first workstation has since committed 6, so the
  // booking starts from 4 and leaves 1. Starting from the opened value would leave 7 and lose the
  // other booking.
  b.Umbuchen("sA", "sB", 3);  // read when booked, not when opened
  EXPECT_THROW(b.Umbuchen("sA", "sB", 2), std::runtime_error);  // 1 left
  b.CloseLagerumbuchung(true);
  EXPECT_EQ(Lam("sA"), "1");
  EXPECT_EQ(Lam("sB"), "14");

  // a store deleted meanwhile: its records go with it
  b.OpenLagerumbuchung("m1");
  Exec(tenant_, {"update T_BESTELL_LAGER set LAM = 0 where ID = 'sB'", "delete from T_ART_LAGER where ID = 'LB'"});
  try {
    b.Umbuchen("sA", "sB", 1);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Ziellager wurde inzwischen gelöscht"), std::string::npos) << e.what();
  }
  // Closing with true after the refused booking writes nothing, so A keeps its last piece.
  b.CloseLagerumbuchung(true);
  EXPECT_EQ(Lam("sA"), "1");
}

TEST_F(UmbuchungTest, ConcurrentThreadsLoseNoPosting) {
  // sB holds enough for the back transfers even when their thread runs first
  Exec(tenant_, {"update T_BESTELL_LAGER set LAM = 40 where ID = 'sA'",
                 "update T_BESTELL_LAGER set LAM = 20 where ID = 'sB'"});
  constexpr int kProThread = 15;
  std::atomic<int> konflikte{0};
  auto work = [&](const std::string& von, const std::string& nach) {
    // Each thread gets its own workstation, because the bookings can only get in each other's way
    // on separate connections.
    auto dm = Workstation();
    TDMLager l(*dm);
    // Only a committed booking is counted. After a conflict the wizard is closed without saving
    // and the same transfer is tried again, so each thread ends with exactly 15 postings.
    for (int done = 0; done < kProThread;) {
      l.OpenLagerumbuchung("m1");
      try {
        l.Umbuchen(von, nach, 1);
        l.CloseLagerumbuchung(true);
        ++done;
      } catch (const ELagerKonflikt&) {
        l.CloseLagerumbuchung(false);
        ++konflikte;
      }
    }
  };
  std::thread t1(work, "sA", "sB"), t2(work, "sA", "sB"), t3(work, "sB", "sA");
  t1.join();
  t2.join();
  t3.join();
  // Two threads take 15 each from A and one brings 15 back: 40 - 30 + 15 = 25. B ends at 20 + 15 =
  // 35.
  EXPECT_EQ(Lam("sA"), std::to_string(40 - 2 * kProThread + kProThread));
  EXPECT_EQ(Lam("sB"), std::to_string(20 + kProThread));
}

TEST_F(UmbuchungTest, EightWorkstationsWaitTheirTurnAndTheTotalsStayExact) {
  // At most 20 pieces a round leave one store, 500 in 25 rounds, so 1000 rules out a refusal for
  // lack of stock.
  Exec(tenant_, {"update T_BESTELL_LAGER set LAM = 1000 where ID = 'sA'",
                 "update T_BESTELL_LAGER set LAM = 1000 where ID = 'sB'"});
  constexpr int kWorkstations = 8, kEach = 25;
  std::atomic<int> refused{0}, failed{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWorkstations; ++w)
    threads.emplace_back([&, w] {
      auto dm = Workstation();
      TDMLager l(*dm);
      // half of them the other way round: two transfers can hold each other's record
      const std::string von = w % 2 ? "sB" : "sA", nach = w % 2 ? "sA" : "sB";
      for (int i = 0; i < kEach; ++i) {
        l.OpenLagerumbuchung("m1");
        try {
          // Each workstation moves a different quantity, from 1 to 8, so a lost posting shows in
          // the totals.
          l.Umbuchen(von, nach, w + 1);
          l.CloseLagerumbuchung(true);
        } catch (const ELagerKonflikt&) {
          l.CloseLagerumbuchung(false);
          ++refused;
        } catch (const std::exception&) {
          l.CloseLagerumbuchung(false);
          ++failed;
        }
      }
    });
  for (auto& t : threads) t.join();
  // There is no retry in this test. Each workstation has to get its turn within the normal waiting
  // time, even when the transfers run in opposite directions.
  EXPECT_EQ(refused.load(), 0);
  EXPECT_EQ(failed.load(), 0);
  // A sends 1+3+5+7 per round, B sends 2+4+6+8
  EXPECT_EQ(Lam("sA"), std::to_string(1000 - 16 * kEach + 20 * kEach));
  // 1000 + 400 - 500 = 900 here, against 1100 in A; together the 2000 from the start.
  EXPECT_EQ(Lam("sB"), std::to_string(1000 + 16 * kEach - 20 * kEach));
}

TEST_F(UmbuchungTest, APostingWaitsForTheRecordAnotherWorkstationBooks) {
  Exec(tenant_, {"insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) "
                 "values ('r1', 'kunde', 'm1', 5, 5, 5, 5, 5)",
                 "update T_VORGANGSZEILEN set BESTELL_LAGER_NR = 'r1' where ID = 'vz1'"});
  auto other = Workstation();
  db::TTransaction held(&other->IBDatabase1);
  held.Start();
  {
    // Raises LAM from 5 to 6 without committing, so the record stays held while the invoice is
    // posted. The inner block ends the statement before the other thread commits.
    db::TStatement st(&held, "update T_BESTELL_LAGER set LAM = LAM + 1 where ID = 'r1'");
    st.Execute();
  }
  // the other workstation commits while the invoice waits: both bookings count
  std::thread commit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.Commit();
  });
  TDMLager l(*dm_);
  EXPECT_NO_THROW(l.RechnungBuchen("v1"));
  // Joined before the counters are read, and before the transaction that the thread uses goes out
  // of scope.
  commit.join();
  // 6 less the 5 invoiced pieces leaves 1. A posting based on the value before the other commit
  // would give 0.
  EXPECT_EQ(Counters("r1"), "5/5/5/5/1");
}

}  // namespace
