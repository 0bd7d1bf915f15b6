// The address data module on real tenants: a new address with its
// defaults, number check and redraw (also against a second connection),
// record locks between two users, delete refusals, postal marks, rights,
// bad input and an address deleted meanwhile.
#include <algorithm>
#include <mutex>

#include "MasterdataTestSupport.h"
#include "UnitDMAdr.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Fills the first "%s" of a message template, so the text can be compared with what a dialog was
// shown. The template must contain "%s": without it find gives npos and replace throws
// std::out_of_range.
std::string Format(const std::string& templ, const std::string& value) {
  std::string s = templ;
  s.replace(s.find("%s"), 2, value);
  return s;
}

// Stands in for both dialog interfaces, which is why the tests pass the same object twice to
// TDMAdr. It shows nothing, answers at once and keeps the texts in order, so a test can check both
// what was said and that nothing was asked.
struct TBoxes : TAdrDialogs, TLockDialogs {
  // The answer to all three kinds of question. A test changes it before the call whose question it
  // wants declined.
  bool yes = true;
  std::vector<std::string> errors, asked, infos;
  void ShowError(const std::string& t) override { errors.push_back(t); }
  // The comma operator stores the text first and then yields the answer, so a declined question is
  // recorded too.
  bool AskYesNo(const std::string& t) override { return asked.push_back(t), yes; }
  bool Confirm(const std::string& t) override { return asked.push_back(t), yes; }
  bool WarnYesNo(const std::string& t) override { return asked.push_back(t), yes; }
  void Information(const std::string& t) override { infos.push_back(t); }
};

// qvoConfig is global, so the user set here counts for all modules and connections of a test.
// Tests that play a second user must switch the name just before that user's call and switch it
// back afterwards.
class AdrTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    qvoConfig->AktUser = "anna";
  }
  // A new customer through the module; gives its key.
  std::string NeueAdresse(TDMAdr& m, const std::string& name, const std::string& nummer = {}) {
    // An empty key followed by Edit starts an insert. The key can be read before anything is
    // saved, and the caller still has to call Save to write or discard the address.
    m.OpenRecord("");
    m.Edit();
    // Without a given number the next free customer number is drawn. Tests that want a clash pass
    // a number that is already taken.
    m.Adressen.SetValue("ADRESSNUMMER", nummer.empty() ? m.GetNextAdressnummer(adKunde) : nummer);
    m.SetName(name);
    return m.Adressen.AsString("ID");
  }
  // Gives the text of the exception thrown by the call, or an empty string if none came. Comparing
  // it with a message therefore checks in one step that the call was refused and why.
  std::string Message(const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
};

