// Floors and walls in the POV-Ray and X3D exports and on the plan print.

#include "GLFloorFiles.h"

#include "GLDimension.h"
#include "GLFloor.h"
#include "GLRoomManager.h"
#include "GLWallElement.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

using namespace gl;

// Writes the two faces and the wall elements as one union in the wall's own coordinates. For a
// white wall the material names are swapped for the duration of the export, which is why the wall
// is not const.
void ExportWallPOVRay(TGLWall& Wall, TPOVLines& Lines) {
  if (!Wall.Visible || Wall.forcerender2d) return;
  std::string first, second;
  if (Wall.Render3DWhite) {
    // std::exchange sets the white name and returns the old one, which the block at the end puts
    // back. A return added in between would leave the wall white.
    first = std::exchange(Wall.FirstFace->Material.LibMaterialName, "white_Material");
    second = std::exchange(Wall.SecondFace->Material.LibMaterialName, "white_Material");
  }
  Lines.push_back("union");
  Lines.push_back("{");
  ExportPOVMesh(*Wall.SecondFace, Lines, true);
  ExportPOVMesh(*Wall.FirstFace, Lines, true);
  for (auto* e : Wall.Elements())
    if (auto* element = dynamic_cast<TGLWallElement*>(e)) element->ExportPOVRay(Lines);
  // POV-Ray applies a transformation to what stands before it in the object, so the matrix has to
  // come last in the union.
  Lines.push_back("\t" + POVMatrixStr(Wall.LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
  if (Wall.Render3DWhite) {
    Wall.FirstFace->Material.LibMaterialName = first;
    Wall.SecondFace->Material.LibMaterialName = second;
  }
}

// The unions of the walls nest inside this one, so a wall is first moved by its own matrix and
// then by the floor's.
void ExportFloorPOVRay(TGLFloor& Floor, TPOVLines& Lines) {
  Lines.push_back("union");
  Lines.push_back("{");
  for (auto* w : Floor.Walls()) ExportWallPOVRay(*w, Lines);
  for (auto* r : Floor.RoomList()) r->ExportPOVRay(Lines);
  Lines.push_back("\t" + POVMatrixStr(Floor.LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void ExportWallX3D(TGLWall& Wall, pugi::xml_node Element) {
  // A wall without children writes no node at all, not even an empty Transform.
  if (Wall.Count() == 0) return;
  pugi::xml_node t = Element.append_child("Transform");
  ExportX3DTransform(t, Wall);
  ExportX3DMesh(*Wall.SecondFace, t, false);
  ExportX3DMesh(*Wall.FirstFace, t, false);
  // With collision disabled, a viewer can walk through the wall elements, such as an opening's
  // contents, while the faces above stay outside this node and remain solid.
  pugi::xml_node collision = t.append_child("Collision");
  collision.append_attribute("enabled") = "false";
  for (auto* e : Wall.Elements())
    if (auto* element = dynamic_cast<TGLWallElement*>(e)) element->ExportX3D(collision, false, std::string());
}

// Walls go under the floor's Transform, so their own transforms are relative to it. Rooms are not
// part of this export, unlike in the POV-Ray one.
void ExportFloorX3D(TGLFloor& Floor, pugi::xml_node Element) {
  if (Floor.Count() == 0) return;
  pugi::xml_node t = Element.append_child("Transform");
  ExportX3DTransform(t, Floor);
  for (auto* w : Floor.Walls()) ExportWallX3D(*w, t);
}

namespace {

std::vector<TGLFloor*> Floors(const TGLRoomManager& Manager) {
  std::vector<TGLFloor*> floors;
  for (int i = 0; i < Manager.Count(); ++i)
    if (auto* f = dynamic_cast<TGLFloor*>(Manager.Children(i))) floors.push_back(f);
  return floors;
}

}  // namespace

// The old mode is stored in the initializer list, before the body overwrites it. Only a reference
// to the manager is held, so the manager must outlive this object.
TStandingBuilding::TStandingBuilding(TGLRoomManager& Manager) : manager_(Manager), kept_(Manager.WallsIn2D) {
  manager_.WallsIn2D = false;
  for (auto* f : Floors(manager_)) f->UpdateViewMode(false);
}

TStandingBuilding::~TStandingBuilding() {
  // The flag is put back before the floors are updated, in the same order as in the constructor,
  // so they never refresh against the wrong mode.
  manager_.WallsIn2D = kept_;
  for (auto* f : Floors(manager_)) f->UpdateViewMode(kept_);
}

void ExportRoomManagerPOVRay(TGLRoomManager& Manager, TPOVLines& Lines) {
  // Needs a name: an unnamed temporary would be destroyed at the end of this statement, and the
  // floors would be back in their old mode before the export begins.
  const TStandingBuilding standing(Manager);
  Lines.push_back("union");
  Lines.push_back("{");
  for (auto* f : Floors(Manager)) ExportFloorPOVRay(*f, Lines);
  // A union of one member or none is not valid everywhere.
  Lines.push_back("\tsphere { <0, 0, 0>, 0 }");
  Lines.push_back("\t" + POVMatrixStr(Manager.LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void ExportRoomManagerX3D(TGLRoomManager& Manager, pugi::xml_node Parent) {
  const TStandingBuilding standing(Manager);
  pugi::xml_node t = Parent.append_child("Transform");
  ExportX3DTransform(t, Manager);
  for (auto* f : Floors(Manager)) ExportFloorX3D(*f, t);
}

// One call draws either the fills or the rest, so a full print takes two calls. The view mode is
// left alone here, as the plan needs no standing walls.
void DrawRoomManagerToCanvas(const TGLRoomManager& Manager, QPainter& Canvas, bool Fills) {
  for (auto* f : Floors(Manager)) {
    if (Fills) {
      f->DrawRoomFillsToCanvas(Canvas);
      continue;
    }
    f->DrawToCanvas(Canvas);
  }
}

}  // namespace kelmoria
