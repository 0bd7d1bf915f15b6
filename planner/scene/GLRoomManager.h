#pragma once
// The building model as far as the scene manager needs it: the room
// manager with its floors and the dimension line. Until the building
// model's own readers are in place, the room manager's elements are kept
// as read and written back unchanged; the dimension line is created
// through the class the building model registers.

#include <pugixml.hpp>

#include <functional>
#include <memory>

#include "GLObjects.h"

namespace kelmoria {

class TGLObjectContainer;
class TGLSceneManager;

class TGLRoomManager : public gl::TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLRoomManager"; }
  void ClearFloors();
  void SaveToXML(pugi::xml_node Node, bool Flag) const;
  void LoadFromXML(pugi::xml_node Section, bool Flag);
  // Elements of all floors (walls, wall elements, rooms).
  int CountElements() const { return 0; }
  gl::TGLBaseSceneObject* FindElementByID(int ID) const { return nullptr; }
  // Takes over the floors of another manager (a loaded document).
  void TakeFrom(TGLRoomManager& Other);

 private:
  pugi::xml_document kept_;
};

// The dimension of a scene. This one keeps its elements as read; the
// building model registers the real dimension line (RegisterDimensionClass).
class TGLDimension : public gl::TGLBaseSceneObject {
 public:
  TGLDimension() = default;
  TGLDimension(const TGLDimension& Other) : gl::TGLBaseSceneObject(Other) { keys_.reset(Other.keys_); }
  const char* ClassName() const override { return "TGLDimension"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  virtual void SaveToXML(pugi::xml_node Node) const;
  virtual void LoadFromXML(pugi::xml_node Node);
  // Re-finds the measured objects by id after loading.
  virtual void ResolveObjectsInScene() {}
  // A loaded scene's dimensions move into the scene manager that shows it.
  virtual void MovedToManager(TGLSceneManager& Manager) { (void)Manager; }
  // A measured object goes: the dimension line of the building model
  // keeps the point it measured.
  virtual void ObjectRemoved(const gl::TGLBaseSceneObject& Object) { (void)Object; }
  // True when one of its two measured objects is this one.
  virtual bool Measures(const gl::TGLBaseSceneObject& Object) const {
    (void)Object;
    return false;
  }

 private:
  pugi::xml_document keys_;
};

// Which dimension a scene manager creates for a "TGLDimension" it reads;
// without one registered, the keeping one above.
using TDimensionCreator = std::function<std::unique_ptr<TGLDimension>(TGLSceneManager&)>;
void RegisterDimensionClass(TDimensionCreator Creator);
std::unique_ptr<TGLDimension> CreateDimension(TGLSceneManager& Manager);

}  // namespace kelmoria
