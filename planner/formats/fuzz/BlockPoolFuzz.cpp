// Feeds arbitrary bytes to the block-pool routines as a pool file: the
// versions of a few requested blocks, then the stream of them and all they
// depend on, which is expanded when it is written.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BlockFileCXF.h"
#include "UnitConfig.h"

namespace {

std::string poolPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  try {
    setenv("KELMORIA_LOG_DIR", (kelmoria::TqvoConfig::GetTempDir() + "cxf_pool_fuzz_log").c_str(), 0);
    poolPath = kelmoria::TqvoConfig::GetTempDir() + "cxf_pool_fuzz_" + std::to_string(getpid()) + ".cxf";
  } catch (const std::exception&) {
    poolPath = "/tmp/cxf_pool_fuzz_" + std::to_string(getpid()) + ".cxf";
  }
  kelmoria::CXFExpandLimit = std::size_t{64} << 20;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(poolPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The seeds' names, one without a version, one no seed holds.
  std::vector<kelmoria::TBauliste41_o> requests = {
      {poolPath, "A", ""}, {poolPath, "B", "2"}, {poolPath, "", "1"}, {poolPath, "FEHLT", "1"}};
  try {
    kelmoria::ReadBlockPoolEntries(requests);
    kelmoria::TMemoryStream stream;
    kelmoria::ReadBlockPoolFile(requests, stream);
    kelmoria::ExpandCXFBlocks(&stream);
  } catch (const kelmoria::ECXFError&) {
  }
  return 0;
}
