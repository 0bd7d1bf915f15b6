// Document heads on a real tenant: the status table, the list statement
// and its filters, the invoice address in the join, new heads and their
// copies, the editing mark between two connections, the lock test, the
// conversion counts and the document chain.
#include "OrdersTestSupport.h"
#include "UnitCustomDataModul.h"
#include "UnitDMVorgang.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Fixture on a tenant seeded with project p1 and document v1 (number AN-1). Its helpers insert
// rows through Exec on the tenant rather than through the module under test, so a list that is
// already open shows them only after an Open or Refresh.
class VorgangTest : public OrdersDbTest {
 protected:
  // Sorted, because the list statement orders by number descending and the tests compare sets of
  // documents, not their order.
  std::vector<std::string> Nummern(TDMVorgang& m) {
    std::vector<std::string> n;
    for (const auto& k : m.Liste()) n.push_back(k.VORGANGSNUMMER);
    std::sort(n.begin(), n.end());
    return n;
  }
  // Every document gets kind -2 and clerk k-anna. A backup value of 0 puts it among the active
  // documents, any other among the backups of its number. The values are spliced into the SQL
  // text, so none may contain an apostrophe.
  void Doc(const std::string& id, const std::string& nr, int backup = 0, const std::string& kunde = "kunde") {
    Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, "
                   "ARCHIV, BACKUP_STATUS) values ('" + id + "', 'p1', '" + kunde + "', 'k-anna', -2, '" + nr +
                   "', 'N', " + std::to_string(backup) + ")"});
  }
  // ZEILENFOLGE holds the ID of the line this one was carried over from. An empty folge is stored
  // as null: a line without predecessor.
  void Zeile(const std::string& id, const std::string& vorgang, const std::string& folge = "") {
    Exec(tenant_, {"insert into T_VORGANGSZEILEN (ID, VORGANG_ID, TYP, TXT_NR, MENGE, ZEILENFOLGE) values ('" + id +
                   "', '" + vorgang + "', 3, null, 0, " + (folge.empty() ? "null" : "'" + folge + "'") + ")"});
  }
  // Modules receive a pointer to it. As a fixture member it outlives the modules, which are locals
  // of the test bodies.
  TRecordingDialogs dialogs_;
};

