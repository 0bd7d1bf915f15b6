#pragma once
// What the object modeller does to the one graphic it edits, apart from
// its window: the graphic is taken out of the planning to the modeller's
// origin and given back with its own placement; parts are added, copied,
// deleted, hidden, grouped and moved between groups, each change one step
// of the modeller's own undo history; the closing checks and question
// follow from the graphic and that history. Headless.

#include <memory>
#include <string>
#include <vector>

#include "GLPickMarkers.h"
#include "GLSceneManager.h"
#include "GLSceneViews.h"
#include "MyGLGraphic.h"
#include "Undo.h"

namespace kelmoria {

// What the close query says about the edited graphic.
enum class TModellerCloseCheck { Allowed, AllPartsHidden, NoParts };

class TSingleViewModel {
 public:
  // Planner: the scene whose pool, materials and defaults new parts use.
  // Root: the modeller's own root (tag 101) that holds the graphic.
  TSingleViewModel(TGLSceneManager& Planner, gl::TGLBaseSceneObject& Root);
  ~TSingleViewModel();
  TSingleViewModel(const TSingleViewModel&) = delete;
  TSingleViewModel& operator=(const TSingleViewModel&) = delete;

  TGLSceneManager& Planner;
  gl::TGLBaseSceneObject& Root;
  TUndo Undo;

  // Takes the graphic from its parent to the root at the origin with
  // neutral rotation and scale, keeping its own placement to give back.
  void Open(std::unique_ptr<gl::TGLBaseSceneObject> Object);
  // The graphic leaves the root with its own placement again.
  std::unique_ptr<gl::TGLBaseSceneObject> Close();
  gl::TGLBaseSceneObject* Edited() const { return edited_; }
  TMyGLGraphic* Graphic() const { return dynamic_cast<TMyGLGraphic*>(edited_); }

  TModellerCloseCheck CloseCheck() const;
  // Any step added or undone since the modeller opened.
  bool Changed() const { return Undo.Modified; }

  // ---- selection: repeated left clicks cycle the handles 1, 2, 3, 1 ...
  void SelectPart(TGLMaterialProxyObject* Part, bool LeftButton = true);
  void ClearSelection();
  TGLMaterialProxyObject* SelectedPart() const { return selected_; }
  int HandleMode() const { return handleMode_; }
  // The red box (tag 201) round the selected part, nullptr without one.
  gl::TGLLines* BoxLines() const { return boxLines_; }
  // The handles of the mode: move arrows at two opposite corners, turn
  // arrows at the box centre, scale cubes at the corners and the centre.
  std::vector<TGLPickOperation*> Handles() const;
  // Before a frame: the handles keep their size on screen and follow the part.
  void UpdateHandles(const gl::TGLCamera& Camera);

  // ---- handle drags: one step per drag, opened at its first change
  void BeginHandleDrag(TGLPickOperation& Handle);
  TGLPickOperation* ActiveHandle() const { return activeHandle_; }
  // A move arrow: Delta metres along its axis; with the grid the part
  // jumps to the line nearest the accumulated place, keeping its offset.
  void DragMove(float Delta, bool GridSnap, float GridStep);
  // A turn arrow: Pixels of vertical travel (up positive); one Angle per
  // Angle pixels, about the box centre. False while below one step.
  bool DragRotate(int Pixels, int Angle);
  // A scale cube: the part's scale times Factor about the cube's reference.
  void DragScale(float Factor);
  // The release: the step closes, the place becomes the committed one.
  void EndHandleDrag();
  // Esc: the part back where the last release or selection left it, the
  // open step dropped, the selection cleared.
  void CancelDrag();

  // ---- the two-point snap "Objektfang": a point of one part onto a
  // point of another. A clearing of the selection ends it.
  void StartSnapMode();
  void EndSnapMode();
  bool SnapMode() const { return snapMode_; }
  // The next click chooses a part (else one of the shown points).
  bool WaitingForPart() const { return waitingForPart_; }
  // The part's points shown beside the others: its origin (blue), its box
  // corners (red), its block's snap points (green), its box (light blue).
  void ShowSnapMarkers(TGLMaterialProxyObject& Part);
  std::vector<TGLSnapMarker*> SnapMarkers() const;
  // A chosen point: the first one is the source; one of another part is
  // the target, which moves so that it lies on the source, as one step
  // "Objektfang". True when that move was made.
  bool ChooseSnapMarker(const TGLSnapMarker& Marker);
  const TGLSnapMarker* SnapSource() const { return snapSourcePart_ ? &snapSourceMarker_ : nullptr; }

