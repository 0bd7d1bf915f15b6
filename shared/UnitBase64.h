#pragma once
// Base64 for block data and plannings carried as text in XML elements.
// No Qt here, so file-format code can use it as well.

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace kelmoria {

// Standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view Data);
// Never fails: characters outside the alphabet count as zero bits and not
// as valid; an incomplete group at the end is ignored.
std::string Base64Decode(std::string_view Text);

// Encodes the stream's content from its current position to the end.
std::string StreamToBase64(std::istream& Stream);
// A new stream holding the decoded bytes, positioned at 0.
std::unique_ptr<std::stringstream> Base64ToStream(std::string_view Text);

}  // namespace kelmoria
