#pragma once
// The configurator's parts lists: block lists, parts and material layers
// as the fixed little-endian records it hands over in byte arrays, and
// the placing of the parts as proxies of pool blocks.

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "GLBlockPool.h"

namespace kelmoria {

class IArtivonXMaterials;
class TGLMaterialManager;
class TGLMaterialProxyObject;
class TMyGLGraphic;

// A record of fixed size; bytes no accessor names are carried unchanged.
template <std::size_t N>
struct TPartsRecord {
  static constexpr std::size_t Size = N;
  std::array<std::uint8_t, N> Bytes{};
  // Length byte, then the characters; never past the field's capacity.
  std::string ShortString(std::size_t Offset, std::size_t MaxChars) const;
  void SetShortString(std::size_t Offset, std::size_t MaxChars, const std::string& Value);
  double Double(std::size_t Offset) const;
  void SetDouble(std::size_t Offset, double Value);
};

// Block list entry.
struct TBauliste41 : TPartsRecord<314> {
  // The block-pool file the blocks come from when no configurator brings them.
  std::string PoolFile() const { return ShortString(0, 255); }
  std::string Name() const { return ShortString(256, 40); }
  std::string Version() const { return ShortString(297, 16); }
};

// Part entry.
struct TBauteile41 : TPartsRecord<176> {
  std::string Name() const { return ShortString(0, 40); }
  std::string Version() const { return ShortString(41, 16); }
  std::string MaterialName() const { return ShortString(58, 37); }
  gl::TAffineVector Position() const;
  gl::TAffineVector Scale() const;
  double Roll() const { return Double(144); }
  double Turn() const { return Double(152); }
  double Pitch() const { return Double(160); }
  std::string Dimension() const { return ShortString(168, 2); }
};

// Material layer of a graphic.
struct TGraphicLayer : TPartsRecord<72> {
  std::string LayerName() const { return ShortString(0, 32); }
  std::string ManufacturerKey() const { return ShortString(33, 2); }
  std::string TextureName() const { return ShortString(36, 19); }
  double ScaleU() const { return Double(56); }
  double ScaleV() const { return Double(64); }
};

// Byte-array form: a 32-bit little-endian count, then the records.
std::vector<std::uint8_t> BaulisteToVariant(const std::vector<TBauliste41>& Entries);
// Nothing for an array shorter than its count asks for (or a negative count).
std::optional<std::vector<TBauliste41>> VariantToBauliste(const std::vector<std::uint8_t>& Bytes);
std::optional<std::vector<TBauteile41>> VariantToBauteile(const std::vector<std::uint8_t>& Bytes);
std::optional<std::vector<TGraphicLayer>> VariantToGraphicLayers(const std::vector<std::uint8_t>& Bytes);

// Keeps the entries whose (name, version) is neither in the pool nor kept before.
void FilterMissingBlocks(const TGLBlockPool& Pool, std::vector<TBauliste41>& Entries);

// The parts as proxies of the pool's blocks; insert blocks are freed after.
bool PlacePartsList(TMyGLGraphic* Graphic, TGLBlockPool* Pool, const std::vector<TBauteile41>& Parts);
// The blocks an insert names, placed in the proxy (nested inserts as child proxies).
void ExpandInsertBlocks(TGLMaterialProxyObject& Proxy, TGLBlockPool& Pool);
// The library material; a 2D part raises its block's lines above the
// surfaces once per block, not once per placement.
void ApplyPartMaterial(TGLMaterialProxyObject& Proxy, const std::string& MaterialName, bool Is2D);
void ResetProxyMaterial(TGLMaterialProxyObject& Proxy, TGLMaterialManager& Manager);
// False for a byte array that does not hold its records.
bool ApplyGraphicLayers(gl::TGLBaseSceneObject* Graphic, const std::vector<std::uint8_t>& Layers, TGLMaterialManager& Manager,
                        IArtivonXMaterials* Provider);

// Expands the configurator's CXF block data, parses it and puts its blocks
// into the pool (the dimension text, when not empty, for every block).
enum class TCXFLoad { Loaded, Unreadable, PoolFailed };
using TCXFBlockLoader = std::function<TCXFLoad(std::istream& Stream, TGLBlockPool& Pool, const std::string& Dimension)>;
// False, and nothing placed, when the stream cannot be expanded or parsed;
// Tqvo_exception "Fehler beim Laden vom BlockPool!" when its blocks do not go
// into the pool. Without a stream the parts take the blocks already there.
bool LoadPartsListFromCXF(TMyGLGraphic* Graphic, TGLBlockPool* Pool, const std::vector<TBauteile41>& Parts, std::istream* Stream,
                          const std::string& Dimension, const TCXFBlockLoader& Loader);

}  // namespace kelmoria
