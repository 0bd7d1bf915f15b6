// Arbitrary bytes as the lines of a GEO mesh, with and without clean-up.
#include <cstdint>
#include <string>
#include <vector>

#include "GEOUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') lines.emplace_back();
    else lines.back() += static_cast<char>(data[i]);
  }
  kelmoria::TGLBlock block;
  try {
    kelmoria::ReadGEOMesh(block, lines, size % 2 == 0);
  } catch (const std::exception&) {
  }
  return 0;
}
