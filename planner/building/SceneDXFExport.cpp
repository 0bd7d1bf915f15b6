/*
 * Walks the scene and turns it into DXF blocks and inserts. DXFFromScene starts a TExport, whose
 * Object method leads graphics and groups down to material proxies; a proxy with a master refers
 * to a pool block that BlockFromGLBlock fills from meshes, lines and primitives. Floors go through
 * ExportFloorDXF with the same Context. Blocks gather in Context.Blocks and are written at the
 * end, the top level's inserts last. Faces of colour 0 are BYBLOCK in DXF, so they take the colour
 * of the insert that places them.
 */
#include "SceneDXFExport.h"

#include <algorithm>
#include <cmath>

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

// Applies scale and position but no rotation. With swap, scale and position stay in the drawing's
// axis order while the point's y and z change places, z negated: at scale 1 and position (1, 2, 0)
// the point (3, 4, 5) becomes (4, -3, 4).
TDXFPoint Placed(const TGLBaseSceneObject& o, const TAffineVector& p, bool swap) {
  const TAffineVector& s = o.Scale();
  const TAffineVector& q = o.Position();
  if (!swap) return {p[0] * s[0] + q[0], p[1] * s[1] + q[1], p[2] * s[2] + q[2]};
  return {p[0] * s[0] + q[0], q[1] - p[2] * s[1], p[1] * s[2] + q[2]};
}

// A picture wins over the diffuse colour; its average stands in for it, since the insert takes a
// single colour index.
int ProxyColorIndex(const TGLMaterialProxyObject& Proxy) {
  const TGLMaterial* m = &Proxy.Material;
  if (auto picture = MaterialToBitmap(m)) return ColorToACI(BitmapAverageColor(&*picture));
  return ColorToACI(VectorToColor(m->FrontProperties.Diffuse));
}

// Placed objects and blocks have z up: an INSERT's rotation is the turn in
// the plan, read from the object's axes (a roll, not the turn about y).
double PlanTurnOf(const TGLBaseSceneObject& o) {
  // Up cross direction is the object's own x axis. If that is (0, -1, 0), the angle is -90 and
  // comes back as 270.
  const TAffineVector right = VectorCrossProduct(o.Up(), o.Direction());
  double a = std::atan2(static_cast<double>(right[1]), static_cast<double>(right[0])) * 180 / 3.14159265358979323846;
  // Rounding precedes the sign test so that noise such as -1e-9 becomes zero and not an angle just
  // under 360.
  a = std::round(a * 1e6) / 1e6;
  return a < 0 ? a + 360 : a;
}

TDXFPlainBlock::TInsert PlacementOf(const TGLBaseSceneObject& o, const std::string& block, int color = 0) {
  const TAffineVector& p = o.Position();
  const TAffineVector& s = o.Scale();
  TDXFPlainBlock::TInsert i{block, {p[0], p[1], p[2]}, {s[0], s[1], s[2]}, PlanTurnOf(o)};
  i.ColorIndex = color;
  return i;
}

// The primitives' own writers: points in the primitive's frame, placed by
// its full local matrix (scale, turn and position); faces of colour 0 when
// Fill, lines of colour 250 when Contours.
struct TPrimitiveDXF {
  TDXFPlainBlock& Block;
  const TGLBaseSceneObject& Primitive;
  bool Contours, Fill;

  TDXFPoint At(const TAffineVector& p) const {
    const TAffineVector w = VectorTransform(p, Primitive.LocalMatrix());
    return {w[0], w[1], w[2]};
  }
  void Face(std::initializer_list<TAffineVector> c) {
    if (!Fill) return;
    TDXFPlainBlock::TFace f;
    std::size_t k = 0;
    for (const auto& p : c) f.Corners[k++] = At(p);
    // Callers pass three or four corners; with three, the fourth keeps its default.
    f.Quad = k == 4;
    Block.Faces.push_back(f);
  }
  void Line(const TAffineVector& a, const TAffineVector& b) {
    if (Contours) Block.Lines.push_back({At(a), At(b), 250});
  }

