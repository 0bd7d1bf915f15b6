#pragma once
// The hooks of the planner's windows that carry widget types: how a
// finished photo is opened and how a missing graphics feature is told.
// The program's wiring fills them (RegisterPlannerWindows); a null member
// leaves the step out.

#include <functional>

class QString;
class QWidget;

namespace kelmoria {

struct TPlannerUiSlots {
  // Opens a finished photo (the desktop's viewer). Null: it is not opened.
  std::function<void(const QString& Picture)> OpenPovRayPicture;
  // Tells that the graphics card lacks what the planner needs, without
  // waiting for the user. Null: not told.
  std::function<void(QWidget* Owner, const QString& Title, const QString& Text)> ShowGraphicsError;
};

// The process's one set.
TPlannerUiSlots& PlannerUiSlots();

}  // namespace kelmoria
