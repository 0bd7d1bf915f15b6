#pragma once
// A straight wall between two nodes of its floor: thickness, a height at
// each end, face corners mitred against the neighbouring walls, the two
// face prisms (each from its face to the axis) as closed meshes with the
// openings of its wall elements cut out, the plan drawing's data, contour
// lines and the appearance switches.

#include <QPainter>

#include <array>
#include <string>
#include <vector>

#include "GLBase.h"
#include "GLObjectContainer.h"
#include "GLObjectGeometry.h"
#include "GLObjects.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

class TGLFloor;
class TGLSceneManager;
class TGLWall;

// What a wall asks of the doors, windows and openings among its children.
// The wall-element classes derive from it; a wall without such children
// builds uncut prisms.
class TGLWallElementBase : public gl::TGLBaseSceneObject {
 public:
  const char* ClassName() const override { return "TGLWallElementBase"; }
  int ID = 0;
  int OldID = 0;
  // The cut body: a closed unit mesh (first face group, triangles), or
  // nullptr when the element cuts nothing. Its orientation is taken from
  // its volume, so a body mirrored by its matrix cuts as well.
  virtual const gl::TMeshObject* CutBody() const { return nullptr; }
  virtual float ElementWidth() const { return 0; }
  virtual float ElementHeight() const { return 0; }
  // Places the scaled cut body in wall coordinates.
  virtual gl::TMatrix GetCutMatrix() const { return gl::IdentityMatrix(); }
  // Placement along the wall (distance of the element from node 1).
  virtual float GetAbstandP1() const { return 0; }
  virtual void SetAbstandP1(float) {}
  virtual void FitToWallThickness() {}
  virtual void SetRender2D(bool) {}
  virtual void SetRender3DLines(bool) {}
  virtual void SetRender3DMeshes(bool) {}
  virtual void SetRender3DWhite(bool) {}
  virtual void SetLineColor(TColor) {}
  virtual void SetTransparent(bool) {}
  virtual bool Blended() const { return false; }
  virtual void FindNearestCorner(const gl::TAffineVector&, float&, gl::TGLBaseSceneObject*&, int&, gl::TAffineVector&) {}
  virtual void DrawToCanvas(QPainter&) const {}
};

// The plan of a wall; its parent is the wall, which the drawer reads.
class TGLWallPlanDrawing : public gl::TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLWallPlanDrawing"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  gl::TVector Diffuse{0xF2 / 255.0f, 0xF2 / 255.0f, 0xF2 / 255.0f, 1};
};

