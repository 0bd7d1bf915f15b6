#pragma once
// The planning (or one object of it) as a DXF drawing that keeps the
// planner's structure: a block per graphic, group, nested proxy and floor
// in layer "0", each placement an INSERT, the top-level ones in layer "1";
// pool blocks once per export as "qvo_block_" and their position.

#include "DXF_structs.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "WallElementDXF.h"

namespace kelmoria {

class TGLBlock;
class TGLLinesEx;

// Layers "0" and "1" must not exist yet (DXF_exception otherwise).
void DXFFromScene(DXF_Object& Drawing, TGLSceneManager* Manager, gl::TGLBaseSceneObject* Object, bool Export3D,
                  bool Contours, bool Fill);

// Segments of a lines object and triangles of a free form, placed by the
// object's scale and position (with Swap the plan's height becomes the
// drawing's z, as the walls' export has it).
void AddLinesFromGLLines(TDXFPlainBlock& Block, const TGLLinesEx* Lines, bool Swap);
void AddFacesFromMesh(TDXFPlainBlock& Block, const gl::TGLFreeForm* FreeForm, bool Swap, int ColorIndex);
// The pool block's geometry by the options.
void BlockFromGLBlock(TDXFPlainBlock& Block, const gl::TGLBaseSceneObject* PoolBlock, bool Contours, bool Fill);

}  // namespace kelmoria
