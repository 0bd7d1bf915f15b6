#include "BlockFileConvert.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cctype>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <unordered_map>

#include "BlockFileCXF.h"
#include "GLBlockBuilders.h"
#include "MeshUtils.h"
#include "MyGLLinesEx.h"
#include "PlannerFormatsSlots.h"
#include "PointIndex.h"
#include "Translation.h"
#include "qvoException.h"
#include "UsableCores.h"

namespace kelmoria {

namespace {

void Message(const std::string& text) {
  if (const auto& f = PlannerFormatsSlots().DXFMessage) f(text);
}

TAffineVector V(const TVector3f& p) { return {p.x, p.y, p.z}; }

// Exact sharing of equal points while a block is filled; the linear
// searches of the general adders would make large blocks quadratic.
struct TListAt {
  const std::vector<TAffineVector>* list;
  const TAffineVector& operator()(int i) const { return (*list)[static_cast<std::size_t>(i)]; }
};
struct TNodeAt {
  TGLLinesEx* const* lines;
  const TAffineVector& operator()(int i) const { return (*lines)->Nodes[static_cast<std::size_t>(i)].Point; }
};

struct TBlockBuilder {
  TBlockBuilder(TGLBlock& B, TMeshObject& M, TFGVertexNormalTexIndexList& G, bool F) : Block(B), Mesh(M), Group(G), Flatten(F) {}
  TGLBlock& Block;
  TMeshObject& Mesh;
  TFGVertexNormalTexIndexList& Group;
  bool Flatten;
  TGLLinesEx* Segments = nullptr;
  TPointIndex<TListAt> vertexIndex{TListAt{&Mesh.Vertices}};
  TPointIndex<TNodeAt> nodeIndex{TNodeAt{&Segments}};

  TAffineVector P(const TVector3f& p) const { return {p.x, p.y, Flatten ? 0.0f : p.z}; }

  void Corner(const TAffineVector& v) {
    int k = vertexIndex.FindOrKeep(v, static_cast<int>(Mesh.Vertices.size()));
    if (k < 0) {
      k = static_cast<int>(Mesh.Vertices.size());
      Mesh.Vertices.push_back(v);
    }
    // Normals and texture coordinates are made afresh for every corner
    // once the block is welded: only the corner is kept until then.
    Group.VertexIndices.push_back(k);
  }
  void Triangle(const TAffineVector& a, const TAffineVector& b, const TAffineVector& c, bool bothSides = true) {
    Corner(a), Corner(b), Corner(c);
    if (bothSides) Corner(c), Corner(b), Corner(a);
  }
  int Node(const TAffineVector& p) {
    int k = nodeIndex.FindOrKeep(p, static_cast<int>(Segments->Nodes.size()));
    if (k < 0) {
      k = static_cast<int>(Segments->Nodes.size());
      Segments->AddNode(p);
    }
    Segments->NodeIndices.push_back(k);
    return k;
  }
  void Segment(const TAffineVector& a, const TAffineVector& b) {
    if (!Segments) {
      Segments = Block.AddNewChild<TGLLinesEx>();
      Segments->NodesAspect = TLineNodesAspect::lnaInvisible;
      Segments->LineWidth = 1;
      Segments->SplineMode = TLineSplineMode::lsmSegments;
      Segments->LineColor = {0, 0, 0, 1};
    }
    Node(a), Node(b);
  }

  void Face(const TDXF3DFace& f) {
    const TVector3f* c = f.Corners;
    const auto eq = [](const TVector3f& a, const TVector3f& b) { return VectorsEqual(a, b); };
    const TAffineVector p1 = P(c[0]), p2 = P(c[1]), p3 = P(c[2]), p4 = P(c[3]);
    if (eq(c[0], c[1])) return Triangle(p2, p3, p4);
    if (eq(c[1], c[2])) return Triangle(p1, p3, p4);
    if (eq(c[2], c[3])) return Triangle(p1, p2, p4);
    if (eq(c[0], c[3])) return Triangle(p1, p2, p3);
    int e = f.EdgeFlags;
    if (e == 30) {
      Segment(p1, p2), Segment(p2, p3), Segment(p3, p4), Segment(p4, p1);
      e = 0;
    }
    if (e >= 16) e -= 16; else Segment(p2, p3);
    if (e >= 8) e -= 8; else Segment(p1, p4);
    if (e >= 4) e -= 4; else Segment(p3, p4);
    if (e < 2) Segment(p1, p2);
    Triangle(p1, p2, p3);
    Triangle(p1, p3, p4);
  }

