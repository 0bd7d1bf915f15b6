#pragma once
// The scene graph: objects with a transform (position, direction, up,
// scale), the pitch/turn/roll angles they keep, visibility and owned
// children. Objects hold data only; platform/gl/ui draws them.

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "GLMaterial.h"
#include "GLVectorGeometry.h"

namespace kelmoria::gl {

class TGLScene;
class TGLBaseSceneObject;

// What a render callback may ask of the renderer while it draws.
class TGLRenderContext {
 public:
  virtual ~TGLRenderContext() = default;
  virtual void ClearDepthBuffer() = 0;
  virtual int ViewportWidth() const = 0;
  virtual int ViewportHeight() const = 0;
  // Draws an object's subtree at the current transform (proxies, blocks).
  virtual void RenderObject(TGLBaseSceneObject& object) = 0;
  // The camera's projection and model-view matrices of the picture being
  // drawn (row-vector form: clip = point x model-view x projection);
  // false before a camera was set up.
  virtual bool ViewMatrices(TMatrix& Projection, TMatrix& ModelView) const {
    (void)Projection, (void)ModelView;
    return false;
  }
};

class TGLBaseSceneObject {
 public:
  TGLBaseSceneObject();
  virtual ~TGLBaseSceneObject();
  TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

  virtual const char* ClassName() const { return "TGLBaseSceneObject"; }

  std::string Name;
  int Tag = 0;
  bool Visible = true;

  // ---- transform (relative to the parent)
  const TAffineVector& Position() const { return position_; }
  void SetPosition(const TAffineVector& p) { position_ = p; }
  void SetPosition(float x, float y, float z) { position_ = {x, y, z}; }
  const TAffineVector& Direction() const { return direction_; }
  // Normalised; up is made perpendicular to it. A zero vector is ignored.
  void SetDirection(const TAffineVector& d);
  const TAffineVector& Up() const { return up_; }
  // Normalised; direction is made perpendicular to it. Zero is ignored.
  void SetUp(const TAffineVector& u);
  // SetUp(u) then SetDirection(d), without the direction SetUp works out.
  void SetUpAndDirection(const TAffineVector& u, const TAffineVector& d);
  const TAffineVector& Scale() const { return scale_; }
  void SetScale(const TAffineVector& s) { scale_ = s; }
  // Pitch, turn and roll in degrees as kept beside the orientation;
  // setting the vector itself does not turn the object.
  const TAffineVector& Rotation() const { return rotation_; }
  void SetRotation(const TAffineVector& r) { rotation_ = r; }
  float PitchAngle() const { return rotation_[0]; }
  float TurnAngle() const { return rotation_[1]; }
  float RollAngle() const { return rotation_[2]; }
  // Turn the object by the difference to the kept angle.
  void SetPitchAngle(float degrees);
  void SetTurnAngle(float degrees);
  void SetRollAngle(float degrees);
  // Turn about the object's own right, up and direction axes.
  void Pitch(float degrees);
  void Turn(float degrees);
  void Roll(float degrees);
  // Direction (0,0,1), up (0,1,0), angles 0; position and scale stay.
  void ResetRotations();
  void ResetAndPitchTurnRoll(float pitch, float turn, float roll);

  // Rows: right * scale.x, up * scale.y, direction * scale.z, position.
  TMatrix LocalMatrix() const;
  // Sets position, axes and scale from a matrix of that form.
  void SetLocalMatrix(const TMatrix& m);
  TMatrix AbsoluteMatrix() const;
  TAffineVector AbsolutePosition() const;
  TAffineVector AbsoluteDirection() const;
  TAffineVector AbsoluteUp() const;

