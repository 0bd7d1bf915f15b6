#pragma once
// The hooks of the sales core that carry windows: the login's first-run
// wizards and the main window's views. The program's wiring fills them once
// at start (apps/Merkant/Wiring.cpp); a null member means the part is not
// there and the action behind it stays disabled.

#include <functional>
#include <map>
#include <string>

#include "UnitConfig.h"

class QMdiArea;
class QMenuBar;
class QWidget;

namespace kelmoria {

class TForm1Sales;

using TErstanmeldungWizzardRunner = std::function<bool(QWidget* Owner, std::string& UserName)>;

// A view opened by a navigation action: the new window (already a child
// of the work area) and its own menu to merge, if any.
struct TSalesView {
  QWidget* Window = nullptr;
  QMenuBar* Menu = nullptr;
};
using TSalesViewFactory = std::function<TSalesView(TForm1Sales& Main)>;

struct TSalesCoreUiSlots {
  // The first-run wizard of the login ("Erstanmeldung"); UserName gets the account; core/ui.
  // Null: the button is disabled.
  TErstanmeldungWizzardRunner ErstanmeldungWizzard;
  // Views of the main window's navigation actions by action name ("A_Adresse" ...); each part's windows.
  // Absent: the action is disabled.
  std::map<std::string, TSalesViewFactory> Views;
  // First-run wizard of the planning-only mode; true for OK; core/ui. Null: the start goes on without it.
  std::function<bool(QWidget* Owner)> RunErstanmeldungWizzard;
  // The order editor of the planning-only mode on the working order, as a maximised child of the work area; it
  // opens OpenFile and empties it; the orders windows. Null: the planning-only mode shows no order.
  std::function<QWidget*(QMdiArea* Area, const TUID& VorgangID)> OpenPlanungsVorgang;
};

// The process's one set.
TSalesCoreUiSlots& SalesCoreUiSlots();

}  // namespace kelmoria
