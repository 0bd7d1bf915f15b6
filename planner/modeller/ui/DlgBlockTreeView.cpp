/*
 * Shows the parts of one graphic as a tree and turns check marks, focus changes and drops into
 * calls of the host's callbacks. Nodes carry plain pointers to scene objects, so the host has to
 * reload or remove nodes when objects go. Loading starts at the two containers and descends
 * through groups. A drag runs from the tree's events through GLTreeDragOver to GLTreeDragDrop,
 * which reports the move and then shifts the node. While filling_ is set, signals the tree sends
 * because of the code's own changes are ignored.
 */
#include "DlgBlockTreeView.h"

#include <QDropEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "MyGLGraphic.h"
#include "QtText.h"
#include "TranslateWidgets.h"

namespace kelmoria {

using gl::TGLBaseSceneObject;

namespace {
constexpr int ObjectRole = Qt::UserRole + 1;

// A proxy without a block is a group; any other object, and null, gives false.
bool IsGroup(const TGLBaseSceneObject* o) {
  const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(o);
  return p && !p->Block();
}

bool IsTopContainer(const TGLBaseSceneObject* o) {
  return dynamic_cast<const TGLObjectContainer*>(o) && o->Parent() && dynamic_cast<const TMyGLGraphic*>(o->Parent());
}

// The walk begins at o itself, so an object counts as within itself and a drop onto itself is
// refused.
bool Within(const TGLBaseSceneObject* o, const TGLBaseSceneObject* ancestor) {
  for (; o; o = o->Parent())
    if (o == ancestor) return true;
  return false;
}
}  // namespace

bool BlockTreeAcceptsDrop(const TGLBaseSceneObject* Dragged, const TGLBaseSceneObject* Target) {
  // The two containers are recognised by their parent being the graphic.
  if (!Dragged || !Target || !Dragged->Parent() || dynamic_cast<const TMyGLGraphic*>(Dragged->Parent())) return false;
  if (Within(Target, Dragged)) return false;
  // A proxy that places a block is neither, so parts cannot be dropped onto parts.
  return IsGroup(Target) || IsTopContainer(Target);
}

// ---- tree

TBlockTree::TBlockTree(TBlockTreeView& Form) : QTreeWidget(&Form), form_(Form) {
  setObjectName("GLTree");
  setHeaderHidden(true);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::InternalMove);
  setDefaultDropAction(Qt::MoveAction);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setRootIsDecorated(true);
  setMouseTracking(true);
}

void TBlockTree::dragMoveEvent(QDragMoveEvent* Event) {
  QTreeWidgetItem* target = itemAt(Event->position().toPoint());
  if (form_.GLTreeDragOver(currentItem(), target)) {
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
  } else {
    Event->ignore();
  }
}

void TBlockTree::dropEvent(QDropEvent* Event) {
  QTreeWidgetItem* target = itemAt(Event->position().toPoint());
  QTreeWidgetItem* dragged = currentItem();
  // The form moves the node itself; the view's own move stays out.
  Event->setDropAction(Qt::IgnoreAction);
  Event->accept();
  if (form_.GLTreeDragOver(dragged, target)) form_.GLTreeDragDrop(dragged, target);
}

// ---- form

TBlockTreeView::TBlockTreeView(QWidget* Parent) : QWidget(Parent) {
  setObjectName("BlockTreeView");
  setWindowTitle("Bauteilliste");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  GLTree = new TBlockTree(*this);
  layout->addWidget(GLTree, 1);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  auto* bottom = new QVBoxLayout(Panel1);
  bottom->setContentsMargins(2, 2, 2, 2);
  BitBtn1 = new QPushButton("Gruppe anlegen", Panel1);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setEnabled(false);
  bottom->addWidget(BitBtn1);
  layout->addWidget(Panel1);
  connect(GLTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* n, int) { Checked(n); });
  connect(GLTree, &QTreeWidget::currentItemChanged, this, [this] { FocusChanged(); });
  TranslateComponent(this);
}

TGLBaseSceneObject* TBlockTreeView::ObjectOf(const QTreeWidgetItem* Node) {
  return Node ? static_cast<TGLBaseSceneObject*>(Node->data(0, ObjectRole).value<void*>()) : nullptr;
}

QTreeWidgetItem* TBlockTreeView::NewNode(QTreeWidgetItem* Parent, TGLBaseSceneObject* Object, bool WithCheck) {
  auto* n = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(GLTree);
  // The cast to void* starts from the base pointer because ObjectOf casts back to that same type;
  // storing a derived pointer could yield another address.
  n->setData(0, ObjectRole, QVariant::fromValue(static_cast<void*>(Object)));
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  // Parts and groups get both the check box and the right to be dragged. The containers get
  // neither, which is also how Checked knows to skip them.
  if (WithCheck) {
    f |= Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled;
    n->setCheckState(0, Object && Object->Visible ? Qt::Checked : Qt::Unchecked);
  }
  n->setFlags(f);
  QString text;
  if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Object))
    text = p->Block() ? Q(p->Block()->Nameqvo) : "-[ " + T("Gruppe") + " ]-";
  n->setText(0, text);
  return n;
}

void TBlockTreeView::Fill(QTreeWidgetItem* Node, TGLBaseSceneObject* Object) {
  if (!Object) return;
  // Only parts and groups: a part's own mesh is no node, and what a block
  // holds is the block's, not the graphic's.
  for (int i = 0; i < Object->Count(); ++i) {
    auto* p = dynamic_cast<TGLMaterialProxyObject*>(Object->Children(i));
    if (!p) continue;
    QTreeWidgetItem* n = NewNode(Node, p, true);
    if (!p->Block()) Fill(n, p);
  }
}

