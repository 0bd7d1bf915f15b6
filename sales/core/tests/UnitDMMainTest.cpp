// Services of the main data module on a fresh tenant database.

#include <gtest/gtest.h>

#include "DMMainTestSupport.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Drives the main data module's services against a tenant created anew for each test and checks
// their answers, the rows they leave and the state of the module's own IBTransaction1. Rows go in
// through Run and come back through Get, which work outside the module, so Get sees a change of
// the module only once it is committed. Messages meant for the user collect in ui_. The logged-in
// user is not part of the module but of the global qvoConfig: tests set it before a lookup, and
// TearDown clears it together with the contact key cached there.
class DMMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    dm_ = std::make_unique<TDMMain>(&ui_);
    dm_->ConnectMandant(tenant_);
    ASSERT_TRUE(dm_->IBDatabase1.Connected());
  }
  void TearDown() override {
    dm_.reset();
    qvoConfig->AktUser = "";
    qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "";
  }
  // Statements as the owner, outside the module (another user's session).
  void Run(const std::vector<std::string>& sql) { Exec(tenant_, sql); }
  std::string Get(const std::string& sql) { return Scalar(tenant_, sql); }

  // Own company with an invoice address, and a user with a contact.
  void AddOwnCompanyAndUser() {
    // Parents come first: an1 names eigen and ort1, and k1 names an1 and ma1. KONTO_NAME 'anna' is
    // what a test puts into AktUser to be this user. The first telephone number is stored with
    // blanks around it, so CurrentUserLookups can see them trimmed.
    Run({"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('ort1', '50667', 'Köln', 'Deutschland')",
         "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('eigen', 0, 'M1', 'EIGEN', 'N')",
         "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, TELEFON1, FAX, "
         "E_MAIL1, RE_ANSCHRIFT, LI_ANSCHRIFT) values ('an1', 'eigen', 'Firma', 'Büro Möbel', 'GmbH', "
         "'Domstraße 1', 'ort1', ' 0221 123 ', '0221 124', 'info@example.org', 'J', 'J')",
         "insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')",
         "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, VORNAME, MITARBEITER_ID) values "
         "('k1', 'an1', 'Frau', 'Berg', 'Anna', 'ma1')"});
  }
  // An empty doc stores the project alone. A test with two documents must pass its own nummer for
  // one of them, since the schema refuses a document number that exists already.
  void AddProjectWithDocument(const std::string& proj, const std::string& doc, int backupStatus = 0,
                              const std::string& nummer = "AN-24-05-0001") {
    Run({"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('" + proj + "', 'P-" + proj + "', 'N')"});
    if (!doc.empty())
      Run({"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, BACKUP_STATUS, ARCHIV) values ('" + doc +
           "', '" + proj + "', -1, '" + nummer + "', " + std::to_string(backupStatus) + ", 'N')"});
  }

  // Declared before dm_, which keeps using its address: members are destroyed in reverse order, so
  // the recorder outlives the module.
  TRecordingUI ui_;
  std::string tenant_;
  std::unique_ptr<TDMMain> dm_;
};

TEST_F(DMMainTest, NewKeysAreDistinctAndCommitPendingChanges) {
  std::string a = dm_->GetNewID(), b = dm_->GetNewID();
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.empty());
  EXPECT_LE(a.size(), 30u);
  EXPECT_EQ(a.find(' '), std::string::npos);
  EXPECT_FALSE(dm_->IBTransaction1.Active());

  // pattern A commits what the caller left pending in IBTransaction1
  TDMMain::StartTransaction(&dm_->IBTransaction1);
  // The test does not commit this update itself. Get finds 'neu' below only because GetNewID
  // committed IBTransaction1 along with its own work.
  dm_->IBDatabase1.ExecuteImmediate("update T_ADR_INFO set INFOFELD1 = 'neu'", &dm_->IBTransaction1);
  dm_->GetNewID();
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  EXPECT_EQ(Get("select INFOFELD1 from T_ADR_INFO"), "neu");

  // GetUID alone neither starts nor ends
  EXPECT_THROW(dm_->GetUID(), db::EDatabaseError);
  TDMMain::StartTransaction(&dm_->IBTransaction1);
  EXPECT_FALSE(dm_->GetUID().empty());
  EXPECT_TRUE(dm_->IBTransaction1.Active());
  TDMMain::EndTransaction(&dm_->IBTransaction1, false);
  TDMMain::StartTransaction(nullptr);
  TDMMain::EndTransaction(nullptr, true);
  TDMMain::EndTransaction(&dm_->IBTransaction1, true);  // not active: nothing
}

