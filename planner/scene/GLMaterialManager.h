#pragma once
// The material manager: owner of the library every proxy draws with. Until
// the library's own section reader is in place, the section of a loaded
// document is kept as it was read and written back unchanged, so a round
// trip loses nothing.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class TGLMaterialManager : public gl::TGLDummyCube {
 public:
  const char* ClassName() const override { return "TGLMaterialManager"; }
  gl::TGLMaterialLibrary MaterialLibrary;

  void Clear();
  void SaveToXML(pugi::xml_node Node, bool SaveTextures) const;
  void LoadFromXML(pugi::xml_node Section);
  // Only the named materials.
  void SaveUsedToXML(const std::vector<std::string>& Names, pugi::xml_node Node, bool SaveTextures) const;
  // Adds a block document's materials, keeping existing ones.
  void LoadBlockXML(pugi::xml_node Section);
  // Takes over the materials of another manager (a loaded document).
  void TakeFrom(TGLMaterialManager& Other);

 private:
  pugi::xml_document kept_;  // <materialmanager> as read
};

}  // namespace kelmoria
