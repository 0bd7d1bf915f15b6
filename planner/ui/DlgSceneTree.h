#pragma once
// A diagnostic window: the planner's scene graph as a tree and as text.
// "Free Object" removes a placed object through the scene manager, so
// nothing that others still hold is freed behind their back.

#include <QDialog>

#include <functional>

class QAction;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmoria {

class TGLSceneManager;
namespace gl {
class TGLBaseSceneObject;
}

class TFrmSceneTree : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmSceneTree(QWidget* Parent = nullptr);

  void ShowScene(TGLSceneManager& Scene);
  // The node's text: class, identity, owner, parent and what the kind adds.
  static QString NodeText(const gl::TGLBaseSceneObject& Object);
  // True when the object is a placed object the scene can delete.
  bool CanFree(const gl::TGLBaseSceneObject* Object) const;
  // Deletes the focused node's placed object; false for anything else.
  bool FreeObject();
  // Called before an object goes, so holders of it can let go.
  std::function<void(gl::TGLBaseSceneObject*)> OnFreeing;

  QTreeWidget* VST1;
  QPlainTextEdit* Memo1;
  QAction* FreeObject1;

 private:
  void AddChildren(QTreeWidgetItem* Item, const gl::TGLBaseSceneObject& Object);
  TGLSceneManager* scene_ = nullptr;
};

}  // namespace kelmoria