  // ---- part commands
  // A box kind between two floor corners; nullptr for another kind. A
  // zero-size box raises Tqvo_exception and adds nothing.
  TGLMaterialProxyObject* AddPrimitive(const std::string& Kind, const gl::TAffineVector& Corner1,
                                       const gl::TAffineVector& Corner2);
  // A point kind from floor points; nullptr when it makes nothing.
  TGLMaterialProxyObject* AddLines(const std::string& Kind, const std::vector<gl::TAffineVector>& Points);
  // Beside the selected part (0.25 m in x and y), not selected; one step.
  TGLMaterialProxyObject* CopySelected();
  void DeleteSelected();
  // The arrow keys: the selected part moved in the floor plane (metres),
  // one step "Verschiebung" per press; nothing without a selection.
  void NudgeSelected(float Dx, float Dy);
  // "am Raster ausrichten": the selected part's position becomes Position.
  void PlaceSelected(const gl::TAffineVector& Position, const std::string& Step);
  void SetPartVisible(TGLMaterialProxyObject& Part, bool Visible);
  void SetPartColor(TGLMaterialProxyObject& Part, const gl::TVector& Colour);
  void SetPartMaterial(TGLMaterialProxyObject& Part, const std::string& MaterialName);
  void SetPartTransparent(TGLMaterialProxyObject& Part, bool On);
  void SetPartMirror(TGLMaterialProxyObject& Part, bool On);
  // A new empty group under Parent (a container of the graphic or a group).
  TGLMaterialProxyObject* CreateGroup(gl::TGLBaseSceneObject& Parent);
  // Whether the tree may drop Part on Target, and the drop itself.
  bool CanMovePart(const gl::TGLBaseSceneObject& Part, const gl::TGLBaseSceneObject& Target) const;
  void MovePartToGroup(TGLMaterialProxyObject& Part, gl::TGLBaseSceneObject& Target);
  // The meshes of a 3DS file as new parts; false when the import dialog
  // was cancelled. A file that does not read or gives no part raises
  // Tqvo_exception with the graphic unchanged and no step.
  bool ImportParts(const std::string& FileName);
  // "Block laden": the parts of a sales block file (".qvvsb") in new
  // groups under both containers, keeping the loaded graphics' turn and
  // scale; one step "Block laden". Its materials and blocks join the
  // planner's. A file that does not read raises Tqvo_exception with the
  // graphic unchanged and no step.
  void LoadSalesBlock(const std::string& FileName);
  void UndoLast();

 private:
  TGLMaterialProxyObject* NewPart(TGLSceneManager::TNewBlock& Block);
  void PrepareDisplay();
  TGLMaterialProxyObject* NewGroup(gl::TGLBaseSceneObject& Parent, const gl::TGLBaseSceneObject& Placement);
  void MergeContainer(TGLObjectContainer& Loaded, gl::TGLBaseSceneObject* Target2D, gl::TGLBaseSceneObject* Target3D);
  void MergeGraphic(TMyGLGraphic& Loaded, gl::TGLBaseSceneObject* Target2D, gl::TGLBaseSceneObject* Target3D);
  void Snapshot(const std::string& Step);
  // A step holding the selected part alone (its place, turn and scale).
  void PartSnapshot(const std::string& Step);
  void BuildManipulators();
  void RemoveManipulators();
  void Commit();
  // The part moved so that Point (absolute) is where Before was.
  void KeepInPlace(const gl::TAffineVector& Before, const gl::TGLBaseSceneObject& Point);
  void ClearSnapMarkers();

  gl::TGLBaseSceneObject* edited_ = nullptr;
  struct TPlacement {
    gl::TAffineVector Position{0, 0, 0}, Rotation{0, 0, 0}, Up{0, 1, 0}, Direction{0, 0, 1}, Scale{1, 1, 1};
  } saved_;
  TGLMaterialProxyObject* selected_ = nullptr;
  int handleMode_ = 0;
  gl::TGLLines* boxLines_ = nullptr;
  TGLPickOperationDummy* moveHolder_ = nullptr;
  TGLPickOperation* activeHandle_ = nullptr;
  gl::TVector handleColour_{0, 0, 0, 1};
  bool dragStepOpen_ = false, modifiedBeforeDrag_ = false;
  gl::TAffineVector dragPosition_{0, 0, 0};
  TPlacement committed_;
  bool snapMode_ = false, waitingForPart_ = true;
  gl::TGLBaseSceneObject* snapHolder_ = nullptr;
  TGLSnapMarker snapSourceMarker_;
  TGLMaterialProxyObject* snapSourcePart_ = nullptr;
};

}  // namespace kelmoria
