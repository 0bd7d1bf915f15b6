// Contacts and employee accounts against a real tenant: the load
// restriction, the client-side filter, the write order, the password
// re-hash only on change, account writes only for the own address and not
// in planning-only mode, and saving with an inactive transaction.
#include "MasterdataTestSupport.h"
#include "UnitDMKontakt.h"
#include "UnitBenutzerkonto.h"

#include <algorithm>

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Four contacts of one customer, each there for one rule: k1 is a plain one, k2 sits on the second
// postal row, k3 is locked and k4 belongs to project p1.
class KontaktTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_,
         {"insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k1', 'an-kunde', 'Herr', "
          "'Eins', 'N')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k2', 'an-kunde2', 'Frau', "
          "'Zwei', 'N')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k3', 'an-kunde', 'Frau', "
          "'Gesperrt', 'J')",
          "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT, PROJ_ID) values ('k4', 'an-kunde', "
          "'Herr', 'Kopie', 'N', 'p1')"});
  }
  // A new employee of the own address through the dialog (answered here).
  void NewEmployee(TDMKontakt& k, const std::string& login, const std::string& pw) {
    // The lambda holds references to this method's arguments while the slot is global. The slot
    // must therefore be cleared before the method returns, or a later dialog would reach into
    // arguments that are gone.
    SalesMasterdataSlots().KontaktDialog = [&](TDMKontakt& m, bool account, bool commission, const std::string&) {
      // For the own address the dialog has to be opened with both the account and the commission
      // part enabled.
      EXPECT_TRUE(account && commission);
      m.CDSKontakte.SetValue("ANREDE", std::string("Herr"));
      m.CDSKontakte.SetValue("NAME1", std::string("Neu"));
      m.CDSKontakte.SetValue("KONTO_NAME", login);
      m.CDSKontakte.SetValue("KONTO_PW", pw);
      m.CDSKontakte.SetValue("KUERZEL", std::string("NE"));
      return true;
    };
    k.NewKontakt();
    SalesMasterdataSlots().KontaktDialog = nullptr;
  }
  // The visible keys in key order (the query has no order of its own).
  std::string Ids(TDMKontakt& k) {
    std::vector<std::string> ids;
    // Goes over the filtered view, so hidden contacts are missing from the result. Each key is
    // followed by a blank, which is why the expected strings end with one.
    for (std::size_t i = 0; i < k.CDSKontakte.RecordCount(); ++i) ids.push_back(k.CDSKontakte.RowAt(i).AsString("ID"));
    std::sort(ids.begin(), ids.end());
    std::string s;
    for (const auto& id : ids) s += id + " ";
    return s;
  }
};

TEST_F(KontaktTest, LoadsMasterContactsOfAllPostalRowsAndFiltersClientSide) {
  TDMKontakt k(*dm_);
  k.Adresstyp = adKunde;
  k.OpenKontakte("", "kunde", "", "");
  EXPECT_EQ(Ids(k), "k1 k2 ");  // the project's copy is not loaded, the locked one is hidden
  // No new load follows: the locked contact was fetched with the others and was only hidden.
  k.SetGesperrteKontakteAnzeigen(true);
  EXPECT_EQ(Ids(k), "k1 k2 k3 ");
  k.SetAnschriftID("an-kunde");
  EXPECT_EQ(Ids(k), "k1 k3 ");
  // Loading for a project replaces the master contacts with the project's own. The two settings
  // from above still apply, and k4 passes them because it is unlocked and sits on 'an-kunde'.
  k.OpenKontakte("", "kunde", "p1", "");
  EXPECT_EQ(Ids(k), "k4 ");
  k.OpenRecord("k2");
  // The filter was last set to 'an-kunde', but k2 belongs to 'an-kunde2', so it is cleared before
  // looking.
  k.SetAnschriftID("");
  EXPECT_EQ(Ids(k), "k2 ");
}