// A face prism; drawn in the white material while its wall renders white.
class TGLWallFace : public gl::TGLFreeForm {
 public:
  const char* ClassName() const override { return "TGLFreeForm"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

// The wall and room defaults live with the other object defaults, so
// the settings block and the object settings reach new walls and rooms.
using TBuildingDefaults = TPlannerDefaults;
inline TPlannerDefaults& BuildingDefaults = PlannerDefaults;

// Process-wide copy switches of walls beside the scene's NewIDOnAssign and
// ReleaseIDOnDestroy (cleared by the undo receiver while it copies or
// frees a snapshot): a copied wall takes the source's length labels, and
// its face meshes.
extern bool CopyTextFlagsOnAssign;
extern bool AssignWallMeshes;

// In a copy, the child at the place the source's child has in the source.
template <class T>
T* ChildAtSamePlace(const gl::TGLBaseSceneObject& Copy, const gl::TGLBaseSceneObject* SourceChild) {
  const int i = SourceChild ? SourceChild->Index() : -1;
  return i >= 0 && i < Copy.Count() ? dynamic_cast<T*>(Copy.Children(i)) : nullptr;
}

// The id an object of the scene's id space takes for Value (below 1: none),
// its Current id given back; a taken id becomes the largest used id + 1.
int ChangeObjectID(TGLSceneManager* Manager, int Current, int Value);
// A point of the plan on the print, transformed by Matrix first.
QPoint PaperPoint(const gl::TAffineVector& P, const gl::TMatrix& Matrix);

// The name of the first free "<Name>_copy_<n>" of a library.
std::string FreeCopyName(const gl::TGLMaterialLibrary& Library, const std::string& Name);

class TGLWall : public gl::TGLBaseSceneObject {
 public:
  // Owner: the floor that will hold the wall (id, node list, library).
  explicit TGLWall(TGLFloor* Owner);
  ~TGLWall() override;
  const char* ClassName() const override { return "TGLWall"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  int id = 0;
  int OldID = 0;
  int point1 = -1, point2 = -1;
  float heightp1 = 2.6f, heightp2 = 2.6f;
  float thickness = 0.24f;
  gl::TAffineVector StartPos{0, 0, 0}, EndPos{0, 0, 0};
  gl::TAffineVector FirstStart{0, 0, 0}, FirstEnd{0, 0, 0}, SecondStart{0, 0, 0}, SecondEnd{0, 0, 0};
  gl::TAffineVector JointStart{0, 0, 0}, JointEnd{0, 0, 0};
  bool MitredStart = false, MitredEnd = false;
  // The joint computation set the joint point at that end.
  bool JointStartSet = false, JointEndSet = false;
  bool forcerender2d = false, Render2D = true, Render3DLines = false, Render3DMeshes = false, Render3DWhite = false;
  bool transparent = false, ShowLengths = false, MarkStart = false;
  int patternindex = 2;
  gl::TVector PatternColor{0.5f, 0.5f, 0.5f, 1};
  std::string SavedFirstMaterial, SavedSecondMaterial;
  // The last cut of the openings failed; the faces are uncut prisms.
  bool CutFailed = false;

  TGLWallPlanDrawing* PlanDrawing = nullptr;
  TGLWallFace* SecondFace = nullptr;
  TGLWallFace* FirstFace = nullptr;
  TGLLinesEx* Contour = nullptr;

  // The floor holding the wall (the owner until it is added).
  TGLFloor* Floor() const;
  TGLSceneManager* SceneManager() const;
  std::vector<TGLWallElementBase*> Elements() const;

  // ---- corners and measures
  void ResetCorners();
  void ResetStartCorners();
  void ResetEndCorners();
  float GetLength() const;
  float GetAngle() const;
  float GetInnerLength() const;
  void SetInnerLength(float X);
  void SetThickness(float X);
  void SetID(int Value);
  void RefitElements();
  // Corners 1 to 4, or -1/-2 for the foot point on the first/second face.
  void FindNearestCorner(const gl::TAffineVector& P, float& Best, gl::TGLBaseSceneObject*& BestObject, int& Corner,
                         gl::TAffineVector& BestPoint, float Tolerance);

  // ---- meshes
  // Prisms, cut-outs, texture coordinates and contour lines.
  void BuildMeshes();
  // Whether the inputs of the meshes changed since the last build.
  bool MeshesOutdated() const;
  static void BuildTexCoords(gl::TMeshObject& M);

  // ---- appearance
  void SetRender2D(bool Value);
  void SetRender3DLines(bool Value);
  void SetRender3DMeshes(bool Value);
  void SetRender3DWhite(bool Value);
  void SetLineColor(TColor Color);
  void SetTransparent(bool Value);
  void RestoreMaterials();
  bool Blended() const;
  // The 2D print.
  void DrawToCanvas(QPainter& Canvas) const;
  // Whether the joint triangle at that end is filled (mitred and more
  // than two walls at the node).
  bool JointTriangleAtStart() const;
  bool JointTriangleAtEnd() const;

  bool LocalBounds(gl::TAffineVector& min, gl::TAffineVector& max) const override;
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;

 protected:
  TGLWall(const TGLWall& Other);
  void RelinkParts(const TGLWall& Source);

 private:
  friend class TGLFloor;
  struct TMeshInputs {
    std::vector<float> values;
    bool operator==(const TMeshInputs&) const = default;
  };
  TMeshInputs CurrentInputs() const;
  void ResetEnds(bool Start, bool End);
  void BindFaceMaterials();
  void CutOpenings();
  int NodeUse(int Node) const;
  gl::TAffineVector NodePos(int Node) const;

  TGLFloor* owner_ = nullptr;
  TMeshInputs built_;
  bool everBuilt_ = false;
};

}  // namespace kelmoria
