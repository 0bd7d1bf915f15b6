#pragma once
// A read-only table model over the rows of a statement, for grids. The
// rows are fetched once (Open/Load) and kept; the statement may be closed
// or reused afterwards.

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "Database.h"

namespace kelmoria::db {

class TResultSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TResultSetModel(QObject* parent = nullptr);

  // Executes the statement (its transaction must be active) and loads all rows.
  void Open(TStatement& statement);
  // Loads the rows of an executed statement from its current position.
  void Load(TStatement& statement);
  void Clear();

  // Column titles default to the column names; "~" in a title begins a new line.
  void SetColumnTitle(int column, const QString& title);
  int ColumnIndex(const std::string& name) const;  // -1 when unknown
  const TValue& Value(int row, int column) const;
  TFieldType ColumnType(int column) const { return columns_.at(column).Type; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  // DisplayRole: text as a grid shows it (numbers with their decimals,
  // dates "dd.MM.yyyy"); EditRole: the value itself; alignment right for numbers.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Display text of one value of a column of the given type and scale.
  static QString DisplayText(const TValue& value, TFieldType type, int scale);

 private:
  struct Column {
    std::string Name;
    QString Title;
    TFieldType Type = TFieldType::Unknown;
    int Scale = 0;
  };
  std::vector<Column> columns_;
  std::vector<std::vector<TValue>> rows_;
};

}  // namespace kelmoria::db