// Follows one address from the empty record to the stored rows and back: defaults in memory first,
// then the saved tables, then the filter and a fresh read by key.
TEST_F(AdrTest, ANewAddressGetsItsDefaultsAndIsFoundExactly) {
  TDMAdr m(*dm_);
  m.OpenRecord("");
  m.Edit();
  EXPECT_EQ(m.Adressen.State(), memtable::TState::Insert);
  EXPECT_EQ(m.Adressen.AsString("MATCHCODE"), "NEU");
  EXPECT_EQ(m.Adressen.AsString("GESPERRT"), "N");
  EXPECT_FALSE(m.Adressen.IsNull("ID"));
  EXPECT_EQ(m.Waehrung.AsString("KUERZEL"), "EUR");  // the default master currency
  EXPECT_EQ(m.FOS.State(), memtable::TState::Insert);
  EXPECT_TRUE(m.FOS.IsNull("FOS"));
  EXPECT_EQ(m.Anschriften.RecordCount(), 0u);

  // The name goes into the first postal row, which starts with its defaults.
  const std::string name = "Müller's \"Söhne\" 100%_x";
  m.Adressen.SetValue("ADRESSNUMMER", m.GetNextAdressnummer(adKunde));
  m.SetName(name);
  EXPECT_EQ(m.Anschriften.State(), memtable::TState::Insert);
  EXPECT_EQ(m.Anschriften.AsString("ANREDE"), "Firma");
  EXPECT_EQ(m.Anschriften.AsString("RE_ANSCHRIFT") + m.Anschriften.AsString("LI_ANSCHRIFT"), "JJ");
  EXPECT_FALSE(m.Anschriften.IsNull("LAND_PLZ_ORT"));
  // The match code is the name with just its ASCII letters in upper case: ü and ö stay small. The
  // list filter applies upper() in the database, which is why "MÜLLER'S" still finds this address
  // further down.
  EXPECT_EQ(m.Adressen.AsString("MATCHCODE"), "MüLLER'S \"SöHNE\" 100%_X");
  const std::string id = m.Adressen.AsString("ID");
  try {
    // The table in memory refuses the 31 characters as soon as they are set, before any SQL runs,
    // and names the field. The old match code stays in place, so the save below works.
    m.Adressen.SetValue("MATCHCODE", std::string(31, 'A'));
    FAIL();
  } catch (const memtable::EMemTableError& e) {
    EXPECT_NE(std::string(e.what()).find("MATCHCODE"), std::string::npos);
  }
  m.Save(true);
  // Apostrophe, quotes and percent sign must come back unchanged. The rows are looked up by key,
  // so the name never becomes part of the SQL text of this check.
  EXPECT_EQ(Q("select NAME1 from T_ADR_ANSCHRIFTEN where ADR_ID = '" + id + "'"), name);
  // Currency code and factor are joined into one text: "EUR" and 1 give "EUR1".
  EXPECT_EQ(Q("select KUERZEL || cast(FAKTOR as integer) from T_ADR_WAEHRUNG where ADR_ID = '" + id + "'"), "EUR1");
  EXPECT_EQ(Q("select count(*) from T_ADR_FOS"), "0");  // an empty code is not written
  // coalesce turns null into "-", so "-" means that no user holds the record after the save.
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = '" + id + "'"), "-");

  // Found by the bound prefix of the list's filter (both sides upper case, umlauts too);
  // typed "%" and "_" are wildcards there.
  struct TCase {
    std::string prefix;
    std::size_t found;
  };
  // Each prefix gets a "%" appended. "M%100%" skips from M to the 100, and "M_LLER%" lets "_"
  // stand for the ü. "MULLER%" finds nothing, because an umlaut is not treated as its base letter.
  for (const TCase& c : {TCase{"MÜLLER'S \"", 1}, TCase{"M%100", 1}, TCase{"M_LLER", 1}, TCase{"MULLER", 0}}) {
    m.SetFilter({" and (upper(adr.MATCHCODE) like :M)", {{"M", c.prefix + "%"}}});
    EXPECT_EQ(m.Adressen.RecordCount(), c.found) << c.prefix;
  }
  m.OpenRecord(id);
  ASSERT_EQ(m.Adressen.RecordCount(), 1u);
  EXPECT_EQ(m.Adressen.AsString("NAME1"), name);
  // NAME keeps two carriage returns after NAME1 although nothing follows them here.
  EXPECT_EQ(m.Adressen.AsString("NAME"), name + "\r\r");
}

// The refused save already puts a new number into the record and leaves it in Insert state, so the
// user only has to save again. The second half repeats this with a number that is written but not
// yet committed elsewhere.
TEST_F(AdrTest, ATakenNumberIsRedrawnOnceAlsoWhenAnotherConnectionTookItMeanwhile) {
  TDMAdr m(*dm_);
  NeueAdresse(m, "Doppelt", "K-1");  // the fixture's customer has K-1
  EXPECT_EQ(Message([&] { m.Save(true); }), Msg(TMsg::AdressnummerVorhanden));
  const std::string neu = m.Adressen.AsString("ADRESSNUMMER");
  EXPECT_NE(neu, "K-1");
  EXPECT_EQ(m.Adressen.State(), memtable::TState::Insert);
  m.Save(true);
  EXPECT_EQ(Q("select count(*) from T_ADR where ADRESSNUMMER = '" + neu + "'"), "1");

  // A second connection stores the next number without committing yet.
  TDMMain other;
  other.ConnectMandant(tenant_);
  TDMAdr b(other);
  TDMAdr a(*dm_);
  const std::string nummer = "K-77";
  NeueAdresse(b, "Zweite Verbindung", nummer);
  // SetName leaves the postal row in Insert state. It is posted by hand here because this path
  // calls PostAdresse directly instead of Save.
  b.Anschriften.Post();
  b.PostAdresse();  // written, not committed
  NeueAdresse(a, "Erste Verbindung", nummer);
  // This must run while b's transaction is still open. If b had committed before, the case would
  // be no different from the taken K-1 above.
  EXPECT_EQ(Message([&] { a.Save(true); }), Msg(TMsg::AdressnummerVorhanden));
  EXPECT_NE(a.Adressen.AsString("ADRESSNUMMER"), nummer);
  // Now b keeps the number it wrote first, and a saves with the one it was given after the
  // refusal. Both saves must succeed, which leaves a single row with K-77.
  b.Save(true);
  a.Save(true);
  EXPECT_EQ(Q("select count(*) from T_ADR where ADRESSNUMMER = '" + nummer + "'"), "1");
}

