// The in-memory table: change log states, old values, filters, indexes,
// aggregates, revert, merge and the walk that merges only on success.
#include <gtest/gtest.h>

#include <set>

#include "MemTable.h"

using namespace kelmoria;
using namespace kelmoria::memtable;

namespace {

// Three rows loaded as unchanged, with amounts derived from MENGE: a has 3, 30 and 4.5, b has 1,
// 10 and 1.5, c has 2, 20 and 3.0. The order by MENGE differs from the order of insertion, so an
// index on it shows in Ids().
class MemTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.AddField({"ID", TFieldKind::String, 30, true});
    t.AddField({"NAME", TFieldKind::String, 10});
    t.AddField({"MENGE", TFieldKind::Integer});
    t.AddField({"PREIS", TFieldKind::Currency});
    t.AddField({"PROZ", TFieldKind::Float});
    t.CreateDataSet();
    for (auto& [id, name, menge] : std::vector<std::tuple<std::string, std::string, int>>{
             {"a", "Anna", 3}, {"b", "Bert", 1}, {"c", "Cora", 2}})
      t.AppendLoaded({id, name, menge, Currency(menge * 10), 1.5 * menge});
  }
  // Goes through Append and Post, so the row counts as inserted and fires the table's events,
  // unlike the loaded ones. PROZ stays null, and the new row is the current one afterwards if the
  // filters show it.
  void Add(const std::string& id, const std::string& name, int menge) {
    t.Append();
    t.SetValue("ID", id);
    t.SetValue("NAME", name);
    t.SetValue("MENGE", menge);
    t.SetValue("PREIS", Currency(menge * 10));
    t.Post();
  }
  std::string Ids() {
    std::string s;
    for (std::size_t i = 0; i < t.RecordCount(); ++i) s += t.RowAt(i).AsString("ID");
    return s;
  }
  TMemTable t;
};

TEST_F(MemTableTest, RowsKeepTheirStateAndOldValues) {
  EXPECT_EQ(t.ChangeCount(), 0);
  ASSERT_TRUE(t.Locate("ID", std::string("b")));
  t.Edit();
  t.SetValue("NAME", std::string("Berta"));
  t.Post();
  t.Edit();
  t.SetValue("NAME", std::string("Bea"));  // a second edit keeps the first old value
  t.Post();
  EXPECT_EQ(t.UpdateStatus(), TUpdateStatus::Modified);
  EXPECT_EQ(t.AsString("NAME"), "Bea");
  EXPECT_EQ(t.OldValue("NAME"), TValue(std::string("Bert")));

  Add("d", "Dora", 4);
  EXPECT_EQ(t.UpdateStatus(), TUpdateStatus::Inserted);
  t.Edit();
  t.SetValue("NAME", std::string("Doro"));
  t.Post();
  EXPECT_EQ(t.UpdateStatus(), TUpdateStatus::Inserted);  // stays an insert
  // An inserted row has no state before its first post, hence no old value even after a second
  // edit.
  EXPECT_TRUE(db::IsNull(t.OldValue("NAME")));

  ASSERT_TRUE(t.Locate("ID", std::string("c")));
  t.Delete();
  EXPECT_EQ(Ids(), "abd");
  // Modified b, inserted d and deleted c; two posts on b still count once.
  EXPECT_EQ(t.ChangeCount(), 3);

  // An edit posted without a change is no change.
  ASSERT_TRUE(t.Locate("ID", std::string("a")));
  t.Edit();
  t.SetValue("NAME", std::string("Anna"));
  t.Post();
  EXPECT_EQ(t.UpdateStatus(), TUpdateStatus::Unchanged);

  // A deleted insert leaves no trace.
  ASSERT_TRUE(t.Locate("ID", std::string("d")));
  t.Delete();
  EXPECT_EQ(t.ChangeCount(), 2);

  t.SetStatusFilter({TUpdateStatus::Modified, TUpdateStatus::Inserted, TUpdateStatus::Deleted});
  // a is unchanged and d is gone, so b and the deleted c remain; a deleted row keeps its place and
  // values until the merge.
  EXPECT_EQ(Ids(), "bc");
  EXPECT_EQ(t.RowAt(1).Status(), TUpdateStatus::Deleted);
  t.ResetStatusFilter();
  t.MergeChangeLog();
  EXPECT_EQ(t.ChangeCount(), 0);
  EXPECT_EQ(Ids(), "ab");
  ASSERT_TRUE(t.Locate("ID", std::string("b")));
  // The merge makes the current values the new base: Bert is forgotten and Bea is now the old
  // value.
  EXPECT_EQ(t.OldValue("NAME"), TValue(std::string("Bea")));
}

