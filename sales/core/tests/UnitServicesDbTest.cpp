// Record locks, number draws and the settings table against two real
// connections to one embedded tenant database.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QLocale>

#include "DMMainTestSupport.h"
#include "UnitChoiceModel.h"
#include "UnitCustomDataModul.h"
#include "UnitDMKopien.h"
#include "UnitDMLookups.h"
#include "UnitNummernmaske.h"
#include "UnitSettings.h"
#include "UnitUniqueKeys.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Checks what two users of one tenant do to each other, such as record locks, numbers drawn at the
// same time and refused duplicates, and with them the lookups, settings and journals of the same
// modules. Each test gets a new tenant with two connected modules, a_ and b_, while Exec and
// Scalar work beside them and so see only committed rows. Lock dialogs are answered by TAnswers,
// which records the questions and replies with preset booleans. The current user is the global
// qvoConfig->AktUser and not part of a module, so a test must switch it before it acts as the
// other user.
struct TAnswers : TLockDialogs {
  bool yes1 = false, yes2 = false;
  std::vector<std::string> asked, infos;
  // The comma operator records the question and then returns the preset answer. Confirm and
  // WarnYesNo share one list, so asked shows the order in which the two questions came.
  bool Confirm(const std::string& t) override { return asked.push_back(t), yes1; }
  bool WarnYesNo(const std::string& t) override { return asked.push_back(t), yes2; }
  void Information(const std::string& t) override { infos.push_back(t); }
};

// The smallest module: the base's own services are under test.
struct TModul : TCustomDataModul {
  using TCustomDataModul::TCustomDataModul;
  void OpenQuery(const std::string&, const std::string&) override {}
  TUID CopyRecord(const std::string&, const std::string&) override { return {}; }
  void OpenRecord(const std::string&) override {}
  void Save(bool) override {}
  bool IsModified() override { return false; }
  TUID GetRecordID() override { return {}; }
};

class ServicesDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    RegisterUniqueKeyMessages();  // the schema's messages for refused duplicates, as the program's wiring
    tenant_ = NewTenant();
    a_ = std::make_unique<TDMMain>();
    b_ = std::make_unique<TDMMain>();
    a_->ConnectMandant(tenant_);
    b_->ConnectMandant(tenant_);
    // anna has a short name for the number masks; bert, the second user in the lock tests, has no
    // row here. The customer a1 is the record the tests lock.
    Exec(tenant_, {"insert into T_ADR_MITARBEITER (ID, KONTO_NAME, KUERZEL) values ('ma1', 'anna', 'AB')",
                   "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a1', 2, 'K-1', 'M', 'N')"});
  }
  void TearDown() override {
    a_.reset();
    b_.reset();
    qvoConfig->AktUser = "";
    db::PlatformDbSlots() = {};
  }
  std::string tenant_;
  std::unique_ptr<TDMMain> a_, b_;
};

TEST_F(ServicesDbTest, LockIsRefusedToTheOtherUserWithTheHoldersName) {
  TAnswers answers;
  TModul ma(*a_), mb(*b_, &answers);
  qvoConfig->AktUser = "anna";
  // The name written into the lock is the current AktUser, not something the module remembers, so
  // switching the global below is enough to make mb act for bert.
  ma.SetBearbeiter("a1", "T_ADR");
  EXPECT_TRUE(ma.IBT.Active());  // committed retaining, still open

  qvoConfig->AktUser = "bert";
  std::string name;
  EXPECT_TRUE(mb.GetBearbeiter("a1", "T_ADR", name));
  EXPECT_EQ(name, "anna");
  try {
    mb.SetBearbeiter("a1", "T_ADR");
    FAIL() << "lock taken twice";
  } catch (const ERecordLocked& e) {
    EXPECT_EQ(e.Holder, "anna");
    EXPECT_NE(std::string(e.what()).find("\"anna\""), std::string::npos);
  }

  // The editor check asks twice; No on the second question keeps the lock.
  answers.yes1 = true;
  EXPECT_FALSE(mb.CheckBearbeiter("a1", "T_ADR"));
  ASSERT_EQ(answers.asked.size(), 2u);
  EXPECT_NE(answers.asked[0].find("Bearbeiter:\"anna\""), std::string::npos);
  EXPECT_TRUE(mb.GetBearbeiter("a1", "T_ADR", name));
  // Yes, Yes releases it for everyone at once.
  answers.yes2 = true;
  // The answer is false although the lock is gone: true means the record was found free. A caller
  // has to check again after the release, as the last line does.
  EXPECT_FALSE(mb.CheckBearbeiter("a1", "T_ADR"));
  EXPECT_EQ(answers.infos, std::vector<std::string>{"Datensatz erfolgreich entsperrt!"});
  EXPECT_FALSE(ma.GetBearbeiter("a1", "T_ADR", name));
  EXPECT_TRUE(mb.CheckBearbeiter("a1", "T_ADR"));
}

TEST_F(ServicesDbTest, RowWrittenByAnotherConnectionFailsAtOnce) {
  // A's uncommitted update holds the row: B's lock attempt must not wait.
  db::TTransaction ta(&a_->IBDatabase1, {db::TIsolation::ReadCommitted, false});
  ta.Start();
  a_->IBDatabase1.ExecuteImmediate("update T_ADR set MATCHCODE='X' where ID='a1'", &ta);
  TModul mb(*b_);
  qvoConfig->AktUser = "bert";
  // The BEARBEITER column names nobody here. The refusal comes from the row itself, which ta has
  // changed and not committed, and reaches the caller as the same ERecordLocked.
  EXPECT_THROW(mb.SetBearbeiter("a1", "T_ADR"), ERecordLocked);
  ta.Rollback();
  EXPECT_NO_THROW(mb.SetBearbeiter("a1", "T_ADR"));
}

