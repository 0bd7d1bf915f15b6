#include "WallElementDXF.h"

#include "DXF_structs.h"

namespace kelmoria {

namespace {

Point3D P(const TDXFPoint& p) { return {p[0], p[1], p[2]}; }

}  // namespace

void WriteDXFBlocks(DXF_Object& Document, const std::vector<TDXFPlainBlock>& Blocks) {
  DXF_Layer* layer = Document.CreateLayer("0", true);
  for (const auto& b : Blocks) {
    auto block = std::make_unique<Block_>(b.Name, Point3D{0, 0, 0});
    for (const auto& l : b.Lines) block->Entities.push_back(std::make_unique<Line_>(P(l.A), P(l.B), l.ColorIndex));
    for (const auto& f : b.Faces)
      block->Entities.push_back(std::make_unique<Face3D_>(std::vector<Point3D>{P(f.Corners[0]), P(f.Corners[1]), P(f.Corners[2])}, f.ColorIndex, true));
    for (const auto& i : b.Inserts)
      block->Entities.push_back(std::make_unique<Insert_>(Point3D{0, 0, 1}, P(i.Position), P(i.Scale), i.RotationDegrees, 0, 0,
                                                          std::vector<std::unique_ptr<DXF_Entity>>{}, i.Block));
    layer->AddEntity(std::move(block));
  }
}

}  // namespace kelmoria
