// External tables of value combinations and the manufacturer lists of a
// login token on the fixture.
#include <nlohmann/json.hpp>

#include <pugixml.hpp>

#include "Database.h"
#include "KataliaTestBase.h"
#include "ValueCombination.h"

namespace kelmoria::katalia::testing {
namespace {

// Checks external-table lookups and the token-based manufacturer lists against a real fixture
// database. The table tests write rows through a database connection of their own and then query
// module_, so rows have to be in place before the first lookup of a table loads it. The token
// tests put an in-memory double in place of the account servers. Fixture and double share one
// state object, through which a test sets the replies and reads back which calls were made.
class TablesMethodsTest : public TKataliaTest {
 protected:
  void Exec(const std::string& sql) {
    db::TAttachment att;
    att.Connect({(data_ / "ocd" / "kel.fdb").string(), "SYSDBA", {}, {}, "UTF8"});
    att.ExecuteImmediate(sql);
  }
  // Stores one property of a table line, so a line with three properties takes three calls with
  // the same number. Rows go to series counter 1, which Ask reaches as BUERO. The arguments are
  // pasted into the SQL text and must not contain a single quote.
  void Line(int line, const char* name, const char* value, const char* table = "T") {
    Exec(std::string("insert into VALUECOMBINATION (SERIES_COUNTER, TABLENAME, LINENR, PROPERTYNAME, "
                     "PROPERTYVALUE) values (1, '") +
         table + "', " + std::to_string(line) + ", '" + name + "', '" + value + "')");
  }
  // The VALUE children of each wanted column, "|"-separated per column.
  std::string Ask(const char* table, const std::string& columns, const char* manufacturer = "KEL") {
    std::string doc = "<Q>" + columns + "</Q>";
    // doc is both question and answer: the call replaces its text with the filled-in columns.
    TOcdResult r = module_->ocdGetExternalTable(manufacturer, "BUERO", table, doc);
    EXPECT_TRUE(r.Ok()) << r.Message;
    pugi::xml_document d;
    d.load_string(doc.c_str());
    std::string out;
    for (pugi::xml_node col : d.child("Q").children()) {
      // A column that still has text and no VALUE children was a condition, not a question. A
      // wanted column without hits has neither, so it stays in the result as "C:|".
      if (col.child("VALUE").empty() && col.text().get()[0]) continue;
      out += std::string(col.name()) + ":";
      for (pugi::xml_node v : col.children("VALUE")) out += std::string(v.child_value()) + ",";
      out += "|";
    }
    return out;
  }
};

TEST_F(TablesMethodsTest, ValueCombinations) {
  // All six lines go in before the first Ask, because table T is read once and later inserts would
  // not be seen under the same key.
  Line(1, "A", "1"); Line(1, "B", "2"); Line(1, "C", "x");
  Line(2, "A", "1"); Line(2, "B", "3"); Line(2, "C", "y");
  Line(3, "A", "1"); Line(3, "B", "2"); Line(3, "C", "z");
  Line(4, "N", "2.50"); Line(4, "C", "n");
  Line(5, "N", "2.5"); Line(5, "C", "m");
  Line(6, "kl", "1"); Line(6, "C", "k");
  struct TCase {
    std::string columns;
    const char* expected;
  };
  const TCase cases[] = {
      {"<A>1</A><B>2</B><C/>", "C:x,z,|"},
      {"<C/>", "C:x,y,z,n,m,k,|"},
      {"<a>1</a><c/>", "c:x,y,z,|"},
      // numeric columns compare in their shortest form
      {"<N datatype=\"N\">2.5</N><C/>", "C:n,m,|"},
      {"<N datatype=\"L\">2.50</N><C/>", "C:|"},
      {"<N>2.50</N><C/>", "C:n,|"},
      // only property names stored in upper case can meet a condition
      {"<KL>1</KL><C/>", "C:|"},
      {"<A>9</A><C/>", "C:|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Ask("T", c.columns), c.expected) << c.columns;
  // the fixture table under the file name the configurator asks for; the
  // name is matched as given; one without rows
  EXPECT_EQ(Ask("tab_farbe_tbl.csv", "<FARBE>WEISS</FARBE><BREITE/>"), "BREITE:120,160,|");
  EXPECT_EQ(Ask("TAB_FARBE", "<FARBE>WEISS</FARBE><BREITE/>"), "BREITE:|");
  // An unknown table is no error: Ask also checks Ok(), and the wanted column just comes back
  // empty.
  EXPECT_EQ(Ask("FEHLT", "<FARBE/>"), "FARBE:|");
}

TEST_F(TablesMethodsTest, TablesStayLoadedPerKey) {
  Line(1, "A", "1");
  EXPECT_EQ(Ask("T", "<A/>"), "A:1,|");
  // Written to the database behind the loaded table, to show that the module does not read it
  // again.
  Line(2, "A", "2");
  // the first load answers on, until the module ends
  EXPECT_EQ(Ask("T", "<A/>"), "A:1,|");
  EXPECT_EQ(module_->ValueCombinationCache().Count(), 1u);
  // the id in another case is another key
  EXPECT_EQ(Ask("T", "<A/>", "kel"), "A:1,2,|");
  // The "kel" entry was loaded after the second insert and so holds both lines; the "KEL" entry
  // next to it keeps its single one.
  EXPECT_EQ(module_->ValueCombinationCache().Count(), 2u);
  EXPECT_EQ(Ask("T", "<A/>"), "A:1,|");

  // a document that is no XML touches neither the cache nor the text
  std::string bad = "<Q><A>";
  // NEU has not been asked for before, so an entry made for it would raise the count from 2 to 3.
  EXPECT_FALSE(module_->ocdGetExternalTable("KEL", "BUERO", "NEU", bad).Ok());
  EXPECT_EQ(bad, "<Q><A>");
  EXPECT_EQ(module_->ValueCombinationCache().Count(), 2u);
}

// Login and administration servers as the token methods see them.
class TAccounts : public IAccountServers {
 public:
  // Kept outside the double, so replies can be changed and calls read whatever the number of
  // TAccounts objects the factory makes. It has to outlive them, as they hold a reference.
  struct TState {
    std::string Aid = "17", Group = "1";
    nlohmann::json Granted, Visible;
    std::vector<std::string> Calls;
    bool FailAdmin = false;
  };
  explicit TAccounts(TState& s) : s_(s) {}
  TTokenAccount GetAdressAndUserIDByToken(const std::string& token) override {
    s_.Calls.push_back("login " + token);
    return {s_.Aid, s_.Group};
  }
  std::string GetAdressIDByToken(const std::string& token) override {
    s_.Calls.push_back("login " + token);
    return s_.Aid;
  }
  nlohmann::json GetManuList(const std::string& token, std::int64_t aid) override {
    // Recorded before the possible throw, so a failing call shows up in Calls too.
    s_.Calls.push_back("manulist " + token + " " + std::to_string(aid));
    if (s_.FailAdmin) throw std::runtime_error("Verwaltungsserver: Status 500");
    return s_.Granted;
  }
  nlohmann::json GetManufacturerOverview(const std::string& filter) override {
    s_.Calls.push_back("overview " + filter);
    return s_.Visible;
  }

 private:
  TState& s_;
};

class TokenListsTest : public TKataliaTest {
 protected:
  void SetUp() override {
    TKataliaTest::SetUp();
    // The double reads state_ at each call, so tests can change its fields later without setting
    // the servers again.
    module_->SetAccountServers([this] { return std::make_unique<TAccounts>(state_); });
  }
  // id and showprice of each listed manufacturer
  std::string Listed(const std::string& xml) {
    pugi::xml_document d;
    d.load_string(xml.c_str());
    std::string out;
    // Builds text such as "KEL=-1 MINI=0 ", where -1 means with prices and 0 without. The order of
    // the document is kept, so the comparison covers it too.
    for (pugi::xml_node m : d.child("XML").children("ManufacturerI"))
      out += std::string(m.child_value("ManfID")) + "=" + m.child_value("showprice") + " ";
    return out;
  }
  TAccounts::TState state_;
};

TEST_F(TokenListsTest, ManufacturersByToken) {
  struct TCase {
    const char* group;
    nlohmann::json granted, visible;
    const char* expected;
  };
  // Granted entries come first and win over visible ones. A lower-case "kel" is listed as KEL, an
  // entry without kuerzel is passed over, and ANDERE is granted but does not appear in the list.
  const TCase cases[] = {
      {"1", nlohmann::json::parse(R"([{"kuerzel":"kel"}])"), nlohmann::json::parse(R"([{"kuerzel":"MINI"}])"),
       "KEL=-1 MINI=0 "},
      // granted and visible: listed once, with prices
      {"1", nlohmann::json::parse(R"([{"kuerzel":"KEL"}])"),
       nlohmann::json::parse(R"([{"kuerzel":"KEL"},{"name":"ohne"}])"), "KEL=-1 "},
      // user group 3 sees only what it is granted
      {"3", nlohmann::json::parse(R"([{"kuerzel":"MINI"},{"kuerzel":"ANDERE"}])"),
       nlohmann::json::parse(R"([{"kuerzel":"KEL"}])"), "MINI=-1 "},
      {"2", nlohmann::json::array(), nlohmann::json::array(), ""},
  };
  for (const auto& c : cases) {
    state_.Group = c.group;
    state_.Granted = c.granted;
    state_.Visible = c.visible;
    state_.Calls.clear();
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", xml);
    ASSERT_TRUE(r.Ok()) << r.Message;
    EXPECT_EQ(Listed(xml), c.expected) << c.group;
    // Stops the test before Calls[0] and Calls[1] are read from a list that is too short.
    ASSERT_GE(state_.Calls.size(), 2u);
    EXPECT_EQ(state_.Calls[0], "login tok");
    EXPECT_EQ(state_.Calls[1], "manulist tok 17");
    // Login, grants and overview make three calls. Group 3 does without the overview, which leaves
    // two.
    EXPECT_EQ(state_.Calls.size(), std::string(c.group) == "3" ? 2u : 3u);
  }
}

TEST_F(TokenListsTest, ManufacturerDates) {
  state_.Granted = nlohmann::json::parse(
      R"([{"kuerzel":"KEL","konv_date":"15.03.2026"},{"kuerzel":"MINI"},{"konv_date":"01.01.2026"},
          {"kuerzel":"ALT","konv_date":"02.02.2025"}])");
  std::string dates = "alt";
  ASSERT_TRUE(module_->ocdGetManufacturerDates("tok", dates).Ok());
  // An entry needs both kuerzel and konv_date to get a line, so MINI and the nameless entry are
  // left out. Each line, the last one included, ends in CR LF.
  EXPECT_EQ(dates, "KEL;15.03.2026\r\nALT;02.02.2025\r\n");
}

TEST_F(TokenListsTest, FailuresOfTheAccountServers) {
  struct TCase {
    const char* aid;
    const char* group;
    bool failAdmin;
    const char* message;
  };
  // An aid that is no number and an empty group are each refused with the field's name in the
  // message. In the third row the text of the thrown exception reaches the caller.
  const TCase cases[] = {
      {"x17", "1", false, "aid"},
      {"17", "", false, "usergroup"},
      {"17", "1", true, "Status 500"},
  };
  for (const auto& c : cases) {
    state_.Aid = c.aid;
    state_.Group = c.group;
    state_.FailAdmin = c.failAdmin;
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", xml);
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.Message.find(c.message), std::string::npos) << r.Message;
    // The output starts as "alt" and must be emptied on failure, so no stale list is left for the
    // caller.
    EXPECT_EQ(xml, "");
  }
  state_.Aid = "17";
  state_.FailAdmin = true;
  std::string dates = "alt";
  EXPECT_FALSE(module_->ocdGetManufacturerDates("tok", dates).Ok());
  EXPECT_EQ(dates, "");
  // a list element that is no object fails the call, in either list and in the dates
  state_.FailAdmin = false;
  struct TBadList {
    nlohmann::json granted, visible;
    const char* call;
  };
  const TBadList bad[] = {
      {nlohmann::json::parse(R"([{"kuerzel":"KEL"},"MINI"])"), nlohmann::json::array(), "GetManuList"},
      {nlohmann::json::parse(R"([{"kuerzel":"KEL"}])"), nlohmann::json::parse(R"([{"kuerzel":"MINI"},7])"),
       "GetManufacturerOverview"},
  };
  for (const auto& b : bad) {
    // Group 3 would skip the overview, and the second row's bad element would never be looked at.
    state_.Group = "1";
    state_.Granted = b.granted;
    state_.Visible = b.visible;
    std::string xml = "alt";
    TOcdResult r = module_->ocdGetManufacturerDB15_V2("tok", xml);
    EXPECT_FALSE(r.Ok()) << b.call;
    EXPECT_NE(r.Message.find(b.call), std::string::npos) << r.Message;
    EXPECT_EQ(xml, "");
  }
  // The valid KEL entry comes before the null, yet no partial line for it may remain in dates.
  state_.Granted = nlohmann::json::parse(R"([{"kuerzel":"KEL","konv_date":"15.03.2026"},null])");
  dates = "alt";
  EXPECT_FALSE(module_->ocdGetManufacturerDates("tok", dates).Ok());
  EXPECT_EQ(dates, "");
  // without servers set up the methods fail with a message
  auto plain = NewModule();
  EXPECT_FALSE(plain->ocdGetManufacturerDates("tok", dates).Ok());
}

}  // namespace
}  // namespace kelmoria::katalia::testing
