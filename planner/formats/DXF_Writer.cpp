/*
 * Writes a drawing to a stream as the sections HEADER, TABLES, BLOCKS and ENTITIES, built from
 * group pairs. The constructor opens the file and WriteFile does the rest in one pass, with Check
 * turning a failed stream into an exception between stages. Inserts must be linked to their blocks
 * before the extents are measured, and the extents before the header is written. The entities
 * write their own groups; this code decides their order and section.
 */
#include "DXF_Writer.h"

#include <cerrno>
#include <locale>

#include "AppHooks.h"

namespace kelmoria {

DXF_Writer::DXF_Writer(const std::string& fileName, const DXF_LayerList& layers)
    : fileName_(fileName), layers_(layers) {
  // Cleared so that an old error code is not reported for this file; EIO stands in when the
  // library sets none.
  errno = 0;
  // The classic locale keeps digit grouping out of whatever the stream formats itself.
  out_.imbue(std::locale::classic());
  out_.open(fileName, std::ios::binary | std::ios::trunc);
  if (!out_) throw EOSError::FromErrno(errno ? errno : EIO, fileName);
}

DXF_Writer::~DXF_Writer() = default;

void DXF_Writer::Check() {
  if (!out_) throw EOSError::FromErrno(errno ? errno : EIO, fileName_);
}

void DXF_Writer::WriteFile() {
  errno = 0;
  WriteDXFGroup(out_, 0, "SECTION");
  WriteDXFGroup(out_, 2, "HEADER");
  // Inserts made in memory name their block only; the extents need the
  // block where each insert draws it (blocks live in layer "0").
  Entity_List* blocks = nullptr;
  for (const auto& layer : layers_)
    if (layer->Name == "0") blocks = layer->FindList("Block_");
  if (blocks) {
    // The blocks are linked first, down through their nested inserts; the second pass picks up
    // inserts on the layers that still have no block.
    for (auto& e : blocks->Entities) e->ResolveBlockRefs(blocks);
    for (const auto& layer : layers_)
      for (const auto& list : layer->Lists)
        for (auto& e : list->Entities)
          if (auto* insert = dynamic_cast<Insert_*>(e.get()); insert && !insert->Block) insert->ResolveBlockRefs(blocks);
  }
  // Reversed limits, so the first point measured replaces both. A drawing without extents writes
  // these start values.
  min_ = {1e10, 1e10, 1e10};
  max_ = {-1e10, -1e10, -1e10};
  for (const auto& layer : layers_) layer->UpdateExtents(max_, min_);
  const auto extent = [this](const char* name, const Point3D& p) {
    WriteDXFGroup(out_, 9, name);
    WriteDXFGroup(out_, 10, FloatToGeneralText(p.x));
    WriteDXFGroup(out_, 20, FloatToGeneralText(p.y));
    WriteDXFGroup(out_, 30, FloatToGeneralText(p.z));
  };
  // without it other programs take the texts for their own code page
  WriteDXFGroup(out_, 9, "$DWGCODEPAGE");
  WriteDXFGroup(out_, 3, kDXFCodePage);
  extent("$EXTMIN", min_);
  extent("$EXTMAX", max_);
  WriteDXFGroup(out_, 0, "ENDSEC");

  WriteDXFGroup(out_, 0, "SECTION");
  WriteDXFGroup(out_, 2, "TABLES");
  WriteDXFGroup(out_, 0, "TABLE");
  WriteDXFGroup(out_, 2, "LAYER");
  WriteDXFGroup(out_, 70, "1");
  for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
    WriteDXFGroup(out_, 0, "LAYER");
    WriteDXFGroup(out_, 2, (*it)->Name);
    WriteDXFGroup(out_, 70, "0");
    WriteDXFGroup(out_, 62, (*it)->ColorIndex);
    WriteDXFGroup(out_, 6, "CONTINUOUS");
  }
  WriteDXFGroup(out_, 0, "ENDTAB");
  WriteDXFGroup(out_, 0, "ENDSEC");
  Check();

  WriteDXFGroup(out_, 0, "SECTION");
  WriteDXFGroup(out_, 2, "BLOCKS");
  const DXF_Layer* layer0 = nullptr;
  for (const auto& layer : layers_)
    if (layer->Name == "0") layer0 = layer.get();
  if (layer0)
    for (std::size_t i = 0; i < layer0->Lists.size(); ++i)
      if (layer0->Lists[i]->Name == "Block_")
        for (const auto& e : layer0->Lists[i]->Entities) e->WriteToDXF(out_, layer0->Name);
  WriteDXFGroup(out_, 0, "ENDSEC");
  Check();

  WriteDXFGroup(out_, 0, "SECTION");
  WriteDXFGroup(out_, 2, "ENTITIES");
  for (const auto& layer : layers_)
    for (const auto& list : layer->Lists) {
      // Definitions belong to BLOCKS; listed here they would appear as drawn entities.
      if (list->Name == "Block_") continue;
      for (const auto& e : list->Entities) e->WriteToDXF(out_, layer->Name);
      Check();
    }
  WriteDXFGroup(out_, 0, "ENDSEC");
  WriteDXFGroup(out_, 0, "EOF");
  // Buffered data may fail as late as this, so the flush comes before the last check.
  out_.flush();
  Check();
}

}  // namespace kelmoria
