#include "DXFBlockImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unordered_map>

#include "GLFonts.h"
#include "GLObjectContainer.h"
#include "GLText.h"
#include "UnitConfig.h"
#include "GLSceneManager.h"
#include "MeshUtils.h"
#include "MyGLLinesEx.h"
#include "PointIndex.h"

namespace kelmoria {

std::string DXFImportVersion;

namespace {

std::string NewGuidText() {
  std::random_device rd;
  std::mt19937_64 g((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  std::uint64_t a = g(), b = g();
  a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x4000;                // version 4
  b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return buf;
}

TVector TableColor(int n, float factor = 1) {
  const TColor c = DXFColorTable[((n % 13) + 13) % 13];
  return {factor * static_cast<float>(c & 0xFF) / 255, factor * static_cast<float>((c >> 8) & 0xFF) / 255,
          factor * static_cast<float>((c >> 16) & 0xFF) / 255, 1};
}

TAffineVector F(const Point3D& p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

// A label of the planning where the drawing has its text: in the group the
// drawing (or the insert) is placed with, at the text's height, in its own
// colour or the layer's, its start moved by its width for centred and
// right-aligned texts.
void AddLabel(TGLSceneManager* Manager, TGLBaseSceneObject* Parent, const Text_& Text, const Point3D& Anchor,
              double TextHeight, const TVector& LayerColour) {
  if (!Parent || Text.Text.find_first_not_of(' ') == std::string::npos) return;
  float height = static_cast<float>(TextHeight);
  if (!(height > 0) || !std::isfinite(height)) height = static_cast<float>(ObjectDefaults.TextHeight) / LengthUnitFactor;
  const TColor colour = VectorToColor(Text.ColorIndex > 0 && Text.ColorIndex < 256 ? TableColor(Text.ColorIndex) : LayerColour);
  auto label = std::make_unique<TGLText>(Manager);
  label->AddLine(Text.Text, PlannerDefaults.TextFont, colour, height, 0);
  Point3D at = Anchor;
  if (Text.HorzAlign == 1 || Text.HorzAlign == 2 || Text.HorzAlign == 4) {
    const float width = MeasureText(Text.Text, PlannerDefaults.TextFont).Width * height;
    at.x -= Text.HorzAlign == 2 ? width : width / 2;
  }
  label->SetPosition(F(at));
  Parent->AddChild(std::move(label));
}

// Only the texts of a block whose geometry is in the pool already: every
// insert of it shows them.
class TLabelsOnly : public TDXFGLTarget {
 public:
  TLabelsOnly(TGLSceneManager* Manager, TGLBaseSceneObject* Parent, const TVector& Colour)
      : manager_(Manager), parent_(Parent), colour_(Colour) {}
  void AddSegment(const Point3D&, const Point3D&) override {}
  void AddTriangle(const Point3D&, const Point3D&, const Point3D&) override {}
  void AddInsert(Insert_&, double) override {}
  void AddText(const Text_& text, const Point3D& anchor, double height) override {
    AddLabel(manager_, parent_, text, anchor, height, colour_);
  }

 private:
  TGLSceneManager* manager_;
  TGLBaseSceneObject* parent_;
  TVector colour_;
};

class TPoolBlockTarget : public TDXFGLTarget {
 public:
  TPoolBlockTarget(TGLBlock& Block, TMyGLGraphic& Graphic, TGLBaseSceneObject* Parent, const TVector& LineColor)
      : block_(Block), graphic_(Graphic), parent_(Parent), lineColor_(LineColor) {
    ff_ = Block.AddNewChild<TGLFreeForm>();
    ff_->UseMeshMaterials = false;
    mo_ = ff_->AddMeshObject();
    mo_->Mode = TMeshObjectMode::momFaceGroups;
    fg_ = mo_->AddFaceGroup();
    lines_ = Block.AddNewChild<TGLLinesEx>();
    lines_->NodesAspect = TLineNodesAspect::lnaInvisible;
    lines_->LineWidth = 1;
    lines_->SplineMode = TLineSplineMode::lsmSegments;
    lines_->LineColor = LineColor;
    vertexIndex_ = TPointIndex<TVertexAt>(TVertexAt{mo_});
    nodeIndex_ = TPointIndex<TNodeAt>(TNodeAt{lines_});
  }

  // Room for what the entities will add, so that the lists are not grown
  // step by step (each step leaves the old list behind as free memory).
  void Reserve(const std::vector<std::unique_ptr<Entity_List>>& Lists) {
    std::size_t corners = 0, vertices = 0, ends = 0, nodes = 0;
    for (const auto& list : Lists)
      for (const auto& e : list->Entities) {
        if (dynamic_cast<const Line_*>(e.get())) {
          ends += 2, nodes += 2;
        } else if (auto* f = dynamic_cast<const Face3D_*>(e.get()); f && !dynamic_cast<const Solid_*>(f)) {
          const std::size_t n = f->Vertices.size();
          if (n != 3 && n != 4) continue;
          corners += n == 4 ? 12 : 6, vertices += n, ends += 2 * n, nodes += n;
        }
      }
    fg_->VertexIndices.reserve(corners);
    mo_->Vertices.reserve(vertices);
    vertexIndex_.Reserve(vertices);
    lines_->NodeIndices.reserve(ends);
    lines_->Nodes.reserve(nodes);
    nodeIndex_.Reserve(nodes);
  }

  void AddSegment(const Point3D& a, const Point3D& b) override { Node(F(a)), Node(F(b)); }
  void AddTriangle(const Point3D& a, const Point3D& b, const Point3D& c) override { Corner(F(a)), Corner(F(b)), Corner(F(c)); }
  void AddInsert(Insert_& insert, double scale) override;
  void AddText(const Text_& text, const Point3D& anchor, double height) override {
    AddLabel(graphic_.SceneManager(), parent_, text, anchor, height, lineColor_);
  }

  // Once the content is in, equal points are no longer looked for.
  void DropPointTables() {
    Flush();
    vertexIndex_ = TPointIndex<TVertexAt>(TVertexAt{mo_});
    nodeIndex_ = TPointIndex<TNodeAt>(TNodeAt{lines_});
  }

  // Steps after the content: empty parts go, the rest is centred.
  void Finish() {
    Flush();
    if (fg_->VertexIndices.empty()) mo_->FaceGroups.clear();
    if (!mo_->FaceGroups.empty()) {
      WeldFreeFormVertices(*ff_, 0.00001f);
      MergeFaceGroups(*mo_);
      FlatNormals();
      BoxMapTexCoords(*mo_);
    }
    if (!mo_->Vertices.empty()) {
      TAffineVector lo = mo_->Vertices.front(), hi = lo;
      for (const auto& v : mo_->Vertices)
        for (std::size_t k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      for (auto& v : mo_->Vertices) v = VectorSubtract(v, c);
      ff_->SetPosition(c);
    }
    if (lines_->Nodes.size() < 2) block_.Remove(lines_);
    CenterBlockLines(block_);
    if (mo_->Vertices.empty()) block_.Remove(ff_);
  }

 private:
  // Corners and nodes are looked up in batches; what is still pending goes
  // in before anything reads the lists.
  void Corner(const TAffineVector& v) {
    if (corners_.Add(v)) FlushCorners();
  }
  void Node(const TAffineVector& p) {
    if (nodes_.Add(p)) FlushNodes();
  }
  void Flush() { FlushCorners(), FlushNodes(); }
  void FlushCorners() {
    corners_.Drain(vertexIndex_, [&](const TAffineVector& v, std::uint64_t h) {
      int k = vertexIndex_.FindOrKeep(v, static_cast<int>(mo_->Vertices.size()), h);
      if (k < 0) {
        k = static_cast<int>(mo_->Vertices.size());
        mo_->Vertices.push_back(v);
      }
      // Normals and texture coordinates are made afresh once the mesh is
      // welded: only the corners are kept until then.
      fg_->VertexIndices.push_back(k);
    });
  }
  void FlushNodes() {
    nodes_.Drain(nodeIndex_, [&](const TAffineVector& p, std::uint64_t h) {
      int k = nodeIndex_.FindOrKeep(p, static_cast<int>(lines_->Nodes.size()), h);
      if (k < 0) {
        k = static_cast<int>(lines_->Nodes.size());
        lines_->AddNode(p);
      }
      lines_->NodeIndices.push_back(k);
    });
  }
  void FlatNormals() {
    mo_->Normals.clear();
    for (auto& fg : mo_->FaceGroups) {
      mo_->Normals.reserve(mo_->Normals.size() + fg->VertexIndices.size() / 3);
      fg->NormalIndices.resize(fg->VertexIndices.size());
      for (std::size_t t = 0; t + 2 < fg->VertexIndices.size(); t += 3) {
        const auto& a = mo_->Vertices[static_cast<std::size_t>(fg->VertexIndices[t])];
        const auto& b = mo_->Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 1])];
        const auto& c = mo_->Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 2])];
        mo_->Normals.push_back(VectorNormalize(VectorCrossProduct(VectorSubtract(b, a), VectorSubtract(c, a))));
        for (std::size_t k = 0; k < 3; ++k) fg->NormalIndices[t + k] = static_cast<int>(mo_->Normals.size()) - 1;
      }
    }
  }

