#pragma once
// The catalogue tree as a tree view: one item per node, the level below
// built when an item is expanded, the selection handed to the root.

#include <QTreeWidget>

namespace kelmoria::configurator::artivonx {

class TCustomNode;
class TRootNode;

class TArtivonXTreeView : public QTreeWidget {
 public:
  TArtivonXTreeView(TRootNode* aRoot, QWidget* parent = nullptr);
  // The item of a node shown so far (null when its level is not shown).
  QTreeWidgetItem* ItemOf(const TCustomNode* aNode) const;
  static TCustomNode* NodeOf(const QTreeWidgetItem* aItem);

 private:
  void Fill(QTreeWidgetItem* aItem);
  TRootNode* fRoot;
};

}  // namespace kelmoria::configurator::artivonx
