#pragma once
// What Vistrel wires: the toolkit's hooks of the settings object and the
// planner's windows behind its process-wide slots (PlannerSceneSlots.h,
// PlannerFormatsSlots.h, PlannerUiSlots.h), filled once at start after the
// application object exists.

namespace kelmoria {

void WireVistrel();

}  // namespace kelmoria
