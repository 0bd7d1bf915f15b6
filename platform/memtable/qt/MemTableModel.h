#pragma once
// Table model over the visible rows of a memtable, for the grids of the
// sales windows: one column per field (or the fields named), edits through
// the table's Edit/Post so its events and checks apply.

#include <QAbstractTableModel>

#include <string>
#include <vector>

#include "MemTable.h"

namespace kelmoria::memtable {

class TMemTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // fields: the columns in order; empty = every field. A model that
  // outlives its table is empty from then on.
  explicit TMemTableModel(TMemTable& table, std::vector<std::string> fields = {}, QObject* parent = nullptr);
  ~TMemTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void SetTitle(int column, const QString& title);
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  std::size_t FieldOf(int column) const { return columns_.at(column); }

  static QVariant ToVariant(const TValue& value);
  static TValue FromVariant(const QVariant& value);

 private:
  void refresh();
  bool tableAlive() const { return !lifetime_.expired(); }
  TMemTable& table_;
  std::weak_ptr<const void> lifetime_;
  std::vector<std::size_t> columns_;
  std::vector<QString> titles_;
  bool readOnly_ = false;
  bool changing_ = false;
};

}  // namespace kelmoria::memtable
