#pragma once
// The building model as far as the scene manager needs it: the room
// manager with its floors and the dimension line. The building model
// registers how floors are read, written, searched, printed and exported
// (RegisterRoomManagerIO); without it the room manager's section is kept
// as read and written back unchanged, and nothing is printed or exported. The dimension line is created
// through the class the building model registers.

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjects.h"

class QPainter;

namespace kelmoria {

class TGLObjectContainer;
class TGLSceneManager;

class TGLRoomManager : public gl::TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLRoomManager"; }
  // The scene the floors belong to (layers, ids); set by the scene manager.
  TGLSceneManager* SceneManager = nullptr;
  // The floors draw in their plan mode. Each view sets it for what it
  // shows; the exports and the print stand the building up whatever it is.
  bool WallsIn2D = true;
  void ClearFloors();
  // OnlyWallElements: the "wallelements" part alone (a floor file).
  void SaveToXML(pugi::xml_node Node, bool OnlyWallElements) const;
  void LoadFromXML(pugi::xml_node Section, bool OnlyWallElements);
  // Elements of all floors (walls, wall elements, rooms).
  int CountElements() const;
  gl::TGLBaseSceneObject* FindElementByID(int ID) const;
  // Takes over the floors of another manager (a loaded document).
  void TakeFrom(TGLRoomManager& Other);
  // The walls of an older text scene as a new floor; the number of wall
  // blocks that could not be read.
  int ImportLegacyWalls(const std::vector<std::string>& Lines);
  // The plan of every floor on the print's canvas: walls with their
  // elements, room texts and visible dimensions; the fills come first.
  void DrawToCanvas(QPainter& Canvas) const;
  void DrawRoomFillsToCanvas(QPainter& Canvas) const;
  // The building with its walls standing; nothing without floors (and,
  // for POV-Ray, while the walls are hidden).
  void ExportPOVRay(std::vector<std::string>& Lines);
  void ExportX3D(pugi::xml_node Parent);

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
  // Its line on the plan print.
  virtual void DrawToCanvas(QPainter& Canvas) { (void)Canvas; }

 private:
  pugi::xml_document keys_;
};

// How the building model reads, writes and counts the floors; a null
// member keeps the section as read.
struct TRoomManagerIO {
  std::function<void(const TGLRoomManager&, pugi::xml_node Parent, bool OnlyWallElements)> Save;
  std::function<void(TGLRoomManager&, pugi::xml_node Section, bool OnlyWallElements)> Load;
  std::function<int(const TGLRoomManager&)> CountElements;
  std::function<gl::TGLBaseSceneObject*(const TGLRoomManager&, int ID)> FindElementByID;
  // The floors moved in from another manager now belong to this scene.
  std::function<void(TGLRoomManager&)> FloorsTakenOver;
  std::function<int(TGLRoomManager&, const std::vector<std::string>& Lines)> ImportLegacyWalls;
  std::function<void(const TGLRoomManager&, QPainter&, bool Fills)> DrawToCanvas;
  std::function<void(TGLRoomManager&, std::vector<std::string>& Lines)> ExportPOVRay;
  std::function<void(TGLRoomManager&, pugi::xml_node Parent)> ExportX3D;
};
void RegisterRoomManagerIO(TRoomManagerIO IO);

// Which dimension a scene manager creates for a "TGLDimension" it reads;
// without one registered, the keeping one above.
using TDimensionCreator = std::function<std::unique_ptr<TGLDimension>(TGLSceneManager&)>;
void RegisterDimensionClass(TDimensionCreator Creator);
std::unique_ptr<TGLDimension> CreateDimension(TGLSceneManager& Manager);

}  // namespace kelmoria
