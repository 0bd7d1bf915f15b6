// Supplier conditions of a document and a project on a real tenant:
// which suppliers the list shows, applying and discarding, "Kalkulieren"
// on the document's article copies, adding and removing suppliers, and
// bad input; the address and article conditions beside it on one row set.
#include <sstream>

#include "KonditionTestSupport.h"
#include "UnitDMAdrKondition.h"
#include "UnitDMArtKondition.h"
#include "UnitDMVZ.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives TDMVorgangKondition and its sibling modules against a real tenant and checks both what
// their row set shows and what reaches the tables. The base fixture inserts the rows of Daten,
// starts tr_ and opens k_ on document v1, so each test begins with a loaded list and an empty
// dialog queue. Edits go into CDSKondition first and reach T_KONDITIONEN through Post, Kalkulieren
// or Save. InTr and Art read through tr_ and see uncommitted work, while Q reads outside it and
// sees committed rows, and many checks rest on that difference.
class KonditionVorgangTest : public KonditionDbTest {
 protected:
  std::vector<std::string> Daten() override {
    // The percentages differ from record to record so that a value tells where it came from:
    // PROZ_EK is 40, 41 and 33 in the suppliers' master conditions km1 to km3, and 10 and 11 in
    // the document's own kv1 and kv2. Keep them distinct when adding rows, or a test could no
    // longer tell a copied master value from a document value.
    return {// lief: complete supplier; lief2: no currency row; lief3: complete, not yet listed
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief2', 1, 'L-2', 'L2', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('lief3', 1, 'L-3', 'L3', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-lief2', 'lief2', 'Firma', 'Ohne Waehrung', 'o1', 'J', 'J')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-lief3', 'lief3', 'Firma', 'Dritter', 'Zweig', 'o1', 'J', 'J')",
          "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('w1', 'lief', 'EUR', 1, 'J')",
          "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('w3', 'lief3', 'EUR', 1, 'J')",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('km1', 'L', 'EK_PREIS', 40)",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('km2', 'L', 'EK_PREIS', 41)",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK, PROZ_VK) values ('km3', 'A', "
          "'LISTEN_PREIS', 33, 4)",
          "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak1', 'lief', 'km1', 'KD1')",
          "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak2', 'lief2', 'km2', 'KD2')",
          "insert into T_ADR_KONDITIONEN (ID, ADR_ID, KONDITION_ID, KUNDENNUMMER) values ('ak3', 'lief3', 'km3', 'KD3')",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('kv1', 'L', 'EK_PREIS', 10)",
          "insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS, PROZ_EK) values ('kv2', 'L', 'EK_PREIS', 11)",
          "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values ('vk1', 'v1', "
          "'lief', 'kv1', 'J')",
          "insert into T_VORGANG_KONDITIONEN (ID, VORGANG_ID, ADR_ID, KONDITION_ID, VISIBLE) values ('vk2', 'v1', "
          "'lief2', 'kv2', 'J')"};
  }
  // Two article lines; the copy of a1 has lief as default supplier, the
  // copy of a2 has lief only as a further supplier.
  std::pair<std::string, std::string> Lines() {
    // The lines are inserted through the real document module, so that each one gets its own
    // article copy. The conditions are then attached to those copies by plain SQL. The returned
    // pair holds the ART_IDs of the copies, not the master IDs a1 and a2.
    TDMVZ vz(*dm_, &dialogs_);
    vz.Init("v1", nullptr);
    vz.Open();
    vz.InsertArtikel("a1", 1, false);
    vz.InsertArtikel("a2", 1, false);
    vz.ReloadLocate("");
    // lines in position order: a1 first
    const std::string c1 = vz.Zeilen().at(0).ART_ID.str(), c2 = vz.Zeilen().at(1).ART_ID.str();
    // The copies must be committed before Exec refers to them: Exec is given only the tenant and
    // works outside this transaction. The commit also means that a later tr_->Rollback() does not
    // remove the lines.
    vz.IBT.Commit();
    // PROZ_EK is not set here, and kc1, kc2 and kc3 are told apart by what is expected of them.
    // The first copy has lief as default (x1), the second has lief marked N (x2) and lief3 as
    // default (x3), so one supplier occurs in both roles.
    Exec(tenant_,
         {"insert into T_KONDITIONEN (ID, PROZ_EK) values ('kc1', 1)",
          "insert into T_KONDITIONEN (ID, PROZ_EK) values ('kc2', 2)",
          "insert into T_KONDITIONEN (ID, PROZ_EK) values ('kc3', 3)",
          "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, KONDITION_ID, DEFAULTL) values ('x1', '" + c1 +
              "', 'lief', 'kc1', 'J')",
          "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, KONDITION_ID, DEFAULTL) values ('x2', '" + c2 +
              "', 'lief', 'kc2', 'N')",
          "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, KONDITION_ID, DEFAULTL) values ('x3', '" + c2 +
              "', 'lief3', 'kc3', 'J')"});
    // CommitRetaining ends the work done so far but leaves tr_ running, so k_ can go on using it
    // without being reopened.
    tr_->CommitRetaining();
    return {c1, c2};
  }
  // Gives the whole T_ART row as "ALIAS=value;" pairs in column order, read through tr_ so that
  // uncommitted changes show. Because of the select *, a column added to the table later is
  // compared as well. A missing row gives an empty string.
  std::string Art(const std::string& id) {
    db::TStatement st(tr_.get(), "select * from T_ART where ID=:ID");
    st.Param("ID").SetString(id);
    std::string out;
    if (st.Open())
      for (std::size_t i = 0; i < st.FieldCount(); ++i)
        out += st.Field(i).Alias() + "=" + (st.Field(i).IsNull() ? "<null>" : st.Field(i).AsString()) + ";";
    return out;
  }
};

