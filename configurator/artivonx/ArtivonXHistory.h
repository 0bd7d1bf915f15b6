#pragma once
// The selected nodes in visiting order, for back and forward. Holds node
// pointers without owning them; cleared whenever the tree is rebuilt.

#include <vector>

namespace kelmoria::configurator::artivonx {

class TCustomNode;

class TArtivonXHistory {
 public:
  // -1 (nothing changed) for null or the current item; otherwise drops
  // the items after the current one and appends.
  int AddHistoryItem(TCustomNode* AItem);
  TCustomNode* GetPrevItem();
  TCustomNode* GetNextItem();
  void Clear();
  int ActualIndex() const { return FActualIndex; }
  int Count() const { return static_cast<int>(FHistoryItems.size()); }

 private:
  int FActualIndex = -1;
  std::vector<TCustomNode*> FHistoryItems;
};

}  // namespace kelmoria::configurator::artivonx
