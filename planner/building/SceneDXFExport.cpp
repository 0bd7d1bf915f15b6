#include "SceneDXFExport.h"

#include <algorithm>

#include "GLBlockPool.h"
#include "GLFloor.h"
#include "GLFloorFiles.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectGeometry.h"
#include "GLPrimitives.h"
#include "GLText.h"
#include "MeshUtils.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "PrimitiveExport.h"

namespace kelmoria {

using namespace gl;

namespace {

TDXFPoint Placed(const TGLBaseSceneObject& o, const TAffineVector& p, bool swap) {
  const TAffineVector& s = o.Scale();
  const TAffineVector& q = o.Position();
  if (!swap) return {p[0] * s[0] + q[0], p[1] * s[1] + q[1], p[2] * s[2] + q[2]};
  return {p[0] * s[0] + q[0], q[1] - p[2] * s[1], p[1] * s[2] + q[2]};
}

int ProxyColorIndex(const TGLMaterialProxyObject& Proxy) {
  const TGLMaterial* m = &Proxy.Material;
  if (auto picture = MaterialToBitmap(m)) return ColorToACI(BitmapAverageColor(&*picture));
  return ColorToACI(VectorToColor(m->FrontProperties.Diffuse));
}

TDXFPlainBlock::TInsert PlacementOf(const TGLBaseSceneObject& o, const std::string& block, int color = 0) {
  const TAffineVector& p = o.Position();
  const TAffineVector& s = o.Scale();
  TDXFPlainBlock::TInsert i{block, {p[0], p[1], p[2]}, {s[0], s[1], s[2]}, o.TurnAngle()};
  i.ColorIndex = color;
  return i;
}

// A primitive as the mesh the planner draws for it, at its full local matrix.
void PrimitiveToDXF(TDXFPlainBlock& Block, const TGLBaseSceneObject& Primitive, bool Contours, bool Fill) {
  TGLFreeForm ff;
  if (!PrimitiveMesh(Primitive, ff)) return;
  const TMatrix m = Primitive.LocalMatrix();
  const auto at = [&](const TAffineVector& p) -> TDXFPoint {
    const TAffineVector w = VectorTransform(p, m);
    return {w[0], w[1], w[2]};
  };
  if (Fill)
    for (const auto& mo : ff.MeshObjects)
      for (const auto& fg : mo->FaceGroups) {
        if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
        const auto& v = fg->VertexIndices;
        for (std::size_t t = 0; t + 2 < v.size(); t += 3)
          Block.Faces.push_back({{at(mo->Vertices[static_cast<std::size_t>(v[t])]), at(mo->Vertices[static_cast<std::size_t>(v[t + 1])]),
                                  at(mo->Vertices[static_cast<std::size_t>(v[t + 2])])},
                                 0});
      }
  if (Contours) {
    TGLLinesEx edges;
    ExtractFeatureEdges(edges, ff);
    for (std::size_t i = 0; i + 1 < edges.NodeIndices.size(); i += 2)
      Block.Lines.push_back({at(edges.Nodes[static_cast<std::size_t>(edges.NodeIndices[i])].Point),
                             at(edges.Nodes[static_cast<std::size_t>(edges.NodeIndices[i + 1])].Point), 250});
  }
}

struct TExport {
  TDXFExportContext Context;
  std::size_t Model;  // the top level: its inserts go to layer "1"
  bool Export3D, Contours, Fill;
  std::vector<std::string> PoolBlockNames;

  void Place(std::size_t parent, TDXFPlainBlock::TInsert insert) { Context.Blocks[parent].Inserts.push_back(std::move(insert)); }

  void Proxy(std::size_t into, const TGLMaterialProxyObject& p) {
    if (!p.Visible) return;
    if (const TGLBaseSceneObject* master = p.MasterObject) {
      const std::string name = "qvo_block_" + std::to_string(master->Index());
      if (std::find(PoolBlockNames.begin(), PoolBlockNames.end(), name) == PoolBlockNames.end()) {
        const std::size_t b = Context.NewBlock(name);
        BlockFromGLBlock(Context.Blocks[b], master, Contours, Fill);
        PoolBlockNames.push_back(name);
      }
      Place(into, PlacementOf(p, name, ProxyColorIndex(p)));
    } else if (p.Count() > 0) {
      const std::string name = "proxy_" + std::to_string(Context.BlockCounter++);
      const std::size_t b = Context.NewBlock(name);
      for (int i = 0; i < p.Count(); ++i)
        if (const auto* c = dynamic_cast<const TGLMaterialProxyObject*>(p.Children(i))) Proxy(b, *c);
      Place(into, PlacementOf(p, name));
    }
  }

  void Graphic(std::size_t parent, const TMyGLGraphic& g) {
    const std::string name = "graphic_" + std::to_string(Context.BlockCounter++);
    const std::size_t b = Context.NewBlock(name);
    const TGLObjectContainer* holder = g.Proxys3D();
    if (!Export3D && g.Proxys2D() && g.Proxys2D()->Count() > 0) holder = g.Proxys2D();
    if (holder)
      for (int i = 0; i < holder->Count(); ++i)
        if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(holder->Children(i))) Proxy(b, *p);
    Place(parent, PlacementOf(g, name));
  }

  void Group(std::size_t parent, const TGLObjectContainer& group) {
    if (group.Count() == 0) return;
    const std::string name = "group_" + std::to_string(Context.BlockCounter++);
    const std::size_t b = Context.NewBlock(name);
    for (int i = 0; i < group.Count(); ++i) Object(b, group.Children(i));
    Place(parent, PlacementOf(group, name));
  }

