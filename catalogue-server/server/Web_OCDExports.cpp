// The library's only entry point.
#include <memory>

#include "AccountServers.h"
#include "Web_OCD.h"

// Builds a module with its account servers set and passes ownership to the caller; on an exception
// *aModule stays null and E_FAIL is returned, since none may cross the C boundary.
extern "C" __attribute__((visibility("default"))) kelmoria::katalia::HRESULT CreateWeb_OCD(
    kelmoria::katalia::IWeb_OCD** aModule) {
  using namespace kelmoria::katalia;
  if (!aModule) return E_POINTER;
  *aModule = nullptr;
  try {
    auto module = std::make_unique<TWeb_OCD>();
    module->SetAccountServers(PortalAccountServers(TPortalSettings::FromRegistry()));
    *aModule = module.release();
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}
