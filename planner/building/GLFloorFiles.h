#pragma once
// Floors and walls in the scene document and in the floor file (.qvve):
// the bzip2-compressed document "Kelmoria floor" with the wall-element
// files the floor's walls use and the floor element.

#include <pugixml.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "WallElementDXF.h"

class QPainter;

namespace kelmoria {

class TGLFloor;
class TGLWall;
class TGLWallElement;
class TGLRoomManager;

using TWallElementTemplates = std::vector<std::unique_ptr<TGLWallElement>>;

// A floor element or file that cannot be read; the message is German.
class EFloorFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void SaveWallToXML(const TGLWall& Wall, pugi::xml_node Parent);
// Templates: the wall elements the document carried, matched by file name.
void LoadWallFromXML(TGLWall& Wall, pugi::xml_node Node, const TWallElementTemplates& Templates);

// Nothing is written for a floor of fewer than two nodes.
void SaveFloorToXML(const TGLFloor& Floor, pugi::xml_node Parent);
// The element is checked first (node references of walls and rooms, the
// use counts); a faulty one raises EFloorFileError with the floor as it was.
void LoadFloorFromXML(TGLFloor& Floor, pugi::xml_node Node, const TWallElementTemplates& Templates);

// The wall-element file names of the floors' walls, in the order met.
std::vector<std::string> WallElementFileNames(const std::vector<const TGLFloor*>& Floors);

// The floor file. Saving raises EFloorFileError when a wall element's file
// is missing from the library or the file cannot be written. Loading
// raises it for an unreadable or faulty file and leaves the floor as it
// was; a document of another type clears the floor.
void SaveFloorToFile(const TGLFloor& Floor, const std::string& FileName);
void LoadFloorFromFile(TGLFloor& Floor, const std::string& FileName);

// The room manager's section: "wallelements" and, unless only those are
// asked, "children" with one element per floor.
void SaveRoomManagerToXML(const TGLRoomManager& Manager, pugi::xml_node Parent, bool OnlyWallElements);
void LoadRoomManagerFromXML(TGLRoomManager& Manager, pugi::xml_node Section, bool OnlyWallElements);

// ---- DXF
// Plan outline of the wall: faces in both windings, lines along both
// faces and across the ends that are not mitred.
void ExportWallDXFPlan(const TGLWall& Wall, TDXFPlainBlock& Block, bool Lines, bool Faces);
// In 3D its contour lines and face triangles; a wall drawn only in the
// plan always as plan lines. Then its wall elements.
void ExportWallDXF(const TGLWall& Wall, TDXFExportContext& Export, std::size_t Block, bool ThreeD, bool Lines, bool Faces);
// A block "floor_<n>" of the walls, inserted into the Model block at the
// floor's position and scale.
void ExportFloorDXF(const TGLFloor& Floor, TDXFExportContext& Export, std::size_t Model, bool ThreeD, bool Lines, bool Faces);

// ---- POV-Ray and X3D
// Nothing for a hidden wall or one drawn only in the plan; a
// white-rendered wall goes out in "white_Material".
void ExportWallPOVRay(TGLWall& Wall, std::vector<std::string>& Lines);
void ExportFloorPOVRay(TGLFloor& Floor, std::vector<std::string>& Lines);
void ExportWallX3D(TGLWall& Wall, pugi::xml_node Element);
void ExportFloorX3D(TGLFloor& Floor, pugi::xml_node Element);

// The building stood up (walls, wall elements and rooms in 3D) for as
// long as it lives, whatever the views had set; put back after.
class TStandingBuilding {
 public:
  explicit TStandingBuilding(TGLRoomManager& Manager);
  ~TStandingBuilding();
  TStandingBuilding(const TStandingBuilding&) = delete;
  TStandingBuilding& operator=(const TStandingBuilding&) = delete;

 private:
  TGLRoomManager& manager_;
  bool kept_;
};

// The room manager's part of the POV-Ray and X3D exports and of the plan
// print (Fills: the room fills, else walls, room texts and dimensions).
void ExportRoomManagerPOVRay(TGLRoomManager& Manager, std::vector<std::string>& Lines);
void ExportRoomManagerX3D(TGLRoomManager& Manager, pugi::xml_node Parent);
void DrawRoomManagerToCanvas(const TGLRoomManager& Manager, QPainter& Canvas, bool Fills);

// Lets the room manager read and write its floors with the above.
void RegisterFloorFiles();

}  // namespace kelmoria
