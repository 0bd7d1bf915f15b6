// Writes the standard wall-element library into the folder named on the
// command line; the build runs it for the library beside the programs.
#include <cstdio>
#include <string>

#include "StandardWallElements.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!kelmoria::WriteStandardWallElements(argv[1], error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
