/*
 * Draws free-form meshes from vertex arrays and adds coloured axes to chosen graphics.
 * RegisterMeshDrawing hooks both drawers into the renderer; after that, each face group drawn asks
 * one process-wide cache for its batch, which is rebuilt when the fingerprint of its data changes.
 * A group that can be batched goes out from driver buffers, uploaded at its first draw, or from
 * memory where those buffers cannot be used; a group that cannot is sent corner by corner. Buffers
 * belong to an OpenGL context, so they are released or forgotten separately from the batch they
 * were made from. The cache and the set of graphics with axes are shared state without a lock.
 */
#include "KubrixMeshDrawing.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <list>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include <unordered_set>

#include "GLObjectContainer.h"
#include "GLObjects.h"
#include "GLRenderer.h"
#include "MyGLGraphic.h"

namespace kelmoria::kubrix {

using namespace gl;

namespace {

// Plain triangles leave the switch and share the last return, so a mode value not listed here is
// drawn as triangles too.
GLenum ModeOf(TFaceGroupMeshMode m) {
  switch (m) {
    case TFaceGroupMeshMode::fgmmTriangleStrip: return GL_TRIANGLE_STRIP;
    case TFaceGroupMeshMode::fgmmTriangleFan: return GL_TRIANGLE_FAN;
    case TFaceGroupMeshMode::fgmmQuads: return GL_QUADS;
    case TFaceGroupMeshMode::fgmmTriangles: break;
  }
  return GL_TRIANGLES;
}

// A content hash of everything a batch is built from: a mesh edited in
// place, or a new one at a freed one's address, never draws a stale batch.
// It runs every frame over the whole mesh, so four independent lanes keep
// the multiplications from waiting on each other.
class THash {
 public:
  // Full 32-byte blocks feed the four lanes, whole 8-byte words that remain go to lane 0, and the
  // last 0 to 7 bytes go to lane 1. With 44 bytes that is one block, one word and a tail of 4
  // bytes.
  void Add(const void* Data, std::size_t Bytes) {
    const auto* p = static_cast<const unsigned char*>(Data);
    std::size_t i = 0;
    for (; i + 32 <= Bytes; i += 32) {
      std::uint64_t w[4];
      std::memcpy(w, p + i, 32);
      for (int k = 0; k < 4; ++k) h_[k] = Mix(h_[k], w[k]);
    }
    for (; i + 8 <= Bytes; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      h_[0] = Mix(h_[0], w);
    }
    std::uint64_t tail = 0;
    if (Bytes > i) std::memcpy(&tail, p + i, Bytes - i);
    // The tail is mixed in even when it is empty, so an empty list still changes the state. At
    // most seven bytes are filled, which on a little-endian machine leaves the top byte free for
    // the low eight bits of the length.
    h_[1] = Mix(h_[1], tail ^ (static_cast<std::uint64_t>(Bytes) << 56));
  }
  // Hashes the elements' raw bytes, so T has to hold its whole value in them: no pointers to
  // further data and no padding.
  template <class T>
  void Add(const std::vector<T>& v) {
    Add(v.data(), v.size() * sizeof(T));
  }
  // Folds the lanes in a fixed order without changing them.
  std::uint64_t Value() const {
    std::uint64_t v = 0;
    for (std::uint64_t h : h_) v = Mix(v, h);
    return v;
  }

