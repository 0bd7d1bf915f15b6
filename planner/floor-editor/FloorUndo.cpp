/*
 * Undo by snapshot: the constructor clones the floor, and undoing assigns that clone back before
 * the walls are rebuilt.
 */
#include "FloorUndo.h"

#include "GLFloor.h"

namespace kelmoria {

TFloorUndoObject::TFloorUndoObject(TGLFloor& Floor) : floor_(Floor), snapshot_(Floor.Clone()) {}

TFloorUndoObject::~TFloorUndoObject() = default;

void TFloorUndoObject::Undo(std::uint8_t Operation, int, TUndoData*) {
  // Operation 2 is what BeginFloorStep records; others leave the floor alone.
  if (Operation != 2 || !snapshot_) return;
  floor_.Assign(*snapshot_);
  floor_.RebuildWalls();
}

void BeginFloorStep(TUndo& Undo, TGLFloor& Floor, const std::string& Name) {
  Undo.BeginTransaction(Name);
  Undo.AddItem(2, 0, std::make_unique<TFloorUndoObject>(Floor));
}

}  // namespace kelmoria