  // ---- tree
  TGLBaseSceneObject* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TGLBaseSceneObject* Children(int i) const { return children_[static_cast<std::size_t>(i)].get(); }
  int IndexOfChild(const TGLBaseSceneObject* child) const;
  int Index() const { return parent_ ? parent_->IndexOfChild(this) : -1; }
  template <class T, class... Args>
  T* AddNewChild(Args&&... args) {
    return static_cast<T*>(AddChild(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  TGLBaseSceneObject* AddChild(std::unique_ptr<TGLBaseSceneObject> child);
  TGLBaseSceneObject* InsertChild(int index, std::unique_ptr<TGLBaseSceneObject> child);
  // Detaches a child and hands it to the caller.
  std::unique_ptr<TGLBaseSceneObject> Remove(TGLBaseSceneObject* child);
  void DeleteChildren();
  // Appends all children of another object, in their order.
  void TakeChildrenFrom(TGLBaseSceneObject& Other);
  // Re-parents this object, keeping its local transform.
  void MoveTo(TGLBaseSceneObject* newParent);
  // First object of that name in this subtree (this one included).
  TGLBaseSceneObject* FindChild(const std::string& name, bool ownChildrenOnly = false) const;
  // The scene whose tree holds this object, nullptr while detached.
  TGLScene* Scene() const;

  // Extent of the object's own geometry in its local frame (without
  // children); false when it has none.
  virtual bool LocalBounds(TAffineVector& min, TAffineVector& max) const { return false; }

  // A copy of the object with copies of its children; nullptr for a class
  // that cannot be copied (such children are left out of a copied tree).
  virtual std::unique_ptr<TGLBaseSceneObject> Clone() const;
  // Takes the source's transform, visibility and tag and copies of its
  // children in place of the own ones; the own name stays.
  virtual void Assign(const TGLBaseSceneObject& Source);

 protected:
  // The own state (name, tag, visibility, transform), never the tree.
  TGLBaseSceneObject(const TGLBaseSceneObject& Other);
  // A new object of the same class with the own state and no children.
  virtual std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const;
  template <class T>
  static std::unique_ptr<TGLBaseSceneObject> CopyOf(const T& Object) {
    // A derived class without its own copy would be cut down to T.
    if (typeid(Object) != typeid(T)) return nullptr;
    return std::unique_ptr<TGLBaseSceneObject>(new T(Object));
  }
  // Appends copies of the other object's children.
  void CloneChildrenFrom(const TGLBaseSceneObject& Other);
  // Tag, visibility and transform of the source.
  void AssignTransform(const TGLBaseSceneObject& Source);

  TGLScene* scene_ = nullptr;  // set on the root only

 private:
  friend class TGLScene;
  // Direction n (unit, not zero); up made perpendicular to it.
  void TakeDirection(const TAffineVector& n);
  TAffineVector position_{0, 0, 0};
  TAffineVector direction_{0, 0, 1};
  TAffineVector up_{0, 1, 0};
  TAffineVector scale_{1, 1, 1};
  TAffineVector rotation_{0, 0, 0};
  TGLBaseSceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<TGLBaseSceneObject>> children_;
};

// An object with a material of its own.
class TGLCustomSceneObject : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLCustomSceneObject"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  TGLMaterial Material;
};

// Holder without geometry; draws nothing unless VisibleAtRunTime.
class TGLDummyCube : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLDummyCube"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float CubeSize = 1;
  bool VisibleAtRunTime = false;
};

class TGLSceneRootObject : public TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLSceneRootObject"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

// Draws its master object's subtree with its own transform.
class TGLProxyObject : public TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLProxyObject"; }
  std::unique_ptr<TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  TGLBaseSceneObject* MasterObject = nullptr;
};

// Objects sorting of a scene: kept for callers, the renderer draws in order.
enum class TGLObjectsSorting { osInherited, osNone, osRenderFarthestFirst, osRenderBlendedLast, osRenderNearestFirst };

// A scene owns the root of its tree.
class TGLScene {
 public:
  TGLScene();
  virtual ~TGLScene();
  TGLScene(const TGLScene&) = delete;
  TGLScene& operator=(const TGLScene&) = delete;

  TGLSceneRootObject& Objects() { return *root_; }
  const TGLSceneRootObject& Objects() const { return *root_; }
  TGLObjectsSorting ObjectsSorting = TGLObjectsSorting::osRenderBlendedLast;
  // Bumped on every change a viewer should show; viewers repaint on it.
  std::function<void()> OnChange;
  void NotifyChange() {
    if (OnChange) OnChange();
  }
  // Asked before each picture: true draws it without lights, every
  // surface in its material's own colour (a plan seen from above).
  std::function<bool()> Unlit;

 private:
  std::unique_ptr<TGLSceneRootObject> root_;
};

}  // namespace kelmoria::gl
