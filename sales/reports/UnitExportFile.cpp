/*
 * Replaces the content of a file with the given bytes, unconverted, and reports a failed open,
 * write or close through one exception.
 */
#include "UnitExportFile.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "Translation.h"

namespace kelmoria {

void WriteExportFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only here; the check has to follow it.
  if (out) out.close();
  if (!out) throw std::runtime_error(_("Die Exportdatei konnte nicht geschrieben werden:") + "\n" + path);
}

}  // namespace kelmoria