// Each row gives the old status, the requested one and the one stored. 2 and 3 add up to 4 in
// either order, 4 is kept whatever is requested, and 3 again stays 3. A stored 2 does give way to
// 1.
TEST(VorgangStatus, MovesOnlyForward) {
  struct {
    int alt, neu, stored;
  } cases[] = {{2, 3, 4}, {3, 2, 4}, {4, 1, 4}, {4, 3, 4}, {1, 3, 3}, {1, 2, 2}, {3, 3, 3}, {2, 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(TDMVorgang::NeuerVorgangsstatus(c.alt, c.neu), c.stored) << c.alt << c.neu;
}

TEST_F(VorgangTest, ListStatementPiecesAndFilters) {
  TDMVorgang m(*dm_);
  // Open needs a preceding Init; without one it throws instead of listing every document.
  EXPECT_THROW(m.Open(""), std::runtime_error);
  std::vector<std::string> params;
  m.Init("p1", "", "", 1);
  std::string sql = m.ListSQL(params);
  // In the where clause this condition would drop each document whose customer has no invoice
  // address, such as v3 below.
  EXPECT_NE(sql.find("an.RE_ANSCHRIFT='J' left outer join T_ADR_ORT"), std::string::npos) << "condition in the join";
  EXPECT_NE(sql.find("where (v.ID is not null) and v.PROJ_ID = ? and v.BACKUP_STATUS = 0 order by v.VORGANGSNUMMER desc"),
            std::string::npos)
      << sql;
  EXPECT_EQ(params, (std::vector<std::string>{"p1"}));
  // An ID outranks the number: the statement filters by v.ID alone, with neither number nor backup
  // status in it.
  m.Init("", "v1", "AN-1", 1);
  sql = m.ListSQL(params);
  EXPECT_NE(sql.find("where (v.ID is not null) and v.ID = ? order"), std::string::npos) << sql;
  // Project plus number asks for the backups of that number, hence BACKUP_STATUS <> 0 instead of =
  // 0.
  m.Init("p1", "", "AN-1", 1);
  sql = m.ListSQL(params);
  EXPECT_NE(sql.find("v.VORGANGSNUMMER = ? and v.BACKUP_STATUS <> 0"), std::string::npos);
  // The same vector has now served three calls and holds just the last one's values, so ListSQL
  // replaces its content. The order must match the question marks in the statement.
  EXPECT_EQ(params, (std::vector<std::string>{"p1", "AN-1"}));

  // on the database: active documents only, backups by number, one by ID whatever its status
  Doc("v2", "AN-1", 1);
  // v2 shares the number AN-1 with v1 but is a backup, so the active list below shows AN-1 once,
  // from v1.
  Doc("v3", "AB-1", 0, "kunde2");  // customer without invoice address
  m.Init("p1", "", "", 1);
  m.Open("");
  EXPECT_EQ(Nummern(m), (std::vector<std::string>{"AB-1", "AN-1"}));
  m.Locate("v3");
  // The customer's number is there while the name from the missing invoice address is empty: the
  // outer join kept the row.
  EXPECT_EQ(m.Current()->ADRESSNUMMER, "K-2");
  EXPECT_EQ(m.Current()->NAME1, "");
  m.Locate("v1");
  EXPECT_EQ(m.Current()->KUNDE1, "Kunde KG  \rGasse 2 12345 Ulm\rTel.:0731 Fax:0732");
  EXPECT_EQ(m.Current()->VORGNR_MATCHCODE, "AN-1\rANG");
  m.Init("p1", "", "AN-1", 1);
  // Init only sets the filter; Refresh reads the open list again with it.
  m.Refresh("");
  ASSERT_EQ(m.Liste().size(), 1u);
  EXPECT_EQ(m.Liste()[0].ID.str(), "v2");
  m.Init("", "v2", "", 1);
  m.Refresh("");
  ASSERT_EQ(m.Liste().size(), 1u);
  // a caller's filter with its own condition
  m.Init("p1", "", "", 1);
  // The text is added to the where clause, so it has to begin with "and". v2 and v3 both have kind
  // -2, but v2 is still held back by its backup status, which leaves AB-1.
  m.Open("and v.VORGANGSART = -2");
  EXPECT_EQ(Nummern(m), (std::vector<std::string>{"AB-1"}));
}

// Append only refers to the project's customer and representative. PostVorgang replaces the
// references by copies that carry the document's ID, so later changes to the master address do not
// alter the document.
TEST_F(VorgangTest, NewHeadTakesTheProjectsAddressesAsDocumentCopies) {
  TDMVorgang m(*dm_);
  m.Init("p1", "", "", 1);
  m.Open("");
  m.Append();
  EXPECT_EQ(m.Current()->KUNDEN_ID.str(), "kunde");
  EXPECT_EQ(m.Current()->VERTRETER_ID.str(), "k-vertr");
  m.SetFeld("VORGANGSNUMMER", "AN-2");
  bool save = true;
  m.PostVorgang(save);
  const TUID id = m.GetVorgangID();
  EXPECT_NE(m.Current()->KUNDEN_ID.str(), "kunde");
  // The clerk is not copied: the field still names the master contact.
  EXPECT_EQ(m.Current()->BEARBEITER_ID.str(), "k-anna");
  // The first argument ends the editing, the second stores the work. Q reads outside the head
  // transaction and finds the rows only after this.
  m.CloseVorgang(true, true);
  EXPECT_EQ(Q("select a.VORGANG_ID from T_ADR a join T_VORGANG v on v.KUNDEN_ID=a.ID where v.ID='" + id.str() + "'"),
            id.str());
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where VORGANG_ID='" + id.str() + "'"), "1");
  EXPECT_EQ(Q("select count(*) from T_PROJ_LOG where VORGANG_ID='" + id.str() + "'"), "1");

  // a user without a master contact cannot post a new head
  qvoConfig->AktUser = "niemand";
  // Both the name and the contact ID are replaced; with the old ID left in place the post would
  // still find a clerk.
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
  TDMVorgang n(*dm_);
  n.Init("p1", "", "", 1);
  n.Open("");
  n.Append();
  n.SetFeld("VORGANGSNUMMER", "AN-3");
  save = true;
  EXPECT_THROW(n.PostVorgang(save), std::runtime_error);
  // The failed post leaves the head in insert state, so the input is kept for another try.
  EXPECT_EQ(n.State(), TKopfState::Insert);
}

// The mark has to be visible to others at once, while the head transaction may stay open for long.
// The test therefore checks both that the mark is committed and that nothing else is.
TEST_F(VorgangTest, EditingMarkBetweenTwoConnections) {
  TDMVorgang a(*dm_, &dialogs_);
  a.Init("p1", "", "", 1);
  a.Open("");
  a.Locate("v1");
  // pending work of the head transaction that the mark must not commit
  Doc("v9", "X-9");
  a.Refresh("v1");
  {
    // Written through a's own head transaction and left uncommitted. If Edit committed that
    // transaction to publish the mark, the title would show up in Q below.
    db::TStatement st(&a.IBT, "update T_VORGANG set TITEL='ungespeichert' where ID='v9'");
    st.Execute();
  }
  a.Edit();
  a.SetFeld("TITEL", "Neu");
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "anna");
  EXPECT_EQ(Q("select coalesce(TITEL, '') from T_VORGANG where ID='v9'"), "") << "head transaction committed";

  // the second connection sees the mark and is refused
  TDMMain dm2;
  dm2.ConnectMandant(tenant_);
  TRecordingDialogs d2;
  TDMVorgang b(dm2, &d2);
  b.Init("p1", "", "", 1);
  b.Open("");
  b.Locate("v1");
  EXPECT_FALSE(b.CheckBearbeiter());
  // A forced unlock takes two confirmations. A single question means that the first was not
  // answered with yes and the second was never asked.
  ASSERT_EQ(d2.Questions.size(), 1u);
  EXPECT_NE(d2.Questions[0].find("Bearbeiter:\"anna\""), std::string::npos);
  // Caught by hand instead of with EXPECT_THROW, because the holder's name in the exception is
  // checked too.
  try {
    b.Edit();
    ADD_FAILURE() << "edited";
  } catch (const ERecordLocked& e) {
    EXPECT_EQ(e.Holder, "anna");
  }
  EXPECT_EQ(b.State(), TKopfState::Browse);

  // saving keeps the mark while the editor is open, closing clears it
  bool save = true;
  a.PostVorgang(save);
  // With false as first argument the title is committed but the editor counts as open, so the mark
  // stays. The call with true below removes it.
  a.CloseVorgang(false, true);
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "anna");
  EXPECT_EQ(Q("select TITEL from T_VORGANG where ID='v1'"), "Neu");
  a.CloseVorgang(true, true);
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '') from T_VORGANG where ID='v1'"), "");
  // b read v1 while the mark was set and has to read the row again.
  b.Refresh("v1");
  EXPECT_TRUE(b.CheckBearbeiter());
}

