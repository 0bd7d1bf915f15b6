/*
 * Turns transforms, line objects, free-form meshes and text lines into XML elements and back. A
 * saver opens its element with AddObjectElement, writes its own values and passes the element on
 * for the five transform children; the matching loader finds children by name and fills an object
 * the caller has already made. With OmitGeometry, lines and meshes are saved without points and
 * indices, and the loaders leave the object's geometry alone. The overloads taking pugi::xml_node
 * wrap the node in a TXMLOut, so both forms write the same elements.
 */
#include "GLXMLObjects.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "GLMaterialManager.h"
#include "GLSceneManager.h"
#include "MeshWinding.h"

namespace kelmoria {

std::string BoolToXMLStr(bool Value) { return Value ? "True" : "False"; }

bool XMLStrToBool(std::string_view Text) {
  // As written; other spellings and numbers below.
  if (Text == "True") return true;
  if (Text == "False") return false;
  // The lower-cased copy is made only after the two spellings that BoolToXMLStr writes have
  // failed. TRUE is settled here, while 0 (false) and 2 (true) go on to the number parser.
  std::string t(Text);
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (t == "true") return true;
  if (t == "false") return false;
  try {
    return XMLStrToFloat(Text) != 0;
  } catch (const EConvertError&) {
    throw EConvertError("'" + std::string(Text) + "' ist kein gültiger boolescher Wert");
  }
}

TXMLOut AddXMLValue(TXMLOut Parent, const char* Name, std::string_view Text) { return Parent.append_value(Name, Text); }

pugi::xml_node AddXMLValue(pugi::xml_node Parent, const char* Name, std::string_view Text) {
  return AddXMLValue(TXMLOut(Parent), Name, Text).Node();
}

// A child that is there but empty passes and gives an empty string; only an absent one throws.
std::string RequiredXMLValue(pugi::xml_node Node, const char* Name) {
  auto c = Node.child(Name);
  if (!c) throw EConvertError(std::string("Der Wert \"") + Name + "\" fehlt");
  return c.text().get();
}

TXMLOut AddObjectElement(TXMLOut Parent, const char* Type, std::string_view Name) {
  auto n = Parent.append_child("object");
  n.append_attribute("type", Type);
  n.append_attribute("name", Name);
  return n;
}

pugi::xml_node AddObjectElement(pugi::xml_node Parent, const char* Type, std::string_view Name) {
  return AddObjectElement(TXMLOut(Parent), Type, Name).Node();
}

namespace {
template <class V, class F>
TXMLOut AddXMLVectorText(TXMLOut Parent, const char* Name, const V& Value, F Format) {
  // This has to hold the longest text either formatter can write. The length goes along with the
  // buffer, so the text needs no closing zero.
  char buf[XMLVectorTextCapacity];
  const std::size_t n = Format(Value, buf);
  return Parent.append_value(Name, {buf, n});
}
}  // namespace

TXMLOut AddXMLVector3(TXMLOut Parent, const char* Name, const TXMLVector3& V) {
  return AddXMLVectorText(Parent, Name, V, Vector3ToXMLChars);
}

TXMLOut AddXMLVector4(TXMLOut Parent, const char* Name, const TXMLVector4& V) {
  return AddXMLVectorText(Parent, Name, V, Vector4ToXMLChars);
}

pugi::xml_node AddXMLVector3(pugi::xml_node Parent, const char* Name, const TXMLVector3& V) {
  return AddXMLVector3(TXMLOut(Parent), Name, V).Node();
}

pugi::xml_node AddXMLVector4(pugi::xml_node Parent, const char* Name, const TXMLVector4& V) {
  return AddXMLVector4(TXMLOut(Parent), Name, V).Node();
}

namespace {
// Appends every piece the serialiser hands over to one string.
struct TStringWriter : pugi::xml_writer {
  std::string& out;
  explicit TStringWriter(std::string& o) : out(o) {}
  void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
};
}  // namespace

std::string XMLDocumentText(const pugi::xml_document& Doc) {
  std::string text;
  TStringWriter w(text);
  // The raw format does not suppress the XML declaration, so pugixml writes one in front when the
  // document has none of its own.
  Doc.save(w, "", pugi::format_raw);
  return text;
}

namespace {
TXMLVector3 V3(const TAffineVector& v) { return v; }

// False means the child is absent and v is left unset, which lets the caller tell a missing vector
// from one of zeros.
bool ReadV3(pugi::xml_node c, TAffineVector& v) {
  if (!Present(c)) return false;
  XMLStrToVector3(ChildValue(c), v);
  return true;
}

void ReadPoints(pugi::xml_node Node, const char* Name, std::vector<TAffineVector>& out) {
  out.clear();
  if (auto c = Node.child(Name)) XMLStrToVectorList(c.text().get(), out);
}

void ReadInts(pugi::xml_node Node, const char* Name, std::vector<int>& out) {
  out.clear();
  if (auto c = Node.child(Name)) XMLStrToIntList(c.text().get(), out);
}
}  // namespace

// The order is that of TransformChildNames. FirstChildren matches at the first try as long as both
// agree, so change them together.
void SaveTransformToXML(TXMLOut Node, const TGLBaseSceneObject& Object) {
  AddXMLVector3(Node, "position", V3(Object.Position()));
  AddXMLVector3(Node, "rotation", V3(Object.Rotation()));
  AddXMLVector3(Node, "up", V3(Object.Up()));
  AddXMLVector3(Node, "direction", V3(Object.Direction()));
  AddXMLVector3(Node, "scale", V3(Object.Scale()));
}

void LoadTransformFromXML(pugi::xml_node Node, TGLBaseSceneObject& Object) {
  LoadTransformFromXML(FirstChildren(Node, TransformChildNames), Object);
}

// Parts is read by place: 0 position, 1 rotation, 2 up, 3 direction, 4 scale. An entry out of
// place would be applied to the wrong property without an error.
void LoadTransformFromXML(const std::array<pugi::xml_node, 5>& Parts, TGLBaseSceneObject& Object) {
  TAffineVector v;
  if (ReadV3(Parts[0], v)) Object.SetPosition(v);
  TAffineVector up, direction;
  const bool hasUp = ReadV3(Parts[2], up), hasDirection = ReadV3(Parts[3], direction);
  // The axes of a part never turned, as it has them already: setting them
  // again gives the same bits, at the cost of two normalisations.
  static constexpr TAffineVector axisUp{0, 1, 0}, axisDirection{0, 0, 1};
  // Compares bits, not values: a stored -0 differs from 0 here, although == would call them equal,
  // and so goes through the setters.
  const auto same = [](const TAffineVector& a, const TAffineVector& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  // The object's own axes are tested too, because an object that is already turned has to be set
  // back even when the element holds the default axes.
  const bool unturned = hasUp && hasDirection && same(up, axisUp) && same(direction, axisDirection) &&
                        same(Object.Up(), axisUp) && same(Object.Direction(), axisDirection);
  // Up before direction: setting the direction keeps the two perpendicular.
  if (!unturned) {
    if (hasUp && hasDirection) Object.SetUpAndDirection(up, direction);
    else if (hasUp) Object.SetUp(up);
    else if (hasDirection) Object.SetDirection(direction);
  }
  if (ReadV3(Parts[1], v)) Object.SetRotation(v);
  if (ReadV3(Parts[4], v)) Object.SetScale(v);
}

void SaveLinesToXML(TXMLOut Parent, const TGLLinesEx& Line, bool OmitGeometry) {
  auto n = AddObjectElement(Parent, "TGLLinesEx", Line.Name);
  AddXMLValue(n, "linewidth", FloatToXMLStr(Line.LineWidth));
  AddXMLValue(n, "color_diffuse", Vector4ToXMLStr(Line.LineColor));
  // Any other mode writes no element, and LoadLinesFromXML then leaves the mode the object already
  // has.
  if (Line.SplineMode == TLineSplineMode::lsmLines) AddXMLValue(n, "splinemode", "lines");
  if (Line.SplineMode == TLineSplineMode::lsmSegments) AddXMLValue(n, "splinemode", "segments");
  SaveTransformToXML(n, Line);
  if (OmitGeometry) return;
  std::vector<TXMLVector3> pts;
  pts.reserve(Line.Nodes.size());
  for (const auto& node : Line.Nodes) pts.push_back(node.Point);
  AddXMLValue(n, "vertices", VectorListToXMLStr(pts));
  if (Line.SplineMode == TLineSplineMode::lsmSegments) AddXMLValue(n, "vertexindices", IntListToXMLStr(Line.NodeIndices));
}

void LoadLinesFromXML(pugi::xml_node Node, TGLLinesEx& Line, bool OmitGeometry) {
  // The only child that must be there. It is read first, so a missing one throws before Line is
  // changed.
  Line.LineWidth = static_cast<float>(XMLStrToFloat(RequiredXMLValue(Node, "linewidth")));
  if (auto c = Node.child("color_diffuse")) XMLStrToVector4(c.text().get(), Line.LineColor);
  Line.NodesAspect = TLineNodesAspect::lnaInvisible;
  const std::string mode = Node.child("splinemode").text().get();
  if (mode == "segments") Line.SplineMode = TLineSplineMode::lsmSegments;
  if (mode == "lines") Line.SplineMode = TLineSplineMode::lsmLines;
  LoadTransformFromXML(Node, Line);
  if (OmitGeometry) return;
  std::vector<TAffineVector> pts;
  ReadPoints(Node, "vertices", pts);
  Line.Nodes.clear();
  for (const auto& p : pts) Line.AddNode(p);
  // Read after the nodes are in, so the stored index list is the one that remains. SaveLinesToXML
  // writes it in this mode only.
  if (Line.SplineMode == TLineSplineMode::lsmSegments) ReadInts(Node, "vertexindices", Line.NodeIndices);
}

void SaveMeshToXML(TXMLOut Parent, const TGLFreeForm& Mesh, bool OmitGeometry) {
  auto n = AddObjectElement(Parent, "TGLFreeForm", Mesh.Name);
  SaveTransformToXML(n, Mesh);
  if (OmitGeometry) return;
  // Used for a form without meshes, so that the same six elements are written, just empty. Only
  // the first mesh and its first face group are saved.
  static const TMeshObject empty;
  const TMeshObject& mo = Mesh.MeshObjects.empty() ? empty : *Mesh.MeshObjects.front();
  AddXMLValue(n, "vertices", VectorListToXMLStr(mo.Vertices));
  AddXMLValue(n, "normals", VectorListToXMLStr(mo.Normals));
  AddXMLValue(n, "texcoords", VectorListToXMLStr(mo.TexCoords));
  const TFGVertexNormalTexIndexList* fg = mo.FaceGroups.empty() ? nullptr : mo.FaceGroups.front().get();
  AddXMLValue(n, "vertexindices", fg ? IntListToXMLStr(fg->VertexIndices) : "");
  AddXMLValue(n, "normalindices", fg ? IntListToXMLStr(fg->NormalIndices) : "");
  AddXMLValue(n, "texcoordindices", fg ? IntListToXMLStr(fg->TexCoordIndices) : "");
  if (Mesh.Skeleton.Frames.empty()) return;
  auto sk = n.append_child("skeleton");
  AddXMLValue(sk, "bonepositions", VectorListToXMLStr(Mesh.Skeleton.Frames.front().Position));
  AddXMLValue(sk, "bonerotations", VectorListToXMLStr(Mesh.Skeleton.Frames.front().Rotation));
  // One bone per vertex: the id of its first weight, or 0 without weights. Further bones and the
  // weights themselves are not written; LoadMeshFromXML gives each listed bone the weight 1.
  std::vector<int> boneIds;
  boneIds.reserve(mo.Vertices.size());
  for (std::size_t i = 0; i < mo.Vertices.size(); ++i)
    boneIds.push_back(i < mo.VerticesBonesWeights.size() && !mo.VerticesBonesWeights[i].empty()
                          ? mo.VerticesBonesWeights[i].front().BoneID
                          : 0);
  AddXMLValue(sk, "verticesboneid", IntListToXMLStr(boneIds));
}

// Replaces all meshes of the form by a single one with one face group. With OmitGeometry the
// present meshes stay, mo and fg remain null, and the return after the transform keeps them from
// being used.
void LoadMeshFromXML(pugi::xml_node Node, TGLFreeForm& Mesh, bool OmitGeometry) {
  Mesh.UseMeshMaterials = false;
  TMeshObject* mo = nullptr;
  TFGVertexNormalTexIndexList* fg = nullptr;
  if (!OmitGeometry) {
    Mesh.MeshObjects.clear();
    mo = Mesh.AddMeshObject();
    mo->Mode = TMeshObjectMode::momFaceGroups;
    fg = mo->AddFaceGroup();
  }
  LoadTransformFromXML(Node, Mesh);
  if (OmitGeometry) return;
  ReadPoints(Node, "vertices", mo->Vertices);
  ReadPoints(Node, "normals", mo->Normals);
  ReadPoints(Node, "texcoords", mo->TexCoords);
  ReadInts(Node, "vertexindices", fg->VertexIndices);
  ReadInts(Node, "normalindices", fg->NormalIndices);
  ReadInts(Node, "texcoordindices", fg->TexCoordIndices);
  // Read as stored; normals against the winding are lit from their side.
  mo->NormalsAgainstWinding = NormalsAgainstWinding(*mo);
  auto sk = Node.child("skeleton");
  if (!sk) return;
  Mesh.Skeleton.Clear();
  Mesh.Skeleton.Frames.emplace_back();
  auto& frame = Mesh.Skeleton.Frames.back();
  std::vector<TAffineVector> positions;
  ReadPoints(sk, "bonepositions", positions);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    // The bone's id is its place in bonepositions, so three positions give bones 0, 1 and 2, the
    // numbers that verticesboneid refers to.
    Mesh.Skeleton.RootBones.push_back({static_cast<int>(i), ""});
    frame.Position.push_back(positions[i]);
  }
  ReadPoints(sk, "bonerotations", frame.Rotation);
  std::vector<int> boneIds;
  ReadInts(sk, "verticesboneid", boneIds);
  // The order matters: the matrices are prepared from the filled frame, and the mesh is made
  // relative to the bones last, once its vertices have their bone ids.
  Mesh.Skeleton.PrepareGlobalMatrices();
  for (int id : boneIds) mo->VerticesBonesWeights.push_back({{id, 1}});
  mo->PrepareBoneRelative(Mesh.Skeleton);
}

void SaveSpaceTextToXML(TXMLOut Parent, const TGLSpaceText& Text) {
  auto n = AddObjectElement(Parent, "TGLSpaceText", Text.Name);
  AddXMLValue(n, "color_diffuse", Vector4ToXMLStr(Text.Material.FrontProperties.Diffuse));
  AddXMLValue(n, "materialname", Text.Material.LibMaterialName);
  AddXMLValue(n, "font", Text.FontName);
  AddXMLValue(n, "text", Text.Text);
  SaveTransformToXML(n, Text);
}

void LoadSpaceTextFromXML(pugi::xml_node Node, TGLSpaceText& Text) {
  // Neither value is stored in the element, so every loaded text gets these two.
  Text.AllowedDeviation = 0.018f;
  Text.Extrusion = 0.01f;
  if (auto* sm = dynamic_cast<TGLSceneManager*>(Text.Scene()); sm && sm->MaterialManager)
    Text.Material.MaterialLibrary = &sm->MaterialManager->MaterialLibrary;
  if (auto c = Node.child("color_diffuse")) XMLStrToVector4(c.text().get(), Text.Material.FrontProperties.Diffuse);
  Text.Material.BackProperties.Diffuse = Text.Material.FrontProperties.Diffuse;
  // Unlike the colour, a missing name, font or text is not skipped: it reads as an empty string
  // and replaces the old value.
  Text.Material.LibMaterialName = Node.child("materialname").text().get();
  Text.FontName = Node.child("font").text().get();
  Text.Text = Node.child("text").text().get();
  LoadTransformFromXML(Node, Text);
}

}  // namespace kelmoria
