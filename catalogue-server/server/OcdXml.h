#pragma once
// The XML answers: a root "XML" with its type text, written in one line.

#include <pugixml.hpp>

#include <string>

namespace kelmoria::katalia {

// Adds the root "XML" with the type text and, when versioned, version "1".
pugi::xml_node AddAnswerRoot(pugi::xml_document& doc, const char* type, bool versioned = true);
// Adds a child element holding value (no text node when value is empty).
pugi::xml_node AddValue(pugi::xml_node parent, const char* name, const std::string& value);
// The document as text, with the XML declaration, without line breaks.
std::string WriteAnswer(const pugi::xml_document& doc);

}  // namespace kelmoria::katalia