  void PolyFace(const TDXFPolyFace& f) {
    // Equal points merged; every vertex number names its merged point.
    std::vector<TAffineVector> points;
    std::vector<int> merged;
    auto seen = MakePointIndex(TListAt{&points});
    for (const auto& v : f.Vertices) {
      int k = seen.FindOrKeep(P(v), static_cast<int>(points.size()));
      if (k < 0) {
        k = static_cast<int>(points.size());
        points.push_back(P(v));
      }
      merged.push_back(k);
    }
    const auto& ix = f.Indices;
    const auto at = [&](std::size_t u) -> int {
      const std::size_t i = ix[u];
      if (i >= merged.size())
        throw Tqvo_exception(_("Ein Flächenverband verweist auf einen Punkt, den er nicht hat."));
      return merged[i];
    };
    for (std::size_t u = 0; ix.size() > 1 && u < ix.size() - 1;) {
      const std::size_t k = ix[u];
      if (u + k + 2 >= ix.size()) break;  // a cut entry has no edge flags
      int e = ix[u + k + 2];
      const auto seg = [&](int a, int b) { Segment(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)]); };
      const auto tri = [&](int a, int b, int c) {
        if (a == b || b == c || a == c) return;
        Triangle(points[static_cast<std::size_t>(a)], points[static_cast<std::size_t>(b)], points[static_cast<std::size_t>(c)]);
      };
      if (k == 2) {
        seg(at(u + 1), at(u + 2));
      } else if (k == 3) {
        const int i1 = at(u + 1), i2 = at(u + 2), i3 = at(u + 3);
        if (e == 30) seg(i1, i2), seg(i2, i3), seg(i1, i3);
        if (e >= 8) e -= 8; else seg(i1, i3);
        if (e >= 4) e -= 4; else seg(i2, i3);
        if (e < 2) seg(i1, i2);
        tri(i1, i2, i3);
      } else if (k == 4) {
        const int i1 = at(u + 1), i2 = at(u + 2), i3 = at(u + 3), i4 = at(u + 4);
        if (e == 30) seg(i1, i2), seg(i2, i3), seg(i3, i4), seg(i4, i1);
        if (e >= 16) e -= 16; else seg(i4, i1);
        if (e >= 8) e -= 8; else seg(i3, i4);
        if (e >= 4) e -= 4; else seg(i2, i3);
        if (e < 2) seg(i1, i2);
        tri(i1, i2, i3);
        tri(i1, i3, i4);
      }
      u += k + 3;
    }
  }

  void FilledOutline(const TDXFPolyLinie& pl) {
    auto* lines = Block.AddNewChild<TGLLinesEx>();
    lines->NodesAspect = TLineNodesAspect::lnaInvisible;
    lines->LineWidth = 1;
    lines->SplineMode = TLineSplineMode::lsmLines;
    lines->LineColor = {0, 0, 0, 1};
    std::vector<TAffineVector> outline;
    auto have = MakePointIndex(TListAt{&outline});
    for (const auto& v : pl.Vertices)
      if (have.FindOrKeep(P(v->Position), static_cast<int>(outline.size())) < 0) {
        lines->AddNode(P(v->Position));
        outline.push_back(P(v->Position));
      }
    if (!pl.Vertices.empty() && P(pl.Vertices.front()->Position) != P(pl.Vertices.back()->Position)) {
      lines->AddNode(P(pl.Vertices.front()->Position));
      outline.push_back(P(pl.Vertices.front()->Position));
    }
    if (outline.size() >= 3) {
      // Seen from both sides.
      PolygonCapFill(Mesh, outline, {0, 0, 1});
      PolygonCapFill(Mesh, outline, {0, 0, -1});
    }
    if (lines->Nodes.size() < 2) Block.Remove(lines);
  }
};

