#pragma once
// The building model's files: one XML document, bzip2-compressed.

#include <pugixml.hpp>

#include <string>

namespace kelmoria {

enum class TCompressedXMLRead { Ok, NotDecompressed, NotXML };

// The whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& Path, std::string& Bytes);
TCompressedXMLRead ParseCompressedXML(const std::string& Compressed, pugi::xml_document& Doc);
std::string CompressXML(const pugi::xml_document& Doc);

}  // namespace kelmoria