// PostVorgang copies the addresses and stores the head. When the head is refused, the copies must
// go as well and the edit must point at the master address again, or the retry would copy a copy.
TEST_F(VorgangTest, ARefusedNewHeadLeavesNoCopiesForTheRetry) {
  TDMVorgang m(*dm_);
  m.Init("p1", "", "", 1);
  m.Open("");
  m.Append();
  // The ID is given by Append and stays the same through the refused post and the retry, so it
  // finds the copies of both tries.
  const std::string id = m.Current()->ID.str();
  m.SetFeld("VORGANGSNUMMER", "AN-1");  // v1's number
  bool save = true;
  EXPECT_THROW(m.PostVorgang(save), db::EDatabaseError);
  EXPECT_EQ(m.State(), TKopfState::Insert);
  EXPECT_EQ(m.Current()->KUNDEN_ID.str(), "kunde") << "the edit keeps the project's address, not a copy";
  m.SetFeld("VORGANGSNUMMER", "AN-2");
  save = true;
  m.PostVorgang(save);
  m.CloseVorgang(true, true);
  // A count of 2 would mean that the refused try had left its copy behind.
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID='" + id + "'"), "1");
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where VORGANG_ID='" + id + "'"), "1");
  EXPECT_EQ(Q("select count(*) from T_ADR a join T_VORGANG v on v.KUNDEN_ID=a.ID where v.ID='" + id + "'"), "1");
}

