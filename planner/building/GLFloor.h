#pragma once
// A floor (storey): the node list, the walls between nodes, the rooms and
// dimension lines of one level, the node markers of the floor editor and
// the pane pass that draws the transparent panes after all walls.

#include <QPainter>

#include <functional>
#include <vector>

#include "GLBase.h"
#include "GLObjects.h"
#include "GLRoom.h"
#include "GLWall.h"

namespace kelmoria {

class TGLSceneManager;
class TGLRoomManager;

// The node positions; SetPoint tells the floor, plain writes do not.
class TNodeList {
 public:
  std::vector<gl::TAffineVector> Items;
  std::function<void(int Index)> OnNodeChange;
  int Count() const { return static_cast<int>(Items.size()); }
  const gl::TAffineVector& operator[](int i) const { return Items[static_cast<std::size_t>(i)]; }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  void SetPoint(int Index, const gl::TAffineVector& Point);
};

// One marker per node; Tag is the node index, TagFloat the angle mark.
class TGLNodeMarker : public gl::TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLDirectOpenGL"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  float TagFloat = 0;
  gl::TVector Diffuse{0.4f, 0.2f, 0.2f, 1};
};

class TGLDirectScheibe : public gl::TGLDirectOpenGL {
 public:
  const char* ClassName() const override { return "TGLDirectScheibe"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

class TGLFloor : public gl::TGLBaseSceneObject {
 public:
  TGLFloor();
  ~TGLFloor() override;
  const char* ClassName() const override { return "TGLFloor"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override;
  void Assign(const gl::TGLBaseSceneObject& Source) override;

  gl::TGLDummyCube* Rooms = nullptr;
  gl::TGLDummyCube* Dimensions = nullptr;
  TGLDirectScheibe* GLDirectScheibe = nullptr;
  TNodeList NodeList;
  std::vector<int> NodesUsed;
  int Layer = 1;
  TGLLayerManager* LayerManager = nullptr;
  TGLSceneManager* SceneManager = nullptr;
  bool Render3DLines = false, Render3DMeshes = true, Render3DWhite = false;
  bool RenderHelpers = true;
  bool DrawAngles = true;
  bool DoCheckDimensionsDelete = true;
  // Whether the 3D setters also store into the saved values.
  bool Tracking = false;
  bool Saved3DLines = false, Saved3DMeshes = true, Saved3DWhite = false;

  void SetLayerManager(TGLLayerManager* Manager);
  void SetSceneManager(TGLSceneManager* Manager) { SceneManager = Manager; }
  gl::TGLMaterialLibrary* MaterialLibrary() const;
  // The floor sits in the room manager (not in the floor editor).
  bool UnderRoomManager() const;
  // Layer 0 or the floor's layer is visible (or there is no manager).
  bool LayerShown() const;

  // ---- walls and nodes
  std::vector<TGLWall*> Walls() const;
  std::vector<TGLRoom*> RoomList() const;
  std::vector<TGLNodeMarker*> NodeMarkers() const;
  int AddNode(const gl::TAffineVector& Point);
  // nullptr when the two points are equal.
  TGLWall* AddWall(const gl::TAffineVector& P1, const gl::TAffineVector& P2);
  void RemoveWall(TGLWall* Wall);
  void DeleteNodeObjects(int Index);
  void RenumberNodes(int Index);
  void NodeChanged(int Index);
  void UpdateNodeJoints(int Index, bool Full);
  // Meshes of every wall in child order, then the pane pass to the end.
  void RebuildWalls();
  // Meshes of the walls whose corners, heights or openings changed since
  // they were last built. Returns how many were built.
  int RebuildChangedWalls();
  float GetNodeHeight(int Index) const;
  void SetNodeHeight(int Index, float Value);
  void Clear();
  void FindNearestWallCorner(const gl::TAffineVector& Point, float& BestDistance, gl::TGLBaseSceneObject*& Wall, int& Corner,
                             gl::TAffineVector& BestPoint, float Tolerance);
  // The direction angle of the wall at the node, degrees in [0, 360);
  // NaN for a wall of zero length.
  static float DirectionAngleAt(const TGLWall& Wall, int Node);
  // The walls ending at the node, sorted by their direction angle there.
  std::vector<TGLWall*> WallsAroundNode(int Index) const;

  // ---- rooms
  TGLRoom* AddRoom(const std::vector<int>& NodeIndices);
  TGLRoom* FindRoomByNodes(const std::vector<int>& List) const;
  void InsertNodeIntoRooms(int A, int B, int C);

  // ---- lengths and angle marks
  void SetShowLengths(bool Value);
  void ShowLengthsAtNode(int Index);
  void ShowLengthsAroundWall(const TGLWall* Wall);
  void ClearAngleMarks();
  void MarkAnglesAround(int Index);
  TGLNodeMarker* FindNodeMarker(int Index) const;
  // The labels of the angle display at a node: for each wall in angular
  // order the angle to its predecessor in whole degrees and the bisector.
  struct TAngleLabel {
    int Degrees;
    float Bisector;  // degrees
    float TickAngle; // the predecessor's direction
  };
  std::vector<TAngleLabel> NodeAngles(int Index) const;

  // ---- display switches
  void SetRender2D(bool Value);
  void SetAllVisible(bool Value);
  void SetShowDimensions(bool Value);
  void SetRender3DLines(bool Value);
  void SetRender3DMeshes(bool Value);
  void SetRender3DWhite(bool Value);
  void SetLineColor(TColor Color);
  void UpdateViewMode(bool RoomManager2D);

  // ---- derived properties (the first wall; set on every wall)
  TColor Wall2DColor() const;
  void SetWall2DColor(TColor Value);
  int Wall2DPatternIndex() const;
  void SetWall2DPatternIndex(int Value);
  float WallThickness() const;
  void SetWallThickness(float Value);
  float WallHeight() const;
  void SetWallHeight(float Value);
  TColor WallColor() const;
  void SetWallColor(TColor Value);
  std::string Walltexture() const;
  void SetWalltexture(const std::string& Value);
  bool ForceRender2D() const;
  void SetForceRender2D(bool Value);
  bool Transparent() const;
  void SetTransparent(bool Value);

  // ---- ids
  int NewObjectID();
  gl::TGLBaseSceneObject* FindObjectByID(int ID) const;
  gl::TGLBaseSceneObject* FindObjectByOldID(int ID) const;
  void RegisterIDs();
  int GetElementCount() const;
  void ObjectRemoved(gl::TGLBaseSceneObject* Object);

  // ---- print
  void DrawToCanvas(QPainter& Canvas) const;
  void DrawRoomFillsToCanvas(QPainter& Canvas) const;

  bool LocalBounds(gl::TAffineVector& min, gl::TAffineVector& max) const override;
  std::unique_ptr<gl::TGLBaseSceneObject> Clone() const override;

 protected:
  TGLFloor(const TGLFloor& Other);

 private:
  void CreateParts();
  void BindNodeList();
  void RebindCopiedDimensions(const TGLFloor& Source);
  int updateDepth_ = 0;
};

}  // namespace kelmoria
