#include "MyGLLinesEx.h"

#include <array>
#include <cmath>
#include <map>

namespace kelmoria {

using namespace gl;

int TGLLinesEx::AddNodeUnique(const TAffineVector& Point) {
  int found = -1;
  for (std::size_t i = 0; i < Nodes.size(); ++i)
    if (Nodes[i].Point == Point) {
      found = static_cast<int>(i);
      break;
    }
  if (found < 0) {
    AddNode(Point);
    found = static_cast<int>(Nodes.size()) - 1;
  }
  NodeIndices.push_back(found);
  return found;
}

int TGLLinesEx::AddNodeUnique(const TVector& Point) {
  w_.resize(Nodes.size(), 1);
  int found = -1;
  for (std::size_t i = Nodes.size(); i-- > 0;) {
    const auto& p = Nodes[i].Point;
    if (p[0] == Point[0] && p[1] == Point[1] && p[2] == Point[2] && w_[i] == Point[3]) {
      found = static_cast<int>(i);
      break;
    }
  }
  if (found < 0) {
    AddNode(Point[0], Point[1], Point[2]);
    w_.push_back(Point[3]);
    found = static_cast<int>(Nodes.size()) - 1;
  }
  NodeIndices.push_back(found);
  return found;
}

void TGLLinesEx::WeldPoints(std::vector<TAffineVector>& Points, float Tolerance, std::vector<int>& Map) {
  // Grid cells of the tolerance's size: a point is compared with the kept
  // points of its own and the neighbouring cells only.
  Map.assign(Points.size(), -1);
  std::vector<TAffineVector> kept, sums;
  std::vector<int> counts;
  const float cell = Tolerance > 0 ? Tolerance : 1e-6f;
  std::map<std::array<long long, 3>, std::vector<int>> grid;
  const auto key = [&](const TAffineVector& p) {
    return std::array<long long, 3>{static_cast<long long>(std::floor(p[0] / cell)), static_cast<long long>(std::floor(p[1] / cell)),
                                    static_cast<long long>(std::floor(p[2] / cell))};
  };
  for (std::size_t i = 0; i < Points.size(); ++i) {
    const auto& p = Points[i];
    const auto k = key(p);
    int match = -1;
    for (long long dx = -1; dx <= 1 && match < 0; ++dx)
      for (long long dy = -1; dy <= 1 && match < 0; ++dy)
        for (long long dz = -1; dz <= 1 && match < 0; ++dz) {
          auto it = grid.find({k[0] + dx, k[1] + dy, k[2] + dz});
          if (it == grid.end()) continue;
          for (int j : it->second) {
            const auto& q = kept[static_cast<std::size_t>(j)];
            if (std::fabs(q[0] - p[0]) <= Tolerance && std::fabs(q[1] - p[1]) <= Tolerance && std::fabs(q[2] - p[2]) <= Tolerance) {
              match = j;
              break;
            }
          }
        }
    if (match < 0) {
      match = static_cast<int>(kept.size());
      kept.push_back(p);
      sums.push_back(p);
      counts.push_back(1);
      grid[k].push_back(match);
    } else {
      sums[static_cast<std::size_t>(match)] = VectorAdd(sums[static_cast<std::size_t>(match)], p);
      ++counts[static_cast<std::size_t>(match)];
    }
    Map[i] = match;
  }
  for (std::size_t j = 0; j < kept.size(); ++j) kept[j] = VectorScale(sums[j], 1.0f / static_cast<float>(counts[j]));
  Points = std::move(kept);
}

void TGLLinesEx::WeldNodes(float Tolerance) {
  std::vector<TAffineVector> points;
  points.reserve(Nodes.size());
  for (const auto& n : Nodes) points.push_back(n.Point);
  std::vector<int> map;
  WeldPoints(points, Tolerance, map);
  Nodes.clear();
  w_.clear();
  for (const auto& p : points) AddNode(p);
  for (int& i : NodeIndices)
    if (i >= 0 && static_cast<std::size_t>(i) < map.size()) i = map[static_cast<std::size_t>(i)];
  // From the end in pairs: a pair whose two ends are one node goes.
  for (std::size_t i = NodeIndices.size() / 2 * 2; i >= 2; i -= 2)
    if (NodeIndices[i - 2] == NodeIndices[i - 1]) NodeIndices.erase(NodeIndices.begin() + static_cast<long>(i) - 2, NodeIndices.begin() + static_cast<long>(i));
}

void TGLLinesEx::Assign(const TGLBaseSceneObject& Source) {
  if (auto* l = dynamic_cast<const TGLLinesEx*>(&Source); l && l != this) {
    NodeIndices = l->NodeIndices;
    Nodes = l->Nodes;
    LineWidth = l->LineWidth;
    LineColor = l->LineColor;
    SplineMode = l->SplineMode;
    NodesAspect = l->NodesAspect;
    NodeSize = l->NodeSize;
    Division = l->Division;
    UseNodeColorForLines = l->UseNodeColorForLines;
    NURBSOrder = l->NURBSOrder;
    NURBSKnots = l->NURBSKnots;
    ShowWithLines = l->ShowWithLines;
    w_ = l->w_;
  }
  TGLLines::Assign(Source);
}

}  // namespace kelmoria
