#pragma once
// The path from the top of the catalogue tree to the current node as a
// row of drop-down buttons on a tool bar, one per level; each button's
// menu lists the nodes of its level.

#include <functional>

#include <QAction>

class QToolBar;
class QToolButton;

namespace kelmoria::configurator::artivonx {

class TCustomNode;

// A menu entry that stands for a tree node (not owned).
class TMenuDataItem : public QAction {
 public:
  TMenuDataItem(const QString& aCaption, TCustomNode* aData, QObject* parent) : QAction(aCaption, parent), FData(aData) {}
  TCustomNode* Data() const { return FData; }
  void SetData(TCustomNode* aData) { FData = aData; }

 private:
  TCustomNode* FData;
};

// The sender of a click on the bar: a chosen entry or a button.
using TNodePathClick = std::function<void(QObject* aSender)>;

// Rebuilds the bar's buttons for the node's path (an article's path starts
// at its folder; the root has no button). Without a node the bar is empty.
void BuildNodePathToolBar(TCustomNode* aNode, QToolBar* aToolBar, const TNodePathClick& aOnClick);

// The buttons of the bar from left to right.
QList<QToolButton*> NodePathButtons(QToolBar* aToolBar);
// The entry a button shows (the node on the path at its level).
TMenuDataItem* CurrentEntry(QToolButton* aButton);
void SetCurrentEntry(QToolButton* aButton, TMenuDataItem* aEntry);
// Removes a button with its menu and entries.
void RemoveNodePathButton(QToolBar* aToolBar, QToolButton* aButton);

}  // namespace kelmoria::configurator::artivonx
