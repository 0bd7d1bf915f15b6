// Feeds arbitrary bytes to the DXF reader as a file and walks the result
// the way the planner does: extents, details and a rewrite.
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DXF_Reader.h"
#include "DXF_structs.h"
#include "UnitConfig.h"

namespace {

// A file of its own in the user's private temporary folder, removed when
// the input is done.
class TInputFile {
 public:
  TInputFile(const std::uint8_t* data, std::size_t size) {
    std::string pattern;
    try {
      pattern = kelmoria::TqvoConfig::GetTempDir() + "dxf_fuzz_XXXXXX";
    } catch (const std::exception&) {
      return;
    }
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    path_ = name.data();
    bool ok = true;
    for (std::size_t done = 0; done < size && ok;) {
      const ssize_t n = ::write(fd, data + done, size - done);
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) written_ = false;
  }
  ~TInputFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  bool Ready() const { return !path_.empty() && written_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  bool written_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TInputFile input(data, size);
  if (!input.Ready()) return 0;
  try {
    auto drawing = kelmoria::DXF_Object::CreateFromFile(input.Path(), nullptr);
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
