/*
 * Runs a small tool window with its own scene of six arrows and turns clicks on them into copies
 * of the picked object. Setup binds an interactor and orients the cluster: root_ takes the turn of
 * the planner's view and root2_ below it the pick's own axes, so both turns add up. The view's
 * mouse callbacks then drive the rest: Press finds an arrow through ArrowAt and enlarges it, Move
 * lights up the one under the pointer, and Release restores the size and duplicates. Without a
 * binding the arrows still react, but no copy is made.
 */
#include "DlgCloneObject.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "GLDuplicate.h"
#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "Picking.h"
#include "Translation.h"
#include "ViewMath.h"

namespace kelmoria {

using namespace gl;

namespace {
struct TArrowDef {
  const char* Name;
  TAffineVector At, Dir;
  float R, G, B;
};
// In the order of the duplicate directions.
const TArrowDef kArrows[] = {
    {"Arrow_Links", {-0.9f, 0, 0}, {-1, 0, 0}, 0.392f, 0, 0}, {"Arrow_Rechts", {0.9f, 0, 0}, {1, 0, 0}, 1, 0, 0},
    {"Arrow_Vorn", {0, 0.9f, 0}, {0, 1, 0}, 0, 1, 0},         {"Arrow_Hinten", {0, -0.9f, 0}, {0, -1, 0}, 0, 0.392f, 0},
    {"Arrow_Oben", {0, 0, 0.9f}, {0, 0, 1}, 0, 0, 1},         {"Arrow_Unten", {0, 0, -0.9f}, {0, 0, -1}, 0, 0, 0.392f},
};

// An arrow 0.7 long along Dir: shaft radius 0.1, head 0.4 long and 0.23
// wide within the length; drawn as two crossed flat arrows so that it
// shows from every side.
TGLFreeForm* AddArrow(TGLBaseSceneObject& Parent, const TArrowDef& D) {
  auto* a = Parent.AddNewChild<TGLFreeForm>();
  a->Name = D.Name;
  a->UseMeshMaterials = false;
  TMeshObject* m = a->AddMeshObject();
  // Half the length and the y where shaft and head meet: the shaft runs from -0.35 to -0.05, the
  // head from there to 0.35.
  const float h = 0.35f, neck = h - 0.4f;
  m->Vertices = {{-0.1f, -h, 0}, {0.1f, -h, 0}, {0.1f, neck, 0}, {-0.1f, neck, 0}, {-0.23f, neck, 0}, {0.23f, neck, 0}, {0, h, 0},
                 {0, -h, -0.1f}, {0, -h, 0.1f}, {0, neck, 0.1f}, {0, neck, -0.1f}, {0, neck, -0.23f}, {0, neck, 0.23f}};
  m->Normals = {{0, 0, 1}, {1, 0, 0}};
  TFGVertexNormalTexIndexList* fg = m->AddFaceGroup();
  // Three corners a triangle: the first nine are shaft and head in the plane z = 0, the last nine
  // the same shape in x = 0, sharing the tip, vertex 6. The normal indices below must stay as many
  // as these.
  fg->VertexIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 7, 8, 9, 7, 9, 10, 11, 12, 6};
  fg->NormalIndices = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  a->SetPosition(D.At);
  // the arrow's own +y along Dir, its face across it
  a->SetDirection(std::abs(D.Dir[2]) > 0.5f ? TAffineVector{0, 1, 0} : TAffineVector{0, 0, 1});
  // The two arrows along z face +y instead of +z, because a direction parallel to up would not
  // define a frame.
  a->SetUp(D.Dir);
  a->Material.FrontProperties.Diffuse = {D.R, D.G, D.B, 1};
  a->Material.FrontProperties.Specular = {1, 1, 1, 1};
  a->Material.BlendingMode = TGLBlendingMode::bmTransparency;
  return a;
}
}  // namespace

TFrmCloneObject::TFrmCloneObject(QWidget* Parent) : QDialog(Parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName("FrmCloneObject");
  setWindowTitle(QString::fromStdString(_("Duplizieren")));
  // Wide enough for the caption beside the tool window's close button.
  setFixedSize(std::max(132, fontMetrics().horizontalAdvance(windowTitle()) + 90), 158);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new TGLSceneViewerWidget(this);
  view_->setObjectName("GLSceneViewer1");
  view_->Buffer.BackgroundColor = {231 / 255.f, 233 / 255.f, 237 / 255.f, 1};
  layout->addWidget(view_, 1);
  auto* panel = new QWidget(this);
  panel->setObjectName("Panel2");
  panel->setFixedHeight(26);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 2, 2, 2);
  row->addStretch(1);
  ok_ = new QPushButton(panel);
  ok_->setObjectName("Btn_OK");
  ok_->setFixedSize(22, 22);
  ok_->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  ok_->setFlat(true);
  row->addWidget(ok_);
  layout->addWidget(panel);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);

  TGLBaseSceneObject& top = scene_.Objects();
  root_ = top.AddNewChild<TGLDummyCube>();
  root_->Name = "root";
  root_->SetUp({0, 1, 0});
  root2_ = root_->AddNewChild<TGLDummyCube>();
  root2_->Name = "Root2";
  for (const TArrowDef& d : kArrows) AddArrow(*root2_, d);
  camera_ = top.AddNewChild<TGLCamera>();
  camera_->Name = "GLCamera1";
  camera_->SetPosition(0, 0, 5);
  camera_->SetDirection({0, 0, -1});
  camera_->DepthOfView = 100;
  camera_->FocalLength = 50;
  camera_->SceneScale = 0.6f;
  auto* light = camera_->AddNewChild<TGLLightSource>();
  light->LightStyle = TLightStyle::lsOmni;
  light->SetPosition(2, 2, 0);
  view_->SetCamera(camera_);
  view_->OnMouseDown = [this](const TGLMouseEvent& e) { Press(e.X, e.Y, e.Button == TMouseButton::mbLeft); };
  view_->OnMouseMove = [this](const TGLMouseEvent& e) { Move(e.X, e.Y, e.Shift & ssLeft); };
  view_->OnMouseUp = [this](const TGLMouseEvent&) { Release(); };
}

