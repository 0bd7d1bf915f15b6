#pragma once
// Room finding: the closed loop of walls around a clicked point of the
// floor plan. The walls form a planar graph over the floor's nodes; its
// faces are walked once each (every wall is passed once per side), so the
// work stays linear in the walls whatever the plan looks like.

#include <vector>

namespace kelmoria {

class TGLFloor;

class TRaumsuche {
 public:
  // One entry per wall: its first and its second node index.
  std::vector<int> WallStarts, WallEnds;
  // Node positions in the floor plan (x and z of the floor's node list).
  std::vector<float> NodeX, NodeZ;
  float PointX = 0, PointZ = 0;
  // The node the loop should end with when it passes it (the first node
  // of the wall nearest to the click); -1 for none.
  int StartIndex = -1;

  // Fills the lists from the floor's walls in child order.
  void SetFloor(const TGLFloor& Floor);
  // Finds the smallest simple loop of walls (three corners or more) that
  // encloses the point. False when none does.
  bool Run();

  // The loop's node indices; it ends with StartIndex when the loop has it.
  std::vector<int> Result;
  // The loop's absolute area in the plan.
  double ResultArea = 0;
};

// Even-odd crossing test of the point against the polygon of the nodes.
bool PointInLoop(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z, float PX, float PZ);
double LoopArea(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z);

}  // namespace kelmoria
