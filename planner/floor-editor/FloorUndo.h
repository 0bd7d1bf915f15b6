#pragma once
// The floor editor's undo steps: one named transaction per step holding
// a snapshot of the whole floor; undoing it puts the floor back and
// rebuilds its walls.

#include <memory>
#include <string>

#include "Undo.h"

namespace kelmoria {

class TGLFloor;
namespace gl {
class TGLBaseSceneObject;
}

class TFloorUndoObject : public TUndoObject {
 public:
  explicit TFloorUndoObject(TGLFloor& Floor);
  ~TFloorUndoObject() override;
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;
  const gl::TGLBaseSceneObject* Snapshot() const { return snapshot_.get(); }

 private:
  TGLFloor& floor_;
  std::unique_ptr<gl::TGLBaseSceneObject> snapshot_;
};

// Opens the step and records the floor as it is now.
void BeginFloorStep(TUndo& Undo, TGLFloor& Floor, const std::string& Name);

}  // namespace kelmoria
