#include "Wiring.h"

#include "Frm_UserInterface.h"
#include "QtAppHooks.h"

namespace kelmoria {

void WireCadopus() {
  RegisterQtAppHooks();
  // the preview's views and the drawers of its bounding cube, lines and texts
  cadopus::RegisterPreviewView();
}

}  // namespace kelmoria
