/*
 * Builds, parses and serialises XML with pugixml, the caller owning the document throughout, and
 * turns bytes into hex text.
 */
#include "OcdXml.h"

#include <sstream>
#include <stdexcept>

#include "Translation.h"

namespace kelmoria::katalia {

pugi::xml_node AddAnswerRoot(pugi::xml_document& doc, const char* type, bool versioned) {
  pugi::xml_node root = doc.append_child("XML");
  root.append_attribute("type") = type;
  if (versioned) root.append_attribute("version") = "1";
  return root;
}

pugi::xml_node AddValue(pugi::xml_node parent, const char* name, const std::string& value) {
  pugi::xml_node node = parent.append_child(name);
  // An empty value leaves the element without a text child; c_str() ends a value at its first zero
  // byte.
  if (!value.empty()) node.text().set(value.c_str());
  return node;
}

std::string WriteAnswer(const pugi::xml_document& doc) {
  std::ostringstream out;
  // Without format_no_declaration pugixml puts an XML declaration first when the document has
  // none.
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

void ReadDocument(pugi::xml_document& doc, const std::string& text) {
  // parse_default alone would drop the XML declaration; kept as a node, it is written again by
  // WriteDocument, whose format_no_declaration suppresses only the automatic one.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration);
  if (!r)
    throw std::runtime_error(_("Das XML-Dokument ist fehlerhaft: ") + r.description() + " (" +
                             _("Stelle") + " " + std::to_string(r.offset) + ")");
}

std::string WriteDocument(const pugi::xml_document& doc, bool indented) {
  std::ostringstream out;
  unsigned flags = pugi::format_no_declaration | (indented ? pugi::format_indent : pugi::format_raw);
  doc.save(out, "  ", flags, pugi::encoding_utf8);
  std::string s = out.str();
  while (indented && !s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

std::string HexOf(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    // High half first: 0x3C gives 3, then C.
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace kelmoria::katalia
