#pragma once
// The planner's process-wide slots and the toolkit's hooks, one row each,
// for the wiring tests of the programs that carry the planner: each
// program's wiring must fill them or list them as left null on purpose.

#include <functional>
#include <string>
#include <vector>

#include "AppHookRows.h"
#include "PlannerFormatsSlots.h"
#include "PlannerSceneSlots.h"
#include "PlannerUiSlots.h"

namespace kelmoria::testsupport {

namespace slotrows {
constexpr std::size_t kFn = sizeof(std::function<void()>);
// A member added to a slots struct without a row below changes its size.
static_assert(sizeof(TPlannerSceneSlots) == 5 * kFn, "a slot of TPlannerSceneSlots is missing from PlannerSlotRows()");
static_assert(sizeof(TPlannerFormatsSlots) == 4 * kFn, "a slot of TPlannerFormatsSlots is missing from PlannerSlotRows()");
static_assert(sizeof(TPlannerUiSlots) == 2 * kFn, "a slot of TPlannerUiSlots is missing from PlannerSlotRows()");
}  // namespace slotrows

#define KELMORIA_SLOT_ROW(folder, s, member) rows.push_back({folder "." #member, bool(s.member)})

inline void AddPlannerSlotRows(std::vector<TSlotRow>& rows) {
  const TPlannerSceneSlots& s = PlannerSceneSlots();
  KELMORIA_SLOT_ROW("scene", s, SceneErrorMessage);
  KELMORIA_SLOT_ROW("scene", s, MaterialManagerMessage);
  KELMORIA_SLOT_ROW("scene", s, CreateMaterialViewer);
  KELMORIA_SLOT_ROW("scene", s, PartsListBlockLoader);
  KELMORIA_SLOT_ROW("scene", s, ObjectImportOptions);
  const TPlannerFormatsSlots& f = PlannerFormatsSlots();
  KELMORIA_SLOT_ROW("formats", f, DXFWarning);
  KELMORIA_SLOT_ROW("formats", f, DXFConfirm);
  KELMORIA_SLOT_ROW("formats", f, DXFMessage);
  KELMORIA_SLOT_ROW("formats", f, LegacyFileMessage);
  const TPlannerUiSlots& u = PlannerUiSlots();
  KELMORIA_SLOT_ROW("planner", u, OpenPovRayPicture);
  KELMORIA_SLOT_ROW("planner", u, ShowGraphicsError);
  AddAppHookRows(rows);
}

#undef KELMORIA_SLOT_ROW

}  // namespace kelmoria::testsupport
