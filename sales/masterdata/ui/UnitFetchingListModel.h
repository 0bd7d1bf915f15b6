#pragma once
// What the address list and the article list share: a model over the rows
// their module has fetched so far that fetches more as the grid scrolls,
// the grid titles, and the adapter that puts the module's boxes on the
// frame.

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MemTable.h"
#include "UnitCustomDataModul.h"

namespace kelmoria {

// Grid titles: a tilde begins a new line.
QString ListTitle(const char* text);

// The rows of a list module: its table and its next-block fetch.
struct TFetchingRows {
  const memtable::TMemTable* Rows = nullptr;
  std::function<void()> FetchMore;
  std::function<bool()> AllFetched;
};
template <class TModul>
TFetchingRows FetchingRows(TModul& dm, const memtable::TMemTable& rows) {
  return {&rows, [&dm] { dm.FetchMore(); }, [&dm] { return dm.AllFetched(); }};
}

// The list's rows, blocked ones (GESPERRT "J") in red; a list gives the
// other roles of its cells.
class TFetchingListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Field and title of each column.
  using TColumns = std::vector<std::pair<std::string, const char*>>;
  TFetchingListModel(TFetchingRows rows, const TColumns& columns, QObject* parent);

  void Reload();  // after the module's list was reopened
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

 protected:
  // Every role of a shown cell but the colour of blocked rows.
  virtual QVariant CellData(const memtable::TRowRef& row, const std::string& field, int role) const = 0;
  // A computed cell joins its lines with a carriage return.
  static QString CellLines(const memtable::TRowRef& row, const std::string& field);

 private:
  int Available() const;
  TFetchingRows rows_;
  const TColumns& columns_;
  int shown_ = 0;
};

// The boxes a list frame shows for its module's questions; each reaches
// the frame's current box functions, which tests replace.
struct TListBoxes {
  std::function<void(const QString& text)> ShowError;
  std::function<void(const QString& text)> Inform;
  std::function<bool(const QString& text)> YesNo;
};

// A list module's dialogs together with the record-lock questions, all on
// the frame's boxes.
template <class TModulDialogs>
struct TListDialogs : TModulDialogs, TLockDialogs {
  explicit TListDialogs(TListBoxes boxes) : Boxes(std::move(boxes)) {}
  void ShowError(const std::string& t) override { Boxes.ShowError(QString::fromStdString(t)); }
  void Information(const std::string& t) override { Boxes.Inform(QString::fromStdString(t)); }
  bool AskYesNo(const std::string& t) override { return Boxes.YesNo(QString::fromStdString(t)); }
  bool Confirm(const std::string& t) override { return AskYesNo(t); }
  bool WarnYesNo(const std::string& t) override { return AskYesNo(t); }
  TListBoxes Boxes;
};

}  // namespace kelmoria
