#pragma once
// The hexadecimal text of a bzip2 single-block document with one cube, as
// the configurator answers for the blocks of an ODB graphic.

#include <string>

#include "BZip2Streams.h"
#include "Streams.h"

namespace kelmoria::testing_support {

inline std::string PackedCubeHex() {
  std::string xml = "<XML type=\"Kelmoria gl_block\"><object type=\"TGLBlock\" name=\"x\" version=\"1\"><children>"
                    "<object type=\"TGLCubeEx\" name=\"c\"><cubesize>1 1 1;</cubesize></object></children></object></XML>";
  TMemoryStream plain(xml), packed;
  BZCompressStream(&plain, &packed);
  static const char* digits = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : packed.DataString()) hex += digits[c >> 4], hex += digits[c & 15];
  return hex;
}

}  // namespace kelmoria::testing_support
