#pragma once
// What the scene benchmarks share.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include "GLXMLObjects.h"

#include <sstream>
#include <string>

namespace kelmoria {

// The document as the planner writes it, without indentation.
inline std::string Serialise(const pugi::xml_document& Doc) { return XMLDocumentText(Doc); }

// Parses the text and reads it into the target, as a load from file does.
template <class TManager>
void LoadText(TManager& Target, const std::string& Text) {
  pugi::xml_document read;
  read.load_buffer(Text.data(), Text.size());
  Target.LoadFromXML(read.child("XML"));
  benchmark::DoNotOptimize(Target.Sceneqvo->Count());
}

}  // namespace kelmoria