TEST_F(DMMainTest, OwnAddressCache) {
  EXPECT_EQ(dm_->GetEigeneAdrID(true).str(), "");
  AddOwnCompanyAndUser();
  EXPECT_EQ(dm_->GetEigeneAdrID(true).str(), "eigen");  // empty cache reads again
  // The own address is the row with ADR_TYP 0, and the schema accepts just one. So eigen has to
  // give up the type before eigen2 can take it.
  Run({"update T_ADR set ADR_TYP = 2 where ID = 'eigen'",
       "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('eigen2', 0, 'M2', 'E2', 'N')"});
  EXPECT_EQ(dm_->GetEigeneAdrID(true).str(), "eigen");    // cached
  EXPECT_EQ(dm_->GetEigeneAdrID(false).str(), "eigen2");  // reads and refreshes
  EXPECT_EQ(dm_->GetEigeneAdrID(true).str(), "eigen2");
}

TEST_F(DMMainTest, CurrentUserLookups) {
  qvoConfig->AktUser = "anna";
  EXPECT_EQ(dm_->GetBenutzerKontaktID().str(), "");  // no contact yet: empty, not cached
  AddOwnCompanyAndUser();
  // The rows lead from the login to the contact by KONTO_NAME 'anna' to ma1 and from there by
  // MITARBEITER_ID to k1; the address follows from k1 by way of an1 to eigen.
  EXPECT_EQ(dm_->GetBenutzerKontaktID().str(), "k1");
  EXPECT_EQ(qvoConfig->AktKontaktIDVomAngemeldetenBenutzer.str(), "k1");
  EXPECT_EQ(dm_->GetBenutzerAdresseID().str(), "eigen");

  // runs in the given transaction and gives SQL back to IBTransaction1
  db::TTransaction other(&dm_->IBDatabase1);
  other.Start();
  EXPECT_EQ(dm_->GetBenutzerKuerzel(&other), "AB");
  EXPECT_TRUE(other.Active());
  EXPECT_EQ(dm_->SQL.Transaction(), &dm_->IBTransaction1);
  other.Commit();

  auto u = dm_->GetUserDataObject();
  EXPECT_EQ(u->Anrede, "Frau");
  EXPECT_EQ(u->Nachname, "Berg");
  EXPECT_EQ(u->Vorname, "Anna");
  // NAME1 and NAME2 are joined with one blank: 'Büro Möbel' and 'GmbH'. Postcode, town and country
  // come from T_ADR_ORT, which the address reaches through LAND_PLZ_ORT.
  EXPECT_EQ(u->Firma, "Büro Möbel GmbH");
  EXPECT_EQ(u->Strasse, "Domstraße 1");
  EXPECT_EQ(u->PLZ, "50667");
  EXPECT_EQ(u->Ort, "Köln");
  EXPECT_EQ(u->Land, "Deutschland");
  EXPECT_EQ(u->Mail, "info@example.org");
  EXPECT_EQ(u->Telefon, "0221 123");
  EXPECT_EQ(u->Fax, "0221 124");

  dm_->GrantAllRights();
  EXPECT_TRUE(qvoConfig->AktRechte.ADR_LESEN && qvoConfig->AktRechte.TXT_CONTROL && qvoConfig->AktRechte.ART_LOESCHEN);
}

TEST_F(DMMainTest, UserDataWithoutRowsIsEmpty) {
  qvoConfig->AktUser = "niemand";
  auto u = dm_->GetUserDataObject();
  // The blank that joins the two name parts stays when both are missing, so a caller cannot test
  // Firma for an empty string to see that nothing was found.
  EXPECT_EQ(u->Firma, " ");
  EXPECT_EQ(u->Nachname, "");
  EXPECT_EQ(u->Telefon, "");
}

TEST_F(DMMainTest, DocumentNumbers) {
  AddProjectWithDocument("p1", "v1", 0, "AN-1");
  AddProjectWithDocument("p2", "v2", 1, "AN-2");
  struct Case {
    const char* nummer;
    bool found;
  } cases[] = {{"AN-1", true}, {"AN-2", false}, {"", false}, {"AN-3", false}};
  // Only AN-1 counts as taken: AN-2 is stored too, but with BACKUP_STATUS 1, which the check
  // passes over. An empty number answers false.
  for (const auto& c : cases) EXPECT_EQ(dm_->IsVorgangsnummerVorhanden(c.nummer), c.found) << c.nummer;
}

