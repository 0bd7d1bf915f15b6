#pragma once
// The XML answers: a root "XML" with its type text, written in one line.

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kelmoria::katalia {

// Adds the root "XML" with the type text and, when versioned, version "1".
pugi::xml_node AddAnswerRoot(pugi::xml_document& doc, const char* type, bool versioned = true);
// Adds a child element holding value (no text node when value is empty).
pugi::xml_node AddValue(pugi::xml_node parent, const char* name, const std::string& value);
// The document as text, with the XML declaration, without line breaks.
std::string WriteAnswer(const pugi::xml_document& doc);

// A caller's document: raises the XML reader's message when it is no XML.
void ReadDocument(pugi::xml_document& doc, const std::string& text);
// A caller's document written back as it came (declaration only when it
// had one); indented: two blanks per level, one element per line.
std::string WriteDocument(const pugi::xml_document& doc, bool indented);
// Two upper-case hexadecimal digits per byte.
std::string HexOf(const std::vector<std::uint8_t>& bytes);

}  // namespace kelmoria::katalia
