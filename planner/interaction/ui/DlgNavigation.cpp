/*
 * Steers the camera of TargetViewer from a small scene of clickable shapes. Press picks a shape,
 * works out the speed and starts a timer; while the button is held, each tick calls Step, which
 * slides, lifts, zooms or moves the camera by the time elapsed. The sphere works differently: Move
 * turns the camera by the pixels dragged since the last mouse event. Release stops the timer and
 * restores the shape's size. In orthogonal views the sphere and the two vertical arrows are dimmed
 * and inert.
 */
#include "DlgNavigation.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "GLInteractor.h"
#include "GLSceneManager.h"
#include "GLSceneViewerWidget.h"
#include "Picking.h"
#include "Translation.h"
#include "ViewMath.h"

namespace kelmoria {

using namespace gl;

namespace {
// Two crossed bars that make up one plus sign; they are scaled and highlighted together, whichever
// of them was hit.
const char* const kPlus[] = {"Plus_1", "Plus_2"};

// Sets alpha back to 1. Blending is switched on because SetAlpha later dims the shapes through the
// diffuse alpha.
void Colour(TGLCustomSceneObject& o, float R, float G, float B) {
  o.Material.FrontProperties.Diffuse = {R, G, B, 1};
  o.Material.FrontProperties.Specular = {1, 1, 1, 1};
  o.Material.BlendingMode = TGLBlendingMode::bmTransparency;
}

bool IsPlus(const TGLBaseSceneObject* o) { return o && (o->Name == "Plus_1" || o->Name == "Plus_2"); }

// A flat arrow along +y of its own frame (shaft radius 0.1, head 0.4 long
// and 0.23 wide, the head within the height), facing +z, turned so that it
// points along Dir.
TGLFreeForm* AddArrow(TGLBaseSceneObject& Parent, const char* Name, TAffineVector At, TAffineVector Dir, float Height) {
  auto* a = Parent.AddNewChild<TGLFreeForm>();
  a->Name = Name;
  a->UseMeshMaterials = false;
  TMeshObject* m = a->AddMeshObject();
  // The head keeps its 0.4 whatever the height: 0.7 leaves a shaft of 0.3, 0.9 one of 0.5. A
  // height of 0.4 or less would leave no shaft.
  const float h = Height / 2, neck = h - 0.4f;
  m->Vertices = {{-0.1f, -h, 0}, {0.1f, -h, 0}, {0.1f, neck, 0}, {-0.1f, neck, 0}, {-0.23f, neck, 0}, {0.23f, neck, 0}, {0, h, 0}};
  m->Normals = {{0, 0, 1}};
  TFGVertexNormalTexIndexList* fg = m->AddFaceGroup();
  fg->VertexIndices = {0, 1, 2, 0, 2, 3, 4, 5, 6};
  fg->NormalIndices.assign(fg->VertexIndices.size(), 0);
  a->SetPosition(At);
  a->SetUp(Dir);
  Colour(*a, 0, 0.667f, 1);
  return a;
}
}  // namespace

TNavigation::TNavigation(QWidget* Parent) : QWidget(Parent) {
  setObjectName("Navigation");
  setWindowTitle(QString::fromStdString(_("Navigation")));
  setMinimumSize(155, 124);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_ = new TGLSceneViewerWidget(this);
  view_->setObjectName("GLSceneViewer1");
  view_->Buffer.BackgroundColor = {231 / 255.f, 233 / 255.f, 237 / 255.f, 1};
  layout->addWidget(view_, 1);
  toggle_ = new QFrame(this);
  toggle_->setObjectName("Panel2");
  toggle_->setFixedWidth(28);
  toggle_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  toggle_->setAutoFillBackground(true);
  toggle_->setToolTip(QString::fromStdString(_("Kamera um Objekt drehen an/aus")));
  toggle_->setPalette(QPalette(QColor(206, 208, 219)));
  // A QFrame has no clicked signal, so eventFilter watches for the mouse release on it.
  toggle_->installEventFilter(this);
  layout->addWidget(toggle_);

  TGLBaseSceneObject& root = scene_.Objects();
  for (const char* name : kPlus) {
    auto* c = root.AddNewChild<TGLCube>();
    c->Name = name;
    c->CubeWidth = 0.45f, c->CubeHeight = 0.14f, c->CubeDepth = 0.15f;
    c->SetPosition(-0.9f, 0.9f, 0);
    Colour(*c, 0, 0.278f, 1);
  }
  // Both bars were made alike at the same place; the quarter roll stands the second one upright
  // and completes the plus.
  static_cast<TGLCube*>(root.FindChild("Plus_2"))->SetRollAngle(90);
  auto* minus = root.AddNewChild<TGLCube>();
  minus->Name = "Minus";
  minus->CubeWidth = 0.45f, minus->CubeHeight = 0.14f, minus->CubeDepth = 0.15f;
  minus->SetPosition(-0.9f, -0.9f, 0);
  Colour(*minus, 0, 0.278f, 1);
  auto* ground = root.AddNewChild<TGLDummyCube>();
  ground->Name = "Root2";
  // The four arrows below hang under this node, so one pitch tilts them together, while the
  // vertical arrows stay upright under the root.
  ground->SetPitchAngle(25);
  AddArrow(*ground, "Arrow_Links", {-0.9f, 0, 0}, {-1, 0, 0}, 0.7f);
  AddArrow(*ground, "Arrow_Rechts", {0.9f, 0, 0}, {1, 0, 0}, 0.7f);
  AddArrow(*ground, "Arrow_Vorn", {0, 0.9f, 0}, {0, 1, 0}, 0.7f);
  AddArrow(*ground, "Arrow_Hinten", {0, -0.9f, 0}, {0, -1, 0}, 0.7f);
  Colour(*AddArrow(root, "Arrow_Oben", {0.9f, 0.8f, 0}, {0, 1, 0}, 0.9f), 0, 0.278f, 1);
  Colour(*AddArrow(root, "Arrow_Unten", {0.9f, -0.8f, 0}, {0, -1, 0}, 0.9f), 0, 0.278f, 1);
  auto* sphere = root.AddNewChild<TGLSphere>();
  sphere->Name = "Sphere";
  sphere->Radius = 0.5f;
  Colour(*sphere, 0, 0.859f, 0.898f);
  camera_ = root.AddNewChild<TGLCamera>();
  camera_->SetPosition(0, 0, 5);
  camera_->SetDirection({0, 0, -1});
  camera_->DepthOfView = 100;
  camera_->FocalLength = 50;
  camera_->SceneScale = 0.6f;
  camera_->AddNewChild<TGLLightSource>()->LightStyle = TLightStyle::lsOmni;
  view_->SetCamera(camera_);

  view_->OnMouseDown = [this](const TGLMouseEvent& e) { Press(e.X, e.Y, e.Button == TMouseButton::mbLeft); };
  view_->OnMouseMove = [this](const TGLMouseEvent& e) { Move(e.X, e.Y, e.Shift & ssLeft); };
  view_->OnMouseUp = [this](const TGLMouseEvent&) { Release(); };
  timer_ = new QTimer(this);
  timer_->setInterval(10);
  connect(timer_, &QTimer::timeout, this, [this] {
    // Milliseconds since the last tick as seconds, held within 0.001 and 0.05: after a stall of
    // 300 ms the camera moves on by 0.05 s, at speed 4 by 0.2 instead of 1.2.
    Step(std::clamp(static_cast<float>(clock_.restart()) / 1000.0f, 0.001f, 0.05f));
  });
}

TNavigation::~TNavigation() {
  TargetViewer = nullptr;
  Interactor = nullptr;
  // The camera is a node of scene_, while view_ is a child widget that the QWidget base deletes
  // after the members are gone, so it is detached here.
  view_->SetCamera(nullptr);
}

TGLCustomSceneObject* TNavigation::Control(const char* Name) const {
  return dynamic_cast<TGLCustomSceneObject*>(scene_.Objects().FindChild(Name));
}

void TNavigation::SetAlpha(const char* Name, float Alpha) {
  if (auto* o = Control(Name)) o->Material.FrontProperties.Diffuse[3] = Alpha;
}

void TNavigation::UpdateCameraStyle() {
  if (!TargetViewer || !TargetViewer->Camera()) return;
  // The three names dimmed here are those Inert tests for; a change to one list needs the same
  // change in the other.
  const float a = IsOrthogonal(*TargetViewer->Camera()) ? 0.2f : 1.0f;
  for (const char* n : {"Sphere", "Arrow_Oben", "Arrow_Unten"}) SetAlpha(n, a);
  view_->Invalidate();
}

void TNavigation::SetNavigationEnabled(bool On) {
  for (const char* n : {"Minus", "Plus_1", "Plus_2", "Arrow_Vorn", "Arrow_Hinten", "Arrow_Links", "Arrow_Rechts"})
    SetAlpha(n, On ? 1.0f : 0.2f);
  // The sphere and the vertical arrows are missing from the list above because their alpha follows
  // the camera style, not On.
  UpdateCameraStyle();
  view_->setEnabled(On);
}

void TNavigation::ShowOrbitCentre(bool Set) {
  TVector& d = Control("Sphere")->Material.FrontProperties.Diffuse;
  // Replaces the colour but carries over the alpha, so a sphere dimmed for an orthogonal view
  // stays dimmed.
  d = Set ? TVector{1, 1, 0, d[3]} : TVector{0, 0.85f, 0.85f, d[3]};
  view_->Invalidate();
}

bool TNavigation::Inert(TGLBaseSceneObject* o) const {
  // Without a target camera no shape counts as inert.
  if (!o || !TargetViewer || !TargetViewer->Camera() || !IsOrthogonal(*TargetViewer->Camera())) return false;
  return o->Name == "Sphere" || o->Name == "Arrow_Oben" || o->Name == "Arrow_Unten";
}

TGLCustomSceneObject* TNavigation::ObjectAt(int X, int Y) {
  const auto hits = PickObjects(scene_, CameraMatrices(*camera_, view_->width(), view_->height()), X - 1, Y - 1, X + 1, Y + 1, 8);
  for (const auto& h : hits)
    if (auto* c = dynamic_cast<TGLCustomSceneObject*>(h.Object)) return c;
  return nullptr;
}

void TNavigation::Highlight(TGLCustomSceneObject* o, bool On) {
  // Null is accepted, so Move can pass hovered_ unchecked.
  if (!o) return;
  const TVector e = On ? TVector{0.3f, 0.3f, 0.3f, 1} : TVector{0, 0, 0, 1};
  if (IsPlus(o)) {
    for (const char* n : kPlus) Control(n)->Material.FrontProperties.Emission = e;
  } else {
    o->Material.FrontProperties.Emission = e;
  }
}

void TNavigation::Press(int X, int Y, bool Left) {
  if (!view_->isEnabled()) return;
  // Started with the timer, so that the first tick measures from the press. The timer also runs
  // when no shape was hit; Step then returns at once and Release stops it.
  clock_.start();
  timer_->start();
  anchorX_ = X, anchorY_ = Y;
  if (!Left) return;
  pressed_ = ObjectAt(X, Y);
  if (!pressed_) return;
  // Used when there is no interactor to ask for the size of the planning.
  speed_ = 4;
  if (Interactor) {
    TAffineVector min, max;
    Interactor->Scene.GetSceneExtents(min, max);
    speed_ = SpeedForExtent(VectorDistance(min, max));
  }
  // Saved before the test for inert shapes, because Release writes it back for them too. One value
  // does for both bars of the plus, as they are scaled alike.
  savedScale_ = pressed_->Scale();
  if (Inert(pressed_)) return;
  const TAffineVector grown = VectorScale(savedScale_, 1.1f);
  if (IsPlus(pressed_)) {
    for (const char* n : kPlus) Control(n)->SetScale(grown);
  } else {
    pressed_->SetScale(grown);
  }
  view_->Invalidate();
}

// A diagonal of 50 gives a speed of 10, one of 12 stays at 4.
float TNavigation::SpeedForExtent(float Diagonal) {
  // 4 m/s up to a room of 20 m, then a fifth of the planning per second.
  return std::max(4.0f, Diagonal / 5);
}

void TNavigation::Release() {
  if (pressed_) {
    if (IsPlus(pressed_)) {
      for (const char* n : kPlus) Control(n)->SetScale(savedScale_);
    } else {
      pressed_->SetScale(savedScale_);
    }
  }
  pressed_ = nullptr;
  timer_->stop();
  view_->Invalidate();
}

void TNavigation::Move(int X, int Y, bool Left) {
  if (!TargetViewer) return;
  TGLCustomSceneObject* over = ObjectAt(X, Y);
  if (!over || Left) {
    // With the left button held the highlight stays on the shape where the drag began, even when
    // the pointer leaves it.
    if (!Left) Highlight(hovered_, false);
    if (!Left) hovered_ = nullptr;
  } else if (over != hovered_) {
    Highlight(hovered_, false);
    // An inert shape is stored as null, so it does not light up.
    hovered_ = Inert(over) ? nullptr : over;
    Highlight(hovered_, true);
  }
  view_->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  TGLCamera* cam = TargetViewer->Camera();
  if (pressed_ && pressed_->Name == "Sphere" && cam && !IsOrthogonal(*cam)) {
    // On the first move of a drag with a pick and the rotation mode on, the camera gets its
    // target; later moves find it set and go straight to the orbit.
    if (Interactor && Interactor->Pick() && Interactor->CamObj_Rotate && !cam->TargetObject) {
      cam->ResetRotations();
      cam->TargetObject = Interactor->CamTarget();
    }
    // Pixels since the previous mouse event, used as degrees for the sphere and the orbit: 10
    // pixels to the side turn by 10 degrees.
    const float dy = static_cast<float>(Y - anchorY_), dx = static_cast<float>(X - anchorX_);
    pressed_->Pitch(dy);
    pressed_->Turn(dx);
    if (cam->TargetObject) {
      CameraMoveAroundTarget(*cam, dy, dx);
    } else if (Interactor) {
      // Looking round from where the camera stands.
      cam->SetDirection(RotateVector(cam->Direction(), YVector, -dx / 3 * cPIdiv180));
      // Taken from the direction just turned, so the pitch follows the new heading. Both angles
      // are a third of a degree per pixel: 30 pixels turn by 10 degrees.
      const TAffineVector right = VectorNormalize(VectorCrossProduct(cam->Direction(), YVector));
      cam->SetDirection(RotateVector(cam->Direction(), right, -dy / 3 * cPIdiv180));
    }
    TargetViewer->Invalidate();
  }
  // Moved along on every event, so the next difference covers one step and not the whole drag.
  anchorX_ = X, anchorY_ = Y;
  view_->Invalidate();
}

void TNavigation::Step(float Dt) {
  if (!pressed_ || !TargetViewer || !TargetViewer->Camera()) return;
  TGLCamera& c = *TargetViewer->Camera();
  const std::string& n = pressed_->Name;
  const bool ortho = IsOrthogonal(c);
  // Guards the divisions below against a scale of zero or less.
  const float s = c.SceneScale > 0 ? c.SceneScale : 1;
  // Dividing by the scale keeps the speed on the screen the same at any zoom: per second 6 units
  // at scale 0.1, but 1.2 at 0.5. In perspective views speed_ applies directly.
  if (n == "Arrow_Links") CameraSlide(c, ortho ? -0.6f * Dt / s : -speed_ * Dt);
  else if (n == "Arrow_Rechts") CameraSlide(c, ortho ? 0.6f * Dt / s : speed_ * Dt);
  else if (n == "Arrow_Vorn") ortho ? CameraLift(c, 0.6f * Dt / s) : CameraMoveForward(c, speed_ * Dt);
  else if (n == "Arrow_Hinten") ortho ? CameraLift(c, -0.6f * Dt / s) : CameraMoveForward(c, -speed_ * Dt);
  else if (IsPlus(pressed_)) {
    // The change is proportional to the scale, about 1 percent for a tick of 10 ms, so zooming
    // feels even throughout. With a target the distance shrinks by the factor 1 - Dt, at least
    // 0.95 per tick, so the camera cannot reach the target in one step.
    if (ortho) c.SceneScale = std::min(s + s * Dt, 15.0f);
    else if (c.TargetObject) CameraAdjustDistance(c, 1 - Dt);
    else CameraMoveForward(c, speed_ * Dt);
  } else if (n == "Minus") {
    // The limits 0.005 here and 15 above match those of ClampSceneScale.
    if (ortho) c.SceneScale = std::max(s - s * Dt, 0.005f);
    else if (c.TargetObject) CameraAdjustDistance(c, 1 + Dt);
    else CameraMoveForward(c, -speed_ * Dt);
  } else if (!ortho && n == "Arrow_Oben") {
    // Along the world's vertical, not the camera's own up, so a tilted camera does not drift
    // sideways. The sphere has no branch in this chain, as Move handles it.
    c.SetPosition(VectorAdd(c.Position(), {0, speed_ * Dt, 0}));
  } else if (!ortho && n == "Arrow_Unten") {
    c.SetPosition(VectorAdd(c.Position(), {0, -speed_ * Dt, 0}));
  }
  // The pick's handles keep their size on the screen.
  if (Interactor) Interactor->ViewChanged();
  else TargetViewer->Invalidate();
}

void TNavigation::ToggleRotation() {
  if (!Interactor) return;
  // The selection is dropped before the mode flips, so each mode starts without a pick.
  Interactor->UnselectObject(nullptr);
  Interactor->CamObj_Rotate = !Interactor->CamObj_Rotate;
  const bool on = Interactor->CamObj_Rotate;
  toggle_->setFrameStyle(QFrame::Panel | (on ? QFrame::Sunken : QFrame::Raised));
  toggle_->setPalette(QPalette(on ? QColor(206, 208, 219) : QColor(240, 241, 244)));
}

bool TNavigation::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == toggle_ && Event->type() == QEvent::MouseButtonRelease) {
    ToggleRotation();
    // The release is consumed here; all other events go on to their widgets.
    return true;
  }
  return false;
}

}  // namespace kelmoria