TEST_F(ServicesDbTest, LockReadEdgeCases) {
  TModul m(*a_);
  std::string name = "x";
  // A record that does not exist counts as free, and the name passed in is overwritten: 'x'
  // becomes empty.
  EXPECT_FALSE(m.GetBearbeiter("missing", "T_ADR", name));
  EXPECT_EQ(name, "");
  // An empty text is not null and still counts as a lock, with a holder without a name. Callers
  // must go by the returned bool and not by the name.
  Exec(tenant_, {"update T_ADR set BEARBEITER='' where ID='a1'"});
  EXPECT_TRUE(m.GetBearbeiter("a1", "T_ADR", name));
  EXPECT_EQ(name, "");
  // A holder whose account is gone is released like any other.
  Exec(tenant_, {"update T_ADR set BEARBEITER='geloescht' where ID='a1'"});
  TAnswers yes;
  yes.yes1 = yes.yes2 = true;
  TModul m2(*a_, &yes);
  EXPECT_FALSE(m2.CheckBearbeiter("a1", "T_ADR"));
  EXPECT_FALSE(m2.GetBearbeiter("a1", "T_ADR", name));
  // A table name cannot be bound as a parameter and becomes part of the statement, so only a plain
  // name is accepted.
  EXPECT_THROW(m.GetBearbeiter("a1", "T_ADR where 1=1 --", name), std::invalid_argument);
}

// EndEdit posts or cancels a dataset being edited and leaves one in browse
// state, or none, alone; SetDatabase moves the module to another database.
TEST_F(ServicesDbTest, EndEditAndSetDatabase) {
  enum class TZustand { Browse, Edit, Insert };
  // EndEdit is a template that needs State, Post and Cancel from its dataset, so a struct that
  // writes down the calls is enough to test it.
  struct TDaten {
    TZustand zustand;
    std::string gerufen;
    TZustand State() const { return zustand; }
    void Post() { gerufen += "post "; }
    void Cancel() { gerufen += "cancel "; }
  };
  // The flag chooses between Post and Cancel while editing or inserting. In Browse state neither
  // is called, even with post set, because there is nothing to end.
  struct {
    TZustand zustand;
    bool post;
    const char* erwartet;
  } faelle[] = {{TZustand::Edit, true, "post "}, {TZustand::Insert, false, "cancel "}, {TZustand::Browse, true, ""}};
  for (const auto& f : faelle) {
    TDaten d{f.zustand, {}};
    TCustomDataModul::EndEdit(&d, f.post);
    EXPECT_EQ(d.gerufen, f.erwartet);
  }
  // A bare nullptr has no pointee type for the template to deduce, hence the cast.
  TCustomDataModul::EndEdit(static_cast<TDaten*>(nullptr), true);

  TModul m(*a_);
  // The transaction is open when SetDatabase comes, so the move has to end the old work before
  // both transactions can point to the other database.
  m.StartTransaction(&m.IBT);
  m.SetDatabase(&b_->IBDatabase1);
  EXPECT_FALSE(m.IBT.Active()) << "the old database's work is rolled back";
  EXPECT_EQ(m.IBT.Database(), &b_->IBDatabase1);
  EXPECT_EQ(m.IBTEinzel.Database(), &b_->IBDatabase1);
  m.StartTransaction(m.Transaction());
  db::TStatement* st = m.OpenSQL("select ADRESSNUMMER from T_ADR where ID = ?", {db::TValue(std::string("a1"))});
  ASSERT_TRUE(st);
  EXPECT_EQ(st->Field(0).AsString(), "K-1");
  m.CloseSQL(st);
}

TEST_F(ServicesDbTest, ExecAndOpenSql) {
  TModul m(*a_);
  m.StartTransaction(m.Transaction());
  m.ExecSQL("update T_ADR set MATCHCODE=? where ID=?", {std::string("NEU"), std::string("a1")});
  auto* s = m.OpenSQL("select MATCHCODE from T_ADR where ID=?", {std::string("a1")});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Field(0).AsString(), "NEU");
  m.CloseSQL(s);
  // The two calls report failure differently: OpenSQL answers a null pointer, which the caller
  // must check, while ExecSQL throws.
  EXPECT_EQ(m.OpenSQL("select NOPE from T_ADR", {}), nullptr);
  EXPECT_THROW(m.ExecSQL("update NOPE set X=1", {}), db::EDatabaseError);
  // Switching to a caller's transaction rolls the pending change back.
  db::TTransaction caller(&a_->IBDatabase1);
  m.SetTransaction(&caller);
  EXPECT_EQ(Scalar(tenant_, "select MATCHCODE from T_ADR where ID='a1'"), "M");
  m.SetTransaction(&caller);  // same one: nothing happens
  EXPECT_EQ(m.Transaction(), &caller);
  EXPECT_THROW(m.OpenAll(), std::logic_error);
}

