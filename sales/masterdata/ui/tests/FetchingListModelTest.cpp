// The model both master-data lists stand on: it shows what its module has
// fetched, asks for the next block as the grid scrolls, and marks blocked
// rows.
#include <gtest/gtest.h>

#include <QColor>

#include "UnitFetchingListModel.h"

namespace kelmoria {
namespace {

// A module that hands out its rows in blocks of two.
struct TBlockModul {
  memtable::TMemTable Rows;
  std::vector<std::pair<std::string, std::string>> Pending;  // name, blocked
  int Fetches = 0;
  TBlockModul() {
    Rows.AddField({"NAME"});
    Rows.AddField({"GESPERRT"});
    Rows.CreateDataSet();
  }
  void FetchMore() {
    ++Fetches;
    for (int i = 0; i < 2 && !Pending.empty(); ++i) {
      Rows.AppendLoaded({Pending.front().first, Pending.front().second});
      Pending.erase(Pending.begin());
    }
  }
  bool AllFetched() const { return Pending.empty(); }
};

class TNameModel : public TFetchingListModel {
 public:
  explicit TNameModel(TBlockModul& m) : TFetchingListModel(FetchingRows(m, m.Rows), Columns(), nullptr) {}
  static const TColumns& Columns() {
    static const TColumns c = {{"NAME", "Name~Zusatz"}};
    return c;
  }

 protected:
  QVariant CellData(const memtable::TRowRef& row, const std::string& field, int role) const override {
    return role == Qt::DisplayRole ? QVariant(CellLines(row, field)) : QVariant();
  }
};

TEST(FetchingListModelTest, FetchesBlocksUntilAllAreInAndShowsOnlyWhatItAnnounced) {
  TBlockModul m;
  m.Pending = {{"A\rzwei", "N"}, {"B", "J"}, {"C", "N"}};
  TNameModel model(m);
  std::vector<std::pair<int, int>> inserted;
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });

  EXPECT_EQ(model.rowCount(), 0);
  ASSERT_TRUE(model.canFetchMore({}));
  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("A\nzwei")) << "lines of a computed cell";
  EXPECT_EQ(model.data(model.index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "blocked";
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());

  model.fetchMore({});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(inserted.back(), std::make_pair(2, 2));
  EXPECT_FALSE(model.canFetchMore({})) << "all in and all shown";
  // a child index never has rows to fetch
  EXPECT_FALSE(model.canFetchMore(model.index(0, 0)));
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name\nZusatz"));

  // rows that came in without the model (the module reopened its list)
  // show after Reload only
  m.Rows.AppendLoaded({std::string("D"), std::string("N")});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_TRUE(model.canFetchMore({}));
  model.Reload();
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_FALSE(model.data(model.index(4, 0)).isValid());
  EXPECT_EQ(m.Fetches, 2);
}

}  // namespace
}  // namespace kelmoria
