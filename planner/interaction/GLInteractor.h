#pragma once
// The planner viewer's interactor: turns mouse, wheel and keys of the
// plan and 3D views into picking and selection (single objects, lights,
// floors, the open group of a multiple selection), moving the pick with
// grid and axis lock in one undo step per drag, object snap (automatic at
// the release, and the two-click snap), box selection, the drawing tools
// of primitives and lines, and the camera moves of keys, keypad, wheel,
// middle button and space bar. Headless: the viewer binding in ui/ feeds
// it the events.

#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "GLObjects.h"
#include "GLViewer.h"
#include "ViewMath.h"

namespace kelmoria {

class TGLSceneManager;
class TGLObjectContainer;
class TMyGLGraphic;

enum class TInteractorKey {
  Other, Escape, Tab, Space, PageUp, PageDown, End, Left, Right, Up, Down,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, KeypadPlus, KeypadMinus
};

// 0 the default cursor, 1 drawing, 2 panning, 3 snapping or box zoom,
// 4 moving an object.
enum TInteractorCursor { icDefault = 0, icDraw = 1, icPan = 2, icSnap = 3, icMove = 4 };

class TGLInteractor {
 public:
  explicit TGLInteractor(TGLSceneManager& Scene);
  ~TGLInteractor();
  TGLInteractor(const TGLInteractor&) = delete;
  TGLInteractor& operator=(const TGLInteractor&) = delete;

  TGLSceneManager& Scene;

  // ---- modes (the window's actions switch them)
  bool ObjektFang = false;       // two-click snap in the orthogonal views
  // Marker snap of the perspective view: a click on an object shows its
  // snap markers, a click on one of them makes it the point that stays,
  // then the same on a second object gives the point that moves onto it.
  bool ObjektFang_3D = false;
  bool MouseFang = false;        // drawn points snap to snap points
  bool BoxZoom = false;          // the next left drag zooms to its rectangle
  bool UseAutoFang = true;       // a dragged object snaps at the release
  bool CamObj_Rotate = true;     // the middle button orbits about the pick
  bool AddWithBox = false, AddWithLines = false, AddDimension = false;
  // The dimension line being drawn (owned by the scene's dimensions).
  class TGLDimensionLine* Dimension() const { return dimension_; }
  // The dimension line of the scene picked in the view (shown red), or
  // nullptr; it is no member of the selection.
  class TGLDimensionLine* PickedDimension() const { return pickedDimension_; }
  std::string NewPrimitiveType;
  gl::TGLBaseSceneObject* ObjectLoaded = nullptr;  // follows the mouse until dropped
  bool DragUndoAllowed = true;

  // ---- state
  gl::TGLBaseSceneObject* Pick() const { return pick_; }
  const std::vector<gl::TGLBaseSceneObject*>& SelectedObjects() const { return selected_; }
  TGLObjectContainer* GroupedObjects() const { return group_; }
  gl::TGLDummyCube* CamTarget() const { return camTarget_; }
  // The marker of the snap point found last: a magenta arrow from the
  // searched point to the snap point, drawn in front of the scene; hidden
  // while none is near.
  gl::TGLBaseSceneObject* SnapMarker() const;
  bool DragUndoOpen() const { return dragUndoOpen_; }
  // Which handles the pick shows in the orthogonal views: 0 none (the
  // object itself is dragged), in the top view 1 rotate and 2 scale, in
  // the front, back and side views 1 scale. Clicks on the selected object
  // advance it; a press and drag keeps it.
  int ManipulatorMode() const { return manipulatorMode_; }
  // The context menu's "Verschieben", "Rotieren", "Skalieren": the mode
  // the next reselection of the pick advances from; Hold keeps the plain
  // drag of the top view.
  void SetManipulatorMode(int Mode, bool Hold) {
    manipulatorMode_ = Mode;
    holdMode_ = Hold;
    newPick_ = true;
  }
  // The handles of the pick ("Rotate" or "Scale"; in the perspective view
  // "Move_*" on their holder, "Rot_*" or "Scale"), in creation order.
  std::vector<class TGLPickOperation*> Handles() const;
  // After the camera changed elsewhere: handles keep their size, repaint.
  void ViewChanged();
  bool SpaceDown() const { return spaceDown_; }
  // Keypad 0 held: mouse look in the perspective view (set by the key
  // handler), from where the cursor is.
  void SetKeypadLook(bool On);
  bool KeypadLook() const { return keypadLook_; }
  // Degrees the camera turns per pixel of mouse look.
  static constexpr float kLookSpeed = 0.2f;