 private:
  static std::uint64_t Mix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  std::uint64_t h_[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full};
};

// The mode counts as well, because BuildMeshBatch turns normals for plain triangles only. The
// mesh's arrays are hashed whole, so editing one vertex renews the batches of all groups of that
// mesh, even those that do not use it.
std::uint64_t Fingerprint(const TMeshObject& Mesh, const TFGVertexNormalTexIndexList& Group) {
  THash h;
  const int mode = static_cast<int>(Group.Mode);
  h.Add(&mode, sizeof mode);
  h.Add(Group.VertexIndices);
  h.Add(Group.NormalIndices);
  h.Add(Group.TexCoordIndices);
  h.Add(Mesh.Vertices);
  h.Add(Mesh.Normals);
  h.Add(Mesh.TexCoords);
  return h.Value();
}

// A batch's arrays held by the OpenGL driver, so that a frame sends no
// vertex data: only the attributes the batch has, indices as short as its
// corner count allows. They belong to the context (and its sharing group)
// they were made in.
struct TBuffers {
  // The context that was current at the upload. Vertices equal to 0 means that nothing is
  // uploaded.
  QOpenGLContext* Context = nullptr;
  GLuint Vertices = 0, Indices = 0;
  // Stride is in bytes; Count is the number of indices, not of corners.
  GLsizei Stride = 0, Count = 0;
  GLenum IndexType = GL_UNSIGNED_INT;
  std::size_t NormalOffset = 0, TexCoordOffset = 0;
};

// areSharing reads the stored context, so that pointer must not outlive its context;
// TBatchCache::Forget clears it when the context announces its end.
bool Usable(const TBuffers& b, QOpenGLContext* Current) {
  return b.Vertices != 0 && Current &&
         (b.Context == Current || QOpenGLContext::areSharing(b.Context, Current));
}

// Freed where their context is current; a context going away takes them
// with it.
void Release(TBuffers& b) {
  if (b.Vertices != 0) {
    if (QOpenGLContext* c = QOpenGLContext::currentContext(); Usable(b, c)) {
      const GLuint ids[2] = {b.Vertices, b.Indices};
      c->functions()->glDeleteBuffers(2, ids);
    }
  }
  // The handles are reset whether or not they could be deleted, so the next DrawBatch sees an
  // empty record and uploads again.
  b = {};
}

struct TEntry {
  std::uint64_t Fingerprint = 0;
  bool Drawable = false;
  TMeshBatch Batch;
  TBuffers Gpu;
  // This entry's place in the cache's use list, kept so that a draw can move it to the front
  // without a search.
  std::list<const void*>::iterator Use;
};

// The batches, least recently drawn first in the use list; the oldest go
// once all together hold more corners than a few large blocks need.
class TBatchCache {
 public:
  // Finds or builds the batch of a group, keyed by the group's address. The group asked for moves
  // to the front of the use list, so the back holds the one unused for longest. The reference
  // stays good until the entry is trimmed: the map does not move its elements when it grows.
  TEntry& For(const TMeshObject& Mesh, const TFGVertexNormalTexIndexList& Group) {
    const std::uint64_t f = Fingerprint(Mesh, Group);
    auto [it, added] = entries_.try_emplace(&Group);
    TEntry& e = it->second;
    if (added) {
      use_.push_front(&Group);
      e.Use = use_.begin();
    } else {
      // Splicing relinks the node, so the iterator stored in the entry remains valid.
      use_.splice(use_.begin(), use_, e.Use);
    }
    if (added || e.Fingerprint != f) {
      // The old buffers hold the old contents and go first. The old corner count has to be taken
      // off before BuildMeshBatch replaces the batch; for a new entry it is 0. A failed build
      // leaves no corners and is remembered as not drawable, so it is not tried again until the
      // data changes.
      Release(e.Gpu);
      corners_ -= e.Batch.Corners.size();
      e.Fingerprint = f;
      e.Drawable = BuildMeshBatch(Mesh, Group, e.Batch);
      corners_ += e.Batch.Corners.size();
      Trim(&Group);
    }
    return e;
  }
  std::size_t Count() const { return entries_.size(); }
  // Buffers of a context about to go are gone with it.
  void Forget(QOpenGLContext* Context) {
    // The handles are dropped without a delete call. The batch in memory stays, so the next draw
    // can upload it into another context.
    for (auto& [key, e] : entries_)
      if (e.Gpu.Context == Context) e.Gpu = {};
  }

