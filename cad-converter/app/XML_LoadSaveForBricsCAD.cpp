#include "XML_LoadSaveForBricsCAD.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "BZip2Streams.h"
#include "SceneImplGL.h"
#include "Translation.h"
#include "UnitBase64.h"
#include "XMLValueEncodings.h"

namespace kelmoria::cadopus {

namespace {

// Separates values by a space and ends with one semicolon: 1, 2, 3 become "1 2 3;".
std::string Join(std::initializer_list<double> values) {
  std::string r;
  for (double v : values) {
    if (!r.empty()) r += ' ';
    r += NumberToStr(v);
  }
  return r + ";";
}

// The element is appended even for an empty text, so readers find the same set of elements whether
// or not there is a value.
void Value(pugi::xml_node parent, const char* name, const std::string& text) {
  auto n = parent.append_child(name);
  if (!text.empty()) n.text().set(text.c_str());
}

pugi::xml_node Object(pugi::xml_node parent, const char* type, const std::string& name) {
  auto o = parent.append_child("object");
  o.append_attribute("type") = type;
  o.append_attribute("name") = name.c_str();
  return o;
}

std::string SaveDocument(const pugi::xml_document& doc, pugi::xml_encoding encoding = pugi::encoding_utf8) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, encoding);
  return out.str();
}

std::string Compress(const std::string& bytes) {
  TMemoryStream in(bytes), out;
  BZCompressStream(&in, &out);
  return out.DataString();
}

std::string Decompress(const std::string& bytes) {
  TMemoryStream in(bytes), out;
  BZDecompressStream(&in, &out);
  return out.DataString();
}

}  // namespace

std::string NumberToStr(double v) { return FloatToGeneralStr(v, -5); }

// Changes the axes: the scene's y becomes the third component and its z the negated second, so (1,
// 2, 3) is written as "1 -3 2;".
std::string PositionVectorToStr(const gl::TAffineVector& v) { return Join({v[0], -v[2], v[1]}); }
std::string ColorVectorToStr(const gl::TVector& v) { return Join({v[0], -v[2], v[1], v[3]}); }
std::string TripleToStr(const gl::TAffineVector& v) { return Join({v[0], v[1], v[2]}); }

// Unlike positions, mesh vectors keep their axis order and just flip the sign of y. Each vector is
// quoted and has a semicolon inside and outside the quotes: (1, 2, 3) gives "1 -2 3;" in quotes,
// then another semicolon.
std::string MeshVectorListToStr(const std::vector<gl::TAffineVector>& list) {
  std::string r;
  for (const auto& v : list) r += "\"" + Join({v[0], -v[1], v[2]}) + "\";";
  return r;
}

// The indices 0, 1, 2 become "0 1 2;", while an empty list stays an empty text without the
// semicolon.
std::string IndexListToStr(const std::vector<int>& list) {
  std::string r;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) r += ' ';
    r += std::to_string(list[i]);
  }
  return list.empty() ? r : r + ";";
}

void SaveLinesForBricsCAD(pugi::xml_node aParent, const TMyGLLines& aLines) {
  auto o = Object(aParent, "TGLLinesEx", "");
  Value(o, "linewidth", NumberToStr(aLines.LineWidth));
  Value(o, "color_diffuse", ColorVectorToStr(aLines.LineColor));
  const bool segments = aLines.SplineMode == gl::TLineSplineMode::lsmSegments;
  Value(o, "splinemode", segments ? "segments" : "lines");
  Value(o, "position", "0 0 0;");
  Value(o, "rotation", "0 0 0;");
  Value(o, "up", "0 1 0;");
  Value(o, "direction", "0 0 1;");
  Value(o, "scale", "1 1 1");
  std::string vertices;
  // The points of curves are made again here, with later moves and scalings applied. Inner points
  // come twice: a curve of three points yields four nodes, p0 p1 p1 p2.
  aLines.ForEachNode([&](const gl::TAffineVector& p) { vertices += "\"" + PositionVectorToStr(p) + "\";"; });
  Value(o, "vertices", vertices);
  if (segments) {
    // The nodes already stand in pairs, so the indices simply count up: four nodes give "0 1 2
    // 3;". They must match the order of the vertices written above.
    std::vector<int> idx;
    if (aLines.NodeCount() >= 2)
      for (std::size_t i = 0; i < aLines.NodeCount(); ++i) idx.push_back(static_cast<int>(i));
    Value(o, "vertexindices", IndexListToStr(idx));
  }
}

