/*
 * Feeds a grid from a module's table that grows block by block. The view is told about shown_
 * rows, which may lag behind the table; fetchMore and Reload bring the two together and notify the
 * view. Cell contents other than the colour of blocked rows come from the derived list's CellData.
 */
#include "UnitFetchingListModel.h"

#include <QColor>

#include "TranslateWidgets.h"

namespace kelmoria {

QString ListTitle(const char* text) {
  return TranslateQ(QString::fromUtf8(text)).replace(QLatin1Char('~'), QLatin1Char('\n'));
}

TFetchingListModel::TFetchingListModel(TFetchingRows rows, const TColumns& columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(std::move(rows)), columns_(columns) {}

int TFetchingListModel::Available() const { return static_cast<int>(rows_.Rows->RecordCount()); }

void TFetchingListModel::Reload() {
  beginResetModel();
  shown_ = Available();
  endResetModel();
}

int TFetchingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shown_; }

int TFetchingListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TFetchingListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= shown_) return {};
  const auto row = rows_.Rows->RowAt(static_cast<std::size_t>(index.row()));
  if (role == Qt::ForegroundRole) return row.AsString("GESPERRT") == "J" ? QVariant(QColor(Qt::red)) : QVariant();
  return CellData(row, columns_.at(static_cast<std::size_t>(index.column())).first, role);
}

QString TFetchingListModel::CellLines(const memtable::TRowRef& row, const std::string& field) {
  return QString::fromStdString(row.AsString(field)).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QVariant TFetchingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return ListTitle(columns_.at(static_cast<std::size_t>(section)).second);
}

bool TFetchingListModel::canFetchMore(const QModelIndex& parent) const {
  // Also true when the module has fetched everything but the view has not yet been told of the
  // last rows.
  return !parent.isValid() && (!rows_.AllFetched() || shown_ < Available());
}

void TFetchingListModel::fetchMore(const QModelIndex& parent) {
  if (parent.isValid()) return;
  rows_.FetchMore();
  const int n = Available();
  // Without new rows there is no valid range to announce. With 50 shown and 80 available, rows 50
  // to 79 are inserted.
  if (n <= shown_) return;
  beginInsertRows({}, shown_, n - 1);
  shown_ = n;
  endInsertRows();
}

}  // namespace kelmoria
