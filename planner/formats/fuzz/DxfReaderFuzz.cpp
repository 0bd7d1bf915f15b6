// Feeds arbitrary bytes to the DXF reader as a file and walks the result
// the way the planner does: extents, details and a rewrite.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "DXF_Reader.h"
#include "DXF_structs.h"

namespace {

std::string TempPath() {
  static const std::string path = [] {
    char name[] = "/tmp/dxf_fuzz_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd >= 0) ::close(fd);
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = TempPath();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  try {
    auto drawing = kelmoria::DXF_Object::CreateFromFile(path, nullptr);
    kelmoria::Point3D max{-1e10, -1e10, -1e10};
    kelmoria::Point3D min{1e10, 1e10, 1e10};
    for (auto& layer : drawing->Layers) layer->UpdateExtents(max, min);
    std::ostringstream out;
    for (auto& layer : drawing->Layers)
      for (auto& list : layer->Lists)
        for (auto& e : list->Entities) {
          e->WriteToDXF(out, layer->Name);
          if (out.tellp() < 1 << 20) (void)e->Details();
        }
  } catch (const std::exception&) {
  }
  return 0;
}
