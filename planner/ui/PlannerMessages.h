#pragma once
// The window side of the planner's headless parts, for a program with
// windows to call once at start, after the application object exists.

namespace kelmoria {

// Message boxes of the older file loader, the material manager and the
// light limit, and the graphics card's notice.
void RegisterPlannerMessageBoxes();

// All the planner's windows behind its process-wide slots: the message
// boxes, the material chooser, the import scale question and the opener
// of finished photos.
void RegisterPlannerWindows();

}  // namespace kelmoria