TEST_F(MemTableTest, RevertOneRowAndAllChanges) {
  ASSERT_TRUE(t.Locate("ID", std::string("a")));
  t.Edit();
  t.SetValue("MENGE", 30);
  t.Post();
  ASSERT_TRUE(t.Locate("ID", std::string("b")));
  t.Delete();
  Add("x", "Xaver", 9);

  ASSERT_TRUE(t.Locate("ID", std::string("a")));
  t.RevertRecord();
  EXPECT_EQ(t.AsInteger("MENGE"), 3);
  EXPECT_EQ(t.UpdateStatus(), TUpdateStatus::Unchanged);
  EXPECT_EQ(t.ChangeCount(), 2);

  // A deleted row is reverted through the status filter that shows it.
  t.SetStatusFilter({TUpdateStatus::Deleted});
  ASSERT_EQ(t.RecordCount(), 1u);
  t.First();
  t.RevertRecord();
  t.ResetStatusFilter();
  // b returns to its place between a and c, not to the end, and the insert x is not affected.
  EXPECT_EQ(Ids(), "abcx");

  t.CancelUpdates();
  EXPECT_EQ(Ids(), "abc");
  EXPECT_EQ(t.ChangeCount(), 0);
}

TEST_F(MemTableTest, EditAndInsertFollowTheEventsAndChecks) {
  std::vector<std::string> events;
  t.OnNewRecord = [&](TMemTable& m) {
    events.push_back("new");
    m.SetValue("MENGE", 1);
  };
  t.BeforePost = [&](TMemTable& m) {
    events.push_back("before");
    if (m.AsString("NAME") == "nein") throw std::runtime_error("refused");
  };
  t.Append();
  // The value set by OnNewRecord is read from the edit buffer, before the row is stored.
  EXPECT_EQ(t.AsInteger("MENGE"), 1);
  t.SetValue("NAME", std::string("nein"));
  EXPECT_THROW(t.Post(), std::runtime_error);
  EXPECT_EQ(t.State(), TState::Insert);  // the row stays in edit
  t.SetValue("NAME", std::string("ja"));
  try {
    // BeforePost runs ahead of the required check, so this refused post also logs "before", which
    // is why the list below holds it twice.
    t.Post();  // ID is required
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_NE(std::string(e.what()).find("'ID'"), std::string::npos);
  }
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 3u);
  EXPECT_EQ((std::vector<std::string>{"new", "before", "before"}), events);

  // Texts beyond the size are refused with the field named; umlauts count as one character.
  t.First();
  t.Edit();
  // Ten characters but twenty bytes in UTF-8, so a check on bytes would refuse it for this field
  // of size 10.
  EXPECT_NO_THROW(t.SetValue("NAME", std::string("ÄÖÜäöüßéèê")));
  try {
    t.SetValue("NAME", std::string("12345678901"));
    FAIL();
  } catch (const EMemTableError& e) {
    EXPECT_NE(std::string(e.what()).find("NAME"), std::string::npos);
  }
  t.Cancel();
  EXPECT_EQ(t.AsString("NAME"), "Anna");
  EXPECT_THROW(t.SetValue("NAME", std::string("x")), EMemTableError);  // not in edit

  // Insert puts the new row before the current one.
  t.Last();
  t.Insert();
  t.SetValue("ID", std::string("i"));
  t.Post();
  EXPECT_EQ(Ids(), "abic");
}

TEST_F(MemTableTest, FiltersAndIndexesKeepTheCursorOnItsRow) {
  ASSERT_TRUE(t.Locate("ID", std::string("c")));
  t.SetIndex({{"MENGE", true}});
  // MENGE descending is a 3, c 2, b 1. The cursor follows row c from position 2 to 1 rather than
  // staying at its number.
  EXPECT_EQ(Ids(), "acb");
  EXPECT_EQ(t.AsString("ID"), "c");
  EXPECT_EQ(t.RecNo(), 1);
  t.SetIndex({{"NAME", false}, {"MENGE", false}});
  EXPECT_EQ(Ids(), "abc");

  t.SetFilter([](const TRowRef& r) { return r.AsString("NAME").find('r') != std::string::npos; });
  EXPECT_EQ(Ids(), "abc");  // set but not switched on
  t.SetFiltered(true);
  EXPECT_EQ(Ids(), "bc");
  EXPECT_EQ(t.AsString("ID"), "c");
  Add("d", "Dirk", 5);  // a new row that passes shows up, one that does not stays hidden
  Add("e", "Emil", 6);
  EXPECT_EQ(Ids(), "bcd");
  EXPECT_EQ(t.RecordCount(), 3u);
  t.SetFiltered(false);
  EXPECT_EQ(Ids(), "abcde");
}