  // ---- the viewer's events
  void MouseDown(const gl::TGLMouseEvent& E);
  void MouseMove(const gl::TGLMouseEvent& E);
  void MouseUp(const gl::TGLMouseEvent& E);
  void MouseWheel(const gl::TGLMouseEvent& E);
  // Shift: gl::TShiftState bits. True when the key was used up.
  bool KeyDown(TInteractorKey Key, int Shift);
  void KeyUp(TInteractorKey Key);
  // One tick of the keyboard camera: the keypad keys held, Dt seconds.
  void CadencerProgress(float Dt, const std::set<TInteractorKey>& Held);

  // ---- selection
  void SelectObject(gl::TGLBaseSceneObject* Obj, gl::TMouseButton Button, int Shift, int X, int Y);
  // nullptr: clears the selection and ends every mode.
  void UnselectObject(gl::TGLBaseSceneObject* Obj);
  void ClearSelection();
  bool IsSelected(gl::TGLBaseSceneObject* Obj, bool Climb) const;
  // The rectangle from the box start to (X, Y) of an orthogonal view.
  void BoxSelect(gl::TMouseButton Button, int Shift, int X, int Y);
  void ClearGroupSelectionBoxes();
  // The selection box (tag 201) of the object, nullptr when none.
  static gl::TGLLines* SelectionBox(const gl::TGLBaseSceneObject& Obj);

  // ---- view
  TViewMatrices View() const;
  int ViewTag() const;
  bool Orthogonal() const;
  gl::TGLCamera* Camera() const;
  // The plan point under the pixel (orthogonal views); zero unless Force or
  // a mode that needs it is on.
  gl::TAffineVector ScreenToPlane(int X, int Y, bool Force) const;

  // ---- snap
  float SnapRadius() const;
  // The owner (outermost group, or a wall) of the snap point nearest to
  // the plan point within the radius, and that point in world coordinates
  // flattened along the view; nullptr when none is near.
  gl::TGLBaseSceneObject* FindNearestSnapPoint(const gl::TAffineVector& PlanPoint, gl::TAffineVector& SnapPoint, int& Corner);
  void SetAutoFangObject(gl::TGLBaseSceneObject* Obj, const gl::TAffineVector& LocalPoint);
  void ApplyAutoFang();
  // What the object being placed would stand on at the pixel: the
  // highest top of a graphic (not the placed object itself) or the floor
  // of a room; nullptr over nothing.
  gl::TGLBaseSceneObject* FindSupportUnderCursor(int X, int Y);
  // The support found at the last press while placing.
  gl::TGLBaseSceneObject* Support() const { return support_; }

  // ---- what the window supplies (null: not shown)
  std::function<void(int Cursor)> OnCursor;
  // A right click on empty space in the perspective view (viewer pixels).
  std::function<void(int X, int Y)> OnPopup3D;
  // A right click on a pick: the context menu of the current view.
  std::function<void(int X, int Y, bool Orthogonal)> OnPopupPick;
  std::function<void()> OnSelectionChanged;
  std::function<void()> OnFocusViewer;
  // The 3D camera's orbit centre was put on a pick (true) or let go.
  std::function<void(bool Set)> OnOrbitCentre;
  // The height dialog at the drop of a placed object on a support: the
  // proposed height of the object's origin in metres, changed on OK;
  // false for cancel. Null: the proposal is taken.
  std::function<bool(float& Height)> OnAskDropHeight;
  // Tab in the view: the window brings its inspector up and gives it the keys.
  std::function<void()> OnTab;

