#pragma once
// The shared X3D writers of scene objects: number and vector texts, the
// transform of an object (translation and z turn, then y, then x with the
// scale, nested), the appearance of a material and the face set of a mesh.
// Exported "transparency" is one minus the diffuse alpha, as X3D reads it
// (0 opaque).

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria {

// The folder of the X3D file being written, with a trailing "/".
extern std::string X3DExportPath;
// Textures are written ("Texturen speichern").
extern bool X3DWithTextures;
// The textures the export did not find, each once (the file name, or the
// material's name when no file is known); those parts take their plain colour.
extern std::vector<std::string> X3DMissingTextures;
// Notes the material's texture when it names one whose picture is missing.
void NoteX3DMissingTexture(const gl::TGLMaterial& Material);

std::string X3DPointText(const gl::TAffineVector& V);
std::string X3DPointListText(const std::vector<gl::TAffineVector>& List);
std::string X3DPairText(const gl::TAffineVector& V);
std::string X3DPairListText(const std::vector<gl::TAffineVector>& List);

// Angles in degrees, 0 to below 360, of a matrix stored row by row.
double MatrixAngleX(const gl::TMatrix& M);
double MatrixAngleY(const gl::TMatrix& M);
double MatrixAngleZ(const gl::TMatrix& M);

// Writes the object's transform into the "Transform" element and two
// nested ones; the element then refers to the innermost.
void ExportX3DTransform(pugi::xml_node& Element, const gl::TGLBaseSceneObject& Object);
// Connect: inside a block prototype, the fields come from the instance.
void ExportX3DMaterial(pugi::xml_node Element, const gl::TGLMaterial& Material, bool Connect);
void ExportX3DMesh(const gl::TGLFreeForm& Mesh, pugi::xml_node Element, bool Connect);
// The value for X3D's "transparency": 1 - alpha where the material (or its
// library material) blends as transparency, else 0.
double X3DTransparency(const gl::TGLMaterial& Material, bool OwnBlending);
// The texture's file name below the texture folder ("texture/..."), empty
// when it lies elsewhere.
std::string X3DTextureName(const std::string& FileName);

}  // namespace kelmoria
