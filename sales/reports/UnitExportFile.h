#pragma once
// Writes an export file in one piece, replacing an earlier one; raises a
// German message naming the path when it cannot be written.

#include <string>

namespace kelmoria {

void WriteExportFile(const std::string& path, const std::string& bytes);

}  // namespace kelmoria
