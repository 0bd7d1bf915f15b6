/*
 * Gives the scene tests small placed classes that can be saved and loaded without the real
 * graphic. A registration call ties an XML type name to a factory, and the load functions then
 * rebuild the children under the object the factory made. Proxies are stored by the name and
 * version of their block, so a loaded graphic finds its blocks again only through the manager's
 * BlockPool.
 */
#pragma once
// Stand-ins for the placed classes of other parts: a graphic with one key
// of its own and proxies that use a pool block and a library material.

#include "GLMaterialProxyObject.h"
#include "GLSceneManager.h"

namespace kelmoria::testing_support {

struct FakeViewer : gl::TGLSceneViewer {
  int Width() const override { return 320; }
  int Height() const override { return 240; }
};

class TTestProxy : public gl::TGLProxyObject, public TGLBlockUser {
 public:
  const char* ClassName() const override { return "TTestProxy"; }
  std::string MaterialName;
  // Null when there is no master or the master is not a TGLBlock; SaveToXML then writes "nil" for
  // name and version.
  const TGLBlock* UsedBlock() const override { return dynamic_cast<const TGLBlock*>(MasterObject); }
  std::string UsedMaterialName() const override { return MaterialName; }
};

class TTestGraphic : public TGLObjectContainer {
 public:
  using TGLObjectContainer::TGLObjectContainer;
  // Same string as in SaveToXML and RegisterTestClasses; change all three together.
  const char* ClassName() const override { return "TMyGLGraphic"; }
  std::string Farbe = "rot";

  TTestProxy* AddProxy(TGLBlock* block, const std::string& material) {
    auto* p = AddNewChild<TTestProxy>();
    p->MasterObject = block;
    p->MaterialName = material;
    // MasterObject is set directly above, so the use is counted by hand here. A null block is
    // allowed and counts nothing.
    if (block) ++block->IsUsed;
    return p;
  }
  void SaveToXML(TXMLOut Parent) const override {
    auto n = SaveContainerKeys(Parent, "TMyGLGraphic");
    AddXMLValue(n, "farbe", Farbe);
    auto children = n.append_child("children");
    for (int i = 0; i < Count(); ++i)
      if (auto* p = dynamic_cast<const TTestProxy*>(Children(i))) {
        auto o = children.append_child("object");
        auto* b = p->UsedBlock();
        AddXMLValue(o, "blockname", b ? b->Nameqvo : "nil");
        AddXMLValue(o, "blockversion", b ? b->Version : "nil");
        AddXMLValue(o, "materialname", p->MaterialName);
      }
  }
  void LoadFromXML(pugi::xml_node Node) override {
    LoadContainerKeys(Node);
    Farbe = RequiredXMLValue(Node, "farbe");
    for (auto o : Node.child("children").children("object")) {
      // The block has to be in the pool before the graphic is loaded. A null result still yields a
      // proxy, only without a block.
      TGLBlock* b = SceneManager()->BlockPool->FindBlock(o.child("blockname").text().get(), o.child("blockversion").text().get());
      AddProxy(b, o.child("materialname").text().get());
    }
  }
};

// A placed object holding real material proxies, as the placed graphic
// does, stored under the XML type it is registered with.
class TProxyHolder : public TGLObjectContainer {
 public:
  TProxyHolder(TGLSceneManager* Manager, std::string Type) : TGLObjectContainer(Manager), type_(std::move(Type)) {}
  // The pointer refers to type_, so it is valid only while this holder lives.
  const char* ClassName() const override { return type_.c_str(); }
  void SaveToXML(TXMLOut Parent) const override {
    auto children = SaveContainerKeys(Parent, type_.c_str()).append_child("children");
    for (int i = 0; i < Count(); ++i)
      if (auto* p = dynamic_cast<const TGLMaterialProxyObject*>(Children(i))) p->SaveToXML(children, false);
  }
  void LoadFromXML(pugi::xml_node Node) override {
    LoadContainerKeys(Node);
    for (auto o : Node.child("children").children("object")) {
      auto* p = AddNewChild<TGLMaterialProxyObject>(SceneManager());
      p->Name = o.attribute("name").value();
      p->LoadFromXML(o, false);
    }
  }
  static void Register(const std::string& Type) {
    // Type is captured by value because the factory is called after Register has returned; a
    // reference would dangle.
    RegisterPlacedObjectClass(Type, [Type](TGLSceneManager& m) { return std::make_unique<TProxyHolder>(&m, Type); });
  }

 private:
  std::string type_;
};

inline void RegisterTestClasses() {
  RegisterPlacedObjectClass("TMyGLGraphic", [](TGLSceneManager& m) { return std::make_unique<TTestGraphic>(&m); });
}

inline TTestGraphic* AddGraphic(TGLSceneManager& m, const std::string& name, gl::TGLBaseSceneObject* parent = nullptr) {
  // Without a parent the graphic goes to the manager's Sceneqvo. The tree takes ownership and the
  // caller gets a borrowed pointer.
  auto* g = static_cast<TTestGraphic*>((parent ? parent : m.Sceneqvo)->AddChild(std::make_unique<TTestGraphic>(&m)));
  g->Name = name;
  return g;
}

}  // namespace kelmoria::testing_support
