#include "RoomSearch.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "GLFloor.h"

namespace kelmoria {

void TRaumsuche::SetFloor(const TGLFloor& Floor) {
  WallStarts.clear();
  WallEnds.clear();
  for (const TGLWall* w : Floor.Walls()) {
    WallStarts.push_back(w->point1);
    WallEnds.push_back(w->point2);
  }
  NodeX.clear();
  NodeZ.clear();
  for (const auto& p : Floor.NodeList.Items) {
    NodeX.push_back(p[0]);
    NodeZ.push_back(p[2]);
  }
}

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

bool TRaumsuche::Run() {
  Result.clear();
  ResultArea = 0;
  const int nodes = static_cast<int>(std::min(NodeX.size(), NodeZ.size()));
  const std::size_t walls = std::min(WallStarts.size(), WallEnds.size());
  auto valid = [&](int i) { return i >= 0 && i < nodes; };

  // Half edges 2k and 2k+1 are wall k in its two directions; walls of
  // zero length or with unknown nodes are left out.
  // A doubled wall is one edge of the plan.
  std::vector<std::pair<int, int>> edges;
  edges.reserve(walls);
  for (std::size_t k = 0; k < walls; ++k) {
    const int a = WallStarts[k], b = WallEnds[k];
    if (!valid(a) || !valid(b) || a == b) continue;
    edges.emplace_back(std::min(a, b), std::max(a, b));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<int> from, to;
  from.reserve(2 * edges.size());
  to.reserve(2 * edges.size());
  for (const auto& [a, b] : edges) {
    from.push_back(a), to.push_back(b);
    from.push_back(b), to.push_back(a);
  }
  const int halfEdges = static_cast<int>(from.size());
  if (halfEdges == 0) return false;

  // Outgoing half edges of every node, sorted by direction.
  std::vector<int> first(static_cast<std::size_t>(nodes) + 1, 0);
  for (int h = 0; h < halfEdges; ++h) ++first[static_cast<std::size_t>(from[static_cast<std::size_t>(h)]) + 1];
  std::partial_sum(first.begin(), first.end(), first.begin());
  std::vector<int> around(static_cast<std::size_t>(halfEdges));
  {
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int h = 0; h < halfEdges; ++h) around[static_cast<std::size_t>(fill[static_cast<std::size_t>(from[static_cast<std::size_t>(h)])]++)] = h;
  }
  std::vector<double> angle(static_cast<std::size_t>(halfEdges));
  for (int h = 0; h < halfEdges; ++h) {
    const auto a = static_cast<std::size_t>(from[static_cast<std::size_t>(h)]), b = static_cast<std::size_t>(to[static_cast<std::size_t>(h)]);
    angle[static_cast<std::size_t>(h)] = std::atan2(static_cast<double>(NodeZ[b]) - NodeZ[a], static_cast<double>(NodeX[b]) - NodeX[a]);
  }
  std::vector<int> position(static_cast<std::size_t>(halfEdges));
  for (int v = 0; v < nodes; ++v) {
    auto b = around.begin() + first[static_cast<std::size_t>(v)], e = around.begin() + first[static_cast<std::size_t>(v) + 1];
    std::stable_sort(b, e, [&](int l, int r) { return angle[static_cast<std::size_t>(l)] < angle[static_cast<std::size_t>(r)]; });
    for (auto it = b; it != e; ++it) position[static_cast<std::size_t>(*it)] = static_cast<int>(it - around.begin());
  }
  // Arriving at v over u->v, the face goes on with the half edge that
  // follows v->u in the order around v.
  auto next = [&](int h) {
    const int twin = h ^ 1;
    const auto v = static_cast<std::size_t>(to[static_cast<std::size_t>(h)]);
    int p = position[static_cast<std::size_t>(twin)] + 1;
    if (p == first[v + 1]) p = first[v];
    return around[static_cast<std::size_t>(p)];
  };

  // Each face's node sequence is cut into simple loops where a node comes
  // back; a back-and-forth over a dangling or connecting wall gives a loop
  // of two and is dropped.
  std::vector<char> walked(static_cast<std::size_t>(halfEdges), 0);
  std::vector<int> onStack(static_cast<std::size_t>(nodes), -1);
  std::vector<int> stack, loop;
  double bestArea = 0;
  std::vector<int> best;
  auto consider = [&](std::vector<int>& l) {
    if (l.size() < 3) return;
    const double area = LoopArea(l, NodeX, NodeZ);
    if (area <= 0 || (!best.empty() && area >= bestArea)) return;
    if (!PointInLoop(l, NodeX, NodeZ, PointX, PointZ)) return;
    best = l;
    bestArea = area;
  };
  for (int start = 0; start < halfEdges; ++start) {
    if (walked[static_cast<std::size_t>(start)]) continue;
    stack.clear();
    int h = start;
    do {
      walked[static_cast<std::size_t>(h)] = 1;
      const int v = from[static_cast<std::size_t>(h)];
      const int at = onStack[static_cast<std::size_t>(v)];
      if (at >= 0) {
        loop.assign(stack.begin() + at, stack.end());
        for (std::size_t i = static_cast<std::size_t>(at) + 1; i < stack.size(); ++i) onStack[static_cast<std::size_t>(stack[i])] = -1;
        stack.resize(static_cast<std::size_t>(at) + 1);
        consider(loop);
      } else {
        onStack[static_cast<std::size_t>(v)] = static_cast<int>(stack.size());
        stack.push_back(v);
      }
      h = next(h);
    } while (h != start);
    consider(stack);
    for (int v : stack) onStack[static_cast<std::size_t>(v)] = -1;
  }
  if (best.empty()) return false;

  // The loop ends with the start node when it passes it.
  auto it = std::find(best.begin(), best.end(), StartIndex);
  if (it != best.end()) std::rotate(best.begin(), it + 1, best.end());
  Result = std::move(best);
  ResultArea = bestArea;
  return true;
}

}  // namespace kelmoria
