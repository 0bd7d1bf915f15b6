#include "Wiring.h"

#include "DlgThinkboxWindow.h"
#include "PlannerMessages.h"
#include "QtAppHooks.h"

namespace kelmoria {

void WireVistrel() {
  RegisterQtAppHooks();
  // message boxes, the material chooser, the import scale question and the
  // opener of finished photos
  RegisterPlannerWindows();
  // the DXF reader's questions and its thinking box, for the blocks a
  // planning brings as drawings
  RegisterDXFWindows();
}

}  // namespace kelmoria