  TGLBlock& block_;
  TMyGLGraphic& graphic_;
  TGLBaseSceneObject* parent_;
  TVector lineColor_;
  TGLFreeForm* ff_;
  TMeshObject* mo_;
  TFGVertexNormalTexIndexList* fg_;
  TGLLinesEx* lines_;
  struct TVertexAt {
    const TMeshObject* m;
    const TAffineVector& operator()(int i) const { return m->Vertices[static_cast<std::size_t>(i)]; }
  };
  struct TNodeAt {
    const TGLLinesEx* l;
    const TAffineVector& operator()(int i) const { return l->Nodes[static_cast<std::size_t>(i)].Point; }
  };
  TPointIndex<TVertexAt> vertexIndex_{TVertexAt{nullptr}};
  TPointIndex<TNodeAt> nodeIndex_{TNodeAt{nullptr}};
  TPointBatch<TAffineVector> corners_, nodes_;
};

// What a layer's build set free (its entities, its point tables) goes back
// to the system before the weld and the next layer; left in the heap it
// would add up with the geometry to the import's peak.
void ReturnFreeMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

TVector LineColorOf(int colorIndex) { return colorIndex < 0 ? TVector{0, 0, 0, 1} : TableColor(colorIndex); }

void ShowBlock(TMyGLGraphic& Graphic, TGLBlock& Block, int ColorIndex) {
  TGLMaterialProxyObject* proxy = Graphic.AddProxy3D();
  proxy->SetMasterObject(&Block);
  for (auto* f : {&proxy->Material.FrontProperties, &proxy->Material.BackProperties}) {
    f->Specular = {1, 1, 1, 1};
    f->Shininess = 40;
  }
  if (ColorIndex > 0) proxy->Material.FrontProperties.Diffuse = TableColor(ColorIndex, 0.8f);
}

