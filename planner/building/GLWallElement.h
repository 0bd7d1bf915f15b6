#pragma once
// Doors, windows and openings set into a wall: a holder cube carrying the
// position along the wall and the half turn, the part proxies (frame,
// threshold, sashes), the cut body the wall subtracts from its faces and
// the plan symbol. Sizes stretch the parts' meshes instead of replacing
// them.

#include <pugixml.hpp>

#include <array>
#include <string>
#include <vector>

#include "GLMaterialProxyObject.h"
#include "GLWall.h"
#include "WallElementDXF.h"

namespace kelmoria {

// Element kinds (Mode).
enum : int { weWindow = 0, weDoor = 1, weOpening = 2, weWindowPlain = 3 };

// The plan symbol's object; its colour fills the outline.
class TGLWallElementSymbol : public gl::TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLDirectOpenGL"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  gl::TVector Diffuse{1, 1, 1, 1};
};

// One sash: pane, sash frame and handle.
class TGLWE_Fluegel : public gl::TGLBaseSceneObject {
 public:
  explicit TGLWE_Fluegel(TGLSceneManager* Manager = nullptr);
  const char* ClassName() const override { return "TGLWE_Fluegel"; }
  void Assign(const gl::TGLBaseSceneObject& Source) override;
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;

  TGLMaterialProxyObject* Scheibe = nullptr;
  TGLMaterialProxyObject* Fenster = nullptr;
  TGLMaterialProxyObject* Griff = nullptr;

 protected:
  TGLWE_Fluegel(const TGLWE_Fluegel& Other) : TGLBaseSceneObject(Other) {}
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;

 private:
  void Relink(const TGLWE_Fluegel& Source);
};

// The outline, glass, handle mark, leaf and arc of the plan symbol in
// holder-cube coordinates (x along the wall, z across it) for the
// unswapped element; pairs of points, and the arc as a polyline.
struct TWallElementSymbolShape {
  struct TPoint2 {
    float x, z;
  };
  std::vector<std::array<TPoint2, 2>> Lines;
  std::vector<TPoint2> Arc;
  std::array<TPoint2, 4> Fill{};
  bool Glass = false;  // band -w/2..w/2, -0.05..0.05
};
TWallElementSymbolShape WallElementSymbolShape(int Mode, float Width, float Thickness);

class TGLWallElement : public TGLWallElementBase {
 public:
  // Owner: the wall (or an object inside one) that will hold the element,
  // or nullptr for a template or a preview.
  explicit TGLWallElement(gl::TGLBaseSceneObject* Owner = nullptr);
  ~TGLWallElement() override;
  const char* ClassName() const override { return "TGLWallElement"; }
  void Assign(const gl::TGLBaseSceneObject& Source) override;
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;

  TGLMaterialProxyObject* Rahmen = nullptr;
  TGLMaterialProxyObject* Schwelle = nullptr;
  gl::TGLDummyCube* Fluegel = nullptr;
  gl::TGLFreeForm* SchnittObjekt = nullptr;
  TGLWallElementSymbol* WallElement2D = nullptr;
  gl::TGLDummyCube* Holder = nullptr;

  float Width = 1;
  std::string Description;
  float Height = 1;
  int Mode = weWindow;
  bool AnschlagWechseln = false;
  bool DrehenUm180 = false;
  float FittedThickness = 0.24f;
  bool Render2D = true;
  bool ShowText = false;
  std::string FileName;
  bool Render3DMeshes = true;
  bool Render3DLines = false;
  bool Render3DWhite = false;
  // The scene manager the element was created for, or for a copy that of
  // the wall holding it (a detached copy has none and gives no id back).
  TGLSceneManager* SceneManager() const;
  // The scene that took the element over (a scene read into a trial
  // manager moves on to the real one).
  void SetSceneManager(TGLSceneManager* Manager) { manager_ = Manager; }

  // ---- the wall
  TGLWall* Wall() const { return dynamic_cast<TGLWall*>(Parent()); }
  float WallThickness() const;

