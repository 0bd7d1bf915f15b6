#pragma once
// The inspector's pages of the building model (wall, wall element, room,
// dimension line, floor), of lights and of placed objects (graphics,
// labels, groups and the selection group; a block's parts).

#include <memory>

#include "PropertyPage.h"

namespace kelmoria {

class TGLFloor;
class TGLObjectContainer;

// A page whose edits are snapshots of the floor holding the object.
class TFloorObjectPage : public TGLTreeViewManager {
 public:
  TGLFloor* Floor = nullptr;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override;
  bool Ready() const override { return Floor != nullptr; }
};

class TWallTreeViewManager : public TFloorObjectPage {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
};

class TWallElementTreeViewManager : public TFloorObjectPage {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
};

class TRoomTreeViewManager : public TFloorObjectPage {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
};

class TDimensionTreeViewManager : public TFloorObjectPage {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  // A dimension of the 3D scene is its own undo target.
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override;
  bool Ready() const override { return true; }
};

class TFloorTreeViewManager : public TGLTreeViewManager {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override { return {EditedObject}; }
};

class TLightTreeViewManager : public TGLTreeViewManager {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override { return {EditedObject}; }
};

// Graphics, labels and groups; for the selection group (id 0) the rows
// read the first member of the row's class and write every such member.
class TObjectContainerTreeViewManager : public TGLTreeViewManager {
 public:
  // Set before each refresh: the object belongs to a line of the sales
  // document, so it is neither resized nor recoloured in 3D.
  bool LinkedToDocumentLine = false;
  // True when the container is the interactor's selection group.
  bool SelectionGroup = false;
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;
  bool ApplyEdit(const TPropertyRow& Row, const QVariant& Value) override;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override { return targets_; }
  // A member of the selection group is recorded as it stands in the scene,
  // so undo puts it back there after the group has been given up.
  void TakeSnapshot(gl::TGLBaseSceneObject& Target) override;

 private:
  std::vector<gl::TGLBaseSceneObject*> targets_;
};

// A part of a block (the object modeller's pick).
class TProxyTreeViewManager : public TGLTreeViewManager {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  std::vector<gl::TGLBaseSceneObject*> UndoTargets() override { return {EditedObject}; }
};

// The figure being drawn on the plan's canvas: a box's width, depth and
// height, or a line's length, deltas, angle and height. No undo: the
// values steer the drawing.
class TAddPrimitiveTreeViewManager : public TGLTreeViewManager {
 public:
  QString Title() const override;
  std::vector<TPropertyRow> Rows() override;

 protected:
  bool Undoable() const override { return false; }
};

// The page of an object, or nullptr when it has none. Floor objects find
// their floor through their parents.
std::unique_ptr<TGLTreeViewManager> CreatePropertyPage(gl::TGLBaseSceneObject& Object, TGLSceneManager* Manager);

}  // namespace kelmoria
