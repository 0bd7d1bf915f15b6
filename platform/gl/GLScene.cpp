/*
 * Keeps the tree of scene objects and their placement. A parent owns its children through
 * unique_ptrs while they point back with a plain parent_, so both have to change together.
 * Placement is a position, a scale and two perpendicular unit axes, direction and up; the third
 * axis is worked out when LocalMatrix is built. Absolute values are computed up the parent chain
 * on every call. rotation_ only remembers angles, so that the angle setters can turn by the
 * difference.
 */
#include "GLScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelmoria::gl {

TGLBaseSceneObject::TGLBaseSceneObject() = default;

// Parent, scene and children are left out: a copy starts outside the tree, and Clone adds the
// children.
TGLBaseSceneObject::TGLBaseSceneObject(const TGLBaseSceneObject& Other)
    : Name(Other.Name),
      Tag(Other.Tag),
      Visible(Other.Visible),
      position_(Other.position_),
      direction_(Other.direction_),
      up_(Other.up_),
      scale_(Other.scale_),
      rotation_(Other.rotation_) {}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::CopyWithoutChildren() const { return CopyOf(*this); }

void TGLBaseSceneObject::CloneChildrenFrom(const TGLBaseSceneObject& Other) {
  for (const auto& c : Other.children_)
    if (auto copy = c->Clone()) AddChild(std::move(copy));
}

// CopyWithoutChildren is virtual, so a subclass can keep its type; CloneChildrenFrom calls Clone
// again for every child and so copies the whole subtree.
std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Clone() const {
  auto copy = CopyWithoutChildren();
  if (copy) copy->CloneChildrenFrom(*this);
  return copy;
}

void TGLBaseSceneObject::Assign(const TGLBaseSceneObject& Source) {
  // Assigning to itself would delete the children before they could be copied.
  if (&Source == this) return;
  AssignTransform(Source);
  DeleteChildren();
  CloneChildrenFrom(Source);
}

void TGLBaseSceneObject::AssignTransform(const TGLBaseSceneObject& Source) {
  Tag = Source.Tag;
  Visible = Source.Visible;
  position_ = Source.position_;
  direction_ = Source.direction_;
  up_ = Source.up_;
  scale_ = Source.scale_;
  rotation_ = Source.rotation_;
}
TGLBaseSceneObject::~TGLBaseSceneObject() {
  // Last child first: what children give back on destruction (ids) was
  // mostly taken in child order, so it goes from the end of such lists.
  while (!children_.empty()) children_.pop_back();
}

namespace {
constexpr float kEps = 1e-6f;

// A unit vector perpendicular to v.
TAffineVector AnyPerpendicular(const TAffineVector& v) {
  // The cross product of near-parallel vectors almost vanishes, so a v close to the x axis is
  // crossed with y instead.
  const TAffineVector c = std::fabs(v[0]) < 0.9f ? XVector : YVector;
  return VectorNormalize(VectorCrossProduct(v, c));
}
}  // namespace

void TGLBaseSceneObject::SetDirection(const TAffineVector& d) {
  const TAffineVector n = VectorNormalize(d);
  if (VectorLength(n) < kEps) return;
  TakeDirection(n);
}

// n must have length 1. It is kept exactly, and up is bent to fit: up (0, 1, 0) with n (0, 0.6,
// 0.8) gives right (1, 0, 0) and up (0, 0.8, -0.6).
void TGLBaseSceneObject::TakeDirection(const TAffineVector& n) {
  direction_ = n;
  const TAffineVector cross = VectorCrossProduct(up_, direction_);
  // Normalised with the length just taken, as VectorNormalize would.
  const float l = VectorLength(cross);
  // Up parallel to the direction leaves no usable cross product, so any perpendicular serves as
  // right. The last branch is met only when l is NaN.
  const TAffineVector right =
      l < kEps ? VectorNormalize(AnyPerpendicular(direction_)) : l > 0 ? VectorScale(cross, 1 / l) : cross;
  up_ = VectorNormalize(VectorCrossProduct(direction_, right));
}

// The mirror of SetDirection: here up is kept and the direction gives way.
void TGLBaseSceneObject::SetUp(const TAffineVector& u) {
  const TAffineVector n = VectorNormalize(u);
  if (VectorLength(n) < kEps) return;
  up_ = n;
  TAffineVector right = VectorCrossProduct(up_, direction_);
  if (VectorLength(right) < kEps) right = AnyPerpendicular(up_);
  direction_ = VectorNormalize(VectorCrossProduct(VectorNormalize(right), up_));
}

