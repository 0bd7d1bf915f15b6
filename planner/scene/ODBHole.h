#pragma once
// A catalogue plate with one hole cut through or into it: the two
// outlines (rectangle or circle), the fit checks, the outline rings and
// the triangles of bottom face, hole wall, blind-hole cap and top face.
// Coordinates in the catalogue frame: outlines in x-z, the plate along +y.

#include <string>
#include <vector>

#include "GLBlockPool.h"

namespace kelmoria {

class THoleObject {
 public:
  std::string Shape = "R";  // "R" rectangle, "C" circle
  float SizeX = 0;          // rectangle width, circle radius
  float SizeZ = 0;
  float Height = 0;
  std::vector<gl::TAffineVector> BottomRing, TopRing;
  bool Closed = false;
  virtual ~THoleObject() = default;
  // The outline at y = 0 (4 or 12 points).
  std::vector<gl::TAffineVector> Outline() const;
};

class THole : public THoleObject {
 public:
  float OffsetX = 0, OffsetZ = 0;
};

class TODBHole {
 public:
  THoleObject Object;
  THole Hole;
  std::vector<gl::TAffineVector> Vertices;
  std::vector<int> Indices;

  // Raises std::runtime_error with the reason.
  bool Validate() const;
  void BuildRings();
  void BuildIndices();
};

// One free form of the triangles (welded, normals, box texture) centred on
// its extents, and its feature edges as an outline; both children of Block.
void BuildOutlineMesh(const std::vector<gl::TAffineVector>& Vertices, const std::vector<int>& Indices,
                      const std::vector<std::vector<gl::TAffineVector>>& Outlines, TGLBlock& Block);

}  // namespace kelmoria
