// The library's one export: the translation beside the host's program, then
// the control.

#include <QCoreApplication>

#include <spdlog/spdlog.h>

#include "KubrixControl.h"
#include "UnitConfig.h"

// Exceptions are stopped at this C boundary and become E_FAIL. The output is nulled before any
// work, so a failing call never leaves a stale pointer.
extern "C" __attribute__((visibility("default"))) kelmoria::kubrix::HRESULT CreateKubrix(
    QWidget* aParent, kelmoria::kubrix::IKubrix** aControl) {
  if (!aControl) return kelmoria::kubrix::E_POINTER;
  *aControl = nullptr;
  try {
    static bool started = false;
    if (!started) {
      // Set before the setup runs, so a setup that throws fails this call but is not repeated by
      // the next.
      started = true;
      kelmoria::InitUnitConfig((QCoreApplication::applicationDirPath() + "/locale").toStdString());
    }
    // A non-null parent owns the control and deletes it.
    auto* control = new kelmoria::kubrix::TKubrix(aParent);
    *aControl = control;
    return kelmoria::kubrix::S_OK;
  } catch (const std::exception& e) {
    spdlog::error("Kubrix: {}", e.what());
    return kelmoria::kubrix::E_FAIL;
  } catch (...) {
    return kelmoria::kubrix::E_FAIL;
  }
}