// Flat normals, one per corner, from the triangle it belongs to. When every
// group is a triangle list, all corners get new normals and the old ones go.
void FaceNormals(TMeshObject& Mesh) {
  if (std::all_of(Mesh.FaceGroups.begin(), Mesh.FaceGroups.end(),
                  [](const auto& fg) { return fg->Mode == TFaceGroupMeshMode::fgmmTriangles; }))
    Mesh.Normals.clear();
  for (auto& fg : Mesh.FaceGroups) {
    if (fg->Mode != TFaceGroupMeshMode::fgmmTriangles) continue;
    fg->NormalIndices.resize(fg->VertexIndices.size());
    for (std::size_t t = 0; t + 2 < fg->VertexIndices.size(); t += 3) {
      const auto& a = Mesh.Vertices[static_cast<std::size_t>(fg->VertexIndices[t])];
      const auto& b = Mesh.Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 1])];
      const auto& c = Mesh.Vertices[static_cast<std::size_t>(fg->VertexIndices[t + 2])];
      const TAffineVector n = VectorNormalize(VectorCrossProduct(VectorSubtract(b, a), VectorSubtract(c, a)));
      Mesh.Normals.push_back(n);
      for (std::size_t k = 0; k < 3; ++k) fg->NormalIndices[t + k] = static_cast<int>(Mesh.Normals.size()) - 1;
    }
  }
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "GLBlock_" and the smallest free number among the pool's children. The
// names in use are gathered once per pool and kept up to date, so that a
// file of many blocks does not rescan the pool for every block.
}  // namespace

struct TDXF::TSceneNames {
  const TGLBlockPool* pool = nullptr;
  int count = -1;  // the pool's child count the set belongs to
  std::set<std::string> taken;
  int next = 0;
  std::string Take(const TGLBlockPool& Pool) {
    if (pool != &Pool || count != Pool.Count()) {
      pool = &Pool;
      taken.clear();
      next = 0;
      for (int i = 0; i < Pool.Count(); ++i) taken.insert(Lower(Pool.Children(i)->Name));
    }
    while (taken.count("glblock_" + std::to_string(next))) ++next;
    taken.insert("glblock_" + std::to_string(next));
    count = Pool.Count() + 1;  // the caller adds the child next
    return "GLBlock_" + std::to_string(next);
  }
};

namespace {

}  // namespace

TDXF::TDXF() : Sections(std::make_unique<TDXFSections>()), names_(std::make_unique<TSceneNames>()) {}
TDXF::~TDXF() = default;

bool TDXF::LoadFromStream(TMemoryStream& Stream) {
  Sections = std::make_unique<TDXFSections>();
  return ReadSections(Stream);
}

bool TDXF::ReadSections(TMemoryStream& Stream) {
  bool ok = false;
  try {
    const TDXFLines lines = SplitDXFLines(Stream.DataString());
    ok = Sections->ReadFromLines(lines, 0);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) Message(_("DXF-Konvertierungsfehler in Sektionen!"));
  return ok;
}

