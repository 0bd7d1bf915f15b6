// Floors and walls in the POV-Ray and X3D exports.

#include "GLFloorFiles.h"

#include "GLFloor.h"
#include "GLRoomManager.h"
#include "GLWallElement.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

using namespace gl;

void ExportWallPOVRay(TGLWall& Wall, TPOVLines& Lines) {
  const TGLFloor* floor = Wall.Floor();
  const auto* manager = floor ? dynamic_cast<const TGLRoomManager*>(floor->Parent()) : nullptr;
  if (!Wall.Visible || Wall.forcerender2d || (manager && manager->WallsIn2D)) return;
  std::string first, second;
  if (Wall.Render3DWhite) {
    first = std::exchange(Wall.FirstFace->Material.LibMaterialName, "white_Material");
    second = std::exchange(Wall.SecondFace->Material.LibMaterialName, "white_Material");
  }
  Lines.push_back("union");
  Lines.push_back("{");
  ExportPOVMesh(*Wall.SecondFace, Lines, true);
  ExportPOVMesh(*Wall.FirstFace, Lines, true);
  for (auto* e : Wall.Elements())
    if (auto* element = dynamic_cast<TGLWallElement*>(e)) element->ExportPOVRay(Lines);
  Lines.push_back("\t" + POVMatrixStr(Wall.LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
  if (Wall.Render3DWhite) {
    Wall.FirstFace->Material.LibMaterialName = first;
    Wall.SecondFace->Material.LibMaterialName = second;
  }
}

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
  if (Wall.Count() == 0) return;
  pugi::xml_node t = Element.append_child("Transform");
  ExportX3DTransform(t, Wall);
  ExportX3DMesh(*Wall.SecondFace, t, false);
  ExportX3DMesh(*Wall.FirstFace, t, false);
  pugi::xml_node collision = t.append_child("Collision");
  collision.append_attribute("enabled") = "false";
  for (auto* e : Wall.Elements())
    if (auto* element = dynamic_cast<TGLWallElement*>(e)) element->ExportX3D(collision, false, std::string());
}

void ExportFloorX3D(TGLFloor& Floor, pugi::xml_node Element) {
  if (Floor.Count() == 0) return;
  pugi::xml_node t = Element.append_child("Transform");
  ExportX3DTransform(t, Floor);
  for (auto* w : Floor.Walls()) ExportWallX3D(*w, t);
}

}  // namespace kelmoria
