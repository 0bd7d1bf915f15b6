#pragma once
// The catalogue graphics (ODB) of a configured article: the 2D list (plan
// symbol) and the 3D list (body) as proxies of pool blocks. Primitives are
// built on the spot; catalogue geometry stands in as an empty named block
// and is listed in the block records for the host to supply; the
// materials the host must resolve are listed in the layer records.

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLMaterialManager.h"

namespace kelmoria {

class TGLMaterialProxyObject;
class TGLObjectContainer;
class TGLSceneManager;
class TMyGLGraphic;

struct ODBReadContext {
  TMyGLGraphic* Graphic = nullptr;
  bool Filled = false;
  std::vector<TOFMLBLockRecord>* Blocks = nullptr;
  std::vector<TOFMLLayerRecord>* Layers = nullptr;
  // The last CSG element's material, for later imports without their own.
  std::string CSGLayer, CSGMaterial, CSGFirstPart;
};

// Raised when a hole solid cannot be built; it ends the whole import.
class EODBHoleError : public std::runtime_error {
 public:
  EODBHoleError();
};

void ReadODB2DList(pugi::xml_node Element, TMyGLGraphic* Graphic, std::vector<TOFMLBLockRecord>& BlockRecords);
void ReadODB3DList(pugi::xml_node Element, TMyGLGraphic* Graphic, std::vector<TOFMLBLockRecord>& BlockRecords,
                   std::vector<TOFMLLayerRecord>& LayerRecords);
bool ReadODB2DElement(pugi::xml_node Element, gl::TGLBaseSceneObject& Parent, ODBReadContext& Context);
bool ReadODB3DElement(pugi::xml_node Element, gl::TGLBaseSceneObject& Parent, ODBReadContext& Context);

float ClampToRange(float Value, float Bound1, float Bound2);
float ClampAngleToRange(float Value, float Bound1, float Bound2);

}  // namespace kelmoria
