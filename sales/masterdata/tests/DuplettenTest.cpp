// The similar-address search: the distance in percent, the field and
// address tests with their strict thresholds, the search of one address
// and the full scan on a real tenant, and the prefilter of the full scan
// against the comparison of every pair.
#include <random>

#include "LevenshteinDistanz.h"
#include "MasterdataTestSupport.h"
#include "UnitDMAdressDuplettenPruefung.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// The edit distance is divided by the length of the longer text and cut off, not rounded: "kitten"
// and "sitting" need 3 edits over 7 characters, 42.86, so 42. Two empty texts give 0 instead of a
// division by zero, and one empty text gives 100.
TEST(LevenshteinProzent, DistanceInPercentOfTheLongerText) {
  struct TCase {
    const char *A, *B;
    int Percent;
  };
  const TCase cases[] = {
      {"abc", "abd", 33},   {"abc", "", 100},        {"", "abc", 100},       {"", "", 0},
      {"Meier", "Maier", 20}, {"mueller", "müller", 28}, {"12345", "12346", 20}, {"12345", "12399", 40},
      {"abc", "abc", 0},    {"abc", "ABC", 100},     {"kitten", "sitting", 42}, {"a", "b", 100},
      {"Straße", "Strasse", 28},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevenshteinProzent(c.A, c.B), c.Percent) << c.A << " / " << c.B;
    // The order of the arguments must not matter, since the scan may meet a pair either way round.
    EXPECT_EQ(LevenshteinProzent(c.B, c.A), c.Percent) << c.B << " / " << c.A;
  }
}

// Similar means a percentage strictly below the threshold: one edit in five letters is 20, which
// fails at 20 and passes at 21. A text that is empty after trimming counts as similar to whatever
// it is compared with.
TEST(Aehnlich, LowersAToZOnlyTrimsAndIsStrict) {
  struct TCase {
    const char *A, *B;
    int Threshold;
    bool Similar;
  };
  const TCase cases[] = {
      {"12345", "12346", 40, true},   {"12345", "12399", 40, false},  // exactly 40 fails
      {"MEIER", "meier", 1, true},    {"ÄPFEL", "äpfel", 1, false},  // umlauts are not lowered
      {"  Meier\t", "Meier", 1, true}, {"", "irgendwas", 1, true},      {"Anders", "   ", 1, true},
      {"Meier", "Maier", 20, false},  {"Meier", "Maier", 21, true},
  };
  for (const auto& c : cases) EXPECT_EQ(Aehnlich(c.A, c.B, c.Threshold), c.Similar) << c.A << " / " << c.B;
}

TEST(AdressenAehnlich, AllFiveFieldsMustPass) {
  // Filled by position, so a change to the order of the struct's members would silently move these
  // values into other fields.
  const TDuplettenKandidat base{"1", "K-1", "M", "Meier GmbH", "Verwaltung", "", "Haupt-Straße 1", "12345", "Ulm", "N"};
  struct TCase {
    const char* Name;
    // Alters one field of a copy of the base address, so a failing case points at a single field.
    std::function<void(TDuplettenKandidat&)> Change;
    bool Similar;
  };
  const std::vector<TCase> cases = {
      {"same", [](auto&) {}, true},
      {"street without hyphen", [](auto& k) { k.STRASSE = "Hauptstraße 1"; }, true},
      {"street with dots and blanks", [](auto& k) { k.STRASSE = "Haupt.Straße. 1"; }, true},
      {"other street", [](auto& k) { k.STRASSE = "Bahnhofweg 7"; }, false},
      {"postcode 20 %", [](auto& k) { k.PLZ = "12346"; }, true},
      {"postcode 40 %", [](auto& k) { k.PLZ = "12399"; }, false},
      {"empty name 2 matches any", [](auto& k) { k.NAME2 = ""; }, true},
      {"name 2 differs by 25 % or more", [](auto& k) { k.NAME2 = "Vertrieb"; }, false},
      {"name 1 in other case", [](auto& k) { k.NAME1 = "MEIER GMBH"; }, true},
      {"name 3 differs", [](auto& k) { k.NAME3 = "Lager"; }, true},  // empty in base
  };
  for (const auto& c : cases) {
    // A fresh copy per case keeps the changes from adding up.
    TDuplettenKandidat k = base;
    c.Change(k);
    EXPECT_EQ(AdressenAehnlich(base, k), c.Similar) << c.Name;
  }
}

