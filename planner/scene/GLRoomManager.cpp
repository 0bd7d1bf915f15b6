/*
 * Passes work on the floors to registered functions and falls back to simple behaviour where one
 * is not set. The functions live in a single object shared by all room managers and are looked up
 * at each call, so they have to be registered before a document is loaded; until then a section is
 * only stored as XML. Dimensions follow the same pattern with a creator function.
 */
#include "GLRoomManager.h"

namespace kelmoria {

void TGLRoomManager::ClearFloors() {
  DeleteChildren();
  kept_.reset();
}

namespace {
TRoomManagerIO& RoomManagerIO() {
  static TRoomManagerIO io;
  return io;
}
}  // namespace

void RegisterRoomManagerIO(TRoomManagerIO IO) { RoomManagerIO() = std::move(IO); }

void TGLRoomManager::SaveToXML(pugi::xml_node Node, bool OnlyWallElements) const {
  // A registered writer wins even over a stored section; with neither, an empty element is
  // written.
  if (const auto& save = RoomManagerIO().Save)
    save(*this, Node, OnlyWallElements);
  else if (auto kept = kept_.child("roommanager"))
    Node.append_copy(kept);
  else
    Node.append_child("roommanager");
}

void TGLRoomManager::LoadFromXML(pugi::xml_node Section, bool OnlyWallElements) {
  if (const auto& load = RoomManagerIO().Load) {
    // Wall elements alone are loaded with the present floors left in place; a full section
    // replaces them.
    if (!OnlyWallElements) ClearFloors();
    load(*this, Section, OnlyWallElements);
    return;
  }
  ClearFloors();
  kept_.append_copy(Section);
}

int TGLRoomManager::CountElements() const {
  const auto& count = RoomManagerIO().CountElements;
  return count ? count(*this) : 0;
}

gl::TGLBaseSceneObject* TGLRoomManager::FindElementByID(int ID) const {
  const auto& find = RoomManagerIO().FindElementByID;
  return find ? find(*this, ID) : nullptr;
}

int TGLRoomManager::ImportLegacyWalls(const std::vector<std::string>& Lines) {
  const auto& import = RoomManagerIO().ImportLegacyWalls;
  return import ? import(*this, Lines) : 0;
}

void TGLRoomManager::DrawToCanvas(QPainter& Canvas) const {
  if (const auto& draw = RoomManagerIO().DrawToCanvas; draw && Visible) draw(*this, Canvas, false);
}

void TGLRoomManager::DrawRoomFillsToCanvas(QPainter& Canvas) const {
  if (const auto& draw = RoomManagerIO().DrawToCanvas; draw && Visible) draw(*this, Canvas, true);
}

void TGLRoomManager::ExportPOVRay(std::vector<std::string>& Lines) {
  if (const auto& pov = RoomManagerIO().ExportPOVRay; pov && Visible && Count() > 0) pov(*this, Lines);
}

void TGLRoomManager::ExportX3D(pugi::xml_node Parent) {
  if (const auto& x3d = RoomManagerIO().ExportX3D; x3d && Count() > 0) x3d(*this, Parent);
}

void TGLRoomManager::TakeFrom(TGLRoomManager& Other) {
  // The own floors go first; the loop then takes child 0 until Other is empty, handing over
  // ownership each time.
  ClearFloors();
  while (Other.Count() > 0) AddChild(Other.Remove(Other.Children(0)));
  // pugixml copies the tree here, so Other keeps its stored section.
  kept_.reset(Other.kept_);
  if (const auto& adopt = RoomManagerIO().FloorsTakenOver) adopt(*this);
}

void TGLDimension::SaveToXML(pugi::xml_node Node) const {
  auto o = Node.append_child("object");
  o.append_attribute("type") = "TGLDimension";
  o.append_attribute("name") = Name.c_str();
  for (auto c : keys_.children()) o.append_copy(c);
}

void TGLDimension::LoadFromXML(pugi::xml_node Node) {
  keys_.reset();
  // Only child elements are stored; SaveToXML writes the type and the current Name itself.
  for (auto c : Node.children()) keys_.append_copy(c);
}

namespace {
TDimensionCreator& DimensionCreator() {
  static TDimensionCreator creator;
  return creator;
}
}  // namespace

void RegisterDimensionClass(TDimensionCreator Creator) { DimensionCreator() = std::move(Creator); }

std::unique_ptr<TGLDimension> CreateDimension(TGLSceneManager& Manager) {
  // A creator may return null; the plain dimension then steps in, so the caller always gets an
  // object.
  if (const auto& create = DimensionCreator())
    if (auto d = create(Manager)) return d;
  return std::make_unique<TGLDimension>();
}

}  // namespace kelmoria