void TPoolBlockTarget::AddInsert(Insert_& insert, double scale) {
  Block_* source = insert.BlockName.empty() ? nullptr : insert.FindBlock();
  TGLSceneManager* manager = graphic_.SceneManager();
  TGLqvoScene* scene = manager ? manager->Sceneqvo : nullptr;
  if (!source || !scene) return;
  TGLObjectContainer* group = scene->AddGroup(parent_);
  // T - Rz(B * S): the block's base point lands on the insertion point.
  const Point3D t = insert.OCS ? Point3D{insert.OCS->m[3][0], insert.OCS->m[3][1], insert.OCS->m[3][2]} : insert.Position;
  const Point3D b{source->BasePoint.x * insert.Scale.x, source->BasePoint.y * insert.Scale.y, source->BasePoint.z * insert.Scale.z};
  const double c = std::cos(insert.Rotation), s = std::sin(insert.Rotation);
  group->SetPosition({static_cast<float>(scale * (t.x - (c * b.x - s * b.y))), static_cast<float>(scale * (t.y - (s * b.x + c * b.y))),
                      static_cast<float>(scale * (t.z - b.z))});
  group->SetScale(F(insert.Scale));
  group->ResetRotations();
  // The placed objects have z up, as the drawing has: its counter-clockwise
  // rotation is a turn about z, which is the group's roll, not its turn.
  group->SetRollAngle(static_cast<float>(insert.Rotation * 180 / 3.14159265358979323846));

  auto* pool = dynamic_cast<TGLBlockPool*>(block_.Parent());
  if (pool) {
    TGLBlock* shared = pool->FindBlock(insert.BlockName, DXFImportVersion);
    if (!shared) {
      shared = pool->AddBlock(insert.BlockName, DXFImportVersion);
      TPoolBlockTarget inner(*shared, graphic_, group, LineColorOf(insert.ColorIndex));
      source->AddToGL(inner, scale);
      inner.Finish();
    } else {
      TLabelsOnly labels(manager, group, LineColorOf(insert.ColorIndex));
      source->AddToGL(labels, scale);
    }
    if (shared->Count() > 0) {
      TMyGLGraphic* g = scene->AddGraphic(group);
      ShowBlock(*g, *shared, insert.ColorIndex);
    }
  }
  if (group->Count() == 0) group->Parent()->Remove(group);
}

}  // namespace