// The camera lives in scene_, which is destroyed before the QDialog base deletes the child widget
// view_, so the view has to let go of it first.
TFrmCloneObject::~TFrmCloneObject() { view_->SetCamera(nullptr); }

TGLCustomSceneObject* TFrmCloneObject::Arrow(const char* Name) const {
  return dynamic_cast<TGLCustomSceneObject*>(root2_->FindChild(Name));
}

// A null interactor or one without a pick unbinds the dialog and leaves the arrows turned as they
// were.
void TFrmCloneObject::Setup(TGLInteractor* Interactor) {
  interactor_ = Interactor && Interactor->Pick() ? Interactor : nullptr;
  if (!interactor_) return;
  TGLSceneViewer* viewer = interactor_->Scene.Viewer();
  if (TGLCamera* c = viewer ? viewer->Camera() : nullptr) {
    if (IsOrthogonal(*c)) {
      // the top view leaves the cluster as it is
      const struct {
        int Tag;
        TAffineVector Up;
      } ups[] = {{1, {0, 0, -1}}, {2, {0, 0, 1}}, {3, {1, 0, 0}}, {4, {-1, 0, 0}}};
      for (const auto& u : ups)
        if (c->Tag == u.Tag) {
          // The four side views share this direction and differ in up. For Tag 1 root_'s own z
          // points up on the screen and its own y away from the viewer, as heights and depths lie
          // in a front view.
          root_->SetDirection({0, 1, 0});
          root_->SetUp(u.Up);
        }
    } else {
      const TAffineVector d = c->AbsoluteDirection(), u = c->AbsoluteUp();
      // A camera looking straight down, direction (0, -1, 0) and up (0, 0, -1), gives up (0, 1, 0)
      // and direction (0, 0, 1) here, the unturned frame.
      root_->SetUp({-d[0], -d[1], d[2]});
      root_->SetDirection({-u[0], u[1], -u[2]});
    }
  }
  // the arrows show the pick's own axes
  TGLBaseSceneObject* pick = interactor_->Pick();
  root2_->SetDirection(pick->Direction());
  root2_->SetUp(pick->Up());
  root2_->SetPosition(0, 0, 0);
  root2_->SetScale({1, 1, 1});
  view_->Invalidate();
}

TGLCustomSceneObject* TFrmCloneObject::ArrowAt(int X, int Y) {
  // Picks a square of 3 x 3 pixels around the pointer, which makes the thin arrows easier to hit;
  // the lower bound of 1 keeps an empty view from giving a zero viewport.
  const auto hits = PickObjects(scene_, CameraMatrices(*camera_, std::max(1, view_->width()), std::max(1, view_->height())), X - 1,
                                Y - 1, X + 1, Y + 1, 8);
  for (const auto& h : hits)
    if (auto* c = dynamic_cast<TGLCustomSceneObject*>(h.Object)) return c;
  return nullptr;
}

void TFrmCloneObject::Press(int X, int Y, bool Left) {
  if (!Left) return;
  pressed_ = ArrowAt(X, Y);
  if (!pressed_) return;
  // Kept so that Release can put back the exact scale instead of dividing by 1.1.
  savedScale_ = pressed_->Scale();
  pressed_->SetScale(VectorScale(savedScale_, 1.1f));
  view_->Invalidate();
}

void TFrmCloneObject::Move(int X, int Y, bool Left) {
  // During a press the highlight and the cursor stay as they are.
  if (Left) return;
  TGLCustomSceneObject* over = ArrowAt(X, Y);
  if (over != hovered_) {
    if (hovered_) hovered_->Material.FrontProperties.Emission = {0, 0, 0, 1};
    hovered_ = over;
    if (hovered_) hovered_->Material.FrontProperties.Emission = {0.3f, 0.3f, 0.3f, 1};
    view_->Invalidate();
  }
  view_->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFrmCloneObject::Release() {
  if (!pressed_) return;
  TGLCustomSceneObject* arrow = pressed_;
  // Cleared before the duplication, so a further release without a new press does nothing.
  pressed_ = nullptr;
  arrow->SetScale(savedScale_);
  view_->Invalidate();
  if (!interactor_) return;
  // The arrow pressed counts, wherever the button is let go. Its index in kArrows is the direction
  // handed on, so "Arrow_Oben" gives 4; reordering the table would change where copies go.
  for (int i = 0; i < 6; ++i)
    if (arrow->Name == kArrows[i].Name) DuplicateObject(*interactor_, i);
}

}  // namespace kelmoria