namespace {

// The lists grew step by step while the block was built: held at their
// size, a block costs a fifth less for as long as it stays in the pool.
template <class V>
void Compact(V& v) {
  if (v.capacity() - v.size() > v.size() / 16) V(v.begin(), v.end()).swap(v);
}
void CompactBlock(TGLBlock& Block) {
  for (int i = 0; i < Block.Count(); ++i)
    if (auto* ff = dynamic_cast<TGLFreeForm*>(Block.Children(i))) {
      for (auto& mo : ff->MeshObjects) {
        Compact(mo->Vertices), Compact(mo->Normals), Compact(mo->TexCoords);
        for (auto& fg : mo->FaceGroups) Compact(fg->VertexIndices), Compact(fg->NormalIndices), Compact(fg->TexCoordIndices);
      }
    } else if (auto* l = dynamic_cast<TGLLinesEx*>(Block.Children(i))) {
      Compact(l->Nodes), Compact(l->NodeIndices);
    }
}

// A block's own geometry: the mesh, its line sets and snap points; its
// inserts are the caller's. Touches nothing but Block, so blocks can be
// built side by side before they go into the pool.
void BuildBlockGeometry(TGLBlock& Block, const TDXFElementBlock& Entities, bool Flatten) {
  auto* ff = Block.AddNewChild<TGLFreeForm>();
  ff->UseMeshMaterials = false;
  TMeshObject* mo = ff->AddMeshObject();
  mo->Mode = TMeshObjectMode::momFaceGroups;
  TFGVertexNormalTexIndexList* fg = mo->AddFaceGroup();
  TBlockBuilder b(Block, *mo, *fg, Flatten);

  const auto finish = [&] {
    if (mo->FaceGroups.front()->VertexIndices.empty()) mo->FaceGroups.erase(mo->FaceGroups.begin());
    for (auto& g : mo->FaceGroups) ConvertFaceGroupToTriangles(*g);
    MergeFaceGroups(*mo);
    if (!mo->FaceGroups.empty()) WeldMeshVertices(*mo, 0);
    FaceNormals(*mo);
    BoxMapTexCoords(*mo);
    if (!mo->Vertices.empty()) {
      TAffineVector lo = mo->Vertices.front(), hi = lo;
      for (const auto& v : mo->Vertices)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
      const TAffineVector c{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
      for (auto& v : mo->Vertices) v = VectorSubtract(v, c);
      ff->SetPosition(c);
    }
    if (b.Segments && b.Segments->Nodes.size() < 2) Block.Remove(b.Segments);
    CenterBlockLines(Block);
    if (mo->Vertices.empty()) Block.Remove(ff);
  };

  try {
    for (const auto& e : Entities.Entities) {
      const TDXFObject* o = e.get();
      if (const auto* p = dynamic_cast<const TDXFPoint*>(o)) {
        const TAffineVector v = V(p->Position);
        if (std::find(Block.SnapPoints.begin(), Block.SnapPoints.end(), v) == Block.SnapPoints.end())
          Block.SnapPoints.push_back(v);
      } else if (const auto* l = dynamic_cast<const TDXFLine*>(o)) {
        if (l->Thickness == 0) b.Segment(b.P(l->Start), b.P(l->End));
      } else if (const auto* l3 = dynamic_cast<const TDXF3DLine*>(o)) {
        b.Segment(b.P(l3->Start), b.P(l3->End));
      } else if (const auto* f = dynamic_cast<const TDXF3DFace*>(o)) {
        b.Face(*f);
      } else if (const auto* pf = dynamic_cast<const TDXFPolyFace*>(o)) {
        b.PolyFace(*pf);
      } else if (const auto* pl = dynamic_cast<const TDXFPolyLinie*>(o)) {
        if ((pl->Flags & (16 | 64)) == 0 && pl->FillMode != 0) b.FilledOutline(*pl);
      }
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

bool FlatBlock(const std::string& Name) { return Name.find("2D72") != std::string::npos; }

}  // namespace

TGLBlock* TDXF::AttachBlock(TGLBlockPool& Pool, std::unique_ptr<TGLBlock> Block, const TDXFElementBlock& Entities,
                            const TVector3f& BasePoint, const std::string& Name, const std::string& Version) {
  const std::string sceneName = names_->Take(Pool);
  auto* block = static_cast<TGLBlock*>(Pool.AddChild(std::move(Block)));
  block->Name = sceneName;
  block->Nameqvo = Name;
  block->Version = Version;
  block->Cached = Pool.CacheNewBlocks;
  for (const auto& e : Entities.Entities)
    if (const auto* ins = dynamic_cast<const TDXFInsert*>(e.get())) {
      const int k = Pool.Count();
      block->RefBlocks.push_back("Insert_" + std::to_string(k));
      block->IsInsert = true;
      const std::string holderName = names_->Take(Pool);
      auto* holder = Pool.AddNewChild<TGLBlock>();
      holder->Name = holderName;
      holder->Nameqvo = "Insert_" + std::to_string(k);
      holder->Version = "1";
      holder->IsInsert = true;
      holder->RefBlocks = {ins->BlockName};
      holder->SetPosition({BasePoint.x / 1000 + ins->InsertPoint.x, BasePoint.y / 1000 + ins->InsertPoint.y,
                           BasePoint.z / 1000 + ins->InsertPoint.z});
      holder->SetScale({ins->ScaleX, ins->ScaleY, ins->ScaleZ});
      holder->SetTurnAngle(-ins->Rotation);
    }
  return block;
}

TGLBlock* TDXF::ConvertBlock(TGLBlockPool& Pool, const TDXFElementBlock& Entities, const TVector3f& BasePoint,
                             const std::string& Name, const std::string& Version) {
  TGLBlock* block = AttachBlock(Pool, std::make_unique<TGLBlock>(), Entities, BasePoint, Name, Version);
  BuildBlockGeometry(*block, Entities, FlatBlock(Name));
  return block;
}

bool TDXF::ConvertBlocksToPool(TGLBlockPool* Pool, const std::string& Dimension, std::vector<std::string>* Skip) {
  if (!Sections || !Sections->Blocks || !Pool) return false;
  *names_ = TSceneNames();
  const auto& blocks = Sections->Blocks->Blocks;
  // The geometry of the blocks is built side by side, each block on its
  // own; they go into the pool one by one in file order, with their names
  // and insert holders, as if built there. Skip only grows when the run
  // ends, so what is built is known before.
  struct TBuilt {
    bool wanted = false;
    bool done = false;
    std::unique_ptr<TGLBlock> block;
    std::exception_ptr error;
  };
  std::vector<TBuilt> built(blocks.size());
  for (std::size_t k = 0; k < blocks.size(); ++k)
    built[k].wanted = !Skip || std::find(Skip->begin(), Skip->end(), blocks[k]->Name) == Skip->end();
  std::mutex m;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  // How far the helpers may build ahead of the blocks taken into the pool:
  // what they hold stays in their own heaps until it is taken.
  std::size_t attached = 0;
  constexpr std::size_t kAhead = 32;
  // Takes the next block still to build; false when there is none.
  const auto buildOne = [&](bool helper) {
    std::size_t k;
    do k = next++;
    while (k < blocks.size() && !built[k].wanted);
    if (k >= blocks.size() || stop) return false;
    if (helper) {
      std::unique_lock<std::mutex> lock(m);
      ready.wait(lock, [&] { return stop || k < attached + kAhead; });
      if (stop) return false;
    }
    std::unique_ptr<TGLBlock> block;
    std::exception_ptr error;
    try {
      block = std::make_unique<TGLBlock>();
      BuildBlockGeometry(*block, blocks[k]->Entities, FlatBlock(blocks[k]->Name));
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(m);
      built[k].block = std::move(block);
      built[k].error = error;
      built[k].done = true;
    }
    ready.notify_all();
    return true;
  };
  // Whatever ends the run, the helpers stop and are waited for first.
  std::vector<std::thread> helpers;
  struct TJoin {
    std::vector<std::thread>& helpers;
    std::atomic<bool>& stop;
    std::mutex& m;
    std::condition_variable& ready;
    ~TJoin() {
      {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
      }
      ready.notify_all();
      for (auto& t : helpers) t.join();
    }
  } join{helpers, stop, m, ready};
  const auto wanted = static_cast<std::size_t>(std::count_if(built.begin(), built.end(), [](const TBuilt& b) { return b.wanted; }));
  const std::size_t workers = std::min<std::size_t>({UsableCores(), std::size_t(8), wanted});
  for (std::size_t w = 1; w < workers; ++w)
    helpers.emplace_back([&] {
      while (buildOne(true)) {
      }
    });

  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // Everything before k is settled: the window moves on before this
    // thread waits for block k, or the helper building it could be the one
    // waiting for the window.
    {
      std::lock_guard<std::mutex> lock(m);
      attached = k;
    }
    ready.notify_all();
    const auto& blk = blocks[k];
    const std::string dim = !Dimension.empty() ? Dimension : blk->Name.substr(0, 2);
    if (dim != "2D" && dim != "3D") Message(_("Falsche Dimension"));
    if (!built[k].wanted) continue;
    // While its block is not built yet, this thread builds others.
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m);
        if (built[k].done) break;
        if (next >= blocks.size()) {
          ready.wait(lock, [&] { return built[k].done; });
          break;
        }
      }
      buildOne(false);
    }
    const int before = Pool->Count();
    try {
      if (built[k].error) std::rethrow_exception(built[k].error);
      CompactBlock(*built[k].block);
      AttachBlock(*Pool, std::move(built[k].block), blk->Entities, blk->BasePoint, blk->Name, blk->Version);
      if (UseUpEntities) std::vector<std::unique_ptr<TDXFObject>>().swap(blk->Entities.Entities);
    } catch (const std::exception& e) {
      // Neither the half-built block nor its insert holders stay behind.
      while (Pool->Count() > before) Pool->Remove(Pool->Children(Pool->Count() - 1));
      spdlog::warn("Block {} nicht umgewandelt: {}", blk->Name, e.what());
      if (Skip) Skip->push_back(blk->Name);
      return false;
    }
  }
  return true;
}

