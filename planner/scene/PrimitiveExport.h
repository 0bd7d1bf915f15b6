#pragma once
// The exports' writers of the four primitives (cube, cylinder, cone,
// sphere) of a pool block. Every writer places the body at the primitive's
// full local matrix (position, direction, up, scale), so a turned part stays
// turned in the file. A cylinder with different radii is written as the
// truncated cone it is.

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

class Model_3DS;
class TGLSceneManager;

// The X3D document of the whole plan, texture files going to ExportFolder.
std::string SceneX3DText(TGLSceneManager& Manager, const std::string& ExportFolder);

bool IsExportedPrimitive(const gl::TGLBaseSceneObject& Object);
// The mesh of the primitive in its own frame (Z the axis of cylinder, cone
// and sphere); false for any other object.
bool PrimitiveMesh(const gl::TGLBaseSceneObject& Object, gl::TGLFreeForm& Mesh);
// A primitive of a block declaration as POV-Ray lines with its local matrix.
bool PrimitiveToPOV(const gl::TGLBaseSceneObject& Object, std::vector<std::string>& Lines);
// A primitive under the parent element: "Transform", "Shape", appearance and
// geometry. Connect: inside a block prototype the colour fields come from
// the instance.
bool PrimitiveToX3D(const gl::TGLBaseSceneObject& Object, pugi::xml_node Parent, bool Connect);
// A block child primitive as a 3DS mesh, at its absolute matrix and then at
// Place (the proxy's place relative to the block).
bool PrimitiveTo3DS(const gl::TGLBaseSceneObject& Object, const gl::TGLMaterial& Material, const gl::TMatrix& Place,
                    Model_3DS& Model);

}  // namespace kelmoria
