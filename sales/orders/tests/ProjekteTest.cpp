// The project module on a real tenant: list and filter, storing a new
// project with its copies, archive and de-archive, delete, customer and
// representative.

#include <gtest/gtest.h>

#include <algorithm>

#include "OrdersTestSupport.h"
#include "UnitDMMain.h"
#include "UnitDMProjekte.h"

namespace kelmoria {
namespace {

using namespace testsupport;

// Runs the project module against a tenant database and checks both sides of each operation: what
// the module's list and current project show, and what the tables hold when queried directly.
// Every test builds its own TDMProjekte, opens it with a filter, picks a project through Open or
// Locate, and then either edits the buffer and saves or calls one of the operations. Questions to
// the user go to dialogs_, whose queued answers decide whether archiving or deleting goes ahead.
// The base fixture supplies p1 and the masters; p2 to p4 are added here.
class ProjekteTest : public OrdersDbTest {
 protected:
  // The base set-up has to run first, because the inserts go into the tenant it provides. The
  // three projects differ in what the list must cope with: a customer without address, one without
  // invoice address, and no customer at all.
  void SetUp() override {
    OrdersDbTest::SetUp();
    Exec(tenant_,
         {// p2: title with an apostrophe; customer copy without any postal address
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, PROJ_ID, GESPERRT) values ('kc2', 2, 'K-9', "
          "'LEER', 'p2', 'N')",
          "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, KUNDEN_ID, BEARBEITER_ID, ARCHIV) values ('p2', "
          "'P-2', 'ZWEI', 'O''Neill Büro', 'kc2', 'k-anna', 'N')",
          // p3: customer copy whose only postal address is no invoice address
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, PROJ_ID, GESPERRT) values ('kc3', 2, 'K-2', "
          "'OHNE', 'p3', 'N')",
          "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
          "values ('an-kc3', 'kc3', 'Firma', 'Nur Lager', 'o1', 'N', 'J')",
          "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, KUNDEN_ID, BEARBEITER_ID, ARCHIV) values ('p3', "
          "'Q-3', 'DREI', 'Lager', 'kc3', 'k-anna', 'N')",
          // p4: archived, no customer
          "insert into T_PROJ (ID, PROJ_IDENT, MATCHCODE, TITEL, BEARBEITER_ID, ARCHIV) values ('p4', 'P-4', "
          "'VIER', 'Alt', 'k-anna', 'J')"});
  }
  // Sorted by ID, so the expectations do not depend on the order in which the list delivers the
  // projects.
  std::vector<std::string> Ids(TDMProjekte& m) {
    std::vector<std::string> r;
    for (const auto& p : m.Liste()) r.push_back(p.ID.str());
    std::sort(r.begin(), r.end());
    return r;
  }
  // The result is text, which is why the counts are compared with strings such as "4".
  std::string Count(const std::string& table) { return Q("select count(*) from " + table); }
  TRecordingDialogs dialogs_;
};

TEST_F(ProjekteTest, FilterFindsByParametersNeverByStatementText) {
  struct Case {
    const char* name;
    TProjektFilter filter;
    std::vector<std::string> ids;
  };
  // The filter fields are, in order, project number, matchcode, title, customer and archive flag.
  // "P-" finds p1 and p2 but not p3 (Q-3), and p4 (P-4) stays out because it is archived. The
  // customer field looks into two columns: "-9" hits the number K-9, "ohn" the matchcode OHNE.
  const std::vector<Case> cases = {
      {"all active", {}, {"p1", "p2", "p3"}},
      {"number prefix as typed", {"P-", "", "", "", false}, {"p1", "p2"}},
      {"matchcode upper-cased", {"", "zw", "", "", false}, {"p2"}},
      {"apostrophe in the title", {"", "", "o'neill", "", false}, {"p2"}},
      {"apostrophe in the matchcode", {"", "'; drop table T_PROJ", "", "", false}, {}},
      {"customer number contained", {"", "", "", "-9", false}, {"p2"}},
      {"customer matchcode contained", {"", "", "", "ohn", false}, {"p3"}},
      {"archive", {"", "", "", "", true}, {"p4"}},
  };
  TDMProjekte m(*dm_, &dialogs_);
  for (const auto& c : cases) {
    // The same module is opened again for each case, so a filter left over from the case before
    // would show up as a wrong list.
    m.Open("", "", c.filter, 0);
    EXPECT_EQ(Ids(m), c.ids) << c.name;
  }
  // Four projects are still there, so the "drop table" text was compared as a value and not run.
  EXPECT_EQ(Count("T_PROJ"), "4");
}

TEST_F(ProjekteTest, CustomerWithoutInvoiceAddressKeepsItsProjectListed) {
  TDMProjekte m(*dm_, &dialogs_);
  m.Open("p3", "", {}, 0);
  ASSERT_EQ(m.GetProjID().str(), "p3");
  const TProjekt& p3 = *m.Current();
  // KUNDE is the customer number and matchcode joined by a carriage return; it is filled even when
  // no address can be shown.
  EXPECT_EQ(p3.KUNDE, "K-2\rOHNE");
  EXPECT_EQ(p3.NAME1, "");  // the stock address is not the invoice address
  // Counterpart with a complete invoice address: name, street with town, and telephone with fax
  // come as three parts separated by carriage returns.
  ASSERT_TRUE(m.Locate("p1"));
  EXPECT_EQ(m.Current()->KUNDE1, "Kunde KG  \rGasse 2 12345 Ulm\rTel.:0731 Fax:0732");
  EXPECT_EQ(m.Current()->PROJ_MATCH, "P-1\rPROJ");
}

TEST_F(ProjekteTest, NewProjectStoresCopiesOfTheChosenMastersAndItsLog) {
  TDMProjekte m(*dm_, &dialogs_);
  m.Open("", "", {}, 0);
  m.Append();
  // A reference into the module: Append has already preset matchcode, archive flag and project
  // number, and what is assigned here is what Save writes.
  TProjekt& p = m.EditBuffer();
  EXPECT_EQ(p.MATCHCODE, "NEU");
  EXPECT_EQ(p.ARCHIV, "N");
  EXPECT_FALSE(p.PROJ_IDENT.empty());
  p.TITEL = "Neubau";
  p.KUNDEN_ID = TUID("kunde");
  p.VERTRETER_ID = TUID("k-vertr");
  // Append has given the ID before anything is stored, so it can be noted now and used to find the
  // rows afterwards.
  const std::string id = p.ID.str();
  ASSERT_TRUE(m.Save(true, true));
  // The test does not set BEARBEITER_ID; Save enters the contact of the signed-in user, here
  // k-anna.
  EXPECT_EQ(Q("select TITEL || '|' || BEARBEITER_ID from T_PROJ where ID='" + id + "'"), "Neubau|k-anna");
  // copies owned by the project, never the masters
  EXPECT_EQ(Q("select count(*) from T_PROJ p join T_ADR a on a.ID=p.KUNDEN_ID where p.ID='" + id +
              "' and a.PROJ_ID='" + id + "' and a.VORGANG_ID is null and a.ID<>'kunde'"),
            "1");
  // The join yields 1 only if the project points to a contact that carries this PROJ_ID and is not
  // the master itself.
  EXPECT_EQ(Q("select count(*) from T_PROJ p join T_ADR_KONTAKT k on k.ID=p.VERTRETER_ID where p.ID='" + id +
              "' and k.PROJ_ID='" + id + "' and k.ID<>'k-vertr'"),
            "1");
  EXPECT_EQ(Q("select AKTION from T_PROJ_LOG where PROJ_ID='" + id + "'"), "Projekt - Insert");
}

TEST_F(ProjekteTest, NewProjectDiscardedOrRefusedLeavesNoRow) {
  // Storing a project also writes address, contact and log rows, so all these tables are counted
  // before and after; checking T_PROJ alone would miss an orphaned copy.
  const std::vector<std::string> tables = {"T_PROJ", "T_ADR", "T_ADR_ANSCHRIFTEN", "T_ADR_KONTAKT", "T_PROJ_LOG",
                                           "T_PROJ_KONDITIONEN"};
  std::vector<std::string> before;
  for (const auto& t : tables) before.push_back(Count(t));
  {
    // The module lives in a block of its own, so its destructor has run before the counts are
    // compared at the end.
    TDMProjekte m(*dm_, &dialogs_);
    m.Open("", "", {}, 0);
    m.Append();
    m.EditBuffer().KUNDEN_ID = TUID("kunde");
    // With false as first argument Save discards the appended project instead of storing it.
    m.Save(false, true);
    m.Append();
    m.EditBuffer().KUNDEN_ID = TUID("kunde");
    // An empty project number makes Save throw, although the customer is valid.
    m.EditBuffer().PROJ_IDENT = "";
    EXPECT_THROW(m.Save(true, false), std::runtime_error);
    // the copy made before the refusal goes with the rollback
    m.Save(false, true);
    m.Append();  // left open: the module's end drops it
  }
  // Takes away the configured contact ID and renames the account in the staff table, so that Save
  // finds no contact for the signed-in user.
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
  Exec(tenant_, {"update T_ADR_MITARBEITER set KONTO_NAME='bert'"});
  {
    TDMProjekte m(*dm_, &dialogs_);
    m.Open("", "", {}, 0);
    m.Append();
    // Caught by hand rather than with EXPECT_THROW, because the exact message matters as well as
    // the refusal.
    try {
      m.Save(true, true);
      ADD_FAILURE() << "a user without contact stored a project";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Kann angemeldeten Benutzer nicht ins Projekt schreiben!");
    }
  }
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(Count(tables[i]), before[i]) << tables[i];
}

TEST_F(ProjekteTest, ArchiveCascadesDearchiveLeavesDocumentsArchived) {
  // v2 and v3 are active, v4 is archived already, and v5 belongs to p2 and must stay untouched.
  // Together with the base fixture's document p1 has four.
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v2', 'p1', 'k-anna', -2, 'AB-1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v3', 'p1', 'k-anna', -4, 'LS-1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v4', 'p1', 'k-anna', -5, 'RE-1', 'J')",
                 "insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v5', 'p2', 'k-anna', -1, 'AN-5', 'N')"});
  TDMProjekte m(*dm_, &dialogs_);
  m.Open("p1", "", {}, 0);
  // No answer is queued in dialogs_ yet, so the question counts as declined.
  EXPECT_FALSE(m.Archivieren());  // No
  EXPECT_EQ(Q("select ARCHIV from T_PROJ where ID='p1'"), "N");
  dialogs_.Answers = {true};
  m.Locate("p1");
  ASSERT_TRUE(m.Archivieren());
  // Joins the flags into one string, one letter per document: four times J means that all
  // documents of p1 are archived.
  EXPECT_EQ(Q("select list(ARCHIV, '') from (select ARCHIV from T_VORGANG where PROJ_ID='p1' order by ID)"),
            "JJJJ");
  EXPECT_EQ(Q("select ARCHIV from T_VORGANG where ID='v5'"), "N");
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"p2", "p3"}));  // reopened with the active filter

  // an archived project is never written
  m.Open("", "p1", {}, 0);
  m.EditBuffer().TITEL = "geändert";
  // Save reports success although nothing is written; the unchanged title below is the proof.
  ASSERT_TRUE(m.Save(true, true));
  EXPECT_EQ(Q("select coalesce(TITEL, '') from T_PROJ where ID='p1'"), "");
  // The database refuses the change too, so the rule holds for statements that bypass the module.
  EXPECT_ANY_THROW(Exec(tenant_, {"update T_PROJ set TITEL='x' where ID='p1'"}));

  m.Open("", "p1", {}, 0);
  m.Dearchivieren();
  EXPECT_EQ(Q("select ARCHIV from T_PROJ where ID='p1'"), "N");
  EXPECT_EQ(Q("select count(*) from T_VORGANG where PROJ_ID='p1' and ARCHIV='J'"), "4");
}

