#pragma once
// Drawing of the building model (wall plans and faces, node markers and
// angle display, room floors, wall element symbols, dimensions and their
// texts) by the renderer of platform/gl/ui. Registers the building
// model's classes with the scene as well (RegisterBuildingClasses).

namespace kelmoria {

void RegisterBuildingDrawers();

}  // namespace kelmoria