TEST_F(ServicesDbTest, NumberDrawsFollowTheHighestStoredNumber) {
  // In a mask |X is a counting place and K- stands as it is, so K-|X|X|X needs three places after
  // the dash. Type 1 gets no mask at all, the case that must answer an empty number.
  Exec(tenant_, {"update T_ADR_NR_MASKE set ADR_NR_MASKE='K-|X|X|X' where ADR_TYP=2",
                 "delete from T_ADR_NR_MASKE where ADR_TYP=1", "delete from T_BL_NR_MASKE",
                 "insert into T_BL_NR_MASKE (ID, BL_NR_MASKE) values ('b1', 'B|K|K-|X|X')"});
  qvoConfig->AktUser = "anna";
  EXPECT_EQ(GetNextAdressnummer(*a_, adKunde), "K-001");  // "K-1" does not fit the pattern
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('a2', 2, 'K-041', 'M', 'N')"});
  // The count goes on from the highest fitting number and leaves gaps alone: K-041 gives K-042,
  // although K-001 to K-040 are free.
  EXPECT_EQ(GetNextAdressnummer(*a_, adKunde), "K-042");
  EXPECT_EQ(GetNextAdressnummer(*a_, adLieferant), "");  // no mask
  EXPECT_FALSE(a_->IBTransaction1.Active());
  // B stands as it is, |K|K gives anna's short name AB, and the first number in two places is 01:
  // BAB-01.
  EXPECT_EQ(GetNextBestellnummer(*a_), "BAB-01");

  db::TTransaction t(&a_->IBDatabase1);
  // The draw inside a caller's transaction does not start it. Called before Start it throws;
  // afterwards it leaves t open, so number and document can be committed together.
  EXPECT_THROW(GetNextVorgangsnummerInTransaction(*a_, -6, &t), db::EDatabaseError);
  t.Start();
  EXPECT_EQ(GetNextVorgangsnummerInTransaction(*a_, -6, &t).substr(0, 3), "GU-");
  EXPECT_TRUE(t.Active());
}

TEST_F(ServicesDbTest, ConcurrentDrawsNeverStoreADuplicate) {
  Exec(tenant_, {"update T_ADR_NR_MASKE set ADR_NR_MASKE='K-|X|X|X' where ADR_TYP=2"});
  qvoConfig->AktUser = "anna";
  // Both users draw before either stores: the same number.
  std::string na = GetNextAdressnummer(*a_, adKunde), nb = GetNextAdressnummer(*b_, adKunde);
  // Drawing reserves nothing, so two users who draw before either stores both hold K-001. The
  // clash shows only when the second one stores.
  EXPECT_EQ(na, nb);
  // Gives a function that stores one customer under a given number in a transaction of its own. id
  // is captured by value because the parameter is gone when the inner function runs; dm is
  // captured by reference and must outlive it.
  auto store = [&](TDMMain& dm, const std::string& id) {
    return [&dm, id](const std::string& n) {
      db::TTransaction t(&dm.IBDatabase1);
      t.Start();
      db::TStatement s(&t, "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values (:ID, 2, :N, 'M', 'N')");
      s.Param("ID").SetString(id);
      s.Param("N").SetString(n);
      s.Execute();
      t.Commit();
    };
  };
  store(*a_, "x1")(na);
  bool first = true;
  // The first call hands over the stale nb, K-001, whose store is refused; the second draws afresh
  // and gets K-002. first must be changed inside the lambda, or the stale number would be offered
  // again.
  auto number = StoreWithDrawnNumber([&] { return first ? (first = false, nb) : GetNextAdressnummer(*b_, adKunde); },
                                     store(*b_, "x2"));
  EXPECT_EQ(number, "K-002");
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_ADR where ADRESSNUMMER='K-001'"), "1");
}

TEST_F(ServicesDbTest, SettingsRoundTripAndTooLongValues) {
  TDMMainSettings sa(*a_);
  auto& list = sa.GetSettings();
  list.SetBool("TAPI_ENABLED", true);
  list.SetValue("TAPI_TK_PRAEFIX", "9");
  list.Save();
  list.SetValue("TAPI_TK_PRAEFIX", "8");
  list.Save();  // updates, no second row
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_SETTINGS where NAME='TAPI_TK_PRAEFIX'"), "1");

  TDMMainSettings sb(*b_);
  EXPECT_TRUE(sb.GetSettings().GetBool("TAPI_ENABLED", false));
  auto& phone = sb.GetPhoneNormalizer();
  EXPECT_EQ(phone.CountryPrefix, "");  // missing setting replaces the built-in value
  EXPECT_EQ(phone.PrefixToDial, "8");

  // A short value is set next to one of 501 characters. Save refuses the pair as a whole, so A
  // must not appear in the table either.
  list.SetValue("A", "neu");
  list.SetValue("LANG", std::string(501, 'x'));
  EXPECT_THROW(list.Save(), ESettings);
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_SETTINGS where NAME='A'"), "0");  // nothing written

  auto& req = sb.GetUserDefinedRequiredFields();
  // The list is saved as one text with a part like T_ADR.FELD0; for each field: 10 parts of 12
  // characters and 50 of 13 make 770, well past the 501 already refused above. The list has its
  // own message for this.
  for (int i = 0; i < 60; ++i) req.Add(std::make_unique<TUserDefinedRequiredField>("T_ADR", "", "FELD" + std::to_string(i)));
  try {
    sb.SaveUserDefinedRequiredFields();
    FAIL();
  } catch (const ESettings& e) {
    EXPECT_STREQ(e.what(), "Liste der benutzerdefinierten Pflichtfelder zu lang.");
  }
  req.Clear();
  req.LoadFromText("T_ADR.NAME1;");
  sb.SaveUserDefinedRequiredFields();
  EXPECT_EQ(Scalar(tenant_, "select WERT from T_SETTINGS where NAME='USER_DEFINED_REQUIRED_FIELDS'"), "T_ADR.NAME1;");
}

