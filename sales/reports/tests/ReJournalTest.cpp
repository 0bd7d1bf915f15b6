// The invoice journal on a real tenant: booking once through the stock
// postings, the list with its filters, and the booking export read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "OrdersTestSupport.h"
#include "SalesMasterdataSlots.h"
#include "TextCodec.h"
#include "UnitDMLager.h"
#include "UnitReJournal.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Puts one invoice and one credit note into the tenant without booking them; each test books what
// it needs. The amounts are chosen so that the export's gross and discount values can be worked
// out by hand.
class ReJournalTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    // The base class comes first, because tenant_ and dm_ used below are set up there.
    OrdersDbTest::SetUp();
    // The slot is filled before any test posts a document, so code that asks it for the journal
    // gets a module on the data module it passes in.
    SalesMasterdataSlots().ReJournal = [](TDMMain& dm) { return std::make_unique<TDMReJournal>(dm); };
    // re1: invoice at 19 % and 7 %; gs1: credit note; the customer has 2 % cash discount and account 10001
    Exec(tenant_,
         {"update T_ADR set FIBU_NUMMER = '10001' where ID = 'kunde'",
          "update T_ADR_ANSCHRIFTEN set TITEL = 'Dr.' where ID = 'an-kunde'",
          "update T_MWST set FIBU_NUMMER = '8400' where ID = 'mw19'",
          "update T_MWST set FIBU_NUMMER = '8300' where ID = 'mw7'",
          "insert into T_ADR_ZAHLBED (ID, ZAHL_TEXT, ADR_ID, SKONTO) values ('zb', '14 Tage 2 %', 'kunde', 2)",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV, DATUM) "
          "values ('re1', 'p1', 'kunde', -5, 'RE-1', 'R1', 'N', '2026-12-21')",
          "insert into T_VORGANG (ID, PROJ_ID, KUNDEN_ID, VORGANGSART, VORGANGSNUMMER, MATCHCODE, ARCHIV, DATUM) "
          "values ('gs1', 'p1', 'kunde', -6, 'GS-1', 'G1', 'N', '2026-12-03')",
          "insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST, GESAMTNETTO) values ('m1', 're1', 19, 100)",
          "insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST, GESAMTNETTO) values ('m2', 're1', 7, 50)",
          "insert into T_VORGANG_MWST (ID, VORGANG_ID, MWST, GESAMTNETTO) values ('m3', 'gs1', 19, 20)"});
    dir_ = std::filesystem::temp_directory_path() / ("kelmoria-rejournal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The slots are shared beyond this fixture, so the factory is taken out again and does not
    // reach later tests. The base class goes last, in reverse of SetUp.
    SalesMasterdataSlots().ReJournal = nullptr;
    std::filesystem::remove_all(dir_);
    OrdersDbTest::TearDown();
  }
  // Books through a module object of its own and without a caller's transaction. The booking is
  // then visible to the separate objects with which the tests read the list.
  void Buche(const std::string& vorgangID) {
    TDMReJournal j(*dm_);
    j.InsertBuchung(nullptr, vorgangID);
  }
  // Keeps the order of the list, so comparing the result checks sorting as well as filtering.
  static std::vector<std::string> Nummern(const TDMReJournal& j) {
    std::vector<std::string> out;
    for (const auto& z : j.Zeilen()) out.push_back(z.Vorgangsnummer);
    return out;
  }
  // Splits one line into fields without their quote marks. It starts with one empty field and adds
  // another at each semicolon outside quotes, so a line that ends with a semicolon gives one more,
  // empty field: "a;b;" gives three.
  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"') {
        // Inside quotes a doubled mark stands for one: the extra ++i skips its partner. The field
        // "Werk ""Nord""" is read as Werk "Nord".
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
        else quoted = !quoted;
      } else if (c == ';' && !quoted) {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  }
  std::filesystem::path dir_;
};

