#pragma once
// Block files into pool blocks: every BLOCK of an expanded block-file text
// becomes a pool block with a triangle mesh, line sets, snap points and
// insert holder blocks for its INSERTs.

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BlockFileDXF.h"
#include "GLBlockPool.h"
#include "GLPartsList.h"
#include "Streams.h"

namespace kelmoria {

class TDXF {
 public:
  TDXF();
  ~TDXF();
  TDXF(const TDXF&) = delete;
  TDXF& operator=(const TDXF&) = delete;

  std::unique_ptr<TDXFSections> Sections;

  // New empty sections, then ReadSections.
  bool LoadFromStream(TMemoryStream& Stream);
  // The whole stream from position 0; "DXF-Konvertierungsfehler in
  // Sektionen!" and false when it cannot be read.
  bool ReadSections(TMemoryStream& Stream);
  // Every block in file order; Dimension forces the dimension of every
  // block when not empty. Blocks named in Skip are passed over; a block
  // that fails is added there and ends the run with false (it is not left
  // half-built in the pool).
  bool ConvertBlocksToPool(TGLBlockPool* Pool, const std::string& Dimension, std::vector<std::string>* Skip);
  // When set, each block's entities are freed once it is converted (for a
  // caller that throws the model away afterwards).
  bool UseUpEntities = false;
  // The blocks of a CXF stream read and converted body by body, side by
  // side, as expanding, reading and converting the whole would do: true
  // when all went into the pool, false when a block failed to convert.
  // Nothing at all is done (std::nullopt) where a body would not read
  // alone as inside the expanded text, or cannot be expanded.
  std::optional<bool> ConvertCXFBodies(std::string_view Data, TGLBlockPool& Pool, const std::string& Dimension);
  // One block; raises on error (the pool block stays, the caller decides).
  TGLBlock* ConvertBlock(TGLBlockPool& Pool, const TDXFElementBlock& Entities, const TVector3f& BasePoint,
                         const std::string& Name, const std::string& Version);

 private:
  // Into the pool with its scene name and the holders of its inserts.
  TGLBlock* AttachBlock(TGLBlockPool& Pool, std::unique_ptr<TGLBlock> Block, const TDXFElementBlock& Entities,
                        const TVector3f& BasePoint, const std::string& Name, const std::string& Version);
  struct TSceneNames;
  std::unique_ptr<TSceneNames> names_;
};

// The parts-list import's loader of configurator block data: expands the
// CXF stream, reads it and converts its blocks. An unreadable stream is
// reported to the user (and kept in the log folder for the diagnosis).
TCXFLoad LoadCXFBlocks(std::istream& Stream, TGLBlockPool& Pool, const std::string& Dimension);

}  // namespace kelmoria
