/*
 * Writes transforms, materials and meshes of scene objects as X3D elements into a pugixml tree.
 * ExportX3DMesh ties the parts together: it nests the transforms, puts the shape into the
 * innermost one and adds appearance and face set. The export folder and the texture switch are
 * globals that must be set before materials are written. The list of missing textures only grows
 * here, so clearing it between exports is up to the caller.
 */
#include "X3DEncodings.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "GLObjectGeometry.h"
#include "POVRayText.h"

namespace kelmoria {

using namespace gl;

std::string X3DExportPath;
bool X3DWithTextures = false;
std::vector<std::string> X3DMissingTextures;

void NoteX3DMissingTexture(const TGLMaterial& Material) {
  const std::string& name = Material.LibMaterialName;
  // Materials without a name or library, and those whose name contains "temp_color_mat", are not
  // reported.
  if (name.empty() || name.find("temp_color_mat") != std::string::npos || !Material.MaterialLibrary) return;
  const TGLLibMaterial* lib = Material.MaterialLibrary->LibMaterialByName(name);
  // A library material without a picture file is a plain colour, not a loss.
  if (lib && (!lib->Material.Texture.Image.isNull() || lib->Material.Texture.FileName.empty())) return;
  const std::string shown = lib ? lib->Material.Texture.FileName : name;
  if (std::find(X3DMissingTextures.begin(), X3DMissingTextures.end(), shown) == X3DMissingTextures.end())
    X3DMissingTextures.push_back(shown);
}

std::string X3DPointText(const TAffineVector& V) { return POVFloatStr(V[0]) + " " + POVFloatStr(V[1]) + " " + POVFloatStr(V[2]); }

std::string X3DPairText(const TAffineVector& V) { return POVFloatStr(V[0]) + " " + POVFloatStr(V[1]); }

std::string X3DPointListText(const std::vector<TAffineVector>& List) {
  std::string s;
  for (std::size_t i = 0; i < List.size(); ++i) s += (i ? ", " : "") + X3DPointText(List[i]);
  return s;
}

std::string X3DPairListText(const std::vector<TAffineVector>& List) {
  std::string s;
  for (std::size_t i = 0; i < List.size(); ++i) s += (i ? ", " : "") + X3DPairText(List[i]);
  return s;
}

namespace {
double Normalised(double Degrees) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270 with the next line.
  double d = std::fmod(Degrees, 360.0);
  if (d < 0) d += 360;
  // A tiny negative angle plus 360 can round to exactly 360, which is turned into 0 to keep the
  // result below 360.
  return d >= 360 ? 0 : d;
}
constexpr double Degree = M_PI / 180;
}  // namespace

// The clamp matters because rounding can push the element slightly past 1, where asin gives NaN.
// An element of -1 gives 90 degrees, 1 gives 270.
double MatrixAngleY(const TMatrix& M) { return Normalised(-std::asin(std::clamp(static_cast<double>(M[0][2]), -1.0, 1.0)) / Degree); }
double MatrixAngleX(const TMatrix& M) { return Normalised(-std::atan2(-M[1][2], M[2][2]) / Degree); }
// For a quarter turn M[0][0] is 0 and M[0][1] is 1, so -atan2(-1, 0) gives 90 degrees.
double MatrixAngleZ(const TMatrix& M) { return Normalised(-std::atan2(-M[0][1], M[0][0]) / Degree); }

void ExportX3DTransform(pugi::xml_node& Element, const TGLBaseSceneObject& Object) {
  Element.append_attribute("translation") = X3DPointText(Object.Position()).c_str();
  // The angles of the unscaled matrix.
  TMatrix m = Object.LocalMatrix();
  // Each row is divided by its own scale factor, so with a factor of 2 the row 0 2 0 becomes 0 1
  // 0. Left in, the scale would distort the asin and atan2 results. A factor of 0 is skipped to
  // avoid dividing by zero.
  const TAffineVector& s = Object.Scale();
  for (std::size_t r = 0; r < 3; ++r)
    if (s[r] != 0)
      for (std::size_t c = 0; c < 3; ++c) m[r][c] /= s[r];
  // The angle functions return degrees, while X3D rotations are in radians, hence the factor
  // Degree.
  Element.append_attribute("rotation") = ("0 0 1 " + POVFloatStr(MatrixAngleZ(m) * Degree)).c_str();
  auto y = Element.append_child("Transform");
  y.append_attribute("rotation") = ("0 1 0 " + POVFloatStr(MatrixAngleY(m) * Degree)).c_str();
  auto x = y.append_child("Transform");
  x.append_attribute("rotation") = ("1 0 0 " + POVFloatStr(MatrixAngleX(m) * Degree)).c_str();
  x.append_attribute("scale") = X3DPointText(s).c_str();
  // Element is a reference, so whatever the caller appends next lands inside all three transforms.
  Element = x;
}

double X3DTransparency(const TGLMaterial& Material, bool OwnBlending) {
  // The material's own alpha goes before the library's: an alpha of 0.25 gives a transparency of
  // 0.75.
  if (OwnBlending && Material.BlendingMode == TGLBlendingMode::bmTransparency) return 1.0 - Material.FrontProperties.Diffuse[3];
  if (!Material.LibMaterialName.empty() && Material.MaterialLibrary)
    if (const auto* lib = Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName);
        lib && lib->Material.BlendingMode == TGLBlendingMode::bmTransparency)
      return 1.0 - lib->Material.FrontProperties.Diffuse[3];
  return 0;
}

