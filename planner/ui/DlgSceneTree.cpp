/*
 * Shows a scene's object hierarchy for inspection, as a tree and as a text listing, and lets
 * single placed objects be deleted. ShowScene remembers the scene and rebuilds both views from its
 * topmost object. Tree items carry plain object addresses, so the tree is valid only while those
 * objects live and must be rebuilt with ShowScene after the scene changes; FreeObject does that
 * itself. CanFree decides both whether the menu action is enabled and whether a deletion goes
 * ahead.
 */
#include "DlgSceneTree.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "GLBase.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "QtText.h"

namespace kelmoria {

using namespace gl;

namespace {
QString Identity(const void* p) { return QString::number(reinterpret_cast<quintptr>(p)); }
// A null item, as when nothing is current, gives null, which CanFree refuses.
TGLBaseSceneObject* ObjectOf(QTreeWidgetItem* Item) {
  return Item ? reinterpret_cast<TGLBaseSceneObject*>(Item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// The object and its children as indented text, written in memory.
void Describe(const TGLBaseSceneObject& o, int Depth, QStringList& Lines) {
  const auto p = o.Position();
  Lines << QString(Depth * 2, ' ') + "object " + Q(o.Name) + ": " + o.ClassName() + " (" + QString::number(p[0]) + "; " +
               QString::number(p[1]) + "; " + QString::number(p[2]) + ")" + (o.Visible ? "" : " unsichtbar");
  // Each level indents by two blanks, so a grandchild of the root starts after four.
  for (int i = 0; i < o.Count(); ++i) Describe(*o.Children(i), Depth + 1, Lines);
}
}  // namespace

TFrmSceneTree::TFrmSceneTree(QWidget* Parent) : QDialog(Parent) {
  setWindowTitle("SceneTree");
  auto* layout = new QVBoxLayout(this);
  auto* split = new QSplitter(Qt::Vertical, this);
  VST1 = new QTreeWidget(split);
  VST1->setHeaderHidden(true);
  Memo1 = new QPlainTextEdit(split);
  Memo1->setReadOnly(true);
  layout->addWidget(split);
  FreeObject1 = new QAction("Free Object", this);
  VST1->setContextMenuPolicy(Qt::ActionsContextMenu);
  VST1->addAction(FreeObject1);
  connect(FreeObject1, &QAction::triggered, this, [this] { FreeObject(); });
  connect(VST1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* Item) { FreeObject1->setEnabled(CanFree(ObjectOf(Item))); });
  resize(700, 680);
}

// The address printed here is the one the memo uses, so entries of both views can be matched.
QString TFrmSceneTree::NodeText(const TGLBaseSceneObject& o) {
  QString t = QString(o.ClassName()) + " (" + Identity(&o) + ")";
  if (o.Parent()) t += " Parent: " + Identity(o.Parent());
  // Lights are numbered by their place among their parent's children.
  if (dynamic_cast<const TGLLightSource*>(&o) && o.Parent())
    for (int i = 0; i < o.Parent()->Count(); ++i)
      if (o.Parent()->Children(i) == &o) t += " --> LichtID: " + QString::number(i);
  if (auto* c = dynamic_cast<const TGLCamera*>(&o)) t += " --> Kamera: " + Q(c->Name);
  if (auto* m = dynamic_cast<const TGLLightManager*>(&o)) t += " --> Count(" + QString::number(m->Count()) + ")";
  return t;
}

void TFrmSceneTree::AddChildren(QTreeWidgetItem* Item, const TGLBaseSceneObject& Object) {
  for (int i = 0; i < Object.Count(); ++i) {
    TGLBaseSceneObject* c = Object.Children(i);
    auto* child = new QTreeWidgetItem(Item, {NodeText(*c)});
    child->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
    AddChildren(child, *c);
  }
}

void TFrmSceneTree::ShowScene(TGLSceneManager& Scene) {
  scene_ = &Scene;
  // Climbs from the manager's object to the topmost ancestor, so objects beside it are listed too.
  TGLBaseSceneObject* root = Scene.Sceneqvo;
  while (root && root->Parent()) root = root->Parent();
  QStringList lines;
  if (root) Describe(*root, 0, lines);
  lines << "" << "";
  if (Scene.LightManager)
    for (int i = 0; i < Scene.LightManager->Count(); ++i) {
      const TGLBaseSceneObject* l = Scene.LightManager->Children(i);
      QString line = l->ClassName();
      if (dynamic_cast<const TGLLightSource*>(l)) line += " " + QString::number(i);
      if (l->Parent()) line += " " + QString(l->Parent()->ClassName());
      lines << line;
    }
  if (Scene.Viewer() && Scene.Viewer()->Camera())
    lines << "Kamera der Scene: " + Q(Scene.Viewer()->Camera()->Name) + " " + Identity(Scene.Viewer()->Camera());
  lines << "" << "";
  lines << "Adresse der Scene: " + Identity(&Scene) << "Objects der Scene: " + Identity(root);
  Memo1->setPlainText(lines.join("\n"));
  VST1->clear();
  if (root) {
    auto* top = VST1->invisibleRootItem();
    // The root itself gets no item; its children become the top level, while the memo does list
    // it.
    AddChildren(top, *root);
  }
  FreeObject1->setEnabled(false);
}

bool TFrmSceneTree::CanFree(const TGLBaseSceneObject* Object) const {
  // Only placed objects: the scene manager deletes them with their ids,
  // dimensions and selection; cameras, lights, managers and the blocks
  // of the pool are held by others.
  auto* c = dynamic_cast<const TGLObjectContainer*>(Object);
  // Looking the id up again must lead back to this very object, so one that carries an id but is
  // not registered under it in this scene is refused.
  return scene_ && c && c->ID() != 0 && scene_->FindObjectByID(c->ID()) == Object;
}

bool TFrmSceneTree::FreeObject() {
  TGLBaseSceneObject* o = ObjectOf(VST1->currentItem());
  if (!CanFree(o)) return false;
  // Runs while the object still exists, the last chance for listeners to drop their references to
  // it.
  if (OnFreeing) OnFreeing(o);
  const bool done = scene_->DeleteObjectByID(static_cast<TGLObjectContainer*>(o)->ID());
  // The tree still holds the address of the deleted object and has to be rebuilt even if the
  // deletion failed.
  ShowScene(*scene_);
  return done;
}

}  // namespace kelmoria
