/*
 * Parses the lines of one placed object into a record with its block inserts, then turns that
 * record into proxies on a graphic. ReadObject has to run first: it fills the inserts and
 * placements and converts their units, and BuildGraphic only reads them. Each insert looks up its
 * block by name, is skipped when the block has nothing to show, and otherwise links a proxy to it
 * with material and placement. A proxy that refers to another one is then shifted by that one's
 * position.
 */
#include "LegacyObjectReader.h"

#include <cmath>
#include <numbers>

#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "LegacyPlacement.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

using namespace gl;

namespace {

// Scales are multiplied onto the object later, so a zero would flatten it: {0, 2, 0} becomes {1,
// 2, 1}. Negative values stay.
void ZeroToOne(std::array<float, 3>& S) {
  for (auto& c : S)
    if (c == 0) c = 1;
}

// Stops at the first insert that does not extract or read, and the caller then rejects the whole
// object.
bool ReadInserts(const TLegacyLines& Section, std::vector<std::unique_ptr<ToBlockPolyBlock>>& Out) {
  for (int j = 0; j < static_cast<int>(Section.size()); ++j) {
    if (!LegacyKeyIs(Section[static_cast<std::size_t>(j)], "3bb_block data_begin")) continue;
    TLegacyLines insert;
    if (!ExtractNamedDataBlock(Section, insert, "3bb_block", j)) return false;
    // Appended before it is read, so after a failure the unfinished insert is the last entry of
    // Out.
    auto& b = *Out.emplace_back(std::make_unique<ToBlockPolyBlock>());
    if (!b.Read(insert)) return false;
  }
  return true;
}

}  // namespace

// 25 tenths give 2, 35 give 4, and 4 give 0, which is raised to 1.
int LegacyLineWidth(int Tenths) {
  const int w = static_cast<int>(std::nearbyint(Tenths / 10.0));
  return w <= 0 ? 1 : w;
}

// Keys may come in any order and unknown ones are skipped. Only name, version and placement decide
// the result; an unreadable direction, proxy number, texture or class does not reject the insert.
bool ToBlockPolyBlock::Read(const TLegacyLines& Lines) {
  ClearPlacement(Placement);
  for (const auto& line : Lines) {
    if (LegacyKeyIs(line, "33d_blck_name=")) {
      if (!GetValueString(line, BlockName)) return false;
    } else if (LegacyKeyIs(line, "33d_blck_vers=")) {
      if (!GetValueString(line, BlockVersion)) return false;
    } else if (LegacyKeyIs(line, "qvo_rotat=")) {
      if (!GetValueVector(line, Placement.Rotation)) return false;
    } else if (LegacyKeyIs(line, "qvo_transl=")) {
      if (!GetValueVector(line, Placement.Position)) return false;
    } else if (LegacyKeyIs(line, "qvo_scalf=")) {
      if (!GetValueVector(line, Placement.Scale)) return false;
      ZeroToOne(Placement.Scale);
    } else if (LegacyKeyIs(line, "33d_ins_hr=")) {
      GetValueVector(line, Direction);
    } else if (LegacyKeyIs(line, "33d_ins_bl_nr=")) {
      ReadLegacyIntValue(line, ProxyNumber);
    } else if (LegacyKeyIs(line, "33d_ins_bl_ref=")) {
      ReadLegacyIntValue(line, ProxyReference);
    } else if (LegacyKeyIs(line, "3pl_texture=")) {
      GetValueIntWords(line, MaterialName, TextureSet, Color);
    } else if (LegacyKeyIs(line, "3bl_cl_name=")) {
      GetValueString(line, ClassName);
    }
  }
  // Converted once after the loop, because rotation, position and scale may arrive in any order.
  ConvertPlacementMMToGL(Placement);
  return true;
}

// Without a pool the version plays no part, and the manager's objects are searched before its
// block pool. A match that is not a TGLBlock gives null.
TGLBlock* ToBlockPolyBlock::FindBlock(TGLBlockPool* Pool, TGLSceneManager& Manager) const {
  if (Pool) return Pool->FindBlock(BlockName, BlockVersion);
  const std::string name = LegacyBlockName(BlockName);
  TGLBaseSceneObject* o = Manager.Objects().FindChild(name);
  if (!o && Manager.BlockPool) o = Manager.BlockPool->FindChild(name);
  return dynamic_cast<TGLBlock*>(o);
}