TEST_F(DMMainTest, DeletingProjects) {
  AddProjectWithDocument("p1", "v1");
  AddProjectWithDocument("p2", "");
  EXPECT_FALSE(dm_->DeleteProjekt("p1"));
  ASSERT_EQ(ui_.Errors.size(), 1u);
  EXPECT_EQ(ui_.Errors[0], Msg(TMsg::ProjektHatVorgaenge));
  EXPECT_EQ(Get("select count(*) from T_PROJ where ID = 'p1'"), "1");
  EXPECT_TRUE(dm_->DeleteProjekt("p2"));
  EXPECT_EQ(Get("select count(*) from T_PROJ where ID = 'p2'"), "0");
  EXPECT_FALSE(dm_->IBTransaction1.Active());

  // a project another session holds locked: rolled back, the second message, false
  db::TAttachment other;
  other.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  AddProjectWithDocument("p3", "");
  db::TTransaction lock(&other);
  // The transaction starts after p3 was committed, so the update below surely finds the row. Left
  // uncommitted, it keeps the row held while the module tries its delete.
  lock.Start();
  other.ExecuteImmediate("update T_PROJ set TITEL = 'gesperrt' where ID = 'p3'", &lock);
  ui_.Errors.clear();
  EXPECT_FALSE(dm_->DeleteProjekt("p3"));
  ASSERT_EQ(ui_.Errors.size(), 1u);
  EXPECT_EQ(ui_.Errors[0], Msg(TMsg::FehlerProjektLoeschen));
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  lock.Rollback();
}

TEST_F(DMMainTest, DefaultRowsAreCreatedOnce) {
  TUID ort = dm_->GetDefaultOrtID();
  EXPECT_FALSE(ort.empty());
  EXPECT_EQ(dm_->GetDefaultOrtID(), ort);
  EXPECT_EQ(Get("select count(*) from T_ADR_ORT where PLZ = '00000'"), "1");
  EXPECT_EQ(Get("select ORT from T_ADR_ORT where PLZ = '00000'"), Msg(TMsg::Musterhausen));

  TUID wg = dm_->GetFOSWarengruppeID();
  EXPECT_FALSE(wg.empty());
  EXPECT_EQ(dm_->GetFOSWarengruppeID(), wg);
  EXPECT_EQ(Get("select count(*) from T_ART_WARENGRUPPE where NAME = 'FOS Artikel (automatisch)'"), "1");
  EXPECT_EQ(Get("select READONLY from T_ART_WARENGRUPPE where NAME = 'FOS Artikel (automatisch)'"), "J");

  // pattern C: a failure answers an empty key
  dm_->Disconnect();
  // Both keys were found a moment ago, so the empty answers also show that neither is kept in
  // memory and handed out without the database.
  EXPECT_EQ(dm_->GetFOSWarengruppeID().str(), "");
  EXPECT_EQ(dm_->GetDefaultOrtID().str(), "");
}

TEST_F(DMMainTest, WriteServicesRollBackOnFailure) {
  AddProjectWithDocument("p1", "v1");
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "gibt-es-nicht";  // violates the foreign key
  TDMMain::StartTransaction(&dm_->IBTransaction1);
  // A change the caller has open in IBTransaction1 when the service fails. It shares the
  // transaction, so it is lost with the service's own write.
  dm_->IBDatabase1.ExecuteImmediate("update T_ADR_INFO set INFOFELD2 = 'weg'", &dm_->IBTransaction1);
  EXPECT_THROW(dm_->SetVorgangBearbeiter("v1"), db::EDatabaseError);
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  EXPECT_EQ(Get("select INFOFELD2 from T_ADR_INFO"), "Info 2");  // pending change rolled back too

  AddOwnCompanyAndUser();
  qvoConfig->AktKontaktIDVomAngemeldetenBenutzer = "k1";
  dm_->SetVorgangBearbeiter("v1");
  EXPECT_EQ(Get("select BEARBEITER_ID from T_VORGANG where ID = 'v1'"), "k1");
  Run({"update T_VORGANG set VORTEXT = 'x', NACHTEXT = 'y' where ID = 'v1'"});
  dm_->ClearVortext("v1");
  // A cleared VORTEXT is null, which coalesce turns into '-', and the untouched NACHTEXT adds 'y'.
  // An emptied but non-null text would give 'y' alone.
  EXPECT_EQ(Get("select trim(coalesce(VORTEXT, '-')) || trim(NACHTEXT) from T_VORGANG where ID = 'v1'"), "-y");
  dm_->ClearNachtext("v1");
  EXPECT_EQ(Get("select count(*) from T_VORGANG where NACHTEXT is null"), "1");
}

