#pragma once
// The handler that the entity library hands out through its one export.
// Failures do not cross the library boundary as exceptions: each
// operation that can fail answers with a TCadkernResult carrying the
// message.

#include <string>

#include "SceneInterface.h"

namespace kelmoria::cadkern {

struct TCadkernResult {
  bool Ok = true;
  std::string Message;  // the German message when Ok is false
  explicit operator bool() const { return Ok; }
  static TCadkernResult Failed(std::string message) { return {false, std::move(message)}; }
};

inline constexpr TGUID IID_IBricsCADObjHandler{
    0x3C7412FB, 0x18EF, 0x4990, {0x99, 0x84, 0x62, 0x6D, 0xB3, 0x87, 0x79, 0xBE}};

class IBricsCADObjHandler : public IUnknown {
 public:
  // Reads the entity dump into the cache, replacing what it held. A
  // missing file leaves the cache as it is. A failed read keeps the blocks
  // read until then.
  virtual TCadkernResult ReadFile(const std::string& aFileName) = 0;
  // Draws a block with the identity matrix and no layer filter.
  virtual TCadkernResult DrawBlock(const std::string& aBlockName, IScene* aScene) = 0;
  // Draws the model block, restricted to the given layers.
  virtual TCadkernResult DrawModel(IScene* aScene, const TLayerArray& aLayers) = 0;
  // The block's texts; an unknown block gives an empty text.
  virtual TCadkernResult GetEGMSBlock(const std::string& aBlockName, std::string& aText) = 0;
  virtual TCadkernResult GetGEOBlock(const std::string& aBlockName, std::string& aText) = 0;
  virtual TCadkernResult GetInfoBlock(const std::string& aBlockName, std::string& aText) = 0;
  // Layer names of the last dump in file order; empty before the first.
  virtual void GetLayers(TLayerArray& aLayers) = 0;

 protected:
  ~IBricsCADObjHandler() = default;
};

}  // namespace kelmoria::cadkern

// The library's only entry: a new handler with its own empty cache per
// call, holding one reference for the caller.
extern "C" kelmoria::cadkern::HRESULT CreateCadkern(kelmoria::cadkern::IBricsCADObjHandler** aHandler);
using TCreateCadkernFunc = kelmoria::cadkern::HRESULT (*)(kelmoria::cadkern::IBricsCADObjHandler**);