// Posted, deleted and loaded rows move in the view one by one; after every
// step the view must be what sorting and filtering all rows anew gives,
// with the cursor on the same row.
TEST(MemTableViewTest, ChangedRowsStandWhereAFullSortPutsThem) {
  struct TCase {
    const char* Name;
    std::vector<TIndexField> Index;
    bool Filtered;
    std::set<TUpdateStatus> Statuses;
  };
  const std::set<TUpdateStatus> standard{TUpdateStatus::Unchanged, TUpdateStatus::Modified, TUpdateStatus::Inserted};
  const TCase cases[] = {
      {"order of insertion", {}, false, standard},
      {"index with many equal keys", {{"GRUPPE", false}}, false, standard},
      {"descending index on two fields", {{"GRUPPE", true}, {"MENGE", false}}, false, standard},
      {"index and filter", {{"MENGE", false}}, true, standard},
      {"deleted rows shown", {{"GRUPPE", false}}, false,
       {TUpdateStatus::Unchanged, TUpdateStatus::Modified, TUpdateStatus::Inserted, TUpdateStatus::Deleted}},
      {"only changes shown", {{"GRUPPE", false}}, true, {TUpdateStatus::Modified, TUpdateStatus::Inserted}},
  };
  for (const auto& c : cases) {
    TMemTable t;
    t.AddField({"ID", TFieldKind::String, 30});
    t.AddField({"GRUPPE", TFieldKind::Integer});
    t.AddField({"MENGE", TFieldKind::Integer});
    t.CreateDataSet();
    // Filters and index are in place before the first row, so each later change has to find its
    // own place in the view.
    t.SetStatusFilter(c.Statuses);
    t.SetIndex(c.Index);
    // Hides MENGE 0, 3, 6 and 9, so an edit of that field often drops the row from a filtered
    // view.
    t.SetFilter([](const TRowRef& r) { return ValueAsInteger(r.Value("MENGE")) % 3 != 0; });
    t.SetFiltered(c.Filtered);
    // Puts order, visibility and cursor row in one string, for example "3,1, at 1", or "-" as the
    // cursor of an empty view.
    auto view = [&] {
      std::string s;
      for (std::size_t i = 0; i < t.RecordCount(); ++i) s += t.RowAt(i).AsString("ID") + ",";
      return s + " at " + (t.RecNo() >= 0 ? t.AsString("ID") : "-");
    };
    // A fixed seed makes a failing step repeatable. The product wraps modulo 2^32, and the upper
    // bits are used because the low bits of such a generator repeat quickly. From 7 the first
    // state is 3429651764, shifted 52332, and 52332 % 7 is 0, so the run starts with an append.
    unsigned seed = 7;
    auto next = [&](unsigned n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
      const unsigned op = next(7);
      const std::string id = std::to_string(step);
      // The IsEmpty test also protects the branches below, where next(0) would divide by zero; a
      // view can be empty while hidden rows exist.
      if (op <= 1 || t.IsEmpty()) {  // a new row at the end
        t.Append();
        t.SetValue("ID", id);
        t.SetValue("GRUPPE", std::int32_t(next(4)));
        t.SetValue("MENGE", std::int32_t(next(10)));
        t.Post();
      } else if (op == 2) {  // a new row before the current one, often at one place
        // About half of the inserts go before the first row, which crowds many of them into the
        // same gap.
        if (next(2) == 0) t.First();
        else t.MoveTo(next(static_cast<unsigned>(t.RecordCount())));
        t.Insert();
        t.SetValue("ID", id);
        t.SetValue("GRUPPE", std::int32_t(next(4)));
        t.SetValue("MENGE", std::int32_t(next(10)));
        t.Post();
      } else if (op == 3) {  // an edit that may move the row, hide it or leave it
        t.MoveTo(next(static_cast<unsigned>(t.RecordCount())));
        t.Edit();
        // GRUPPE can get up to 9 here while new rows have 0 to 3, so a row can also move past the
        // groups of the new ones.
        t.SetValue(next(2) == 0 ? "GRUPPE" : "MENGE", std::int32_t(next(10)));
        t.Post();
      } else if (op == 4) {
        t.MoveTo(next(static_cast<unsigned>(t.RecordCount())));
        t.Delete();
      } else if (op == 5) {  // loaded rows, with the controls on or off
        const bool off = next(2) == 0;
        if (off) t.DisableControls();
        t.AppendLoaded({id, std::int32_t(next(4)), std::int32_t(next(10))});
        if (off) t.EnableControls();
      } else {  // an edit given up
        t.MoveTo(next(static_cast<unsigned>(t.RecordCount())));
        t.Edit();
        t.SetValue("MENGE", std::int32_t(next(10)));
        t.Cancel();
      }
      // Taken before SetIndex, which rebuilds the view and would hide a misplaced row. As the
      // rebuild follows each step, a mismatch belongs to the operation just done.
      const std::string stepwise = view();
      t.SetIndex(c.Index);  // sorts and filters every row anew, keeping the cursor on its row
      ASSERT_EQ(stepwise, view()) << c.Name << ", step " << step << ", operation " << op;
    }
  }
}

