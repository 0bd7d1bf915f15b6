#pragma once
// The geometry of one block of the older text files ("Pool_block"
// sections): its polyface sections read into points, normals and faces,
// then built into a free form of a pool block (triangles) and line objects
// of the block (the visible edges).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GLBlockPool.h"
#include "filesloadsave.h"

namespace kelmoria {

class ToPolyFace {
 public:
  int PointCount = 0, NormalCount = 0, FaceCount = 0;
  // Metres with y up.
  std::vector<gl::TAffineVector> Points;
  std::vector<gl::TAffineVector> Normals;
  // [n, i1 .. in, k, f1 .. fm]; only f1 (the edge code) is used.
  std::vector<std::vector<std::uint16_t>> Faces;

  // False for a value without "=", an unreadable or out-of-range point or
  // normal line, a face line beyond the declared count, a face index not
  // below the point count, or a face shorter than it declares.
  bool Read(const TLegacyLines& Lines);
  // Triangles into a new mesh object of FreeForm, edges into line objects
  // of Block. The mesh is not centred here: the block centres once over
  // all its polyfaces.
  bool Build(TGLBlock& Block, gl::TGLFreeForm& FreeForm) const;
};

class ToBlockReader {
 public:
  std::string BlockName, BlockVersion;
  int IsFrom = 0;
  bool IsInsert = false;
  std::vector<std::unique_ptr<ToPolyFace>> PolyFaces;

  bool Read(const TLegacyLines& Lines);
  // Every polyface into the same free form, then the meshes centred once
  // over all of them, the free form placed at that centre.
  bool BuildBlock(TGLBlock& Block, gl::TGLFreeForm& FreeForm) const;
};

// The "Pool_blocks" section: blocks the pool lacks are added and built;
// a block that does not read is skipped and counted in Skipped. Raises
// Tqvo_exception when the section is missing.
bool LoadLegacyBlockPool(TGLBlockPool& Pool, const TLegacyLines& Lines, int* Skipped = nullptr);

}  // namespace kelmoria
