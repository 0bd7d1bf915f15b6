#pragma once
// A placed piece of furniture or drawn object: material proxies of shared
// pool blocks for its body (first holder) and its plan symbol (second
// holder). Before each draw it chooses what shows and how, from the root's
// plan switches and its own plan style; it reads and writes its element of
// the scene documents and takes part in the plan print and the exports.

#include <string>

#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"

namespace kelmoria {

// The Tag of the object modeller's root: its graphics keep their state.
inline constexpr int ObjectModellerRootTag = 101;

class TMyGLGraphic : public TGLObjectContainer, public TGraphicProxies {
 public:
  explicit TMyGLGraphic(TGLSceneManager* Manager);
  const char* ClassName() const override { return "TMyGLGraphic"; }
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;
  // Container copy, then the plan style, render switches, texts and flags
  // as values; the holders are the own children at the source's places.
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  TGLObjectContainer* Proxys2D() const override { return proxys2D_; }
  TGLObjectContainer* Proxys3D() const override { return proxys3D_; }
  TGLMaterialProxyObject* AddProxy2D();
  TGLMaterialProxyObject* AddProxy3D();

  TColor Color2D() const { return color2D_; }
  void SetColor2D(TColor Value);
  const std::string& Texture2D() const { return texture2D_; }
  void SetTexture2D(const std::string& Value);
  int PatternIndex() const { return patternIndex_; }
  void SetPatternIndex(int Value);
  bool Render3DLines() const { return render3DLines_; }
  bool Render3DMeshes() const { return render3DMeshes_; }
  bool Render3DWhite() const { return render3DWhite_; }
  void SetRender3DLines(bool Value);
  void SetRender3DMeshes(bool Value);
  void SetRender3DWhite(bool Value);
  bool OldRender3DLines() const { return oldLines_; }
  bool OldRender3DMeshes() const { return oldMeshes_; }
  bool OldRender3DWhite() const { return oldWhite_; }
  // The Old copies when SetOldRenderMode; the body proxies in one call.
  void SetRenderMode3D(bool Meshes, bool Lines, bool White);
  // The plan style the body proxies use while the body draws in plan view.
  void Set2DStyle(bool Fill, const std::string& MaterialName, int Pattern, TColor Colour);
  void SetLineStyle2D(int Width, TColor Colour);
  void SetLineStyle3D(int Width, TColor Colour);
  void SetLineWidth3D(int Width);
  bool HasVisibleProxies() const;
  // Drawn in the blended pass: a body proxy is transparent.
  bool IsBlended() const;

  bool SetOldRenderMode = true;
  bool Transparent = false;
  bool Multitexture = false;
  std::string ObjectText;
  gl::TAffineVector ObjectTextOffset{0, 0, 0};
  int LineWidth2D = 1;
  TColor LineColor2D = 0;

  bool UpdateVisibility() override;
  void SetEditMaterial(bool On) override;
  // The plan holder while the root draws the plan and it has a symbol,
  // else the body holder; the zero box when that holder is empty.
  void ContainerBounds(gl::TAffineVector& Min, gl::TAffineVector& Max) const override;
  // The body measured as in 3D whatever the view.
  gl::TAffineVector GetDimensions() const override;
  void Draw2D(QPainter& Canvas) override;
  void SaveToXML(TXMLOut Parent) const override;
  void LoadFromXML(pugi::xml_node Node) override;
  void ExportPOVRay(std::vector<std::string>& Lines) override;
  void ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder) override;

 private:
  template <class F>
  void ForProxies(TGLObjectContainer* Holder, F f) const {
    if (!Holder) return;
    for (int i = 0; i < Holder->Count(); ++i)
      if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(Holder->Children(i))) f(*p);
  }
  TGLqvoScene* Root() const;

  TGLObjectContainer* proxys3D_ = nullptr;
  TGLObjectContainer* proxys2D_ = nullptr;
  TColor color2D_;
  std::string texture2D_;
  int patternIndex_;
  bool render3DLines_ = false, render3DMeshes_ = true, render3DWhite_ = false;
  bool oldLines_ = false, oldMeshes_ = true, oldWhite_ = false;
};

}  // namespace kelmoria
