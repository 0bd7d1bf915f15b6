#pragma once
// Checks of wall meshes (closed, volume) and a box-shaped opening that
// stands in for the doors and windows of the wall-element classes.

#include <cmath>
#include <map>
#include <utility>

#include "GLFloor.h"
#include "GLSceneManager.h"

namespace kelmoria::testing_support {

inline bool Near(const gl::TAffineVector& a, const gl::TAffineVector& b, float eps = 1e-5f) {
  return std::fabs(a[0] - b[0]) <= eps && std::fabs(a[1] - b[1]) <= eps && std::fabs(a[2] - b[2]) <= eps;
}

// Every directed edge of the first mesh object has exactly one opposite.
inline bool ClosedEdges(const gl::TGLFreeForm& Face) {
  if (Face.MeshObjects.empty() || Face.MeshObjects.front()->FaceGroups.empty()) return false;
  const auto& v = Face.MeshObjects.front()->FaceGroups.front()->VertexIndices;
  if (v.empty()) return false;
  std::map<std::pair<int, int>, int> edges;
  for (std::size_t t = 0; t + 2 < v.size(); t += 3)
    for (int k = 0; k < 3; ++k) ++edges[{v[t + static_cast<std::size_t>(k)], v[t + static_cast<std::size_t>((k + 1) % 3)]}];
  for (const auto& [e, n] : edges) {
    auto it = edges.find({e.second, e.first});
    if (n != 1 || it == edges.end() || it->second != 1) return false;
  }
  return true;
}

// Signed volume of the first mesh object (negative for inward triangles).
inline double FaceVolume(const gl::TGLFreeForm& Face) {
  const auto& mo = *Face.MeshObjects.front();
  const auto& v = mo.FaceGroups.front()->VertexIndices;
  double sum = 0;
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    const auto& a = mo.Vertices[static_cast<std::size_t>(v[t])];
    const auto& b = mo.Vertices[static_cast<std::size_t>(v[t + 1])];
    const auto& c = mo.Vertices[static_cast<std::size_t>(v[t + 2])];
    sum += static_cast<double>(a[0]) * (static_cast<double>(b[1]) * c[2] - static_cast<double>(b[2]) * c[1]) -
           static_cast<double>(a[1]) * (static_cast<double>(b[0]) * c[2] - static_cast<double>(b[2]) * c[0]) +
           static_cast<double>(a[2]) * (static_cast<double>(b[0]) * c[1] - static_cast<double>(b[1]) * c[0]);
  }
  return sum / 6;
}

// A rectangular opening of a wall along +x from the floor origin: the
// unit body spans x and y from -0.5 to 0.5 (y across the wall) and z from
// 0 to 1 (up); its matrix swaps y and z, so it is mirrored.
class TBoxOpening : public TGLWallElementBase {
 public:
  TBoxOpening(float Centre, float Width, float Parapet, float Height)
      : centre_(Centre), width_(Width), parapet_(Parapet), height_(Height) {
    body.Vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0},
                     {-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}};
    body.AddFaceGroup()->VertexIndices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                          1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
  }
  gl::TMeshObject body;
  const gl::TMeshObject* CutBody() const override { return &body; }
  float ElementWidth() const override { return width_; }
  float ElementHeight() const override { return height_; }
  gl::TMatrix GetCutMatrix() const override {
    return {{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {centre_, parapet_, 0, 1}}};
  }

 private:
  float centre_, width_, parapet_, height_;
};

}  // namespace kelmoria::testing_support