// 8 workstations with 60 addresses each must give 480 rows with 480 different numbers, without one
// refusal reaching a user.
TEST_F(AdrTest, EightWorkstationsStoreTheirNewAddressesWithDistinctNumbers) {
  constexpr int kWorkstations = 8, kEach = 60;
  // Guards the list of refusals, which the workstation threads fill at the same time.
  std::mutex m;
  std::vector<std::string> refused;  // what a user would have been shown
  std::vector<std::string> errors = OnWorkstations(tenant_, kWorkstations, [&](TDMMain& dm, int w) {
    TDMAdr adr(dm);
    for (int i = 0; i < kEach; ++i) {
      try {
        NeueAdresse(adr, "Platz " + std::to_string(w) + " Nr " + std::to_string(i));
        // The exception is caught inside the loop, so one refused save is noted and the
        // workstation still goes on with its remaining addresses.
        adr.Save(true);
      } catch (const std::exception& e) {
        std::lock_guard lock(m);
        refused.push_back(e.what());
      }
    }
  });
  errors.insert(errors.end(), refused.begin(), refused.end());
  // The text after the check is evaluated only if the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(errors.empty()) << errors.size() << " errors, the first: " << errors.front();
  const std::string made = std::to_string(kWorkstations * kEach);
  // The match code holds the upper-case name, hence "PLATZ" here and "Platz" for NAME1 below.
  // "starting with" compares case exactly.
  EXPECT_EQ(Q("select count(*) from T_ADR where MATCHCODE starting with 'PLATZ'"), made);
  EXPECT_EQ(Q("select count(distinct ADRESSNUMMER) from T_ADR where MATCHCODE starting with 'PLATZ'"), made);
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where NAME1 starting with 'Platz'"), made);
}

// Walks through the lock from both sides: Edit throws, BearbeiteAdresse asks and DeleteAdresse
// shows an error, while the first user's lock stays in place until that user saves or discards.
TEST_F(AdrTest, TheLockIsVisibleAtOnceRefusedToTheOtherUserAndReleasedBySaveOrDiscard) {
  TBoxes boxes;
  TDMMain other;
  other.ConnectMandant(tenant_);
  TDMAdr a(*dm_);
  a.OpenRecord("kunde");
  a.Edit();
  // Nothing has been saved yet, so the name must be readable in the database from the moment Edit
  // returns.
  EXPECT_EQ(Q("select BEARBEITER from T_ADR where ID = 'kunde'"), "anna");

  TDMAdr b(other, &boxes, &boxes);
  b.OpenRecord("kunde");
  // The switch affects module a as well, so a is left alone until the name is back to "anna".
  qvoConfig->AktUser = "bert";
  try {
    b.Edit();
    FAIL() << "lock taken twice";
  } catch (const ERecordLocked& e) {
    EXPECT_EQ(e.Holder, "anna");
  }
  // Discarding in b must not release the lock of the other user: the question that follows still
  // names "anna" as the holder.
  b.Save(false);
  boxes.yes = false;
  EXPECT_FALSE(b.BearbeiteAdresse());
  ASSERT_EQ(boxes.asked.size(), 1u);
  EXPECT_EQ(boxes.asked[0], Format(Msg(TMsg::DatensatzGesperrt), "anna"));
  b.DeleteAdresse();
  EXPECT_EQ(boxes.errors.back(), Format(Msg(TMsg::DatensatzGesperrt), "anna"));

  qvoConfig->AktUser = "anna";
  a.Adressen.SetValue("INFO1", std::string("geändert"));
  a.Save(true);
  // One value checks two things: "-" shows the released lock, and the rest shows the changed text.
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') || INFO1 from T_ADR where ID = 'kunde'"), "-geändert");
  a.OpenRecord("kunde");
  a.Edit();
  // Discarding has to release the lock just as saving does.
  a.Save(false);
  EXPECT_EQ(Q("select coalesce(BEARBEITER, '-') from T_ADR where ID = 'kunde'"), "-");
}