  // ---- placement (metres)
  float GetAbstandP1() const override;
  void SetAbstandP1(float Value) override;
  float GetBruestung() const;
  void SetBruestung(float Value);
  float GetAbstandLinks() const;
  void SetAbstandLinks(float Value);
  float GetAbstandRechts() const;
  void SetAbstandRechts(float Value);
  float GetAbstandWandLinks() const;
  void SetAbstandWandLinks(float Value);
  float GetAbstandWandRechts() const;
  void SetAbstandWandRechts(float Value);
  void MoveToPoint(const gl::TAffineVector& Point);
  gl::TAffineVector GetWallPosition() const;

  // ---- size and switches
  // Sizes of 0 or below (and not numbers), and a width beyond the wall's
  // length, are refused: the parts stretch by new / old.
  void SetWidth(float Value);
  void SetHeight(float Value);
  void FitToWallThickness() override;
  void SetAnschlagWechseln(bool Value);
  void SetDrehenUm180(bool Value);
  void SetRender2D(bool Value) override;
  void SetRender3DMeshes(bool Value) override;
  void SetRender3DLines(bool Value) override;
  void SetLineColor(TColor Color) override;
  void SetRender3DWhite(bool Value) override;
  void SetTransparent(bool Value) override;
  bool Blended() const override;
  void SetID(int Value);

  // ---- sash colours and materials (first sash; every sash when set)
  TColor GetFensterColor() const;
  TColor GetScheibeColor() const;
  TColor GetGriffColor() const;
  std::string GetFensterMaterial() const;
  std::string GetScheibeMaterial() const;
  std::string GetGriffMaterial() const;
  void SetFensterColor(TColor Color);
  void SetGriffColor(TColor Color);
  void SetScheibeColor(TColor Color);
  void SetFensterMaterial(const std::string& Name);
  void SetGriffMaterial(const std::string& Name);
  void SetScheibeMaterial(const std::string& Name);
  std::vector<TGLWE_Fluegel*> Sashes() const;

  // ---- geometry for the wall and the dimension lines
  gl::TAffineVector GetCornerPoint(int Corner) const;
  void FindNearestCorner(const gl::TAffineVector& P, float& Best, gl::TGLBaseSceneObject*& BestObject, int& Corner,
                         gl::TAffineVector& BestPoint) override;
  const gl::TMeshObject* CutBody() const override;
  float ElementWidth() const override { return Width; }
  float ElementHeight() const override { return Height; }
  gl::TMatrix GetCutMatrix() const override;

  // ---- files and XML
  // Raises EWallElementFileError (German message) when the file cannot be
  // read, decompressed or parsed, or its element is unsound; a document
  // of another type leaves the element as it was (false).
  bool LoadFromFile(const std::string& Path);
  bool LoadFromBytes(const std::string& Compressed);
  void LoadFromXML(pugi::xml_node Node, bool FromScene);
  void SaveToXML(pugi::xml_node Parent, bool OmitGeometry) const;
  // The bzip2-compressed document of the element as a file holds it.
  std::string SaveToBytes() const;

  // ---- outputs
  // The four clear distances of the plan symbol's texts (text 1 to 4),
  // measured to the wall's face corners.
  std::array<float, 4> SymbolTextDistances() const;
  void DrawToCanvas(QPainter& Canvas) const override;
  // Into the block Export.Blocks[Target]: the element's blocks are added
  // to Export and inserted there.
  void ExportDXF(TDXFExportContext& Export, std::size_t Target, bool ThreeD, bool Lines, bool Faces) const;
  void ExportX3D(pugi::xml_node Parent, bool WriteTextures, const std::string& ExportFolder);
  void ExportPOVRay(std::vector<std::string>& Lines);

 protected:
  TGLWallElement(const TGLWallElement& Other);
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;

 private:
  void Relink(const TGLWallElement& Source);
  // Every part proxy: Rahmen, Schwelle, then each sash's Fenster, Scheibe, Griff.
  std::vector<TGLMaterialProxyObject*> Parts() const;
  // Axis 0 (x), 1 (y) or 2 (z) of every part's mesh times New / Old.
  void StretchParts(int Axis, float New, float Old);
  gl::TMatrix HolderToWall() const;

  TGLSceneManager* manager_ = nullptr;
};

class EWallElementFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelmoria
