// The first tenant data written by AnlegenMandant on a real embedded tenant:
// what each table holds afterwards, and nothing of it after a failure.
#include <gtest/gtest.h>

#include "DMMainTestSupport.h"
#include "UnitBenutzerkonto.h"
#include "UnitErstanmeldung.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Gives each test its own tenant database and a data module connected to it. The tests run
// AnlegenMandant through dm_ and then read the tables through helpers that take the tenant's name,
// so what is checked is the stored rows and not values kept in the module.
class ErstanmeldungTest : public ::testing::Test {
 protected:
  void SetUp() override { Open("erstanmeldung"); }
  // The slots are reached through a function and are not part of the fixture, so they are emptied
  // here before the next test fills them again.
  void TearDown() override { db::PlatformDbSlots() = {}; }
  // May be called again inside a test to move on to a fresh tenant: tenant_, dm_ and waehrung_ are
  // all replaced together. The configuration comes first, then the tenant, then the connection to
  // it.
  void Open(const std::string& name) {
    InitConfig();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    tenant_ = NewTenant(name);
    dm_ = std::make_unique<TDMMain>();
    dm_->ConnectMandant(tenant_);
    // A currency row without ADR_ID belongs to the tenant itself and not to an address. Its ID is
    // read anew for each tenant, because Daten() hands it on.
    waehrung_ = Scalar(tenant_, "select first 1 ID from T_ADR_WAEHRUNG where ADR_ID is null and KUERZEL = 'EUR'");
  }
  // Returned by value, so a test can change its copy freely. Call it after Open, since it takes
  // the currency from waehrung_. The umlauts and the ß have to survive the way into the tables,
  // and the fields not set here are the ones expected to be null.
  TErstanmeldung Daten() const {
    TErstanmeldung d;
    d.Adressnummer = "M00001";
    d.Matchcode = "BÜRO";
    d.Anrede = "Firma";
    d.Name1 = "Büro Möbel GmbH";
    d.Name2 = "Zweigstelle";
    d.Strasse = "Domstraße 1";
    d.PLZ = "50667";
    d.Ort = "Köln";
    d.Land = "Deutschland";
    d.Telefon1 = "0221 1";
    d.EMail1 = "info@buero.example";
    d.KAnrede = "Herr";
    d.KTitel = "Dr.";
    d.KName = "Meier";
    d.KVorname = "Jörg";
    d.KEMail = "jm@buero.example";
    d.Benutzername = "jörg";
    d.Kuerzel = "JM";
    d.Passwort = "Grüße1";
    d.WaehrungID = waehrung_;
    return d;
  }
  // The text is put straight behind "from", so it may carry a where clause as well. The number
  // comes back as text, which is why the tests compare it with "1" and not 1.
  std::string Count(const std::string& from) { return Scalar(tenant_, "select count(*) from " + from); }

  // Both belong to the tenant opened last.
  std::string tenant_, waehrung_;
  std::unique_ptr<TDMMain> dm_;
};