void SaveFreeformForBricsCAD(pugi::xml_node aParent, const gl::TGLFreeForm& aForm) {
  auto o = Object(aParent, "TGLFreeForm", "");
  Value(o, "position", PositionVectorToStr(aForm.Position()));
  Value(o, "rotation", PositionVectorToStr(aForm.Rotation()));
  Value(o, "up", PositionVectorToStr(aForm.Up()));
  Value(o, "direction", PositionVectorToStr(aForm.Direction()));
  Value(o, "scale", PositionVectorToStr(aForm.Scale()));
  // Stands in for a form without a mesh, so that the same elements are written, with empty lists.
  static const gl::TMeshObject empty;
  const gl::TMeshObject& mo = aForm.MeshObjects.empty() ? empty : *aForm.MeshObjects[0];
  Value(o, "vertices", MeshVectorListToStr(mo.Vertices));
  Value(o, "normals", MeshVectorListToStr(mo.Normals));
  Value(o, "texcoords", MeshVectorListToStr(mo.TexCoords));
  // Just the first face group of the first mesh is written; without one the three index elements
  // stay empty.
  const gl::TFGVertexNormalTexIndexList* fg = mo.FaceGroups.empty() ? nullptr : mo.FaceGroups[0].get();
  Value(o, "vertexindices", fg ? IndexListToStr(fg->VertexIndices) : "");
  Value(o, "normalindices", fg ? IndexListToStr(fg->NormalIndices) : "");
  Value(o, "texcoordindices", fg ? IndexListToStr(fg->TexCoordIndices) : "");
}

void SaveTextForBricsCAD(pugi::xml_node aParent, const TMyGLSpaceText& aText, int aId, float aHeight) {
  auto o = Object(aParent, "TGLText", "");
  Value(o, "id", std::to_string(aId));
  Value(o, "layer", "1");
  Value(o, "showin3d", "0");
  const gl::TAffineVector p = aText.Position();
  // The text is lifted by aHeight along the scene's y, which is the third number written: (1, 0,
  // 3) with height 2 becomes "1 -3 2;".
  Value(o, "position", PositionVectorToStr({p[0], p[1] + aHeight, p[2]}));
  Value(o, "rotation", "0 0 -90;");
  Value(o, "up", PositionVectorToStr(aText.Up()));
  Value(o, "direction", "0 0 1;");
  Value(o, "scale", "1 1 1;");
  auto t = Object(o.append_child("children"), "TGLSpaceText", "");
  Value(t, "color_diffuse", "0 0 0 1;");
  Value(t, "materialname", "");
  Value(t, "font", aText.FontName);
  Value(t, "text", aText.Text);
  Value(t, "position", "0 0 0;");
  Value(t, "rotation", "0 0 0;");
  Value(t, "up", "0 1 0;");
  Value(t, "direction", "0 0 1;");
  // The width follows the height through the aspect ratio: ratio 0.5 and height 4 give "2 4 1;".
  Value(t, "scale", TripleToStr({aText.AspectRatio * aText.TextHeight, aText.TextHeight, 1}));
}

std::string PackBlockFile(const std::string& aBlockXml) {
  pugi::xml_document outer;
  auto decl = outer.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "ISO-8859-1";
  decl.append_attribute("standalone") = "yes";
  auto root = outer.append_child("sales_qvo");
  Value(root, "VERSION", "1");
  // Compressed bytes are not valid XML text, hence the Base64 around them.
  Value(root.append_child("T_BLOCK"), "BLOCKDATA", Base64Encode(Compress(aBlockXml)));
  // The document must be saved as Latin-1 because its declaration names ISO-8859-1.
  return Compress(SaveDocument(outer, pugi::encoding_latin1));
}

// Undoes PackBlockFile from the outside in: decompress, parse, decode, decompress. The damage
// message covers an outer document that does not parse. A missing element raises nothing at this
// point, since pugixml then returns an empty text, which goes on to the decoder.
std::string UnpackBlockFile(const std::string& aFileBytes) {
  const std::string outerText = Decompress(aFileBytes);
  pugi::xml_document outer;
  if (!outer.load_buffer(outerText.data(), outerText.size()))
    throw std::runtime_error(_("Die Blockdatei ist beschädigt"));
  const char* data = outer.child("sales_qvo").child("T_BLOCK").child("BLOCKDATA").text().get();
  return Decompress(Base64Decode(data));
}

