// Mask expansion, phone normalisation, sort order, required fields and the
// Boolean texts of settings: no database needed.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>

#include "UnitDMKopien.h"
#include "UnitNormalizePhoneNumber.h"
#include "UnitNummernmaske.h"
#include "UnitOrderBy.h"
#include "UnitPflichtfelder.h"
#include "UnitSettings.h"
#include "Database.h"

using namespace kelmoria;

namespace {
// Dates are fixed so that the expected numbers hold on whatever day the tests run. December gives
// a two-digit month, whose last digit is 2 for a single |M; March shows the leading zero, 03.
const TDateTime kDec2026(2026, 12, 20);
const TDateTime kMar2026(2026, 3, 5);
}  // namespace

// Each row feeds one mask to both methods. GetLikeMask fills in year, month and short code and
// leaves one underscore per |X; GetNextNumber fills the same places with the highest number plus
// one, padded with zeros. So MS26099 gives counter 099, then 100, and MS26100. An empty or
// unreadable highest number starts the counter at 1.
TEST(Nummernmaske, ExpandsAndCounts) {
  struct Case {
    const char* mask;
    const char* kuerzel;
    TDateTime date;
    const char* highest;
    const char* like;
    const char* next;
  } cases[] = {
      {"GU-|J|J-|M|M-|X|X|X|X", "MS", kDec2026, "GU-26-12-0041", "GU-26-12-____", "GU-26-12-0042"},
      {"GU-|J|J-|M|M-|X|X|X|X", "MS", kDec2026, "", "GU-26-12-____", "GU-26-12-0001"},
      {"|K|K|J|J|X|X|X", "MS", kDec2026, "MS26099", "MS26___", "MS26100"},
      {"A-|X|X", "MS", kDec2026, "A-7B", "A-__", "A-01"},  // non-digit restarts
      {"A-|X|X", "MS", kDec2026, "A-7", "A-__", "A-01"},   // too short
      {"P2026", "MS", kDec2026, "P2026", "P2026", "P2026"},
      {"|J|J|J|J|J", "", kDec2026, "", "62026", "62026"},  // five years: last digit, then all four
      {"|J", "", kDec2026, "", "6", "6"},
      {"|M|M", "", kMar2026, "", "03", "03"},
      {"|M", "", kDec2026, "", "2", "2"},
      {"|K|K|K-|X", "AB", kDec2026, "AB--5", "AB--_", "AB--6"},
      {"|K|K", "", kDec2026, "", "--", "--"},              // no short code
      {"|K|K|K|K|K", "ABCDEF", kDec2026, "", "ABCD-", "ABCD-"},  // cut to four
      // the code counts characters, not bytes
      {"|K|K|K|K", "MÜLLER", kDec2026, "", "MÜLL", "MÜLL"},
      {"|K|K|K|K", "ÄB", kDec2026, "", "ÄB--", "ÄB--"},
      {"|K|K|K-|X", "ÄB", kDec2026, "ÄB--5", "ÄB--_", "ÄB--6"},
      {"|K|K|K|K-|X|X", "ÄÖÜß", kDec2026, "ÄÖÜß-07", "ÄÖÜß-__", "ÄÖÜß-08"},
      {"|K-|J|J|X|X", "Ø", kDec2026, "Ø-2641", "Ø-26__", "Ø-2642"},
      {"|j|x-|X", "", kDec2026, "", "|j|x-_", "|j|x-1"},   // small letters are no placeholders
      {"||J%_|X", "", kDec2026, "|6%_3", "|6%__", "|6%_4"},
      {"", "MS", kDec2026, "anything", "", ""},
      {"N|X|X|X|X|X|X|X|X|X|X", "", kDec2026, "N9999999999", "N__________", "N0000000001"},  // beyond int32
  };
  for (const auto& c : cases) {
    // A fresh object per row keeps the short code of one row out of the next.
    TNummernmaske m;
    m.SetKuerzel(c.kuerzel);
    EXPECT_EQ(m.GetLikeMask(c.mask, c.date), c.like) << c.mask;
    EXPECT_EQ(m.GetNextNumber(c.mask, c.highest, c.date), c.next) << c.mask << " after " << c.highest;
  }
}