// A free form counts only if one of its meshes has vertices, while a lines object counts even
// without nodes.
bool ToBlockPolyBlock::IsAvailable(TGLBlockPool* Pool, TGLSceneManager& Manager) const {
  const TGLBlock* b = FindBlock(Pool, Manager);
  if (!b) return false;
  if (b->IsInsert) return true;
  for (int i = 0; i < b->Count(); ++i) {
    if (auto* ff = dynamic_cast<const TGLFreeForm*>(b->Children(i))) {
      for (const auto& m : ff->MeshObjects)
        if (!m->Vertices.empty()) return true;
    } else if (dynamic_cast<const TGLLinesEx*>(b->Children(i))) {
      return true;
    }
  }
  return false;
}

// A missing block returns true and leaves the proxy as it was. Proxy is a reference so that the
// caller sees the null after a removal.
bool ToBlockPolyBlock::LinkProxy(TGLBlockPool* Pool, TGLSceneManager& Manager, TGLMaterialProxyObject*& Proxy) const {
  TGLBlock* b = FindBlock(Pool, Manager);
  if (!b) return true;
  if (b->Count() == 0) {
    Proxy->Parent()->Remove(Proxy);
    Proxy = nullptr;
    return false;
  }
  Proxy->ProxyNr = ProxyNumber;
  Proxy->ProxyRef = ProxyReference;
  Proxy->SetMasterObject(b);
  TGLMaterial m = Proxy->Material;
  m.MaterialLibrary = &Manager.MaterialManager->MaterialLibrary;
  m.LibMaterialName = MaterialName;
  for (auto* f : {&m.FrontProperties, &m.BackProperties}) {
    f->Diffuse = ColorToVector(static_cast<TColor>(Color));
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
  // If the texture material cannot be added, the name is cleared so that the proxy does not refer
  // to it.
  if (!MaterialName.empty() && !TextureSet.empty() &&
      !Manager.MaterialManager->AddTextureMaterial(MaterialName, TextureSet, nullptr, 1, 1, 0))
    m.LibMaterialName.clear();
  Proxy->SetMaterial(m);
  LegacyPlacement p = Placement;
  // Works on the copy p, as the record stays const. With no rotation and x at 2, the result is
  // rotation {-pi, 0, -pi} and x at -2; a z rotation other than 0 is kept.
  if (Direction[1] == -1) {
    constexpr float pi = std::numbers::pi_v<float>;
    p.Rotation[0] -= pi;
    if (p.Rotation[2] == 0) p.Rotation[2] = -pi;
    p.Position[0] = -p.Position[0];
  }
  ApplyPlacementAddRotation(*Proxy, p);
  return true;
}

// The loop runs by index because nodes and insert sections take up several lines. The first bad
// value returns false, and fields read before it keep their new values.
bool ToBlockPolyReader::ReadObject(const TLegacyLines& Lines) {
  ClearPlacement(Placement);
  // An object without a scale line keeps its size, since the scale is a factor.
  Placement.Scale = {1, 1, 1};
  const int n = static_cast<int>(Lines.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = Lines[static_cast<std::size_t>(i)];
    bool ok = true;
    if (LegacyKeyIs(line, "qvo_objekt-id=")) ok = ReadLegacyIntValue(line, ObjectID);
    else if (LegacyKeyIs(line, "qvo_ebene=")) ok = ReadLegacyIntValue(line, Layer);
    else if (LegacyKeyIs(line, "qvo_rotat=")) ok = GetValueVector(line, Placement.Rotation);
    else if (LegacyKeyIs(line, "qvo_transl=")) ok = GetValueVector(line, Placement.Position);
    else if (LegacyKeyIs(line, "qvo_scalf=")) {
      ok = GetValueVector(line, Placement.Scale);
      ZeroToOne(Placement.Scale);
    } else if (LegacyKeyIs(line, "3pl_color2d=")) ok = ReadLegacyIntValue(line, Color2D);
    else if (LegacyKeyIs(line, "3pl_br_style=")) ok = ReadLegacyIntValue(line, BrushStyle);
    else if (LegacyKeyIs(line, "3pl_pen_color=")) ok = ReadLegacyIntValue(line, PenColor);
    else if (LegacyKeyIs(line, "3pl_pen_width=")) {
      int tenths = 0;
      ok = ReadLegacyIntValue(line, tenths);
      LineWidth = LegacyLineWidth(tenths);
    } else if (LegacyKeyIs(line, "3pl_texture=")) GetValueIntWords(line, MaterialName, TextureSet, MaterialColor);
    else if (LegacyKeyIs(line, "3wnd_d=")) ok = ReadLegacyIntValue(line, WallThickness);
    else if (LegacyKeyIs(line, "3wnd_h=")) ok = ReadLegacyIntValue(line, WallHeight);
    else if (LegacyKeyIs(line, "3kn_kn0 data_begin") || LegacyKeyIs(line, "3kn_kn1 data_begin")) {
      auto& node = LegacyKeyIs(line, "3kn_kn0") ? Node0 : Node1;
      // The coordinates stand on the line after the data_begin line, so a section cut off there
      // fails.
      if (++i >= n) return false;
      std::array<float, 3> v{};
      ok = GetValueVector(Lines[static_cast<std::size_t>(i)], v);
      // Divided by 1000 with y and z exchanged: {1000, 2000, 3000} becomes {1, 3, 2}.
      node = {v[0] / 1000, v[2] / 1000, v[1] / 1000};
    } else if (LegacyKeyIs(line, "3bb_blocks_2d data_begin") || LegacyKeyIs(line, "3bb_blocks_3d data_begin")) {
      const bool is2D = LegacyKeyIs(line, "3bb_blocks_2d");
      TLegacyLines section;
      if (!ExtractNamedDataBlock(Lines, section, is2D ? "3bb_blocks_2d" : "3bb_blocks_3d", i)) return false;
      ok = ReadInserts(section, is2D ? Blocks2D : Blocks3D);
    }
    if (!ok) return false;
  }
  ConvertPlacementMMToGL(Placement);
  return true;
}

bool ToBlockPolyReader::BuildGraphic(TGLSceneManager& Manager, TMyGLGraphic& Graphic) const {
  const auto build = [&](const std::vector<std::unique_ptr<ToBlockPolyBlock>>& Inserts, TGLObjectContainer& Holder, bool Plan) {
    for (const auto& b : Inserts) {
      if (!b->IsAvailable(pool_, Manager)) continue;
      TGLMaterialProxyObject* p = Plan ? Graphic.AddProxy2D() : Graphic.AddProxy3D();
      // LinkProxy comes first: it may set p to null, and it fills ProxyRef. A reference of -1
      // keeps the proxy at its own position.
      if (!b->LinkProxy(pool_, Manager, p) || p->ProxyRef == -1) continue;
      // With proxy 1 at {1, 0, 0}, a proxy at {0, 2, 0} that refers to 1 ends at {1, 2, 0}.
      // Inserts are handled in list order, so the referenced one must come earlier; its position
      // already contains its own shift, and chains add up.
      TAffineVector shift{0, 0, 0};
      for (int i = 0; i < Holder.Count(); ++i)
        if (auto* q = dynamic_cast<TGLMaterialProxyObject*>(Holder.Children(i)); q && q->ProxyNr == p->ProxyRef)
          for (int k = 0; k < 3; ++k) shift[k] += q->Position()[k];
      TAffineVector pos = p->Position();
      for (int k = 0; k < 3; ++k) pos[k] += shift[k];
      p->SetPosition(pos);
    }
  };
  build(Blocks3D, *Graphic.Proxys3D(), false);
  build(Blocks2D, *Graphic.Proxys2D(), true);
  Graphic.LineWidth2D = LineWidth;
  Graphic.LineColor2D = static_cast<TColor>(PenColor);
  Graphic.SetLayer(Layer);
  Graphic.SetID(ObjectID);
  Graphic.SetColor2D(static_cast<TColor>(Color2D));
  Graphic.SetPatternIndex(LegacyPatternIndex(BrushStyle));
  Graphic.SetRender3DLines(false);
  ApplyPlacement(Graphic, Placement);
  return true;
}

}  // namespace kelmoria
