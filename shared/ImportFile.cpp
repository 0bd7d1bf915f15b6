/*
 * Loads a whole file into a string, comparing its size with the limit before allocating memory for
 * it.
 */
#include "ImportFile.h"

#include <fstream>
#include <stdexcept>

#include "Translation.h"

namespace kelmoria {

void ThrowImportTooLarge(const std::string& fileName, std::uint64_t limit) {
  // Shifting by 20 turns bytes into whole MB, rounded down: the default limit prints as 256.
  throw std::runtime_error(WithArgs(_("Die Datei „%1“ ist für den Import zu groß (mehr als %2 MB)."),
                                    {fileName, std::to_string(limit >> 20)}));
}

std::string ReadImportFile(const std::string& fileName, std::uint64_t limit) {
  // Opening with ate puts the position at the end, so tellg yields the size; reading then needs
  // the seekg back to 0.
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error(WithArgs(_("Die Datei „%1“ kann nicht gelesen werden."), {fileName}));
  const std::streamoff size = in.tellg();
  if (size < 0) throw std::runtime_error(WithArgs(_("Die Datei „%1“ kann nicht gelesen werden."), {fileName}));
  if (static_cast<std::uint64_t>(size) > limit) ThrowImportTooLarge(fileName, limit);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size))
    throw std::runtime_error(WithArgs(_("Die Datei „%1“ kann nicht gelesen werden."), {fileName}));
  return bytes;
}

}  // namespace kelmoria