TEST_F(ReJournalTest, StockPostingsBookADocumentOnceAndCancellingRemovesIt) {
  TDMLager lager(*dm_);
  lager.RechnungBuchen("re1");
  // Posting again must neither fail nor add a second row, as the counts below show.
  lager.RechnungBuchen("re1");  // printed a second time
  lager.GutschriftBuchen("gs1");
  lager.GutschriftBuchen("gs1");
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 're1'"), "1");
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 'gs1'"), "1");
  // the database gives key and booking date
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where ID is not null and RE_DATUM = current_date"), "2");

  {
    // The block ends the life of this transaction before the count below and before the next
    // cancellation starts a new one.
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    lager.RechnungStornieren(&t, "re1");
    // the cancelling transaction sees its own removal, the journal module's check too
    EXPECT_FALSE(TDMReJournal(*dm_).IsGebucht(&t, "re1"));
    t.Rollback();
  }
  // The rollback must undo the removal, so cancelling may only work inside the transaction it is
  // given.
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL where VORGANG_ID = 're1'"), "1") << "a rollback keeps the booking";
  {
    db::TTransaction t(&dm_->IBDatabase1);
    t.Start();
    // Invoice and credit note are cancelled in one transaction and disappear together with its
    // commit.
    lager.RechnungStornieren(&t, "re1");
    lager.GutschriftStornieren(&t, "gs1");
    t.Commit();
  }
  EXPECT_EQ(Q("select count(*) from T_RE_JOURNAL"), "0");
  TDMReJournal j(*dm_);
  // Without a transaction the check sees the committed state, in which the booking is gone.
  EXPECT_FALSE(j.IsGebucht(nullptr, "re1"));
}

TEST_F(ReJournalTest, ListFiltersByPeriodAndProject) {
  Buche("re1");
  Buche("gs1");
  TDMReJournal j(*dm_);
  struct TCase {
    const char* why;
    std::string projID;
    // An unset end is not the same as an early or late date: the period only filters when both
    // ends are given, as the case with one end shows.
    std::optional<TDateTime> von, bis;
    std::vector<std::string> nummern;
  } cases[] = {
      {"no period: all, newest booking first (same day: by number, descending)", "", {}, {}, {"RE-1", "GS-1"}},
      {"the document date decides, both ends included", "", TDateTime(2026, 12, 3), TDateTime(2026, 12, 20),
       {"GS-1"}},
      {"a one-day period holds that day", "", TDateTime(2026, 12, 21), TDateTime(2026, 12, 21), {"RE-1"}},
      {"one end missing: all dates", "", TDateTime(2026, 12, 25), {}, {"RE-1", "GS-1"}},
      {"another project", "p-none", {}, {}, {}},
      {"the project", "p1", {}, {}, {"RE-1", "GS-1"}},
  };
  for (const auto& c : cases) {
    // The end of the period is passed before its start. Both have the same type, so swapping them
    // would compile.
    j.OpenFiltered("", c.projID, c.bis, c.von);
    EXPECT_EQ(Nummern(j), c.nummern) << c.why;
  }
  // The first argument picks a single document by its ID and needs neither project nor period.
  j.OpenFiltered("gs1", "", {}, {});
  EXPECT_EQ(Nummern(j), std::vector<std::string>{"GS-1"});

  // the address in two lines, empty parts keeping their blanks
  j.OpenFiltered("re1", "", {}, {});
  ASSERT_EQ(j.Zeilen().size(), 1u);
  EXPECT_EQ(j.Zeilen()[0].Anschrift, "Firma Dr. Kunde KG  \rGasse 2\r12345 Ulm");
  EXPECT_EQ(j.Zeilen()[0].AdresseKunde, "K-1 KUNDE");

  // sorting by number: ascending first, then descending
  j.OrderBy().Select("VORGANGSNUMMER");
  j.OpenFiltered("", "", {}, {});
  EXPECT_EQ(Nummern(j), (std::vector<std::string>{"GS-1", "RE-1"}));
  j.OrderBy().Select("VORGANGSNUMMER");
  j.OpenFiltered("", "", {}, {});
  EXPECT_EQ(Nummern(j), (std::vector<std::string>{"RE-1", "GS-1"}));
}

