// The import step of the exchange engine against a real procedure that
// records what it was given: the fill rule of every map entry, the number
// rules, the record number in each failure.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DMMainTestSupport.h"
#include "UnitImportExport.h"

using namespace kelmoria;
using namespace kelmoria::testsupport;

namespace {

// An importer over rows held in memory; the engine's step does the work.
struct TRowImport : TAbstractImport {
  // Each inner vector is one record and its position is the column index that a map entry names.
  // The rows go through as text, so turning them into numbers is left to the engine.
  std::vector<std::vector<std::string>> Rows;
  void Execute() override {
    int n = 1;
    for (const auto& row : Rows) {
      // A column past the end of a short row reads as empty text, so it runs into the same default
      // and required rules as an empty field.
      ImportRecord(n, [&](int i) { return i < static_cast<int>(row.size()) ? row[i] : std::string(); });
      // Advance gets the number of the record just imported, since n++ hands over the old value. A
      // run stopped here has therefore already stored that record.
      Advance(n++, static_cast<std::int64_t>(Rows.size()));
    }
  }
};

class ImportEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitConfig();
    tenant_ = NewTenant();
    // N is the row count before the insert, so the first record gets 0 and sorting by N gives back
    // the order of the calls. F keeps two decimals, which is why 12,5 is read back as 12.50.
    Exec(tenant_, {"create table T_PROBE (N INTEGER, S VARCHAR(20), F NUMERIC(15,2), U CHAR(1))",
                   "create procedure P_PROBE (S VARCHAR(20), F NUMERIC(15,2), UPDATE_IF_EXISTS CHAR(1)) as "
                   "begin insert into T_PROBE (N, S, F, U) values ((select count(*) from T_PROBE), :S, :F, "
                   ":UPDATE_IF_EXISTS); end"});
    a_.Connect({tenant_, "SYSDBA", "", "", "ISO8859_1"});
    tr_.SetDatabase(&a_);
    tr_.Start();
    proc_ = db::TStatement::StoredProc(&tr_, "P_PROBE");
    // The importer gets a bare pointer; proc_ stays the owner and has to live as long as imports
    // run.
    import_.DataSet = proc_.get();
    import_.UpdateIfExists = false;
  }
  void TearDown() override {
    // The import itself does not commit, so the rollback discards the stored rows. The check
    // covers a SetUp that failed before the transaction was started.
    if (tr_.Active()) tr_.Rollback();
  }
  // What the procedure stored, as "S|F|U" per record ("<null>" for null).
  std::vector<std::string> Stored() {
    std::vector<std::string> out;
    // The query runs in the importer's own transaction, which is how it sees rows that are not
    // committed.
    db::TStatement s(&tr_, "select S, F, U from T_PROBE order by N");
    // Open tells whether there is a first row and Fetch whether there is a next one, so an empty
    // table gives an empty list.
    for (bool r = s.Open(); r; r = s.Fetch()) {
      std::string line;
      for (int i = 0; i < 3; ++i)
        line += (i ? "|" : "") + (s.Field(i).IsNull() ? std::string("<null>") : s.Field(i).AsString());
      out.push_back(line);
    }
    return out;
  }
  std::string tenant_;
  // Members are destroyed in reverse order: the statement goes before its transaction and the
  // transaction before the attachment. Keep this order when adding members.
  db::TAttachment a_;
  db::TTransaction tr_;
  std::unique_ptr<db::TStatement> proc_;
  TRowImport import_;
};

TMapRecord Entry(std::string name, int index, std::optional<std::string> def = std::nullopt, bool required = false,
                 TMapDataType type = TMapDataType::String, int maxLength = -1) {
  // The values are given by position, so their order has to follow TMapRecord. The fixed 0 is the
  // Kind, which a test sets afterwards where it needs another one.
  return {std::move(name), index, std::move(def), 0, required, {}, type, maxLength};
}