  void Cube(const TGLCubeEx& c) {
    const float w = c.CubeWidth / 2, h = c.CubeHeight / 2, d = c.CubeDepth / 2;
    // Parts is a bit mask choosing the faces. The edges below ignore it: all twelve are drawn,
    // four in front, four behind and four joining them.
    const auto has = [&](int part) { return (c.Parts & part) != 0; };
    if (has(cpFront)) Face({{w, h, d}, {w, -h, d}, {-w, -h, d}, {-w, h, d}});
    if (has(cpBack)) Face({{w, h, -d}, {-w, h, -d}, {-w, -h, -d}, {w, -h, -d}});
    if (has(cpLeft)) Face({{-w, h, d}, {-w, -h, d}, {-w, -h, -d}, {-w, h, -d}});
    if (has(cpRight)) Face({{w, h, d}, {w, h, -d}, {w, -h, -d}, {w, -h, d}});
    if (has(cpTop)) Face({{-w, h, -d}, {-w, h, d}, {w, h, d}, {w, h, -d}});
    if (has(cpBottom)) Face({{-w, -h, -d}, {w, -h, -d}, {w, -h, d}, {-w, -h, d}});
    const TAffineVector front[4] = {{w, h, d}, {-w, h, d}, {-w, -h, d}, {w, -h, d}};
    const TAffineVector back[4] = {{w, h, -d}, {w, -h, -d}, {-w, -h, -d}, {-w, h, -d}};
    for (int k = 0; k < 4; ++k) Line(front[k], front[(k + 1) % 4]);
    for (int k = 0; k < 4; ++k) Line(back[k], back[(k + 1) % 4]);
    for (const auto& e : front) Line(e, {e[0], e[1], -d});
  }

  // Slice k of n on a circle of radius r at height z.
  static TAffineVector Rim(float r, int k, int n, float z) {
    // k = n lands on the start point again up to rounding, so callers close a ring by running k to
    // n.
    const double a = 2 * 3.14159265358979323846 * k / n;
    return {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), z};
  }

  void Cylinder(const TGLCylinderEx& y) {
    // At least one slice keeps Rim from dividing by zero. The caps are fans from corner 0: 8
    // slices give 6 triangles per cap and 8 side quads, 1 or 2 slices give no cap.
    const int n = std::max(y.Slices, 1);
    const float lo = -y.Height / 2, hi = y.Height / 2;
    const auto B = [&](int k) { return Rim(y.BottomRadius, k, n, lo); };
    const auto T = [&](int k) { return Rim(y.TopRadius, k, n, hi); };
    for (int k = 2; k <= n - 1; ++k) Face({B(0), B(k - 1), B(k)});
    for (int k = 2; k <= n - 1; ++k) Face({T(0), T(k), T(k - 1)});
    for (int k = 1; k <= n; ++k) Face({T(k - 1), T(k), B(k), B(k - 1)});
    for (int k = 1; k <= n; ++k) Line(T(k - 1), T(k));
    for (int k = 1; k <= n; ++k) Line(B(k - 1), B(k));
    for (int k = 0; k < n; ++k) Line(B(k), T(k));
  }

  void Cone(const TGLConeEx& c) {
    const int n = std::max(c.Slices, 1);
    // The cone is centred on its height, so the apex lies half of it above the origin and the base
    // half below.
    const TAffineVector apex{0, 0, c.Height / 2};
    const auto B = [&](int k) { return Rim(c.BottomRadius, k, n, -c.Height / 2); };
    for (int k = 2; k <= n - 1; ++k) Face({B(0), B(k - 1), B(k)});
    for (int k = 1; k <= n; ++k) Face({apex, B(k), B(k - 1)});
    for (int k = 1; k <= n; ++k) Line(B(k - 1), B(k));
    for (int k = 0; k < n; ++k) Line(apex, B(k));
  }

  void Sphere(const TGLSphereEx& s) {
    const int slices = std::max(s.Slices, 1), stacks = std::max(s.Stacks, 1);
    const float r = s.Radius;
    constexpr double rad = 3.14159265358979323846 / 180;
    // Y is the pole axis until the turn by -90 degrees about X: (x, y, z) -> (x, z, -y).
    const auto turned = [&](double x, double y, double z) {
      return TAffineVector{static_cast<float>(x), static_cast<float>(z), static_cast<float>(-y)};
    };
    // Latitude and longitude in degrees; latitude 90 is the pole (0, r, 0), which the turn moves
    // to (0, 0, -r).
    const auto point = [&](double latitude, double longitude) {
      const double f = latitude * rad, l = longitude * rad;
      return turned(r * std::cos(f) * std::sin(l), r * std::sin(f), r * std::cos(f) * std::cos(l));
    };
    for (int i = 1; i <= stacks; ++i) {
      // The faces cover the patch from Top to Bottom and Start to Stop. With Top 90, Bottom -90
      // and 4 stacks the first band runs from 90 to 45, and its two upper corners meet in the
      // pole.
      const double up = s.Top + (s.Bottom - s.Top) * (i - 1) / stacks, down = s.Top + (s.Bottom - s.Top) * i / stacks;
      for (int j = 1; j <= slices; ++j) {
        const double a = s.Start + (s.Stop - s.Start) * (j - 1) / slices, b = s.Start + (s.Stop - s.Start) * j / slices;
        Face({point(up, a), point(up, b), point(down, b), point(down, a)});
      }
    }
    // Circles of latitude, then meridians, each closed.
    for (int m = 1; m <= stacks - 1; ++m) {
      // t is the angle from the pole, h the ring's height and q its radius. With 4 stacks the
      // rings lie at 45, 90 and 135 degrees; the poles are left out, as their rings shrink to a
      // point.
      const double t = 180.0 / stacks * m * rad, h = r * std::cos(t), q = r * std::sin(t);
      const auto at = [&](int k) {
        const double l = 2 * 3.14159265358979323846 * k / slices;
        return turned(q * std::sin(l), h, q * std::cos(l));
      };
      for (int k = 1; k <= slices; ++k) Line(at(k - 1), at(k));
    }
    // A full circle through both poles covers two opposite meridians, so half the slices suffice:
    // 8 slices give circles at 0, 45, 90 and 135 degrees.
    for (int o = 0; o < slices / 2; ++o) {
      const double turn = 360.0 / slices * o * rad;
      const auto at = [&](int k) {
        const double t = 3.14159265358979323846 * k / stacks;  // from the pole (0, r, 0)
        const double x = r * std::sin(t), y = r * std::cos(t);
        return turned(x * std::cos(turn), y, -x * std::sin(turn));
      };
      for (int k = 1; k <= 2 * stacks; ++k) Line(at(k - 1), at(k));
    }
  }
};

