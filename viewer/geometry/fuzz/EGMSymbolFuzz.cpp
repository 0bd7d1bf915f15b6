// Arbitrary bytes as the lines of an EGM symbol.
#include <cstdint>
#include <string>
#include <vector>

#include "EGMSUtils.h"

// Cuts the input at newlines into at least one line, reads them into a fresh block and swallows
// standard exceptions, so only crashes and other failures surface.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  kelmoria::TGLBlock block;
  try {
    kelmoria::ReadEGMSymbol(block, lines);
  } catch (const std::exception&) {
  }
  return 0;
}
