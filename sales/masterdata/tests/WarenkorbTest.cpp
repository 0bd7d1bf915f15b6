// The purchasing basket against a real tenant: what the purchase-order
// wizard proposes for partly ordered lines, goods receipt and its
// cancellation with the counters and the default store, the line list's
// totals and price editing, and the purchase-order list's period presets.
#include "LagerSupport.h"
#include "UnitBLZeitraum.h"
#include "UnitBestellenWizzardDaten.h"
#include "UnitDMLager.h"
#include "UnitDMWareneingangProtokoll.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Sort order handed to FilterWarenkorb as SQL text; it relies on the aliases v and vz of the
// basket query.
const char* const kOrder = "order by v.VORGANGSNUMMER, v.MATCHCODE, vz.P_POS_ORDER";

// Each helper opens its own data module and closes it again, so a following check reads what was
// written to the database and not the state of a module still open.
class WarenkorbTest : public LagerDbTest {
 protected:
  // Hands the whole line of an order to purchasing.
  void Uebergeben(const std::string& vorgang) {
    TBestellenWizzardDaten w(*dm_);
    w.Init(vorgang);
    w.Fertigstellen();
  }
  // Runs the purchase-order wizard's data side for the supplier with the
  // given quantity on the record alone (-1: its proposal).
  std::string Bestellen(const std::string& record, int menge, const std::string& nummer) {
    // The list is filled in mode 1 (to be ordered), all quantities are set to 0, and then one
    // record gets its quantity before booking. The result is the ID of the purchase order.
    TDMLager lager(*dm_);
    lager.SetWarenkorbTransaction(nullptr);
    lager.FilterWarenkorb("", "lief", kOrder, 1);
    lager.FillBestellliste(1);
    // Filling the list already proposes quantities, so without this step other lines of the
    // supplier would be ordered too.
    lager.A_Alle_minus();
    // EXPECT and not ASSERT, because a fatal assertion cannot leave a function that returns a
    // value.
    EXPECT_TRUE(lager.CDS_BL.Locate("BL_ID", record));
    if (menge >= 0)
      lager.SetMengeEdit(menge);
    else
      lager.A_Einzeln_plus();
    // The first argument chooses the booking: 0 writes a purchase order, 1 a goods receipt as in
    // Empfangen.
    const std::string id = lager.BestelllisteBuchen(0, nummer, std::nullopt, std::nullopt);
    lager.CloseWarenkorb(true);
    return id;
  }
  // Books a goods receipt for one record, using mode 2 of filter and list. A failing ASSERT leaves
  // only this helper, not the test that called it.
  void Empfangen(const std::string& record, int menge) {
    TDMLager lager(*dm_);
    lager.SetWarenkorbTransaction(nullptr);
    lager.FilterWarenkorb("", "", "order by adl.ADRESSNUMMER, v.VORGANGSNUMMER, v.MATCHCODE, vz.P_POS", 2);
    lager.FillBestellliste(2);
    ASSERT_TRUE(lager.CDS_BL.Locate("BL_ID", record));
    lager.SetMengeEdit(menge);
    // Restricts the list to lines with a quantity before booking; with menge 0 none is left and
    // nothing is booked.
    lager.SetNurMitMenge(true);
    lager.BestelllisteBuchen(1, "", std::nullopt, std::nullopt);
    lager.CloseWarenkorb(true);
  }
  // Cancels the newest log row of the given quantity.
  void Stornieren(int menge) {
    // Takes the first matching row in the log's own order and stops there, so one call cancels at
    // most one receipt. Without a match nothing happens, and the caller's counter checks show it.
    TDMWareneingangProtokoll p(*dm_);
    p.SetFilter("", "", TDateTime(), TDateTime());
    for (std::size_t i = 0; i < p.DS1.size(); ++i)
      if (p.DS1[i].MENGE == menge) {
        p.SetCurrent(int(i));
        p.Stornieren();
        break;
      }
    p.CloseProtokoll(true);
  }
};