TEST_F(ErstanmeldungTest, EveryTableHoldsTheInput) {
  ASSERT_FALSE(waehrung_.empty());
  AnlegenMandant(*dm_, Daten());

  // The ID found here ties the later queries to this address. Without it they would look for an
  // empty key, so the test stops if there is none.
  const std::string adr = Scalar(tenant_, "select ID from T_ADR where ADR_TYP = 0 and ADRESSNUMMER = 'M00001' and "
                                          "MATCHCODE = 'BÜRO' and GESPERRT = 'N'");
  ASSERT_FALSE(adr.empty());
  EXPECT_EQ(Count("T_ADR"), "1");
  // the invoice and delivery address, its place added; empty fields are null
  EXPECT_EQ(Scalar(tenant_, "select an.ANREDE || '|' || an.NAME1 || '|' || an.NAME2 || '|' || an.STRASSE || '|' || "
                            "trim(an.TELEFON1) || '|' || an.E_MAIL1 || '|' || an.RE_ANSCHRIFT || an.LI_ANSCHRIFT || '|' || "
                            "o.PLZ || ' ' || o.ORT || ' ' || o.LAND from T_ADR_ANSCHRIFTEN an join T_ADR_ORT o on "
                            "o.ID = an.LAND_PLZ_ORT where an.ADR_ID = '" + adr + "'"),
            "Firma|Büro Möbel GmbH|Zweigstelle|Domstraße 1|0221 1|info@buero.example|JJ|50667 Köln Deutschland");
  // Checked apart from the joined text above, because in SQL one null turns a whole || chain into
  // null.
  EXPECT_EQ(Count("T_ADR_ANSCHRIFTEN where TITEL is null and NAME3 is null and POSTFACH is null and TELEFON2 is null "
                  "and MOBILFUNK is null and FAX is null and E_MAIL2 is null"),
            "1");
  // the account: administrators' group, the password only as its hash
  const std::string hash = Scalar(tenant_, "select KONTO_PW from T_ADR_MITARBEITER where KONTO_NAME = 'jörg' and "
                                           "KUERZEL = 'JM' and BENUTZERGRUPPE = '-1'");
  // "$2a$" is the prefix of a bcrypt hash, so a password stored as plain text fails here already.
  EXPECT_EQ(hash.substr(0, 4), "$2a$");
  EXPECT_TRUE(BCryptCheck("Grüße1", hash));
  // Differs only in the case of its first letter, so the check must keep case.
  EXPECT_FALSE(BCryptCheck("grüße1", hash));
  // the employee at the own address with a commission of nothing on turnover
  EXPECT_EQ(Scalar(tenant_, "select k.ANREDE || '|' || k.TITEL || '|' || k.NAME1 || '|' || k.VORNAME || '|' || "
                            "k.E_MAIL || '|' || k.GESPERRT || '|' || p.PROV_ART || p.PROV_PROZ from T_ADR_KONTAKT k "
                            "join T_ADR_MITARBEITER m on m.ID = k.MITARBEITER_ID join T_ADR_ANSCHRIFTEN an on an.ID = "
                            "k.ANSCHRIFT_ID join T_ADR_PROVISION p on p.KONTAKT_ID = k.ID where k.TELEFON is null and "
                            "k.MOBILFUNK is null and an.ADR_ID = '" + adr + "'"),
            "Herr|Dr.|Meier|Jörg|jm@buero.example|N|U0.00");
  EXPECT_EQ(Count("T_ADR_PROVISION"), "1");
  // the chosen currency copied to the own address, not as its default; the tenant's own stays
  const std::string currency = "select KUERZEL || '|' || NAME || '|' || FAKTOR from T_ADR_WAEHRUNG where ";
  // Reads the same three columns from the copy and from its source, so the expected values need
  // not be written down here.
  EXPECT_EQ(Scalar(tenant_, currency + "ADR_ID = '" + adr + "'"), Scalar(tenant_, currency + "ID = '" + waehrung_ + "'"));
  // Short name and default flag in one text: "EUR" followed by "N".
  EXPECT_EQ(Scalar(tenant_, "select KUERZEL || DEFAULTW from T_ADR_WAEHRUNG where ADR_ID = '" + adr + "'"), "EURN");
  EXPECT_EQ(Count("T_ADR_WAEHRUNG where ID = '" + waehrung_ + "' and ADR_ID is null"), "1");
  EXPECT_FALSE(dm_->IBTransaction1.Active());
}

TEST_F(ErstanmeldungTest, KnownPlaceIsTakenAndAGivenReaderIsAsked) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o-de', '50667', 'Köln', 'Deutschland')"});
  AnlegenMandant(*dm_, Daten());
  EXPECT_EQ(Scalar(tenant_, "select LAND_PLZ_ORT from T_ADR_ANSCHRIFTEN"), "o-de");
  EXPECT_EQ(Count("T_ADR_ORT where PLZ = '50667'"), "1");

  // the planning part's reader decides the place of a second tenant's data
  struct TOrte : TDMImportqvoOrte {
    using TDMImportqvoOrte::TDMImportqvoOrte;
    // Answers with a fixed key and touches no table. It therefore does not matter that orte is
    // built on the first tenant's module while the data goes into the second.
    TUID GetOrtID(const std::string& p, const std::string& o, const std::string& l) override {
      asked = p + " " + o + " " + l;
      return TUID("o-de");
    }
    // Holds the last question only; each call overwrites it.
    std::string asked;
  } orte(*dm_);
  const std::string other = NewTenant("zweiter");
  // The key is the one the reader returns, but the content matches nothing in Daten(). A search by
  // postcode, town and country would miss this row, so "o-de" in the address can only come from
  // the reader.
  Exec(other, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o-de', '1', 'X', 'Y')"});
  TDMMain dm2;
  dm2.ConnectMandant(other);
  TErstanmeldung d = Daten();
  // Daten() carries the first tenant's currency ID, so it is replaced by one read from the second
  // tenant.
  d.WaehrungID = Scalar(other, "select first 1 ID from T_ADR_WAEHRUNG where ADR_ID is null");
  AnlegenMandant(dm2, d, &orte);
  EXPECT_EQ(orte.asked, "50667 Köln Deutschland");
  EXPECT_EQ(Scalar(other, "select LAND_PLZ_ORT from T_ADR_ANSCHRIFTEN"), "o-de");
  // Still just the row inserted above: with a reader given, no place is added beside it.
  EXPECT_EQ(Scalar(other, "select count(*) from T_ADR_ORT"), "1");
}

