#pragma once
// Elements of the generic scene objects inside the planner's XML
// documents: the transform block, line objects, free-form meshes and text
// lines. Writers append one "object" element (type and name attributes)
// to the given parent; readers take the children by name.

#include <pugixml.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "GLObjects.h"
#include "MyGLLinesEx.h"
#include "SceneXMLOut.h"
#include "XMLNodeReads.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace kelmoria::gl;


// ---- small helpers
std::string BoolToXMLStr(bool Value);
// "True"/"False" in any case, or a number (0 false); else EConvertError.
bool XMLStrToBool(std::string_view Text);
// Appends <name>text</name>.
TXMLOut AddXMLValue(TXMLOut Parent, const char* Name, std::string_view Text);
pugi::xml_node AddXMLValue(pugi::xml_node Parent, const char* Name, std::string_view Text);
// Text of the named child; EConvertError when it is missing.
std::string RequiredXMLValue(pugi::xml_node Node, const char* Name);

TXMLOut AddObjectElement(TXMLOut Parent, const char* Type, std::string_view Name);
pugi::xml_node AddObjectElement(pugi::xml_node Parent, const char* Type, std::string_view Name);
// <name>x y z;</name>, formatted without a string of its own.
TXMLOut AddXMLVector3(TXMLOut Parent, const char* Name, const TXMLVector3& V);
TXMLOut AddXMLVector4(TXMLOut Parent, const char* Name, const TXMLVector4& V);
pugi::xml_node AddXMLVector3(pugi::xml_node Parent, const char* Name, const TXMLVector3& V);
pugi::xml_node AddXMLVector4(pugi::xml_node Parent, const char* Name, const TXMLVector4& V);

// The first child of each name, as child(name) finds it, in one walk over
// the children (a lookup by name walks them once for every name). Names
// given in the order they are written are matched at the first try.
template <std::size_t N>
std::array<pugi::xml_node, N> FirstChildren(pugi::xml_node Node, const std::array<std::string_view, N>& Names) {
  return std::bit_cast<std::array<pugi::xml_node, N>>(
      xmlnodes::WithReads([&](auto r) { return xmlnodes::FirstChildrenWith(r, xmlnodes::Raw(Node), Names); }));
}

// The document as the planner writes it, without indentation.
std::string XMLDocumentText(const pugi::xml_document& Doc);

void SaveTransformToXML(TXMLOut Node, const TGLBaseSceneObject& Object);
// Children missing from the element leave that part as it is.
void LoadTransformFromXML(pugi::xml_node Node, TGLBaseSceneObject& Object);
// The same from the children position, rotation, up, direction and scale
// found already (absent ones are empty nodes).
void LoadTransformFromXML(const std::array<pugi::xml_node, 5>& Parts, TGLBaseSceneObject& Object);
inline constexpr std::array<std::string_view, 5> TransformChildNames{"position", "rotation", "up", "direction", "scale"};

void SaveLinesToXML(TXMLOut Parent, const TGLLinesEx& Line, bool OmitGeometry);
void LoadLinesFromXML(pugi::xml_node Node, TGLLinesEx& Line, bool OmitGeometry);

void SaveMeshToXML(TXMLOut Parent, const TGLFreeForm& Mesh, bool OmitGeometry);
void LoadMeshFromXML(pugi::xml_node Node, TGLFreeForm& Mesh, bool OmitGeometry);

void SaveSpaceTextToXML(TXMLOut Parent, const TGLSpaceText& Text);
void LoadSpaceTextFromXML(pugi::xml_node Node, TGLSpaceText& Text);

}  // namespace kelmoria