TEST_F(ServicesDbTest, DocumentChainIsSearchedDepthFirst) {
  // Lines: quote q (-1) and order confirmation ab (-2) lead to delivery note li (-4);
  // li's first source (q) has no -2 behind it, the second (ab) is the answer. re (-5) comes from li.
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p', 'P1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, MATCHCODE, LIEFERTERMIN) "
                 "values ('q', 'p', -1, 'AN1', 'N', 'MQ', null)",
                 "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV, MATCHCODE, LIEFERTERMIN) "
                 "values ('ab', 'p', -2, 'AB1', 'N', 'MAB', '2027-01-01')",
                 "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('li', 'p', -4, 'LI1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('re', 'p', -5, 'RE1', 'N')",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID) values ('zq', 'q')",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID) values ('zab', 'ab')",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, ZEILENFOLGE) values ('zli1', 'li', 'zq')",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, ZEILENFOLGE) values ('zli2', 'li', 'zab')",
                 "insert into T_VORGANGSZEILEN (ID, VORGANG_ID, ZEILENFOLGE) values ('zre', 're', 'zli2')"});
  // ZEILENFOLGE holds the key of the line a line was made from. re has zre, which points to zli2
  // and so to li. From li the line zli1 leads by zq to q, a dead end for -2, and then zli2 leads
  // by zab to ab. A search that followed just the first source would find nothing.
  auto ab = GetVorgaengerAuftrag(*a_, "re");
  EXPECT_EQ(ab->ID.str(), "ab");
  EXPECT_EQ(ab->Matchcode, "MAB");
  // 1 January 2027 is a Friday and belongs to ISO week 53 of 2026, so the week of the delivery
  // date is 53 and not 1.
  EXPECT_EQ(ab->GetLieferwocheAsVariant(), 53);
  EXPECT_EQ(GetVorgaengerLieferschein(*a_, "re")->Vorgangsnummer, "LI1");
  // A failed search still gives an object, with an empty key and kind 0, so callers test ID and
  // not the pointer. Its optional fields hold no value.
  auto none = GetVorgaengerBestellungVomKunden(*a_, "re");
  EXPECT_EQ(none->ID.str(), "");
  EXPECT_EQ(none->Vorgangsart, 0);
  EXPECT_FALSE(none->GetDatumAsVariant().has_value());
  EXPECT_FALSE(none->GetLieferwocheAsVariant().has_value());
  EXPECT_FALSE(a_->IBTransaction1.Active());
}

TEST_F(ServicesDbTest, CancellationJournalShowsWhyNothingIsWritten) {
  qvoConfig->AktUser = "anna";
  db::TTransaction t(&a_->IBDatabase1);
  db::TTransaction started(&a_->IBDatabase1);
  // t stays unstarted and started is active, so the cases can break one condition at a time: no
  // transaction, one not active, and an active one with an empty number.
  started.Start();
  // The message table's texts in the user's language.
  struct Case {
    const char* language;
    db::TTransaction* t;
    const char* nummer;
    const char* message;
  } cases[] = {
      {"de", nullptr, "RE1", "Fehler beim Schreiben des \"Storno-Journals\"!\rTransaction nicht übergeben."},
      {"de", &t, "RE1", "Fehler beim Schreiben des \"Storno-Journals\"!\rTransaction nicht aktiv."},
      {"de", &started, "", "Fehler beim Schreiben des \"Storno-Journals\"!\rVorgangsnummer muss einen Wert haben."},
      {"en", nullptr, "RE1", "Error writing the \"cancellation journal\"!\rTransaction not passed."},
      {"en", &t, "RE1", "Error writing the \"cancellation journal\"!\rTransaction not active."},
      {"en", &started, "", "Error writing the \"cancellation journal\"!\rThe document number must have a value."},
  };
  TRecordingUI ui;
  a_->SetUI(&ui);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + ": " + c.message);
    TLanguageScope language(c.language);
    ui.Errors.clear();
    EXPECT_NO_THROW(InsertStornoJournal(*a_, c.nummer, "", "", c.t));  // the caller is not told
    EXPECT_EQ(ui.Errors, std::vector<std::string>{c.message});
  }
  // ui is a local variable while a_ lives until TearDown, so the module must let go of the pointer
  // before the test ends.
  a_->SetUI(nullptr);
  started.Commit();
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_STORNO_JOURNAL"), "0");
  t.Start();
  // The entry is written in the caller's transaction, so it becomes visible to Scalar with t's
  // commit and would vanish with a rollback.
  InsertStornoJournal(*a_, "RE1", "M", "Rechnung", &t);
  t.Commit();
  EXPECT_EQ(Scalar(tenant_, "select BENUTZER from T_STORNO_JOURNAL where NUMMER='RE1'"), "anna");
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_STORNO_JOURNAL"), "1");
}

TEST_F(ServicesDbTest, ProjectLogTexts) {
  qvoConfig->AktUser = "anna";
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p', 'P1', 'N')",
                 "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('v', 'p', -1, 'AN1', 'N')"});
  // The code picks the verb and the keys pick the prefix. A document key wins over a project key,
  // so 2 with both gives 'Vorgang - Insert', 3 with a project alone gives 'Projekt - Edit', and 4
  // without keys gives plain 'Delete'.
  struct Case {
    int code;
    const char* proj;
    const char* doc;
    const char* text;
  } cases[] = {{2, "p", "v", "Vorgang - Insert"}, {3, "p", "", "Projekt - Edit"}, {4, "", "", "Delete"},
               {0, "", "", "Unbekannt"},          {5, "", "", "gewandelt"},       {1, "", "", "Fehler"}};
  for (const auto& c : cases) {
    InsertProjektLog(*a_, c.code, c.proj, c.doc);
    EXPECT_EQ(Scalar(tenant_, "select first 1 AKTION from T_PROJ_LOG order by ZEITPUNKT desc, ID desc"), c.text);
  }
  // The cases with 4, 0, 5 and 1 pass empty keys, which must be stored as null and not as empty
  // text.
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_PROJ_LOG where PROJ_ID is null and VORGANG_ID is null"), "4");
  EXPECT_FALSE(a_->IBTransaction1.Active());
}