TEST_F(WarenkorbTest, ProposalIsWhatIsNotYetOrdered) {
  Uebergeben("v1");
  const std::string r = Record("vz1");
  ASSERT_FALSE(r.empty());
  // The counters read ZBM/BEM/GEM/ZLM/LAM: 5 needed, nothing ordered, received or stored yet.
  EXPECT_EQ(Counters(r), "5/0/0/0/0");
  // The second run builds on the first: after 2 of 5 are ordered the proposal is 5 - 2 = 3, and -1
  // accepts it, which brings the ordered counter to 5.
  struct TStep {
    int bestellen;         // quantity ordered in this run
    int menge, vorschlag;  // "Menge~benötigt" and the proposal seen before it
    const char* counters;  // after the run
  } steps[] = {{2, 5, 5, "5/2/0/0/0"}, {-1, 5, 3, "5/5/0/0/0"}};
  int n = 0;
  for (const TStep& s : steps) {
    SCOPED_TRACE(n);
    {
      TDMLager lager(*dm_);
      lager.SetWarenkorbTransaction(nullptr);
      lager.FilterWarenkorb("", "lief", kOrder, 1);
      lager.FillBestellliste(1);
      ASSERT_TRUE(lager.CDS_BL.Locate("BL_ID", r));
      // The quantity needed stays 5 in both runs; only the proposal shrinks.
      EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE"), s.menge);
      EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE_EDIT"), s.vorschlag);
      // "none", then "line": the plus action proposes the same again
      lager.A_Alle_minus();
      EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE_EDIT"), 0);
      lager.A_Einzeln_plus();
      EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE_EDIT"), s.vorschlag);
      lager.CloseWarenkorb(false);
    }
    // n is raised here, so the orders are numbered B-1 and B-2 while the trace shows 0 and 1.
    Bestellen(r, s.bestellen, "B-" + std::to_string(++n));
    EXPECT_EQ(Counters(r), s.counters);
  }
  // 2 and 3 ordered pieces in two separate purchase orders.
  EXPECT_EQ(Q("select sum(MENGE) from T_BL_ZEILEN"), "5");
  EXPECT_EQ(Q("select count(*) from T_BL"), "2");
  // fully ordered: no longer in "zu bestellen"
  TDMLager lager(*dm_);
  lager.SetWarenkorbTransaction(nullptr);
  lager.FilterWarenkorb("", "", kOrder, 1);
  EXPECT_TRUE(lager.DSWarenkorb.empty());
  // The same record now appears in mode 2, the list of what is to be received.
  lager.FilterWarenkorb("", "", kOrder, 2);
  ASSERT_EQ(lager.DSWarenkorb.size(), 1u);
  EXPECT_EQ(lager.DSWarenkorb[0].ADRESSE_LIEFERANT, "L-1 LIEF");
  EXPECT_EQ(lager.DSWarenkorb[0].LIEFERANSCHRIFT, "Firma  Kunde KG  \r\r12345 Ulm");
}

TEST_F(WarenkorbTest, ReceiptAndCancellationMoveCountersAndDefaultStore) {
  // a stock order: the dealer is his own customer
  Vorgang("v2", -3, "own");
  // Same article and quantity as the customer's line, so the two records differ by their order and
  // not by their numbers.
  Zeile("v2", "vz2", 1, 5, "m1");
  Uebergeben("v1");
  Uebergeben("v2");
  // The handover has to make two records; were they merged, the separate counters below could not
  // be checked.
  const std::string kunde = Record("vz1"), lager = Record("vz2");
  ASSERT_FALSE(lager.empty());
  ASSERT_NE(kunde, lager);
  Bestellen(kunde, 5, "B-1");
  Bestellen(lager, 5, "B-2");
  // The steps run in this order and each starts from the counters the previous one left. Only
  // stock receipts change the default store: 10 + 3 = 13, then 13 + 2 = 15, and back on
  // cancelling. When the stock order is complete, its 5 pieces move from the last counter to the
  // fourth (5/5/3/0/3 to 5/5/5/5/0). The first cancellation of 2 hits the stock order's row, as it
  // is the newer one, and the second hits the customer's.
  struct TStep {
    const char* what;
    std::function<void()> run;
    const char* kunde;   // ZBM/BEM/GEM/ZLM/LAM of the customer record
    const char* lager;   // the same of the stock order's record
    const char* storeA;  // default store
    const char* log;     // rows of the receipt log
  } steps[] = {
      {"ordered", [] {}, "5/5/0/0/0", "5/5/0/0/0", "10", "0"},
      {"customer receives 2", [&] { Empfangen(kunde, 2); }, "5/5/2/0/2", "5/5/0/0/0", "10", "1"},
      {"stock order receives 3", [&] { Empfangen(lager, 3); }, "5/5/2/0/2", "5/5/3/0/3", "13", "2"},
      {"stock order receives 2", [&] { Empfangen(lager, 2); }, "5/5/2/0/2", "5/5/5/5/0", "15", "3"},
      {"cancel the 2 of the stock order", [&] { Stornieren(2); }, "5/5/2/0/2", "5/5/3/0/3", "13", "2"},
      {"cancel the customer's 2", [&] { Stornieren(2); }, "5/5/0/0/0", "5/5/3/0/3", "13", "1"},
      {"cancel the 3", [&] { Stornieren(3); }, "5/5/0/0/0", "5/5/0/0/0", "10", "0"},
      {"a receipt of 0 books nothing", [&] { Empfangen(kunde, 0); }, "5/5/0/0/0", "5/5/0/0/0", "10", "0"},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(Counters(kunde), s.kunde);
    EXPECT_EQ(Counters(lager), s.lager);
    EXPECT_EQ(Lam("sA"), s.storeA);
    // A cancellation removes its log row instead of adding a counter entry.
    EXPECT_EQ(Q("select count(*) from T_WE_PROTOKOLL"), s.log);
  }
}

