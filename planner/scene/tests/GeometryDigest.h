#pragma once
// A digest of everything an import leaves in a scene tree and its block
// pool: classes, names, placement, and of meshes and line sets every
// vertex, normal, texture coordinate, node and index in its order. Speed
// work on the importers must leave it unchanged.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "GLBlockPool.h"
#include "GLMaterialProxyObject.h"
#include "GLObjects.h"
#include "MyGLLinesEx.h"

namespace kelmoria::testing {

class TGeometryDigest {
 public:
  // Versions are left out: the DXF import makes a new GUID each time.
  void Add(const gl::TGLBaseSceneObject& o) {
    Text(o.ClassName());
    Text(o.Name);
    Bytes(o.Position());
    Bytes(o.Scale());
    if (auto* b = dynamic_cast<const TGLBlock*>(&o)) {
      Text(b->Nameqvo);
      Value(b->IsInsert);
      for (const auto& r : b->RefBlocks) Text(r);
      List(b->SnapPoints);
    }
    if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(&o)) {
      const TGLBlock* master = p->Block();
      Text(master ? master->Nameqvo : "-");
      Bytes(p->Material.FrontProperties.Diffuse);
    }
    if (auto* ff = dynamic_cast<const gl::TGLFreeForm*>(&o))
      for (const auto& mo : ff->MeshObjects) {
        List(mo->Vertices);
        List(mo->Normals);
        List(mo->TexCoords);
        for (const auto& fg : mo->FaceGroups) {
          Value(static_cast<int>(fg->Mode));
          List(fg->VertexIndices);
          List(fg->NormalIndices);
          List(fg->TexCoordIndices);
        }
      }
    if (auto* l = dynamic_cast<const TGLLinesEx*>(&o)) {
      Value(l->Nodes.size());
      for (const auto& n : l->Nodes) Bytes(n.Point), Bytes(n.Color);
      List(l->NodeIndices);
      Bytes(l->LineColor);
      Value(static_cast<int>(l->SplineMode));
    }
    Value(o.Count());
    for (int i = 0; i < o.Count(); ++i) Add(*o.Children(i));
  }
  std::uint64_t Value() const { return h_; }

 private:
  void Raw(const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ c[i]) * 0x100000001B3ull;
  }
  template <class T>
  void Bytes(const T& v) {
    Raw(&v, sizeof v);
  }
  template <class T>
  void Value(T v) {
    Raw(&v, sizeof v);
  }
  void Text(std::string_view s) {
    Value(s.size());
    Raw(s.data(), s.size());
  }
  template <class T>
  void List(const std::vector<T>& v) {
    Value(v.size());
    if (!v.empty()) Raw(v.data(), v.size() * sizeof(T));
  }
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

}  // namespace kelmoria::testing