TEST_F(ServicesDbTest, LookupsAndCaches) {
  TDMLookups l(*a_);
  Exec(tenant_, {"delete from T_ADR_ANREDE", "delete from T_ART_WARENGRUPPE"});
  EXPECT_EQ(l.Anreden(), TChoiceList{""});  // empty: read again next time
  Exec(tenant_, {"insert into T_ADR_ANREDE (ANREDE) values ('Herr')",
                 "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o', '1', 'X', 'DE')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, NAME1, ANREDE, LAND_PLZ_ORT) values ('an', 'a1', 'N', 'herr', 'o')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, NAME1, ANREDE, LAND_PLZ_ORT) values ('an2', 'a1', 'N', 'Firma', 'o')",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('g1', 'Stühle', null)",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('g2', 'Bürostühle', 'g1')",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('g3', 'Drehstühle', 'g2')",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('g0', 'Tische', null)",
                 "insert into T_ART_WARENGRUPPE (ID, NAME, PARENT) values ('gx', 'Waise', 'fehlt')"});
  // The list merges the table with the forms of address in use: 'herr' from an address falls
  // together with 'Herr', and 'Firma' comes from an address alone.
  EXPECT_EQ(l.Anreden(), (TChoiceList{"", "Firma", "Herr"}));
  Exec(tenant_, {"insert into T_ADR_ANREDE (ANREDE) values ('Frau')"});
  // Frau is now stored, but the filled list is kept and answers 3 entries as before. The earlier
  // list with just the blank entry was not kept, or Herr would have been missed.
  EXPECT_EQ(l.Anreden().size(), 3u);  // cached

  EXPECT_EQ(l.GetFirstWarengruppeID().str(), "");
  // An entry is the shown text, a tab and the key. The text carries the path from the root, as g3
  // under g2 under g1, and branches are sorted by name. gx names a parent that does not exist and
  // is left out.
  EXPECT_EQ(l.Warengruppen(true), (TChoiceList{"Alle\t", "Stühle\tg1", "Stühle - Bürostühle\tg2",
                                               "Stühle - Bürostühle - Drehstühle\tg3", "Tische\tg0"}));
  EXPECT_EQ(l.GetFirstWarengruppeID().str(), "g1");

  // The flag adds the entry 'Alle' with the value -1. The number is a set of bits by address type:
  // 0 lets none through and 1u << 2 lets through type 2 alone.
  auto typen = l.AdrTypenFiltered(true, 0);
  EXPECT_EQ(typen, TChoiceList{"Alle\t-1"});
  auto kunden = l.AdrTypenFiltered(false, 1u << 2);
  ASSERT_EQ(kunden.size(), 1u);
  EXPECT_EQ(ChoiceValue(kunden[0]), "2");

  auto arten = l.VorgangsartenFiltered(true);
  ASSERT_EQ(arten.size(), 1u);
  EXPECT_EQ(ChoiceValue(arten[0]), "-6");

  Exec(tenant_, {"insert into T_REP_FORM (ID, REP_FORM_ID, REP_FORM_NAME) values ('r', 7, 'TFrameAdressListe')"});
  EXPECT_EQ(l.GetFormularID("TFrameAdressListe"), 7);
  EXPECT_EQ(l.GetFormularID("TUnbekannt"), 1);
  EXPECT_FALSE(a_->IBTransaction1.Active());
}

TEST_F(ServicesDbTest, SuppliersAndAddressTextsOfThePurchasing) {
  TDMLookups l(*a_);
  EXPECT_EQ(l.Lieferanten(), TChoiceList{});
  Exec(tenant_,
       {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('l2', 1, 'L-2', 'MÖBEL', 'N')",
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('l1', 1, 'L-1', 'EINS', 'N')",
        // a supplier copied into a document is not one of the master list
        "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, VORGANG_ID) values ('l3', 1, 'L-3', 'K', "
        "'N', 'v1')",
        "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o', '89073', 'Ulm', 'DE')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, NAME2, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
        "LI_ANSCHRIFT) values ('re', 'l2', 'Firma', 'Möbel AG', 'Werk 2', 'Hafenstraße 3', 'o', 'J', 'N')",
        "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, LI_ANSCHRIFT) values ('li', 'l2', "
        "'Firma', 'Lager', 'o', 'J')"});
  // the customer 'a1' of the fixture is no supplier
  EXPECT_EQ(l.Lieferanten(), (TChoiceList{"L-1 EINS\tl1", "L-2 MÖBEL\tl2"}));
  // Kind 1 takes the address marked in RE_ANSCHRIFT, here 're', and kind 0 the one marked in
  // LI_ANSCHRIFT, here 'li'. Of the two parts 'li' lacks, one empty line remains in the text, so
  // the number of lines can vary.
  struct Case {
    const char* adr;
    int kind;
    const char* text;
  } cases[] = {
      {"l2", 1, "Möbel AG\nWerk 2\nHafenstraße 3\n89073 Ulm"},
      {"l2", 0, "Lager\n\n89073 Ulm"},  // no second name, no street
      {"l1", 1, ""},             // no address at all
  };
  for (const auto& c : cases) EXPECT_EQ(l.AnschriftText(c.adr, c.kind), c.text) << c.adr << c.kind;
  EXPECT_FALSE(a_->IBTransaction1.Active());
}