TEST_F(WarenkorbTest, AReceiptIntoAnArticleWithoutDefaultStoreRecordMakesIt) {
  // m2 has never had stock: no master-store record in any store
  Artikel("m2", "J");
  Vorgang("v3", -3, "own");
  Zeile("v3", "vz3", 1, 5, "m2");
  Uebergeben("v3");
  const std::string r = Record("vz3");
  ASSERT_FALSE(r.empty());
  Bestellen(r, 5, "B-3");
  // Stock of m2 in the default store for the dealer's own address. Before the first receipt this
  // row does not exist.
  const std::string store = "select LAM from T_BESTELL_LAGER where ART_ID = 'm2' and LAGER_ID = '" + lagerA_ +
                            "' and ADR_ID = 'own'";
  // The stock goes 3, 3 + 2 = 5, then 5 - 2 = 3.
  struct TStep {
    const char* what;
    std::function<void()> run;
    const char* record;  // ZBM/BEM/GEM/ZLM/LAM of the stock order's record
    const char* store;   // m2 in the default store
  } steps[] = {
      {"receive 3: the record is made", [&] { Empfangen(r, 3); }, "5/5/3/0/3", "3"},
      {"receive 2: the same record grows", [&] { Empfangen(r, 2); }, "5/5/5/5/0", "5"},
      {"cancel the 2", [&] { Stornieren(2); }, "5/5/3/0/3", "3"},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    EXPECT_EQ(Counters(r), s.record);
    EXPECT_EQ(Q(store), s.store);
    // Stays at 1 in each step: the second receipt adds to the row the first one made, and a
    // cancellation leaves the row in place.
    EXPECT_EQ(Q("select count(*) from T_BESTELL_LAGER where ART_ID = 'm2' and LAGER_ID is not null"), "1");
  }
}

TEST_F(WarenkorbTest, ReceiptListOffersWhatIsOutstanding) {
  Uebergeben("v1");
  const std::string r = Record("vz1");
  Bestellen(r, 5, "B-1");
  Empfangen(r, 3);
  TDMLager lager(*dm_);
  lager.SetWarenkorbTransaction(nullptr);
  lager.FilterWarenkorb("", "", "order by v.VORGANGSNUMMER", 2);
  lager.FillBestellliste(2);
  ASSERT_TRUE(lager.CDS_BL.Locate("BL_ID", r));
  // 5 ordered less 3 received leaves 2.
  EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE"), 2);
  // In mode 2 the entry starts at 0, unlike the order proposal in mode 1, so nothing counts as
  // received until someone says so.
  EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE_EDIT"), 0);
  // The plus action for the supplier fills in the outstanding quantity.
  lager.A_Lieferant_plus();
  EXPECT_EQ(lager.CDS_BL.AsInteger("MENGE_EDIT"), 2);
}

