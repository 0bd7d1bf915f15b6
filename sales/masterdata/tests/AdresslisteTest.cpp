// The address list's filter on a real tenant (prefixes, wildcards, an
// apostrophe, umlauts, types, scopes, blocked addresses), the prospect
// conversion with its scope and refusals, and the update of customer
// copies in active projects and documents.
#include <algorithm>
#include <set>

#include "MasterdataTestSupport.h"
#include "UnitAdresslisteFilter.h"
#include "UnitDMAdr.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The place is given as the ID of a T_ADR_ORT row such as 'o2', not as a name. The values are
// pasted into the SQL text, so an apostrophe in one of them has to arrive already doubled.
std::string Postal(const std::string& id, const std::string& adr, const std::string& name, const std::string& ort) {
  return "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
         "LI_ANSCHRIFT) values ('" + id + "', '" + adr + "', 'Firma', '" + name + "', 'Weg 1', '" + ort + "', 'J', 'J')";
}

// The last two arguments decide which level the row belongs to: both empty gives a master address,
// a project alone gives a project-level copy, project and document together give a document copy.
// Text is pasted between quotes, so O'BRIEN is passed as O''BRIEN.
std::string Adr(const std::string& id, int typ, const std::string& nr, const std::string& mc, const char* gesperrt = "N",
                const std::string& proj = "", const std::string& vorgang = "") {
  // An empty reference must become an unquoted null. A quoted empty string would be a value, and
  // the row would no longer count as a master address.
  auto q = [](const std::string& v) { return v.empty() ? std::string("null") : "'" + v + "'"; };
  return "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID, VORGANG_ID) values ('" + id +
         "', " + std::to_string(typ) + ", '" + nr + "', '" + mc + "', '" + gesperrt + "', " + q(proj) + ", " +
         q(vorgang) + ")";
}

class AdresslisteTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    // The tests also expect the rows own, lief and kunde, and the postal rows use the place o1.
    // None of them is inserted here, so the base SetUp has to run first. Within the list, places,
    // projects and documents come before the rows that refer to them.
    Exec(tenant_, {"insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '80331', 'München', 'D')",
                   Adr("int1", 3, "I-1", "O''BRIEN"), Postal("an-int1", "int1", "Müller Bau", "o2"),
                   Adr("int2", 3, "I-2", "OBERMAIER"), Postal("an-int2", "int2", "Maier", "o1"),
                   "update T_ADR set INFO1 = 'Stammkunde' where ID = 'int2'",
                   Adr("gesp", 2, "K-9", "GESPERRT AG", "J"), Postal("an-gesp", "gesp", "Gesperrt AG", "o1"),
                   "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
                   "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', 1, "
                   "'A-1', 'N')",
                   Adr("kp", 2, "K-1", "KUNDE", "N", "p1"), Postal("an-kp", "kp", "Kunde KG", "o1"),
                   Adr("kv", 2, "K-1", "KUNDE", "N", "p1", "v1"), Postal("an-kv", "kv", "Kunde KG", "o1"),
                   Adr("oeko", 3, "I-3", "öko-zentrum"), Postal("an-oeko", "oeko", "Öko Möbel", "o1"),
                   Adr("str", 3, "I-4", "STRASSENBAU"), Postal("an-str", "str", "Straßenbau Groß", "o1")});
  }
  // Each call opens a new address module, so no filter or row is left over from the call before.
  // The filter has to be set before FetchAll, which loads the rows it selects. Collecting the IDs
  // in a set makes the comparison independent of the order in which the list is sorted.
  std::set<std::string> Rows(const TAdresslisteEingaben& e) {
    TDMAdr m(*dm_);
    m.SetFilter(BuildAdresslisteFilter(e));
    m.FetchAll();
    std::set<std::string> ids;
    // First reports false for an empty result, so the body is skipped and the empty set comes
    // back, which is what the cases without a match expect.
    for (bool ok = m.Adressen.First(); ok; ok = m.Adressen.Next()) ids.insert(m.Adressen.AsString("ID"));
    return ids;
  }
};

