// The catalogue graphics readers on arbitrary XML: the text is read as
// the 3D list and as the 2D list of a graphic. Bad input must end in a
// refusal or an exception, never a crash.
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "GLPrimitives.h"
#include "GLSceneManager.h"
#include "MyGLGraphic.h"
#include "ODBReader.h"

using namespace kelmoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterPrimitiveClasses();
    return true;
  }();
  (void)registered;
  static TGLSceneManager scene(false, nullptr, nullptr);
  pugi::xml_document doc;
  if (!doc.load_buffer(data, size)) return 0;
  TMyGLGraphic* g = scene.Sceneqvo->AddGraphic(nullptr);
  std::vector<TOFMLBLockRecord> blocks;
  std::vector<TOFMLLayerRecord> layers;
  try {
    ReadODB3DList(doc.first_child(), g, blocks, layers);
  } catch (const std::exception&) {
  }
  try {
    ReadODB2DList(doc.first_child(), g, blocks);
  } catch (const std::exception&) {
  }
  scene.Sceneqvo->Remove(g);
  scene.BlockPool->RemoveUnusedBlocks();
  return 0;
}
