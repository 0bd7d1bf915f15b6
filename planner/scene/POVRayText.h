#pragma once
// The shared pieces of the ray-tracer scene text: numbers, vectors,
// rotations and matrices, the mesh2 object of a free-form mesh and the
// texture block of a material with its picture file. The objects' own
// writers put them together.

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

using TPOVLines = std::vector<std::string>;

// Texture pictures are written into this folder (the temporary folder
// unless the export sets another).
extern std::string POVTextureFolder;

// 15 significant digits, "." and an exponent without "+" or leading zeros.
std::string POVFloatStr(double Value);
std::string POVVectorStr(const gl::TAffineVector& V);
std::string POVVector2Str(const gl::TAffineVector& V);
// "<" -pitch ", " turn ", " roll ">".
std::string POVRotationStr(const gl::TGLBaseSceneObject& Object);
// "matrix <" and columns 0 to 2 of the four rows.
std::string POVMatrixStr(const gl::TMatrix& M);
// The mesh2 text of the first mesh object and its first face group;
// nothing when there is no triangle.
void ExportPOVMesh(const gl::TGLFreeForm& Mesh, TPOVLines& Lines, bool WithMaterial);
// The texture block of a material and the interior line. OnPlane: the
// texture scale of a plane (1/60 per metre).
void ExportPOVTexture(const gl::TGLMaterial& Material, TPOVLines& Lines, bool UVMapping, bool Reflection, double Angle,
                      double ScaleU, double ScaleV, bool OnPlane = false);
// The file name with quotes, ampersands, apostrophes, angle brackets and
// the characters 128 to 255 spelled as entities, so that the ray tracer
// reads a plain ASCII name; the material's picture is saved under it when
// no such file exists.
std::string POVTextureFileName(const gl::TGLLibMaterial& Material, const std::string& FileName);

}  // namespace kelmoria