TEST_F(ReJournalTest, BadInputKeepsTheListAndSaysWhy) {
  Buche("re1");
  Buche("gs1");
  TDMReJournal j(*dm_);
  // Loads two rows as the state that the failing calls below must leave untouched.
  j.OpenFiltered("", "", {}, {});
  ASSERT_EQ(j.Zeilen().size(), 2u);

  // a period that ends before it starts
  try {
    // With the end passed first, this asks for 10 December to 1 December.
    j.OpenFiltered("", "", TDateTime(2026, 12, 1), TDateTime(2026, 12, 10));
    FAIL() << "no message";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Zeitraum"), std::string::npos) << e.what();
  }
  // The old rows are still there, so the period is checked before the list is cleared.
  EXPECT_EQ(j.Zeilen().size(), 2u);

  // a failing query is reported, not shown as an empty journal
  db::TTransaction stopped(&dm_->IBDatabase1);
  j.SetTransaction(&stopped, 0);
  try {
    j.OpenFiltered("", "", {}, {});
    FAIL() << "no message";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Rechnungsjournal konnte nicht"), std::string::npos) << e.what();
  }
  EXPECT_EQ(j.Zeilen().size(), 2u);
  // Takes the module back to its own transaction. The later calls need a working one, and the
  // stopped one is destroyed before j at the end of the test.
  j.SetTransaction(nullptr, 0);

  // a journal row whose document was deleted is left out; the row itself stays
  Exec(tenant_, {"delete from T_VORGANG_MWST where VORGANG_ID = 'gs1'", "delete from T_VORGANG where ID = 'gs1'"});
  // The data changed after the list was opened, so the journal is closed before the OpenFiltered
  // that has to show the change.
  j.CloseJournal(true);
  j.OpenFiltered("", "", {}, {});
  EXPECT_EQ(Nummern(j), std::vector<std::string>{"RE-1"});
  // The check looks at the journal row alone and does not need the document, unlike the list.
  EXPECT_TRUE(j.IsGebucht(nullptr, "gs1"));

  // an unwritable export path: a message, and nothing written
  const auto path = dir_ / "fehlt" / "export.csv";
  try {
    j.ExportBuchungen(path.string(), ',');
    FAIL() << "no message";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("nicht geschrieben"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ReJournalTest, BookingExportReadsBackAsATable) {
  Buche("re1");
  Buche("gs1");
  // a second invoice address lists the invoice twice
  Exec(tenant_, {"insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('an-kunde-b', 'kunde', 'Firma', 'Kunde Filiale', 'o1', 'J', 'N')",
                 "update T_ADR_ANSCHRIFTEN set TITEL = 'Werk \"Nord\"' where ID = 'an-kunde-b'",
                 "insert into T_ADR_WAEHRUNG (ID, ADR_ID, KUERZEL, FAKTOR, DEFAULTW) values ('w', 'kunde', ' eur ', 1, "
                 "'J')"});
  TDMReJournal j(*dm_);
  // Ascending by number, so the credit note has to lead the file.
  j.OrderBy().Select("VORGANGSNUMMER");
  j.OpenFiltered("", "", {}, {});
  const auto path = dir_ / "buchungen.csv";
  j.ExportBuchungen(path.string(), ',');

  std::ifstream in(path, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  const std::string file = raw.str();
  // With fewer than two bytes the subtraction below would wrap round, so the test stops here.
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n") << "the last line ends with CR LF";
  // The umlaut must be the single byte E4; in UTF-8 it would take two bytes and the search would
  // find nothing.
  EXPECT_NE(file.find("\"W\xE4hrung\";"), std::string::npos) << "cp1252";

  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(Cp1252ToUtf8(file));
  // getline cuts at LF only, so each line must still end with its CR, which is checked and then
  // removed. A line with a bare LF would fail here.
  for (std::string line; std::getline(lines, line);) {
    ASSERT_FALSE(line.empty() || line.back() != '\r');
    line.pop_back();
    rows.push_back(Split(line));
  }
  ASSERT_EQ(rows.size(), 1u + 2 * (1 + 2)) << "header; for each of two invoice addresses GS-1 and RE-1 with two rates";
  ASSERT_EQ(rows[0].size(), 30u) << "29 titles, each followed by a semicolon";
  EXPECT_EQ(rows[0][0], "Währung");
  EXPECT_EQ(rows[0][28], "BankBic");
  EXPECT_EQ(rows[0][29], "");

  // fields: currency, amount, number, date, number, name, -, account, -, revenue account, -, title, -, -, rate,
  // -, customer number, -, -, -, -, discount
  std::set<std::vector<std::string>> expected = {
      {"EUR", "+23,8", "GS-1", "0312", "GS-1", "KUNDE", "", "10001", "", "8400", "", "Dr.", "", "", "19", "", "K-1",
       "", "", "", "", "23,32"},
      {"EUR", "+23,8", "GS-1", "0312", "GS-1", "KUNDE", "", "10001", "", "8400", "", "Werk \"Nord\"", "", "", "19", "",
       "K-1", "", "", "", "", "23,32"},
      {"EUR", "-119", "RE-1", "2112", "RE-1", "KUNDE", "", "10001", "", "8400", "", "Dr.", "", "", "19", "", "K-1",
       "", "", "", "", "116,62"},
      {"EUR", "-53,5", "RE-1", "2112", "RE-1", "KUNDE", "", "10001", "", "8300", "", "Dr.", "", "", "7", "", "K-1", "",
       "", "", "", "52,43"},
      {"EUR", "-119", "RE-1", "2112", "RE-1", "KUNDE", "", "10001", "", "8400", "", "Werk \"Nord\"", "", "", "19", "",
       "K-1", "", "", "", "", "116,62"},
      {"EUR", "-53,5", "RE-1", "2112", "RE-1", "KUNDE", "", "10001", "", "8300", "", "Werk \"Nord\"", "", "", "7", "",
       "K-1", "", "", "", "", "52,43"},
  };
  // Compared as a set, because the order of the two addresses is not fixed; the row count above
  // already rules out lost or doubled lines. Worked through: 20 net at 19 % is 23.80, less 2 % is
  // 23.324, written as 23,32. 100 at 19 % gives 119 and 116,62, while 50 at 7 % gives 53,5 and
  // 52,43. Invoices carry a minus, credit notes a plus.
  std::set<std::vector<std::string>> got(rows.begin() + 1, rows.end());
  EXPECT_EQ(got, expected);
  EXPECT_EQ(rows[1][2], "GS-1") << "the list's order";
}

TEST_F(ReJournalTest, LedgerAccountFallsBackToTheMasterAddress) {
  // the document's customer is a copy without an account; its master has one
  Exec(tenant_, {"insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, VORGANG_ID) values ('kopie', 2, "
                 "'K-1', 'KUNDE', 'N', 're1')",
                 "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, LAND_PLZ_ORT, RE_ANSCHRIFT, LI_ANSCHRIFT) "
                 "values ('an-kopie', 'kopie', 'Firma', 'Kunde KG', 'o1', 'J', 'J')",
                 "update T_VORGANG set KUNDEN_ID = 'kopie' where ID = 're1'"});
  Buche("re1");
  TDMReJournal j(*dm_);
  j.OpenFiltered("", "", {}, {});
  auto lines = j.BuchungsZeilen('.');
  // The header and one line for each of the invoice's two tax rates.
  ASSERT_EQ(lines.size(), 3u);
  // Field 7 is the ledger account. The copy has none, so the value comes from the customer's
  // master record.
  EXPECT_EQ(Split(lines[1])[7], "10001");
  // Field 21 is the amount after cash discount. Payment terms are not taken from the master as the
  // account is, so it stays empty.
  EXPECT_EQ(Split(lines[1])[21], "") << "the copy has no payment terms";
  Exec(tenant_, {"update T_ADR set FIBU_NUMMER = null where ID = 'kunde'"});
  // The account was removed after the list was read, so the journal is closed and read anew;
  // otherwise the old value could still be shown.
  j.CloseJournal(true);
  j.OpenFiltered("", "", {}, {});
  EXPECT_EQ(Split(j.BuchungsZeilen('.')[1])[7], "") << "neither has one";
}

TEST_F(ReJournalTest, EmptyListWritesTheHeaderAlone) {
  TDMReJournal j(*dm_);
  // A journal without bookings is a normal result and raises no message, unlike a query that
  // fails.
  j.OpenFiltered("", "", {}, {});
  const auto path = dir_ / "leer.csv";
  j.ExportBuchungen(path.string(), ',');
  EXPECT_EQ(std::filesystem::file_size(path), j.BuchungsZeilen(',')[0].size() - 3 + 2)
      << "one line: three umlauts one byte each in cp1252, CR LF";
}

// Checks the three format functions without a database. The kind decides the sign of the amount:
// -5 gives a minus even for zero, -6 a plus. The discounted amount carries no sign.
TEST(ReJournalFormat, AmountsDiscountsAndCurrencies) {
  struct {
    int art;
    const char* brutto;
    const char* skonto;
    const char* betrag;
    const char* rest;
  } money[] = {
      {-5, "119", "2", "-119", "116,62"},
      {-6, "119", "2", "+119", "116,62"},
      {-5, "0.1234", "0", "-0,1234", ""},      // no discount: empty
      {-5, "100", "0.01", "-100", "99,99"},    // 100 - 0.01 = 99.99
      {-5, "0.0001", "50", "-0,0001", "0,00"},  // 0.00005 rounds to even: 0
      {-5, "0", "2", "-0", ""},
  };
  for (const auto& m : money) {
    // Amounts keep up to four decimals without padding, so 0.1234 stays complete, while the
    // discounted amount below is rounded to two.
    EXPECT_EQ(BuchungsBetrag(m.art, Currency::FromString(m.brutto), ','), m.betrag);
    // The discount is a percentage: 2 % of 119 is 2.38 and leaves 116,62. A zero discount or a
    // zero amount gives an empty field.
    EXPECT_EQ(SkontoBetrag(Currency::FromString(m.brutto), Currency::FromString(m.skonto), ','), m.rest)
        << m.brutto << " at " << m.skonto << " %";
  }
  struct {
    const char* in;
    const char* out;
  } currencies[] = {{"", "EUR"}, {"€", "EUR"}, {" usd  ", "USD"}, {"chf", "CHF"}};
  // Blanks around the code are removed and letters raised; an empty entry and the euro sign both
  // become EUR.
  for (const auto& c : currencies) EXPECT_EQ(BuchungsWaehrung(c.in), c.out) << c.in;
}

}  // namespace
