#pragma once
// What the scene benchmarks share.

#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace kelmoria {

// The document as the planner writes it, without indentation.
inline std::string Serialise(const pugi::xml_document& Doc) {
  std::ostringstream s;
  Doc.save(s, "", pugi::format_raw);
  return s.str();
}

}  // namespace kelmoria