TEST_F(KonditionVorgangTest, ListsOnlyCompleteSuppliersAndNewRowsGetTheDefaults) {
  auto& t = k_->CDSKondition;
  ASSERT_EQ(t.RecordCount(), 1u);  // lief2 lacks a currency row
  EXPECT_EQ(t.AsString("ADR_ID"), "lief");
  EXPECT_EQ(t.AsString("KUNDENNUMMER"), "KD1");
  EXPECT_DOUBLE_EQ(t.AsFloat("PROZ_EK"), 10);
  // The two trailing blanks are part of the expected text and must not be trimmed.
  EXPECT_EQ(t.AsString("ANSCHRIFT"), "Lieferant  ");
  EXPECT_FALSE(k_->IsModified());
  EXPECT_TRUE(k_->HasLieferant("lief"));
  EXPECT_FALSE(k_->HasLieferant("lief2"));
  EXPECT_EQ(t.AsString("ID"), "vk1");  // the cursor stays

  // Append only opens a new row in memory, so the defaults, including a ready ID, have to be there
  // before any Post. The Cancel at the end drops the row again, and nothing is written.
  t.Append();
  EXPECT_EQ(t.AsString("VORGANG_ID"), "v1");
  EXPECT_EQ(t.AsString("VISIBLE"), "J");
  EXPECT_EQ(t.AsString("KALKART"), "L");
  EXPECT_EQ(t.AsString("AUFSCHLAGBASIS"), "EK_PREIS");
  EXPECT_DOUBLE_EQ(t.AsFloat("PROZ_VK"), 0);
  EXPECT_FALSE(t.AsString("ID").empty());
  t.Cancel();
}

