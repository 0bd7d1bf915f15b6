#pragma once
// Links the column titles of a grid to its data module's sort order: a
// click on a title the sort order knows walks it (variant, direction), and
// the title row's sort indicator shows the current column ascending or
// descending. Other titles neither sort nor move the indicator.

#include <QObject>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QHeaderView;

namespace kelmoria {

class TOrderBy;

class TSortIndicator : public QObject {
  Q_OBJECT
 public:
  // The sort order is not owned; it may come later (SetOrderBy).
  explicit TSortIndicator(QHeaderView* Header, TOrderBy* OrderBy = nullptr);

  void SetOrderBy(TOrderBy* OrderBy);
  TOrderBy* OrderBy() const { return FOrderBy; }

  // The field a title stands for: the model's header data in Qt::UserRole,
  // else the title's text.
  QString FieldOf(int Section) const;
  // The title-click step for a field: true when the sort order knows it
  // and changed (SortChanged follows); false leaves everything as it is.
  bool Select(const QString& Field);
  // Shows the sort order's current column; no indicator when no title
  // stands for it.
  void Refresh();

 signals:
  // The sort order changed by a click: the list is to be queried again.
  void SortChanged();

 private:
  void Watch(QAbstractItemModel* Model);
  QPointer<QHeaderView> FHeader;
  TOrderBy* FOrderBy = nullptr;
  QPointer<QAbstractItemModel> FModel;
};

}  // namespace kelmoria
