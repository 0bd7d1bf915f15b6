#pragma once
// Grid models over the rows a journal module holds, with their fixed
// columns, and the date conversions of the journal and list windows.

#include <QAbstractTableModel>
#include <QDate>
#include <QTableView>

#include <span>

#include "DelphiTypes.h"
#include "TranslateWidgets.h"

namespace kelmoria {

// Field name, title ("~" breaks the line), width in characters.
struct TGridSpalte {
  const char* Feld;
  const char* Titel;
  int Breite;
};

class TJournalListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  TJournalListModel(std::span<const TGridSpalte> spalten, QObject* parent) : QAbstractTableModel(parent), spalten_(spalten) {}
  // The module's rows changed.
  void Reload() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : Rows(); }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(spalten_.size());
  }
  // DisplayRole: the translated title; Qt::UserRole: the field a title stands for.
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const TGridSpalte& s = spalten_[std::size_t(section)];
    if (role == Qt::UserRole) return QString::fromLatin1(s.Feld);
    if (role == Qt::DisplayRole)
      return TranslateQ(QString::fromUtf8(s.Titel)).replace(QLatin1Char('~'), QLatin1Char('\n'));
    return {};
  }
  void ApplyWidths(QTableView* grid) const {
    const int charWidth = grid->fontMetrics().averageCharWidth();
    for (std::size_t i = 0; i < spalten_.size(); ++i) grid->setColumnWidth(int(i), spalten_[i].Breite * charWidth);
  }

 protected:
  virtual int Rows() const = 0;

 private:
  std::span<const TGridSpalte> spalten_;
};

inline QDate ToQDate(TDateTime t) {
  int y = 0, m = 0, d = 0;
  t.DecodeDate(y, m, d);
  return QDate(y, m, d);
}

inline TDateTime ToDate(const QDate& d) { return TDateTime(d.year(), d.month(), d.day()); }

}  // namespace kelmoria
