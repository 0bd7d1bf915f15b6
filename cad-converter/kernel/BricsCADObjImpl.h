#pragma once
// The handler behind the library's export: one cache per handler,
// reference counted, exceptions turned into results at the boundary.

#include <atomic>

#include "BricsCADObjInterface.h"
#include "UnitCacheHandler.h"

namespace kelmoria::cadkern {

class TBricsCADObjHandler final : public IBricsCADObjHandler {
 public:
  TBricsCADObjHandler() = default;

  HRESULT QueryInterface(const TGUID& iid, void** object) override;
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  TCadkernResult ReadFile(const std::string& aFileName) override;
  TCadkernResult DrawBlock(const std::string& aBlockName, IScene* aScene) override;
  TCadkernResult DrawModel(IScene* aScene, const TLayerArray& aLayers) override;
  TCadkernResult GetEGMSBlock(const std::string& aBlockName, std::string& aText) override;
  TCadkernResult GetGEOBlock(const std::string& aBlockName, std::string& aText) override;
  TCadkernResult GetInfoBlock(const std::string& aBlockName, std::string& aText) override;
  void GetLayers(TLayerArray& aLayers) override;

  TCacheHandler& CacheHandler() { return FCacheHandler; }

 private:
  ~TBricsCADObjHandler() = default;

  std::atomic<std::uint32_t> m_refs{1};
  TCacheHandler FCacheHandler;
};

// A new handler holding one reference.
IBricsCADObjHandler* NewBricsCADObjHandler();

}  // namespace kelmoria::cadkern
