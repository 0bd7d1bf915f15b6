/*
 * Keeps a cursor over visited nodes; going back or forward moves the cursor and removes nothing.
 */
#include "ArtivonXHistory.h"

namespace kelmoria::configurator::artivonx {

int TArtivonXHistory::AddHistoryItem(TCustomNode* AItem) {
  if (!AItem || (FActualIndex >= 0 && FHistoryItems[FActualIndex] == AItem)) return -1;
  // From A, B, C with index 1, adding D cuts C and gives A, B, D with index 2.
  FHistoryItems.resize(FActualIndex + 1);
  FHistoryItems.push_back(AItem);
  FActualIndex = Count() - 1;
  return FActualIndex;
}

TCustomNode* TArtivonXHistory::GetPrevItem() {
  if (FActualIndex <= 0) return nullptr;
  return FHistoryItems[--FActualIndex];
}

TCustomNode* TArtivonXHistory::GetNextItem() {
  if (FActualIndex + 1 >= Count()) return nullptr;
  return FHistoryItems[++FActualIndex];
}

void TArtivonXHistory::Clear() {
  FHistoryItems.clear();
  FActualIndex = -1;
}

}  // namespace kelmoria::configurator::artivonx
