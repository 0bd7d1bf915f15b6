#pragma once
// The planner window's DXF exchange: a drawing imported as one group with
// one graphic, and the planning exported as a drawing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelmoria {

class TGLSceneManager;
class TMyGLGraphic;
namespace gl {
class TGLBaseSceneObject;
}

// Asked with the proposed factor and the drawing's size (file units);
// nothing: the import is cancelled.
using TDXFScaleQuestion = std::function<std::optional<double>(double Proposed, float X, float Y, float Z)>;

// The new graphic; nullptr when cancelled. A drawing without anything the
// planner can show raises (German message) and leaves the scene as it was.
TMyGLGraphic* ImportDXFObject(TGLSceneManager& Manager, const std::string& Path, const TDXFScaleQuestion& AskScale);
// The planning (or the one object) into the file; failures raise.
void ExportDXFDrawing(TGLSceneManager& Manager, gl::TGLBaseSceneObject* Object, const std::string& Path, bool Export3D,
                      bool Contours, bool Fill);
// "Block exportieren" as 3DS: the meshes of every given container, placed
// as in the planning. Raises (German message) when there is nothing to
// write or the file cannot be written; the target is then left alone.
void ExportBlock3DS(const std::vector<gl::TGLBaseSceneObject*>& Objects, const std::string& Path);

}  // namespace kelmoria