TEST_F(AdrTest, DeleteRefusesWithTheRightMessageAndDeletesOtherwise) {
  // Prepares one obstacle per refusal: a project copy with the customer's number K-1, an article
  // condition that refers to the supplier, and an address that "bert" is editing.
  Exec(tenant_, {"insert into T_ADR (ID, PROJ_ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('kopie', 'p1', 2, "
                 "'K-1', 'KUNDE', 'N')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('an-kopie', 'kopie', 'Firma', 'Kopie', 'o1', 'J', 'J')",
                 "insert into T_ART (ID, ARTIKELNUMMER_E, ARTIKELTYP) values ('art', 'A-1', 1)",
                 "insert into T_ART_KONDITIONEN (ID, ART_ID, ADR_ID) values ('ak', 'art', 'lief')",
                 "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, BEARBEITER) values ('gesperrt', 2, "
                 "'K-2', 'G', 'N', 'bert')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('an-g', 'gesperrt', 'Firma', 'G', 'o1', 'J', 'J')"});
  struct TCase {
    const char* id;
    std::string error;
  };
  const std::vector<TCase> cases = {
      {"own", Msg(TMsg::EigeneAdresseNichtLoeschbar)},
      {"gesperrt", Format(Msg(TMsg::DatensatzGesperrt), "bert")},
      {"kunde", Msg(TMsg::AdresseInProjektVerwendet)},
      {"lief", Msg(TMsg::LieferantArtikelReferenziert)},
  };
  // Each refusal must come as exactly one error and before the question whether to delete, so
  // "asked" stays empty and the row is still there.
  for (const auto& c : cases) {
    TBoxes boxes;
    TDMAdr m(*dm_, &boxes, &boxes);
    m.OpenRecord(c.id);
    m.DeleteAdresse();
    ASSERT_EQ(boxes.errors.size(), 1u) << c.id;
    EXPECT_EQ(boxes.errors[0], c.error);
    EXPECT_TRUE(boxes.asked.empty());
    EXPECT_EQ(Q(std::string("select count(*) from T_ADR where ID = '") + c.id + "'"), "1");
  }
  // With the article condition gone nothing holds the supplier any more, so the same address now
  // gets as far as the question.
  Exec(tenant_, {"delete from T_ART_KONDITIONEN"});
  TBoxes boxes;
  TDMAdr m(*dm_, &boxes, &boxes);
  m.OpenRecord("lief");
  boxes.yes = false;
  m.DeleteAdresse();
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'lief'"), "1");
  boxes.yes = true;
  // Works on the record opened before the declined attempt: answering no leaves the module ready
  // for another try.
  m.DeleteAdresse();
  EXPECT_EQ(boxes.asked.back(), Msg(TMsg::AdresseLoeschenFrage));
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = 'lief'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where ADR_ID = 'lief'"), "0");
}

