// The blocks and model-space inserts of a DXF file as the project's reader
// sees them (kept apart from the scene headers).
#include <string>
#include <vector>

#include "DXF_structs.h"

namespace kelmoria {

std::vector<std::string> ReadBackDXFBlockNames(const std::string& Path, int& ModelInserts) {
  auto d = DXF_Object::CreateFromFile(Path, nullptr);
  std::vector<std::string> names;
  ModelInserts = 0;
  for (const auto& layer : d->Layers)
    for (const auto& list : layer->Lists)
      for (const auto& e : list->Entities) {
        if (auto* b = dynamic_cast<const Block_*>(e.get())) names.push_back(b->Name);
        if (dynamic_cast<const Insert_*>(e.get())) ++ModelInserts;
      }
  return names;
}

}  // namespace kelmoria
