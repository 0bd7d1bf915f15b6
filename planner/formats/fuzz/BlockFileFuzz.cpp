// Feeds arbitrary bytes to the block-file expansion as a CXF stream and, when
// it expands, reads the text with the block-file model and writes its
// blocks back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BlockFileCXF.h"
#include "BlockFileDXF.h"
#include "UnitConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Rejected streams are kept for the diagnosis: in a private folder here.
  try {
    setenv("KELMORIA_LOG_DIR", (kelmoria::TqvoConfig::GetTempDir() + "cxf_fuzz_log").c_str(), 0);
  } catch (const std::exception&) {
  }
  kelmoria::CXFExpandLimit = std::size_t{64} << 20;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelmoria::TMemoryStream stream(std::string(reinterpret_cast<const char*>(data), size));
  if (!kelmoria::ExpandCXFBlocks(&stream)) return 0;
  try {
    const auto lines = kelmoria::SplitDXFLines(stream.DataString());
    kelmoria::TDXFSections sections;
    if (sections.ReadFromLines(lines, 0) && sections.Blocks) {
      kelmoria::TDXFOutLines out;
      for (const auto& b : sections.Blocks->Blocks) b->WriteToLines(out);
    }
  } catch (const std::exception&) {
  }
  return 0;
}