// The new address starts with one postal row that carries both marks. After the changes both rows
// are invoice rows and neither is a delivery row, so two rules are broken at once and the message
// shows which is checked first.
TEST_F(AdrTest, PostalMarksAreCheckedOnSaveAndAFailedSaveWritesNothing) {
  TBoxes boxes;
  TDMAdr m(*dm_, &boxes, &boxes);
  const std::string id = NeueAdresse(m, "Zwei Rechnungen");
  m.AddAnschrift();
  m.Anschriften.SetValue("NAME1", std::string("Zweite"));
  m.Anschriften.SetValue("RE_ANSCHRIFT", std::string("J"));
  m.Anschriften.SetValue("LI_ANSCHRIFT", std::string("N"));
  m.Anschriften.Post();
  m.Anschriften.First();
  m.Anschriften.Edit();
  m.Anschriften.SetValue("LI_ANSCHRIFT", std::string("N"));
  m.Anschriften.Post();
  // Two invoice rows win over the missing delivery mark.
  EXPECT_EQ(Message([&] { m.Save(true); }), Msg(TMsg::MehrereRechnungsanschriften));
  // Discards after the refused save. Neither the address nor a postal row may have reached the
  // tables.
  m.Save(false);
  EXPECT_EQ(Q("select count(*) from T_ADR where ID = '" + id + "'"), "0");
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where ADR_ID = '" + id + "'"), "0");

  // The only postal row cannot be deleted; SetRechnungsanschrift moves the mark.
  TDMAdr k(*dm_, &boxes, &boxes);
  k.OpenRecord("own");
  k.Edit();
  k.DeleteAnschrift();
  EXPECT_EQ(boxes.errors.back(), Msg(TMsg::AnschriftNichtLoeschbar));
  EXPECT_EQ(k.Anschriften.RecordCount(), 1u);
  k.DuplicateAnschrift();
  k.Anschriften.Post();
  // The duplicate is the current row, so both marks move to it. The first row then has N and the
  // second J, which reads "NJ" below.
  k.SetRechnungsanschrift();
  k.SetLieferanschrift();
  EXPECT_EQ(k.Anschriften.RowAt(0).AsString("RE_ANSCHRIFT") + k.Anschriften.RowAt(1).AsString("RE_ANSCHRIFT"), "NJ");
  // The parts are joined by carriage returns, and empty ones keep theirs, which gives three in a
  // row before the town.
  EXPECT_EQ(k.GetAnschriftText(1), "Firma \rWir GmbH \r\r\r12345, Ulm");
  k.Save(true);
  EXPECT_EQ(Q("select count(*) from T_ADR_ANSCHRIFTEN where ADR_ID = 'own' and RE_ANSCHRIFT = 'J'"), "1");
}

// Without the right to read, list and single record stay empty and no exception is thrown. An
// address that vanished is noticed at Edit, not at OpenRecord.
TEST_F(AdrTest, RightsAndAnAddressDeletedMeanwhile) {
  qvoConfig->AktRechte.ADR_LESEN = false;
  {
    TDMAdr m(*dm_);
    m.SetFilter({});
    EXPECT_EQ(m.Adressen.RecordCount(), 0u);
    m.OpenRecord("kunde");
    EXPECT_EQ(m.Adressen.RecordCount(), 0u);
  }
  // The rights live in the global configuration, so the right has to be given back before the
  // second module reads.
  qvoConfig->AktRechte.ADR_LESEN = true;
  TDMAdr m(*dm_);
  m.SetFilter({});
  EXPECT_EQ(m.Adressen.RecordCount(), 3u);  // one row per address, on its invoice row
  m.OpenRecord("kunde");
  // Removes the address through SQL behind the module's back while the module still shows it.
  Exec(tenant_, {"delete from T_ADR where ID = 'kunde'"});
  m.Save(false);
  m.OpenRecord("kunde");
  EXPECT_EQ(Message([&] { m.Edit(); }), Msg(TMsg::KeinDatensatz));
}

TEST_F(AdrTest, ContactsAndConditionsAreSavedWithTheAddress) {
  TDMAdr m(*dm_);
  m.OpenRecord("lief");
  m.Edit();
  m.Kondition->CDSKondition.SetValue("KUNDENNUMMER", std::string("4711"));
  // The code is stored trimmed and in upper case: " abc " becomes "ABC".
  m.SetFOSKuerzel(" abc ");
  m.Kontakte->CDSKontakte.Append();
  m.Kontakte->CDSKontakte.SetValue("ANREDE", std::string("Herr"));
  m.Kontakte->CDSKontakte.SetValue("NAME1", std::string("Vertrieb"));
  m.Kontakte->CDSKontakte.Post();
  // The posted contact, the condition and the code sit in different tables in memory. The single
  // Save below has to write all of them.
  EXPECT_TRUE(m.IsModified());
  m.Save(true);
  EXPECT_EQ(Q("select KUNDENNUMMER from T_ADR_KONDITIONEN where ADR_ID = 'lief'"), "4711");
  // The code has its own table, and the address refers to it by key, so the join also checks that
  // this link was set.
  EXPECT_EQ(Q("select f.FOS from T_ADR a join T_ADR_FOS f on f.ID = a.ADR_FOS_ID where a.ID = 'lief'"), "ABC");
  // A contact hangs on a postal row, not on the address itself. Here it was given the supplier's
  // postal row "an-lief".
  EXPECT_EQ(Q("select k.NAME1 from T_ADR_KONTAKT k where k.ANSCHRIFT_ID = 'an-lief'"), "Vertrieb");
  EXPECT_EQ(Q("select count(*) from T_ADR_MITARBEITER"), "0");
}

}  // namespace

