// The editable data-set model on a real embedded database: statements
// with bound parameters, states, refusals that keep the user's input, and
// filters that only ever bind their values.

#include "DataSetModel.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "DBGrid.h"
#include "TestEnvironment.h"

using namespace kelmoria;
using namespace kelmoria::db;

namespace {

// Builds a new database with two rows for each test. The members are destroyed in reverse order,
// the model before its transaction and the transaction before its attachment, which is the order
// in which they depend on each other.
class DataSetModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The model's texts follow the default locale: without this the expected "12,50" and the input
    // "1.234,5" would depend on the machine.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The call leaves the attachment connected to the new database. Its character set is not UTF8,
    // so the statements and texts of these tests pass through the cp1252 conversion; the
    // umlaut-like "ß" in "Außenlager" exercises it.
    db_.CreateDatabase({(kelmoria::testing::TempDir() / "ds.fdb").string(), "SYSDBA", "", "", "ISO8859_1"});
    // Without a transaction argument each of these calls commits its own, so the table exists
    // before the inserts and both rows are there before tr_ starts.
    db_.ExecuteImmediate(
        "create table T_LAGER (ID varchar(30) not null primary key, NAME varchar(20) not null, "
        "DEFAULTL char(1) not null, MENGE numeric(15,2), AB date)");
    db_.ExecuteImmediate("insert into T_LAGER values ('1', 'Hauptlager', 'J', 12.5, '2024-05-17')");
    db_.ExecuteImmediate("insert into T_LAGER values ('2', 'Außenlager', 'N', null, null)");
    tr_.SetDatabase(&db_);
    tr_.Start();
    model_.SetTransaction(&tr_);
    model_.SetSelectSQL("select * from T_LAGER order by ID");
    model_.SetInsertSQL("insert into T_LAGER (ID, NAME, DEFAULTL, MENGE, AB) values (:ID, :NAME, :DEFAULTL, :MENGE, :AB)");
    // :ID carries the new value and :OLD_ID the one that was read. Using :ID in the where clause
    // would miss the row as soon as the key itself is edited.
    model_.SetModifySQL(
        "update T_LAGER set ID = :ID, NAME = :NAME, DEFAULTL = :DEFAULTL, MENGE = :MENGE, AB = :AB where ID = :OLD_ID");
    model_.SetDeleteSQL("delete from T_LAGER where ID = :OLD_ID");
    // ID is a field of the select but not a column here, so column 0 is NAME and the tests reach
    // ID by its field name. The "~" in a title becomes a line break in the header and a space in
    // messages.
    model_.SetColumns({{"NAME", "Lager~(Name)", TColumnKind::Text, true, 20},
                       {"DEFAULTL", "Standard", TColumnKind::Check, true},
                       {"MENGE", "Menge", TColumnKind::Decimal},
                       {"AB", "ab", TColumnKind::Date}});
    model_.Open();
  }
  std::string Scalar(const std::string& sql) {
    TStatement s(&tr_, sql);
    return s.Open() ? s.Field(0).AsString() : std::string("<none>");
  }

  TAttachment db_;
  TTransaction tr_;
  TDataSetModel model_;
};

