// Any bytes as an entity dump: reading, resolving and drawing must end in
// a result or a clear exception.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "UnitCacheHandler.h"

namespace {

using namespace kelmoria::cadkern;

// Stops after a budget of calls: shared blocks multiply, which is allowed.
class TBudgetScene : public IScene {
 public:
  std::size_t left = 100000;
  void Spend() {
    if (--left == 0) throw std::runtime_error("budget");
  }
  HRESULT QueryInterface(const TGUID&, void** o) override {
    if (o) *o = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 1; }
  std::uint32_t Release() override { return 1; }
  bool IsActiveControl() override { return false; }
  void Init(void*, bool) override {}
  void SetCamera() override {}
  void StartUpdate(const TLayerArray&) override {}
  void EndUpdate() override {}
  void AddLine(float, float, float, float, float, float, const TMatrix4f&, const std::string&) override { Spend(); }
  void AddCircle(const TMatrix4f&, const std::string&) override { Spend(); }
  void AddEllipse(float, float, const TMatrix4f&, const std::string&) override { Spend(); }
  void AddArc(float, float, const TMatrix4f&, const std::string&) override { Spend(); }
  void AddPoint(float, float, float, const TMatrix4f&, const std::string&) override { Spend(); }
  void AddText(const std::string&, float, float, float, const TMatrix4f&, const std::string&) override { Spend(); }
  void AddFace(const TqvoPoint&, const TqvoPoint&, const TqvoPoint&, const TqvoPoint&, const TMatrix4f&,
               const std::string&) override {
    Spend();
  }
  void AddFaces(const TPolyFaceCoordinates&, const TPolyFaceData&, const TMatrix4f&, const std::string&) override {
    Spend();
  }
  void DoOnMouseDown(void*, int, unsigned, int, int) override {}
  void DoOnMouseMove(void*, unsigned, int, int) override {}
  void DoOnMouseWheel(void*, unsigned, int, TScenePoint, bool&) override {}
  void SaveToqvoBlock(const std::string&) override {}
  std::string GetBlockString() override { return {}; }
  void SetLayerVisibility(const TLayerArray&, bool, bool, bool) override {}
  TqvoPoint GetMaxAusdehnung() override { return {}; }
  void SetSceneScale(float) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCacheHandler h;
  h.ErrorProtocolEvent = [](const std::string&) {};
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const TDumpLines lines = TCacheHandler::SplitLines(text);
    if (lines.size() > 1) {
      h.ReadLisp(lines);
      h.GetMissingBlocks();
    }
  } catch (const std::exception&) {
  }
  try {
    TBudgetScene scene;
    h.Draw("*Model_Space", scene, h.LayerList());
    if (h.BlockList().Count() > 1) h.Draw(h.BlockList()[1].BlockName(), scene);
  } catch (const std::exception&) {
  }
  // the texts of blocks without references (their size cannot multiply)
  for (std::size_t i = 0; i < h.BlockList().Count() && i < 8; ++i) {
    bool plain = true;
    for (const auto& e : h.BlockList()[i].EntityList())
      if (dynamic_cast<const TCacheBlockRef*>(e.get())) plain = false;
    if (!plain) continue;
    try {
      const std::string& name = h.BlockList()[i].BlockName();
      (void)h.GetEGMSBlock(name);
      (void)h.GetGEOBlock(name);
      (void)h.GetInfoBlock(name);
    } catch (const std::exception&) {
    }
  }
  return 0;
}