TEST_F(ProjekteTest, DeleteRefusedWhileDocumentsExist) {
  TDMProjekte m(*dm_, &dialogs_);
  m.Open("p1", "", {}, 0);
  // Yes is queued on purpose: the existing document must stop the delete even when the user would
  // agree.
  dialogs_.Answers = {true};
  EXPECT_FALSE(m.Loeschen());
  EXPECT_EQ(Count("T_PROJ"), "4");
  EXPECT_EQ(Q("select count(*) from T_VORGANG where PROJ_ID='p1'"), "1");
  m.Locate("p3");
  // The Yes queued above is used up by now, so p3 survives this call and needs a new answer to go.
  EXPECT_FALSE(m.Loeschen());  // No
  dialogs_.Answers = {true};
  EXPECT_TRUE(m.Loeschen());
  EXPECT_EQ(Q("select count(*) from T_PROJ where ID='p3'"), "0");
  EXPECT_EQ(Ids(m), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(ProjekteTest, CustomerAndRepresentativeComeAsCopiesAndGoWithoutTouchingDocumentCopies) {
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, BEARBEITER_ID, ARCHIV) values ('p5', 'P-5', 'k-anna', 'N')"});
  TDMProjekte m(*dm_, &dialogs_);
  m.Open("p5", "", {}, 0);
  m.SetKunde("kunde");
  m.SetVertreter("k-vertr");
  ASSERT_EQ(m.GetProjID().str(), "p5");
  // The IDs of the copies are noted now, because RemoveKunde and RemoveVertreter clear both fields
  // and the rows could not be looked up afterwards.
  const std::string kunde = m.Current()->KUNDEN_ID.str(), vertreter = m.Current()->VERTRETER_ID.str();
  EXPECT_NE(kunde, "kunde");
  EXPECT_EQ(m.Current()->ADRESSNUMMER, "K-1");
  EXPECT_EQ(Q("select PROJ_ID from T_ADR where ID='" + kunde + "'"), "p5");
  EXPECT_EQ(Q("select PROJ_ID from T_ADR_KONTAKT where ID='" + vertreter + "'"), "p5");
  // a document holding a copy of the same customer keeps it
  Exec(tenant_, {"insert into T_VORGANG (ID, PROJ_ID, BEARBEITER_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values "
                 "('v9', 'p5', 'k-anna', -1, 'AN-9', 'N')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, PROJ_ID, VORGANG_ID, GESPERRT) values ('kv9', 2, "
                 "'K-1', 'KUNDE', 'p5', 'v9', 'N')"});
  // The document copy kv9 shares number K-1 and PROJ_ID p5 with the project's copy and differs by
  // its VORGANG_ID, so a delete by project alone would take it along.
  m.RemoveKunde();
  m.RemoveVertreter();
  EXPECT_EQ(Q("select count(*) from T_PROJ where ID='p5' and KUNDEN_ID is null and VERTRETER_ID is null"), "1");
  EXPECT_EQ(Q("select count(*) from T_ADR where ID='" + kunde + "'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where ID='" + vertreter + "'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR where ID='kv9'"), "1");
  // The master outlives its copies.
  EXPECT_EQ(Q("select count(*) from T_ADR where ID='kunde'"), "1");
}

}  // namespace
}  // namespace kelmoria
