/*
 * Takes one vote over the whole mesh on whether its normals oppose the winding, and if they do,
 * negates the normals and leaves the vertex order alone.
 */
#include "MeshWinding.h"

namespace kelmoria {

using namespace gl;

bool NormalsAgainstWinding(const TMeshObject& Mesh) {
  const auto in = [](int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; };
  double agreement = 0;
  for (const auto& fg : Mesh.FaceGroups) {
    if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles || fg->NormalIndices.size() != fg->VertexIndices.size()) continue;
    const auto& v = fg->VertexIndices;
    const auto& n = fg->NormalIndices;
    for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
      if (!in(v[t], Mesh.Vertices.size()) || !in(v[t + 1], Mesh.Vertices.size()) || !in(v[t + 2], Mesh.Vertices.size()))
        continue;
      const TAffineVector& a = Mesh.Vertices[static_cast<std::size_t>(v[t])];
      // The cross product is twice the triangle's area long, so large faces outweigh slivers:
      // (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and three normals of (0,0,-1) add -3.
      const TAffineVector face = VectorCrossProduct(VectorSubtract(Mesh.Vertices[static_cast<std::size_t>(v[t + 1])], a),
                                                    VectorSubtract(Mesh.Vertices[static_cast<std::size_t>(v[t + 2])], a));
      for (std::size_t k = t; k < t + 3; ++k)
        if (in(n[k], Mesh.Normals.size())) agreement += VectorDotProduct(face, Mesh.Normals[static_cast<std::size_t>(n[k])]);
    }
  }
  // A sum of zero, as from a mesh without usable triangles, leaves the normals alone.
  return agreement < 0;
}

bool TurnNormalsToWinding(TMeshObject& Mesh) {
  if (!NormalsAgainstWinding(Mesh)) return false;
  for (auto& n : Mesh.Normals)
    for (float& c : n) c = -c;
  return true;
}

}  // namespace kelmoria
