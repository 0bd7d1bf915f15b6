/*
 * Runs a modal dialog in which a floor is generated from a chosen shape and its parameters, with a
 * live top view. The constructor moves the floor into its own scene and lets the model work on it
 * directly. A new shape goes through RaumFormChange to the model, whose OnRebuilt callback leads
 * to Rebuilt, which updates subtitle, preview and parameter tree. Since the floor is changed in
 * place, cancelling undoes nothing here: the caller decides by the dialog's result whether to use
 * what TakeFloor hands back.
 */
#include "DlgFloorWizard.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "FloorEditorCore.h"
#include "FloorEditorPages.h"
#include "FloorWizard.h"
#include "GLFloor.h"
#include "GLSceneViewerWidget.h"
#include "QtText.h"
#include "DlgDockProperties.h"
#include "render/GLBuildingDrawers.h"

namespace kelmoria {

using namespace gl;

TFloorWizard::TFloorWizard(std::unique_ptr<TGLFloor> WorkingFloor, bool Inch, QWidget* Parent) : QDialog(Parent) {
  setWindowTitle(T("Etagen-Wizard"));
  resize(752, 550);
  RegisterBuildingDrawers();
  auto& root = scene_.Objects();
  auto* grid = root.AddNewChild<TGLXYZGrid>();
  grid->LineColor = {0.9f, 0.9f, 0.9f, 1};
  grid->XSamplingScale = {-10, 20, 0.2f};
  grid->YSamplingScale = {-20, 20, 0.2f};
  // Slightly below the floor's zero height, so that the grid doesn't cover what is drawn there.
  grid->SetPosition(0, -0.01f, 0);
  grid->SetPitchAngle(90);
  camera_ = root.AddNewChild<TGLCamera>();
  SetEditor2DCamera(*camera_);
  camera_->SetPosition(2.74f, 50, -2.74f);
  camera_->SceneScale = 0.28f;
  camera_->DepthOfView = 100;
  camera_->FocalLength = 50;
  auto* light = camera_->AddNewChild<TGLLightSource>();
  light->LightStyle = TLightStyle::lsOmni;
  // The scene owns the floor from here on; floor_ only points to it until TakeFloor.
  floor_ = static_cast<TGLFloor*>(root.AddChild(std::move(WorkingFloor)));
  floor_->RenderHelpers = false;
  floor_->SetRender2D(true);
  scene_.Unlit = [] { return true; };
  model_ = std::make_unique<TFloorWizardModel>(*floor_, Inch);
  // Rebuilt uses the label, the tree and the viewer, so the model must not rebuild before these
  // are made further down.
  model_->OnRebuilt = [this] { Rebuilt(); };
  page_ = std::make_unique<TWizardTreeViewManager>(*model_);

  auto* layout = new QVBoxLayout(this);
  auto* header = new QWidget(this);
  header->setAutoFillBackground(true);
  header->setBackgroundRole(QPalette::Base);
  auto* hl = new QVBoxLayout(header);
  auto* title = new QLabel(T("Etagen-Wizard"), header);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  Label3 = new QLabel(header);
  Label3->setObjectName("Label3");
  hl->addWidget(title);
  hl->addWidget(Label3);
  layout->addWidget(header);

  auto* body = new QHBoxLayout;
  auto* left = new QWidget(this);
  left->setFixedWidth(185);
  auto* ll = new QVBoxLayout(left);
  ll->setContentsMargins(0, 0, 0, 0);
  ll->addWidget(new QLabel(T("Etagen-Form:"), left));
  RaumForm_ = new QComboBox(left);
  RaumForm_->setObjectName("RaumForm");
  // The entry's index is the shape number passed to SetShape, so the order must stay that of
  // ShapeName.
  for (int i = 0; i < 4; ++i) RaumForm_->addItem(T(ShapeName(i)));
  ll->addWidget(RaumForm_);
  VSTree = new TDockProperties(left);
  VSTree->setObjectName("VSTree");
  ll->addWidget(VSTree, 1);
  body->addWidget(left);
  viewer_ = new TGLSceneViewerWidget(this);
  viewer_->setObjectName("Viewer");
  viewer_->Buffer.BackgroundColor = {1, 1, 1, 1};
  viewer_->SetCamera(camera_);
  body->addWidget(viewer_, 1);
  layout->addLayout(body, 1);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(T("OK"), QDialogButtonBox::AcceptRole);
  ok_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  auto* cancel = buttons->addButton(T("Abbrechen"), QDialogButtonBox::RejectRole);
  cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  layout->addWidget(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] {
    // A value still being typed counts.
    VSTree->EndEdit();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected after the entries are added, because the first addItem already changes the current
  // index and would start a build too early.
  connect(RaumForm_, &QComboBox::currentIndexChanged, this, [this] { RaumFormChange(); });
  // The first build, with the defaults (as on the first activation).
  RaumFormChange();
}

// The tree is a child widget and outlives page_, which goes with the members; it must let go of
// the page first.
TFloorWizard::~TFloorWizard() {
  VSTree->SetManager(nullptr);
}

// Gives the floor away once; a second call returns nullptr. Floor() and FitView dereference floor_
// and must not be used afterwards.
std::unique_ptr<TGLFloor> TFloorWizard::TakeFloor() {
  if (!floor_) return nullptr;
  auto owned = std::unique_ptr<TGLFloor>(static_cast<TGLFloor*>(scene_.Objects().Remove(floor_).release()));
  floor_ = nullptr;
  return owned;
}

// Detaching the page first makes Rebuilt attach it anew, so the tree is set up afresh for the new
// shape. After a mere parameter change the page is still attached and is only refreshed.
void TFloorWizard::RaumFormChange() {
  VSTree->SetManager(nullptr);
  model_->SetShape(RaumForm_->currentIndex());
}

void TFloorWizard::Rebuilt() {
  Label3->setText(T(ShapeSubtitle(model_->Shape())));
  floor_->SetRender2D(true);
  if (activated_) FitView();
  viewer_->Invalidate();
  if (VSTree->Manager() != page_.get()) {
    VSTree->SetManager(page_.get());
    // The captions whole ("Wandstärke"), the values beside them.
    VSTree->Tree()->setColumnWidth(0, 100);
  } else {
    VSTree->PostRefresh();
  }
}

void TFloorWizard::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  activated_ = true;
  // Deferred to the event loop, so that the viewer has its laid-out size when the zoom is
  // computed.
  QTimer::singleShot(0, this, [this] { FitView(); });
}

void TFloorWizard::FitView() {
  TAffineVector lo, hi;
  floor_->RebuildWalls();
  floor_->SetRender2D(true);
  // Without bounds the box shrinks to the margins, 1 by 1 around the origin.
  if (!floor_->LocalBounds(lo, hi)) lo = hi = {0, 0, 0};
  // The floor is taken to start at the origin and to extend towards +x and -z, with a margin of
  // 0.5. With hi[0] = 10 and lo[2] = -8 the box runs from (-0.5, 0.5) to (10.5, -8.5), 11 by 9.
  const TAffineVector a{-0.5f, 0, 0.5f}, b{hi[0] + 0.5f, 100, lo[2] - 0.5f};
  ZoomToBox(*camera_, viewer_->width(), viewer_->height(), a, b);
  viewer_->Invalidate();
}

}  // namespace kelmoria
