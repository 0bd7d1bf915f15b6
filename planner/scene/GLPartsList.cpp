#include "GLPartsList.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "GLBase.h"
#include "GLMaterialManager.h"
#include "GLMaterialProxyObject.h"
#include "MyGLGraphic.h"
#include "MyGLLinesEx.h"
#include "Translation.h"
#include "qvoException.h"

namespace kelmoria {

using gl::TAffineVector;
using gl::TGLBaseSceneObject;

template <std::size_t N>
std::string TPartsRecord<N>::ShortString(std::size_t Offset, std::size_t MaxChars) const {
  const std::size_t length = std::min<std::size_t>(Bytes[Offset], MaxChars);
  return std::string(reinterpret_cast<const char*>(Bytes.data() + Offset + 1), length);
}

template <std::size_t N>
void TPartsRecord<N>::SetShortString(std::size_t Offset, std::size_t MaxChars, const std::string& Value) {
  const std::size_t length = std::min(Value.size(), MaxChars);
  Bytes[Offset] = static_cast<std::uint8_t>(length);
  std::memcpy(Bytes.data() + Offset + 1, Value.data(), length);
}

template <std::size_t N>
double TPartsRecord<N>::Double(std::size_t Offset) const {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | Bytes[Offset + static_cast<std::size_t>(i)];
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

template <std::size_t N>
void TPartsRecord<N>::SetDouble(std::size_t Offset, double Value) {
  std::uint64_t bits;
  std::memcpy(&bits, &Value, sizeof bits);
  for (std::size_t i = 0; i < 8; ++i) Bytes[Offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

template struct TPartsRecord<TBauliste41::Size>;
template struct TPartsRecord<TBauteile41::Size>;
template struct TPartsRecord<TGraphicLayer::Size>;

TAffineVector TBauteile41::Position() const {
  return {static_cast<float>(Double(96)), static_cast<float>(Double(104)), static_cast<float>(Double(112))};
}

TAffineVector TBauteile41::Scale() const {
  return {static_cast<float>(Double(120)), static_cast<float>(Double(128)), static_cast<float>(Double(136))};
}

namespace {

template <class R>
std::vector<std::uint8_t> ToBytes(const std::vector<R>& Records) {
  std::vector<std::uint8_t> out(4 + Records.size() * R::Size);
  const auto count = static_cast<std::uint32_t>(Records.size());
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(count >> (8 * i));
  for (std::size_t r = 0; r < Records.size(); ++r) std::copy(Records[r].Bytes.begin(), Records[r].Bytes.end(), out.begin() + 4 + r * R::Size);
  return out;
}

template <class R>
std::optional<std::vector<R>> FromBytes(const std::vector<std::uint8_t>& Bytes) {
  if (Bytes.size() < 4) return std::nullopt;
  std::uint32_t raw = 0;
  for (int i = 3; i >= 0; --i) raw = raw << 8 | Bytes[static_cast<std::size_t>(i)];
  const auto count = static_cast<std::int32_t>(raw);
  // The count comes from outside: it must fit the bytes that follow it.
  if (count < 0 || (Bytes.size() - 4) / R::Size < static_cast<std::size_t>(count)) return std::nullopt;
  std::vector<R> out(static_cast<std::size_t>(count));
  for (std::size_t r = 0; r < out.size(); ++r)
    std::copy_n(Bytes.begin() + static_cast<std::ptrdiff_t>(4 + r * R::Size), R::Size, out[r].Bytes.begin());
  return out;
}

template <class F>
void ForChildProxies(TGLBaseSceneObject& Parent, F f) {
  for (int i = 0; i < Parent.Count(); ++i)
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Parent.Children(i))) f(*p);
}

bool IsEmptyProxy(const TGLMaterialProxyObject& p) { return !p.MasterObject && p.Count() == 0; }

void FreeEmptyProxy(TGLMaterialProxyObject* p) {
  if (p && IsEmptyProxy(*p) && p->Parent()) p->Parent()->Remove(p);
}

// Proxies are taken apart and bound again in one step: an insert whose
// proxy lets go of it must not free itself while its names are read.
struct TKeepUnusedBlocks {
  bool was = AutoFreeUnusedBlocks;
  TKeepUnusedBlocks() { AutoFreeUnusedBlocks = false; }
  ~TKeepUnusedBlocks() { AutoFreeUnusedBlocks = was; }
  TKeepUnusedBlocks(const TKeepUnusedBlocks&) = delete;
  TKeepUnusedBlocks& operator=(const TKeepUnusedBlocks&) = delete;
};

}  // namespace

std::vector<std::uint8_t> BaulisteToVariant(const std::vector<TBauliste41>& Entries) { return ToBytes(Entries); }
std::optional<std::vector<TBauliste41>> VariantToBauliste(const std::vector<std::uint8_t>& Bytes) { return FromBytes<TBauliste41>(Bytes); }
std::optional<std::vector<TBauteile41>> VariantToBauteile(const std::vector<std::uint8_t>& Bytes) { return FromBytes<TBauteile41>(Bytes); }
std::optional<std::vector<TGraphicLayer>> VariantToGraphicLayers(const std::vector<std::uint8_t>& Bytes) {
  return FromBytes<TGraphicLayer>(Bytes);
}

void FilterMissingBlocks(const TGLBlockPool& Pool, std::vector<TBauliste41>& Entries) {
  std::set<std::pair<std::string, std::string>> kept;
  std::vector<TBauliste41> out;
  for (const auto& e : Entries) {
    auto key = std::make_pair(e.Name(), e.Version());
    if (Pool.FindBlock(key.first, key.second) || !kept.insert(key).second) continue;
    out.push_back(e);
  }
  Entries = std::move(out);
}

void ExpandInsertBlocks(TGLMaterialProxyObject& Proxy, TGLBlockPool& Pool) {
  TKeepUnusedBlocks keep;
  auto* insert = Proxy.Block();
  Proxy.SetMasterObject(nullptr);
  if (!insert) return;
  for (const auto& name : insert->RefBlocks) {
    TGLBlock* found = nullptr;
    for (int i = Pool.Count() - 1; i >= 0 && !found; --i)
      if (auto* b = Pool.Blocks(i); b && b->Nameqvo == name) found = b;
    if (!found) continue;
    if (!found->IsInsert) {
      Proxy.SetMasterObject(found);
      continue;
    }
    auto* child = Proxy.AddNewChild<TGLMaterialProxyObject>(Proxy.SceneManager());
    child->SetPosition(found->Position());
    child->SetRollAngle(360 - found->TurnAngle());
    child->SetScale(found->Scale());
    child->SetMasterObject(found);
    ExpandInsertBlocks(*child, Pool);
    FreeEmptyProxy(child);
  }
}

void ApplyPartMaterial(TGLMaterialProxyObject& Proxy, const std::string& MaterialName, bool Is2D) {
  Proxy.SetMaterialName(MaterialName);
  if (auto* b = Proxy.Block(); Is2D && b && !b->LinesRaised) {
    // The block is shared: raised once, or its lines climb with every placement.
    b->LinesRaised = true;
    for (int i = 0; i < b->Count(); ++i)
      if (auto* l = dynamic_cast<TGLLinesEx*>(b->Children(i))) {
        auto p = l->Position();
        p[2] += 0.0005f;
        l->SetPosition(p);
      }
  }
  ForChildProxies(Proxy, [&](TGLMaterialProxyObject& c) { ApplyPartMaterial(c, MaterialName, Is2D); });
}

bool PlacePartsList(TMyGLGraphic* Graphic, TGLBlockPool* Pool, const std::vector<TBauteile41>& Parts) {
  if (!Graphic || !Pool) return true;
  TKeepUnusedBlocks keep;
  for (const auto& part : Parts) {
    const bool is3D = part.Dimension() == "3D";
    auto* proxy = is3D ? Graphic->AddProxy3D() : Graphic->AddProxy2D();
    const std::string name = part.Name(), version = part.Version();
    if (is3D && name.find("QVOFANGPUNKT") != std::string::npos && !Pool->FindBlock(name, version))
      Pool->AddBlock(name, version)->SnapPoints.push_back({0, 0, 0});
    proxy->SetMasterObject(Pool->FindBlock(name, version));
    proxy->SetPosition(part.Position());
    proxy->SetScale(part.Scale());
    proxy->SetRollAngle(static_cast<float>(part.Roll()));
    proxy->SetTurnAngle(static_cast<float>(-part.Turn()));
    proxy->SetPitchAngle(static_cast<float>(part.Pitch()));
    if (auto* b = proxy->Block(); b && b->IsInsert) ExpandInsertBlocks(*proxy, *Pool);
    ApplyPartMaterial(*proxy, part.MaterialName(), !is3D);
    FreeEmptyProxy(proxy);
  }
  // Inserts are templates: only the blocks they placed stay.
  for (int i = Pool->Count() - 1; i >= 0; --i)
    if (auto* b = Pool->Blocks(i); b && b->IsInsert) Pool->Remove(b);
  return true;
}

void ResetProxyMaterial(TGLMaterialProxyObject& Proxy, TGLMaterialManager& Manager) {
  auto& m = Proxy.Material;
  m.MaterialLibrary = &Manager.MaterialLibrary;
  const auto diffuse = ColorToVector(PlannerDefaults.Color3D);
  for (auto* face : {&m.FrontProperties, &m.BackProperties}) {
    face->Diffuse = diffuse;
    face->Specular = {1, 1, 1, 1};
    face->Shininess = 40;
  }
  ForChildProxies(Proxy, [&](TGLMaterialProxyObject& c) { ResetProxyMaterial(c, Manager); });
}

bool ApplyGraphicLayers(TGLBaseSceneObject* Graphic, const std::vector<std::uint8_t>& Layers, TGLMaterialManager& Manager,
                        IArtivonXMaterials* Provider) {
  const auto records = VariantToGraphicLayers(Layers);
  if (!records) return false;
  auto* g = dynamic_cast<TMyGLGraphic*>(Graphic);
  if (!g) return true;
  ForChildProxies(*g->Proxys3D(), [&](TGLMaterialProxyObject& p) {
    // Per proxy: one without a matching layer takes no earlier proxy's texture.
    std::string texture;
    const std::string material = p.Material.LibMaterialName;
    for (const auto& r : *records) {
      if (r.LayerName() != material) continue;
      texture = r.TextureName();
      const std::string key = r.ManufacturerKey();
      if (!texture.empty() && !key.empty() &&
          !Manager.AddTextureMaterial(texture, key, Provider, static_cast<float>(r.ScaleU()), static_cast<float>(r.ScaleV()), 0))
        texture.clear();
    }
    ResetProxyMaterial(p, Manager);
    p.SetMaterialName(texture);
  });
  ForChildProxies(*g->Proxys2D(), [&](TGLMaterialProxyObject& p) {
    ResetProxyMaterial(p, Manager);
    p.SetColor(ColorToVector(PlannerDefaults.Color2D));
  });
  return true;
}

bool LoadPartsListFromCXF(TMyGLGraphic* Graphic, TGLBlockPool* Pool, const std::vector<TBauteile41>& Parts, std::istream* Stream,
                          const std::string& Dimension, const TCXFBlockLoader& Loader) {
  if (Stream && Pool) {
    const auto result = Loader ? Loader(*Stream, *Pool, Dimension) : TCXFLoad::Unreadable;
    if (result == TCXFLoad::PoolFailed) throw Tqvo_exception(_("Fehler beim Laden vom BlockPool!"));
    // Parts without their blocks would vanish silently.
    if (result == TCXFLoad::Unreadable) return false;
  }
  return PlacePartsList(Graphic, Pool, Parts);
}

}  // namespace kelmoria