// Builds a small address stock in which each row stands for one rule: near-equal names and
// streets, a blocked address, an unrelated one, a second postal row, a project copy and the
// placeholder.
class DuplettenDbTest : public MasterdataDbTest {
 protected:
  void SetUp() override {
    MasterdataDbTest::SetUp();
    // An address is unblocked unless the caller says otherwise.
    auto adr = [](const std::string& id, const std::string& nr, const char* gesperrt = "N") {
      return "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('" + id + "', 2, '" + nr +
             "', '" + id + "', '" + gesperrt + "')";
    };
    // A postal row for an address. The last argument is the key of a place row, and the postcode
    // that gets compared comes from there.
    auto an = [](const std::string& id, const std::string& adr, const std::string& name, const std::string& strasse,
                 const std::string& ort) {
      return "insert into T_ADR_ANSCHRIFTEN (ID, ADR_ID, ANREDE, NAME1, STRASSE, LAND_PLZ_ORT, RE_ANSCHRIFT, "
             "LI_ANSCHRIFT) values ('" + id + "', '" + adr + "', 'Firma', '" + name + "', '" + strasse + "', '" +
             ort + "', 'J', 'J')";
    };
    // Clears all addresses but the own one first, since the tests expect exact row counts. The own
    // address gets a name and street unlike the others, so it stays out of the results. Each
    // address is inserted ahead of its postal rows, which refer to it.
    Exec(tenant_,
         {"delete from T_ADR where ID <> 'own'", "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o2', '12346', "
                                                 "'Ulm', 'D')",
          "insert into T_ADR_ORT (ID, PLZ, ORT, LAND) values ('o9', '99999', 'Hof', 'D')",
          "update T_ADR_ANSCHRIFTEN set NAME1 = 'Eigene Firma', STRASSE = 'Am Markt 1' where ADR_ID = 'own'",
          adr("meier", "K-1"), an("an-meier", "meier", "Meier", "Hauptstraße 1", "o1"),
          adr("maier", "K-2"), an("an-maier", "maier", "Maier", "Haupt-Straße 1", "o2"),
          adr("meyer", "K-3"), an("an-meyer", "meyer", "Meyer", "Hauptstrasse 1", "o1"),
          adr("gesperrt", "K-4", "J"), an("an-gesperrt", "gesperrt", "Meier", "Hauptstraße 1", "o1"),
          adr("anders", "K-5"), an("an-anders", "anders", "Schulz", "Bahnhofweg 7", "o9"),
          // a second postal row of the first one: the same number
          an("an-meier-b", "meier", "Meier", "Hauptstraße 1", "o1"),
          // copies and the planning-only placeholder are no candidates
          "insert into T_PROJ (ID, PROJ_IDENT, ARCHIV) values ('p1', 'P-1', 'N')",
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT, PROJ_ID) values ('kopie', 2, 'K-1', "
          "'Meier', 'N', 'p1')",
          an("an-kopie", "kopie", "Meier", "Hauptstraße 1", "o1"),
          "insert into T_ADR (ID, ADR_TYP, ADRESSNUMMER, MATCHCODE, GESPERRT) values ('nimbo', 2, 'X', 'qvo_nimbo', "
          "'N')",
          an("an-nimbo", "nimbo", "Meier", "Hauptstraße 1", "o1")});
  }
  // Collects one column in result order, which moves the dataset's cursor. Without rows First() is
  // already false and the list stays empty.
  std::vector<std::string> Column(TDMAdressDuplettenPruefung& s, const std::string& field) {
    std::vector<std::string> v;
    for (bool ok = s.Ergebnis.First(); ok; ok = s.Ergebnis.Next()) v.push_back(s.Ergebnis.AsString(field));
    return v;
  }
};

TEST_F(DuplettenDbTest, OneAddressAgainstTheMasters) {
  // Blocked addresses take part unless switched off: the first search finds one without the option
  // being set.
  TDMAdressDuplettenPruefung s(*dm_);
  // the new address itself (key "meier") is left out; its twin under the same number is found
  EXPECT_EQ(s.SucheAehnliche("meier", "Meier", "", "", "Hauptstraße 1", "12345"), 3);
  std::vector<std::string> ids = Column(s, "ID");
  // Sorted because this test is about which addresses are found, not about their order.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"gesperrt", "maier", "meyer"}));
  s.MitGesperrten = false;
  EXPECT_EQ(s.SucheAehnliche("meier", "Meier", "", "", "Hauptstraße 1", "12345"), 2);
  // without a key the address is listed once per matching postal row
  EXPECT_EQ(s.SucheAehnliche("", "Meier", "", "", "Hauptstraße 1", "12345"), 4);
  // "Schultze" against "Schulz" is two inserted letters out of eight, 25 %, which the test of the
  // first name still lets pass.
  EXPECT_EQ(s.SucheAehnliche("", "Schultze", "", "", "Bahnhofweg 7", "99999"), 1);
  EXPECT_EQ(s.SucheAehnliche("", "Ganz Anders", "", "", "Nirgendwo 3", "55555"), 0);
  // A search without a match has to empty the result, which still held the row of the search
  // before.
  EXPECT_EQ(s.Ergebnis.RecordCount(), 0u);
}