TEST_F(ServicesDbTest, FillServicesFillTheModels) {
  auto& l = a_->Lookups();
  Exec(tenant_, {"delete from T_MWST", "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('m1', 7.5, 'J')",
                 "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('m2', 19, 'J')",
                 "insert into T_MWST (ID, MWST, DEFAULT_MWST) values ('m3', 0, 'N')",
                 "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o', '1', 'X', 'DE')"});
  TChoiceModel box;
  box.SetStyle(TChoiceStyle::DropDownList);
  l.FillAnredeCombo(&box);  // free lists keep the box's style
  EXPECT_EQ(box.Style(), TChoiceStyle::DropDownList);
  EXPECT_EQ(box.Text(0), "");
  double rate = 1;
  // the rates with the decimal separator of the user's number format
  const QLocale before;
  // The rates are sorted by value and not as text, which would put 19 before 7,5. The stored 7.5
  // is shown with a comma for Germany and France and a point for the United States.
  for (const auto& [locale, entries] : std::vector<std::pair<QLocale, TChoiceList>>{
           {QLocale(QLocale::German, QLocale::Germany), {"0", "7,5", "19"}},
           {QLocale(QLocale::English, QLocale::UnitedStates), {"0", "7.5", "19"}},
           {QLocale(QLocale::French, QLocale::France), {"0", "7,5", "19"}}}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    rate = 1;
    l.FillMwStCombo(&box, rate);
    EXPECT_EQ(box.Entries(), entries);
    EXPECT_EQ(rate, 19);  // the last default row wins
  }
  // The default locale belongs to the whole process; left changed, it would alter the number
  // format in later tests.
  QLocale::setDefault(before);
  EXPECT_EQ(box.Style(), TChoiceStyle::DropDownList);

  l.FillAdrTypCombo(&box, true);
  EXPECT_EQ(box.Style(), TChoiceStyle::MappedList);
  EXPECT_EQ(box.CurrentRow(), 0);
  EXPECT_EQ(box.Text(0), "Alle");
  EXPECT_EQ(box.CurrentValue(), "-1");
  EXPECT_EQ(box.Value(box.FindValue("2")), "2");

  l.FillLandCombo(&box);
  EXPECT_EQ(box.Style(), TChoiceStyle::DropDown);
  EXPECT_EQ(box.Entries(), TChoiceList{"DE"});
  EXPECT_EQ(box.CurrentRow(), -1);
  l.FillWaehrungKuerzelCombo(&box);
  EXPECT_EQ(box.Style(), TChoiceStyle::DropDownList);
  EXPECT_EQ(box.Entries(), TChoiceList{"EUR"});
  l.FillWaehrungCombo(&box);
  ASSERT_EQ(box.rowCount(), 1);
  EXPECT_EQ(box.Style(), TChoiceStyle::MappedList);
  EXPECT_EQ(box.Text(0), "EUR");
  EXPECT_NE(box.Value(0), "EUR");  // the key is stored
  l.FillVorgangsartenComboFiltered(&box, true);
  EXPECT_EQ(box.Entries().size(), 1u);
  EXPECT_EQ(box.Value(0), "-6");

  // No box: nothing is read, nothing fails.
  l.FillAnredeCombo(nullptr);
  l.FillWaehrungKuerzelCombo(nullptr);
  l.FillMwStCombo(nullptr, rate);
  EXPECT_FALSE(a_->IBTransaction1.Active());
}

TEST_F(ServicesDbTest, ArticleCopiesBecomeMasterArticles) {
  // The 252 characters of 'lang' fit the column, but the copy appends ' KOPIE', and the resulting
  // 258 do not. That makes it the case that fails while storing.
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT, URSPRUNG) values ('art', 'A-1', 1, "
                 "'Stuhl', 'quelle')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP, KURZTEXT) values ('lang', 'A-2', 1, '" +
                     std::string(252, 'x') + "')"});
  const std::string count = "select count(*) from T_ART";
  TUID neu = a_->CopyArtikelAlsKopie("art");
  ASSERT_FALSE(neu.str().empty());
  EXPECT_EQ(Scalar(tenant_, "select iif(URSPRUNG is null, '-', '+') || KURZTEXT from T_ART where ID='" + neu.str() + "'"),
            "-Stuhl KOPIE");
  EXPECT_EQ(Scalar(tenant_, count), "3");
  // Failures answer an empty key and leave nothing behind.
  for (const char* id : {"", "fehlt", "lang"}) {
    EXPECT_EQ(a_->CopyArtikelAlsKopie(id).str(), "") << id;
    EXPECT_EQ(Scalar(tenant_, count), "3") << id;
  }
  qvoConfig->ForceSalesLight = true;
  EXPECT_EQ(a_->CopyArtikelAlsKopie("art").str(), "");
  qvoConfig->ForceSalesLight = false;

  TRecordingUI ui;
  a_->SetUI(&ui);
  a_->CopyArtikelVZToStamm("art", {1, 2, 3});
  EXPECT_EQ(ui.Infos, std::vector<std::string>{"Stammdatenartikel angelegt."});
  // The condition meets the new article alone: 'art' has URSPRUNG 'quelle' and the first copy is
  // called 'Stuhl KOPIE'. The 3 is the length of the bytes {1, 2, 3} passed in.
  EXPECT_EQ(Scalar(tenant_, "select octet_length(ARTIKEL_BIN) from T_ART where KURZTEXT='Stuhl' and URSPRUNG is null"),
            "3");
  a_->CopyArtikelVZToStamm("art", {});
  EXPECT_EQ(Scalar(tenant_, count), "5");
  a_->CopyArtikelVZToStamm("fehlt", {1});  // no article made: an error, not the success message
  EXPECT_EQ(ui.Errors, std::vector<std::string>{"Fehler beim Kopieren des Artikels in einen Stammdatenartikel."});
  EXPECT_EQ(ui.Infos.size(), 2u);
  qvoConfig->ForceSalesLight = true;
  a_->CopyArtikelVZToStamm("art", {});
  qvoConfig->ForceSalesLight = false;
  EXPECT_EQ(Scalar(tenant_, count), "5");
  EXPECT_FALSE(a_->IBTransaction1.Active());
  a_->SetUI(nullptr);
}