// Drawing a number does not reserve it, so two workstations can hold the same one until the first
// stores it. The post has to cope with that without an error, a duplicate or a leftover copy.
TEST_F(VorgangTest, EightWorkstationsStoreNewHeadsWithDistinctDrawnNumbers) {
  constexpr int kWorkstations = 8, kEach = 15;
  const std::vector<std::string> errors = OnWorkstations(tenant_, kWorkstations, [](TDMMain& dm, int) {
    for (int i = 0; i < kEach; ++i) {
      TDMVorgang v(dm);
      v.Init("p1", "", "", 1);
      v.Open("");
      v.Append();
      v.EditBuffer().VORGANGSART = -1;
      v.EditBuffer().MATCHCODE = "PARALLEL";
      v.SetNaechsteVorgangsnummer(-1);
      bool save = true;
      try {
        v.PostVorgang(save);
        v.CloseVorgang(true, true);
      } catch (...) {
        // Closes without storing, then passes the error on so that OnWorkstations can report it.
        v.CloseVorgang(true, false);
        throw;
      }
    }
  });
  // The message, and with it errors.front(), is evaluated only when the check fails, so an empty
  // list is no problem here.
  EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << errors.front();
  const std::string made = std::to_string(kWorkstations * kEach);
  // 8 workstations with 15 heads each make 120. A lost head or a number used twice would lower the
  // distinct count.
  EXPECT_EQ(Q("select count(distinct VORGANGSNUMMER) from T_VORGANG where MATCHCODE = 'PARALLEL'"), made);
  // each head has its one customer copy, none left over from a refused try
  EXPECT_EQ(Q("select count(*) from T_ADR a join T_VORGANG v on v.ID = a.VORGANG_ID where v.MATCHCODE = 'PARALLEL'"),
            made);
  // Master addresses have no VORGANG_ID and are left out; what remains would be copies whose
  // document was never stored.
  EXPECT_EQ(Q("select count(*) from T_ADR where VORGANG_ID is not null and VORGANG_ID not in (select ID from T_VORGANG)"),
            "0");
}

