// The placed objects of the older text files: graphics through the legacy
// object reader, labels with their own keys.

#include <cmath>

#include "GLBase.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "GLText.h"
#include "LegacyObjectReader.h"
#include "LegacyPlacement.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

using namespace gl;

// Handles the blocks of one kind and returns how many failed. A block that cannot be extracted
// ends the scan for this kind; one that does not read is counted, but its graphic is collected all
// the same.
int TGLqvoScene::ReadLegacyGraphics(const std::string& Kind, const TLegacyLines& Lines, std::vector<TGLBaseSceneObject*>& Collected) {
  int failed = 0;
  const std::string begin = "begin " + LegacyLower(Kind);
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != begin) continue;
    TLegacyLines block;
    if (!ExtractBeginEndBlock(Lines, block, Kind, i)) {
      ++failed;
      break;
    }
    TMyGLGraphic* g = AddGraphic(this);
    // Without a manager there is no pool, nothing is built and each block counts as failed.
    ToBlockPolyReader reader(manager_ ? manager_->BlockPool : nullptr);
    if (reader.ReadObject(block) && manager_) reader.BuildGraphic(*manager_, *g);
    else ++failed;
    if (LegacyLower(Kind) == "2d_primitive")
      while (g->Proxys3D()->Count() > 0) g->Proxys3D()->Children(0)->MoveTo(g->Proxys2D());
    // The plan lines above the surfaces: once per block, since blocks are
    // shared by every graphic that uses them.
    for (int k = 0; k < g->Proxys2D()->Count(); ++k) {
      // Runs after the move above, so that the blocks of 2d_primitive inserts are raised too.
      auto* p = dynamic_cast<TGLMaterialProxyObject*>(g->Proxys2D()->Children(k));
      TGLBlock* b = p ? p->Block() : nullptr;
      if (!b || b->LinesRaised) continue;
      // The flag sits on the block: two graphics that share it lift its lines by 0.0005 in total,
      // not by 0.001.
      b->LinesRaised = true;
      for (int c = 0; c < b->Count(); ++c)
        if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(c))) {
          TAffineVector pos = l->Position();
          pos[2] += 0.0005f;
          l->SetPosition(pos);
          l->Visible = true;
        }
    }
    g->SetPatternIndex(g->PatternIndex());
    Collected.push_back(g);
  }
  return failed;
}

// The first bad value ends the reading of all further labels; those finished before it stay in
// Collected.
bool TGLqvoScene::ReadLegacyTexts(const TLegacyLines& Lines, std::vector<TGLBaseSceneObject*>& Collected) {
  for (int i = 0; i < static_cast<int>(Lines.size()); ++i) {
    if (LegacyLower(Lines[static_cast<std::size_t>(i)]) != "begin 2d_text") continue;
    TLegacyLines block;
    if (!ExtractBeginEndBlock(Lines, block, "2d_text", i)) return false;
    // Every label starts from the defaults: a key one block lacks must not
    // take the value of the block before.
    LegacyPlacement placement;
    ClearPlacement(placement);
    placement.Scale = {1, 1, 1};
    int colour = 0, height = 0, id = 0, layer = 0;
    // ID and layer are set on the label only if their keys appeared, otherwise it keeps what it
    // was created with.
    bool hasID = false, hasLayer = false;
    std::string font = PlannerDefaults.TextFont;
    std::vector<std::string> lines;
    auto* t = AddNewChild<TGLText>(manager_);
    for (const auto& l : block) {
      bool ok = true;
      // The comma sets hasID even when the value is unreadable, which has no effect because the
      // block is then given up below.
      if (LegacyKeyIs(l, "qvo_objekt-id=")) ok = ReadLegacyIntValue(l, id), hasID = true;
      if (LegacyKeyIs(l, "qvo_ebene=")) ok = ok && ReadLegacyIntValue(l, layer), hasLayer = true;
      if (LegacyKeyIs(l, "qvo_rotat=")) ok = ok && GetValueVector(l, placement.Rotation);
      if (LegacyKeyIs(l, "qvo_transl=")) ok = ok && GetValueVector(l, placement.Position);
      if (LegacyKeyIs(l, "qvo_scalf=")) {
        ok = ok && GetValueVector(l, placement.Scale);
        for (auto& c : placement.Scale)
          if (c == 0) c = 1;
      }
      if (LegacyKeyIs(l, "3pl_color2d=")) ok = ok && ReadLegacyIntValue(l, colour);
      // This key ends in a blank instead of "=" and may repeat: each occurrence adds one line of
      // text, up to MaxTextLines.
      if (LegacyKeyIs(l, "3txt_zeilen ")) {
        std::string s;
        ok = ok && GetValueShortString(l, s, 255);
        if (ok) lines.push_back(s);
      }
      if (LegacyKeyIs(l, "3txt_height=")) ok = ok && ReadLegacyIntValue(l, height);
      if (LegacyKeyIs(l, "3txt_name=")) ok = ok && GetValueShortString(l, font, 255);
      if (!ok) return false;
      if (lines.size() > static_cast<std::size_t>(MaxTextLines)) return false;
    }
    if (hasID) t->SetID(id);
    if (hasLayer) t->SetLayer(layer);
    // A missing or zero height becomes 200, which is 0.2 after the division by 1000 below.
    if (height == 0) height = 200;
    ConvertPlacementMMToGL(placement);
    ApplyPlacement(*t, placement);
    // The label moves down by one text height and onto z = 0: with height 200, y = 1.5 becomes
    // 1.3.
    TAffineVector pos = t->Position();
    pos[2] = 0;
    pos[1] -= static_cast<float>(height) / 1000;
    t->SetPosition(pos);
    // Added only after the whole block is read, so font, colour and height apply to every line
    // even if their keys follow the text.
    for (std::size_t n = 0; n < lines.size(); ++n)
      t->AddLine(lines[n], font, static_cast<TColor>(colour), static_cast<float>(height) / 1000, static_cast<int>(n));
    Collected.push_back(t);
  }
  return true;
}

// Objects are collected by kind and then the labels, not in file order. A null result does not
// mean that nothing was loaded: without Attach the objects are still created and counted.
TGLObjectContainer* TGLqvoScene::LoadLegacyObjects(const TLegacyLines& Lines, std::vector<int>& OldIDs, bool Attach, bool Renumber,
                                                   std::vector<int>& NewIDs, int* Skipped) {
  std::vector<TGLBaseSceneObject*> collected;
  int failed = 0;
  for (const char* kind : {"tblockpoly", "3d_primitive", "2d_primitive"}) failed += ReadLegacyGraphics(kind, Lines, collected);
  // Failed labels count as one, however many are lost.
  if (!ReadLegacyTexts(Lines, collected)) ++failed;
  if (Skipped) *Skipped = failed;
  if (Renumber && manager_)
    for (auto* o : collected)
      if (auto* c = dynamic_cast<TGLObjectContainer*>(o)) {
        // Both lists are appended to in step and not cleared, so callers who pass them with equal
        // lengths can pair old and new IDs by index.
        OldIDs.push_back(c->OldID());
        c->RenewID();
        NewIDs.push_back(c->ID());
      }
  if (!Attach || collected.empty()) return nullptr;
  // A single object is returned itself, without a group around it.
  TGLObjectContainer* result =
      collected.size() == 1 ? dynamic_cast<TGLObjectContainer*>(collected.front()) : GroupObjects(collected);
  return result;
}

}  // namespace kelmoria
