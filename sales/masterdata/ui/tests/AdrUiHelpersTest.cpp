// The editors' table helpers when their table goes first, as it does when
// a window's module is destroyed before its grids and controls.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>

#include "MemTable.h"
#include "UnitAdrUiHelpers.h"

namespace kelmoria {
namespace {

using memtable::TFieldKind;
using memtable::TMemTable;

std::unique_ptr<TMemTable> OneRow() {
  auto t = std::make_unique<TMemTable>();
  t->AddField({"NAME", TFieldKind::String, 30});
  t->CreateDataSet();
  t->AppendLoaded({std::string("Müller")});
  t->First();
  return t;
}

TEST(AdrUiHelpers, LinesModelAndBinderOutliveTheirTable) {
  auto t = OneRow();
  auto model = std::make_unique<TMemTableLinesModel>(*t, std::vector<TMemTableLinesModel::TColumn>{{QStringLiteral("Name"), {"NAME"}, {}, {}}});
  QLineEdit edit;
  auto binder = std::make_unique<TMemTableBinder>();
  binder->SetTable(t.get());
  binder->Bind(&edit, "NAME", "Name");
  binder->Load();
  ASSERT_EQ(model->rowCount(), 1);
  EXPECT_EQ(edit.text(), QString::fromUtf8("Müller"));
  t.reset();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_FALSE(model->data(model->index(0, 0)).isValid());
  // neither calls into the freed table (the sanitizer build would stop here)
  model.reset();
  binder.reset();
}

}  // namespace
}  // namespace kelmoria
