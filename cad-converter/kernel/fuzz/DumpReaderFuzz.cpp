// Any bytes as an entity dump: reading, resolving and drawing must end in
// a result or a clear exception.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "UnitCacheHandler.h"
#include "tests/NullScene.h"

namespace {

using namespace kelmoria::cadkern;

// Stops after a budget of calls: shared blocks multiply, which is allowed.
class TBudgetScene final : public testing::TNullScene {
 public:
  std::size_t left = 100000;
  void Drawn() override {
    if (--left == 0) throw std::runtime_error("budget");
  }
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
