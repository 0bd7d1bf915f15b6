/*
 * Builds POV-Ray scene text, with numbers formatted by POVFloatStr and larger pieces appended line
 * by line to the caller's TPOVLines. ExportPOVMesh writes one mesh2 object and, when asked for the
 * material, calls ExportPOVTexture before closing its brace. ExportPOVTexture in turn gets its
 * picture name from POVTextureFileName, which may also save a JPEG, so producing text can write to
 * disk. The POVTextureFolder global is read at that moment and has to be set before an export
 * starts.
 */
#include "POVRayText.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>

#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace gl;

// Used for library textures without a file name of their own. A "/" is added when a path is built,
// so set it without a trailing one.
std::string POVTextureFolder = QDir::tempPath().toStdString();

// Zero, minus zero, NaN and infinities all become "0", so no "inf" or "nan" reaches the scene
// text. to_chars ignores the locale. Floats arrive widened to double, so 0.1f is written as
// 0.100000001490116.
std::string POVFloatStr(double Value) {
  if (Value == 0 || !std::isfinite(Value)) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, Value, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  const auto e = s.find('e');
  if (e == std::string::npos) return s;
  // "1.5e-05" becomes "1.5E-5", "1e+15" becomes "1E15".
  std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
  const bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.erase(0, 1);
  // At least one digit is kept: "05" loses one character and becomes "5", while "00" finds no
  // other digit and is cut to size - 1, leaving "0".
  exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
  return mantissa + "E" + (negative ? "-" : "") + exponent;
}

std::string POVVectorStr(const TAffineVector& V) {
  return "<" + POVFloatStr(V[0]) + ", " + POVFloatStr(V[1]) + ", " + POVFloatStr(V[2]) + ">";
}

std::string POVVector2Str(const TAffineVector& V) { return "<" + POVFloatStr(V[0]) + ", " + POVFloatStr(V[1]) + ">"; }

// Negating a zero pitch gives -0.0, which POVFloatStr still writes as "0".
std::string POVRotationStr(const TGLBaseSceneObject& Object) {
  return "<" + POVFloatStr(-Object.PitchAngle()) + ", " + POVFloatStr(Object.TurnAngle()) + ", " + POVFloatStr(Object.RollAngle()) + ">";
}

// POV-Ray takes twelve numbers, with the translation as the last three. The fourth column is
// dropped, which loses nothing for an affine matrix.
std::string POVMatrixStr(const TMatrix& M) {
  std::string s = "matrix <";
  for (std::size_t r = 0; r < 4; ++r)
    for (std::size_t c = 0; c < 3; ++c) s += (r || c ? "," : "") + POVFloatStr(M[r][c]);
  return s + ">";
}

namespace {
// Item(i) is appended bare to one long line, so a separator has to come from Item itself:
// TriangleStr ends in a comma, the vector strings do not.
template <class F>
void AddList(TPOVLines& Lines, const char* Title, std::size_t Count, F Item) {
  Lines.push_back(std::string("\t") + Title);
  Lines.push_back("\t{");
  Lines.push_back("\t\t" + std::to_string(Count) + ",");
  std::string line = "\t\t";
  for (std::size_t i = 0; i < Count; ++i) line += Item(i);
  Lines.push_back(line);
  Lines.push_back("\t}");
}

// Triangle T takes entries 3T to 3T + 2, so T = 2 reads 6, 7 and 8. An entry past the end is
// written as 0.
std::string TriangleStr(const std::vector<int>& Indices, std::size_t T) {
  const auto at = [&](std::size_t i) { return i < Indices.size() ? Indices[i] : 0; };
  return "<" + std::to_string(at(3 * T)) + ", " + std::to_string(at(3 * T + 1)) + ", " + std::to_string(at(3 * T + 2)) + ">,";
}

std::string ColourLine(const TGLMaterial& M) {
  const auto& d = M.FrontProperties.Diffuse;
  if (M.BlendingMode != TGLBlendingMode::bmOpaque)
    return "\t\tcolor rgbft<" + POVFloatStr(d[0]) + ", " + POVFloatStr(d[1]) + ", " + POVFloatStr(d[2]) + ",0.4," + POVFloatStr(d[3]) + ">";
  return "\t\tcolor rgb" + POVVectorStr({d[0], d[1], d[2]});
}
}  // namespace

