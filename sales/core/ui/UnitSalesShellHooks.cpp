#include "UnitSalesShellHooks.h"

#include <QCoreApplication>
#include <QTimer>

namespace kelmoria {

namespace {
bool gTerminate = false;
}

void RequestTerminate() {
  gTerminate = true;
  // ends the loop once it runs; no loop running means nothing to end yet
  if (QCoreApplication::instance())
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      if (gTerminate) QCoreApplication::exit(0);
    });
}

bool TerminateRequested() { return gTerminate; }
void ResetTerminateRequest() { gTerminate = false; }

}  // namespace kelmoria
