#pragma once
// "Bauteilliste": the parts of one graphic as a tree (its 2D and 3D
// containers, the proxies that place blocks and the groups holding further
// proxies). The form changes nothing in the scene: it reports check boxes,
// focus and drops to its host, which answers through LoadGraphic,
// SelectObject, RemoveObject and ReinitObject.

#include <QTreeWidget>
#include <QWidget>

#include <functional>

#include "GLObjects.h"

class QPushButton;

namespace kelmoria {

class TMyGLGraphic;
class TBlockTreeView;

// Whether Dragged may be dropped onto Target: only parts move (not the two
// containers), only onto a group or a container, never into itself.
bool BlockTreeAcceptsDrop(const gl::TGLBaseSceneObject* Dragged, const gl::TGLBaseSceneObject* Target);

class TBlockTree : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TBlockTree(TBlockTreeView& Form);

 protected:
  void dragMoveEvent(QDragMoveEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  TBlockTreeView& form_;
};

class TBlockTreeView : public QWidget {
  Q_OBJECT
 public:
  explicit TBlockTreeView(QWidget* Parent = nullptr);

  void LoadGraphic(TMyGLGraphic* Graphic);
  void SelectObject(gl::TGLBaseSceneObject* Object);
  void RemoveObject(gl::TGLBaseSceneObject* Object);
  void ReinitObject(gl::TGLBaseSceneObject* Object);
  gl::TGLBaseSceneObject* GetSelectedObject() const;

  // The drag rules on two nodes and the drop (the tree's own events call them).
  bool GLTreeDragOver(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) const;
  void GLTreeDragDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target);

  QTreeWidgetItem* NodeOf(const gl::TGLBaseSceneObject* Object) const;
  static gl::TGLBaseSceneObject* ObjectOf(const QTreeWidgetItem* Node);

  TMyGLGraphic* Graphic = nullptr;
  std::function<void(gl::TGLBaseSceneObject*)> OnSelectObject;
  std::function<void(gl::TGLBaseSceneObject*, bool)> OnVisibilityChange;
  std::function<void(gl::TGLBaseSceneObject*, gl::TGLBaseSceneObject*)> OnMoveObject;

  QWidget* Panel1;
  QPushButton* BitBtn1;
  TBlockTree* GLTree;

 private:
  void Fill(QTreeWidgetItem* Node, gl::TGLBaseSceneObject* Object);
  QTreeWidgetItem* NewNode(QTreeWidgetItem* Parent, gl::TGLBaseSceneObject* Object, bool WithCheck);
  void Checked(QTreeWidgetItem* Node);
  void FocusChanged();
  bool filling_ = false;
};

}  // namespace kelmoria