double ProposedDXFScale(const DXF_Object& Drawing) {
  const double size = std::max({Drawing.ExtMax.x - Drawing.ExtMin.x, Drawing.ExtMax.y - Drawing.ExtMin.y, Drawing.ExtMax.z - Drawing.ExtMin.z});
  return size > 50 ? 0.001 : 1;
}

void DXFToBlockPool(DXF_Object& Drawing, TGLBlockPool& Pool, TMyGLGraphic& Graphic, double Scale, bool UseUp) {
  DXFImportVersion = NewGuidText();
  for (std::size_t q = 0; q < Drawing.Layers.size(); ++q) {
    DXF_Layer& layer = *Drawing.Layers[q];
    TGLBlock* block = Pool.AddBlock("DxfBlock_" + std::to_string(q), DXFImportVersion);
    TPoolBlockTarget target(*block, Graphic, Graphic.Parent(), LineColorOf(layer.ColorIndex));
    target.Reserve(layer.Lists);
    for (auto& list : layer.Lists)
      for (auto& e : list->Entities)
        if (!dynamic_cast<Block_*>(e.get())) e->AddToGL(target, Scale);
    // What is built no longer needs its entities; blocks stay for the
    // inserts of later layers.
    if (UseUp)
      for (auto& list : layer.Lists) {
        auto& v = list->Entities;
        v.erase(std::remove_if(v.begin(), v.end(), [](const auto& e) { return !dynamic_cast<Block_*>(e.get()); }), v.end());
        v.shrink_to_fit();
      }
    target.DropPointTables();
    ReturnFreeMemory();
    target.Finish();
    if (block->Count() == 0) {
      Pool.Remove(block);
      continue;
    }
    ShowBlock(Graphic, *block, layer.ColorIndex);
  }
}

TDXFImportUndo::TDXFImportUndo(TGLqvoScene& Scene, TGLBlockPool& Pool, TGLObjectContainer& Group, std::string Version)
    : scene_(Scene), pool_(Pool), group_(&Group), version_(std::move(Version)) {}

void TDXFImportUndo::Undo(std::uint8_t, int, TUndoData*) {
  // The group is looked for, not trusted: it may have been deleted or
  // grouped with others since.
  const std::function<bool(TGLBaseSceneObject&)> take = [&](TGLBaseSceneObject& o) {
    for (int i = 0; i < o.Count(); ++i) {
      if (o.Children(i) == group_) {
        o.Remove(group_);
        return true;
      }
      if (take(*o.Children(i))) return true;
    }
    return false;
  };
  if (group_) take(scene_);
  group_ = nullptr;
  for (int i = pool_.Count() - 1; i >= 0; --i)
    if (TGLBlock* b = pool_.Blocks(i); b && b->Version == version_ && b->IsUsed < 1) pool_.Remove(b);
}

}  // namespace kelmoria