TEST_F(KonditionVorgangTest, ApplyWritesOnlyTheRowsConditionAndDeleteKeepsTheRecord) {
  // The decimal comma is accepted here, and "2.5" with a point is accepted in the Kalkulieren
  // test. "12,5" becomes 12.5 and is stored with four decimals, hence "12.5000".
  k_->SetProzent("PROZ_EK", "12,5");
  k_->Post(true);
  EXPECT_EQ(InTr("select PROZ_EK from T_KONDITIONEN where ID='kv1'"), "12.5000");
  EXPECT_EQ(InTr("select PROZ_EK from T_KONDITIONEN where ID='km1'"), "40.0000");  // master untouched
  EXPECT_FALSE(k_->IsModified());

  // DeleteLieferant asks first, and the recording dialogs answer No when the queue is empty.
  // Without this entry the row would stay. One answer serves one question.
  dialogs_.Answers = {true};
  k_->DeleteLieferant();
  EXPECT_EQ(InTr("select count(*) from T_VORGANG_KONDITIONEN where ID='vk1'"), "0");
  EXPECT_EQ(InTr("select count(*) from T_KONDITIONEN where ID='kv1'"), "1");
  EXPECT_EQ(k_->CDSKondition.RecordCount(), 0u);

  // discarding drops a pending change
  tr_->Rollback();
  // The rollback took back both the 12,5 and the deletion, so the reopened list contains vk1 again
  // and the edit below has a row to work on. Post(false) then drops the 3, and PROZ_VK reads 0 as
  // before.
  tr_->Start();
  k_->Open("v1", "", *tr_);
  k_->SetProzent("PROZ_VK", "3");
  k_->Post(false);
  EXPECT_FALSE(k_->IsModified());
  EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_VK"), 0);
}

