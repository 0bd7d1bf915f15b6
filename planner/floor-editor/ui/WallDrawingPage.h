#pragma once
// The inspector's page of the wall being drawn ("Wand"): its length,
// angle, deltas, thickness and heights, typed while the mouse draws.

#include "PropertyPage.h"

namespace kelmoria {

// EditedObject is the helper; the typed values are no undo step (the wall
// is not built yet).
class TWallDrawingHelperTreeViewManager : public TGLTreeViewManager {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
  bool ApplyEdit(const TPropertyRow& Row, const QVariant& Value) override;
};

}  // namespace kelmoria
