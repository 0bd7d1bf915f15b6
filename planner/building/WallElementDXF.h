#pragma once
// Blocks of a DXF export in plain numbers, so that the building model
// composes them without the DXF entity classes (whose scene forward
// declarations clash with the scene's own) and WriteDXFBlocks turns them
// into entities of a DXF drawing.

#include <array>
#include <string>
#include <vector>

namespace kelmoria {

class DXF_Object;

using TDXFPoint = std::array<double, 3>;

struct TDXFPlainBlock {
  struct TLine {
    TDXFPoint A, B;
    int ColorIndex = 0;
  };
  struct TFace {
    std::array<TDXFPoint, 4> Corners;  // the fourth only on a quad
    int ColorIndex = 0;
    bool Quad = false;
  };
  struct TInsert {
    std::string Block;
    TDXFPoint Position{0, 0, 0};
    TDXFPoint Scale{1, 1, 1};
    double RotationDegrees = 0;
    int ColorIndex = 0;
  };
  std::string Name;
  std::vector<TLine> Lines;
  std::vector<TFace> Faces;
  std::vector<TInsert> Inserts;
};

// One export run: the running block number and the blocks made so far
// (in the order they were started).
struct TDXFExportContext {
  int BlockCounter = 0;
  std::vector<TDXFPlainBlock> Blocks;
  // A new block, by index (the list grows while blocks are filled).
  std::size_t NewBlock(const std::string& Name) {
    Blocks.push_back({Name, {}, {}, {}});
    return Blocks.size() - 1;
  }
};

// The blocks as BLOCK entities (base point 0, 0, 0) of the layer "0",
// created when missing.
void WriteDXFBlocks(DXF_Object& Document, const std::vector<TDXFPlainBlock>& Blocks);
// A DXF file of the export: every block but Model as a BLOCK, Model's
// entities and inserts in the drawing itself (layer "0"). EOSError when
// the file cannot be written.
void SaveDXFDrawing(const std::string& Path, const TDXFExportContext& Export, std::size_t Model);

}  // namespace kelmoria