TEST_F(MemTableTest, AggregatesFollowTheRows) {
  const int sum = t.AddAggregate(TAggregateKind::Sum, "PREIS");
  const int count = t.AddAggregate(TAggregateKind::Count, "NAME");
  const int mn = t.AddAggregate(TAggregateKind::Min, "MENGE");
  const int mx = t.AddAggregate(TAggregateKind::Max, "PROZ");
  // 30 + 10 + 20; the largest PROZ is 1.5 * 3 from row a.
  EXPECT_EQ(t.AggregateValue(sum), TValue(Currency(60)));
  EXPECT_EQ(t.AggregateValue(count), TValue(std::int32_t(3)));
  EXPECT_EQ(ValueAsInteger(t.AggregateValue(mn)), 1);
  EXPECT_DOUBLE_EQ(ValueAsFloat(t.AggregateValue(mx)), 4.5);

  Add("d", "Dora", 7);
  ASSERT_TRUE(t.Locate("ID", std::string("b")));
  t.Delete();
  ASSERT_TRUE(t.Locate("ID", std::string("a")));
  t.Edit();
  t.SetValue("NAME", TValue{});
  t.Post();
  EXPECT_EQ(t.AggregateValue(sum), TValue(Currency(120)));  // 30 + 20 + 70
  // a, c and d are visible, but a now has no name. The smallest MENGE went with b, so c's 2 takes
  // over.
  EXPECT_EQ(t.AggregateValue(count), TValue(std::int32_t(2)));
  EXPECT_EQ(ValueAsInteger(t.AggregateValue(mn)), 2);
  t.CancelUpdates();
  EXPECT_EQ(t.AggregateValue(sum), TValue(Currency(60)));
  t.EmptyDataSet();
  EXPECT_TRUE(db::IsNull(t.AggregateValue(sum)));
  EXPECT_EQ(t.AggregateValue(count), TValue(std::int32_t(0)));
}