 private:
  // Removes batches from the back of the use list until the total is within the limit. If 5
  // million corners are held and 4 million are added, the older batch goes and 4 million remain. A
  // single batch above the limit stays, since the group just built is about to be drawn.
  void Trim(const void* Keep) {
    constexpr std::size_t limit = 8'000'000;
    while (corners_ > limit && use_.size() > 1 && use_.back() != Keep) {
      auto it = entries_.find(use_.back());
      corners_ -= it->second.Batch.Corners.size();
      Release(it->second.Gpu);
      entries_.erase(it);
      use_.pop_back();
    }
  }
  std::unordered_map<const void*, TEntry> entries_;
  std::list<const void*> use_;
  // The sum of Batch.Corners.size() over all entries; every change to a batch has to keep it in
  // step.
  std::size_t corners_ = 0;
};

TBatchCache& Cache() {
  static TBatchCache cache;
  return cache;
}

// One call per corner, as the renderer draws a group it cannot trust.
void DrawCallByCall(const TMeshObject& mo, const TFGVertexNormalTexIndexList& fg) {
  glBegin(ModeOf(fg.Mode));
  for (std::size_t k = 0; k < fg.VertexIndices.size(); ++k) {
    const int vi = fg.VertexIndices[k];
    // A corner with a bad vertex index is left out, while k still counts on, so the normals and
    // texture coordinates of later corners stay matched.
    if (vi < 0 || static_cast<std::size_t>(vi) >= mo.Vertices.size()) continue;
    if (k < fg.NormalIndices.size()) {
      // The cast turns a negative index into a huge one, so the single comparison below rejects
      // both ends. The corner then keeps the normal set before it.
      const auto ni = static_cast<std::size_t>(fg.NormalIndices[k]);
      if (ni < mo.Normals.size()) glNormal3fv(mo.Normals[ni].data());
    }
    if (k < fg.TexCoordIndices.size()) {
      const auto ti = static_cast<std::size_t>(fg.TexCoordIndices[k]);
      if (ti < mo.TexCoords.size()) glTexCoord2fv(mo.TexCoords[ti].data());
    }
    glVertex3fv(mo.Vertices[static_cast<std::size_t>(vi)].data());
  }
  glEnd();
}

// Client arrays: the driver copies them at every draw.
void DrawFromMemory(const TMeshBatch& b, GLenum Mode) {
  // Needs at least one corner, because front() is read; DrawBatch returns early when there are no
  // indices. The pointers count as memory addresses only while no array buffer is bound.
  constexpr GLsizei stride = sizeof(TMeshBatch::TCorner);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, stride, b.Corners.front().Position);
  if (b.HasNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, b.Corners.front().Normal);
  }
  if (b.HasTexCoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, b.Corners.front().TexCoord);
  }
  glDrawElements(Mode, static_cast<GLsizei>(b.Indices.size()), GL_UNSIGNED_INT, b.Indices.data());
  glPopClientAttrib();
}

// Packs the batch and fills Gpu. The context has to be current. Both buffers are left bound, and
// DrawBatch binds them again before use.
void Upload(const TMeshBatch& b, QOpenGLContext& Context, TBuffers& Gpu) {
  static std::unordered_set<QOpenGLContext*> watched;
  // Each context is connected once, at its first upload. On its end it leaves the set, so a later
  // context at the same address is watched anew.
  if (watched.insert(&Context).second)
    QObject::connect(&Context, &QOpenGLContext::aboutToBeDestroyed, [c = &Context] {
      Cache().Forget(c);
      watched.erase(c);
    });
  QOpenGLFunctions& f = *Context.functions();
  // With normals and texture coordinates a corner takes 3 + 3 + 2 = 8 floats, or 32 bytes; with
  // positions alone it takes 12 bytes.
  const std::size_t floats = 3 + (b.HasNormals ? 3 : 0) + (b.HasTexCoords ? 2 : 0);
  std::vector<float> packed;
  packed.reserve(b.Corners.size() * floats);
  for (const auto& c : b.Corners) {
    packed.insert(packed.end(), c.Position, c.Position + 3);
    if (b.HasNormals) packed.insert(packed.end(), c.Normal, c.Normal + 3);
    if (b.HasTexCoords) packed.insert(packed.end(), c.TexCoord, c.TexCoord + 2);
  }
  GLuint ids[2] = {0, 0};
  f.glGenBuffers(2, ids);
  Gpu.Context = &Context;
  Gpu.Vertices = ids[0];
  Gpu.Indices = ids[1];
  Gpu.Stride = static_cast<GLsizei>(floats * sizeof(float));
  Gpu.NormalOffset = 3 * sizeof(float);
  // Texture coordinates follow the normals at byte 24, or directly follow the position at byte 12
  // when there are none. This has to match the packing order above.
  Gpu.TexCoordOffset = (b.HasNormals ? 6 : 3) * sizeof(float);
  Gpu.Count = static_cast<GLsizei>(b.Indices.size());
  f.glBindBuffer(GL_ARRAY_BUFFER, Gpu.Vertices);
  f.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(packed.size() * sizeof(float)), packed.data(), GL_STATIC_DRAW);
  f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Gpu.Indices);
  // With 65536 corners the highest index is 65535, which still fits 16 bits; one corner more needs
  // the 32-bit list.
  if (b.Corners.size() <= 0x10000) {
    const std::vector<std::uint16_t> shorts(b.Indices.begin(), b.Indices.end());
    Gpu.IndexType = GL_UNSIGNED_SHORT;
    f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * sizeof(std::uint16_t)), shorts.data(),
                   GL_STATIC_DRAW);
  } else {
    Gpu.IndexType = GL_UNSIGNED_INT;
    f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.Indices.size() * sizeof(std::uint32_t)),
                   b.Indices.data(), GL_STATIC_DRAW);
  }
}

