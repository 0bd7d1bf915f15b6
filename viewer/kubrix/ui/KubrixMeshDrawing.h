#pragma once
// Free-form meshes of the control's scenes drawn from vertex arrays: the
// converted catalogue blocks reach a hundred thousand triangles, too many
// to send one vertex call at a time while the view turns.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelmoria::gl {
class TGLBaseSceneObject;
struct TMeshObject;
struct TFGVertexNormalTexIndexList;
}

namespace kelmoria::kubrix {

// A face group as one interleaved array of distinct corners (position,
// normal, texture coordinate) with an index list into it.
struct TMeshBatch {
  struct TCorner {
    float Position[3], Normal[3], TexCoord[2];
  };
  std::vector<TCorner> Corners;
  std::vector<std::uint32_t> Indices;
  bool HasNormals = false, HasTexCoords = false;
  // The mesh's normals pointed against its winding and were turned.
  bool NormalsTurned = false;
};

// False where a corner names a vertex, normal or texture coordinate the
// mesh lacks, or the lists differ in length: such a group is drawn call by
// call as before, so that it looks the same. Normals that point against
// the triangles' winding as a whole are turned round.
bool BuildMeshBatch(const gl::TMeshObject& Mesh, const gl::TFGVertexNormalTexIndexList& Group, TMeshBatch& Batch);

// Installs the array drawing for free-form meshes (once per process).
void RegisterMeshDrawing();

// Red, green and blue lines along the graphic's own x, y and z from its
// origin, as long as the graphic is large (at least one unit).
void ShowGraphicAxes(const gl::TGLBaseSceneObject* Graphic, bool Show);
bool ShowsGraphicAxes(const gl::TGLBaseSceneObject* Graphic);

// Batches kept for the meshes drawn; they are rebuilt when a mesh changes.
std::size_t CachedMeshBatches();

}  // namespace kelmoria::kubrix
