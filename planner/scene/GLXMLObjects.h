#pragma once
// Elements of the generic scene objects inside the planner's XML
// documents: the transform block, line objects, free-form meshes and text
// lines. Writers append one "object" element (type and name attributes)
// to the given parent; readers take the children by name.

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "GLObjects.h"
#include "MyGLLinesEx.h"
#include "SceneXMLOut.h"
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
  static_assert(N <= 64, "one bit for each name");
  // The node's pointer seen inline: pugixml's own test of it is a call.
  struct TNode : pugi::xml_node {
    explicit TNode(const pugi::xml_node& n) : pugi::xml_node(n) {}
    bool Empty() const { return _root == nullptr; }
  };
  std::array<pugi::xml_node, N> found;
  std::uint64_t foundBits = 0;
  std::size_t missing = N, next = 0;
  // Compared up to the first difference: no length of the name is taken.
  const auto same = [](const char* name, std::string_view want) {
    for (const char w : want)
      if (*name++ != w) return false;
    return *name == '\0';
  };
  for (TNode c(Node.first_child()); !c.Empty() && missing; c = TNode(c.next_sibling())) {
    const char* name = c.name();
    for (std::size_t t = 0, k = next; t < N; ++t, k = k + 1 == N ? 0 : k + 1)
      if (same(name, Names[k])) {
        if (!(foundBits >> k & 1)) {
          foundBits |= std::uint64_t{1} << k;
          found[k] = c;
          --missing;
        }
        next = k + 1 == N ? 0 : k + 1;
        break;
      }
  }
  return found;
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
