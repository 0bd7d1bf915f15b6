/*
 * Builds the path by climbing from a node's level to the root and putting each new button to the
 * left of the one before. Every button carries a menu of the nodes on its level and remembers the
 * chosen entry in a dynamic property. Clicks pass the entry or the button itself to the callback,
 * and the caller decides what to remove or show. Entries point to nodes without owning them, so
 * the bar must be emptied before those nodes are freed.
 */
#include "ArtivonXToolBarMenu.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "ArtivonXNodes.h"
#include "ArtivonXRootNode.h"

namespace kelmoria::configurator::artivonx {

namespace {

constexpr const char* kEntryProperty = "kelmoriaCurrentEntry";

// The bar deals in actions, so a button can be taken off only through the action that wraps it.
// Null means the button is not on this bar.
QWidgetAction* ActionOf(QToolBar* aToolBar, QToolButton* aButton) {
  for (QAction* a : aToolBar->actions())
    if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->defaultWidget() == aButton) return w;
  return nullptr;
}

// Switches the bar's sizing off while it is rebuilt, also after an error.
class TNoUpdates {
 public:
  explicit TNoUpdates(QToolBar* aBar) : bar_(aBar) { bar_->setUpdatesEnabled(false); }
  ~TNoUpdates() { bar_->setUpdatesEnabled(true); }
  // A copy would switch updates on again at its own end, while the bar is still being rebuilt.
  TNoUpdates(const TNoUpdates&) = delete;
  TNoUpdates& operator=(const TNoUpdates&) = delete;

 private:
  QToolBar* bar_;
};

}  // namespace

QList<QToolButton*> NodePathButtons(QToolBar* aToolBar) {
  QList<QToolButton*> buttons;
  for (QAction* a : aToolBar->actions())
    if (auto* w = qobject_cast<QWidgetAction*>(a))
      if (auto* b = qobject_cast<QToolButton*>(w->defaultWidget())) buttons.push_back(b);
  return buttons;
}

// The static_cast holds because SetCurrentEntry is what writes the property, and it stores the
// entry as QObject*.
TMenuDataItem* CurrentEntry(QToolButton* aButton) {
  return aButton ? static_cast<TMenuDataItem*>(aButton->property(kEntryProperty).value<QObject*>()) : nullptr;
}

void SetCurrentEntry(QToolButton* aButton, TMenuDataItem* aEntry) {
  aButton->setProperty(kEntryProperty, QVariant::fromValue(static_cast<QObject*>(aEntry)));
  aButton->setText(aEntry ? aEntry->text() : QString());
}

void RemoveNodePathButton(QToolBar* aToolBar, QToolButton* aButton) {
  // the action made by addWidget owns the button, the button its menu
  if (QWidgetAction* a = ActionOf(aToolBar, aButton)) {
    aToolBar->removeAction(a);
    // removeAction only detaches the action; deleting it is what frees the button.
    delete a;
  } else {
    delete aButton;
  }
}

void BuildNodePathToolBar(TCustomNode* aNode, QToolBar* aToolBar, const TNodePathClick& aOnClick) {
  if (!aToolBar) return;
  TNoUpdates noUpdates(aToolBar);
  QList<QToolButton*> old = NodePathButtons(aToolBar);
  for (auto it = old.rbegin(); it != old.rend(); ++it) RemoveNodePathButton(aToolBar, *it);
  if (!aNode) return;
  TCustomNode* level = aNode;
  // Articles get no button, so the path starts at the level above.
  if (dynamic_cast<TCustomArticleNode*>(level)) level = level->GetPrevLevel();
  QAction* before = nullptr;  // the buttons go in from right to left
  while (level && !dynamic_cast<TRootNode*>(level)) {
    auto* button = new QToolButton(aToolBar);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    button->setMenu(menu);
    TMenuDataItem* current = nullptr;
    // Starts at the first node of the level, not at the path's own node, so the menu offers the
    // siblings on both sides.
    for (TCustomNode* n = level->GetFirstNode(); n; n = n->GetNextNode()) {
      auto* item = new TMenuDataItem(QString::fromStdString(n->GetCaption()), n, menu);
      menu->addAction(item);
      // The callback is captured by value because the reference ends with this function. Naming
      // the item as context ends the connection when the item is deleted.
      QObject::connect(item, &QAction::triggered, item, [aOnClick, item] {
        if (aOnClick) aOnClick(item);
      });
      if (n == level) current = item;
    }
    SetCurrentEntry(button, current);
    QObject::connect(button, &QToolButton::clicked, button, [aOnClick, button] {
      if (aOnClick) aOnClick(button);
    });
    // For the path root, A, B the button for B is added first and the one for A is then inserted
    // before it.
    before = before ? aToolBar->insertWidget(before, button) : aToolBar->addWidget(button);
    level = level->GetPrevLevel();
  }
}

}  // namespace kelmoria::configurator::artivonx
