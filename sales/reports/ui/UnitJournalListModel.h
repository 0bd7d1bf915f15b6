#pragma once
// Grid models over the rows a journal module holds, and the date
// conversions of the journal and list windows.

#include <QAbstractTableModel>
#include <QDate>

#include "DelphiTypes.h"

namespace kelmoria {

class TJournalListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // The module's rows changed.
  void Reload() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : Rows(); }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : Columns();
  }

 protected:
  virtual int Rows() const = 0;
  virtual int Columns() const = 0;
};

inline QDate ToQDate(TDateTime t) {
  int y = 0, m = 0, d = 0;
  t.DecodeDate(y, m, d);
  return QDate(y, m, d);
}

inline TDateTime ToDate(const QDate& d) { return TDateTime(d.year(), d.month(), d.day()); }

}  // namespace kelmoria