TEST_F(DuplettenDbTest, FullScanGroupsUnderTheFirstHead) {
  TDMAdressDuplettenPruefung s(*dm_);
  s.MitGesperrten = false;
  ASSERT_GT(s.SucheAlle(), 0);
  // order of the query: postcode, place, names; the heads as they come
  const std::vector<std::string> nr = Column(s, "ADRESSNUMMER");
  const std::vector<std::string> id = Column(s, "ID");
  ASSERT_EQ(nr.size(), 3u) << ::testing::PrintToString(id);
  // Postcode 12345 comes before 12346, so Meier and Meyer are read ahead of Maier. The first one
  // becomes the head and the other two are listed below it, marked by the arrow in front of their
  // number.
  EXPECT_EQ(nr[0], "K-1");  // Meier heads
  EXPECT_EQ(nr[1], " -> K-3");
  EXPECT_EQ(nr[2], " -> K-2");
  EXPECT_EQ(std::count(id.begin(), id.end(), "gesperrt"), 0) << "blocked takes no part";
  EXPECT_EQ(std::count(id.begin(), id.end(), "meier"), 1) << "its two postal rows are never paired";
  EXPECT_EQ(std::count(id.begin(), id.end(), "kopie"), 0);
  EXPECT_EQ(std::count(id.begin(), id.end(), "nimbo"), 0);

  // The option is read when the scan starts, and the second scan replaces the rows of the first.
  // The blocked address then appears once.
  s.MitGesperrten = true;
  s.SucheAlle();
  const std::vector<std::string> all = Column(s, "ID");
  EXPECT_EQ(std::count(all.begin(), all.end(), "gesperrt"), 1);
}

TEST_F(DuplettenDbTest, NothingSimilarGivesNoRows) {
  // What remains still contains the second postal row of "meier", the project copy and the
  // placeholder, so zero also shows that none of them is paired with it.
  Exec(tenant_, {"delete from T_ADR where ID in ('maier', 'meyer', 'gesperrt')"});
  TDMAdressDuplettenPruefung s(*dm_);
  EXPECT_EQ(s.SucheAlle(), 0);
}

// Near-duplicates with typing errors: both ways of the full scan give the
// same rows in the same order.
std::vector<TDuplettenKandidat> Stichprobe(std::size_t n, unsigned seed) {
  // The seed fixes the generator's sequence, so a failing seed named in the message can be run
  // again.
  std::mt19937 rnd(seed);
  const std::vector<std::string> namen = {"Meier", "Maier", "Müller", "Mueller", "Schulz", "Schultz", "Becker",
                                          "Bäcker", "Wagner", "Wegner", "Koch", "Kocher"};
  const std::vector<std::string> strassen = {"Hauptstraße", "Haupt-Straße", "Bahnhofweg", "Bahnhofsweg", "Am Markt",
                                             "Marktplatz"};
  std::vector<TDuplettenKandidat> v;
  for (std::size_t i = 0; i < n; ++i) {
    TDuplettenKandidat k;
    k.ID = "a" + std::to_string(i);
    // For 1500 candidates the numbers are drawn from 1425 values, so repeats are certain. They are
    // needed because rows with the same number must not be paired.
    k.ADRESSNUMMER = "K-" + std::to_string(rnd() % (n - n / 20));  // a few numbers twice
    k.NAME1 = namen[rnd() % namen.size()] + (rnd() % 3 ? "" : " GmbH");
    // About half have no second name, and an empty field matches whatever it is compared with.
    k.NAME2 = rnd() % 2 ? "" : namen[rnd() % namen.size()];
    k.STRASSE = strassen[rnd() % strassen.size()] + " " + std::to_string(rnd() % 5);
    // The postcodes lie close together on purpose: many differ in one digit, 20 %, and so pass the
    // postcode test.
    k.PLZ = rnd() % 50 ? std::to_string(10000 + rnd() % 300) : std::string();  // some without postcode
    // Runs after the line above and overwrites its result, an empty postcode included.
    if (rnd() % 40 == 0) k.PLZ = std::to_string(1000 + rnd() % 50);                // four digits
    k.GESPERRT = rnd() % 10 ? "N" : "J";
    v.push_back(k);
  }
  // Brings the sample into postcode order, as the query delivers it. The comparison is by text:
  // empty postcodes come first, and a four-digit 1005 lands between 10049 and 10050. The stable
  // sort keeps equal postcodes in the order they were generated.
  std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.PLZ < b.PLZ; });
  return v;
}

TEST(SucheAlleKandidaten, PrefilterGivesTheGroupsOfThePairScan) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const auto k = Stichprobe(1500, seed);
    for (bool mitGesperrten : {true, false}) {
      // The same candidates go through both ways of the scan; the last argument chooses between
      // them.
      const auto a = SucheAlleKandidaten(k, mitGesperrten, false);
      const auto b = SucheAlleKandidaten(k, mitGesperrten, true);
      // Guards against a hollow success, as two empty results would be equal too.
      ASSERT_GT(a.size(), 10u);
      // Has to stop the test on a mismatch, because the loop below indexes both results with one
      // counter.
      ASSERT_EQ(a.size(), b.size()) << seed;
      for (std::size_t i = 0; i < a.size(); ++i) {
        // Comparing row by row, candidate and position under a head, also catches a different
        // order or grouping that equal totals would hide.
        EXPECT_EQ(a[i].Kandidat, b[i].Kandidat) << seed << " row " << i;
        EXPECT_EQ(a[i].UnterKopf, b[i].UnterKopf) << seed << " row " << i;
      }
    }
  }
}

}  // namespace
