#pragma once
// Drawing of the building model (wall plans and faces, node markers and
// angle display, room floors, wall element symbols, dimensions and their
// texts) by the renderer of platform/gl/ui. Registers the building
// model's classes with the scene as well (RegisterBuildingClasses).

namespace kelmoria {

class TGLFloor;

void RegisterBuildingDrawers();

// The walls whose plans the floor's last picture wrote (the others were
// drawn as kept from the picture before), and whether all were written.
struct TPlanDrawCounts {
  int Walls = 0;
  bool Whole = false;
};
TPlanDrawCounts LastWallPlanDraw(const TGLFloor& Floor);
// The next picture of every floor writes all its wall plans.
void ForgetKeptWallPlans();

}  // namespace kelmoria
