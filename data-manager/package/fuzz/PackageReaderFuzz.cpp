// Any bytes as a data package: listing and extraction end in a result or a
// clear exception, and nothing is ever written outside the target folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "UnitFosArchive.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path r = fs::temp_directory_path() / ("kelmoria-fuzz-package-" + std::to_string(::getpid()));
    fs::create_directories(r);
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path package = Root() / "input.fos";
  const fs::path target = Root() / "jail" / "target";
  {
    std::ofstream out(package, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fs::create_directories(target);
  try {
    const auto listing = kelmoria::datamanager::ListFosArchive(package.string());
    for (const auto& e : listing.Entries) {
      try {
        const std::string rel = kelmoria::datamanager::CheckedEntryPath(e.Datei);
        if (rel.empty() || rel.front() == '/' || rel == ".." || rel.rfind("../", 0) == 0 ||
            rel.find("/../") != std::string::npos || rel.find('\0') != std::string::npos)
          std::abort();
      } catch (const std::exception&) {
      }
    }
  } catch (const std::exception&) {
  }
  try {
    kelmoria::datamanager::ExtractFosArchive(package.string(), target.string());
  } catch (const std::exception&) {
  }
  // only the target may have received anything
  for (const auto& e : fs::directory_iterator(Root() / "jail"))
    if (e.path() != target) std::abort();
  fs::remove_all(Root() / "jail");
  return 0;
}