// The runtime type picks the writer; a primitive of another type adds nothing.
void PrimitiveToDXF(TDXFPlainBlock& Block, const TGLBaseSceneObject& Primitive, bool Contours, bool Fill) {
  TPrimitiveDXF w{Block, Primitive, Contours, Fill};
  if (const auto* c = dynamic_cast<const TGLCubeEx*>(&Primitive)) w.Cube(*c);
  else if (const auto* y = dynamic_cast<const TGLCylinderEx*>(&Primitive)) w.Cylinder(*y);
  else if (const auto* k = dynamic_cast<const TGLConeEx*>(&Primitive)) w.Cone(*k);
  else if (const auto* s = dynamic_cast<const TGLSphereEx*>(&Primitive)) w.Sphere(*s);
}

struct TExport {
  // Blocks are passed on by index, not by reference, because NewBlock adds to the list while outer
  // blocks are still being filled.
  TDXFExportContext Context;
  std::size_t Model;  // the top level: its inserts go to layer "1"
  bool Export3D, Contours, Fill;
  std::vector<std::string> PoolBlockNames;

  void Place(std::size_t parent, TDXFPlainBlock::TInsert insert) { Context.Blocks[parent].Inserts.push_back(std::move(insert)); }

  void Proxy(std::size_t into, const TGLMaterialProxyObject& p) {
    if (!p.Visible) return;
    if (const TGLBaseSceneObject* master = p.MasterObject) {
      // The name rests on the master's Index, which must therefore differ between masters. Two
      // proxies of the master with index 12 give one block qvo_block_12 and two inserts, each with
      // its own placement and colour.
      const std::string name = "qvo_block_" + std::to_string(master->Index());
      if (std::find(PoolBlockNames.begin(), PoolBlockNames.end(), name) == PoolBlockNames.end()) {
        const std::size_t b = Context.NewBlock(name);
        BlockFromGLBlock(Context.Blocks[b], master, Contours, Fill);
        PoolBlockNames.push_back(name);
      }
      Place(into, PlacementOf(p, name, ProxyColorIndex(p)));
    } else if (p.Count() > 0) {
      // The number is taken before the recursion, so nested proxies get higher ones and no name
      // repeats. A proxy with neither master nor children leaves nothing.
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
    // The 2D proxies are used when no 3D export is wanted and there are some; otherwise the
    // graphic falls back to its 3D ones. Without a holder an empty block is still placed.
    if (!Export3D && g.Proxys2D() && g.Proxys2D()->Count() > 0) holder = g.Proxys2D();
    if (holder)
      for (int i = 0; i < holder->Count(); ++i)
        if (const auto* p = dynamic_cast<const TGLMaterialProxyObject*>(holder->Children(i))) Proxy(b, *p);
    Place(parent, PlacementOf(g, name));
  }

  void Group(std::size_t parent, const TGLObjectContainer& group) {
    // Tested before a number is taken, so an empty group leaves neither block nor insert.
    if (group.Count() == 0) return;
    const std::string name = "group_" + std::to_string(Context.BlockCounter++);
    const std::size_t b = Context.NewBlock(name);
    for (int i = 0; i < group.Count(); ++i) Object(b, group.Children(i));
    Place(parent, PlacementOf(group, name));
  }

  void Object(std::size_t parent, const TGLBaseSceneObject* o) {
    // Graphics are tested for first and exported by their proxies. Texts, containers that are no
    // group and other types are left out.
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
  // Segments mode reads NodeIndices in pairs: 0, 1, 1, 2 draws two segments. A pair with an index
  // out of range is skipped, an odd last index ignored. Lines mode joins consecutive nodes, and
  // other modes draw nothing.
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
  // Only the first mesh object and its first face group are read, and the group must hold plain
  // triangles; otherwise Block stays as it was.
  const TMeshObject& mo = *FreeForm->MeshObjects.front();
  if (mo.Mode != TMeshObjectMode::momFaceGroups || mo.FaceGroups.empty()) return;
  const auto& fg = *mo.FaceGroups.front();
  if (fg.Mode != TFaceGroupMeshMode::fgmmTriangles) return;
  const auto v = [&](int i) { return Placed(*FreeForm, mo.Vertices[static_cast<std::size_t>(i)], Swap); };
  const int n = static_cast<int>(mo.Vertices.size());
  for (std::size_t t = 0; t + 2 < fg.VertexIndices.size(); t += 3) {
    const int a = fg.VertexIndices[t], b = fg.VertexIndices[t + 1], c = fg.VertexIndices[t + 2];
    // A bad index drops this triangle alone. The check must come before v, which reads Vertices
    // unchecked.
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
      // Colour 0 leaves the colour to the insert, so one pool block can serve proxies of different
      // materials.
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
  // Index 0 stands for the top level: it collects inserts like a block but is not written as one.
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
  // The top level's entry is not moved out, as the last loop still reads its inserts.
  for (std::size_t i = 0; i < e.Context.Blocks.size(); ++i)
    if (i != e.Model) defined.push_back(std::move(e.Context.Blocks[i]));
  WriteDXFBlocks(Drawing, defined);
  // Inserting at lower_bound keeps the names sorted as text: qvo_block_10 comes before
  // qvo_block_2.
  for (const auto& n : e.PoolBlockNames) Drawing.BlockNames.insert(std::lower_bound(Drawing.BlockNames.begin(), Drawing.BlockNames.end(), n), n);
  // Only inserts are carried over from the top level, so geometry has to sit in a block of its own
  // to reach the drawing.
  for (const auto& i : e.Context.Blocks[e.Model].Inserts) {
    std::unique_ptr<DXF_Entity> insert = std::make_unique<Insert_>(
        Point3D{0, 0, 1}, Point3D{i.Position[0], i.Position[1], i.Position[2]}, Point3D{i.Scale[0], i.Scale[1], i.Scale[2]},
        i.RotationDegrees, i.ColorIndex, 0, std::vector<std::unique_ptr<DXF_Entity>>{}, i.Block);
    Drawing.AddEntityToLayer(insert, "1");
  }
}

}  // namespace kelmoria
