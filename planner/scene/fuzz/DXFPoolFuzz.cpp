// DXF text into pool blocks on arbitrary input: the block-file converter on
// the text itself, and the drawing import on the same bytes read as a DXF
// file. Bad input must end in a refusal or an exception, never a crash or
// a walk without end.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BlockFileConvert.h"
#include "DXFBlockImport.h"
#include "GLObjectContainer.h"
#include "GLSceneManager.h"
#include "UnitConfig.h"

using namespace kelmoria;

namespace {

// The drawing import reads files: the input goes to a file of its own in
// the private temporary folder, removed afterwards.
void ImportAsDrawing(const std::uint8_t* data, std::size_t size, TGLSceneManager& m) {
  std::string pattern;
  try {
    pattern = TqvoConfig::GetTempDir() + "dxfpool_fuzz_XXXXXX";
  } catch (const std::exception&) {
    return;
  }
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return;
  bool ok = true;
  for (std::size_t done = 0; done < size && ok;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  try {
    if (ok) {
      auto drawing = DXF_Object::CreateFromFile(name.data(), nullptr);
      TMyGLGraphic* g = m.Sceneqvo->AddGraphic(m.Sceneqvo->AddGroup(nullptr));
      DXFToBlockPool(*drawing, *m.BlockPool, *g, 1);
    }
  } catch (const std::exception&) {
  }
  ::unlink(name.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TGLSceneManager m(false, nullptr, nullptr);
  TMemoryStream text(std::string(reinterpret_cast<const char*>(data), size));
  try {
    TDXF dxf;
    if (dxf.LoadFromStream(text)) {
      std::vector<std::string> skip;
      dxf.ConvertBlocksToPool(m.BlockPool, "", &skip);
    }
  } catch (const std::exception&) {
  }
  ImportAsDrawing(data, size, m);
  return 0;
}
