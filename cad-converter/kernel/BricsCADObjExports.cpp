// The library's only entry point.
#include "BricsCADObjImpl.h"

extern "C" __attribute__((visibility("default"))) kelmoria::cadkern::HRESULT CreateCadkern(
    kelmoria::cadkern::IBricsCADObjHandler** aHandler) {
  using namespace kelmoria::cadkern;
  if (!aHandler) return E_POINTER;
  *aHandler = NewBricsCADObjHandler();
  return *aHandler ? S_OK : E_OUTOFMEMORY;
}