std::optional<bool> TDXF::ConvertCXFBodies(std::string_view Data, TGLBlockPool& Pool, const std::string& Dimension) {
  std::vector<TCXFBody> bodies;
  try {
    bodies = ReadCXFIndex(Data);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  // The expanded text is one BLOCKS section of the bodies back to back. A
  // body that starts a BLOCK, ends on its ENDBLK with an even number of
  // lines and is read without a message and without a look past its lines
  // gives the block the whole text gives at that place.
  struct TBody {
    std::unique_ptr<TDXFBlock> model;
    std::unique_ptr<TGLBlock> block;
    std::exception_ptr error;  // of the conversion
  };
  std::vector<TBody> built(bodies.size());
  std::atomic<std::size_t> next{0}, unpacked{0};
  std::atomic<bool> alone{true};
  const auto work = [&] {
    for (std::size_t k; alone && (k = next++) < bodies.size();) {
      auto& b = built[k];
      try {
        const std::string text = UnpackCXFBody(Data, bodies[k], unpacked, CXFExpandLimit);
        const TDXFLines lines = TDXFLines::OpenEnded(text);
        const std::size_t n = lines.Own();
        if (n < 4 || n % 2 || DXFStrToIntDef(DXFWordView(lines[0], 1)) != 0 || DXFWordView(lines[1], 1) != "BLOCK") {
          alone = false;
          return;
        }
        const TDXFHeldMessages held;
        b.model = std::make_unique<TDXFBlock>();
        std::size_t p = 2;
        if (!b.model->ReadFromLines(lines, p) || p != n - 2 || held.Count() > 0) {
          alone = false;
          return;
        }
      } catch (...) {
        alone = false;
        return;
      }
      try {
        b.block = std::make_unique<TGLBlock>();
        BuildBlockGeometry(*b.block, b.model->Entities, FlatBlock(b.model->Name));
        // Held at its size where it was built: copied elsewhere, the pieces
        // left behind would stay with the process.
        CompactBlock(*b.block);
      } catch (...) {
        b.error = std::current_exception();
      }
      // Only the inserts are needed from here on, for their holders.
      auto& e = b.model->Entities.Entities;
      e.erase(std::remove_if(e.begin(), e.end(), [](const auto& o) { return !dynamic_cast<const TDXFInsert*>(o.get()); }), e.end());
      e.shrink_to_fit();
    }
  };
  {
    std::vector<std::thread> helpers;
    const std::size_t workers = std::min<std::size_t>({UsableCores(), std::size_t(8), std::max<std::size_t>(1, bodies.size())});
    for (std::size_t w = 1; w < workers; ++w) helpers.emplace_back(work);
    work();
    for (auto& t : helpers) t.join();
  }
  if (!alone) return std::nullopt;

  *names_ = TSceneNames();
  for (auto& b : built) {
    const TDXFBlock& blk = *b.model;
    const std::string dim = !Dimension.empty() ? Dimension : blk.Name.substr(0, 2);
    if (dim != "2D" && dim != "3D") Message(_("Falsche Dimension"));
    const int before = Pool.Count();
    try {
      if (b.error) std::rethrow_exception(b.error);
      AttachBlock(Pool, std::move(b.block), blk.Entities, blk.BasePoint, blk.Name, blk.Version);
    } catch (const std::exception& e) {
      while (Pool.Count() > before) Pool.Remove(Pool.Children(Pool.Count() - 1));
      spdlog::warn("Block {} nicht umgewandelt: {}", blk.Name, e.what());
      return false;
    }
    b.model.reset();
  }
  return true;
}

TCXFLoad LoadCXFBlocks(std::istream& Stream, TGLBlockPool& Pool, const std::string& Dimension) {
  // The text of a string stream is read where it lies: a copy would be a
  // quarter of the expanded text on top of the peak.
  std::string raw;
  std::string_view bytes;
  const std::istream::pos_type from = Stream.tellg();
  auto* held = dynamic_cast<std::stringbuf*>(Stream.rdbuf());
  const bool viewed = held && from != std::istream::pos_type(-1);
  if (viewed) {
    bytes = held->view();
    bytes.remove_prefix(std::min(bytes.size(), static_cast<std::size_t>(from)));
    Stream.seekg(0, std::ios::end);
  } else {
    // Read at its size where the stream tells it, not grown step by step.
    bool sized = false;
    if (from != std::istream::pos_type(-1) && Stream.seekg(0, std::ios::end)) {
      const std::istream::pos_type to = Stream.tellg();
      Stream.seekg(from);
      if (to != std::istream::pos_type(-1) && to >= from && Stream) {
        raw.resize(static_cast<std::size_t>(to - from));
        Stream.read(raw.data(), static_cast<std::streamsize>(raw.size()));
        raw.resize(static_cast<std::size_t>(Stream.gcount()));
        sized = true;
      }
    }
    if (!sized) {
      Stream.clear();
      if (from != std::istream::pos_type(-1)) Stream.seekg(from);
      raw.assign(std::istreambuf_iterator<char>(Stream), {});
    }
    bytes = raw;
  }
  {
    TDXF dxf;
    if (const auto converted = dxf.ConvertCXFBodies(bytes, Pool, Dimension))
      return *converted ? TCXFLoad::Loaded : TCXFLoad::PoolFailed;
  }
  if (viewed) raw = bytes;
  TMemoryStream data(std::move(raw));
  std::string reason;
  if (!ExpandCXFBlocks(&data, &reason)) {
    spdlog::warn("Blockdaten unlesbar: {} (Diagnose in {})", reason, BlockDataLogFolder());
    if (const auto& f = PlannerFormatsSlots().DXFWarning)
      f(_("Die Blockdaten können nicht gelesen werden: ") + reason, _("Blockdaten"));
    return TCXFLoad::Unreadable;
  }
  TDXF dxf;
  dxf.UseUpEntities = true;
  if (!dxf.LoadFromStream(data)) return TCXFLoad::Unreadable;
  // The model holds what it needs: the text goes before the geometry is built.
  std::string().swap(data.DataString());
  return dxf.ConvertBlocksToPool(&Pool, Dimension, nullptr) ? TCXFLoad::Loaded : TCXFLoad::PoolFailed;
}

}  // namespace kelmoria
