#pragma once
// A room: a closed loop of floor nodes with its name and area texts, plan
// colour and hatch, 3D floor material and the colour and material it gives
// to the inner faces of its walls.

#include <pugixml.hpp>

#include <QPainter>

#include <array>
#include <string>
#include <vector>

#include "GLObjectGeometry.h"
#include "GLObjects.h"
#include "POVRayText.h"

namespace kelmoria {

class TGLFloor;
class TGLWall;

// The decimal separator of the area text: the user's (from the locale),
// "." while a document is read (TDecimalPointScope).
char AreaDecimalSeparator();
struct TDecimalPointScope {
  TDecimalPointScope();
  ~TDecimalPointScope();
  TDecimalPointScope(const TDecimalPointScope&) = delete;
  TDecimalPointScope& operator=(const TDecimalPointScope&) = delete;

 private:
  int previous_;
};

// Centroid of the closed polygon (x, z) by the shoelace sums; (0, 0) for a
// polygon without area.
std::array<double, 2> PolygonCentroid(const std::vector<std::array<double, 2>>& Points);
// Even-odd crossing test.
bool PointInPolygon(const std::vector<std::array<double, 2>>& Polygon, double X, double Z);
// The area text: rounded half to even to 2 decimals, " m²" or " sq.ft.".
std::string AreaText(double SquareMetres, bool Inch);

// Triangles of a closed outline in the floor plane (x, z), as the GLU
// tessellator gives them; combined vertices at crossing edges are appended
// to Vertices. Seen along the normal (0, Up ? 1 : -1, 0).
struct TRoomTessellation {
  std::vector<gl::TAffineVector> Vertices;
  std::vector<int> Triangles;  // index triples into Vertices
  int Combined = 0;            // vertices the tessellator combined
};
TRoomTessellation TessellateOutline(const std::vector<gl::TAffineVector>& Outline, bool Up);

class TGLRoom : public gl::TGLCustomSceneObject {
 public:
  explicit TGLRoom(TGLFloor* Owner = nullptr);
  const char* ClassName() const override { return "TGLRoom"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;
  void Assign(const gl::TGLBaseSceneObject& Source) override;
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;

  std::vector<int> nodeindices;
  gl::TGLSpaceText* AreaTextObject = nullptr;  // AreaText
  gl::TGLSpaceText* NameText = nullptr;
  std::string description;
  gl::TGLMaterial Material2D;
  gl::TGLMaterial Material3D;
  TColor iwallcolor = 0xFFFFFF;
  std::string iwallmaterial;
  int patternindex = 3;
  gl::TAffineVector textdeltapos{0, 0, 0};
  bool showtextin3d = true;
  bool ShowArea = true;
  bool Render2D = true;
  bool RenderWhite = false;

  TGLFloor* Floor() const;
  // The positions of the room's nodes in loop order (indices out of the
  // node list are left out).
  std::vector<gl::TAffineVector> NodePositions() const;
  std::vector<TGLWall*> GetBoundingWalls() const;
  // The corners of the area polygon along the inner wall faces.
  std::vector<std::array<double, 2>> AreaPolygon() const;
  double UpdateArea();
  void SetInnerWallMaterial(const std::string& Name);
  void SetInnerWallColor(TColor Color);
  void SetRender2D(bool Value);
  void SetRender3DWhite(bool Value) { RenderWhite = Value; }
  void InsertNode(int A, int B, int C);
  // Before drawing: the white swap and the text visibility.
  void PrepareRender();
  void FinishRender();
  // The tessellated floor polygon for both passes (cached by positions).
  const TRoomTessellation& Tessellation(bool Up) const;
  void DrawFillToCanvas(QPainter& Canvas) const;
  void DrawTextsToCanvas(QPainter& Canvas) const;
  void SaveToXML(pugi::xml_node Parent) const;
  void LoadFromXML(pugi::xml_node Node);
  void ExportPOVRay(TPOVLines& Lines) const;
  void BindMaterials();

 protected:
  TGLRoom(const TGLRoom& Other);

 private:
  void RelinkTexts(const TGLRoom& Source);
  TGLFloor* owner_ = nullptr;
  std::string swappedName_;
  bool swapped_ = false;
  mutable std::vector<gl::TAffineVector> tessKey_;
  mutable std::array<TRoomTessellation, 2> tess_;
};

}  // namespace kelmoria
