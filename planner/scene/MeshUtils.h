#pragma once
// Building, cleaning and converting the triangle meshes of blocks: used by
// the importers, the block builders and the exports of primitives.

#include "GLBlockPool.h"
#include "GLObjects.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

// The vertex is found or added, the normal always added; the face group
// gets (vertex, normal, texture 0). Returns the group's new position.
int AddMeshVertex(gl::TMeshObject& Mesh, gl::TFGVertexNormalTexIndexList& Group, const gl::TAffineVector& Vertex,
                  const gl::TAffineVector& Normal);
// Index of an equal vertex with the same bone and normal, else a new one.
int FindOrAddSkinnedVertex(gl::TMeshObject& Mesh, int Bone, const gl::TAffineVector& Vertex, const gl::TAffineVector& Normal);

// Each polyline (each mesh object) moved so its extents centre on its
// position.
void CenterBlockLines(TGLBlock& Block);
void CenterBlockMeshes(TGLBlock& Block);

void ReverseFaceWinding(gl::TMeshObject& Mesh);
void ConvertFaceGroupToTriangles(gl::TFGVertexNormalTexIndexList& Group);
// All face groups into the first, as triangles.
void MergeFaceGroups(gl::TMeshObject& Mesh);
// Texture coordinates from the dominant normal axis, one unit per metre.
void BoxMapTexCoords(gl::TMeshObject& Mesh);

void BuildBoxMesh(gl::TGLFreeForm& FreeForm, gl::TAffineVector A, gl::TAffineVector B, bool Inverted);
void BuildSphereMesh(gl::TGLFreeForm& FreeForm, int Slices, int Stacks, float Radius);
void BuildCylinderMesh(gl::TGLFreeForm& FreeForm, int Slices, float Radius, float Height);
void BuildConeMesh(gl::TGLFreeForm& FreeForm, int Slices, float Radius, float Height);

// Shared edges whose faces meet at 16 to 164 degrees, as segments.
void ExtractFeatureEdges(TGLLinesEx& Lines, const gl::TGLFreeForm& FreeForm);
// Vertices within the tolerance merge; triangles that collapse go.
void WeldMeshVertices(gl::TMeshObject& Mesh, float Tolerance);
void WeldFreeFormVertices(gl::TGLFreeForm& FreeForm, float Tolerance);

}  // namespace kelmoria
