// The table model over a memtable: rows and columns follow the table,
// edits go through Edit/Post so the table's checks refuse bad input.
#include <gtest/gtest.h>

#include <QLocale>

#include "MemTableModel.h"

using namespace kelmoria;
using namespace kelmoria::memtable;

TEST(MemTableModelTest, FollowsTheTableAndEditsThroughIt) {
  TMemTable t;
  t.AddField({"ID", TFieldKind::String, 30, true});
  t.AddField({"NAME", TFieldKind::String, 5});
  t.AddField({"PROZ", TFieldKind::Float, 0, false, false, "0.00"});
  t.CreateDataSet();
  t.AppendLoaded({std::string("a"), std::string("Anna"), 2.5});
  TMemTableModel model(t, {"NAME", "PROZ"});
  // the marks of the program's number format (the user's in the programs)
  const QLocale kept;
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "NAME");
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "2.50");
  QLocale::setDefault(QLocale(QLocale::German));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "2,50");
  QLocale::setDefault(kept);

  int resets = 0;
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
  t.Append();
  t.SetValue("ID", std::string("b"));
  t.SetValue("NAME", std::string("Bert"));
  t.Post();
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_GT(resets, 0);

  EXPECT_TRUE(model.setData(model.index(1, 0), QString("Berta")));
  EXPECT_EQ(t.RowAt(1).AsString("NAME"), "Berta");
  EXPECT_EQ(t.RowAt(1).Status(), TUpdateStatus::Inserted);
  EXPECT_THROW(model.setData(model.index(0, 0), QString("zu lang")), EMemTableError);
  EXPECT_EQ(t.RowAt(0).AsString("NAME"), "Anna");
  EXPECT_EQ(t.State(), TState::Browse);

  t.SetFilter([](const TRowRef& r) { return r.AsString("ID") == "b"; });
  t.SetFiltered(true);
  EXPECT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Berta");
}

// A window frees the module holding the table before its own children,
// the model among them: the model is then empty and lets the table be.
TEST(MemTableModelTest, OutlivesItsTable) {
  auto t = std::make_unique<TMemTable>();
  t->AddField({"ID", TFieldKind::String, 30});
  t->CreateDataSet();
  t->AppendLoaded({std::string("a")});
  auto model = std::make_unique<TMemTableModel>(*t);
  ASSERT_EQ(model->rowCount(), 1);
  t.reset();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_FALSE(model->data(model->index(0, 0)).isValid());
  EXPECT_FALSE(model->setData(model->index(0, 0), QString("b")));
  model.reset();  // no call into the freed table
}
