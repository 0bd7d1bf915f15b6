/*
 * Provides a small text prompt and the layer list that uses it for renaming. Row i of the list
 * stands for layer i, so the handlers index the manager's LayerNames and Checked by row number. A
 * changed check goes into Checked and has the manager read the visible layers, while the context
 * menu renames a layer or makes it active. Refresh rebuilds the rows and the label from the
 * manager with the list's signals blocked, so that filling it is not taken for user input.
 */
#include "DlgLayerViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "IconTheme.h"
#include "TranslateWidgets.h"

namespace kelmoria {

TEditPopUp::TEditPopUp(QWidget* Owner) : QDialog(Owner) {
  setObjectName("EditPopUp");
  setWindowTitle("Textfenster");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  Edit = new QLineEdit(this);
  Edit->setObjectName("Edit");
  layout->addWidget(Edit);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  Btn_OK = new QPushButton("OK", this);
  Btn_OK->setObjectName("Btn_OK");
  Btn_Cancel = new QPushButton("Abbrechen", this);
  Btn_Cancel->setObjectName("Btn_Cancel");
  bottom->addWidget(Btn_OK);
  bottom->addWidget(Btn_Cancel);
  layout->addLayout(bottom);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  TranslateComponent(this);
  Btn_OK->setIcon(ThemeIcon({"dialog-ok-apply", "dialog-ok"}));
  Btn_Cancel->setIcon(ThemeIcon({"dialog-cancel"}));
}

TGLLayerViewer::TGLLayerViewer(TGLLayerManager& Manager, QWidget* Parent) : QDialog(Parent), manager_(Manager) {
  setObjectName("LayerViewer");
  setWindowTitle("Ebenenverwaltung");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
  setFixedWidth(260);
  auto* layout = new QVBoxLayout(this);
  LayerList = new QListWidget(this);
  LayerList->setObjectName("LayerList");
  LayerList->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(LayerList);
  Panel1 = new QLabel("aktive Ebene: [1]", this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::Panel);
  layout->addWidget(Panel1);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  auto* rename = PopupMenu1->addAction("Umbenennen");
  rename->setObjectName("Umbenennen1");
  auto* active = PopupMenu1->addAction("Als aktive Ebene verwenden");
  active->setObjectName("AlsStandardebeneverwenden1");
  TranslateComponent(this);
  Refresh();

  connect(LayerList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int i = LayerList->row(item);
    // The bounds test covers a Checked shorter than the list. The new state has to be stored
    // before ReadVisibleLayers runs.
    if (i >= 0 && i < static_cast<int>(manager_.Checked.size())) manager_.Checked[static_cast<std::size_t>(i)] = item->checkState() == Qt::Checked;
    manager_.ReadVisibleLayers();
  });
  connect(LayerList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // Only flips the check; the itemChanged handler above carries it to the manager.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  connect(LayerList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A right click on empty space keeps the current row, so the menu then acts on that one.
    if (auto* item = LayerList->itemAt(p)) LayerList->setCurrentItem(item);
    PopupMenu1->popup(LayerList->viewport()->mapToGlobal(p));
  });
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this, rename, active] {
    rename->setEnabled(MenuEnabled());
    active->setEnabled(MenuEnabled());
  });
  connect(rename, &QAction::triggered, this, [this] { RenameSelected(); });
  connect(active, &QAction::triggered, this, [this] { MakeSelectedActive(); });
}

void TGLLayerViewer::Refresh() {
  const QSignalBlocker block(LayerList);
  LayerList->clear();
  // Shows rows 0 to 99 at most, the same upper bound as in MenuEnabled. A layer without an entry
  // in Checked appears unchecked.
  for (std::size_t i = 0; i < manager_.LayerNames.size() && i < 100; ++i) {
    auto* item = new QListWidgetItem(QString::fromStdString(manager_.LayerNames[i]), LayerList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(i < manager_.Checked.size() && manager_.Checked[i] ? Qt::Checked : Qt::Unchecked);
  }
  Panel1->setText(TranslateQ("aktive Ebene") + ": [" + QString::number(manager_.ActiveLayer) + "]");
}

// Row 0 can be neither renamed nor made active, and the -1 of a list without a current row fails
// the same test.
bool TGLLayerViewer::MenuEnabled() const {
  const int i = LayerList->currentRow();
  return i >= 1 && i <= 99;
}

void TGLLayerViewer::RenameSelected() {
  if (!MenuEnabled()) return;
  const int i = LayerList->currentRow();
  TEditPopUp window(this);
  window.Edit->setText(QString::fromStdString(manager_.LayerName(i)));
  // If OnEditName is set, it takes the place of the modal prompt and its result decides whether
  // the rename goes ahead.
  const bool ok = OnEditName ? OnEditName(window) : window.exec() == QDialog::Accepted;
  if (!ok) return;
  manager_.Rename(i, window.Edit->text().toStdString());
  // setText would emit itemChanged and be handled like a changed check. The text is read back from
  // LayerNames, so the row shows what the manager holds after Rename, not what was typed.
  const QSignalBlocker block(LayerList);
  LayerList->item(i)->setText(QString::fromStdString(manager_.LayerNames[static_cast<std::size_t>(i)]));
}

void TGLLayerViewer::MakeSelectedActive() {
  if (!MenuEnabled()) return;
  manager_.SetActiveLayer(LayerList->currentRow());
  Refresh();
  // Refresh cleared the list and with it the current row, so the row is set again, from the
  // manager's active layer.
  LayerList->setCurrentRow(manager_.ActiveLayer);
}

}  // namespace kelmoria
