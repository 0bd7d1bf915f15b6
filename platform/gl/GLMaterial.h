#pragma once
// Materials and the material library. A material names a library material
// (LibMaterialName, looked up in MaterialLibrary when drawn) or carries its
// own colours and texture.

#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "GLVectorGeometry.h"

namespace kelmoria::gl {

struct TGLFaceProperties {
  TVector Ambient{0.2f, 0.2f, 0.2f, 1};
  TVector Diffuse{0.8f, 0.8f, 0.8f, 1};
  TVector Emission{0, 0, 0, 1};
  TVector Specular{0, 0, 0, 1};
  int Shininess = 0;  // 0..128
};

enum class TGLTextureMode { tmDecal, tmModulate, tmBlend, tmReplace };
enum class TGLBlendingMode { bmOpaque, bmTransparency, bmAdditive };

enum class TGLTextureMappingMode { tmmUser, tmmCubeMapReflection };

struct TGLTexture {
  QImage Image;
  // The file the picture was read from (a persistent image), else empty.
  std::string FileName;
  TGLTextureMappingMode MappingMode = TGLTextureMappingMode::tmmUser;
  bool Disabled = true;
  TGLTextureMode TextureMode = TGLTextureMode::tmDecal;
};

class TGLMaterialLibrary;

// A further texture unit (multitexture), drawn over the base texture.
struct TGLTextureExItem {
  int TextureIndex = 0;
  TGLTexture Texture;
  TGLTextureMappingMode MappingMode = TGLTextureMappingMode::tmmUser;
  TVector EnvColor{0, 0, 0, 0};
};

struct TGLMaterial {
  TGLFaceProperties FrontProperties;
  TGLFaceProperties BackProperties;
  TGLBlendingMode BlendingMode = TGLBlendingMode::bmOpaque;
  TGLTexture Texture;
  std::vector<TGLTextureExItem> TextureEx;
  std::string LibMaterialName;
  TGLMaterialLibrary* MaterialLibrary = nullptr;
};

struct TGLLibMaterial {
  std::string Name;
  TGLMaterial Material;
  TAffineVector TextureScale{1, 1, 1};
  TAffineVector TextureOffset{0, 0, 0};
  int Tag = 0;
};

class TGLMaterialLibrary {
 public:
  int Count() const { return static_cast<int>(materials_.size()); }
  TGLLibMaterial* Materials(int i) const { return materials_[static_cast<std::size_t>(i)].get(); }
  // Appends a material of that name (names are compared exactly).
  TGLLibMaterial* Add(const std::string& name);
  TGLLibMaterial* LibMaterialByName(const std::string& name) const;
  bool Delete(const std::string& name);
  void Clear() { materials_.clear(); }

 private:
  std::vector<std::unique_ptr<TGLLibMaterial>> materials_;
};

// The material that draws: the library's when the name is found there.
const TGLMaterial& EffectiveMaterial(const TGLMaterial& m);

}  // namespace kelmoria::gl