// Each case makes the writing fail at a later point than the one before, so there is more and more
// to be undone.
TEST_F(ErstanmeldungTest, AFailureAtAnyStatementWritesNothing) {
  struct Case {
    const char* why;
    std::function<void(TErstanmeldung&)> change;
    std::vector<std::string> before;  // run first, as another session
    const char* message;              // empty: any failure of the database
  } cases[] = {
      {"the first statement: a master address has the number", [](TErstanmeldung& d) { d.Adressnummer = "X1"; },
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('k1', 2, 'X1', 'K', 'N')"},
       "Adressnummer bereits vorhanden."},
      {"after the address: the login name was taken meanwhile", [](TErstanmeldung&) {},
       {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'jörg', 'AB')"},
       "Der Benutzername \"jörg\" ist bereits vergeben."},
      {"after the account: a contact name longer than its column",
       [](TErstanmeldung& d) { d.KName = std::string(51, 'x'); }, {}, ""},
      {"the last statement: the chosen currency was removed meanwhile",
       [](TErstanmeldung& d) { d.WaehrungID = "weg"; }, {}, "Feld Währung muss einen Wert haben."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A tenant of its own per case, "fall1" to "fall4", so that rows of one case cannot disturb
    // the next.
    Open("fall" + std::to_string(++n));
    if (!c.before.empty()) Exec(tenant_, c.before);
    // Counted after the preparing rows went in. In the first case T_ADR already holds 'k1', so the
    // count is "1" and must still be "1" after the failure.
    const std::string adressen = Count("T_ADR"), konten = Count("T_ADR_MITARBEITER");
    TErstanmeldung d = Daten();
    c.change(d);
    try {
      AnlegenMandant(*dm_, d);
      // Records the failure without leaving the test, so the table checks below still run.
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      // Without an expected message it is enough that something was thrown; the text is then the
      // database's own.
      if (*c.message) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
    }
    EXPECT_EQ(Count("T_ADR"), adressen);
    EXPECT_EQ(Count("T_ADR_MITARBEITER"), konten);
    for (const char* table : {"T_ADR_ANSCHRIFTEN", "T_ADR_KONTAKT", "T_ADR_PROVISION"})
      EXPECT_EQ(Count(table), "0") << table;
    EXPECT_EQ(Count("T_ADR_WAEHRUNG where ADR_ID is not null"), "0");
    // the connection is free for the next try
    d = Daten();
    // A new number and login, since the rows that caused the refusal are still there: in the
    // second case 'jörg' remains taken. Daten() has already undone the changed name or currency.
    d.Adressnummer = "M00002";
    d.Benutzername = "neu";
    AnlegenMandant(*dm_, d);
    // Exactly the contact of the second try, as the failed one left none.
    EXPECT_EQ(Count("T_ADR_KONTAKT"), "1");
  }
}

TEST_F(ErstanmeldungTest, PlaceLookUpTellsCountriesApart) {
  Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o-de', '50667', 'Köln', 'Deutschland')"});
  TDMImportqvoOrte places(*dm_);
  struct Case {
    const char *plz, *ort, *land;
    const char* expected;  // the known key, or "new" for an added place
  } cases[] = {
      {"50667", "Köln", "Deutschland", "o-de"},
      {"50667", "Köln", "Österreich", "new"},  // same postcode and town, other country
      {"50668", "Köln", "Deutschland", "new"},
  };
  // The cases share one tenant, so a place added by one is still there for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.plz) + " " + c.ort + " " + c.land);
    const std::string id = places.GetOrtID(c.plz, c.ort, c.land).str();
    ASSERT_FALSE(id.empty());
    // An added place gets a key not known beforehand, so it is only required to differ from the
    // existing one.
    if (std::string(c.expected) == "new")
      EXPECT_NE(id, "o-de");
    else
      EXPECT_EQ(id, c.expected);
    // Proves that the key leads to a stored row of the right country, whether found or just added.
    EXPECT_EQ(Scalar(tenant_, "select LAND from T_ADR_ORT where ID = '" + id + "'"), c.land);
    // asked again, the same place
    EXPECT_EQ(places.GetOrtID(c.plz, c.ort, c.land).str(), id);
  }
}

}  // namespace
