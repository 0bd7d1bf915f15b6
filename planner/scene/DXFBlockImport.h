#pragma once
// A DXF drawing into planner geometry: one pool block per layer shown by
// one graphic, and a group per INSERT showing a pool block made once per
// block name and import.

#include <string>

#include "DXF_structs.h"
#include "GLBlockPool.h"
#include "MyGLGraphic.h"
#include "Undo.h"

namespace kelmoria {

// The version every pool block of the last import carries (a new GUID per
// import, so that blocks of equal names from two imports stay apart).
extern std::string DXFImportVersion;

// With UseUp the layers' entities other than blocks are freed as each
// layer is built (the import throws the drawing away afterwards).
void DXFToBlockPool(DXF_Object& Drawing, TGLBlockPool& Pool, TMyGLGraphic& Graphic, double Scale, bool UseUp = false);

// The scale an import proposes: drawings larger than 50 units are taken to
// be in millimetres.
double ProposedDXFScale(const DXF_Object& Drawing);

class TGLObjectContainer;
class TGLqvoScene;

// Undo of one import: the group it placed goes, and with it the pool blocks
// of that import which nothing shows any more.
class TDXFImportUndo : public TUndoObject {
 public:
  TDXFImportUndo(TGLqvoScene& Scene, TGLBlockPool& Pool, TGLObjectContainer& Group, std::string Version);
  void Undo(std::uint8_t Operation, int Value, TUndoData* Data) override;

 private:
  TGLqvoScene& scene_;
  TGLBlockPool& pool_;
  TGLObjectContainer* group_;
  std::string version_;
};

}  // namespace kelmoria
