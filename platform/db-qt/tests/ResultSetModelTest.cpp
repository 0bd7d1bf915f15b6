/*
 * Runs TResultSetModel against a freshly created database: a table gets one full row and one row
 * that is nearly all null, and a select over it is loaded through Open. The checks then read the
 * model as a view would, by role and by header, and also directly through Value and ColumnIndex.
 */
#include "ResultSetModel.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "TestEnvironment.h"

using namespace kelmoria;
using namespace kelmoria::db;

TEST(ResultSetModel, ShowsTypedRowsWithTitles) {
  // The expected texts "1.234,50" and "-0,05" need German separators. The default locale is
  // process-wide, so it stays set after this test.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TAttachment db;
  db.CreateDatabase({(kelmoria::testing::TempDir() / "grid.fdb").string(), "SYSDBA", "", "", "ISO8859_1"});
  db.ExecuteImmediate(
      "create table T (NAME1 varchar(20), BETRAG numeric(15,2), ANZ integer, DATUM date, MEMO blob sub_type 1)");
  db.ExecuteImmediate(
      "insert into T values ('Büro €', 1234.5, 7, '2024-05-17', 'erste Zeile' || ascii_char(13) || ascii_char(10) || "
      "'zweite')");
  db.ExecuteImmediate("insert into T values (null, -0.05, null, null, null)");
  TTransaction tr(&db);
  tr.Start();
  // Sorting with nulls last fixes the row numbers used below: the row with ANZ 7 is row 0, the
  // null row is row 1.
  TStatement s(&tr, "select NAME1, BETRAG as \"Betrag~netto\", ANZ, DATUM, MEMO from T order by ANZ nulls last");
  TResultSetModel model;
  model.Open(s);
  ASSERT_EQ(model.rowCount(), 2);
  ASSERT_EQ(model.columnCount(), 5);
  auto text = [&](int r, int c) { return model.data(model.index(r, c)).toString(); };
  EXPECT_EQ(text(0, 0), QString::fromUtf8("Büro €"));
  EXPECT_EQ(text(0, 1), QStringLiteral("1.234,50"));
  EXPECT_EQ(text(1, 1), QStringLiteral("-0,05"));
  EXPECT_EQ(text(0, 2), QStringLiteral("7"));
  EXPECT_EQ(text(0, 3), QStringLiteral("17.05.2024"));
  // MEMO holds two lines, and only the first is displayed.
  EXPECT_EQ(text(0, 4), QStringLiteral("erste Zeile"));
  EXPECT_EQ(text(1, 0), QString());
  EXPECT_TRUE(IsNull(model.Value(1, 2)));
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Betrag\nnetto"));
  EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toString(), QStringLiteral("1234.5"));
  EXPECT_EQ(model.ColumnIndex("anz"), 2);
  model.SetColumnTitle(0, QStringLiteral("Name"));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  tr.Commit();
}