TEST_F(KonditionVorgangTest, ApplyingWithoutARunningTransactionRaisesAndKeepsTheChanges) {
  k_->SetProzent("PROZ_LIEFER", "7");
  // Ends the transaction under the module while the 7 is still pending in memory. Post(true) must
  // then raise, not report success, and must keep the change, so that the same call works once tr_
  // has been started again. The final Q reads outside tr_ and therefore needs the commit before
  // it.
  tr_->Commit();
  try {
    k_->Post(true);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("nicht aktiv"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(k_->IsModified());
  EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_LIEFER"), 7);
  tr_->Start();
  k_->Post(true);
  tr_->Commit();
  EXPECT_EQ(Q("select PROZ_LIEFER from T_KONDITIONEN where ID='kv1'"), "7.0000");
}

TEST_F(KonditionVorgangTest, KalkulierenChangesOnlyCopiesWithThisDefaultSupplier) {
  const auto [c1, c2] = Lines();
  // Both rows are captured before the calculation, since the test compares complete rows and not
  // just the percentages.
  const std::string vor1 = Art(c1), vor2 = Art(c2);
  k_->Refresh();
  k_->SetProzent("PROZ_EK", "25");
  k_->SetProzent("PROZ_MONTAGE", "2.5");
  // The test calls no Post beforehand: Kalkulieren itself has to bring the pending values to the
  // copies, and must leave the row set in Browse state.
  k_->Kalkulieren();
  EXPECT_FALSE(k_->CDSKondition.State() != memtable::TState::Browse);
  EXPECT_EQ(Art(c2), vor2);  // lief is not its default supplier
  const std::string nach1 = Art(c1);
  // The number of decimals comes from the column: T_ART shows PROZ_EK with four and PROZ_MONTAGE
  // with two, so 2.5 appears as "2.50".
  EXPECT_NE(nach1.find("PROZ_EK=25.0000;"), std::string::npos) << nach1;
  EXPECT_NE(nach1.find("PROZ_MONTAGE=2.50;"), std::string::npos) << nach1;
  // besides the seven percentages nothing of the copy changed
  auto ohneProzente = [](std::string s) {
    for (const char* f : {"PROZ_EK=", "PROZ_AUFSCHLAG=", "PROZ_AUFPREIS=", "PROZ_LIEFER=", "PROZ_VERTRAGEN=",
                          "PROZ_MONTAGE=", "PROZ_VK="}) {
      // The leading semicolon keeps the search from matching the tail of a longer column name. The
      // erase starts behind it and includes the field's own closing semicolon:
      // "A=1;PROZ_EK=25.0000;B=2;" becomes "A=1;B=2;". A percentage in the very first column would
      // not be found.
      const auto p = s.find(std::string(";") + f);
      if (p != std::string::npos) s.erase(p + 1, s.find(';', p + 1) - p);
    }
    return s;
  };
  EXPECT_EQ(ohneProzente(nach1), ohneProzente(vor1));
  // The conditions of the copies follow the same rule as the copies. kc1 belongs to the default
  // supplier lief and takes 25. kc2 is also for lief but not as default and keeps 2, and kc3
  // belongs to lief3 and keeps 3.
  EXPECT_EQ(InTr("select PROZ_EK from T_KONDITIONEN where ID='kc1'"), "25.0000");
  EXPECT_EQ(InTr("select PROZ_EK from T_KONDITIONEN where ID='kc2'"), "2.0000");
  EXPECT_EQ(InTr("select PROZ_EK from T_KONDITIONEN where ID='kc3'"), "3.0000");
  // nothing committed: the owner's rollback takes it all back
  tr_->Rollback();
  EXPECT_EQ(Q("select PROZ_EK from T_KONDITIONEN where ID='kc1'"), "1.0000");

  // a supplier still used on the lines is not removed
  tr_->Start();
  k_->Open("v1", "", *tr_);
  // Lines() committed its rows, so the rollback above left them in place and lief is still in use.
  // The refusal arrives as an error message, and the list keeps its row.
  k_->DeleteLieferant();
  EXPECT_EQ(dialogs_.Errors.back(), "Löschen nicht möglich! Lieferant wird in den Vorgangszeilen verwendet.");
  EXPECT_EQ(k_->CDSKondition.RecordCount(), 1u);
}

TEST_F(KonditionVorgangTest, AddingSuppliersTwiceAndDeletedMeanwhile) {
  std::string choice = "lief3";
  // The lambda refers to the local variable choice, but SalesOrdersSlots() outlives the test. The
  // fixture's TearDown empties the slots, so no later test can call into a variable that is gone.
  SalesOrdersSlots().LieferantAuswahl = [&] { return choice; };
  k_->AddLieferant();
  ASSERT_EQ(k_->CDSKondition.RecordCount(), 2u);
  ASSERT_TRUE(k_->CDSKondition.Locate("ADR_ID", std::string("lief3")));
  // the values of the supplier's master condition, in a record of its own
  EXPECT_EQ(k_->CDSKondition.AsString("KALKART"), "A");
  EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_EK"), 33);
  // The document gets a copy of km3 under a new key. If it shared the record, editing the
  // document's percentages would change the supplier's master condition.
  EXPECT_NE(k_->CDSKondition.AsString("KONDITION_ID"), "km3");

  k_->AddLieferant();
  EXPECT_EQ(dialogs_.Errors.back(), "Lieferant bereits hinzugefügt!");
  EXPECT_EQ(k_->CDSKondition.RecordCount(), 2u);

  // a supplier deleted by someone else after the selection
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('weg', 1, 'L-9', "
                 "'WEG', 'N')"});
  choice = "weg";
  // The deletion runs inside the selection itself, so the supplier exists when it is chosen and is
  // gone when AddLieferant goes on to insert it. Deleting it before or after the call would not
  // hit this gap.
  SalesOrdersSlots().LieferantAuswahl = [&] {
    Exec(tenant_, {"delete from T_ADR where ID='weg'"});
    return choice;
  };
  // Both tables are counted because adding a supplier needs a record in each. After the failure
  // neither count may have moved, so no condition is left without its document row. The lief3 row
  // added earlier in the same transaction must survive too, so the failed attempt may undo only
  // its own work.
  const std::string vorher = InTr("select count(*) from T_VORGANG_KONDITIONEN") + "/" +
                             InTr("select count(*) from T_KONDITIONEN");
  k_->AddLieferant();
  EXPECT_EQ(dialogs_.Errors.back(),
            "Fehler beim hinzufügen eines Lieferanten zu einem Projekt! Evtl. ist der gewählte Lieferant schon "
            "zugeordnet!");
  EXPECT_EQ(InTr("select count(*) from T_VORGANG_KONDITIONEN") + "/" + InTr("select count(*) from T_KONDITIONEN"),
            vorher);
  EXPECT_EQ(k_->CDSKondition.RecordCount(), 2u);

  // the owner's rollback removes the added row
  tr_->Rollback();
  EXPECT_EQ(Q("select count(*) from T_VORGANG_KONDITIONEN where ADR_ID='lief3'"), "0");
}

TEST_F(KonditionVorgangTest, BadPercentagesAreRefusedAndTheValueStays) {
  // The message is only a fragment, searched for within the exception's text. The first three
  // inputs are not accepted as numbers, "5%" because of its sign; the last two are numbers but too
  // large in either direction, and get a different message.
  struct TCase {
    const char* field;
    const char* text;
    const char* message;
  } cases[] = {
      {"PROZ_EK", "zehn", "kein gültiger Prozentwert"},
      {"PROZ_EK", "", "kein gültiger Prozentwert"},
      {"PROZ_VK", "5%", "kein gültiger Prozentwert"},
      {"PROZ_VK", "1e12", "außerhalb des zulässigen Bereichs"},
      {"PROZ_LIEFER", "-123456789012", "außerhalb des zulässigen Bereichs"},
  };
  for (const auto& c : cases) {
    try {
      k_->SetProzent(c.field, c.text);
      ADD_FAILURE() << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << ": " << e.what();
    }
    // PROZ_EK is checked after each case, also where another field was the target, so a refused
    // input must leave the 10 of kv1 alone.
    EXPECT_DOUBLE_EQ(k_->CDSKondition.AsFloat("PROZ_EK"), 10) << c.text;
  }
  // a value set around the check is caught before the row is posted
  k_->CDSKondition.Edit();
  k_->CDSKondition.SetValue("PROZ_VK", 1e13);
  EXPECT_THROW(k_->CDSKondition.Post(), std::runtime_error);
  // Drops the refused 1e13 from the row, after which no pending change may be reported.
  k_->CDSKondition.Cancel();
  EXPECT_FALSE(k_->IsModified());
}

TEST_F(KonditionVorgangTest, ProjectConditionsHaveTheirOwnRowsAndCountEveryDocument) {
  // Called for its effect only: the lines it commits make a document use lief, which the refused
  // deletion at the end depends on.
  Lines();
  TDMProjKondition p(*dm_, &dialogs_);
  // The project module is put on tr_ before it opens, so its uncommitted rows are visible to InTr.
  p.SetTransaction(tr_.get());
  p.OpenForProjekt("p1");
  EXPECT_EQ(p.CDSKondition.RecordCount(), 0u);
  SalesOrdersSlots().LieferantAuswahl = [] { return std::string("lief"); };
  p.AddLieferant();
  ASSERT_EQ(p.CDSKondition.RecordCount(), 1u);
  EXPECT_EQ(p.CDSKondition.AsString("PROJ_ID"), "p1");
  // 40 is the value of the supplier's master condition km1. A 10 here would mean that the
  // document's condition kv1 had been taken instead.
  EXPECT_DOUBLE_EQ(p.CDSKondition.AsFloat("PROZ_EK"), 40);
  EXPECT_EQ(InTr("select count(*) from T_VORGANG_KONDITIONEN where ADR_ID='lief'"), "1");  // documents untouched
  p.DeleteLieferant();
  EXPECT_EQ(dialogs_.Errors.back(),
            "Löschen nicht möglich! Lieferant wird in den Vorgängen des Projektes verwendet.");
}

// The supplier, article-supplier and document conditions hold one set of
// columns: a new row gets the same defaults in each, and the same edit
// comes back from T_KONDITIONEN alike.
TEST_F(KonditionVorgangTest, AddressArticleAndDocumentConditionsShareTheirColumns) {
  // Daten has conditions for suppliers and for the document but none for an article, so a1 gets
  // one here. The three modules then edit three different records: km1, ka1 and kv1.
  Exec(tenant_, {"insert into T_KONDITIONEN (ID, KALKART, AUFSCHLAGBASIS) values ('ka1', 'L', 'EK_PREIS')",
                 "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID, KONDITION_ID, DEFAULTL, ARTIKELNUMMER, PREIS_EK, "
                 "PREIS_LISTE) values ('x1', 'a1', 'lief', 'ka1', 'J', 'L-A1', 10, 12)"});
  auto werte = [](const memtable::TMemTable& t) {
    std::ostringstream out;
    out << t.AsString("KALKART") << '/' << t.AsString("AUFSCHLAGBASIS");
    for (const char* p : masterdata::kKonditionProzente) out << '/' << t.AsFloat(p);
    return out.str();
  };
  auto bearbeiten = [](memtable::TMemTable& t) {
    t.Edit();
    t.SetValue("KALKART", std::string("A"));
    t.SetValue("AUFSCHLAGBASIS", std::string("LISTEN_PREIS"));
    // The values run from 1.25 to 7.25 in the order of kKonditionProzente, one per column. The
    // query at the end names its columns in a fixed order, so a swapped or skipped column, or a
    // reordered list, shows up as a wrong number.
    double v = 1.25;
    for (const char* p : masterdata::kKonditionProzente) t.SetValue(p, v++);
    t.Post();
  };
  TDMAdrKondition adr(*dm_);
  adr.Adresstyp = adLieferant;
  TDMArtKondition art(*dm_);
  // each written through the module's own Save in its transaction
  struct TCase {
    const char* modul;
    TCustomDataModul& dm;
    memtable::TMemTable& table;
    const char* konditionID;
    // Opening is kept as a function because it may run only after the module's transaction has
    // been started inside the loop.
    std::function<void()> open;
  };
  const TCase cases[] = {
      {"Lieferant", adr, adr.CDSKondition, "km1", [&] { adr.OpenKonditionen("lief"); }},
      {"Artikel", art, art.CDSKondition, "ka1", [&] { art.OpenArtikel("a1"); }},
      {"Vorgang", *k_, k_->CDSKondition, "kv1", [] {}},  // opened by the fixture
  };
  for (const TCase& c : cases) {
    c.dm.StartTransaction(c.dm.Transaction());
    c.open();
    ASSERT_EQ(c.table.RecordCount(), 1u) << c.modul;
    c.table.Append();
    EXPECT_EQ(werte(c.table), "L/EK_PREIS/0/0/0/0/0/0/0") << c.modul;
    c.table.Cancel();
    // Returns to the stored row after the cancelled Append, so that the edit changes the existing
    // condition.
    c.table.First();
    bearbeiten(c.table);
    c.dm.Save(true);
    c.dm.Transaction()->Commit();
    // In SQL, joining with || gives NULL as soon as one part is NULL, so a single unwritten column
    // spoils the whole text and not just its own place.
    EXPECT_EQ(Q(std::string("select KALKART || '/' || AUFSCHLAGBASIS || '/' || PROZ_EK || '/' || PROZ_AUFSCHLAG || "
                            "'/' || PROZ_AUFPREIS || '/' || PROZ_LIEFER || '/' || PROZ_VERTRAGEN || '/' || "
                            "PROZ_MONTAGE || '/' || PROZ_VK from T_KONDITIONEN where ID = '") +
                c.konditionID + "'"),
              "A/LISTEN_PREIS/1.2500/2.2500/3.2500/4.2500/5.2500/6.2500/7.2500")
        << c.modul;
  }
}

}  // namespace