TEST_F(DMMainTest, ReadServices) {
  AddOwnCompanyAndUser();
  // The copy repeats type, number and matchcode of eigen; apart from the key, PROJ_ID alone marks
  // it as a project's copy. A search by number that ignored PROJ_ID could answer either row.
  Run({"insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values "
       "('kopie', 'p9', 0, 'M1', 'EIGEN', 'N')"});
  EXPECT_EQ(dm_->GetStammAdresseIDByNummer("M1").str(), "eigen");
  EXPECT_EQ(dm_->GetStammAdresseIDByNummer("M0").str(), "");
  EXPECT_EQ(dm_->GetStammAdresseID("kopie").str(), "eigen");
  EXPECT_EQ(dm_->GetStammAdresseID("unbekannt").str(), "");

  std::string name, kuerzel;
  Currency faktor;
  dm_->GetDefaultWaehrung(name, kuerzel, faktor);
  EXPECT_EQ(name, "Euro");
  EXPECT_EQ(kuerzel, "EUR");
  EXPECT_EQ(faktor, Currency(1));

  std::string l1, l2, l3;
  dm_->ShowInfoFelder(l1, l2, l3, "ART");
  EXPECT_EQ(l1 + l2 + l3, "Info 1Info 2Info 3");
  EXPECT_THROW(dm_->ShowInfoFelder(l1, l2, l3, "ADR_INFO; drop table T_ADR"), db::EDatabaseError);

  std::string dbv, progv;
  dm_->GetVersionen(dbv, progv);
  EXPECT_EQ(dbv, Get("select DBVERSION1 from T_VERSION"));
  EXPECT_EQ(progv, Get("select PROGRAMMVERSION1 from T_VERSION"));

  // the document's currency comes from its copy of the customer address
  AddProjectWithDocument("p1", "v1");
  Run({"update T_VORGANG set KUNDEN_ID = 'kopie' where ID = 'v1'",
       "insert into T_ADR_WAEHRUNG (ADR_ID, KUERZEL, NAME, FAKTOR, DEFAULTW) values ('kopie', 'CHF', 'Franken', 1.1, "
       "'N')"});
  // Without a transaction the service must leave IBTransaction1 closed behind it, as the last line
  // checks; with t it reads inside t and leaves it open for the caller to end.
  EXPECT_EQ(dm_->GetVorgangWaehrung("v1", nullptr), "CHF");
  db::TTransaction t(&dm_->IBDatabase1);
  t.Start();
  EXPECT_EQ(dm_->GetVorgangWaehrung("v1", &t), "CHF");
  EXPECT_EQ(dm_->GetVorgangWaehrung("v0", &t), "");
  EXPECT_TRUE(t.Active());
  t.Commit();
  EXPECT_FALSE(dm_->IBTransaction1.Active());
}

TEST_F(DMMainTest, StoredProcedures) {
  AddProjectWithDocument("p1", "v1");
  Run({"update T_PROJ set ARCHIV = 'J' where ID = 'p1'", "update T_VORGANG set ARCHIV = 'J' where ID = 'v1'"});
  AddProjectWithDocument("p2", "v2", 0, "AN-2");
  EXPECT_TRUE(dm_->IstProjektArchiviert("p1"));
  EXPECT_FALSE(dm_->IstProjektArchiviert("p2"));
  EXPECT_TRUE(dm_->IstVorgangArchiviert("v1"));
  EXPECT_FALSE(dm_->IstVorgangArchiviert("v2"));

  TDMMain::StartTransaction(&dm_->IBTransaction1);
  // The second parameter picks the variant: with 'N' the procedure answers in RESULT, with 'J' it
  // raises for an archived project.
  auto sp = dm_->ExecStoredProc(&dm_->IBTransaction1, "P_IST_PROJ_ARCHIV", {std::string("p1"), std::string("N")});
  EXPECT_EQ(sp->Field("RESULT").AsString(), "J");
  // the exception variant of the check raises through to the caller
  EXPECT_THROW(dm_->ExecStoredProc(&dm_->IBTransaction1, "P_IST_PROJ_ARCHIV", {std::string("p1"), std::string("J")}),
               db::EDatabaseError);
  TDMMain::EndTransaction(&dm_->IBTransaction1, false);

  auto prices = dm_->GetKalkulationStueckliste("kein-artikel");
  // An unknown article still gives the full set of 13 entries, so the size of the result does not
  // tell whether the article exists.
  EXPECT_EQ(prices.size(), 13u);
}

}  // namespace
