// The cancellation journal's filter on a real tenant: prefixes that
// ignore case, whole days at both ends, and the sort order.
#include <gtest/gtest.h>

#include "OrdersTestSupport.h"
#include "UnitStornoJournal.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// Loads four cancellations into the tenant and checks which of them TDMStornoJournal returns and
// in what order. Each test turns input into a filter with BuildStornoFilter, passes it to
// SetFilter and reads the numbers back through Nummern. The tests call SetFilter again after each
// change of the sort column before they read the rows.
class StornoJournalTest : public OrdersDbTest {
 protected:
  void SetUp() override {
    OrdersDbTest::SetUp();
    // The dates sit at the edges of 10 to 20 December: BL-5 one second before it, RE-10 on its
    // first midnight, re-11 at 23:59 on its last day, AB-1 on the midnight after. So that period
    // must give just RE-10 and re-11.
    Exec(tenant_, {"insert into T_STORNO_JOURNAL (NUMMER, MATCHCODE, TITEL, DATUM, BENUTZER) values ('RE-10', 'Müller', "
                   "'Büro Süd', '2026-12-10 00:00:00', 'anna')",
                   "insert into T_STORNO_JOURNAL (NUMMER, MATCHCODE, TITEL, DATUM, BENUTZER) values ('re-11', 'Meier', "
                   "'Lager', '2026-12-20 23:59:00', 'bernd')",
                   "insert into T_STORNO_JOURNAL (NUMMER, MATCHCODE, TITEL, DATUM, BENUTZER) values ('BL-5', null, "
                   "null, '2026-12-09 23:59:59', 'anna')",
                   "insert into T_STORNO_JOURNAL (NUMMER, MATCHCODE, TITEL, DATUM, BENUTZER) values ('AB-1', 'X', "
                   "'''; drop table T_ADR --', '2026-12-21 00:00:00', 'anna')"});
  }
  static std::vector<std::string> Nummern(const TDMStornoJournal& j) {
    std::vector<std::string> out;
    for (const auto& z : j.Zeilen()) out.push_back(z.Nummer);
    return out;
  }
};

TEST_F(StornoJournalTest, FilterByPrefixesAndWholeDays) {
  TDMStornoJournal j(*dm_);
  const TDateTime von(2026, 12, 10), bis(2026, 12, 20);
  struct TCase {
    const char* why;
    TStornoEingaben e;
    std::vector<std::string> nummern;
  } cases[] = {
      {"the from-date from midnight, the to-date until 23:59", {"", "", "", "", von, bis}, {"RE-10", "re-11"}},
      {"a number prefix in either case", {"Re", "", "", "", von, bis}, {"RE-10", "re-11"}},
      {"a prefix, not a part", {"E-1", "", "", "", von, bis}, {}},
      {"umlauts ignore case too", {"", "mü", "", "", von, bis}, {"RE-10"}},
      {"title and user together", {"", "", "BÜ", "ANNA", von, bis}, {"RE-10"}},
      {"a day before", {"", "", "", "", TDateTime(2026, 12, 9), TDateTime(2026, 12, 9)}, {"BL-5"}},
      {"quotes in the text are only a value", {"", "", "'", "", von, TDateTime(2026, 12, 21)}, {"AB-1"}},
  };
  for (const auto& c : cases) {
    j.SetFilter(BuildStornoFilter(c.e));
    EXPECT_EQ(Nummern(j), c.nummern) << c.why;
  }
  // The title of AB-1 holds a drop statement for this table, so its unchanged count shows that the
  // text stayed data.
  EXPECT_EQ(Q("select count(*) from T_ADR"), "4");
}

TEST_F(StornoJournalTest, SortsByTheChosenColumnAndLocates) {
  TDMStornoJournal j(*dm_);
  const TStornoFilter all = BuildStornoFilter({"", "", "", "", TDateTime(2026, 1, 1), TDateTime(2026, 12, 31)});
  j.SetFilter(all);
  EXPECT_EQ(Nummern(j), (std::vector<std::string>{"AB-1", "BL-5", "RE-10", "re-11"})) << "by number at first";
  j.OrderBy().Select("DATUM");
  j.SetFilter(all);
  EXPECT_EQ(Nummern(j), (std::vector<std::string>{"BL-5", "RE-10", "re-11", "AB-1"}));
  // Selecting the same column a second time reverses the order, so the newest row now comes first.
  j.OrderBy().Select("DATUM");
  j.SetFilter(all);
  EXPECT_EQ(Nummern(j), (std::vector<std::string>{"AB-1", "re-11", "RE-10", "BL-5"}));

  // Row 2 of the descending order is RE-10, which FilterByID must then return alone.
  const std::string id = j.Zeilen()[2].ID;
  j.OpenStorno(all, id);
  EXPECT_EQ(j.GetID(), id);
  j.FilterByID(id);
  EXPECT_EQ(Nummern(j), std::vector<std::string>{"RE-10"});
  j.CloseStorno(true);
  EXPECT_TRUE(j.Zeilen().empty());
}

}  // namespace
