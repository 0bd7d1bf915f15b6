#pragma once
// What the floor editor does without its window: the five selection
// slots and their highlight, picking in the plan, dragging, the arrow
// keys, deleting, straightening and grid alignment, the undo steps, the
// grid snap, and fitting the top view to a box. The window feeds it plan
// points and pixel distances; nothing here draws.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLObjects.h"
#include "Undo.h"

namespace kelmoria {

class TGLFloor;
class TGLNodeMarker;
class TGLWall;
class TGLWallElement;
class TGLRoom;
class TGLDimensionLine;
class TGLWallDrawingHelper;

enum class TStraighten { Links, Rechts, Oben, Unten };

class TFloorEditorCore {
 public:
  explicit TFloorEditorCore(TGLFloor& Floor, bool Inch = false);
  ~TFloorEditorCore();

  TGLFloor& Floor() const { return floor_; }
  TUndo& History() { return undo_; }
  bool Inch() const { return inch_; }

  // ---- grid and cursor (world x-z, height 0)
  float GridStep = 0.1f;
  float KeyStep = 0.001f;
  bool GridSnap = true;
  gl::TAffineVector CursorPoint{0, 0, 0};
  gl::TAffineVector DragOffset{0, 0, 0};
  // Adds the drag offset, then rounds x and z to the grid (halves to even).
  gl::TAffineVector SnapToGrid(const gl::TAffineVector& P) const;
  // The raw plan point under the pointer becomes the cursor point: the
  // snap point of a placed object near it while the object snap is on,
  // else snapped to the grid when the grid snap is on.
  void SetCursor(const gl::TAffineVector& Raw);

  // ---- object snap against the planning's placed objects behind the floor
  bool ObjectSnap = false;
  gl::TGLBaseSceneObject* SnapScene = nullptr;
  // Where the floor lies in the planning (x, plan y).
  gl::TAffineVector FloorPosition{0, 0, 0};
  // Metres; the view sets 0.02 / its scene scale.
  float ObjectSnapRadius = 0.1f;
  // The arrow from the cursor to the point it snapped to, while there is one.
  struct TSnapArrow {
    bool Shown = false;
    gl::TAffineVector From{0, 0, 0}, To{0, 0, 0};
  } SnapArrow;
  // The nearest snap point of a visible placed object within the radius
  // replaces Point (floor coordinates); its graphic, or nullptr with Point
  // unchanged.
  gl::TGLBaseSceneObject* SnapToSceneObjects(gl::TAffineVector& Point);

  // ---- selection
  TGLNodeMarker* SelectedMarker = nullptr;
  int NodeIndex = -1;
  TGLWall* SelectedWall = nullptr;
  TGLWallElement* SelectedElement = nullptr;
  TGLRoom* SelectedRoom = nullptr;
  TGLDimensionLine* SelectedDimension = nullptr;
  bool HasSelection() const;
  // The objects whose drawn shape meets the square of half side Tolerance
  // metres around a plan point (a press's 3 x 3 pixels), in the order
  // the selection rules read them: node markers, wall elements,
  // dimensions, rooms, walls.
  std::vector<gl::TGLBaseSceneObject*> PickAt(const gl::TAffineVector& World, float Tolerance) const;
  // A left or right press in the select mode at pixel (X, Y).
  void Press(int X, int Y, const gl::TAffineVector& World, float Tolerance);
  // A move with the left button held; true when something moved.
  bool Drag(int X, int Y);
  void Release();
  void ClearSelection();
  bool DragCandidate() const { return dragCandidate_; }
  bool DragStarted() const { return dragStarted_; }

  // ---- editing
  // Left/Right move x by -/+ the step, Up/Down z; ten steps with Shift.
  bool ArrowKey(int Dx, int Dz, bool Shift);
  void DeleteSelected();
  void Straighten(TStraighten Direction);
  void AlignToGrid();
  // The selected room's label moved in a dialog: the step "Beschriftung
  // verschieben" opens (false without a selected room) and is kept or
  // dropped at the end.
  bool BeginLabelMove();
  void EndLabelMove(bool Keep);
  // Undoes the newest step; an error of the step is swallowed.
  void UndoLast();