void TBlockTreeView::LoadGraphic(TMyGLGraphic* G) {
  // Read before clear deletes the nodes. Afterwards the pointer is merely compared in NodeOf, so
  // it may belong to an object that no longer exists; it is used again only when the new tree
  // contains it.
  TGLBaseSceneObject* focused = GetSelectedObject();
  filling_ = true;
  GLTree->clear();
  Graphic = G;
  if (Graphic) {
    const struct {
      TGLObjectContainer* container;
      const char* text;
    } tops[] = {{Graphic->Proxys2D(), "2D-Objekte"}, {Graphic->Proxys3D(), "3D-Objekte"}};
    for (const auto& t : tops) {
      QTreeWidgetItem* n = NewNode(nullptr, t.container, false);
      n->setText(0, T(t.text));
      Fill(n, t.container);
    }
  }
  filling_ = false;
  // This runs with filling_ off, so the host hears of the focus again. If the old object is gone,
  // FocusChanged reports what is current now, which may be null.
  if (focused && NodeOf(focused)) SelectObject(focused);
  else FocusChanged();
}

QTreeWidgetItem* TBlockTreeView::NodeOf(const TGLBaseSceneObject* Object) const {
  if (!Object) return nullptr;
  for (QTreeWidgetItemIterator it(GLTree); *it; ++it)
    if (ObjectOf(*it) == Object) return *it;
  return nullptr;
}

void TBlockTreeView::SelectObject(TGLBaseSceneObject* Object) {
  if (!Object) {
    GLTree->clearSelection();
    BitBtn1->setEnabled(false);
    return;
  }
  QTreeWidgetItem* n = NodeOf(Object);
  if (!n) return;
  // Parents are opened and the view is scrolled only when the focus really moves, so repeated
  // calls do not make the tree jump.
  const bool was = GLTree->currentItem() == n;
  GLTree->setCurrentItem(n);
  n->setSelected(true);
  if (!was) {
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent()) p->setExpanded(true);
    GLTree->scrollToItem(n, QAbstractItemView::PositionAtCenter);
  }
}

void TBlockTreeView::RemoveObject(TGLBaseSceneObject* Object) {
  QTreeWidgetItem* n = NodeOf(Object);
  if (!n) return;
  // The focus goes to the parent before the node is deleted, so the tree does not choose a
  // neighbour by itself.
  SelectObject(ObjectOf(n->parent()));
  delete n;
}

void TBlockTreeView::ReinitObject(TGLBaseSceneObject* Object) {
  QTreeWidgetItem* n = NodeOf(Object);
  if (!n) return;
  filling_ = true;
  // takeChildren detaches the nodes without deleting them, so each has to be deleted here. Focus
  // changes this causes are muted; a caller selects again afterwards.
  for (QTreeWidgetItem* c : n->takeChildren()) delete c;
  Fill(n, Object);
  filling_ = false;
}

TGLBaseSceneObject* TBlockTreeView::GetSelectedObject() const { return ObjectOf(GLTree->currentItem()); }

void TBlockTreeView::Checked(QTreeWidgetItem* Node) {
  if (filling_ || !(Node->flags() & Qt::ItemIsUserCheckable)) return;
  TGLBaseSceneObject* o = ObjectOf(Node);
  const bool on = Node->checkState(0) == Qt::Checked;
  if (!o) return;
  if (OnVisibilityChange) OnVisibilityChange(o, on);
  // Qt sends no focus signal for a node that is already current. Clearing it first means that a
  // part switched on is reported as newly focused, and one switched off loses the focus.
  GLTree->setCurrentItem(nullptr);
  GLTree->clearSelection();
  if (on) GLTree->setCurrentItem(Node);
}

void TBlockTreeView::FocusChanged() {
  if (filling_) return;
  TGLBaseSceneObject* o = GetSelectedObject();
  if (OnSelectObject) OnSelectObject(o);
  BitBtn1->setEnabled(o != nullptr);
}

bool TBlockTreeView::GLTreeDragOver(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) const {
  if (!Dragged || !Target) return false;
  for (const QTreeWidgetItem* t = Target; t; t = t->parent())
    if (t == Dragged) return false;
  return BlockTreeAcceptsDrop(ObjectOf(Dragged), ObjectOf(Target));
}

void TBlockTreeView::GLTreeDragDrop(QTreeWidgetItem* Dragged, QTreeWidgetItem* Target) {
  if (!Dragged || !Target) return;
  TGLBaseSceneObject* o = ObjectOf(Dragged);
  // The host hears of the move before the nodes change.
  if (o && ObjectOf(Target) && OnMoveObject) OnMoveObject(o, ObjectOf(Target));
  GLTree->setUpdatesEnabled(false);
  // Taking out the dragged node can change the current node; that must not reach the host as a
  // choice of the user.
  filling_ = true;
  if (QTreeWidgetItem* from = Dragged->parent()) from->removeChild(Dragged);
  Target->addChild(Dragged);
  Target->setExpanded(true);
  filling_ = false;
  SelectObject(o);
  GLTree->setUpdatesEnabled(true);
  // Said explicitly, since SelectObject causes no signal when the node is already current.
  if (OnSelectObject) OnSelectObject(o);
}

}  // namespace kelmoria