// The limit applies when the code is set, before any mask is expanded. In UTF-8 MÜLLER has seven
// bytes, and a cut after four bytes would leave MÜL instead of MÜLL.
TEST(Nummernmaske, ShortCodeIsCutToFourCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"MÜLLER", "MÜLL"}, {"ÄÖÜßE", "ÄÖÜß"}, {"ÄB", "ÄB"}, {"ABCDEF", "ABCD"}, {"", ""}};
  for (const auto& [code, kept] : cases) {
    TNummernmaske m;
    m.SetKuerzel(code);
    EXPECT_EQ(m.Kuerzel(), kept) << code;
  }
}

// A99 has used up its two places, as 100 needs three. N2147483647 would still have room in ten
// places, but the next value exceeds a 32-bit int and is refused rather than wrapped.
TEST(Nummernmaske, ExhaustedCounterIsRefused) {
  TNummernmaske m;
  EXPECT_THROW(m.GetNextNumber("A|X|X", "A99", kDec2026), ENummernmaske);
  EXPECT_THROW(m.GetNextNumber("N|X|X|X|X|X|X|X|X|X|X", "N2147483647", kDec2026), ENummernmaske);
  try {
    m.GetNextNumber("A|X|X", "A99", kDec2026);
    // Without this a call that returns normally would skip the catch block and the test would pass
    // unnoticed.
    ADD_FAILURE();
  } catch (const ENummernmaske& e) {
    // the mask and the highest number in their places of the translated text
    EXPECT_STREQ(e.what(),
                 "Der Nummernkreis \"A|X|X\" ist erschöpft: die Nummer nach \"A99\" hat keinen Platz in der Maske.");
  }
}

// StoreWithDrawnNumber draws a number, hands it to the store callback and repeats both steps when
// that reports a duplicate key. It returns the number that was finally stored.
TEST(Nummernmaske, DuplicateStoreDrawsAgain) {
  int draws = 0;
  std::vector<std::string> tried;
  auto number = StoreWithDrawnNumber([&] { return "N" + std::to_string(++draws); },
                                     [&](const std::string& n) {
                                       tried.push_back(n);
                                       // The attempt is recorded before this check, so sizes 1 and
                                       // 2 throw and the third attempt succeeds with N3.
                                       if (tried.size() < 3)
                                         throw db::EDatabaseError("dup", -803, db::gds::UniqueKey);
                                     });
  EXPECT_EQ(number, "N3");
  EXPECT_EQ(tried, (std::vector<std::string>{"N1", "N2", "N3"}));
  // Any other failure passes on at once.
  draws = 0;
  EXPECT_THROW(StoreWithDrawnNumber([&] { return std::to_string(++draws); },
                                    [](const std::string&) { throw db::EDatabaseError("x", -901, db::gds::IoError); }),
               db::EDatabaseError);
  // A single draw proves that the error was not retried.
  EXPECT_EQ(draws, 1);
}