 private:
  struct TStored {
    gl::TMatrix Matrix = gl::IdentityMatrix();
    gl::TAffineVector Rotation{0, 0, 0};
  };
  gl::TGLBaseSceneObject* Climb(gl::TGLBaseSceneObject* Obj, bool StopBelowGroup) const;
  gl::TGLBaseSceneObject* PickFromHits(const std::vector<struct TPickHit>& Hits, int Shift) const;
  void ShowSelectionBox(gl::TGLBaseSceneObject& Obj, bool Member);
  void RemoveSelectionBox(gl::TGLBaseSceneObject& Obj);
  void GroupStep(gl::TGLBaseSceneObject* Obj, int X, int Y);
  void Dissolve();
  void BeginDrag(int X, int Y);
  gl::TAffineVector ScreenToDragPoint(int X, int Y) const;
  void DragOrthogonal(const gl::TGLMouseEvent& E);
  void OpenUndoStep(const std::string& Name);
  void Store();
  void Restore();
  void TwoClickSnap(const gl::TGLMouseEvent& E);
  gl::TGLBaseSceneObject* FindSnapWorld(const gl::TAffineVector& Query, gl::TAffineVector& SnapPoint, int& Corner);
  gl::TGLBaseSceneObject* FindAutoFangPoint(const gl::TAffineVector& PlanPoint, gl::TAffineVector& World);
  void HideSnapMarker();
  void ShowSnapArrow(const gl::TAffineVector& From, const gl::TAffineVector& To);
  gl::TAffineVector CapturePoint(int X, int Y);
  void DrawingMouseUp(const gl::TGLMouseEvent& E);
  void DimensionMouseUp(const gl::TGLMouseEvent& E);
  void DimensionFollows(int X, int Y);
  void FlipDimension();
  void EndDrawing();
  void ZoomToPixels(int X0, int Y0, int X1, int Y1);
  void MovePick(int Axis, float Delta);
  void Refresh();
  void AddHandles(gl::TGLBaseSceneObject& Obj, gl::TGLLines& Box, const std::array<gl::TAffineVector, 8>& Corners);
  void DragHandle(const gl::TGLMouseEvent& E);
  void DragHandle3D(const gl::TGLMouseEvent& E);
  void FreeMoveHandles();
  void KeepReference(const gl::TAffineVector& Before);
  void AddDimensionHits(std::vector<struct TPickHit>& Hits, int X, int Y);
  // The picked dimension gets its own colour back and is let go.
  void ReleaseDimension();
  void SetCursor(int C) const {
    if (OnCursor) OnCursor(C);
  }

  gl::TGLBaseSceneObject* pick_ = nullptr;
  int manipulatorMode_ = 0;
  bool holdMode_ = true, newPick_ = true;
  long long selectTime_ = 0;  // milliseconds of a steady clock
  class TGLPickOperation* activeHandle_ = nullptr;
  gl::TVector savedColour_{0, 0, 0, 1};
  class TGLPickOperationDummy* moveHolder_ = nullptr;
  gl::TAffineVector dragAccumulator_{0, 0, 0};
  class TGLDimensionLine* dimension_ = nullptr;
  class TGLDimensionLine* pickedDimension_ = nullptr;
  gl::TVector pickedDimensionColour_{0, 0, 0, 1};
  int cornerIndex_ = 0;  // which point of a placed object snaps (End)
  std::vector<gl::TGLBaseSceneObject*> selected_;
  TGLObjectContainer* group_ = nullptr;
  gl::TGLDummyCube* camTarget_ = nullptr;
  class TGLSnapMarker* snapMarker_ = nullptr;
  TStored stored_;
  bool middleDown_ = false, spaceDown_ = false, mouseDownSeen_ = false;
  bool keypadLook_ = false;
  // where the mouse was last seen over the view
  int cursorX_ = 0, cursorY_ = 0;
  bool dragStarted_ = false, dragUndoOpen_ = false, dragPointSet_ = false;
  bool groupAddMode_ = false, boxSelecting_ = false, firstPointSet_ = false;
  int lastMouseX_ = 0, lastMouseY_ = 0, startDeltaX_ = 0, startDeltaY_ = 0;
  gl::TAffineVector grabOffset_{0, 0, 0}, lastDragPoint_{0, 0, 0};
  // Automatic snap: the object and its reference point in its own frame.
  bool autoFangActive_ = false;
  gl::TGLBaseSceneObject* autoFangObject_ = nullptr;
  gl::TAffineVector autoFangPoint_{0, 0, 0};
  // Two-click snap: the first object and its point (world).
  gl::TGLBaseSceneObject* snapSource_ = nullptr;
  gl::TAffineVector firstSnapPoint_{0, 0, 0};
  gl::TGLBaseSceneObject* support_ = nullptr;
  void DropOnSupport(gl::TGLBaseSceneObject& Obj);
  // Marker snap: no object chosen yet (true) or its markers shown.
  bool markerNewPick_ = true;
  gl::TGLBaseSceneObject* markerSource_ = nullptr;
  gl::TGLBaseSceneObject* markerTarget_ = nullptr;
  gl::TAffineVector markerFirst_{0, 0, 0}, markerSecond_{0, 0, 0};
  void MarkerSnap(const gl::TGLMouseEvent& E);
  void EndMarkerSnap(bool Off);
};

}  // namespace kelmoria
