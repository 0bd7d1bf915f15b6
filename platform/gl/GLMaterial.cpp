/*
 * Keeps named materials and finds the one to draw with. The library owns each material through a
 * unique_ptr, so pointers from Add stay valid while the list grows, until Delete or Clear.
 */
#include "GLMaterial.h"

#include <algorithm>

namespace kelmoria::gl {

// A name already present is added again; lookup and Delete take the first match.
TGLLibMaterial* TGLMaterialLibrary::Add(const std::string& name) {
  materials_.push_back(std::make_unique<TGLLibMaterial>());
  materials_.back()->Name = name;
  return materials_.back().get();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) const {
  for (const auto& m : materials_)
    if (m->Name == name) return m.get();
  return nullptr;
}

bool TGLMaterialLibrary::Delete(const std::string& name) {
  auto it = std::find_if(materials_.begin(), materials_.end(), [&](const auto& m) { return m->Name == name; });
  if (it == materials_.end()) return false;
  materials_.erase(it);
  return true;
}

const TGLMaterial& EffectiveMaterial(const TGLMaterial& m) {
  if (!m.LibMaterialName.empty() && m.MaterialLibrary)
    if (auto* lib = m.MaterialLibrary->LibMaterialByName(m.LibMaterialName)) return lib->Material;
  return m;
}

}  // namespace kelmoria::gl