// The bracketed (0) has to be recognised before brackets are stripped, or +49 (0) 30 would keep
// its zero. A leading 00 stays, a single leading 0 gives way to 0049, and other numbers get 0049
// in front. Blank input stays empty, while a lone dash still yields the prefix.
TEST(NormalizePhoneNumber, StepOrder) {
  TNormalizePhoneNumber n;
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"030 / 123-45", "00493012345"}, {"+49 (0) 30 12345", "00493012345"}, {"0043 1 234", "00431234"},
      {"12345", "004912345"},          {"-", "0049"},                        {"  \t ", ""},
      {"", ""},                        {"0800-CALL", "0049800CALL"},         {"(030)123", "004930123"},
  };
  for (const auto& c : cases) EXPECT_EQ(n.Normalize(c.in), c.out) << c.in;

  // Here the leading 00 does not count as international, unlike 0043 above: both zeros go and 0049
  // takes their place.
  EXPECT_EQ(n.NormalizeWithPrefix("00301234"), "0049301234");
  EXPECT_EQ(n.NormalizeForDialing(""), "");
  // Dialing puts one more 0 before the normalised 00493012; empty input gets none.
  EXPECT_EQ(n.NormalizeForDialing("030 12"), "0004930" "12");
  // With an empty prefix the leading 0 is still removed, but nothing replaces it.
  n.CountryPrefix = "";
  EXPECT_EQ(n.Normalize("030 12345"), "3012345");
}

// Selecting the same column again steps through ascending and descending of one variant, then on
// to the next variant, and wraps after the last. Descending adds desc to each column of the list,
// since SQL applies it to one column at a time.
TEST(OrderBy, ClickCycleAndDescendingRewrite) {
  int images = 0;
  TOrderBy o(&images);
  o.AddVariant("A", "order by X");
  o.AddVariant("A", "order by PLZ, ORT, LAND");
  o.AddVariant("B", "order by B1");
  EXPECT_TRUE(o.HasColumn("A"));
  EXPECT_FALSE(o.HasColumn("a"));
  EXPECT_EQ(o.VariantCount("C"), 0);

  const char* expected[] = {"order by X", "order by X desc", "order by PLZ, ORT, LAND",
                            "order by PLZ desc, ORT desc, LAND desc", "order by X"};
  for (const char* e : expected) {
    o.Select("A");
    EXPECT_EQ(o.GetOrderBy(), e);
  }
  // Variant index is kept across columns and falls back to 0 for a shorter list.
  o.Select("A");
  o.Select("A");  // A variant 1 ascending
  o.Select("B");
  EXPECT_EQ(o.GetOrderBy(), "order by B1");
  // An unknown column clears the order instead of keeping that of B.
  o.Select("unknown");
  EXPECT_EQ(o.GetOrderBy(), "");

  EXPECT_THROW(TOrderBy(nullptr), std::runtime_error);
}

// DrawTitleCell calls back once per variant of the column, at x 100 - 18 = 82 and 14 further down
// each time: 10, 24, 38. Image 0 marks variants that are not selected.
TEST(OrderBy, TitleMarkers) {
  int images = 0;
  TOrderBy o(&images);
  o.AddVariant("A", "order by A1");
  o.AddVariant("A", "order by A2");
  o.AddVariant("A", "order by A3");
  o.AddVariant("B", "order by B");
  o.Select("B");
  std::vector<std::array<int, 3>> drawn;
  auto draw = [&](int i, int x, int y) { drawn.push_back({i, x, y}); };
  o.DrawTitleCell(draw, 100, 10, "A");
  EXPECT_EQ(drawn, (std::vector<std::array<int, 3>>{{0, 82, 10}, {0, 82, 24}, {0, 82, 38}}));
  drawn.clear();
  o.Select("A");
  o.Select("A");
  o.Select("A");  // variant 1 ascending
  o.DrawTitleCell(draw, 100, 10, "A");
  // Index 1 is the second variant, the one now active, so its image changes.
  EXPECT_EQ(drawn[1][0], 1);
  drawn.clear();
  o.DrawTitleCell(draw, 100, 10, "none");
  EXPECT_TRUE(drawn.empty());
}

namespace {
// The map keeps three states apart: a missing key, a null value and an empty string. IsNull uses
// at(), which throws for a missing key, so HasField must be asked first.
struct TMapRecord : TRequiredFieldRecord {
  std::map<std::string, std::optional<std::string>> fields;
  bool HasField(const std::string& n) const override { return fields.count(n) > 0; }
  bool IsNull(const std::string& n) const override { return !fields.at(n).has_value(); }
};
}  // namespace

