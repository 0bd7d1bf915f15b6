#include "PlannerRulers.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

#include "FloorRuler.h"
#include "GLBase.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "GLSceneViews.h"

namespace kelmoria {

using namespace gl;

TPlannerRulers::TPlannerRulers(QWidget* Parent) : QWidget(Parent) {
  setObjectName("Panel1");
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  topPanel_ = new QWidget(this);
  topPanel_->setObjectName("RulerTopPanel");
  topPanel_->setFixedHeight(18);
  auto* strip = new QHBoxLayout(topPanel_);
  strip->setContentsMargins(0, 0, 0, 0);
  strip->setSpacing(0);
  auto* corner = new QWidget(topPanel_);
  corner->setObjectName("RulerCorner");
  corner->setFixedSize(17, 18);
  strip->addWidget(corner);
  top_ = new TFloorRuler(Qt::Horizontal, ObjectDefaults.Inch, topPanel_);
  top_->setObjectName("RulerTop");
  strip->addWidget(top_, 1);
  left_ = new TFloorRuler(Qt::Vertical, ObjectDefaults.Inch, this);
  left_->setObjectName("RulerLeft");
  left_->setFixedWidth(17);
  grid->addWidget(topPanel_, 0, 0, 1, 2);
  grid->addWidget(left_, 1, 0);
  // All the room goes to the view: without a stretch the grid shares it
  // with the rulers' cells, also while they are hidden (the 3D world).
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);
}

void TPlannerRulers::SetViewer(TGLSceneViewerWidget* Viewer) {
  viewer_ = Viewer;
  static_cast<QGridLayout*>(layout())->addWidget(Viewer, 1, 1);
  // The view's pictures and the pointer's moves reach the rulers.
  Viewer->installEventFilter(this);
  for (QWidget* w : Viewer->findChildren<QWidget*>()) {
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }
  Update();
}

void TPlannerRulers::SetShown(bool Shown) {
  shown_ = Shown;
  Update();
}

bool TPlannerRulers::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Paint && !queued_) {
    // The values are worked out while the picture is drawn: read them
    // once it is done.
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
      queued_ = false;
      Update();
    });
  } else if (Event->type() == QEvent::MouseMove) {
    const QPoint at = static_cast<QMouseEvent*>(Event)->position().toPoint();
    top_->SetHairLine(at.x());
    left_->SetHairLine(at.y());
  }
  return QWidget::eventFilter(Watched, Event);
}

void TPlannerRulers::Update() {
  const TGLCamera* camera = viewer_ ? viewer_->Camera() : nullptr;
  // Without a camera yet the window starts in the plan: the rulers take
  // their room from the start, so the view keeps its size.
  const bool plan = !camera || camera->CameraStyle == TGLCameraStyle::csOrthogonal || camera->CameraStyle == TGLCameraStyle::cs2D;
  if (topPanel_->isVisibleTo(this) != (shown_ && plan)) topPanel_->setVisible(shown_ && plan);
  if (left_->isVisibleTo(this) != (shown_ && plan)) left_->setVisible(shown_ && plan);
  if (!scene_ || !camera || !plan) return;
  const TRulers& r = scene_->Rulers;
  top_->SetView(static_cast<int>(std::lround(r.TopZero)), r.Scale);
  top_->SetInverted(r.TopInverted);
  left_->SetView(static_cast<int>(std::lround(r.LeftZero)), r.Scale);
}

}  // namespace kelmoria
