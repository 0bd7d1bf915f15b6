/*
 * Converts plain-number blocks into DXF entities. One template turns a block's lines, faces and
 * inserts into entities and hands each to a callback, which puts it either into a BLOCK or
 * straight onto the drawing's layer.
 */
#include "WallElementDXF.h"

#include "DXF_Writer.h"
#include "DXF_structs.h"

namespace kelmoria {

namespace {

Point3D P(const TDXFPoint& p) { return {p[0], p[1], p[2]}; }

template <class Add>
void AddEntitiesOf(const TDXFPlainBlock& b, Add add) {
  for (const auto& l : b.Lines) add(std::make_unique<Line_>(P(l.A), P(l.B), l.ColorIndex));
  for (const auto& f : b.Faces) {
    std::vector<Point3D> c{P(f.Corners[0]), P(f.Corners[1]), P(f.Corners[2])};
    if (f.Quad) c.push_back(P(f.Corners[3]));
    add(std::make_unique<Face3D_>(c, f.ColorIndex, true));
  }
  // An insert refers to its block by name and carries an empty entity list, so that block has to
  // be written to the same drawing.
  for (const auto& i : b.Inserts)
    add(std::make_unique<Insert_>(Point3D{0, 0, 1}, P(i.Position), P(i.Scale), i.RotationDegrees, i.ColorIndex, 0,
                                  std::vector<std::unique_ptr<DXF_Entity>>{}, i.Block));
}

void AddBlock(DXF_Layer& Layer, const TDXFPlainBlock& b) {
  auto block = std::make_unique<Block_>(b.Name, Point3D{0, 0, 0});
  AddEntitiesOf(b, [&](std::unique_ptr<DXF_Entity> e) { block->Entities.push_back(std::move(e)); });
  Layer.AddEntity(std::move(block));
}

}  // namespace

void WriteDXFBlocks(DXF_Object& Document, const std::vector<TDXFPlainBlock>& Blocks) {
  DXF_Layer* layer = Document.CreateLayer("0", true);
  for (const auto& b : Blocks) AddBlock(*layer, b);
}

void SaveDXFDrawing(const std::string& Path, const TDXFExportContext& Export, std::size_t Model) {
  DXF_Object drawing("export");
  DXF_Layer* layer = drawing.CreateLayer("0", true);
  for (std::size_t i = 0; i < Export.Blocks.size(); ++i)
    if (i != Model) AddBlock(*layer, Export.Blocks[i]);
  // With three blocks and Model 1, blocks 0 and 2 become BLOCKs and block 1's entities go on the
  // layer. An index past the end makes every block a BLOCK.
  if (Model < Export.Blocks.size()) AddEntitiesOf(Export.Blocks[Model], [&](std::unique_ptr<DXF_Entity> e) { layer->AddEntity(std::move(e)); });
  drawing.SaveToFile(Path);
}

}  // namespace kelmoria
