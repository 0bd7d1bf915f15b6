// The context menus of a right-clicked pick: which entries the pick
// allows, the invoicing entries the sales host answers, "Eigenschaften",
// "Bearbeiten" and the handle modes.
#include <QAction>
#include <QMenu>

#include "GLFloor.h"
#include "GLInteractor.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "MyGLGraphic.h"
#include "NachrichtenManager.h"
#include "PlannerMainWindow.h"

namespace kelmoria {

void TForm_Main::ConnectPickMenus() {
  // A null name becomes a separator. Both menus hold the same QAction objects, so hiding an entry
  // hides it in both.
  const auto menu = [this](const char* Name, std::initializer_list<const char*> Actions) {
    auto* m = new QMenu(this);
    m->setObjectName(Name);
    for (const char* a : Actions) {
      if (a) m->addAction(Action(a));
      else m->addSeparator();
    }
    return m;
  };
  QMenu* menu3D = menu("PopupMenu_3D", {"ChangeColor_3D", "ChangeMaterial_3D", "ChangeMultitextur", "ChangeTransparent",
                                        "ChangeShadow", nullptr, "ShowInvoiceProperties", "CopyFeatures", "ApplyFeatures",
                                        "DetachInvoice", "AssignInvoice", nullptr, "ShowProperties", "EditPick", nullptr,
                                        "AlignToGrid", "ResetRotation", "SetMoveMode", "SetRotateMode", "SetScaleMode"});
  QMenu* menu2D = menu("PopupMenu_2D", {"ChangeColor_2D", "ChangeMaterial_2D", "ChangeShadow", nullptr,
                                        "ShowInvoiceProperties", "CopyFeatures", "ApplyFeatures", "DetachInvoice",
                                        "AssignInvoice", nullptr, "ShowProperties", "EditPick", nullptr, "AlignToGrid",
                                        "ResetRotation", "MoveLabel", "Duplicate", "SetMoveMode", "SetRotateMode",
                                        "SetScaleMode"});
  // X and Y are viewer coordinates. Visibility has to be settled before popup(), because the
  // shared actions still carry the state of the previous pick.
  Interactor().OnPopupPick = [this, menu3D, menu2D](int X, int Y, bool Orthogonal) {
    UpdateEditMenu();  // the entries the pick allows
    UpdatePickMenu(Orthogonal);
    (Orthogonal ? menu2D : menu3D)->popup(viewer_->mapToGlobal(QPoint(X, Y)));
  };
}

// Sets visibility anew for each popup. With no pick every cast yields null, so all entries handled
// here are hidden.
void TForm_Main::UpdatePickMenu(bool Orthogonal) {
  gl::TGLBaseSceneObject* pick = Interactor().Pick();
  const bool light = dynamic_cast<TGLLight*>(pick) != nullptr, floor = dynamic_cast<TGLFloor*>(pick) != nullptr;
  auto* container = dynamic_cast<TGLObjectContainer*>(pick);
  const bool article = container && HasArticleData(container);
  const bool lines = container && messages_ && messages_->HasSalesLines(container->ID());
  // True while the picked container is the interactor's grouped object; the entries for invoice
  // properties, copying features and assigning are then withheld.
  const bool open = container && container == Interactor().GroupedObjects();
  const auto show = [this](const char* Name, bool Shown) { Action(Name)->setVisible(Shown); };
  show("ShowInvoiceProperties", lines && !open);
  show("CopyFeatures", lines && !open);
  show("ApplyFeatures", article);
  show("DetachInvoice", article);
  show("AssignInvoice", container && !article && !open);
  show("EditPick", floor || container);
  // The conditional splits the whole expression: an orthogonal view offers moving for containers
  // only, the 3D view also for lights and floors.
  show("SetMoveMode", Orthogonal ? container != nullptr : light || floor || container);
  // Among orthogonal views only the one with tag 0 offers rotation; SetHandleMode counts on the
  // same split.
  show("SetRotateMode", container && (!Orthogonal || Interactor().ViewTag() == 0));
  show("SetScaleMode", container && !article);
}

// The pick only has to be a container; the work then covers the whole selection. Without a host
// handler nothing changes, so labels are not cleared on their own.
void TForm_Main::DetachInvoicing() {
  if (!dynamic_cast<TGLObjectContainer*>(Interactor().Pick()) || !messages_ || !messages_->OnDetachInvoicing) return;
  // Read before UnselectObject below, since the ids come from the selection.
  const std::vector<int> ids = scene_->GetSelectedIDs();
  // The labels named the document lines the graphics leave.
  for (int id : ids) scene_->SetObjectText(id, "");
  messages_->OnDetachInvoicing(ids);
  Interactor().UnselectObject(nullptr);
  viewer_->unsetCursor();
  viewer_->Invalidate();
}

// Needs a positive ID, as that is all the host receives. The container must outlive the host's
// call, because its pointer is used again for the reselection.
void TForm_Main::AssignInvoicing() {
  TGLInteractor& in = Interactor();
  auto* container = dynamic_cast<TGLObjectContainer*>(in.Pick());
  if (!container || container->ID() <= 0 || !messages_ || !messages_->OnAssignInvoicing) return;
  messages_->OnAssignInvoicing(container->ID());
  in.UnselectObject(nullptr);
  // Selects the container afresh after the host's change, so the user keeps working on the same
  // object.
  in.SelectObject(container, gl::TMouseButton::mbLeft, 0, 0, 0);
  viewer_->unsetCursor();
  viewer_->Invalidate();
}

// Mode 0 moves, 1 rotates and 2 scales. The start value depends on the view, as views differ in
// which handles they step through.
void TForm_Main::SetHandleMode(int Mode) {
  TGLInteractor& in = Interactor();
  gl::TGLBaseSceneObject* pick = in.Pick();
  if (!pick) return;
  const bool ortho = in.Orthogonal(), top = ortho && in.ViewTag() == 0;
  // The reselection below advances the mode by one, to the handles asked for.
  if (Mode == 0) in.SetManipulatorMode(0, true);
  else if (Mode == 1) in.SetManipulatorMode(ortho ? 0 : 1, false);
  else in.SetManipulatorMode(!ortho ? 2 : top ? 1 : 0, false);
  in.SelectObject(pick, gl::TMouseButton::mbLeft, 0, 0, 0);
  viewer_->Invalidate();
}

}  // namespace kelmoria