TEST_F(VorgangTest, OnlyARealLockIsReportedAsLocked) {
  // The exception must exist before the trigger that names it is created.
  Exec(tenant_, {"create exception E_TEST 'Testfehler'", "grant usage on exception E_TEST to public"});
  struct TCase {
    const char* what;
    std::vector<std::string> before;  // run on the tenant after the list is read
    bool holdRow;                     // a second workstation writes v1 and keeps its transaction open
    const char* message;              // part of the message; empty: locked by another user
  } cases[] = {
      {"another workstation writes the row right now", {}, true, ""},
      {"a database rule refuses the mark",
       {"create trigger TR_TEST_FAIL for T_VORGANG before update as begin "
        "if (new.BEARBEITER is not null) then exception E_TEST; end"},
       false, "Testfehler"},
      {"the document was deleted meanwhile", {"delete from T_VORGANG where ID='v1'"}, false, "nicht mehr vorhanden"},
  };
  // The order of the cases matters, since they share one tenant. The deletion comes last because
  // every round first locates v1. The trigger of the second case still exists then, but an update
  // that finds no row does not fire it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDMVorgang a(*dm_, &dialogs_);
    a.Init("p1", "", "", 1);
    a.Open("");
    ASSERT_TRUE(a.Locate("v1"));
    // Runs after the list was read, so the module still shows v1 as it was and learns of the
    // change only in Edit.
    if (!c.before.empty()) Exec(tenant_, c.before);
    TDMMain dm2;
    dm2.ConnectMandant(tenant_);
    db::TTransaction t(&dm2.IBDatabase1);
    if (c.holdRow) {
      t.Start();
      db::TStatement st(&t, "update T_VORGANG set TITEL='anderswo' where ID='v1'");
      st.Execute();
    }
    try {
      a.Edit();
      ADD_FAILURE() << "edited";
    } catch (const ERecordLocked& e) {
      EXPECT_STREQ(c.message, "") << e.what();
    } catch (const std::exception& e) {
      EXPECT_STRNE(c.message, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(a.State(), TKopfState::Browse);
    // Only the first case started this transaction. Rolling it back releases v1 for the next
    // round.
    if (t.Active()) t.Rollback();
  }
}

TEST_F(VorgangTest, ForcedUnlockNeedsTwoYes) {
  Exec(tenant_, {"update T_VORGANG set BEARBEITER='bert' where ID='v1'"});
  TDMVorgang m(*dm_, &dialogs_);
  m.Init("p1", "", "", 1);
  m.Open("");
  // One answer per question: yes to the first and no to the second must leave bert's mark
  // untouched.
  dialogs_.Answers = {true, false};
  EXPECT_FALSE(m.CheckBearbeiter());
  EXPECT_EQ(Q("select BEARBEITER from T_VORGANG where ID='v1'"), "bert");
  dialogs_.Answers = {true, true};
  EXPECT_TRUE(m.CheckBearbeiter());
  EXPECT_EQ(dialogs_.Infos.back(), "Datensatz erfolgreich entsperrt!");
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '') from T_VORGANG where ID='v1'"), "");
}

// The check works line by line. Comparing the number of lines with the number of successors would
// go wrong here: v1 has two lines and z1 alone has two successors.
TEST_F(VorgangTest, CompletelyConvertedMeansEveryLineHasASuccessor) {
  Doc("v2", "AB-1");
  Doc("v3", "LI-1");
  Zeile("z1", "v1");
  Zeile("z2", "v1");
  // z1 carried into two documents (partial deliveries), z2 never
  Zeile("y1", "v2", "z1");
  Zeile("y2", "v3", "z1");
  TDMVorgang m(*dm_);
  m.Init("p1", "", "", 1);
  EXPECT_TRUE(m.HatFolgezeilen("v1"));
  EXPECT_FALSE(m.IstKomplettGewandelt("v1")) << "two successors of one line do not cover the other";
  Zeile("y3", "v2", "z2");
  EXPECT_TRUE(m.IstKomplettGewandelt("v1"));
  // A document without lines has nothing left to convert and counts as complete, even when its ID
  // is unknown.
  EXPECT_TRUE(m.IstKomplettGewandelt("v9-ohne-zeilen"));
  // v3's line has a predecessor but no successor; only the latter counts.
  EXPECT_FALSE(m.HatFolgezeilen("v3"));
}