  void Object(std::size_t parent, const TGLBaseSceneObject* o) {
    if (const auto* g = dynamic_cast<const TMyGLGraphic*>(o)) return Graphic(parent, *g);
    if (dynamic_cast<const TGLText*>(o)) return;
    if (const auto* c = dynamic_cast<const TGLObjectContainer*>(o); c && c->IsGroup) Group(parent, *c);
  }
};

}  // namespace

void AddLinesFromGLLines(TDXFPlainBlock& Block, const TGLLinesEx* Lines, bool Swap) {
  if (!Lines) return;
  const auto node = [&](int i) { return Placed(*Lines, Lines->Nodes[static_cast<std::size_t>(i)].Point, Swap); };
  const int n = static_cast<int>(Lines->Nodes.size());
  if (Lines->SplineMode == TLineSplineMode::lsmSegments) {
    const auto& ix = Lines->NodeIndices;
    for (std::size_t i = 0; i + 1 < ix.size(); i += 2)
      if (ix[i] >= 0 && ix[i] < n && ix[i + 1] >= 0 && ix[i + 1] < n) Block.Lines.push_back({node(ix[i]), node(ix[i + 1]), 250});
  } else if (Lines->SplineMode == TLineSplineMode::lsmLines) {
    for (int i = 0; i + 1 < n; ++i) Block.Lines.push_back({node(i), node(i + 1), 250});
  }
}

void AddFacesFromMesh(TDXFPlainBlock& Block, const TGLFreeForm* FreeForm, bool Swap, int ColorIndex) {
  if (!FreeForm || FreeForm->MeshObjects.empty()) return;
  const TMeshObject& mo = *FreeForm->MeshObjects.front();
  if (mo.Mode != TMeshObjectMode::momFaceGroups || mo.FaceGroups.empty()) return;
  const auto& fg = *mo.FaceGroups.front();
  if (fg.Mode != TFaceGroupMeshMode::fgmmTriangles) return;
  const auto v = [&](int i) { return Placed(*FreeForm, mo.Vertices[static_cast<std::size_t>(i)], Swap); };
  const int n = static_cast<int>(mo.Vertices.size());
  for (std::size_t t = 0; t + 2 < fg.VertexIndices.size(); t += 3) {
    const int a = fg.VertexIndices[t], b = fg.VertexIndices[t + 1], c = fg.VertexIndices[t + 2];
    if (std::min({a, b, c}) < 0 || std::max({a, b, c}) >= n) continue;
    Block.Faces.push_back({{v(a), v(b), v(c)}, ColorIndex});
  }
}

void BlockFromGLBlock(TDXFPlainBlock& Block, const TGLBaseSceneObject* PoolBlock, bool Contours, bool Fill) {
  const auto* b = dynamic_cast<const TGLBlock*>(PoolBlock);
  if (!b) return;
  for (int i = 0; i < b->Count(); ++i) {
    const TGLBaseSceneObject* c = b->Children(i);
    if (const auto* ff = dynamic_cast<const TGLFreeForm*>(c)) {
      if (Fill) AddFacesFromMesh(Block, ff, false, 0);
    } else if (const auto* l = dynamic_cast<const TGLLinesEx*>(c)) {
      if (Contours) AddLinesFromGLLines(Block, l, false);
    } else {
      PrimitiveToDXF(Block, *c, Contours, Fill);
    }
  }
}

void DXFFromScene(DXF_Object& Drawing, TGLSceneManager* Manager, TGLBaseSceneObject* Object, bool Export3D, bool Contours,
                  bool Fill) {
  Drawing.BlockNames.clear();
  if (!Manager) return;
  DXF_Layer* blocks = Drawing.CreateLayer("0", false);
  DXF_Layer* placed = Drawing.CreateLayer("1", false);
  blocks->ColorIndex = placed->ColorIndex = 7;
  TExport e{{}, 0, Export3D, Contours, Fill, {}};
  e.Model = e.Context.NewBlock("");
  if (Object) {
    e.Object(e.Model, Object);
  } else {
    if (TGLqvoScene* s = Manager->Sceneqvo)
      for (int i = 0; i < s->Count(); ++i) e.Object(e.Model, s->Children(i));
    if (TGLRoomManager* r = Manager->RoomManager)
      for (int i = 0; i < r->Count(); ++i)
        if (const auto* f = dynamic_cast<const TGLFloor*>(r->Children(i))) ExportFloorDXF(*f, e.Context, e.Model, Export3D, Contours, Fill);
  }
  std::vector<TDXFPlainBlock> defined;
  for (std::size_t i = 0; i < e.Context.Blocks.size(); ++i)
    if (i != e.Model) defined.push_back(std::move(e.Context.Blocks[i]));
  WriteDXFBlocks(Drawing, defined);
  for (const auto& n : e.PoolBlockNames) Drawing.BlockNames.insert(std::lower_bound(Drawing.BlockNames.begin(), Drawing.BlockNames.end(), n), n);
  for (const auto& i : e.Context.Blocks[e.Model].Inserts) {
    std::unique_ptr<DXF_Entity> insert = std::make_unique<Insert_>(
        Point3D{0, 0, 1}, Point3D{i.Position[0], i.Position[1], i.Position[2]}, Point3D{i.Scale[0], i.Scale[1], i.Scale[2]},
        i.RotationDegrees, i.ColorIndex, 0, std::vector<std::unique_ptr<DXF_Entity>>{}, i.Block);
    Drawing.AddEntityToLayer(insert, "1");
  }
}

}  // namespace kelmoria
