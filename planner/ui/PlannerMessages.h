#pragma once
// Message boxes for the planner's headless parts: the older file loader,
// the material manager and the light limit. A program with windows calls
// this once at start, after the application object exists.

namespace kelmoria {

void InstallPlannerMessageBoxes();

}  // namespace kelmoria