TEST_F(AdresslisteTest, FiltersGiveTheExpectedRows) {
  auto masters = [] {
    TAdresslisteEingaben e;
    e.Scope1 = true;  // what the window sets: master addresses only
    return e;
  };
  // Set changes a fresh copy of the master inputs, so a case names only what differs from the
  // window's normal state and can't influence the next one.
  struct TCase {
    const char* Name;
    std::function<void(TAdresslisteEingaben&)> Set;
    std::set<std::string> Expected;
  };
  // Typed text is matched as an upper-cased prefix. "o_er" finds OBERMAIER because the underscore
  // stands for the B; O'BRIEN fails, as its third character is B and not E. "k-" gives only kunde:
  // K-9 is blocked, and the other K-1 rows are copies outside the scope. In the last case both
  // conditions must hold: Maier is in the place o1, while Müller Bau starts with another prefix
  // and is in München.
  const std::vector<TCase> cases = {
      {"nothing typed", [](auto&) {}, {"own", "lief", "kunde", "int1", "int2", "oeko", "str"}},
      {"matchcode prefix in lower case", [](auto& e) { e.Matchcode = "kun"; }, {"kunde"}},
      {"apostrophe", [](auto& e) { e.Matchcode = "O'"; }, {"int1"}},
      {"typed % is a wildcard", [](auto& e) { e.Matchcode = "%MAIER"; }, {"int2"}},
      {"typed _ is a wildcard", [](auto& e) { e.Matchcode = "o_er"; }, {"int2"}},
      {"a prefix, not a part", [](auto& e) { e.Matchcode = "MAIER"; }, {}},
      {"address number", [](auto& e) { e.Adressnummer = "k-"; }, {"kunde"}},
      {"info text 1", [](auto& e) { e.Info1 = "stamm"; }, {"int2"}},
      {"name", [](auto& e) { e.Name = "kunde"; }, {"kunde"}},
      {"umlaut typed in upper case", [](auto& e) { e.Name = "MÜ"; }, {"int1"}},
      {"umlaut typed in lower case", [](auto& e) { e.Name = "mü"; }, {"int1"}},
      {"umlaut typed as the name is written", [](auto& e) { e.Name = "Mü"; }, {"int1"}},
      {"ÖKO finds a matchcode in lower case", [](auto& e) { e.Matchcode = "ÖKO"; }, {"oeko"}},
      {"öko finds a name in capitals", [](auto& e) { e.Name = "öko m"; }, {"oeko"}},
      {"straße: the database keeps ß", [](auto& e) { e.Name = "straße"; }, {"str"}},
      {"STRASSE is no ß", [](auto& e) { e.Name = "STRASSE"; }, {}},
      {"ß in the middle", [](auto& e) { e.Name = "straßenbau groß"; }, {"str"}},
      {"place with umlaut in lower case", [](auto& e) { e.Ort = "mün"; }, {"int1"}},
      {"place", [](auto& e) { e.Ort = "ulm"; }, {"own", "lief", "kunde", "int2", "oeko", "str"}},
      {"place with umlaut", [](auto& e) { e.Ort = "MÜN"; }, {"int1"}},
      {"postcode", [](auto& e) { e.PLZ = "803"; }, {"int1"}},
      {"blocked shown", [](auto& e) { e.GesperrteAnzeigen = true; }, {"own", "lief", "kunde", "int1", "int2", "oeko", "str", "gesp"}},
      {"one type", [](auto& e) { e.Adresstyp = 3; }, {"int1", "int2", "oeko", "str"}},
      {"chooser with customers and prospects", [](auto& e) { e.Auswahlmodus = true; }, {"kunde", "int1", "int2", "oeko", "str"}},
      {"chooser with no type allowed",
       [](auto& e) {
         e.Auswahlmodus = true;
         // Zero means that no type restriction applies, not that no type matches: own and lief
         // come back as well, which the chooser leaves out with its default types.
         e.ErlaubteTypen = 0;
       },
       {"own", "lief", "kunde", "int1", "int2", "oeko", "str"}},
      {"chooser with a chosen type", [](auto& e) { e.Auswahlmodus = true, e.Adresstyp = 1; }, {"lief"}},
      {"project-level copies too", [](auto& e) { e.Scope2 = true; }, {"own", "lief", "kunde", "int1", "int2", "oeko", "str", "kp"}},
      {"every copy", [](auto& e) { e.Scope2 = e.Scope3 = true; },
       {"own", "lief", "kunde", "int1", "int2", "oeko", "str", "kp", "kv"}},
      {"only project-level copies",
       [](auto& e) {
         // The scopes are independent switches. With the first one off, the masters vanish, and kv
         // stays out too: it names a document besides its project and therefore needs Scope3.
         e.Scope1 = false;
         e.Scope2 = true;
       },
       {"kp"}},
      {"two fields together", [](auto& e) { e.Ort = "ulm", e.Name = "ma"; }, {"int2"}},
  };
  for (const auto& c : cases) {
    TAdresslisteEingaben e = masters();
    c.Set(e);
    EXPECT_EQ(Rows(e), c.Expected) << c.Name;
  }
}

