/*
 * A three-column catalogue tree that loads its levels on demand. Expanding an item or making it
 * current calls Fill, which has the node load its children and makes an item for each; a new
 * current item is then also selected on the root. The root is not owned and must outlive the tree.
 */
#include "ArtivonXTreeView.h"

#include <QHeaderView>

#include "ArtivonXRootNode.h"
#include "Translation.h"

namespace kelmoria::configurator::artivonx {

namespace {

constexpr int kNodeRole = Qt::UserRole + 1;

// The indicator is forced for folders because their items start without children, and Qt would
// otherwise offer nothing to expand.
QTreeWidgetItem* MakeItem(TCustomNode* node) {
  // an item without a text line shows its number rather than an empty row
  std::string caption = node->GetCaption();
  if (caption.empty()) caption = node->GetName();
  auto* item = new QTreeWidgetItem({QString::fromStdString(caption).replace('\n', ' '),
                                    QString::fromStdString(node->GetCaptionSubItem1()),
                                    QString::fromStdString(node->GetCaptionSubItem3())});
  item->setData(0, kNodeRole, QVariant::fromValue(static_cast<void*>(node)));
  // the search node's results come from the search, not from expanding
  if (node->IsFolder() && !dynamic_cast<TCustomSearchNode*>(node))
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

}  // namespace

TArtivonXTreeView::TArtivonXTreeView(TRootNode* aRoot, QWidget* parent) : QTreeWidget(parent), fRoot(aRoot) {
  setHeaderLabels({QString::fromStdString(_("Katalog")), QString::fromStdString(_("Hersteller")),
                   QString::fromStdString(_("Gültigkeit"))});
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  QTreeWidgetItem* top = MakeItem(fRoot);
  addTopLevelItem(top);
  Fill(top);
  top->setExpanded(true);
  // Connected after the top item was filled and opened, so the set-up does not run Fill a second
  // time.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
    // The current item can become null, for example when the tree is cleared; NodeOf then gives
    // null and nothing is selected.
    if (TCustomNode* node = NodeOf(item)) {
      Fill(item);
      fRoot->Select(node);
    }
  });
}

TCustomNode* TArtivonXTreeView::NodeOf(const QTreeWidgetItem* aItem) {
  return aItem ? static_cast<TCustomNode*>(aItem->data(0, kNodeRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TArtivonXTreeView::ItemOf(const TCustomNode* aNode) const {
  // The iterator takes a non-const tree only; nothing is changed through it. Levels not yet filled
  // are not found.
  QTreeWidgetItemIterator it(const_cast<TArtivonXTreeView*>(this));
  for (; *it; ++it)
    if (NodeOf(*it) == aNode) return *it;
  return nullptr;
}

void TArtivonXTreeView::Fill(QTreeWidgetItem* aItem) {
  TCustomNode* node = NodeOf(aItem);
  // Existing children mean the level is done, so repeated signals add no duplicates. A level that
  // stayed empty, also after an error, is tried again the next time.
  if (!node || aItem->childCount() > 0) return;
  // Fill runs inside Qt signal handlers, which an exception must not leave.
  try {
    node->LoadChildNodes();
  } catch (const std::exception& e) {
    // a server error leaves the level empty; the connection said why
    aItem->setToolTip(0, QString::fromStdString(e.what()));
  }
  for (TCustomNode* c = node->GetChildNode(); c; c = c->GetNextNode()) aItem->addChild(MakeItem(c));
  // Takes back the arrow that MakeItem promised when nothing turned up.
  if (aItem->childCount() == 0) aItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

}  // namespace kelmoria::configurator::artivonx
