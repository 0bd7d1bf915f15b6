/*
 * Small helpers shared by the stock windows: grid titles, read-only cells, row heights, a quantity
 * prompt and a footer whose labels follow the column widths.
 */
#include "UnitLagerInput.h"

#include <QEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QTableView>
#include <QTableWidgetItem>

#include "Translation.h"
#include "QtText.h"

namespace kelmoria {

// The "~" is replaced after the translation, so it belongs to the text that is looked up:
// "Menge~bestellt" becomes two lines.
QString LagerTitle(const char* text) { return T(text).replace(QLatin1Char('~'), QLatin1Char('\n')); }

// Cancel gives nullopt, while OK on an empty field gives an empty string; callers can tell the two
// apart.
std::optional<QString> MengeInputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                     const QString& text) {
  bool ok = false;
  const QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  if (!ok) return std::nullopt;
  return answer;
}

// Leaving out ItemIsEditable makes the cell read-only. The table takes ownership of the item with
// setItem.
QTableWidgetItem* ReadOnlyItem(const QString& text, Qt::Alignment align) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  item->setTextAlignment(align);
  return item;
}

namespace {
// Keeps footer cells as wide as the grid's columns, also when the grid's
// own resizing (stretched columns) changes them.
class TFooterSync : public QObject {
 public:
  TFooterSync(QTableView* grid, std::vector<QLabel*> cells) : QObject(grid), grid_(grid), cells_(std::move(cells)) {
    grid->viewport()->installEventFilter(this);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { Sync(); });
    QObject::connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, this, [this] { Sync(); });
    Sync();
  }
  // Watches the viewport and passes the event on, so the grid still handles it.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Resize || e->type() == QEvent::Show) Sync();
    return QObject::eventFilter(o, e);
  }
  // Label c belongs to column c, so the cells must come in column order.
  void Sync() {
    for (int c = 0; c < int(cells_.size()); ++c) cells_[size_t(c)]->setFixedWidth(grid_->columnWidth(c));
  }

 private:
  QTableView* grid_;
  std::vector<QLabel*> cells_;
};
}  // namespace

// The helper is a child of the grid and is deleted with it; the labels must live as long.
void BindFooter(QTableView* grid, const std::vector<QLabel*>& cells) { new TFooterSync(grid, cells); }

void SingleLineRows(QTableView* grid) {
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
}

}  // namespace kelmoria
