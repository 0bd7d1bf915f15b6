#pragma once
// A material proxy places one shared pool block into the scene with a
// material of its own (colour or library material, half transparency,
// reflection layer, texture repeat and rotation, plan style and hatch).
// Without a block it groups further proxies; it may own meshes and
// polylines read from a scene file. The renderer draws it.

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GLBlockPool.h"
#include "GLObjectGeometry.h"
#include "SceneXMLOut.h"

class QPainter;

namespace kelmoria {

class TGLSceneManager;

// The planner-wide switch of the reflection layer (planning settings).
extern bool UseMultiTexture;
// Set by the renderer once a context reports GL_ARB_multitexture.
extern bool MultiTextureSupported;

// 32 x 32 polygon stipples, 128 bytes each, in hatch pattern order.
using TStipplePattern = std::array<std::uint8_t, 128>;
const std::array<TStipplePattern, 8>& StipplePatterns();

class TGLMaterialProxyObject : public gl::TGLProxyObject, public TGLBlockUser {
 public:
  // The manager gives the material library; nullptr: found through the tree.
  explicit TGLMaterialProxyObject(TGLSceneManager* Manager = nullptr);
  ~TGLMaterialProxyObject() override;
  const char* ClassName() const override { return "TGLMaterialProxyObject"; }
  TGLMaterialProxyObject(const TGLMaterialProxyObject&) = delete;

  gl::TGLMaterial Material;
  std::string EditSavedMaterialName;
  double TexturRotation = 0;
  std::string TextureVector;
  bool TextureRepeat = false;
  bool EditMaterialActive = false;
  bool RenderWhite = false;
  int ProxyNr = 0;
  int ProxyRef = -1;
  std::string Style2DMaterialName;
  TColor Style2DColor = 0;
  bool Style2DActive = false;
  int LineWidth = 1;
  TColor LineColor = 0;
  bool Rauto = false;

  const std::string& OldMaterialName() const { return oldMaterialName_; }
  bool MultiTexture() const { return multiTexture_; }
  bool Transparent() const { return transparent_; }
  int PatternIndex() const { return patternIndex_; }
  TGLBlock* Block() const { return dynamic_cast<TGLBlock*>(MasterObject); }

  // Binds a block (counted) and gives the one bound before back.
  void SetMasterObject(gl::TGLBaseSceneObject* Master);
  void SetMaterial(const gl::TGLMaterial& Value);
  void SetTransparent(bool On);
  void SetMultiTexture(bool On);
  void RestoreLibraryMaterial();
  void SetEditMaterial(bool On);
  void SetColor(const gl::TVector& Color);
  void SetMaterialName(const std::string& Name);
  // 0 is stored as -1; child proxies get the value unchanged.
  void SetPatternIndex(int Value);
  void SetRenderWhite(bool Value);
  void SetStyle2D(bool Active, const std::string& MaterialName, TColor Color, int Pattern);
  void SetLineWidth(int Width);
  void SetContour(int Width, TColor Color);
  void SetShowLines(bool On);
  void SetShowFaces(bool On);
  void SetRenderMode(bool Faces, bool Lines, bool White);
  bool HasVisibleContent() const;
  // Extent of the box (children included) times the scale.
  gl::TAffineVector GetDimensions() const;
  void SetDimensions(const gl::TAffineVector& Target);
  // Texture scales (s, t) for the absolute size, rotation in degrees.
  std::array<float, 2> GetTextureScale(const gl::TAffineVector& Size, double Rotation) const;
  // The outline of the block's first mesh (its scale and position applied),
  // edges turned round when the proxy mirrors against its container;
  // nothing without a block or without a mesh in it.
  std::optional<gl::TGLSilhouette> GenerateSilhouette(const gl::TGLSilhouetteParameters& Parameters) const;
  // Box of the block and the child proxies in the proxy's frame.
  bool ProxyBounds(gl::TAffineVector& Min, gl::TAffineVector& Max) const;

  void SaveToXML(TXMLOut Parent, bool OmitGeometry) const;
  // A failure leaves what was read so far; with Reuse the children at
  // the same positions read their elements.
  void LoadFromXML(pugi::xml_node Node, bool Reuse);
  // Ray-tracer text: the block under its component name, or the child
  // proxies, with the proxy's texture and matrix.
  void ExportPOVRay(std::vector<std::string>& Lines);
  // X3D: a Transform with a ProtoInstance of the block; textures are
  // written below ExportFolder when WriteTextures.
  void ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder);
  // Onto the plan print: the block in the proxy's line style, then the
  // child proxies in ascending height.
  void Render2D(QPainter& Canvas);

  const TGLBlock* UsedBlock() const override { return dynamic_cast<const TGLBlock*>(MasterObject); }
  std::string UsedMaterialName() const override;

  TGLSceneManager* SceneManager() const;
  // Re-points the proxy and its child proxies to another manager (a
  // loaded document taken over) and its library.
  void SetSceneManager(TGLSceneManager* Manager);
  gl::TGLMaterialLibrary* Library() const;

 protected:
  // Binds the same block (counted) and makes its own private copies.
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;

 private:
  std::string CopyName(const std::string& Base) const;
  gl::TGLLibMaterial* MakeCopy(bool FromColour);
  gl::TGLTextureExItem ChromeLayer() const;
  template <class F>
  void ForChildProxies(F f) {
    for (int i = 0; i < Count(); ++i)
      if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Children(i))) f(*p);
  }

  TGLSceneManager* manager_;
  std::string oldMaterialName_;
  bool multiTexture_ = false;
  bool transparent_ = false;
  int patternIndex_ = -1;
};

}  // namespace kelmoria
