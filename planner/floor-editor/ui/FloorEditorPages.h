#pragma once
// The inspector's pages of the floor editor: a node of the floor
// ("Wandknoten") and the wizard's parameters ("Etagen-Parameter").

#include "PropertyPage.h"

namespace kelmoria {

class TGLFloor;
class TGLNodeMarker;
class TFloorWizardModel;

// EditedObject is the node's marker; edits are snapshots of the floor.
class TFloorNodeTreeViewManager : public TGLTreeViewManager {
 public:
  TGLFloor* Floor = nullptr;
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override;
  bool Ready() const override { return Floor != nullptr; }
  void TakeSnapshot(gl::TGLBaseSceneObject& Target) override;
};

// The rows follow the shape; no undo (the wizard's floor is a draft).
class TWizardTreeViewManager : public TTreeViewManager {
 public:
  explicit TWizardTreeViewManager(TFloorWizardModel& Wizard) : wizard_(Wizard) {}
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
  bool ApplyEdit(const TPropertyRow& Row, const QVariant& Value) override;

 private:
  TFloorWizardModel& wizard_;
};

}  // namespace kelmoria