// The documents are linked through their lines: x1 in v3 follows y1 in v2, which follows z1 in v1.
TEST_F(VorgangTest, PredecessorsAndSuccessorsStopAtCycles) {
  Doc("v2", "AB-1");
  Doc("v3", "RE-1");
  Zeile("z1", "v1");
  Zeile("y1", "v2", "z1");
  Zeile("x1", "v3", "y1");
  TDMVorgang m(*dm_);
  m.Init("p1", "", "", 1);
  std::vector<std::string> nr, ein;
  m.GetVorgaengerListe("v3", &nr, &ein);
  // The farthest predecessor comes first, so the list reads in the order of the conversions.
  EXPECT_EQ(nr, (std::vector<std::string>{"AN-1", "AB-1"}));
  // The second list runs parallel to the first, with a tab after the number.
  EXPECT_EQ(ein[1], "AB-1\t");
  nr.clear();
  ein.clear();
  m.GetNachfolgerListe("v1", &nr, &ein);
  EXPECT_EQ(nr, (std::vector<std::string>{"AB-1", "RE-1"}));
  // a chain that returns to its start ends
  Zeile("z2", "v1", "x1");
  nr.clear();
  ein.clear();
  m.GetNachfolgerListe("v1", &nr, &ein);
  // z2 makes v1 a successor of v3, so the walk goes v2, v3, v1 and stops there. Without a stop at
  // documents already visited it would never end.
  EXPECT_EQ(nr.size(), 3u);
  m.GetNachfolgerListe("v1", nullptr, &ein);  // a missing list: nothing
}

TEST_F(VorgangTest, TextsAndRepresentative) {
  Exec(tenant_, {"insert into T_TXT (ID, KURZTEXT, TEXT) values ('vorlage', 'Gruss', 'Mit freundlichen Grüßen')"});
  // Stands in for the user's choice in the text selection by returning the ID of the template
  // inserted above.
  struct TDialogs : TRecordingDialogs {
    std::string TextbausteinAuswahl() override { return "vorlage"; }
  } d;
  TDMVorgang m(*dm_, &d);
  m.Init("p1", "", "", 1);
  m.Open("");
  m.Locate("v1");
  m.A_NachtextVonVorlageExecute();
  EXPECT_EQ(m.Nachtext().TEXT, "Mit freundlichen Grüßen");
  m.NewText(true);
  m.Vortext().TEXT = "Sehr geehrte Damen und Herren";
  EXPECT_EQ(m.Vortext().KURZTEXT, "Text aus AN-1");
  m.SetVertreter("k-vertr");
  // The copy is made at once, not on saving; its ID is kept to look for the row after the removal.
  const TUID kopie = m.Current()->VERTRETER_ID;
  EXPECT_NE(kopie.str(), "k-vertr");
  // Stores the texts but leaves the document open, so the representative can be removed in the
  // same session.
  m.CloseVorgang(false, true);
  EXPECT_EQ(Q("select t.TEXT from T_TXT t join T_VORGANG v on v.VORTEXT=t.ID where v.ID='v1'"),
            "Sehr geehrte Damen und Herren");
  // The stored closing text belongs to v1, so it is a copy and not the template itself.
  EXPECT_EQ(Q("select t.VORGANG_ID from T_TXT t join T_VORGANG v on v.NACHTEXT=t.ID where v.ID='v1'"), "v1");
  m.RemoveVertreter();
  m.CloseVorgang(true, true);
  // Removing the representative deletes the copied contact, not just the reference to it.
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where ID='" + kopie.str() + "'"), "0");
  EXPECT_EQ(Q("select coalesce(VERTRETER_ID, '') from T_VORGANG where ID='v1'"), "");
}

TEST_F(VorgangTest, ReadOnlyModuleRollsBack) {
  TDMVorgang m(*dm_);
  m.Init("p1", "", "", 1);
  m.Open("");
  m.NurLesen = true;
  EXPECT_THROW(m.Edit(), std::runtime_error);
  {
    // Goes past Edit straight into the head transaction, to show that closing discards even such
    // work although its second argument asks to store it.
    db::TStatement st(&m.IBT, "update T_VORGANG set TITEL='x' where ID='v1'");
    st.Execute();
  }
  m.CloseVorgang(true, true);
  EXPECT_EQ(Q("select coalesce(TITEL, '') from T_VORGANG where ID='v1'"), "");
}

}  // namespace