TEST_F(ServicesDbTest, PurchasingCleanUpIsOneWrite) {
  qvoConfig->AktUser = "anna";
  Exec(tenant_, {"insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('art', 'A-1', 1)",
                 "insert into T_BESTELL_LAGER (ID, ADR_ID, ART_ID, ZBM, BEM, GEM, ZLM, LAM) values ('b', 'a1', 'art', 3, "
                 "5, 6, 7, 8)",
                 // The project log refuses every line: the counters and the journal must stay as they were.
                 "create trigger T_PROJ_LOG_TEST for T_PROJ_LOG before insert as begin exception "
                 "E_DOPPELTE_VORGANGSNUMMER; end"});
  const std::string counters = "select BEM || GEM || ZLM || LAM from T_BESTELL_LAGER";
  // The trigger makes the project log entry fail, and the counters and the journal have to go back
  // with it. The exception reaches the caller with IBTransaction1 already closed.
  EXPECT_THROW(a_->BestellwesenBereinigen(), db::EDatabaseError);
  EXPECT_EQ(Scalar(tenant_, counters), "5678");
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_STORNO_JOURNAL"), "0");
  EXPECT_FALSE(a_->IBTransaction1.Active());

  Exec(tenant_, {"drop trigger T_PROJ_LOG_TEST"});
  a_->BestellwesenBereinigen();
  // Read in the order BEM, GEM, ZLM, LAM: 5678 becomes 3330, so the first three end at 3, the
  // value ZBM holds, and LAM becomes 0.
  EXPECT_EQ(Scalar(tenant_, counters), "3330");
  EXPECT_EQ(Scalar(tenant_, "select NUMMER || '|' || coalesce(MATCHCODE, '') || '|' || TITEL || '|' || BENUTZER from "
                            "T_STORNO_JOURNAL"),
            "BESTELLWESEN||Bestellwesen wurde bereinigt|anna");
  EXPECT_EQ(Scalar(tenant_, "select AKTION || BENUTZER from T_PROJ_LOG where PROJ_ID is null and VORGANG_ID is null"),
            "Bestellwesen - Clearanna");
}

