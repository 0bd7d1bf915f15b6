#include "BricsCADObjImpl.h"

#include <filesystem>
#include <new>

namespace kelmoria::cadkern {

namespace {

template <class F>
TCadkernResult Guarded(F&& f) {
  try {
    f();
    return {};
  } catch (const std::bad_alloc&) {
    return TCadkernResult::Failed("Zu wenig Arbeitsspeicher");
  } catch (const std::exception& e) {
    return TCadkernResult::Failed(e.what());
  } catch (...) {
    return TCadkernResult::Failed("Unbekannter Fehler");
  }
}

TCadkernResult NoScene() { return TCadkernResult::Failed("Keine Szene angegeben"); }

}  // namespace

HRESULT TBricsCADObjHandler::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IBricsCADObjHandler) {
    *object = static_cast<IBricsCADObjHandler*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

std::uint32_t TBricsCADObjHandler::AddRef() { return ++m_refs; }

std::uint32_t TBricsCADObjHandler::Release() {
  const std::uint32_t left = --m_refs;
  if (left == 0) delete this;
  return left;
}

TCadkernResult TBricsCADObjHandler::ReadFile(const std::string& aFileName) {
  return Guarded([&] {
    std::error_code ec;
    if (std::filesystem::is_regular_file(aFileName, ec)) FCacheHandler.ReadBlocklistFromFile(aFileName);
  });
}

TCadkernResult TBricsCADObjHandler::DrawBlock(const std::string& aBlockName, IScene* aScene) {
  if (!aScene) return NoScene();
  return Guarded([&] { FCacheHandler.Draw(aBlockName, *aScene); });
}

TCadkernResult TBricsCADObjHandler::DrawModel(IScene* aScene, const TLayerArray& aLayers) {
  if (!aScene) return NoScene();
  return Guarded([&] { FCacheHandler.Draw(kModelBlockName, *aScene, aLayers); });
}

TCadkernResult TBricsCADObjHandler::GetEGMSBlock(const std::string& aBlockName, std::string& aText) {
  aText.clear();
  return Guarded([&] { aText = FCacheHandler.GetEGMSBlock(aBlockName); });
}

TCadkernResult TBricsCADObjHandler::GetGEOBlock(const std::string& aBlockName, std::string& aText) {
  aText.clear();
  return Guarded([&] { aText = FCacheHandler.GetGEOBlock(aBlockName); });
}

TCadkernResult TBricsCADObjHandler::GetInfoBlock(const std::string& aBlockName, std::string& aText) {
  aText.clear();
  return Guarded([&] { aText = FCacheHandler.GetInfoBlock(aBlockName); });
}

void TBricsCADObjHandler::GetLayers(TLayerArray& aLayers) { aLayers = FCacheHandler.LayerList(); }

IBricsCADObjHandler* NewBricsCADObjHandler() { return new (std::nothrow) TBricsCADObjHandler(); }

}  // namespace kelmoria::cadkern
