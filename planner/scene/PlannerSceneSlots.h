#pragma once
// What the scene core asks of the parts built around it. A null member
// means "not available": the scene then does without it.
// TPlannerSceneSlots: the process's one set (message boxes, the material
// chooser, the parts lists' block reader, the import scale), filled by the
// program's wiring. TSceneSlots: one per scene manager, what it asks of
// its interactor (selection, the object being placed, drawing modes) and
// of its window (status bar, cursor), filled by the interactor of that
// scene, so two scenes with their interactors never see each other's.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GLMaterialManager.h"
#include "GLObjects.h"
#include "GLPartsList.h"

namespace kelmoria {

class TGLObjectContainer;
class TGLDimension;

// How the interactor draws a new object after a start operation.
enum class TDrawingMode { Box, Lines, Dimension };

struct TPlannerSceneSlots {
  // Error boxes of the light and camera managers (the light limit)
  // (planner/ui). Null: nothing shown.
  std::function<void(const std::string& Text)> SceneErrorMessage;
  // Error boxes of the material manager (planner/ui). Null: nothing shown.
  std::function<void(const std::string& Text)> MaterialManagerMessage;
  // The material chooser of a manager (planner/ui). Null: a manager has no
  // chooser and the default pictures must already lie in the program or
  // the temporary folder.
  std::function<std::unique_ptr<IMaterialViewer>(TGLMaterialManager&)> CreateMaterialViewer;
  // Puts the blocks of a parts list's CXF stream into the pool
  // (LoadPartsListCXFBlocks, or the viewer's LoadCXFBlocks). Null: a stream
  // counts as unreadable.
  TCXFBlockLoader PartsListBlockLoader;
  // The "Objekt-Import" choice: the scale shown (default from the floor)
  // and the model's size; false for cancel (planner/ui). Null: the default
  // is taken.
  std::function<bool(float& Scale, const gl::TAffineVector& Size)> ObjectImportOptions;
};

// The process's one set.
TPlannerSceneSlots& PlannerSceneSlots();

struct TSceneSlots {
  std::function<std::vector<gl::TGLBaseSceneObject*>()> SelectedObjects;
  // Clears the selection and ends group editing.
  std::function<void()> ClearSelection;
  std::function<void(gl::TGLBaseSceneObject*)> SelectObject;
  std::function<void(gl::TGLBaseSceneObject*)> UnselectObject;
  // The temporary group of a multiple selection (id 0), or nullptr.
  std::function<TGLObjectContainer*()> GroupedObjects;
  std::function<void()> ForgetGroupedObjects;
  std::function<void()> ClearGroupSelectionBoxes;
  // The object being placed with the mouse, snapping from the offset.
  std::function<void(gl::TGLBaseSceneObject*)> SetObjectLoaded;
  std::function<void(gl::TGLBaseSceneObject*, const gl::TAffineVector& Offset)> SetAutoFangObject;
  std::function<void(bool)> SetDragOpensUndoStep;
  // Arms the interactor to draw an object of the type.
  std::function<void(const std::string& TypeName, TDrawingMode Mode)> StartDrawing;
  // 0 the default cursor, 1 the planner's add cursor.
  std::function<void(int Cursor)> SetCursor;
  // The picked object of the interactor, or nullptr.
  std::function<gl::TGLBaseSceneObject*()> Pick;
  // The picked dimension line of the scene, handed over: the interactor
  // lets go of it and gives it its own colour back. nullptr: none picked.
  std::function<TGLDimension*()> TakeDimension;
  // The building model's copy switches (wall meshes, length labels),
  // off while an undo copy is taken or put back. Null: none to switch.
  std::function<void(bool On)> SetCopySwitches;
  // After undo gave an object its earlier state (a floor rebuilds its
  // walls and registers its ids). Null: nothing more to do.
  std::function<void(gl::TGLBaseSceneObject&)> RestoredByUndo;
  // The inspector shows the object's properties (nullptr: none); called by
  // the selection's owner at every change of selection. Null: no inspector.
  std::function<void(gl::TGLBaseSceneObject*)> ShowProperties;
  // Whether a placed object (or a member of a group) belongs to a line of
  // the host's document. Null: none does.
  std::function<bool(gl::TGLBaseSceneObject*)> HasArticleData;
  // Panel 0 to 2 of the window's status bar.
  std::function<void(int Panel, const std::string& Text)> SetStatusText;
  // The interactor's selection test, climbing to the outermost container
  // (print and export of the selected objects only). Null: nothing counts
  // as selected.
  std::function<bool(const TGLObjectContainer&)> IsObjectSelected;
  // The group being edited, which shows its members whatever its layer.
  // Null: none.
  std::function<bool(const TGLObjectContainer&)> IsGroupBeingEdited;
};

}  // namespace kelmoria
