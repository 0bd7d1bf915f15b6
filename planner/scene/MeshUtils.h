#pragma once
// Building, cleaning and converting the triangle meshes of blocks: used by
// the importers, the block builders and the exports of primitives.

#include "GLBlockPool.h"
#include "Model_3DS.h"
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

// The free form's first mesh as one new object with one new material of
// the model, its vertices through the free form's absolute matrix times
// Matrix, turned to the file's z-up axes. Nothing for a null free form;
// Tqvo_exception, before the model changes, when it has no mesh.
void AddFreeFormTo3DS(const gl::TGLFreeForm* FreeForm, const gl::TGLMaterial& Material, const gl::TMatrix& Matrix,
                      Model_3DS& Model);

}  // namespace kelmoria