TEST_F(AdresslisteTest, TypedTextIsBoundNeverPasted) {
  TAdresslisteEingaben e;
  // The text tries to close the condition and add one that is true for all rows. Pasted into the
  // SQL, 1=1 would show up in Conditions; bound, the whole string is a single search value that no
  // matchcode starts with.
  e.Matchcode = "x') or (1=1) or ('";
  const TAdrFilter f = BuildAdresslisteFilter(e);
  EXPECT_EQ(f.Conditions.find("1=1"), std::string::npos);
  EXPECT_EQ(Rows(e), std::set<std::string>{});
}

class InteressentTest : public AdresslisteTest {
 protected:
  void SetUp() override {
    // The base rows have to exist first, because the new copies refer to p1 and v1 from there.
    // With int1 itself, five rows then carry the number I-1.
    AdresslisteTest::SetUp();
    // copies of the prospect I-1: project level in an archived project, in
    // an archived document, in an active document of an active project and
    // in an active document of an archived project
    Exec(tenant_,
         {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('pa', 'P-2', 'J')",
          "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('va', 'p1', 1, 'A-2', "
          "'J')",
          "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('vpa', 'pa', 1, 'A-3', "
          "'N')",
          Adr("i-proj-arch", 3, "I-1", "O''BRIEN", "N", "pa"), Adr("i-vorg-arch", 3, "I-1", "O''BRIEN", "N", "p1", "va"),
          Adr("i-vorg-akt", 3, "I-1", "O''BRIEN", "N", "p1", "v1"),
          Adr("i-vorg-projarch", 3, "I-1", "O''BRIEN", "N", "pa", "vpa")});
  }
  // Joins number and type, as in "I-1/3", so that one comparison shows whether both were changed
  // or both left alone. The trim keeps blanks that pad the number out of the result.
  std::string NrTyp(const std::string& id) {
    return Q("select trim(ADRESSNUMMER) || '/' || ADR_TYP from T_ADR where ID = '" + id + "'");
  }
};

TEST_F(InteressentTest, ConversionChangesTheMasterAndTheCopiesThatAreNotArchived) {
  WandleInteressentZuKunde(*dm_, "I-1", "K-100");
  EXPECT_EQ(NrTyp("int1"), "K-100/2");
  EXPECT_EQ(NrTyp("i-proj-arch"), "K-100/2") << "a copy at the level of an archived project is converted";
  EXPECT_EQ(NrTyp("i-vorg-akt"), "K-100/2");
  EXPECT_EQ(NrTyp("i-vorg-arch"), "I-1/3") << "archived document";
  EXPECT_EQ(NrTyp("i-vorg-projarch"), "I-1/3") << "document of an archived project";
  // Another prospect with a different number: the conversion selects by address number and not by
  // type alone.
  EXPECT_EQ(NrTyp("int2"), "I-2/3");
  // The conversion has to end the service transaction itself, or the next operation that starts it
  // would find it busy.
  EXPECT_FALSE(dm_->IBTransaction1.Active());
}

TEST_F(InteressentTest, AnEmptyNumberOrOneInUseIsRefused) {
  struct TCase {
    const char* Number;
    std::string Message;
  };
  // Blanks alone count as empty. K-1 is taken by kunde and its copies, I-2 by int2.
  const TCase cases[] = {{"", "Bitte geben Sie eine Kundennummer ein."},
                         {"   ", "Bitte geben Sie eine Kundennummer ein."},
                         {"K-1", "Die Adressnummer K-1 ist bereits vergeben."},
                         {"I-2", "Die Adressnummer I-2 ist bereits vergeben."}};
  for (const auto& c : cases) {
    // Declared inside the loop so that it starts empty for each case. A call that is accepted
    // without an error leaves it empty and fails the comparison below.
    std::string message;
    try {
      WandleInteressentZuKunde(*dm_, "I-1", c.Number);
    } catch (const std::exception& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message) << c.Number;
    EXPECT_EQ(NrTyp("int1"), "I-1/3") << c.Number;
    // int1 and its four copies. A lower count would mean that a refused conversion had already
    // renumbered some of the copies.
    EXPECT_EQ(Q("select count(*) from T_ADR where ADRESSNUMMER = 'I-1'"), "5") << c.Number;
  }
  // its own number is no duplicate: the prospect only becomes a customer
  WandleInteressentZuKunde(*dm_, "I-1", "I-1");
  EXPECT_EQ(NrTyp("int1"), "I-1/2");
}