TEST_F(DataSetModelTest, ShowsAndWritesRowsThroughItsStatements) {
  ASSERT_EQ(model_.RecordCount(), 2);
  EXPECT_EQ(model_.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Lager\n(Name)"));
  EXPECT_EQ(model_.data(model_.index(0, 1), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model_.data(model_.index(1, 1), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(model_.data(model_.index(0, 2)).toString(), QStringLiteral("12,50"));
  EXPECT_EQ(model_.data(model_.index(0, 3)).toString(), QStringLiteral("17.05.2024"));
  EXPECT_EQ(model_.CurrentRow(), 0);

  // insert with defaults from the new-record event
  int posts = 0;
  // ID and DEFAULTL must not be null in the table. The event supplies both while the row is being
  // inserted, so the test only has to enter the name and the quantity.
  model_.OnNewRecord = [&] {
    model_.SetFieldValue("ID", std::string("3"));
    model_.SetFieldValue("DEFAULTL", std::string("N"));
  };
  model_.AfterPost = [&] { ++posts; };
  model_.Insert();
  EXPECT_EQ(model_.State(), TDataSetState::Insert);
  EXPECT_EQ(model_.CurrentRow(), 1);  // after the current row
  // The quotes in the name would break a statement put together as text; they arrive unchanged
  // because the value is bound.
  ASSERT_TRUE(model_.setData(model_.index(1, 0), QStringLiteral("Neu 'Lager'")));
  // Point as grouping sign and comma as decimal sign: the database must hold 1234.50.
  ASSERT_TRUE(model_.setData(model_.index(1, 2), QStringLiteral("1.234,5")));
  model_.Post();
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(model_.State(), TDataSetState::Browse);
  EXPECT_EQ(Scalar("select NAME from T_LAGER where ID = '3'"), "Neu 'Lager'");
  EXPECT_EQ(Scalar("select MENGE from T_LAGER where ID = '3'"), "1234.50");

  // update, the key included: the old key finds the row
  model_.SetCurrentRow(model_.Locate("ID", std::string("2")));
  model_.SetFieldValue("ID", std::string("22"));
  ASSERT_TRUE(model_.setData(model_.index(model_.CurrentRow(), 1), Qt::Checked, Qt::CheckStateRole));
  model_.Post();
  EXPECT_EQ(Scalar("select DEFAULTL from T_LAGER where ID = '22'"), "J");
  EXPECT_EQ(Scalar("select count(*) from T_LAGER where ID = '2'"), "0");

  // moving to another row posts the pending edit
  model_.SetFieldValue("NAME", std::string("Umbenannt"));
  // First moves from the row with the key 22 to row 0 and has to write the pending name on the
  // way, without an explicit Post.
  model_.First();
  EXPECT_EQ(Scalar("select NAME from T_LAGER where ID = '22'"), "Umbenannt");

  // delete, refused and allowed
  bool allow = false;
  // First has left the row with ID 1 current, so that is the row at stake. A false answer leaves
  // it in place without an exception, and the count stays at 3.
  model_.BeforeDelete = [&] { return allow; };
  model_.Delete();
  EXPECT_EQ(Scalar("select count(*) from T_LAGER"), "3");
  allow = true;
  model_.Delete();
  EXPECT_EQ(Scalar("select count(*) from T_LAGER where ID = '1'"), "0");
  EXPECT_EQ(model_.RecordCount(), 2);
}

TEST_F(DataSetModelTest, RefusedPostsKeepTheInput) {
  // a required field left empty: refused before the database, with its title
  model_.Insert();
  // No new-record event is set in this test, so the other mandatory fields are filled by hand and
  // NAME is the one that is missing.
  model_.SetFieldValue("ID", std::string("9"));
  model_.SetFieldValue("DEFAULTL", std::string("N"));
  try {
    model_.Post();
    FAIL() << "no refusal";
  } catch (const ERequiredField& e) {
    EXPECT_STREQ(e.what(), "Feld 'Lager (Name)' muss einen Wert haben.");
    EXPECT_EQ(e.FieldName(), "NAME");
  }
  EXPECT_EQ(model_.State(), TDataSetState::Insert);

  // a database rule (duplicate key): the database's text, the row still in insert with its input
  model_.SetFieldValue("ID", std::string("1"));
  model_.SetFieldValue("NAME", std::string("Doppelt"));
  // The key 1 is taken, so this refusal comes from the database and not from the model's own check
  // of required fields.
  EXPECT_THROW(model_.Post(), EDatabaseError);
  EXPECT_EQ(model_.State(), TDataSetState::Insert);
  EXPECT_EQ(model_.FieldText("NAME"), "Doppelt");
  // The unposted row counts as well: two rows read plus the one in insert.
  EXPECT_EQ(model_.RecordCount(), 3);
  // leaving the row tries the post again and stays
  EXPECT_THROW(model_.SetCurrentRow(0), EDatabaseError);
  // The inserted row stands after row 0, and the failed move has to leave it current.
  EXPECT_EQ(model_.CurrentRow(), 1);
  // Cancelling an insert takes its row out of memory again, from three back to two.
  model_.Cancel();
  EXPECT_EQ(model_.RecordCount(), 2);
  EXPECT_EQ(model_.State(), TDataSetState::Browse);

  // cancelling an edit restores the row as read
  model_.SetFieldValue("NAME", std::string("Weg"));
  // The edit was never posted, so the old name comes back from memory and the database still has
  // its two rows.
  model_.Cancel();
  EXPECT_EQ(model_.FieldText("NAME"), "Hauptlager");
  EXPECT_EQ(Scalar("select count(*) from T_LAGER"), "2");
}

TEST_F(DataSetModelTest, RowsInMemoryWithoutStatements) {
  TDataSetModel m;
  m.SetColumns({{"A", "A"}});
  // Field names are given in lower case and asked for in upper case further down: "a" and "A" must
  // be the same field.
  m.OpenRows({"a", "b"}, {{std::string("x"), std::int32_t(1)}, {std::string("y"), std::int32_t(2)}});
  EXPECT_EQ(m.RecordCount(), 2);
  m.Last();
  m.SetFieldValue("a", std::string("z"));
  m.Post();  // nothing to write
  EXPECT_EQ(m.Value(1, "A"), TValue(std::string("z")));
  EXPECT_EQ(m.Locate("B", std::int32_t(1)), 0);
  // A value that is not found gives -1 and not row 0, so the result has to be tested before it is
  // used as a row.
  EXPECT_EQ(m.Locate("B", std::int32_t(7)), -1);
}

// Covers the way from an editor's value to a field value without a model. In the table, "12,5" and
// "12.5" both mean twelve and a half, an empty decimal becomes null, and a text longer than its
// limit is cut: "abcdef" with limit 4 and upper case gives "ABCD".
TEST(DataSetModelValues, EditorValuesBecomeFieldValues) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Case {
    TColumnDef column;
    QVariant in;
    TValue out;
  } cases[] = {
      {{"D", "", TColumnKind::Decimal}, QStringLiteral("1.234,50"), Currency::FromString("1234.5")},
      {{"D", "", TColumnKind::Decimal}, QStringLiteral("12,5"), Currency::FromString("12.5")},
      {{"D", "", TColumnKind::Decimal}, QStringLiteral("12.5"), Currency::FromString("12.5")},
      {{"D", "", TColumnKind::Decimal}, QStringLiteral("0,1"), Currency::FromString("0.1")},
      {{"D", "", TColumnKind::Decimal}, QStringLiteral(""), TValue{}},
      {{"I", "", TColumnKind::Integer}, QStringLiteral(" 42 "), std::int64_t(42)},
      {{"C", "", TColumnKind::Check}, int(Qt::Checked), std::string("J")},
      {{"C", "", TColumnKind::Check}, int(Qt::Unchecked), std::string("N")},
      {{"C", "", TColumnKind::Check}, true, std::string("J")},
      {{"T", "", TColumnKind::Text, false, 4, 2, true}, QStringLiteral("abcdef"), std::string("ABCD")},
      {{"T", "", TColumnKind::Text}, QStringLiteral("Straße"), std::string("Straße")},
  };
  for (const auto& c : cases) {
    // Adds the input to a failure message, since the loop would otherwise not tell which case went
    // wrong.
    SCOPED_TRACE(c.in.toString().toStdString());
    EXPECT_EQ(TDataSetModel::FromVariant(c.column, c.in), c.out);
  }
  EXPECT_THROW(TDataSetModel::FromVariant({"D", "", TColumnKind::Decimal}, QStringLiteral("abc")), EDatabaseError);
  // A fraction in a whole-number column is refused and not rounded.
  EXPECT_THROW(TDataSetModel::FromVariant({"I", "", TColumnKind::Integer}, QStringLiteral("1,5")), EDatabaseError);
}

// ---- filters -----------------------------------------------------------------------

TEST(FilterCondition, ValuesAreBoundAndFieldsChecked) {
  const std::vector<std::string> allowed = {"PLZ", "ORT"};
  // "plz" is matched to the allowed list without regard to case and written as the list spells it.
  // The empty third value yields neither a condition nor a parameter, so two parameters remain.
  auto c = BuildFilterCondition({{"plz", TFilterOperator::BeginsWith, QStringLiteral("1")},
                                 {"ORT", TFilterOperator::Contains, QStringLiteral("o'b%")},
                                 {"ORT", TFilterOperator::Equals, QString()}},  // empty: no condition
                                allowed);
  EXPECT_EQ(c.Sql, "(upper(PLZ) starting with :FILTER1) and (upper(ORT) containing :FILTER2)");
  ASSERT_EQ(c.Params.size(), 2u);
  // The value is put into upper case to match upper(ORT), and "%" stays an ordinary character.
  EXPECT_EQ(c.Params[1].second, TValue(std::string("O'B%")));
  // A field name becomes part of the SQL text and cannot be bound like a value. A name that is not
  // in the list must therefore end in an exception.
  EXPECT_THROW(BuildFilterCondition({{"ORT; drop table X", TFilterOperator::Equals, QStringLiteral("x")}}, allowed),
               EDatabaseError);
  EXPECT_TRUE(BuildFilterCondition({}, allowed).Sql.empty());

  struct Case {
    const char* select;
    const char* cond;
    const char* out;
  } cases[] = {
      {"select * from T order by A", "(X = :F1)", "select * from T where (X = :F1) order by A"},
      {"select * from T where ID is not null order by A", "(X)", "select * from T where ID is not null and (X) order by A"},
      {"select * from T", "(X)", "select * from T where (X)"},
      {"select * from T", "", "select * from T"},
  };
  // The condition has to land before "order by", with "where" or "and" depending on whether the
  // select already has a where clause. An empty condition leaves the select as it was.
  for (const auto& k : cases) EXPECT_EQ(AddCondition(k.select, k.cond), k.out);
}

TEST_F(DataSetModelTest, FilterOnTheDatabaseTakesQuotesAndWildcardsAsText) {
  // Runs in tr_, the transaction the model reads in, so the row is visible to it without a commit.
  // The doubled quote is SQL's way of writing one quote.
  db_.ExecuteImmediate("insert into T_LAGER values ('3', 'O''Brien % Lager', 'N', null, null)", &tr_);
  const std::vector<std::string> allowed = {"NAME"};
  auto names = [&] {
    std::vector<std::string> out;
    // std::get throws on a null; NAME is declared not null, so each row holds a string.
    for (int r = 0; r < model_.RecordCount(); ++r) out.push_back(std::get<std::string>(model_.Value(r, "NAME")));
    return out;
  };
  const std::string base = "select * from T_LAGER order by NAME";
  TFilterDialog::Apply(model_, base, {{"NAME", TFilterOperator::BeginsWith, QStringLiteral("o'b")}}, allowed);
  EXPECT_EQ(names(), std::vector<std::string>{"O'Brien % Lager"});
  // As a wildcard "%" would match all three rows. Just the one name that contains the character
  // may come back.
  TFilterDialog::Apply(model_, base, {{"NAME", TFilterOperator::Contains, QStringLiteral("%")}}, allowed);
  EXPECT_EQ(names(), std::vector<std::string>{"O'Brien % Lager"});
  TFilterDialog::Apply(model_, base, {{"NAME", TFilterOperator::BeginsWith, QStringLiteral("au")}}, allowed);
  EXPECT_EQ(names(), std::vector<std::string>{"Außenlager"});
  // Without filters the base select runs unchanged and brings back all three rows, which shows
  // that the earlier conditions do not linger in the model.
  TFilterDialog::Apply(model_, base, {}, allowed);
  EXPECT_EQ(model_.RecordCount(), 3);
}

}  // namespace