void ExportPOVMesh(const TGLFreeForm& Mesh, TPOVLines& Lines, bool WithMaterial) {
  bool any = false;
  for (const auto& m : Mesh.MeshObjects)
    for (const auto& g : m->FaceGroups) any = any || g->VertexIndices.size() >= 3;
  // The text needs the index lists of the first face group.
  if (!any || Mesh.MeshObjects.front()->FaceGroups.empty()) return;
  // The return above tests any first: when it is true there is at least one mesh object, so
  // front() is not called on an empty list.
  const TMeshObject& mo = *Mesh.MeshObjects.front();
  const TFGVertexNormalTexIndexList& fg = *mo.FaceGroups.front();
  Lines.push_back("mesh2");
  Lines.push_back("{");
  // The ray tracer stops on index lists that do not match the faces, and
  // on vectors that the faces' own indices would overrun: such a list
  // is left out (a mesh cut by doors carries no texture indices).
  const std::size_t faces = fg.VertexIndices.size() / 3;
  // Example with 12 vertices and 8 faces: 24 indices give 8 triples, so vectors and indices are
  // both written. 30 indices give 10 triples and the list is dropped. With no indices, 12 vectors
  // are written alone and the face indices serve for them, but 10 vectors are dropped.
  const auto usable = [&](std::size_t Vectors, const std::vector<int>& Indices, bool& WithIndices) {
    WithIndices = Vectors > 0 && Indices.size() / 3 == faces;
    return WithIndices || (Vectors > 0 && Vectors >= mo.Vertices.size() && Indices.empty());
  };
  bool uvIndices = false, normalIndices = false;
  const bool uv = usable(mo.TexCoords.size(), fg.TexCoordIndices, uvIndices);
  const bool normals = usable(mo.Normals.size(), fg.NormalIndices, normalIndices);
  AddList(Lines, "vertex_vectors", mo.Vertices.size(), [&](std::size_t i) { return POVVectorStr(mo.Vertices[i]); });
  if (normals) AddList(Lines, "normal_vectors", mo.Normals.size(), [&](std::size_t i) { return POVVectorStr(mo.Normals[i]); });
  if (uv) AddList(Lines, "uv_vectors", mo.TexCoords.size(), [&](std::size_t i) { return POVVector2Str(mo.TexCoords[i]); });
  // mesh2 expects its vector lists ahead of the index lists, so this order has to stay.
  AddList(Lines, "face_indices", faces, [&](std::size_t t) { return TriangleStr(fg.VertexIndices, t); });
  if (uvIndices) AddList(Lines, "uv_indices", faces, [&](std::size_t t) { return TriangleStr(fg.TexCoordIndices, t); });
  if (normalIndices) AddList(Lines, "normal_indices", faces, [&](std::size_t t) { return TriangleStr(fg.NormalIndices, t); });
  if (WithMaterial) ExportPOVTexture(Mesh.Material, Lines, true, false, 0, 1, 1);
  Lines.push_back("\t" + POVMatrixStr(Mesh.LocalMatrix()));
  Lines.push_back("}");
  Lines.push_back("");
}

