#pragma once
// Walls, windows and doors of the older text scenes, built from the
// legacy object reader.

#include <string>

#include "LegacyObjectReader.h"


namespace kelmoria {

class TGLRoomManager;
class TGLWall;

// The wall-element file and size factors of an old element type.
struct TLegacyElementKind {
  bool Door = false;
  std::string File;
  float Width = 0.707f, Height = 0.707f;
};
TLegacyElementKind LegacyElementKind(const std::string& ClassName, const std::string& BlockName);

// False when the target is not a floor.
bool BuildLegacyWall(const ToBlockPolyReader& Reader, TGLSceneManager& Manager, gl::TGLBaseSceneObject& Target);
void BuildLegacyWallElement(const ToBlockPolyBlock& Insert, TGLSceneManager& Manager, TGLWall& Wall);
// A new floor with a wall per "twand" block; a floor without walls goes
// again. Returns how many blocks did not read.
int ImportLegacyWalls(TGLRoomManager& Rooms, const TLegacyLines& Lines);

}  // namespace kelmoria
