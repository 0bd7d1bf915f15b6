/*
 * Translates between header sections and the fields of a TOrderBy. A click becomes a field name,
 * Select hands it to the sort order, and Refresh searches the titles for the current column to
 * place the arrow. Refresh also checks which model the header has, so the signal connections move
 * along when the model is replaced.
 */
#include "UnitSortIndicator.h"

#include <QAbstractItemModel>
#include <QHeaderView>

#include "UnitOrderBy.h"

namespace kelmoria {

// The header is the parent and deletes this object with itself.
TSortIndicator::TSortIndicator(QHeaderView* Header, TOrderBy* OrderBy) : QObject(Header), FHeader(Header), FOrderBy(OrderBy) {
  Header->setSectionsClickable(true);
  // Qt flips the indicator itself before it reports the click; Select or
  // Refresh then puts it where the sort order says.
  connect(Header, &QHeaderView::sectionClicked, this, [this](int section) { Select(FieldOf(section)); });
  connect(Header, &QHeaderView::sectionCountChanged, this, [this] { Refresh(); });
  Refresh();
}

void TSortIndicator::SetOrderBy(TOrderBy* OrderBy) {
  FOrderBy = OrderBy;
  Refresh();
}

QString TSortIndicator::FieldOf(int Section) const {
  QAbstractItemModel* model = FHeader ? FHeader->model() : nullptr;
  if (!model || Section < 0) return {};
  QString field = model->headerData(Section, FHeader->orientation(), Qt::UserRole).toString();
  if (field.isEmpty()) field = model->headerData(Section, FHeader->orientation(), Qt::DisplayRole).toString();
  return field;
}

bool TSortIndicator::Select(const QString& Field) {
  if (!FOrderBy || !FOrderBy->HasColumn(Field.toStdString())) {
    // Qt has already moved the arrow to the clicked title, so it must be put back even though the
    // sort order is unchanged.
    Refresh();
    return false;
  }
  FOrderBy->Select(Field.toStdString());
  // Comes before the signal so that receivers find the arrow already in place.
  Refresh();
  emit SortChanged();
  return true;
}

void TSortIndicator::Watch(QAbstractItemModel* Model) {
  // Refresh calls this every time; without the test each call would add another set of
  // connections.
  if (Model == FModel) return;
  if (FModel) disconnect(FModel, nullptr, this, nullptr);
  FModel = Model;
  if (!Model) return;
  connect(Model, &QAbstractItemModel::modelReset, this, [this] { Refresh(); });
  connect(Model, &QAbstractItemModel::headerDataChanged, this, [this] { Refresh(); });
  connect(Model, &QAbstractItemModel::columnsInserted, this, [this] { Refresh(); });
  connect(Model, &QAbstractItemModel::columnsRemoved, this, [this] { Refresh(); });
}

void TSortIndicator::Refresh() {
  if (!FHeader) return;
  Watch(FHeader->model());
  int section = -1;
  if (FOrderBy && !FOrderBy->CurrentColumn().empty()) {
    const QString current = QString::fromStdString(FOrderBy->CurrentColumn());
    // The first title with the field wins, and the comparison respects case.
    for (int i = 0; i < FHeader->count() && section < 0; ++i)
      if (FieldOf(i) == current) section = i;
  }
  FHeader->setSortIndicatorShown(section >= 0);
  if (section >= 0)
    FHeader->setSortIndicator(section, FOrderBy->Ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

}  // namespace kelmoria