namespace {

// The import dialog stands in for the exchange part: it imports one address in
// its own transaction; after OK the module saves and shows the new address.
struct TImport : TAdressImportDialog {
  // Has to be set before Execute, which needs it to reach the same database as the module under
  // test.
  std::string tenant;
  bool ok = true;
  bool Execute() override {
    // The rows bypass the module's tables in memory, so the list can show the new address only
    // after reading the database again.
    Exec(tenant, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('imp', 2, 'K-900', "
                  "'IMPORT', 'N')",
                  "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, "
                  "LI_ANSCHRIFT) values ('an-imp', 'imp', 'Firma', 'Import', 'o1', 'J', 'J')"});
    return ok;
  }
};

TEST_F(AdrTest, AnImportThatEndsWithOkReopensTheList) {
  TDMAdr m(*dm_);
  m.SetFilter({});
  EXPECT_EQ(m.Adressen.RecordCount(), 3u);
  // The slot is a factory: it builds a dialog when the module asks for one and hands over its
  // ownership.
  SalesMasterdataSlots().AdressImport = [this](TDMMain&) {
    auto d = std::make_unique<TImport>();
    d->tenant = tenant_;
    return d;
  };
  m.Importieren();
  // The slot outlives this test, and its function holds a pointer to the fixture. It is emptied so
  // that no later call uses that pointer.
  SalesMasterdataSlots().AdressImport = nullptr;
  EXPECT_EQ(m.Adressen.RecordCount(), 4u);
  EXPECT_TRUE(m.Adressen.Locate("ID", std::string("imp")));
}

// The editor's buttons: payment terms chosen in the options dialog land in
// the address's own row; a removed representative is gone after the save.
TEST_F(AdrTest, EditorActionsChangeTheAddressRows) {
  // "zb1" and "zb0" have no ADR_ID: they are the master terms to choose from. The info texts are
  // spread so that INFO1 has one value twice and one address without a value.
  Exec(tenant_, {"insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, SKONTO, SKONTO_TAGE, TAGE) values ('zb1', '30 Tage netto', 2, "
                 "10, 30)",
                 "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, SKONTO, SKONTO_TAGE, TAGE) values ('zb0', '10 Tage', 0, 0, 10)",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('v1', 'an-own', 'Herr', "
                 "'Vertreter', 'N')",
                 "insert into T_ADR_ZUSVERTRETER (ADR_NR, VERT_ID) values ('kunde', 'v1')",
                 "update T_ADR set INFO1 = 'Messe' where ID in ('kunde', 'lief')",
                 "update T_ADR set INFO2 = 'B' where ID = 'own'"});
  std::vector<int> pages;
  bool ok = true;
  // Notes the requested page and hands back a key even when the dialog is cancelled. The module
  // must therefore go by the result and not by whether a key was filled in.
  SalesMasterdataSlots().AdrOptionen = [&](TDMMain&, int page, TUID& key) {
    pages.push_back(page);
    key = TUID("zb1");
    return ok;
  };
  TDMAdr m(*dm_);
  m.OpenRecord("kunde");
  m.Edit();
  ok = false;  // cancelled: nothing taken over
  m.A_ZahlBed();
  EXPECT_EQ(m.Zahlbed.RecordCount(), 0u);
  ok = true;
  m.A_ZahlBed();
  EXPECT_EQ(m.Zahlbed.AsString("ZAHL_TEXT"), "30 Tage netto");
  EXPECT_EQ(m.MasterZahlbed.AsString("ID"), "zb1");  // the reopened list keeps its place
  m.A_Waehrung();
  EXPECT_EQ(m.MasterWaehrungen.AsString("KUERZEL"), m.Waehrung.AsString("KUERZEL"));
  // These rows arrive after Edit has opened the address, so the new group can be found only if its
  // list is read again.
  Exec(tenant_, {"insert into T_ART_WARENGRUPPE (ID, NAME) values ('wg-z', 'Zubehör')",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, TITEL, NAME1, GESPERRT) values ('v2', 'an-own', "
                 "'Frau', 'Dr.', 'Zett', 'N')",
                 "insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('x1', 'an-kunde', "
                 "'Herr', 'Kunde', 'N')"});
  m.EditWarengruppen();
  EXPECT_TRUE(m.Warengruppen.Locate("ID", std::string("wg-z"))) << "the group list is reopened";
  std::vector<std::string> vertreter;
  for (std::size_t i = 0; i < m.Vertreter.RecordCount(); ++i) vertreter.push_back(m.Vertreter.RowAt(i).AsString("NAME"));
  EXPECT_EQ(vertreter, (std::vector<std::string>{"Herr Vertreter"}));  // own address only, single blanks
  m.OpenOrte();
  EXPECT_TRUE(m.Orte.Locate("ID", std::string("o1")));
  EXPECT_EQ(m.Orte.AsString("PLZ_ORT"), "12345, Ulm");
  // A_ZahlBed ran twice, the cancelled call included, which gives 3 and 3. The pages 1 and 7 come
  // from the later actions.
  EXPECT_EQ(pages, (std::vector<int>{3, 3, 1, 7}));

  ASSERT_TRUE(m.A_ZusVertreter_LoeschenEnabled());
  m.A_ZusVertreter_Loeschen();
  EXPECT_FALSE(m.A_ZusVertreter_LoeschenEnabled());
  m.A_ZusVertreter_Loeschen();  // nothing left: no fault
  m.Save(true);
  SalesMasterdataSlots().AdrOptionen = nullptr;
  // The chosen master terms were copied into a row that carries the address's own ADR_ID: the
  // text, 10 days for SKONTO_TAGE and 30 for TAGE.
  EXPECT_EQ(Q("select ZAHL_TEXT || '/' || SKONTO_TAGE || '/' || TAGE from T_ADR_ZAHLBED where ADR_ID = 'kunde'"),
            "30 Tage netto/10/30");
  EXPECT_EQ(Q("select count(*) from T_ADR_ZUSVERTRETER where ADR_NR = 'kunde'"), "0");

  // Without a registered dialog the buttons change nothing.
  m.OpenRecord("kunde");
  m.Edit();
  m.A_ZahlBed();
  // No change may be left behind and no edit begun, otherwise the record would count as modified
  // although the user got no dialog.
  EXPECT_EQ(m.Zahlbed.ChangeCount(), 0u);
  EXPECT_EQ(m.Zahlbed.State(), memtable::TState::Browse);

  // The info lists offer each value once, the empty one included.
  m.OpenInfoTexte();
  m.Save(false);
  std::vector<std::string> info1, info2;
  for (std::size_t i = 0; i < m.InfoTexte1.RecordCount(); ++i) info1.push_back(m.InfoTexte1.RowAt(i).AsString("INFO"));
  for (std::size_t i = 0; i < m.InfoTexte2.RecordCount(); ++i) info2.push_back(m.InfoTexte2.RowAt(i).AsString("INFO"));
  // INFO1 is "Messe" at two addresses and unset at "own", which makes one empty entry and one
  // "Messe". INFO2 is set at "own" alone.
  EXPECT_EQ(info1, (std::vector<std::string>{"", "Messe"}));
  EXPECT_EQ(info2, (std::vector<std::string>{"", "B"}));
}

// Tests the matching function alone, without a tenant. A condition matches from the start of the
// value, "or" and "and" join several conditions, and "null" stands for an empty value.
TEST(ExpertFilter, ConditionsMatchAsTheGridFilterDoes) {
  struct Case {
    const char* condition;
    const char* value;
    bool matches;
  };
  // In "100_" the underscore must follow the 100 directly, but the value has "%" there, so it
  // fails. In "100%_" the wildcard covers that character and the underscore then matches itself.
  const Case cases[] = {
      {"mül", "Müller GmbH", true},          // at the start, whatever the case
      {"ller", "Müller GmbH", false},        // not in the middle ...
      {"%ller", "Müller GmbH", true},        // ... unless the wildcard says so
      {"m%gmbh", "Müller GmbH", true},       {"m%ag", "Müller GmbH", false},
      {"meier or mül", "Müller GmbH", true}, {"meier or maier", "Müller GmbH", false},
      {"mü and %gmbh", "Müller GmbH", true}, {"mü and %ag", "Müller GmbH", false},
      {"null", "", true},                    {"null", "x", false},
      {"null or x", "x", true},              {"Dr. med", "Dr. med. Hans", true},
      {"100_", "100%_x", false},             // "_" is a plain letter
      {"100%_", "100%_x", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpertFilterMatches(c.condition, c.value), c.matches) << c.condition << " / " << c.value;
}

TEST_F(AdrTest, TheExpertFilterWorksOnTheFetchedRows) {
  std::string caption;
  // Conditions on different fields must all hold. "own" has the right town code but the name "Wir
  // GmbH", which neither ends in "ag" nor starts with "kunde", so it drops out.
  TExpertFilterValues typed = {{"NAME1", "%ag or kunde"}, {"WOHNORT", "12345"}};
  // Takes "typed" by reference, so changing that variable later is enough to simulate a second
  // entry in the dialog.
  SalesMasterdataSlots().AdrExpertFilter = [&](const std::string& c, const std::vector<std::string>& fields,
                                          TExpertFilterValues& v) {
    caption = c;
    EXPECT_EQ(fields.size(), 19u);
    v = typed;
    return true;
  };
  TDMAdr m(*dm_);
  m.SetFilter({});
  m.A_ExpertFilter();
  std::vector<std::string> ids;
  for (m.Adressen.First(); !m.Adressen.Eof(); m.Adressen.Next()) ids.push_back(m.Adressen.AsString("ID"));
  // Sorted because the test is about which rows remain, not about the order of the list.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(caption, "Adresse suchen");
  EXPECT_EQ(ids, (std::vector<std::string>{"kunde", "lief"}));
  // A value of blanks counts as no condition. All three rows return without SetFilter being called
  // again.
  typed = {{"NAME1", " "}};  // nothing typed: all rows again
  m.A_ExpertFilter();
  SalesMasterdataSlots().AdrExpertFilter = nullptr;
  EXPECT_EQ(m.Adressen.RecordCount(), 3u);
}

TEST_F(AdrTest, PrintingHandsTheOpenedListToTheReportDialog) {
  TDMAdr m(*dm_);
  m.FormularID = 1100;
  m.SetFilter({});
  m.Adressen.Locate("ID", std::string("lief"));
  int calls = 0;
  SalesMasterdataSlots().AdrDruck = [&](TDMMain&, memtable::TMemTable& list, int formularID, db::TTransaction* t) {
    ++calls;
    // Compares addresses: the dialog must get the module's own table and not a copy, so that it
    // prints the open list and keeps the current row.
    EXPECT_EQ(&list, &m.Adressen);
    EXPECT_EQ(list.AsString("ID"), "lief");  // on the row the user chose
    EXPECT_EQ(formularID, 1100);
    // ASSERT_NE leaves just the enclosing function, here the lambda, and keeps the next line from
    // using a null transaction.
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Active());
  };
  m.Drucken();
  SalesMasterdataSlots().AdrDruck = nullptr;
  m.Drucken();  // no report windows: nothing happens
  EXPECT_EQ(calls, 1);
}

}  // namespace

// A new address has no postal row yet, so there is no key by which its contacts could be read. The
// contact of another address is added first, so that a read without that restriction would show up
// as a row.
TEST_F(AdrTest, ANewAddressLoadsNoContactsOfOtherAddresses) {
  Exec(tenant_, {"insert into T_ADR_KONTAKT (ID, ANSCHRIFT_ID, ANREDE, NAME1, GESPERRT) values ('k1', 'an-kunde', "
                 "'Herr', 'Fremd', 'N')"});
  TDMAdr m(*dm_);
  m.OpenRecord("");
  m.Edit();
  EXPECT_EQ(m.Kontakte->CDSKontakte.RecordCount(), 0u);
  m.Save(false);
}
