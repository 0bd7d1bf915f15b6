#pragma once
// Meshes whose normals point against the winding of their triangles (the
// outline meshes of converted catalogue blocks point them inwards). The
// views light both sides of a face by the normal on its winding's side, so
// such a mesh shows only ambient light, nearly black.

#include "GLObjects.h"

namespace kelmoria {

// True when the mesh's normals, over all its triangle lists together,
// point against the triangles' winding.
bool NormalsAgainstWinding(const gl::TMeshObject& Mesh);
// Turns every normal of such a mesh round; true when it did.
bool TurnNormalsToWinding(gl::TMeshObject& Mesh);

}  // namespace kelmoria
