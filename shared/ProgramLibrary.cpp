/*
 * Prefers a library beside the executable, given to dlopen by full path.
 */
#include "ProgramLibrary.h"

#include <dlfcn.h>

#include <filesystem>

namespace kelmoria {

void* OpenProgramLibrary(const std::string& aName, std::string& aWhy) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / aName;
  // If the link to the executable cannot be read, ec is set and the bare name is used.
  const std::string file = !ec && fs::exists(beside, ec) ? beside.string() : aName;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    aWhy = why ? why : file;
  }
  return handle;
}

}  // namespace kelmoria
