/*
 * Grows paths along the walls from a start node until one closes around the clicked point. The
 * caller fills the problem with SetFloor, sets the start node's Index and the point, then creates
 * a search procedure on it and calls Run. Each round picks one path from Open, tests it and, if it
 * isn't the goal, replaces it with its successors. The result is a node still held in Open, so its
 * path must be read while the procedure exists.
 */
#include "RoomSearch.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "GLFloor.h"

namespace kelmoria {

namespace {
// Single precision, then to the nearest integer with halves to even (the
// default rounding mode of nearbyint).
int RoundSingle(double V) {
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double r = std::nearbyint(static_cast<double>(static_cast<float>(V)));
  return static_cast<int>(std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

// Copies the parent's values instead of keeping a pointer, because the parent is deleted once it
// has been expanded.
TKnoten::TKnoten(const TKnoten* Parent) {
  if (!Parent) return;
  Depth = Parent->Depth + 1;
  ParentIndex = Parent->Index;
  ParentG = Parent->G;
}

TSuchproblem::TSuchproblem() : StartNode(std::make_unique<TKnoten>()) {}

// Takes a copy of the floor's walls and nodes; after a change to the floor it must be called
// again.
void TRaumsuche::SetFloor(const TGLFloor& Floor) {
  WallStarts.clear();
  WallEnds.clear();
  for (const TGLWall* w : Floor.Walls()) {
    WallStarts.push_back(w->point1);
    WallEnds.push_back(w->point2);
  }
  NodeX.clear();
  NodeY.clear();
  NodeZ.clear();
  for (const auto& p : Floor.NodeList.Items) {
    NodeX.push_back(p[0]);
    NodeY.push_back(p[1]);
    NodeZ.push_back(p[2]);
  }
}

std::vector<std::unique_ptr<TKnoten>> TRaumsuche::Successors(const TKnoten* N) {
  std::vector<std::unique_ptr<TKnoten>> r;
  if (!N) return r;
  const std::size_t walls = std::min(WallStarts.size(), WallEnds.size());
  const int start = StartIndex();
  const auto add = [&](int To) {
    auto c = std::make_unique<TKnoten>(N);
    c->Index = To;
    c->Path = N->Path;
    // No node twice; back to the start only from the third step on.
    const bool onPath = c->Path.size() < 2 ? To == start : std::find(c->Path.begin(), c->Path.end(), To) != c->Path.end();
    // From start 0, the path {1} may not go straight back to 0. The path {1, 2} may, since Path
    // leaves out the start, and becomes the closed loop {1, 2, 0}.
    if (onPath) return;
    c->Path.push_back(To);
    r.push_back(std::move(c));
  };
  for (std::size_t i = 0; i < walls; ++i) {
    // A wall to a node the floor does not have leads nowhere.
    if (!ValidNode(WallStarts[i]) || !ValidNode(WallEnds[i])) continue;
    // Walls have no direction: each can be walked from either end.
    if (WallStarts[i] == N->Index) add(WallEnds[i]);
    if (WallEnds[i] == N->Index) add(WallStarts[i]);
  }
  return r;
}

bool TRaumsuche::GoalTest(TKnoten* N) {
  if (!N) return false;
  // The start node has the start's index too but an empty path, so it is ruled out by its address.
  N->Goal = N->Index == StartIndex() && N != StartNode.get() && PointInLoop(N->Path, NodeX, NodeZ, PointX, PointZ);
  return N->Goal;
}

int TRaumsuche::Evaluate(TKnoten* N) {
  // The cost is worked out once per node; later rounds reuse it.
  if (N->F >= 0) return N->F;
  double d = 0;
  const int s = StartIndex();
  if (ValidNode(s) && ValidNode(N->Index)) {
    const auto a = static_cast<std::size_t>(s), b = static_cast<std::size_t>(N->Index);
    const double dx = NodeX[b] - NodeX[a], dz = NodeZ[b] - NodeZ[a];
    const double dy = a < NodeY.size() && b < NodeY.size() ? NodeY[b] - NodeY[a] : 0;
    d = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Half the sum of the distance in millimetres and the parent's G: 3 m away with a parent at 1000
  // gives 2000. The parent must have been evaluated before its successors are made, or they
  // inherit 0.
  N->G = RoundSingle((d * 1000 + N->ParentG) / 2);
  const double area = LoopArea(N->Path, NodeX, NodeZ);
  // With G = 2000 an area of 12 gives 24000 + 2000 = 26000. Paths of fewer than three nodes have
  // no area and cost just G.
  N->F = RoundSingle(area * N->G) + N->G;
  return N->F;
}

TSuchverfahren::TSuchverfahren(TSuchproblem& P) : Problem(P) { Open.push_back(P.StartNode.get()); }

TSuchverfahren::~TSuchverfahren() {
  for (TKnoten* n : Open) {
    // The result goes with the open list: the problem keeps no dangling one.
    if (n == Problem.ResultNode && n != Problem.StartNode.get()) Problem.ResultNode = nullptr;
    Release(n);
  }
}

void TSuchverfahren::Release(TKnoten* N) {
  // The start node belongs to the problem's unique_ptr; deleting it here would free it twice.
  if (N != Problem.StartNode.get()) delete N;
}

void TSuchverfahren::Run() {
  // The count runs on over repeated calls of Run. Expand has to take its node off Open, or the
  // same front node would come up again.
  while (!Open.empty() && expansions_++ < MaxExpansions) {
    TKnoten* n = Open.front();
    if (Problem.GoalTest(n)) {
      Problem.ResultNode = n;
      return;
    }
    Expand(n);
  }
}

void TBestFirstSearch::Expand(TKnoten* N) {
  // N must be in Open. Erasing keeps the order of the rest, which decides ties.
  Open.erase(std::find(Open.begin(), Open.end(), N));
  auto next = Problem.Successors(N);
  const int start = Problem.StartNode->Index;
  // A path that came back to the start without enclosing the point ends.
  if (N->Path.empty() || N->Path.back() != start)
    for (auto& c : next) Open.push_back(c.release());
  // N is gone after this unless it is the start node, so callers must not use it again.
  Release(N);
}

void TBestFirstSearch::Run() {
  while (!Open.empty() && expansions_++ < MaxExpansions) {
    TKnoten* best = nullptr;
    int bestF = 0;
    for (TKnoten* n : Open) {
      const int f = Problem.Evaluate(n);
      if (!best || f < bestF) best = n, bestF = f;  // the earlier wins a tie
    }
    if (Problem.GoalTest(best)) {
      Problem.ResultNode = best;
      return;
    }
    Expand(best);
  }
}

// Counts the edges crossed on the way from the point towards larger x. Each edge includes its
// lower z but not its upper one, so a corner shared by two edges isn't counted twice and level
// edges never reach the division. An empty loop gives false.
bool PointInLoop(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z, float PX, float PZ) {
  bool inside = false;
  const std::size_t n = Loop.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const float xi = X[static_cast<std::size_t>(Loop[i])], zi = Z[static_cast<std::size_t>(Loop[i])];
    const float xj = X[static_cast<std::size_t>(Loop[j])], zj = Z[static_cast<std::size_t>(Loop[j])];
    if (((zi <= PZ && PZ < zj) || (zj <= PZ && PZ < zi)) && PX < (xj - xi) * (PZ - zi) / (zj - zi) + xi) inside = !inside;
  }
  return inside;
}

// Shoelace formula; the absolute value makes the walking direction irrelevant. A 4 by 3 rectangle
// sums to 24 and gives 12.
double LoopArea(const std::vector<int>& Loop, const std::vector<float>& X, const std::vector<float>& Z) {
  if (Loop.size() < 3) return 0;
  double sum = 0;
  const std::size_t n = Loop.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const auto a = static_cast<std::size_t>(Loop[j]), b = static_cast<std::size_t>(Loop[i]);
    sum += static_cast<double>(X[a]) * Z[b] - static_cast<double>(X[b]) * Z[a];
  }
  return std::fabs(sum) / 2;
}

}  // namespace kelmoria
