// The 3D world's drawing switches beside the four render modes: lighting
// ("Schattiert"), the anti-aliasing items (hidden in both menus, as the
// planner has always shipped them) and the 3D view's context menu.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "GLInteractor.h"
#include "GLSceneViewerWidget.h"
#include "PlannerMainWindow.h"
#include "QtText.h"

namespace kelmoria {

namespace {
// In the order of the buffer's modes 0 to 5.
const char* const kAntiAliasing[] = {"Standard", "kein AA", "2x", "2x HQ", "4x", "4x HQ"};
}  // namespace

void TForm_Main::CreateRenderModeItems() {
  auto* group = new QActionGroup(this);
  for (int i = 0; i < 6; ++i) {
    auto* a = new QAction(T(kAntiAliasing[i]), this);
    a->setObjectName(QStringLiteral("AntiAliasing%1").arg(i));
    a->setCheckable(true);
    group->addAction(a);
    connect(a, &QAction::triggered, this, [this, i] {
      viewer_->Buffer.AntiAliasing = i;
      viewer_->Invalidate();
    });
    antiAliasing_[i] = a;
  }
  popup3D_ = new QMenu(this);
  popup3D_->setObjectName("JvPopup3D");
  AddAntiAliasingMenu(popup3D_);
  for (const char* a : {"Texturiert", "Konturen", "Beides", "Render_White", "Render_Shaded", "RM_Konturen_schwach"})
    popup3D_->addAction(Action(a));
  connect(popup3D_, &QMenu::aboutToShow, this, [this] { UpdateViewMenuState(); });
  Interactor().OnPopup3D = [this](int X, int Y) { popup3D_->popup(viewer_->mapToGlobal(QPoint(X, Y))); };
  UpdateViewMenuState();
}

void TForm_Main::AddAntiAliasingMenu(QMenu* Parent) {
  QMenu* m = Parent->addMenu(T("Anti Aliasing"));
  m->setObjectName("AntiAliasing");
  for (QAction* a : antiAliasing_) m->addAction(a);
  m->menuAction()->setVisible(false);
}

void TForm_Main::UpdateViewMenuState() {
  Action("Render_Shaded")->setChecked(viewer_->Buffer.Lighting);
  const int mode = viewer_->Buffer.AntiAliasing;
  for (int i = 0; i < 6; ++i) antiAliasing_[i]->setChecked(i == mode);
  // Another value checks nothing (the group would keep the old check).
  if (mode < 0 || mode > 5)
    if (QAction* a = antiAliasing_[0]->actionGroup()->checkedAction()) {
      a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      a->setChecked(false);
      a->actionGroup()->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    }
}

void TForm_Main::SetShaded() {
  // The action has toggled already: the lighting follows its new state.
  viewer_->Buffer.Lighting = Action("Render_Shaded")->isChecked();
  viewer_->Invalidate();
}

}  // namespace kelmoria
