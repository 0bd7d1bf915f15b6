// The library's only entry point.
#include "Web_OCD.h"

extern "C" __attribute__((visibility("default"))) kelmoria::katalia::HRESULT CreateWeb_OCD(
    kelmoria::katalia::IWeb_OCD** aModule) {
  using namespace kelmoria::katalia;
  if (!aModule) return E_POINTER;
  *aModule = nullptr;
  try {
    *aModule = new TWeb_OCD();
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}