  // ---- wall drawing
  bool WallMode = false;
  // Thickness of the next wall (metres); a typed one carries over.
  float WallThickness = 0.24f;
  // Nodes nearer than this to the click join the wall (metres).
  float WallSnapRadius = 0.2f;
  // The wall the next one continues from.
  TGLWall* PreviousWall = nullptr;
  TGLWallDrawingHelper* Helper() const { return helper_; }
  void EnterWallMode(float Thickness);
  // Frees the helper without building and leaves the mode.
  void EndWallMode();
  // The cursor moved in the wall mode (cursor point already snapped);
  // Ctrl keeps the line horizontal or vertical.
  void WallMove(bool Ctrl);
  // A left press in the wall mode at the cursor point; Tolerance is the
  // pick reach of a wall in metres. True when the floor changed.
  bool WallClick(float Tolerance);
  // What one click in the wall mode has settled so far; its steps below
  // hand it on in this order.
  struct TWallClick {
    gl::TAffineVector Cursor{0, 0, 0};  // where the next wall starts
    bool Found = false;                 // a node caught the click
    bool Centred = false;               // the next wall starts on its axis
    bool Side = false;                  // the next wall's body side
    bool KeepEnd = true;                // the built wall ends at the helper's end point
    bool Changed = false;               // the floor changed
    int StartWallEnd = 1, StartCorner = 1;
  };
  // Nodes within the snap radius, every one in index order (the highest
  // decides): a free wall end or a junction.
  void WallSnapToNode(TWallClick& Click);
  // Without a node: the wall under the click is split where the new wall
  // meets it (its axis crossing, or the foot of the click at a chain's start).
  void WallSnapToWall(TWallClick& Click, float Tolerance);
  // The helper's wall built; none built (no length, or on its start
  // wall): the chain starts over at the point, without a previous wall.
  void WallBuild(TWallClick& Click);
  // The helper of the next wall, starting at the click's cursor.
  void WallStartNext(const TWallClick& Click);
  void ToggleWallSide();
  // The helper's page is shown or dropped.
  std::function<void(TGLWallDrawingHelper*)> ShowHelper;
  std::function<void(const std::string&)> SetStatus;

  // ---- element insertion
  // The wall-element file put into walls, or empty.
  std::string ElementFile;
  // Without a file: the element copied.
  std::unique_ptr<TGLWallElement> CopyTemplate;
  bool ElementMode() const { return !ElementFile.empty() || CopyTemplate; }
  void EndElementMode();
  // Puts the element into the wall under the cursor point at the cursor
  // (one step); false when no wall lies there. When the element cannot be
  // made it is taken out again, the wall stays as it was and the error
  // goes on to the caller.
  bool InsertElement(float Tolerance);

  // ---- rooms
  bool RoomMode = false;
  // The room of the wall loop around the cursor point, beginning at the
  // first node of the nearest wall, as one step. 1: made, 0: no loop
  // there, -1: the floor has that room already.
  int CreateRoomAtCursor();

  // ---- dimensions
  // -1 off, else the kind of the next dimension (0 horizontal, 1 vertical,
  // 2 diagonal); Auto picks horizontal or vertical while drawing.
  int DimensionKind = -1;
  bool DimensionAuto = false;
  float DimensionOffset = 0.5f;
  TGLDimensionLine* DimensionInProgress = nullptr;
  gl::TGLBaseSceneObject* SnapObject = nullptr;
  int SnapCorner = -1;
  gl::TAffineVector SnapPoint{0, 0, 0};
  void EnterDimensionMode(int Kind, bool Auto);
  // Drops an unfinished dimension with its step.
  void EndDimensionMode();
  // The raw plan point under the pointer; corners within Radius catch it.
  void DimensionMove(const gl::TAffineVector& Raw, float Radius);
  // A left press: starts a dimension or finishes it. True when one was
  // kept.
  bool DimensionClick();
  void FlipDimension();

  // The inspector shows that object's page (nullptr: none).
  std::function<void(gl::TGLBaseSceneObject*)> ShowPage;
  // "Kopieren" follows the wall-element selection.
  std::function<void(bool)> SetCopyEnabled;
  // Refresh of the inspector's values after a move.
  std::function<void()> UpdateProperties;

 private:
  void BeginStep(const char* Name);
  void EndStep();
  void Highlight(bool On);
  void MoveNode(int Index, const gl::TAffineVector& P);
  void FreeHelper();
  // Splits the wall at P; the helper (if any) may end on its first half.
  // False when P is the wall's first node (nothing split).
  bool SplitWall(TGLWall& Wall, const gl::TAffineVector& P, bool EndOnFirstHalf);
  // The two node cases of WallSnapToNode.
  void WallSnapToFreeEnd(TWallClick& Click, TGLWall& Wall, bool AtStart);
  void WallSnapToJunction(TWallClick& Click, int Node);
  TGLWallDrawingHelper* helper_ = nullptr;
  TGLFloor& floor_;
  bool inch_;
  TUndo undo_;
  gl::TVector savedColour_{0, 0, 0, 1};
  int pressX_ = 0, pressY_ = 0;
  bool dragCandidate_ = false, dragStarted_ = false;
  std::array<gl::TAffineVector, 2> wallOffsets_{};
};

// ---- the top view

// The 2D camera of the editor as it stands in the window's form.
void SetEditor2DCamera(gl::TGLCamera& Camera);
// Puts the orthogonal camera over the middle of the box (two plan corners
// in world x-z) and sets its scene scale so that the box fills 99 % of a
// Width x Height view along its tighter axis.
void ZoomToBox(gl::TGLCamera& Camera, int Width, int Height, const gl::TAffineVector& A, const gl::TAffineVector& B);
// The box HomeView fits: the floor's walls widened by 0.5 m, or plan
// -0.5 .. 10 by -0.5 .. 8 for a floor of fewer than 2 nodes.
void HomeBox(TGLFloor& Floor, gl::TAffineVector& A, gl::TAffineVector& B);
// The wheel's zoom: scale x (1 + delta / 1500) within 0.005 .. 15.
float WheelScale(float Scale, int Delta);

}  // namespace kelmoria
