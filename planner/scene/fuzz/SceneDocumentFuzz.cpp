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

using namespace kelmoria;

namespace {
class TProxyHolder : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  const char* ClassName() const override { return "TMyGLGraphic"; }
  void SaveToXML(pugi::xml_node Parent) const override {
    auto children = SaveContainerKeys(Parent, "TMyGLGraphic").append_child("children");
    for (int i = 0; i < Count(); ++i)
      if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Children(i))) p->SaveToXML(children, false);
  }
  void LoadFromXML(pugi::xml_node Node) override {
    LoadContainerKeys(Node);
    for (auto o : Node.child("children").children("object")) {
      auto* p = AddNewChild<TGLMaterialProxyObject>(SceneManager());
      p->LoadFromXML(o, false);
    }
  }
};
}  // namespace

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
    RegisterPlacedObjectClass("TMyGLGraphic", [](TGLSceneManager& m) { return std::make_unique<TProxyHolder>(&m); });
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