TEST_F(ServicesDbTest, ProjectAndPurchaseOrderNumbersAreStoredOnce) {
  qvoConfig->AktUser = "anna";
  Exec(tenant_, {"update T_PROJ_NR_MASKE set PROJ_NR_MASKE='P-|X|X'", "update T_BL_NR_MASKE set BL_NR_MASKE='B-|X|X'",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('l1', 1, 'L-1', 'L', 'N')"});
  struct Case {
    const char* kind;
    std::function<std::string(TDMMain&)> draw;
    const char* insert;  // :ID, :N
    const char* second;
  } cases[] = {
      {"Projekt", [](TDMMain& dm) { return dm.GetNextProjektnummer(); },
       "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values (:ID, :N, 'N')", "P-02"},
      {"Bestellung", [](TDMMain& dm) { return dm.GetNextBestellnummer(); },
       "insert into T_BL (ID, ADR_ID, BESTELLNUMMER, BESTELLER) values (:ID, 'l1', :N, 'anna')", "B-02"},
  };
  for (const auto& c : cases) {
    auto store = [&](TDMMain& dm, const std::string& id) {
      return [&dm, id, &c](const std::string& n) {
        db::TTransaction t(&dm.IBDatabase1);
        t.Start();
        db::TStatement s(&t, c.insert);
        s.Param("ID").SetString(id);
        s.Param("N").SetString(n);
        s.Execute();
        t.Commit();
      };
    };
    // Both users draw before either stores.
    std::string na = c.draw(*a_), nb = c.draw(*b_);
    ASSERT_EQ(na, nb) << c.kind;
    store(*a_, "x1")(na);
    // First the bare store, to show that the second user gets an error recognised as a duplicate.
    // The refused row was not stored, so the key x2 is free for the attempt below.
    try {
      store(*b_, "x2")(nb);
      ADD_FAILURE() << c.kind << ": duplicate stored";
    } catch (const db::EDatabaseError& e) {
      EXPECT_TRUE(IsDuplicateNumberError(e)) << c.kind << ": " << e.what();
    }
    bool first = true;
    auto number = StoreWithDrawnNumber([&] { return first ? (first = false, nb) : c.draw(*b_); }, store(*b_, "x2"));
    EXPECT_EQ(number, c.second) << c.kind;
  }
  // Allowed twice: the planning-only project's fixed number and own article numbers (copies and masters alike).
  Exec(tenant_, {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('n1', 'qvo_nimbo', 'N')",
                 "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('n2', 'qvo_nimbo', 'N')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('a1', 'A-1', 1)",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('a2', 'A-1', 1)"});
  EXPECT_EQ(Scalar(tenant_, "select count(*) from T_PROJ where PROJ_IDENT='qvo_nimbo'"), "2");
}

}  // namespace

namespace {

// The error of a statement run through the module's own connection.
std::optional<db::EDatabaseError> Refusal(TDMMain& dm, const std::string& sql) {
  db::TTransaction t(&dm.IBDatabase1);
  t.Start();
  try {
    db::TStatement s(&t, sql);
    s.Execute();
  } catch (const db::EDatabaseError& e) {
    // A refused statement is rolled back before the error is returned, so the same text can be
    // tried again.
    t.Rollback();
    return e;
  }
  // An accepted statement is committed, so the helper also serves to store the rows a case needs
  // beforehand. An empty optional means it was accepted.
  t.Commit();
  return std::nullopt;
}

}  // namespace

// The unique indexes answer before the schema's own checks; the user gets
// the schema's message in his language, not the engine's unique-key text.
TEST_F(ServicesDbTest, UniqueIndexRefusalsSpeakTheSchemasMessage) {
  // before holds the rows a case needs and refused the statement that must fail. Rows stored by
  // one case stay for the next ones, so the order matters: the documents V1 and V2 belong to the
  // project P1 of the case before. The first case needs none, as the fixture's customer already
  // has K-1 and a prospect may not share it.
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::string refused;
    const char* german;
    const char* english;
    // the earlier rows are still uncommitted in another user's session,
    // so only the index sees them (the schema's check does not)
    bool concurrent = false;
  } cases[] = {
      {"second master address number", {},
       "insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (3, 'K-1', 'B')", "Adressnummer bereits vorhanden.",
       "Address number already exists."},
      {"second own address", {"insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (0, 'M1', 'E')"},
       "insert into T_ADR (ADR_TYP, ADRESSNUMMER, MATCHCODE) values (0, 'M2', 'F')",
       "Es kann nur eine eigene Adresse geben.", "There can be only one own address."},
      {"master currency code stored by another user meanwhile",
       {"insert into T_ADR_WAEHRUNG (KUERZEL, FAKTOR, DEFAULTW) values ('CHF', 1, 'N')"},
       "insert into T_ADR_WAEHRUNG (KUERZEL, FAKTOR, DEFAULTW) values ('CHF', 1, 'N')", "Währung bereits vorhanden.",
       "Currency already exists.", true},
      {"second master-store record",
       {"insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID) values ((select ID from T_ART_LAGER), 'A', 'X')"},
       "insert into T_BESTELL_LAGER (LAGER_ID, ADR_ID, ART_ID) values ((select ID from T_ART_LAGER), 'A', 'X')",
       "Lagerdatensatz bereits vorhanden.", "Stock record already exists."},
      {"second project number", {"insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P1', 'P-1', 'N')"},
       "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('P2', 'P-1', 'N')", "Projektnummer bereits vorhanden.",
       "Project number already exists."},
      {"document renumbered to an existing number",
       {"insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('V1', 'P1', -1, 'AN-7', 'N')",
        "insert into T_VORGANG (ID, PROJ_ID, VORGANGSART, VORGANGSNUMMER, ARCHIV) values ('V2', 'P1', -1, 'AN-8', 'N')"},
       "update T_VORGANG set VORGANGSNUMMER = 'AN-7' where ID = 'V2'", "Vorgangsnummer bereits vorhanden.",
       "Document number already exists."},
      {"second purchase-order number",
       {"insert into T_BL (ADR_ID, BESTELLNUMMER, BESTELLER) values ('a1', 'BL-1', 'anna')"},
       "insert into T_BL (ADR_ID, BESTELLNUMMER, BESTELLER) values ('a1', 'BL-1', 'anna')",
       "Bestellnummer bereits vorhanden.", "Purchase order number already exists."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db::TTransaction other(&b_->IBDatabase1);
    other.Start();
    for (const auto& s : c.before) {
      // A concurrent case writes through b_ in a transaction left open, so its rows are
      // uncommitted; the other cases store theirs through a_ and commit.
      if (c.concurrent)
        db::TStatement(&other, s).Execute();
      else
        ASSERT_FALSE(Refusal(*a_, s)) << s;
    }
    for (const char* language : {"de", "en"}) {
      TLanguageScope scope(language);
      auto e = Refusal(*a_, c.refused);
      ASSERT_TRUE(e) << "stored";
      EXPECT_EQ(std::string(e->what()), std::string(language) == "de" ? c.german : c.english);
      EXPECT_FALSE(e->KeyName().empty());
      EXPECT_NE(e->EngineText().find(e->KeyName()), std::string::npos) << "the engine's text stays for the log";
      EXPECT_TRUE(IsDuplicateNumberError(*e)) << "a caller that draws again still sees a duplicate";
    }
    other.Rollback();
  }
  // Other refusals keep the engine's text.
  auto other = Refusal(*a_, "insert into T_RE_JOURNAL (VORGANG_ID) values ('V1')");
  // V1 was stored by the document case above. The first journal row is accepted; the second meets
  // an index without a message of its own, so the engine's text with the index name stays.
  ASSERT_FALSE(other);
  other = Refusal(*a_, "insert into T_RE_JOURNAL (VORGANG_ID) values ('V1')");
  ASSERT_TRUE(other);
  EXPECT_NE(std::string(other->what()).find("T_RE_JOURNAL_IDX1"), std::string::npos) << other->what();
}
