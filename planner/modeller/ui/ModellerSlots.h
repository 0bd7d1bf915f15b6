#pragma once
// What the modeller's window needs from the planner's window library,
// which links the modeller and so cannot be linked by it: the material
// chooser and the graphic's export. The planner fills them when it opens
// the modeller; an empty slot leaves its command disabled.

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace kelmoria {

class TUndo;
namespace gl {
class TGLBaseSceneObject;
}

struct TModellerSlots {
  // The chooser preselected with the part's material; nothing: cancelled.
  std::function<std::optional<std::string>(const std::string& Current)> ChooseMaterial;
  // The graphic alone as a drawing, after asking the export options;
  // false when they were cancelled. Failures raise (German message).
  std::function<bool(gl::TGLBaseSceneObject& Graphic, const std::string& Path)> ExportDXF;
  // The graphic's meshes as a 3DS file; failures raise.
  std::function<void(gl::TGLBaseSceneObject& Graphic, const std::string& Path)> Export3DS;
  // The property inspector, made in Parent; the page of a part (nullptr:
  // none) whose edits become steps of Undo, Changed after each; a repaint
  // of the page shown; the end of an edit in progress.
  std::function<QWidget*(QWidget* Parent)> CreateInspector;
  std::function<void(gl::TGLBaseSceneObject* Part, TUndo& Undo, std::function<void()> Changed)> ShowInInspector;
  std::function<void()> RefreshInspector;
  std::function<void()> EndInspectorEdit;
};

}  // namespace kelmoria
