#pragma once
// Elements of the generic scene objects inside the planner's XML
// documents: the transform block, line objects, free-form meshes and text
// lines. Writers append one "object" element (type and name attributes)
// to the given parent; readers take the children by name.

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "GLObjects.h"
#include "MyGLLinesEx.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace kelmoria::gl;


// ---- small helpers
std::string BoolToXMLStr(bool Value);
// "True"/"False" in any case, or a number (0 false); else EConvertError.
bool XMLStrToBool(std::string_view Text);
// Appends <name>text</name>.
pugi::xml_node AddXMLValue(pugi::xml_node Parent, const char* Name, std::string_view Text);
// Text of the named child; EConvertError when it is missing.
std::string RequiredXMLValue(pugi::xml_node Node, const char* Name);

pugi::xml_node AddObjectElement(pugi::xml_node Parent, const char* Type, const std::string& Name);

void SaveTransformToXML(pugi::xml_node Node, const TGLBaseSceneObject& Object);
// Children missing from the element leave that part as it is.
void LoadTransformFromXML(pugi::xml_node Node, TGLBaseSceneObject& Object);

void SaveLinesToXML(pugi::xml_node Parent, const TGLLinesEx& Line, bool OmitGeometry);
void LoadLinesFromXML(pugi::xml_node Node, TGLLinesEx& Line, bool OmitGeometry);

void SaveMeshToXML(pugi::xml_node Parent, const TGLFreeForm& Mesh, bool OmitGeometry);
void LoadMeshFromXML(pugi::xml_node Node, TGLFreeForm& Mesh, bool OmitGeometry);

void SaveSpaceTextToXML(pugi::xml_node Parent, const TGLSpaceText& Text);
void LoadSpaceTextFromXML(pugi::xml_node Node, TGLSpaceText& Text);

}  // namespace kelmoria