void ExportPOVTexture(const TGLMaterial& Material, TPOVLines& Lines, bool UVMapping, bool Reflection, double Angle, double ScaleU,
                      double ScaleV, bool OnPlane) {
  Lines.push_back("\ttexture");
  Lines.push_back("\t{");
  // Three outcomes follow: a library material with an enabled texture gives an image_map, one
  // without gives the library's colour, and a null lib gives the material's own colour.
  const TGLLibMaterial* lib = Material.MaterialLibrary && !Material.LibMaterialName.empty()
                                  ? Material.MaterialLibrary->LibMaterialByName(Material.LibMaterialName)
                                  : nullptr;
  if (lib && !lib->Material.Texture.Disabled) {
    Lines.push_back(UVMapping ? "\t\tuv_mapping pigment" : "\t\tpigment");
    Lines.push_back("\t\t{");
    // The library's texture file; a picture without one is named after it.
    const std::string& own = lib->Material.Texture.FileName;
    const std::string file = POVTextureFileName(*lib, own.empty() ? POVTextureFolder + "/" + lib->Name + ".jpg" : own);
    // This brace is closed after the optional filter line; the pigment's brace is closed further
    // down for both branches.
    Lines.push_back("\t\timage_map {jpeg \"" + file + "\" interpolate 4");
    if (lib->Material.BlendingMode != TGLBlendingMode::bmOpaque)
      Lines.push_back("\t\tfilter all 0.4 transmit all " + POVFloatStr(lib->Material.FrontProperties.Diffuse[3]));
    Lines.push_back("\t\t}");
  } else {
    Lines.push_back("\t\tpigment");
    Lines.push_back("\t\t{");
    Lines.push_back(ColourLine(lib ? lib->Material : Material));
  }
  Lines.push_back("\t\t}");
  Lines.push_back("\t\tfinish");
  Lines.push_back("\t\t{");
  Lines.push_back("\t\t\tspecular 0.3");
  Lines.push_back("\t\t\tambient 0");
  Lines.push_back("\t\t\tdiffuse 0.8");
  // Without a library material the Reflection argument has no effect.
  if (lib && (!lib->Material.TextureEx.empty() || Reflection)) Lines.push_back("\t\t\treflection 0.2");
  Lines.push_back("\t\t}");
  if (lib) {
    TAffineVector s;
    // The pattern size is the reciprocal of the texture scale. TextureScale 2 gives 0.5; OnPlane
    // makes that 0.5 / 60, about 0.0083, and a ScaleU of 2 halves the first component again.
    for (std::size_t i = 0; i < 3; ++i) s[i] = 1.0f / lib->TextureScale[i];
    if (OnPlane)
      for (auto& c : s) c *= 1.0f / 60;
    s[0] *= static_cast<float>(1 / ScaleU);
    s[1] *= static_cast<float>(1 / ScaleV);
    Lines.push_back("\t\tscale" + POVVectorStr(s));
    // POV-Ray applies transformations in the order written. Rotating before an unequal scale would
    // skew the picture.
    Lines.push_back("\trotate<0,0," + POVFloatStr(Angle) + ">");
  }
  Lines.push_back("\t}");
  // This line stands outside the texture block, so the caller's object must still be open when the
  // function returns.
  Lines.push_back("interior { ior 1 fade_distance 2 fade_power 2 fade_color <0,0,0>} ");
}

// Only the part after the last "/" is respelled; the folder is kept as it is. Do not pass a result
// in again, since its "&" would become "&amp;".
std::string POVTextureFileName(const TGLLibMaterial& Material, const std::string& FileName) {
  const auto slash = FileName.rfind('/');
  std::string result = slash == std::string::npos ? "" : FileName.substr(0, slash + 1);
  static const char* hex = "0123456789ABCDEF";
  // Names are UTF-8: a character up to 255 is spelled by its code.
  const std::string own = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
  for (std::size_t i = 0; i < own.size(); ++i) {
    const auto c = static_cast<unsigned char>(own[i]);
    unsigned code = c;
    // Lead bytes C2 and C3 cover the codes 128 to 255: "ü" is C3 BC, which gives FC and is written
    // "&#xFC;". Longer sequences are spelled byte by byte, so the name is ASCII in every case.
    if ((c == 0xC2 || c == 0xC3) && i + 1 < own.size()) code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(own[++i]) & 0x3Fu);
    switch (code) {
      case '"': result += "&quot;"; break;
      case '&': result += "&amp;"; break;
      case '\'': result += "&apos;"; break;
      case '<': result += "&lt;"; break;
      case '>': result += "&gt;"; break;
      default:
        if (code >= 128 && code <= 255) result += std::string("&#x") + hex[code >> 4] + hex[code & 15] + ";";
        else result += static_cast<char>(code);
    }
  }
  const QString path = QString::fromStdString(result);
  // An existing file is kept even if the picture has changed since. The folder is made first
  // because QImage::save does not create one.
  if (!QFileInfo::exists(path) && !Material.Material.Texture.Image.isNull()) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    Material.Material.Texture.Image.save(path, "JPEG");
  }
  return result;
}

}  // namespace kelmoria