void TSceneGL::WriteBlockXml(const std::string& aFileName, std::string* aResult, bool aWantText, bool aWantFile) {
  if (!aWantText && !aWantFile) return;
  // A guard object, so the cursor is also restored when writing the file throws.
  struct TBusy {
    TBusy() {
      if (BusyCursor()) BusyCursor()(true);
    }
    ~TBusy() {
      if (BusyCursor()) BusyCursor()(false);
    }
  } busy;
  gl::TAffineVector mn, mx;
  GLDummyCube1->BoundingBox(mn, mx);
  // The top of the visible lines and free-forms. Texts and proxies are both raised to it. With
  // nothing visible to measure, it comes from the container's own cube.
  const float h = mx[1];

  pugi::xml_document doc;
  auto root = doc.append_child("XML");
  root.append_attribute("type") = "Kelmoria block";
  root.append_attribute("version") = "1";
  root.append_child("materialmanager").append_child("materials");
  auto blocks = root.append_child("blockpool").append_child("children");
  std::vector<std::string> names3d, names2d;
  // Adds a block to the pool and returns its children node, into which the caller writes the
  // geometry.
  const auto addBlock = [&](const std::string& name) {
    auto b = Object(blocks, "TGLBlock", name);
    b.append_attribute("version") = "1";
    b.append_child("snappoints");
    return b.append_child("children");
  };
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    auto* f = dynamic_cast<const TMyGLFreeform*>(GLDummyCube1->Children(i));
    // Hidden or empty forms get neither a block nor a name, so no proxy is made for them later.
    if (!f || !f->Visible || f->MeshObjects.empty() || f->MeshObjects[0]->Vertices.empty()) continue;
    // This name is the link between pool and scene: the proxy's blockname must be the identical
    // text. The prefix keeps the free-form and the lines of one layer apart, as both can carry the
    // same Hint.
    names3d.push_back("3D - " + f->Hint);
    SaveFreeformForBricsCAD(addBlock(names3d.back()), *f);
  }
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    auto* l = dynamic_cast<const TMyGLLines*>(GLDummyCube1->Children(i));
    if (!l || !l->Visible || l->NodeCount() == 0) continue;
    names2d.push_back("2D - " + l->Hint);
    SaveLinesForBricsCAD(addBlock(names2d.back()), *l);
  }

  auto scene = root.append_child("sceneqvo").append_child("children");
  auto g = Object(scene, "TMyGLGraphic", "");
  const std::pair<const char*, const char*> fixed[] = {
      {"id", "2"},          {"layer", "1"},           {"color2d", "16711935"},   {"texture2d", ""},
      {"line_color", "0"},  {"line_width", "1"},      {"transparent", "False"},  {"multitexture", "False"},
      {"patternindex", "0"}, {"objtext_deltapos", "0 0 0;"}, {"position", "0 0 0;"}, {"rotation", "0 0 0;"},
      {"up", "0 1 0;"},     {"direction", "0 0 1;"},  {"scale", "1 1 1"}};
  for (const auto& [name, text] : fixed) Value(g, name, text);
  // Writes one proxy per collected name, so this can run only after both loops above have filled
  // the lists. A proxy holds no geometry, just the block's name and its place at "0 0 h;", for
  // example "0 0 2.5;" for a height of 2.5.
  const auto addProxies = [&](const char* section, const std::vector<std::string>& names) {
    auto s = g.append_child(section);
    for (const std::string& name : names) {
      auto p = Object(s, "TGLMaterialProxyObject", "");
      Value(p, "blockname", name);
      Value(p, "blockversion", "1");
      Value(p, "color_diffuse", "1 0 1 1;");
      Value(p, "materialname", "");
      Value(p, "sichtbar", "True");
      Value(p, "transparent", "False");
      Value(p, "multitexture", "False");
      Value(p, "texturerepeat", "False");
      Value(p, "texturrotation", "False");
      Value(p, "position", "0 0 " + NumberToStr(h) + ";");
      Value(p, "rotation", "0 0 0;");
      Value(p, "up", "0 1 0;");
      Value(p, "direction", "0 0 1;");
      Value(p, "scale", "1 1 1");
      p.append_child("children");
    }
  };
  addProxies("proxys2d", names2d);
  addProxies("proxys3d", names3d);
  for (int i = 0; i < GLDummyCube1->Count(); ++i) {
    auto* t = dynamic_cast<const TMyGLSpaceText*>(GLDummyCube1->Children(i));
    // The id comes from the child index, so it is unique among the texts and starts above the
    // graphic's own id 2. Child 4 gets id 7; children of other kinds leave gaps.
    if (t && t->Visible) SaveTextForBricsCAD(scene, *t, i + 3, h);
  }

  const std::string text = SaveDocument(doc);
  if (aWantText && aResult) *aResult = text;
  if (aWantFile) {
    // Packing is finished before the file is opened, so an exception from it leaves an existing
    // file untouched.
    const std::string bytes = PackBlockFile(text);
    std::ofstream out(aFileName, std::ios::binary | std::ios::trunc);
    // The stream buffers its output, so a full disk may show up only at the flush; it is checked
    // here because the destructor would swallow the failure.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
      throw std::runtime_error(_("Die Datei konnte nicht geschrieben werden") + ": " + aFileName);
  }
}

// Returns the uncompressed inner XML, the same text that SaveToqvoBlock packs, and touches no
// file.
std::string TSceneGL::GetBlockString() {
  std::string r;
  WriteBlockXml({}, &r, true, false);
  return r;
}

void TSceneGL::SaveToqvoBlock(const std::string& aFileName) { WriteBlockXml(aFileName, nullptr, false, true); }

}  // namespace kelmoria::cadopus
