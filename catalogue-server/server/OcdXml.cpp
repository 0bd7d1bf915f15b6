#include "OcdXml.h"

#include <sstream>

namespace kelmoria::katalia {

pugi::xml_node AddAnswerRoot(pugi::xml_document& doc, const char* type, bool versioned) {
  pugi::xml_node root = doc.append_child("XML");
  root.append_attribute("type") = type;
  if (versioned) root.append_attribute("version") = "1";
  return root;
}

pugi::xml_node AddValue(pugi::xml_node parent, const char* name, const std::string& value) {
  pugi::xml_node node = parent.append_child(name);
  if (!value.empty()) node.text().set(value.c_str());
  return node;
}

std::string WriteAnswer(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

}  // namespace kelmoria::katalia
