#pragma once
// What the scene core asks of the planner's interactor (selection, the
// object being placed, drawing modes) and of its window (status bar,
// cursor). A null member means "not available": the scene then does
// without it. One per scene manager, filled where the interactor is made.

#include <functional>
#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class TGLObjectContainer;
class TGLDimension;

// How the interactor draws a new object after a start operation.
enum class TDrawingMode { Box, Lines, Dimension };

struct PlannerSceneSlots {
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
};

}  // namespace kelmoria