// Every copy starts with the matchcode ALT while the master kunde has KUNDE, so the matchcode
// alone tells a fresh copy from an old one. Projects and documents each point to their own copy
// through KUNDEN_ID. Active are p1, v1 and v2; archived are pa and va.
class AktiveVorgaengeTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    Exec(tenant_,
         {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV, KUNDEN_ID) values ('p1', 'P-1', 'N', 'kp')",
          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV, KUNDEN_ID) values ('pa', 'P-2', 'J', 'kpa')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v1', 'p1', "
          "'kv1', 1, 'A-1', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v2', 'p1', "
          "'kv2', 1, 'A-2', 'N')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('va', 'p1', "
          "'kva', 1, 'A-3', 'J')",
          Adr("kp", 2, "K-1", "ALT", "N", "p1"), Adr("kpa", 2, "K-1", "ALT", "N", "pa"),
          Adr("kv1", 2, "K-1", "ALT", "N", "p1", "v1"), Adr("kv2", 2, "K-1", "ALT", "N", "p1", "v2"),
          Adr("kva", 2, "K-1", "ALT", "N", "p1", "va")});
  }
};

TEST_F(AktiveVorgaengeTest, ActiveProjectsAndDocumentsGetFreshCopies) {
  // The result counts the replaced copies: one for the project p1 and one each for the documents
  // v1 and v2.
  EXPECT_EQ(dm_->UpdateAdresseInAktivenVorgaengen("kunde", "K-1"), 3);
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  EXPECT_EQ(Q("select count(*) from T_ADR where ID in ('kp', 'kv1', 'kv2')"), "0") << "old copies deleted";
  // The join runs through KUNDEN_ID, so it proves two things at once: the link was moved away from
  // the deleted row, and it leads to an existing row with the master's data.
  for (const char* sql : {"select a.MATCHCODE from T_PROJ p join T_ADR a on a.ID = p.KUNDEN_ID where p.ID = 'p1'",
                          "select a.MATCHCODE from T_VORGANG v join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = 'v1'",
                          "select a.MATCHCODE from T_VORGANG v join T_ADR a on a.ID = v.KUNDEN_ID where v.ID = 'v2'"})
    EXPECT_EQ(Q(sql), "KUNDE") << sql;
  EXPECT_EQ(Q("select KUNDEN_ID from T_PROJ where ID = 'pa'"), "kpa") << "archived project keeps its copy";
  EXPECT_EQ(Q("select KUNDEN_ID from T_VORGANG where ID = 'va'"), "kva") << "archived document keeps its copy";
  EXPECT_EQ(Q("select MATCHCODE from T_ADR where ID = 'kva'"), "ALT");
}

TEST_F(AktiveVorgaengeTest, RefusedWhileTheServiceTransactionIsBusyAndOutsideSalesMode) {
  dm_->IBTransaction1.Start();
  std::string message;
  try {
    dm_->UpdateAdresseInAktivenVorgaengen("kunde", "K-1");
  } catch (const std::exception& e) {
    message = e.what();
  }
  EXPECT_EQ(message, "Transaction is active");
  // The transaction has to be ended here, otherwise the calls below would run into the same
  // refusal instead of showing their own result.
  dm_->IBTransaction1.Rollback();
  EXPECT_EQ(Q("select KUNDEN_ID from T_PROJ where ID = 'p1'"), "kp");

  EXPECT_EQ(dm_->UpdateAdresseInAktivenVorgaengen("", "K-1"), 0);
  EXPECT_EQ(dm_->UpdateAdresseInAktivenVorgaengen("kunde", ""), 0);
  // Set last, because in this mode the method returns 0 whatever the arguments are, which would
  // hide the reason for the two zeros above.
  qvoConfig->ForceSalesLight = true;
  EXPECT_EQ(dm_->UpdateAdresseInAktivenVorgaengen("kunde", "K-1"), 0);
  EXPECT_EQ(Q("select KUNDEN_ID from T_PROJ where ID = 'p1'"), "kp");
}

TEST_F(AktiveVorgaengeTest, AFailureLeavesNothingBehind) {
  // another user holds the second document: its replacement fails after the project's went through
  db::TAttachment other;
  // A connection of its own is needed: the row must be held by a different transaction than the
  // one that updates the copies.
  other.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
  db::TTransaction holds(&other);
  holds.Start();
  // The uncommitted update keeps the row v2 locked until the rollback, so pointing its KUNDEN_ID
  // to a new copy fails. The written text itself doesn't matter.
  other.ExecuteImmediate("update T_VORGANG set TITEL = 'in Arbeit' where ID = 'v2'", &holds);
  EXPECT_THROW(dm_->UpdateAdresseInAktivenVorgaengen("kunde", "K-1"), std::exception);
  holds.Rollback();
  EXPECT_FALSE(dm_->IBTransaction1.Active());
  EXPECT_EQ(Q("select KUNDEN_ID from T_PROJ where ID = 'p1'"), "kp");
  // The master kunde and the five old copies. More rows would be fresh copies left behind, fewer
  // would be old copies already deleted.
  EXPECT_EQ(Q("select count(*) from T_ADR where ADRESSNUMMER = 'K-1'"), "6");
}

}  // namespace