TEST_F(MemTableTest, TheWalkMergesOnlyAfterItSucceeded) {
  // Changed in the order c, d, a, while the order of insertion is a, c, d; the empty order below
  // must give the latter.
  ASSERT_TRUE(t.Locate("ID", std::string("c")));
  t.Delete();
  Add("d", "Dora", 4);
  ASSERT_TRUE(t.Locate("ID", std::string("a")));
  t.Edit();
  t.SetValue("NAME", std::string("Anja"));
  t.Post();

  struct TCase {
    std::vector<TUpdateStatus> order;
    std::string walked;
  };
  const std::vector<TCase> cases = {
      {{}, "U:a D:c I:d "},
      {{TUpdateStatus::Inserted, TUpdateStatus::Modified, TUpdateStatus::Deleted}, "I:d U:a D:c "},
      {{TUpdateStatus::Deleted, TUpdateStatus::Inserted, TUpdateStatus::Modified}, "D:c I:d U:a "},
  };
  auto letter = [](TUpdateStatus s) {
    return s == TUpdateStatus::Modified ? "U" : s == TUpdateStatus::Inserted ? "I" : "D";
  };
  for (const auto& c : cases) {
    std::string walked;
    EXPECT_THROW(t.ApplyChanges(c.order,
                                [&](const TRowRef& r) {
                                  walked += std::string(letter(r.Status())) + ":" + r.AsString("ID") + " ";
                                  // Each entry is four characters, so the lengths run 4, 8, 12 and
                                  // the third write throws, after two rows were already handed
                                  // out. The record of the walk is therefore complete and shows
                                  // the full order even though the walk failed.
                                  if (walked.size() > 8) throw std::runtime_error("database refused");
                                }),
                 std::runtime_error);
    EXPECT_EQ(t.ChangeCount(), 3) << "a failed walk keeps every change";
    EXPECT_EQ(walked, c.walked.substr(0, 12));
  }
  std::string old;
  // The old value has to be readable during the walk, since the merge that replaces it comes
  // afterwards.
  t.ApplyChanges({}, [&](const TRowRef& r) {
    if (r.Status() == TUpdateStatus::Modified) old = r.OldValue("NAME") == TValue(std::string("Anna")) ? "ok" : "bad";
  });
  EXPECT_EQ(old, "ok");
  EXPECT_EQ(t.ChangeCount(), 0);
  EXPECT_EQ(Ids(), "abd");
}

TEST_F(MemTableTest, CalculatedFieldsAreFilledPerRowAndAfterAChange) {
  TMemTable m;
  m.AddField({"ID", TFieldKind::String, 30});
  m.AddField({"ANSCHRIFT", TFieldKind::String, 153, false, true});
  m.CreateDataSet();
  int calls = 0;
  // Loaded with a value for ID alone; the calculated field gets its value when it is first read.
  m.AppendLoaded({std::string("a")});
  m.AppendLoaded({std::string("b")});
  m.OnCalcFields = [&](TMemTable& x) {
    ++calls;
    x.SetValue("ANSCHRIFT", "zu " + x.AsString("ID"));
  };
  EXPECT_EQ(calls, 0);  // nothing runs while rows are appended
  EXPECT_EQ(m.RowAt(1).AsString("ANSCHRIFT"), "zu b");
  m.First();
  EXPECT_EQ(m.AsString("ANSCHRIFT"), "zu a");
  EXPECT_EQ(m.AsString("ANSCHRIFT"), "zu a");
  // One call for b and one for a; the second read of a uses the stored result.
  EXPECT_EQ(calls, 2);
  m.Edit();
  m.SetValue("ID", std::string("q"));
  m.Post();
  EXPECT_EQ(m.AsString("ANSCHRIFT"), "zu q");
  // The row is in browse state and no OnCalcFields call is running, the one place where a
  // calculated field may be set.
  EXPECT_THROW(m.SetValue("ANSCHRIFT", std::string("x")), EMemTableError);
}

TEST(MemTableValuesTest, ConversionsOfTheFieldKinds) {
  TMemTable m;
  m.AddField({"I", TFieldKind::Integer});
  m.AddField({"F", TFieldKind::Float});
  m.AddField({"C", TFieldKind::Currency});
  m.AddField({"S", TFieldKind::String, 5});
  m.AddField({"D", TFieldKind::Date});
  m.CreateDataSet();
  m.Append();
  m.SetValue("I", std::string("42"));
  m.SetValue("F", std::string("1,25"));
  m.SetValue("C", std::string("0.1"));
  m.SetValue("S", 12);
  m.SetValue("D", 45000.5);
  m.Post();
  EXPECT_EQ(m.Value("I"), TValue(std::int32_t(42)));
  EXPECT_EQ(m.Value("F"), TValue(1.25));
  // Raw units are ten-thousandths: 0.1 * 10000 = 1000.
  EXPECT_EQ(m.AsCurrency("C"), Currency::FromRaw(1000));
  EXPECT_EQ(m.AsString("S"), "12");
  EXPECT_EQ(m.Value("D"), TValue(TDateTime(45000.5)));
  m.Edit();
  EXPECT_THROW(m.SetValue("I", std::string("zwölf")), EMemTableError);
  // The refused text above left the row in edit, so this call still works; the empty text is held
  // in the buffer as null.
  m.SetValue("S", std::string(""));
  EXPECT_TRUE(m.IsNull("S"));
}

}  // namespace