TEST_F(ImportEngineTest, EachEntryIsFilledByItsRule) {
  const auto F = TMapDataType::Float;
  struct TCase {
    const char* Why;
    TMapRecord S, Fl;
    std::string Value;
    std::string Expected;
  } cases[] = {
      {"no column, no default: null", Entry("S", -1), Entry("F", -1), "x", "<null>|<null>|<null>"},
      {"empty float with default 0 passes 0, not null", Entry("S", 0), Entry("F", 0, "0", false, F), "",
       "<null>|0.00|<null>"},
      {"a number with decimal comma", Entry("S", 0), Entry("F", 0, std::nullopt, false, F), "12,5",
       "12,5|12.50|<null>"},
      {"cut to the longest text in characters, not bytes", Entry("S", 0, std::nullopt, false, TMapDataType::String, 3),
       Entry("F", -1), "Grüße", "Grü|<null>|<null>"},
      {"a default is passed as it stands, never cut", Entry("S", 0, "Vorgabewert", false, TMapDataType::String, 3),
       Entry("F", -1), "", "Vorgabewert|<null>|<null>"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    // Both entries can read column 0 of the same record. With "12,5" the text parameter keeps the
    // comma while the number parameter stores 12.50; U stays null because UpdateIfExists is false.
    import_.Map = {c.S, c.Fl};
    import_.Rows = {{c.Value}};
    // Emptying the table keeps the cases apart: each must leave exactly one row, although all
    // share one transaction.
    db::TStatement(&tr_, "delete from T_PROBE").Execute();
    import_.Execute();
    auto stored = Stored();
    // An ASSERT, because stored[0] below would read past the end of an empty list.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], c.Expected);
  }
}

TEST_F(ImportEngineTest, RecordNumberConverterAndReplaceFlag) {
  TMapRecord number = Entry("S", -1);
  // With Kind 1 the parameter takes the record number, so no column is needed: the two records
  // store "1" and "2" in S.
  number.Kind = 1;
  TMapRecord conv = Entry("F", 0, std::nullopt, false, TMapDataType::Float);
  // The converter's result still goes through the number rule: "7" becomes "70" and is stored as
  // 70.00. Without a transaction it would give "fehlt", which is no number, and the import would
  // fail.
  conv.Converter = [](const std::string& v, db::TTransaction* t, std::string& out) {
    out = t ? v + "0" : "fehlt";  // the engine passes the statement's transaction
  };
  import_.Map = {number, conv};
  import_.UpdateIfExists = true;
  import_.Rows = {{"7"}, {"8"}};
  import_.Execute();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"1|70.00|J", "2|80.00|J"}));
}

TEST_F(ImportEngineTest, FailuresNameTheRecord) {
  struct TCase {
    const char* Why;
    TMapRecordArray Map;
    std::vector<std::vector<std::string>> Rows;
    std::string Message;
  } cases[] = {
      {"required and empty", {Entry("S", 0, std::nullopt, true)}, {{"a"}, {""}}, "Zeile 2 : S ist ein Pflichtfeld"},
      {"a point is no decimal mark of the files",
       {Entry("F", 0, std::nullopt, false, TMapDataType::Float)},
       {{"12.5"}},
       "Zeile 1 : „12.5“ ist keine gültige Zahl (F)"},
      {"not a number", {Entry("F", 0, std::nullopt, false, TMapDataType::Float)}, {{"1"}, {"x1"}},
       "Zeile 2 : „x1“ ist keine gültige Zahl (F)"},
  };
  // In the first and last case a good record comes before the bad one, so the 2 in the message
  // proves that records are counted and not just numbered 1.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Why);
    import_.Map = c.Map;
    import_.Rows = c.Rows;
    try {
      import_.Execute();
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
      ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.Message);
    }
  }
}

TEST_F(ImportEngineTest, DatabaseErrorCarriesTheRecordNumber) {
  import_.Map = {Entry("S", 0)};
  import_.Rows = {{"kurz"}, {std::string(30, 'x')}};  // longer than the parameter and not cut
  try {
    import_.Execute();
    FAIL() << "no failure";
  } catch (const std::runtime_error& e) {
    // Only the start of the message is compared, since the rest is the database's own text. rfind
    // with position 0 finds the prefix at the very beginning or not at all.
    EXPECT_EQ(std::string(e.what()).rfind("Zeile 2 : ", 0), 0u) << e.what();
  }
}

TEST_F(ImportEngineTest, StepStopsTheRun) {
  import_.Map = {Entry("S", 0)};
  import_.Rows = {{"a"}, {"b"}, {"c"}};
  std::vector<std::int64_t> seen;
  // The step is called after each record and continues the run by returning true. At position 2 it
  // returns false, so "c" is never imported.
  import_.Step = [&](std::int64_t pos, std::int64_t total) {
    seen.push_back(pos);
    EXPECT_EQ(total, 3);
    return pos < 2;
  };
  EXPECT_THROW(import_.Execute(), EImportExportAbort);
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(Stored().size(), 2u);  // what ran stays in the caller's transaction, for it to roll back
}

}  // namespace
