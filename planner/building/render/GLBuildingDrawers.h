#pragma once
// Drawing of the building model (wall plans and faces, node markers and
// angle display, room floors) by the renderer of platform/gl/ui.

namespace kelmoria {

void RegisterBuildingDrawers();

}  // namespace kelmoria
