#include "CatalogueEcho.h"

#include <dlfcn.h>

#include <filesystem>

#if __has_include("Katalia_TLB.h")
#include "Katalia_TLB.h"
#define KELMORIA_HAVE_KATALIA 1
#endif

namespace kelmoria::datamanager {

bool KataliaAnswersEcho(const std::string& aProgramFolder) {
#ifndef KELMORIA_HAVE_KATALIA
  (void)aProgramFolder;
  return false;
#else
  const std::string library = (std::filesystem::path(aProgramFolder) / "libKatalia.so").string();
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  bool ok = false;
  try {
    auto create = reinterpret_cast<TCreateWeb_OCDFunc>(::dlsym(handle, "CreateWeb_OCD"));
    katalia::IWeb_OCD* module = nullptr;
    if (create && create(&module) == katalia::S_OK && module) {
      std::string answer;
      ok = module->tarvikGetEcho("Test", answer).Ok();
      module->Release();
    }
  } catch (...) {
    ok = false;
  }
  // the library stays loaded: its worker state may outlive the module
  return ok;
#endif
}

}  // namespace kelmoria::datamanager