void DrawBatch(TEntry& e, GLenum Mode) {
  const TMeshBatch& b = e.Batch;
  if (b.Indices.empty()) return;
  QOpenGLContext* context = QOpenGLContext::currentContext();
  // Buffers of a context that does not share with the current one are kept for their own context,
  // and this draw reads the batch from memory. Uploading here instead would make two such views
  // replace each other's buffers.
  if (!context || (e.Gpu.Vertices != 0 && !Usable(e.Gpu, context))) {
    DrawFromMemory(b, Mode);
    return;
  }
  if (e.Gpu.Vertices == 0) Upload(b, *context, e.Gpu);
  QOpenGLFunctions& f = *context->functions();
  // While a buffer is bound, the pointer arguments of OpenGL are byte offsets into it.
  const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  f.glBindBuffer(GL_ARRAY_BUFFER, e.Gpu.Vertices);
  f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.Gpu.Indices);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, e.Gpu.Stride, at(0));
  if (b.HasNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, e.Gpu.Stride, at(e.Gpu.NormalOffset));
  }
  if (b.HasTexCoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, e.Gpu.Stride, at(e.Gpu.TexCoordOffset));
  }
  glDrawElements(Mode, e.Gpu.Count, e.Gpu.IndexType, nullptr);
  // With a buffer still bound, later client-array calls such as those in DrawFromMemory would have
  // their addresses read as offsets.
  f.glBindBuffer(GL_ARRAY_BUFFER, 0);
  f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glPopClientAttrib();
}

void DrawFreeForm(TGLRenderer& r, TGLBaseSceneObject& o) {
  // The cast relies on the drawer being registered for TGLFreeForm.
  auto& ff = static_cast<TGLFreeForm&>(o);
  r.ApplyMaterial(ff.Material);
  for (const auto& mo : ff.MeshObjects)
    for (const auto& fg : mo->FaceGroups) {
      TEntry& e = Cache().For(*mo, *fg);
      if (e.Drawable) DrawBatch(e, ModeOf(fg->Mode));
      else DrawCallByCall(*mo, *fg);
    }
  r.UnApplyMaterial();
}

// Holds plain addresses and owns nothing. A graphic has to be taken out before it is destroyed, or
// a new one at the same address would inherit its axes.
std::unordered_set<const TGLBaseSceneObject*>& AxesGraphics() {
  static std::unordered_set<const TGLBaseSceneObject*> set;
  return set;
}

// What the scene's drawer of placed graphics does, then the axes.
void DrawGraphic(TGLRenderer&, TGLBaseSceneObject& o) {
  auto& g = static_cast<TGLObjectContainer&>(o);
  // Runs for every graphic, with or without axes.
  g.UpdateVisibility();
  if (!AxesGraphics().count(&o)) return;
  const TAffineVector d = g.GetDimensions();
  const float length = std::max({1.f, std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1);
  glBegin(GL_LINES);
  for (int a = 0; a < 3; ++a) {
    // The comparisons give 1 or 0, so x is red, y green and z blue.
    glColor3f(a == 0, a == 1, a == 2);
    float to[3] = {0, 0, 0};
    to[a] = length;
    glVertex3f(0, 0, 0);
    glVertex3fv(to);
  }
  glEnd();
  glPopAttrib();
}

}  // namespace

void ShowGraphicAxes(const TGLBaseSceneObject* Graphic, bool Show) {
  if (!Graphic) return;
  if (Show) AxesGraphics().insert(Graphic);
  else AxesGraphics().erase(Graphic);
}

bool ShowsGraphicAxes(const TGLBaseSceneObject* Graphic) { return AxesGraphics().count(Graphic) > 0; }

