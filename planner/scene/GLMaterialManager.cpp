#include "GLMaterialManager.h"

namespace kelmoria {

void TGLMaterialManager::Clear() {
  MaterialLibrary.Clear();
  kept_.reset();
}

void TGLMaterialManager::SaveToXML(pugi::xml_node Node, bool) const {
  if (auto kept = kept_.child("materialmanager"))
    Node.append_copy(kept);
  else
    Node.append_child("materialmanager");
}

namespace {
// The library knows the kept materials by name, so proxies and texts that
// name them keep their names.
void AddNamed(gl::TGLMaterialLibrary& Library, pugi::xml_node Section) {
  for (auto c : Section.children()) {
    const std::string name = c.attribute("name").value();
    if (!name.empty() && !Library.LibMaterialByName(name)) Library.Add(name);
  }
}
}  // namespace

void TGLMaterialManager::LoadFromXML(pugi::xml_node Section) {
  Clear();
  kept_.append_copy(Section);
  AddNamed(MaterialLibrary, Section);
}

void TGLMaterialManager::TakeFrom(TGLMaterialManager& Other) {
  MaterialLibrary = std::move(Other.MaterialLibrary);
  Other.MaterialLibrary.Clear();
  kept_.reset(Other.kept_);
}

void TGLMaterialManager::SaveUsedToXML(const std::vector<std::string>& Names, pugi::xml_node Node, bool) const {
  auto s = Node.append_child("materialmanager");
  auto kept = kept_.child("materialmanager");
  for (auto c : kept.children())
    for (const auto& n : Names)
      if (n == c.attribute("name").value()) {
        s.append_copy(c);
        break;
      }
}

void TGLMaterialManager::LoadBlockXML(pugi::xml_node Section) {
  auto kept = kept_.child("materialmanager");
  if (!kept) kept = kept_.append_child("materialmanager");
  for (auto c : Section.children()) {
    const std::string name = c.attribute("name").value();
    bool known = false;
    for (auto k : kept.children())
      if (name == k.attribute("name").value()) known = true;
    if (!known) kept.append_copy(c);
  }
  AddNamed(MaterialLibrary, Section);
}

}  // namespace kelmoria