TEST_F(KontaktTest, AnEmployeeIsWrittenAccountFirstAndLogsInOnlyWithTheNewPassword) {
  qvoConfig->AktUser = "chef";
  {
    TDMKontakt k(*dm_);
    k.Adresstyp = adMandant;
    k.OpenKontakte("", "own", "", "");
    // Sets the postal row that a new contact is attached to, besides filtering the list.
    k.SetAnschriftID("an-own");
    NewEmployee(k, "anna", "Geheim1");
    k.Save(true);
    EXPECT_EQ(k.GetKontoPW().substr(0, 4), "$2a$");  // the table holds the hash, not the password
  }
  const std::string hash1 = Q("select m.KONTO_PW from T_ADR_MITARBEITER m where m.KONTO_NAME = 'anna'");
  EXPECT_EQ(hash1.size(), 60u);
  // A bcrypt hash contains a random salt, so the stored text cannot be predicted. It can only be
  // checked against the password.
  EXPECT_TRUE(BCryptCheck("Geheim1", hash1));
  // The dialog sets none of these four values, so "-1U0N" is made of defaults: group -1,
  // commission kind U with 0 percent, and not locked. The joins also prove that contact, account
  // and commission refer to each other.
  EXPECT_EQ(Q("select m.BENUTZERGRUPPE || p.PROV_ART || cast(p.PROV_PROZ as integer) || k.GESPERRT from "
              "T_ADR_KONTAKT k join T_ADR_MITARBEITER m on m.ID = k.MITARBEITER_ID join T_ADR_PROVISION p on "
              "p.KONTAKT_ID = k.ID where m.KONTO_NAME = 'anna'"),
            "-1U0N");

  // An edit that leaves the password alone keeps the hash byte for byte.
  TDMKontakt k(*dm_);
  k.Adresstyp = adMandant;
  k.OpenKontakte("", "own", "", "");
  ASSERT_EQ(k.CDSKontakte.RecordCount(), 1u);
  std::string confirmation;
  // The fourth argument is what the dialog would show as the password confirmation. It has to be
  // the stored hash, equal to KONTO_PW, so that an untouched dialog does not look like a changed
  // password.
  SalesMasterdataSlots().KontaktDialog = [&](TDMKontakt& m, bool, bool, const std::string& pw) {
    confirmation = pw;
    m.CDSKontakte.SetValue("TELEFON", std::string("0731 123"));
    return true;
  };
  k.EditKontakt();
  EXPECT_EQ(confirmation, hash1);
  k.Save(true);
  // Hashing the same password again would give a different text because of the new salt, so
  // equality proves that the save left the column alone.
  EXPECT_EQ(Q("select KONTO_PW from T_ADR_MITARBEITER where KONTO_NAME = 'anna'"), hash1);

  SalesMasterdataSlots().KontaktDialog = [&](TDMKontakt& m, bool, bool, const std::string&) {
    // The dialog puts plain text into the field that held the hash. This difference is what makes
    // Save hash again.
    m.CDSKontakte.SetValue("KONTO_PW", std::string("Neu-2"));
    return true;
  };
  k.EditKontakt();
  SalesMasterdataSlots().KontaktDialog = nullptr;
  k.Save(true);
  const std::string hash2 = Q("select KONTO_PW from T_ADR_MITARBEITER where KONTO_NAME = 'anna'");
  EXPECT_NE(hash2, hash1);
  EXPECT_TRUE(BCryptCheck("Neu-2", hash2));
  EXPECT_FALSE(BCryptCheck("Geheim1", hash2));
}

TEST_F(KontaktTest, ALoginNameOfAnotherAccountIsRefused) {
  qvoConfig->AktUser = "chef";
  {
    TDMKontakt k(*dm_);
    k.Adresstyp = adMandant;
    k.OpenKontakte("", "own", "", "");
    k.SetAnschriftID("an-own");
    NewEmployee(k, "anna", "Geheim1");
    k.Save(true);
  }
  TDMKontakt k(*dm_);
  k.Adresstyp = adMandant;
  k.OpenKontakte("", "own", "", "");
  k.SetAnschriftID("an-own");
  // Only the login name collides, the password is a different one. Entering it raises no error;
  // the duplicate is reported by Save, which is why this call stands outside the try block.
  NewEmployee(k, "anna", "Anders2");
  try {
    k.Save(true);
    FAIL() << "a second account named anna was stored";
  } catch (const EKontoNameVergeben& e) {
    EXPECT_STREQ(e.what(), "Der Benutzername \"anna\" ist bereits vergeben.");
  }
  EXPECT_EQ(Q("select count(*) from T_ADR_MITARBEITER where KONTO_NAME = 'anna'"), "1");
  EXPECT_TRUE(k.IsModified()) << "the user's input stays for another try";
}