std::string X3DTextureName(const std::string& FileName) {
  const auto p = FileName.find("texture/");
  // "/data/texture/wood/oak.jpg" becomes "texture/wood/oak.jpg". A name with ".." gives an empty
  // result, as the part is later joined to the export folder and could lead out of it.
  if (p == std::string::npos || FileName.find("..") != std::string::npos) return {};
  return FileName.substr(p);
}

void ExportX3DMaterial(pugi::xml_node Element, const TGLMaterial& Material, bool Connect) {
  auto appearance = Element.append_child("Appearance");
  auto material = appearance.append_child("Material");
  material.append_attribute("specularColor") = "1 1 1";
  // In a prototype the colour, transparency and url are only connected to its fields, so the
  // function returns before it looks at the material's values.
  if (Connect) {
    auto is = material.append_child("IS");
    auto c1 = is.append_child("connect");
    c1.append_attribute("nodeField") = "diffuseColor";
    c1.append_attribute("protoField") = "color";
    auto c2 = is.append_child("connect");
    c2.append_attribute("nodeField") = "transparency";
    c2.append_attribute("protoField") = "alpha";
    if (X3DWithTextures) {
      auto c = appearance.append_child("ImageTexture").append_child("IS").append_child("connect");
      c.append_attribute("nodeField") = "url";
      c.append_attribute("protoField") = "texture";
    }
    return;
  }
  const std::optional<QImage> picture = MaterialToBitmap(&Material);
  const bool hasPicture = picture && !picture->isNull();
  if (!hasPicture) NoteX3DMissingTexture(Material);
  TAffineVector diffuse{0, 0, 0};
  double transparency = 0;
  if (hasPicture) {
    if (!X3DWithTextures) {
      // Without texture output the picture's average colour stands in for it. Red is the lowest
      // byte: 0x0000FF gives 1 0 0.
      const TColor c = BitmapAverageColor(&*picture);
      diffuse = {(c & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c >> 16 & 255) / 255.0f};
    }
    // With a picture only the library material's blending counts; the material's own is ignored.
    transparency = X3DTransparency(Material, false);
  } else {
    const auto& d = Material.FrontProperties.Diffuse;
    diffuse = {d[0], d[1], d[2]};
    transparency = X3DTransparency(Material, true);
  }
  material.append_attribute("diffuseColor") = X3DPointText(diffuse).c_str();
  material.append_attribute("transparency") = POVFloatStr(transparency).c_str();
  if (!hasPicture || !X3DWithTextures) return;
  auto texture = appearance.append_child("ImageTexture");
  const TGLLibMaterial* lib =
      Material.MaterialLibrary ? Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName) : nullptr;
  const std::string name = lib ? X3DTextureName(lib->Material.Texture.FileName) : std::string();
  if (name.empty()) return;
  // Any failure leaves the texture without a url.
  const QString target = QString::fromStdString(X3DExportPath + name);
  if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !picture->save(target, "JPEG", 90)) return;
  texture.append_attribute("url") = name.c_str();
}

void ExportX3DMesh(const TGLFreeForm& Mesh, pugi::xml_node Element, bool Connect) {
  if (Mesh.MeshObjects.empty()) return;
  // Only the first mesh object, and below only its first face group, is exported.
  const TMeshObject& mo = *Mesh.MeshObjects.front();
  auto transform = Element.append_child("Transform");
  ExportX3DTransform(transform, Mesh);
  auto shape = transform.append_child("Shape");
  ExportX3DMaterial(shape, Mesh.Material, Connect);
  auto set = shape.append_child("IndexedFaceSet");
  set.append_attribute("creaseAngle") = "0.8";
  // Writes each triangle's corners in reverse order, which flips its winding, and ends it with -1:
  // 0 1 2 3 4 5 gives "2 1 0 -1 5 4 3 -1 ". One or two indices left over at the end are dropped.
  const auto reversed = [](const std::vector<int>& I) {
    std::string s;
    for (std::size_t t = 0; 3 * t + 2 < I.size(); ++t)
      s += std::to_string(I[3 * t + 2]) + " " + std::to_string(I[3 * t + 1]) + " " + std::to_string(I[3 * t]) + " -1 ";
    return s;
  };
  const TFGVertexNormalTexIndexList* fg = mo.FaceGroups.empty() ? nullptr : mo.FaceGroups.front().get();
  set.append_attribute("coordIndex") = fg ? reversed(fg->VertexIndices).c_str() : "";
  // Reversed like coordIndex, or the texture corners would no longer match the vertices.
  if (X3DWithTextures) set.append_attribute("texCoordIndex") = fg ? reversed(fg->TexCoordIndices).c_str() : "";
  set.append_child("Coordinate").append_attribute("point") = X3DPointListText(mo.Vertices).c_str();
  if (X3DWithTextures) set.append_child("TextureCoordinate").append_attribute("point") = X3DPairListText(mo.TexCoords).c_str();
}

}  // namespace kelmoria