void TGLBaseSceneObject::SetUpAndDirection(const TAffineVector& u, const TAffineVector& d) {
  const TAffineVector nd = VectorNormalize(d);
  if (VectorLength(nd) < kEps) return SetUp(u);
  // The direction SetUp would make is replaced at once: only its up stays.
  // The y axis, as most objects stand, is its own normal.
  if (std::memcmp(&u, &YVector, sizeof u) == 0) {
    up_ = YVector;
  } else {
    const TAffineVector nu = VectorNormalize(u);
    if (!(VectorLength(nu) < kEps)) up_ = nu;
  }
  TakeDirection(nd);
}

// Positive pitch tips the direction up towards +y: pitching an object by
// 90 degrees maps its local (x, y, z) to (x, z, -y) of the parent. Turn
// and roll are right-handed about up and direction.
void TGLBaseSceneObject::Pitch(float degrees) {
  const TAffineVector right = VectorNormalize(VectorCrossProduct(up_, direction_));
  // Both axes turn by the same angle about the same right, which keeps them perpendicular. The
  // minus is needed because a right-handed turn about right would tip the direction down.
  const float a = -degrees * cPIdiv180;
  up_ = VectorNormalize(RotateVector(up_, right, a));
  direction_ = VectorNormalize(RotateVector(direction_, right, a));
}

void TGLBaseSceneObject::Turn(float degrees) {
  direction_ = VectorNormalize(RotateVector(direction_, up_, degrees * cPIdiv180));
}

void TGLBaseSceneObject::Roll(float degrees) { up_ = VectorNormalize(RotateVector(up_, direction_, degrees * cPIdiv180)); }

namespace {
float Normalize360(float a) {
  // fmod keeps the sign, so -90 needs the step below to become 270; 720 becomes 0.
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360;
  return a;
}
}  // namespace

void TGLBaseSceneObject::SetPitchAngle(float degrees) {
  // Turns by the difference, about the axes as they stand: from 350 to 10 is -340, the same as
  // +20. With several angles, the order of the calls therefore matters.
  Pitch(degrees - rotation_[0]);
  rotation_[0] = Normalize360(degrees);
}

void TGLBaseSceneObject::SetTurnAngle(float degrees) {
  Turn(degrees - rotation_[1]);
  rotation_[1] = Normalize360(degrees);
}

void TGLBaseSceneObject::SetRollAngle(float degrees) {
  Roll(degrees - rotation_[2]);
  rotation_[2] = Normalize360(degrees);
}

void TGLBaseSceneObject::ResetRotations() {
  direction_ = ZVector;
  up_ = YVector;
  rotation_ = NullVector;
}

void TGLBaseSceneObject::ResetAndPitchTurnRoll(float pitch, float turn, float roll) {
  ResetRotations();
  // Each turn works on the axes the one before it left, so another order gives another
  // orientation. None of the three touches rotation_, hence its assignment at the end.
  if (roll != 0) Roll(roll);
  if (turn != 0) Turn(turn);
  if (pitch != 0) Pitch(pitch);
  rotation_ = {Normalize360(pitch), Normalize360(turn), Normalize360(roll)};
}

TMatrix TGLBaseSceneObject::LocalMatrix() const {
  // The rows are the scaled axes and then the position: with unturned axes, scale 2 and position
  // (5, 0, 0), local (1, 0, 0) lands on (7, 0, 0).
  const TAffineVector right = VectorCrossProduct(up_, direction_);
  TMatrix m{};
  for (int i = 0; i < 3; ++i) {
    m[0][i] = right[static_cast<std::size_t>(i)] * scale_[0];
    m[1][i] = up_[static_cast<std::size_t>(i)] * scale_[1];
    m[2][i] = direction_[static_cast<std::size_t>(i)] * scale_[2];
    m[3][i] = position_[static_cast<std::size_t>(i)];
  }
  m[3][3] = 1;
  return m;
}