TEST_F(KontaktTest, AccountFieldsAreWrittenOnlyForTheOwnAddressInSalesMode) {
  struct TCase {
    TAdresstyp typ;
    bool planung;
    const char* anschrift;
  };
  for (const TCase& c : {TCase{adKunde, false, "an-kunde"}, TCase{adLieferant, false, "an-lief"},
                         TCase{adMandant, true, "an-own"}}) {
    qvoConfig->ForceSalesLight = c.planung;
    TDMKontakt k(*dm_);
    k.Adresstyp = c.typ;
    k.OpenKontakte("", "", "", "");
    k.SetAnschriftID(c.anschrift);
    // The dialog fills the account and commission fields in every case although they are not
    // allowed here. It is therefore the save that has to keep them out of the tables.
    SalesMasterdataSlots().KontaktDialog = [](TDMKontakt& m, bool, bool, const std::string&) {
      m.CDSKontakte.SetValue("ANREDE", std::string("Herr"));
      m.CDSKontakte.SetValue("NAME1", std::string("Ohne Konto"));
      m.CDSKontakte.SetValue("KONTO_NAME", std::string("nie"));
      m.CDSKontakte.SetValue("KONTO_PW", std::string("x"));
      m.CDSKontakte.SetValue("PROV_ART", std::string("R"));
      return true;
    };
    k.NewKontakt();
    SalesMasterdataSlots().KontaktDialog = nullptr;
    k.Save(true);
    // The customer's postal row already had k1, k3 and k4, so the new contact makes 4. The other
    // two had none. The contact itself is thus stored in each case, only without an account.
    EXPECT_EQ(Q(std::string("select count(*) from T_ADR_KONTAKT where ANSCHRIFT_ID = '") + c.anschrift + "'"),
              c.typ == adKunde ? "4" : "1");
  }
  EXPECT_EQ(Q("select count(*) from T_ADR_MITARBEITER"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR_PROVISION"), "0");
}

TEST_F(KontaktTest, DeleteDiscardAndTheInactiveTransaction) {
  {
    TDMKontakt k(*dm_);
    k.Adresstyp = adKunde;
    k.OpenKontakte("", "kunde", "", "");
    // The query has no fixed order, and DeleteKontakt takes the current row, so the contact is
    // located first.
    ASSERT_TRUE(k.CDSKontakte.Locate("ID", std::string("k1")));
    k.DeleteKontakt();
    k.Save(false);  // the discard brings it back and forgets the deletion
    EXPECT_EQ(Ids(k), "k1 k2 ");
    k.CDSKontakte.First();
    k.CDSKontakte.Edit();
    k.CDSKontakte.SetValue("VORNAME", std::string("Änne \"%_'"));
    k.CDSKontakte.Post();
    k.Save(true);
  }
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where ID = 'k1'"), "1");
  EXPECT_EQ(Q("select VORNAME from T_ADR_KONTAKT where ID = 'k1'"), "Änne \"%_'");

  // On the owner's transaction, ended before the save: an error, and nothing is dropped.
  db::TTransaction owner(&dm_->IBDatabase1);
  owner.Start();
  TDMKontakt k(*dm_);
  k.SetTransaction(&owner);
  k.Adresstyp = adKunde;
  k.OpenKontakte("", "kunde", "", "");
  ASSERT_TRUE(k.CDSKontakte.Locate("ID", std::string("k2")));
  k.DeleteKontakt();
  // The rollback ends the transaction but not the deletion, which the module holds as a pending
  // change. After the owner starts again, the same Save removes k2.
  owner.Rollback();
  try {
    k.Save(true);
    FAIL() << "saved with an inactive transaction";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Transaktion"), std::string::npos);
  }
  EXPECT_TRUE(k.IsModified());
  owner.Start();
  k.Save(true);
  owner.Commit();
  EXPECT_EQ(Q("select count(*) from T_ADR_KONTAKT where ID = 'k2'"), "0");
}

TEST_F(KontaktTest, IsBearbeiterFindsProjectEditors) {
  // The project carries J in ARCHIV on purpose: an archived project still makes its editor count
  // as one.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, BEARBEITER_ID, ARCHIV) values ('p9', 'P-9', 'k1', 'J')"});
  TDMKontakt k(*dm_);
  k.Adresstyp = adKunde;
  k.OpenKontakte("", "kunde", "", "");
  ASSERT_TRUE(k.CDSKontakte.Locate("ID", std::string("k1")));
  EXPECT_TRUE(k.IsBearbeiter());
  ASSERT_TRUE(k.CDSKontakte.Locate("ID", std::string("k2")));
  EXPECT_FALSE(k.IsBearbeiter());
}

}  // namespace
