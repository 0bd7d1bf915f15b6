/*
 * Tests price rounding from the single rule up to the cache that fetches rule lists from a server.
 * Rules change a price in place, and a list passes the result of one rule on to the next. The
 * cache tests replace the server with a fake that counts calls, which shows when an answer came
 * from memory. They also fix what callers get for empty ids, unknown ids, lost connections and
 * unreadable answers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "UnitRounding.h"

using namespace kelmoria;
using namespace kelmoria::configurator;

namespace {

Currency C(const char* text) { return Currency::FromString(text); }

struct TRuleCase {
  const char* price;
  const char* min;
  const char* max;
  const char* typ;
  // Step width of the rounding; zero or a negative value rounds to whole units.
  const char* precision;
  // Added before the rounding step, while addAfter is added to the rounded result.
  const char* addBefore;
  const char* addAfter;
  const char* expected;
};

class RoundingRule : public testing::TestWithParam<TRuleCase> {};

TEST_P(RoundingRule, Applies) {
  const TRuleCase& c = GetParam();
  const TRounding rule("R", 1, C(c.min), C(c.max), c.typ, C(c.precision), C(c.addBefore), C(c.addAfter));
  Currency price = C(c.price);
  rule.RundungAnwenden(price);
  EXPECT_EQ(price.ToString(), c.expected) << c.price << " " << c.typ << " " << c.precision;
}

// The fourth UP row shows the order: 12.34 + 0.5 = 12.84, up to 13, then - 0.01 = 12.99. A price
// outside min and max stays untouched, as -0.01 does. COM moves halves away from zero and ECOM to
// the even neighbour, so -2.5 gives -3 and -2. DOWN and UP follow the number line, not the
// magnitude: -2.5 gives -3 and -2. The unknown type XX skips the rounding but still adds addAfter.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundingRule,
    testing::Values(TRuleCase{"12.3456", "0", "1000", "COM", "0.05", "0", "0", "12.35"},
                    TRuleCase{"12.3456", "0", "1000", "DOWN", "0.05", "0", "0", "12.3"},
                    TRuleCase{"12.3456", "0", "1000", "UP", "0", "0", "0", "13"},
                    TRuleCase{"12.3456", "0", "1000", "UP", "-1", "0", "0", "13"},
                    TRuleCase{"12", "0", "1000", "UP", "0", "0", "0", "12"},
                    TRuleCase{"12.3456", "0", "1000", "XX", "0.05", "0", "1", "13.3456"},
                    TRuleCase{"2.345", "0", "1000", "ECOM", "0.01", "0", "0", "2.34"},
                    TRuleCase{"2.355", "0", "1000", "ECOM", "0.01", "0", "0", "2.36"},
                    TRuleCase{"12.34", "0", "1000", "UP", "1", "0.5", "-0.01", "12.99"},
                    TRuleCase{"1000", "0", "1000", "UP", "0", "0", "0", "1000"},
                    TRuleCase{"0", "0", "1000", "UP", "0", "0.2", "0", "1"},
                    TRuleCase{"-0.01", "0", "1000", "UP", "0", "0", "0", "-0.01"},
                    TRuleCase{"-2.5", "-100", "100", "COM", "0", "0", "0", "-3"},
                    TRuleCase{"-2.4", "-100", "100", "COM", "0", "0", "0", "-2"},
                    TRuleCase{"-2.5", "-100", "100", "ECOM", "0", "0", "0", "-2"},
                    TRuleCase{"-3.5", "-100", "100", "ECOM", "0", "0", "0", "-4"},
                    TRuleCase{"-2.5", "-100", "100", "DOWN", "0", "0", "0", "-3"},
                    TRuleCase{"-2.5", "-100", "100", "UP", "0", "0", "0", "-2"},
                    TRuleCase{"99.99", "0", "1000", "COM", "10", "0", "-0.1", "99.9"}));

TEST(RoundingDefault, CommercialToCents) {
  // The negative price comes back unchanged because it lies below the range of the default rule.
  // The last row has a large amount whose cents must survive the calculation.
  const std::pair<const char*, const char*> cases[] = {
      {"2.345", "2.35"}, {"2.3449", "2.34"}, {"0", "0"}, {"-2.345", "-2.345"}, {"9223372036854.7749", "9223372036854.77"}};
  const auto rule = DefaultRounding();
  EXPECT_EQ(rule->RoundingID(), "");
  EXPECT_EQ(rule->Max().Raw(), INT64_MAX);
  for (const auto& [in, out] : cases) {
    Currency p = C(in);
    rule->RundungAnwenden(p);
    EXPECT_EQ(p.ToString(), out) << in;
  }
}

// DOWN can't deliver whole numbers as large as 3000000000, which exceeds a signed 32-bit integer,
// and throws. COM handles the same amount.
TEST(RoundingRule, WholeNumberOutOfRangeFails) {
  const TRounding down("R", 1, C("0"), C("922337203685477"), "DOWN", C("0"), C("0"), C("0"));
  Currency p = C("3000000000.5");
  EXPECT_THROW(down.RundungAnwenden(p), EOverflow);
  const TRounding com("R", 1, C("0"), C("922337203685477"), "COM", C("0"), C("0"), C("0"));
  // Uses the same p again: the result 3000000001 needs the .5, so the failed call must have left
  // the price unrounded.
  com.RundungAnwenden(p);
  EXPECT_EQ(p.ToString(), "3000000001");
}

// A server link that answers from a table and counts its calls.
class TFakeConnection : public IRoundingConnection {
 public:
  bool connected = true;
  int failures = 0;  // calls that throw before answering
  bool reconnectWorks = true;
  int calls = 0;
  int reconnects = 0;
  std::string answer;

  bool Connected() const override { return connected; }
  // Leaves connected and failures as they are, so a test sets beforehand how many calls fail in
  // total.
  bool Reconnect() override {
    ++reconnects;
    return reconnectWorks;
  }
  std::string ocdGetRounding(const std::string&, const std::string& series, const std::string& id) override {
    // Counted before the throw, so failed attempts show up in calls too.
    ++calls;
    if (failures > 0) {
      --failures;
      throw std::runtime_error("Verbindung unterbrochen");
    }
    // Other series or ids get an empty string, which the cache turns into an empty list, not an
    // error.
    return series == "S1" && id == "R2" ? answer : std::string();
  }
};

// The second rule has a different element name and lacks Min, Max and AddB, so it checks that
// rules are read whatever their tag and that absent values get defaults.
const char* kTwoRules =
    "<XML type=\"Kelmoria OCD rounding\" version=\"1\">"
    "<RoundingI><Nr>1</Nr><Min>0</Min><Max>100</Max><Typ>UP</Typ><RP>0</RP><AddB>0</AddB><AddA>0</AddA></RoundingI>"
    "<Other><Nr>2</Nr><Typ>COM</Typ><RP>0.5</RP><AddA>-0.01</AddA></Other>"
    "</XML>";

TEST(RoundingCache, FetchesOnceAndAppliesRulesInOrder) {
  TFakeConnection con;
  con.answer = kTwoRules;
  TRoundingListCache cache(&con);
  // An empty id means no rounding at all: the result is null and the server isn't asked. An
  // unknown id gives an empty list instead.
  EXPECT_EQ(cache.GetRounding("M", "S1", ""), nullptr);
  EXPECT_EQ(con.calls, 0);

  auto list = cache.GetRounding("M", "S1", "R2");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->getItem(0)->Number(), 1);
  EXPECT_EQ(list->getItem(1)->RoundingID(), "R2");
  EXPECT_EQ(list->getItem(1)->Max().Raw(), INT64_MAX);  // missing Max
  // 12.3 -> UP 13 -> /0.5 = 26 -> 26 x 0.5 = 13 -> - 0.01
  Currency p = C("12.3");
  list->RundungenAnwenden(p);
  EXPECT_EQ(p.ToString(), "12.99");

  auto again = cache.GetRounding("M", "S1", "R2");
  EXPECT_EQ(again->Count(), 2);
  EXPECT_EQ(con.calls, 1);
  // Compares identity, not values: both lists must hand out the same rule object.
  EXPECT_EQ(again->getItem(0), list->getItem(0));
}

TEST(RoundingCache, UnknownIdsAreAskedAgainAndEmptyListsRoundNothing) {
  TFakeConnection con;
  TRoundingListCache cache(&con);
  auto list = cache.GetRounding("M", "S1", "NOPE");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Count(), 0);
  Currency p = C("2.345");
  list->RundungenAnwenden(p);
  EXPECT_EQ(p.ToString(), "2.345");
  // An empty result leaves nothing in the cache to find, so the same id costs a second call.
  cache.GetRounding("M", "S1", "NOPE");
  EXPECT_EQ(con.calls, 2);
}

TEST(RoundingCache, WithoutConnectionNothingIsCached) {
  TFakeConnection con;
  con.connected = false;
  // With an answer ready, a count of 0 shows that the cache didn't fetch while disconnected.
  con.answer = kTwoRules;
  TRoundingListCache cache(&con);
  EXPECT_EQ(cache.GetRounding("M", "S1", "R2")->Count(), 0);
  EXPECT_EQ(con.calls, 0);
  TRoundingListCache none(nullptr);
  EXPECT_EQ(none.GetRounding("M", "S1", "R2")->Count(), 0);
}

TEST(RoundingCache, ReconnectsOnceAfterAFailure) {
  TFakeConnection con;
  con.answer = kTwoRules;
  // The first call throws, the reconnect succeeds and the second call answers, hence one reconnect
  // and two calls.
  con.failures = 1;
  TRoundingListCache cache(&con);
  EXPECT_EQ(cache.GetRounding("M", "S1", "R2")->Count(), 2);
  EXPECT_EQ(con.reconnects, 1);
  EXPECT_EQ(con.calls, 2);

  TFakeConnection twice;
  // The repeated call fails as well; there is no third attempt and the error reaches the caller.
  twice.failures = 2;
  TRoundingListCache cache2(&twice);
  EXPECT_THROW(cache2.GetRounding("M", "S1", "R2"), std::runtime_error);

  TFakeConnection dead;
  dead.failures = 1;
  // Without a successful reconnect the request isn't repeated, so calls stays at 1.
  dead.reconnectWorks = false;
  TRoundingListCache cache3(&dead);
  EXPECT_THROW(cache3.GetRounding("M", "S1", "R2"), std::runtime_error);
  EXPECT_EQ(dead.calls, 1);
}

TEST(RoundingCache, BadValueFailsButKeepsTheRulesBeforeIt) {
  TFakeConnection con;
  // The first rule is complete; the second fails because "1,5" has a decimal comma.
  con.answer =
      "<XML><RoundingI><Nr>1</Nr><Typ>UP</Typ></RoundingI>"
      "<RoundingI><Nr>2</Nr><Min>1,5</Min></RoundingI></XML>";
  TRoundingListCache cache(&con);
  EXPECT_THROW(cache.GetRounding("M", "S1", "R2"), EConvertError);
  EXPECT_EQ(cache.Count(), 1);
  // The rule stored before the error now answers for this id, so the caller gets a list of one
  // without a new call or exception.
  EXPECT_EQ(cache.GetRounding("M", "S1", "R2")->Count(), 1);
  EXPECT_EQ(con.calls, 1);

  TFakeConnection broken;
  // Truncated XML raises the same error type as a bad value, unlike an empty answer, which counts
  // as no rules.
  broken.answer = "<XML><RoundingI>";
  TRoundingListCache cache2(&broken);
  EXPECT_THROW(cache2.GetRounding("M", "S1", "R2"), EConvertError);
}

}  // namespace