void TGLBaseSceneObject::SetLocalMatrix(const TMatrix& m) {
  const TAffineVector right{m[0][0], m[0][1], m[0][2]}, up{m[1][0], m[1][1], m[1][2]}, dir{m[2][0], m[2][1], m[2][2]};
  // Row lengths become the scale. An up or direction row of almost no length has no direction to
  // read, so the old axis stays. The right row gives only its length, as LocalMatrix derives that
  // axis from the other two.
  scale_ = {VectorLength(right), VectorLength(up), VectorLength(dir)};
  if (scale_[1] > kEps) up_ = VectorScale(up, 1 / scale_[1]);
  if (scale_[2] > kEps) direction_ = VectorScale(dir, 1 / scale_[2]);
  position_ = {m[3][0], m[3][1], m[3][2]};
}

TMatrix TGLBaseSceneObject::AbsoluteMatrix() const {
  TMatrix m = LocalMatrix();
  for (const TGLBaseSceneObject* p = parent_; p; p = p->parent_) m = MatrixMultiply(m, p->LocalMatrix());
  return m;
}

TAffineVector TGLBaseSceneObject::AbsolutePosition() const {
  // position_ is in the parent's frame, so the parent's matrix applies and not the object's own.
  return parent_ ? VectorTransform(position_, parent_->AbsoluteMatrix()) : position_;
}

TAffineVector TGLBaseSceneObject::AbsoluteDirection() const {
  return parent_ ? VectorNormalize(VectorTransformDirection(direction_, parent_->AbsoluteMatrix())) : direction_;
}

TAffineVector TGLBaseSceneObject::AbsoluteUp() const {
  return parent_ ? VectorNormalize(VectorTransformDirection(up_, parent_->AbsoluteMatrix())) : up_;
}

int TGLBaseSceneObject::IndexOfChild(const TGLBaseSceneObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child) return static_cast<int>(i);
  return -1;
}

TGLBaseSceneObject* TGLBaseSceneObject::AddChild(std::unique_ptr<TGLBaseSceneObject> child) {
  return InsertChild(Count(), std::move(child));
}

TGLBaseSceneObject* TGLBaseSceneObject::InsertChild(int index, std::unique_ptr<TGLBaseSceneObject> child) {
  child->parent_ = this;
  // An index out of range is pulled in: -1 inserts first, one beyond Count() last.
  index = std::clamp(index, 0, Count());
  auto* raw = child.get();
  children_.insert(children_.begin() + index, std::move(child));
  return raw;
}

std::unique_ptr<TGLBaseSceneObject> TGLBaseSceneObject::Remove(TGLBaseSceneObject* child) {
  const int i = IndexOfChild(child);
  if (i < 0) return nullptr;
  // Moved out before the erase, which would otherwise destroy the child. A caller that drops the
  // result destroys it.
  auto owned = std::move(children_[static_cast<std::size_t>(i)]);
  children_.erase(children_.begin() + i);
  owned->parent_ = nullptr;
  return owned;
}

void TGLBaseSceneObject::DeleteChildren() {
  // Children may look at their siblings while they go: detach first.
  auto gone = std::move(children_);
  children_.clear();
  while (!gone.empty()) gone.pop_back();
}

void TGLBaseSceneObject::TakeChildrenFrom(TGLBaseSceneObject& Other) {
  if (&Other == this) return;
  for (auto& c : Other.children_) {
    c->parent_ = this;
    children_.push_back(std::move(c));
  }
  // The moves leave null pointers behind, which Other must not keep as children.
  Other.children_.clear();
}

void TGLBaseSceneObject::MoveTo(TGLBaseSceneObject* newParent) {
  if (!parent_ || !newParent || newParent == parent_) return;
  newParent->AddChild(parent_->Remove(this));
}

TGLBaseSceneObject* TGLBaseSceneObject::FindChild(const std::string& name, bool ownChildrenOnly) const {
  for (const auto& c : children_) {
    // Depth first: a match below the first child comes before the second child itself.
    if (c->Name == name) return c.get();
    if (!ownChildrenOnly)
      if (auto* found = c->FindChild(name, false)) return found;
  }
  return nullptr;
}

TGLScene* TGLBaseSceneObject::Scene() const {
  // TGLScene sets scene_ on its root, so the answer is read at the top of the chain.
  const TGLBaseSceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

TGLScene::TGLScene() : root_(std::make_unique<TGLSceneRootObject>()) {
  root_->scene_ = this;
  root_->Name = "Root";
}

// The children go while the root still stands, so their destructors can still reach the scene
// through parent_.
TGLScene::~TGLScene() { root_->DeleteChildren(); }

}  // namespace kelmoria::gl
