#pragma once
// Texts and byte arrays from the catalogue server into memory streams.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Streams.h"

namespace kelmoria::configurator::convert_OCD {

// Clears the stream, writes the text in the ANSI code page (a character
// it cannot hold becomes "?") and sets the position back to 0.
void StringToStream(const std::string& aText, TMemoryStream& aStream);
// Appends the bytes at the stream's position, every byte as it came;
// nothing for Empty.
void VariantToStream(const std::optional<std::vector<std::uint8_t>>& aBytes, TStream& aStream);

}  // namespace kelmoria::configurator::convert_OCD