// Loading trims blanks and skips empty entries; saving always writes the dot and a closing
// semicolon, hence T_ART becomes T_ART. with an empty field name.
TEST(Pflichtfelder, StoredFormAndCheck) {
  TUserDefinedRequiredFieldList list;
  list.LoadFromText("T_ADR.NAME1; T_ADR.PLZ;;T_ART;T_ADR.E_MAIL");
  // ASSERT stops here on a wrong count, because the item accesses below rely on it.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Items(1).FieldName, "PLZ");
  EXPECT_EQ(list.Items(2).TableName, "T_ART");
  EXPECT_EQ(list.Items(2).FieldName, "");
  EXPECT_EQ(list.SaveToText(), "T_ADR.NAME1;T_ADR.PLZ;T_ART.;T_ADR.E_MAIL;");
  EXPECT_TRUE(list.Contains("t_adr", "plz"));
  EXPECT_FALSE(list.Contains("T_ART", "PLZ"));
  list.LoadFromText("T_X.Y;");
  EXPECT_EQ(list.Count(), 5);  // appended, not replaced

  TMapRecord rec;
  rec.fields = {{"NAME1", std::string("")}, {"E_MAIL", std::nullopt}};  // PLZ absent: skipped
  try {
    list.CheckDataSet("t_adr", rec);
    FAIL() << "null field passed";
  } catch (const db::EDatabaseError& e) {
    // NAME1 comes first in the list but holds an empty string, which is not null, so the message
    // names E_MAIL.
    EXPECT_STREQ(e.what(), "Feld 'E_MAIL' muss einen Wert haben");
  }
  // The T_ART entry has no field name and demands nothing of the record.
  EXPECT_NO_THROW(list.CheckDataSet("T_ART", rec));
  rec.fields["E_MAIL"] = "a@b";
  EXPECT_NO_THROW(list.CheckDataSet("T_ADR", rec));
}

TEST(Settings, BooleanTexts) {
  struct Case {
    const char* text;
    bool ok, value;
  } cases[] = {{"True", true, true}, {"FALSE", true, false}, {"tRuE", true, true}, {"0", true, false},
               {"1", true, true},    {"-7", true, true},     {"J", false, false},  {"", false, false},
               {"yes", false, false}};
  for (const auto& c : cases) {
    // Starting from the opposite value exposes a call that reports success without writing the
    // result.
    bool v = !c.value;
    EXPECT_EQ(TryStrToBool(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  TSettingsList s(nullptr);
  s.SetValue("A", "J");
  s.SetValue("E", "");
  s.SetBool("B", true);
  EXPECT_TRUE(s.GetBool("A", true));  // not a Boolean text: default
  EXPECT_FALSE(s.GetBool("A", false));
  EXPECT_TRUE(s.GetBool("B", false));
  EXPECT_EQ(s.GetValue("B", ""), "True");
  // A stored empty text counts as not set, so the default is returned.
  EXPECT_EQ(s.GetValue("E", "def"), "def");
  EXPECT_FALSE(s.Contains("b"));
  s.SetValue("B", "x");
  // Setting B again replaced its value, leaving A, E and B.
  EXPECT_EQ(s.Items().size(), 3u);
}

// An ISO week belongs to the year that holds its Thursday. 1 January 2027 is a Friday and still
// falls in week 53 of 2026, while Monday 30 December 2024 already opens week 1 of 2025.
TEST(VorgangBase, IsoWeeks) {
  struct Case {
    int y, m, d, week;
  } cases[] = {{2027, 1, 1, 53}, {2026, 12, 31, 53}, {2026, 1, 1, 1}, {2024, 12, 30, 1}, {2021, 1, 3, 53},
               {2025, 6, 18, 25}};
  for (const auto& c : cases) EXPECT_EQ(IsoWeekOf(TDateTime(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
}