// Turns the group's parallel index lists into distinct corners plus one index per original corner.
// An empty normal or texture list means the attribute is absent; any other list must have exactly
// one entry per vertex index. On failure the batch holds no corners and no indices.
bool BuildMeshBatch(const TMeshObject& Mesh, const TFGVertexNormalTexIndexList& Group, TMeshBatch& Batch) {
  Batch = {};
  const std::size_t n = Group.VertexIndices.size();
  Batch.HasNormals = !Group.NormalIndices.empty();
  Batch.HasTexCoords = !Group.TexCoordIndices.empty();
  if ((Batch.HasNormals && Group.NormalIndices.size() != n) || (Batch.HasTexCoords && Group.TexCoordIndices.size() != n))
    return false;
  const auto inRange = [](int i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; };
  // Corners that name the same vertex, normal and texture coordinate are
  // one array element, so the vertex work stays that of the mesh.
  struct TKeyHash {
    // Collisions only cost time, since the map compares all three indices.
    std::size_t operator()(const std::array<int, 3>& k) const {
      return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(static_cast<std::uint32_t>(k[0])) << 32) ^
                                        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k[1])) * 0x9E3779B1u) ^
                                        static_cast<std::uint32_t>(k[2]));
    }
  };
  std::unordered_map<std::array<int, 3>, std::uint32_t, TKeyHash> seen;
  seen.reserve(Mesh.Vertices.size() * 2);
  Batch.Indices.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const int vi = Group.VertexIndices[k];
    // An absent attribute gets 0 in every key, so it does not split corners.
    const int ni = Batch.HasNormals ? Group.NormalIndices[k] : 0;
    const int ti = Batch.HasTexCoords ? Group.TexCoordIndices[k] : 0;
    if (!inRange(vi, Mesh.Vertices.size()) || (Batch.HasNormals && !inRange(ni, Mesh.Normals.size())) ||
        (Batch.HasTexCoords && !inRange(ti, Mesh.TexCoords.size()))) {
      Batch = {};
      return false;
    }
    // The next free position is offered as the index and kept only if the key is new. The keys
    // (5,2,0), (5,3,0), (5,2,0) give two corners and the indices 0, 1, 0.
    auto [it, added] = seen.try_emplace({vi, ni, ti}, static_cast<std::uint32_t>(Batch.Corners.size()));
    if (added) {
      TMeshBatch::TCorner c{};
      const auto& v = Mesh.Vertices[static_cast<std::size_t>(vi)];
      std::memcpy(c.Position, v.data(), sizeof c.Position);
      if (Batch.HasNormals) std::memcpy(c.Normal, Mesh.Normals[static_cast<std::size_t>(ni)].data(), sizeof c.Normal);
      if (Batch.HasTexCoords) std::memcpy(c.TexCoord, Mesh.TexCoords[static_cast<std::size_t>(ti)].data(), sizeof c.TexCoord);
      Batch.Corners.push_back(c);
    }
    Batch.Indices.push_back(it->second);
  }
  // Two-sided lighting lights a face by the normal on its winding's side.
  // Meshes built with their normals turned inwards (the outline meshes of
  // catalogue blocks) would show only ambient light: such normals are
  // turned to agree with the winding.
  if (Batch.HasNormals && Group.Mode == TFaceGroupMeshMode::fgmmTriangles) {
    // The cross product's length grows with the triangle's area, so large faces weigh more and
    // degenerate ones add nothing. A face vector of (0,0,1) with three normals of (0,0,-1) adds
    // -3. One sum decides for the whole group, so a few stray normals do not turn it.
    double agreement = 0;
    for (std::size_t t = 0; t + 2 < Batch.Indices.size(); t += 3) {
      const auto& a = Batch.Corners[Batch.Indices[t]];
      const auto& b = Batch.Corners[Batch.Indices[t + 1]];
      const auto& c = Batch.Corners[Batch.Indices[t + 2]];
      const TAffineVector face = VectorCrossProduct(
          {b.Position[0] - a.Position[0], b.Position[1] - a.Position[1], b.Position[2] - a.Position[2]},
          {c.Position[0] - a.Position[0], c.Position[1] - a.Position[1], c.Position[2] - a.Position[2]});
      for (const auto* corner : {&a, &b, &c})
        agreement += VectorDotProduct(face, {corner->Normal[0], corner->Normal[1], corner->Normal[2]});
    }
    Batch.NormalsTurned = agreement < 0;
    // Walks the distinct corners, not the indices: a corner shared by two triangles would
    // otherwise be turned twice. The batch's copy changes while the mesh keeps its normals, so the
    // fingerprint is unaffected.
    if (Batch.NormalsTurned)
      for (auto& corner : Batch.Corners)
        for (float& n : corner.Normal) n = -n;
  }
  return true;
}

void RegisterMeshDrawing() {
  static std::once_flag once;
  std::call_once(once, [] {
    TGLRenderer::RegisterDrawer(typeid(TGLFreeForm), DrawFreeForm);
    TGLRenderer::RegisterDrawer(typeid(TMyGLGraphic), DrawGraphic);
  });
}

// Groups that cannot be batched count too, since their entry remembers that result.
std::size_t CachedMeshBatches() { return Cache().Count(); }

}  // namespace kelmoria::kubrix
