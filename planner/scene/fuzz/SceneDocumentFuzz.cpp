// The scene- and block-document readers on arbitrary input: plain or
// bzip2-compressed XML. Bad input must end in an exception, never a crash.
// Besides the built-in classes (containers, primitives and polylines in
// blocks, objects of unknown types) a placed holder of material proxies
// is registered, so proxy elements are read as well. Seeds: corpus/.
#include <cstdint>
#include <string>

#include "BZip2Streams.h"
#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"
#include "tests/SceneTestSupport.h"

using namespace kelmoria;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (text.rfind("BZh", 0) == 0) {
    try {
      TMemoryStream packed(text), plain;
      BZDecompressStream(&packed, &plain);
      text = plain.DataString();
    } catch (const std::exception&) {
      return 0;
    }
  }
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size())) return 0;
  auto root = doc.child("XML");
  static const bool registered = [] {
    testing_support::TProxyHolder::Register("TMyGLGraphic");
    return true;
  }();
  (void)registered;
  static TGLSceneManager scene(false, nullptr, nullptr);
  try {
    if (std::string(root.attribute("type").value()) == "Kelmoria block") {
      std::vector<int> o, n;
      scene.LoadBlockXML(root, o, n, false, true);
    } else {
      scene.LoadFromXML(root);
    }
  } catch (const Tqvo_exception&) {
  }
  // What was read must write back without failing.
  pugi::xml_document out;
  scene.SaveToXML(out.append_child("XML"), false);
  if (scene.Sceneqvo->Count() > 200) scene.ClearScene();
  return 0;
}