TEST_F(WarenkorbTest, LineListTotalsAndPriceEditing) {
  // The basket rows are set by hand here, so the totals and price rules are checked without a
  // filter query.
  TDMLager lager(*dm_);
  // A line with quantity 1, list price 200 and 19 percent tax; the purchase price is what varies.
  auto zeile = [](const char* id, const char* vorgang, Currency preis) {
    TDMLager::TWarenkorbZeile z;
    z.ID = id;
    z.VORGANG_ID = z.VORGANG = vorgang;
    z.ZBM = 1;
    z.PREIS_EK1_ARTIKEL = preis;
    z.PREIS_LISTE1 = Currency(200);
    z.PROZ_MWST = Currency(19);
    return z;
  };
  lager.DSWarenkorb = {zeile("a", "V-2", Currency(10)), zeile("b", "V-1", Currency(5))};
  lager.DSWarenkorb[0].ZBM = 2;
  lager.FillBestellliste(1);
  // index I_VORGANG
  EXPECT_EQ(lager.CDS_BL.AsString("BL_ID"), "b");
  // 2 x 10 + 1 x 5 = 25 net; 19 percent of it is 4.75, together 29.75.
  EXPECT_EQ(lager.SummeNetto(), Currency::FromString("25"));
  EXPECT_EQ(lager.SummeSteuer(), Currency::FromString("4.75"));
  EXPECT_EQ(lager.SummeBrutto(), Currency::FromString("29.75"));
  // The percentage is a discount on the list price: 200 less 10 percent is 180.
  lager.SetProzentEK(Currency(10));
  EXPECT_EQ(lager.CDS_BL.AsCurrency("PREIS_EK1"), Currency(180));
  // The other way round: 150 is 50 below 200, which is 25 percent.
  lager.SetPreisEK(Currency(150));
  EXPECT_EQ(lager.CDS_BL.AsCurrency("PROZ_EK"), Currency(25));
  lager.CDS_BL.Post();
  lager.SetNurMitMenge(true);
  // Sets the current line b to 0, and as only lines with a quantity are shown, it drops out. Line
  // a remains with 2 x 10 = 20.
  lager.A_Einzeln_minus();
  EXPECT_EQ(lager.CDS_BL.RecordCount(), 1u);
  EXPECT_EQ(lager.SummeNetto(), Currency(20));
  // With a list price of 0 no percentage can be worked out from a purchase price, so setting one
  // has to throw.
  lager.DSWarenkorb[0].PREIS_LISTE1 = Currency();
  lager.FillBestellliste(1);
  lager.CDS_BL.Locate("BL_ID", "a");
  EXPECT_THROW(lager.SetPreisEK(Currency(1)), std::runtime_error);
}

TEST(BLZeitraumTest, PresetsGiveTheirPeriods) {
  auto day = [](TDateTime d) { return d.FormatDate(); };
  // Item 2 is the previous month: January reaches back into December of the year before, and 31
  // March 2024 gives a February of 29 days. Item 1 is the current month and item 4 the whole year.
  // Item 3 begins on the first of the month six months back and ends today.
  struct TCase {
    int item;
    TDateTime now;
    const char *von, *bis;
  } cases[] = {
      {2, TDateTime(2027, 1, 15, 10), "01.12.2026", "31.12.2026"},
      {2, TDateTime(2024, 3, 31), "01.02.2024", "29.02.2024"},
      {1, TDateTime(2026, 2, 10), "01.02.2026", "28.02.2026"},
      {0, TDateTime(2026, 3, 1), "01.02.2026", "01.03.2026"},
      {3, TDateTime(2026, 3, 20), "01.09.2025", "20.03.2026"},
      {4, TDateTime(2026, 7, 4), "01.01.2026", "31.12.2026"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.item);
    TDateTime von, bis;
    ASSERT_TRUE(BLZeitraum(c.item, c.now, von, bis));
    EXPECT_EQ(day(von), c.von);
    EXPECT_EQ(day(bis), c.bis);
  }
  // a month's last day counts whole
  TDateTime von, bis;
  BLZeitraum(2, TDateTime(2027, 1, 15), von, bis);
  // The formatted dates above hide the time of day, so this checks that the end lies after 23:00
  // on the last day.
  EXPECT_GT(bis, TDateTime(2026, 12, 31, 23, 0));
  // An unknown item is answered with false.
  EXPECT_FALSE(BLZeitraum(5, TDateTime(2026, 1, 1), von, bis));
}

}  // namespace
