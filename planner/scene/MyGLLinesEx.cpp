#include "MyGLLinesEx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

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
  // Grid cells twice the tolerance: a point within the tolerance of another
  // lies in its own cell or the neighbour on the nearer side, per axis (8
  // cells); equal points (tolerance 0) share a cell.
  Map.assign(Points.size(), -1);
  // The kept points are written over the front of Points as they are met
  // (a point is never kept behind the place it was read from); the sums of
  // the few groups that take a second point are held apart.
  std::size_t kept = 0;
  std::unordered_map<int, std::pair<TAffineVector, int>> groups;
  const float cell = Tolerance > 0 ? 2 * Tolerance : 1e-6f;
  using TCell = std::array<long long, 3>;
  // Out-of-range and non-finite coordinates share the outermost cells (a
  // conversion of them to an integer would be undefined).
  const auto index = [&](float v) {
    const double c = std::floor(static_cast<double>(v) / cell);
    return std::isfinite(c) ? static_cast<long long>(std::clamp(c, -4e18, 4e18)) : 0LL;
  };
  const auto key = [&](const TAffineVector& p) { return TCell{index(p[0]), index(p[1]), index(p[2])}; };
  const auto hash = [](const TCell& c) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (long long v : c) {
      h = (h ^ static_cast<std::uint64_t>(v)) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h ^ (h >> 31));
  };
  // The cells in an open-addressing table of their first kept point; the
  // points of a cell follow each other through next in the order they were
  // kept, so the first match is the same as it always was. A map of vectors
  // cost two heap blocks per cell on large imports.
  std::size_t size = 16;
  while (size < Points.size() * 2) size *= 2;
  // Beside each head a tag of the cell's hash, so that a probe rarely has
  // to look at the cells' keys (a cell's key is its first point's); a bit
  // table of the cells kept answers most probes of empty neighbours from
  // memory small enough to stay in the cache.
  struct TSlot {
    int head = -1;
    std::uint32_t tag = 0;
  };
  std::vector<TSlot> cells(size);
  // Eight bits a slot: most probes of empty cells end at a clear bit.
  const std::size_t bits = size * 8;
  std::vector<std::uint64_t> homes(bits / 64, 0);
  const auto bitOf = [&](std::size_t h) { return (h ^ (h >> 23)) & (bits - 1); };
  std::vector<int> next, tail;
  next.reserve(Points.size());
  tail.reserve(Points.size());
  const std::size_t mask = size - 1;
  const auto slotOf = [&](const TCell& c, std::size_t h) {
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    std::size_t s = h & mask;
    while (cells[s].head >= 0 && (cells[s].tag != tag || key(Points[static_cast<std::size_t>(cells[s].head)]) != c)) s = (s + 1) & mask;
    return s;
  };
  // A coarser filter over blocks of 4 x 4 x 4 cells: a point's reach
  // (one cell wide) mostly lies in one block, so a new point far from the
  // kept ones is told by one or two bits instead of eight cell probes.
  std::size_t blockBits = 64;
  while (blockBits < Points.size() * 8) blockBits *= 2;
  std::vector<std::uint64_t> blocks(blockBits / 64, 0);
  const auto blockBitOf = [&](long long x, long long y, long long z) { return hash(TCell{x, y, z}) & (blockBits - 1); };
  const auto blockKept = [&](long long x, long long y, long long z) {
    const std::size_t b = blockBitOf(x, y, z);
    return (blocks[b / 64] >> (b % 64) & 1) != 0;
  };
  // Any kept point in the blocks of the cells a point reaches?
  const auto nearKept = [&](const TCell& k, const long long* side) {
    long long lo[3], hi[3];
    for (std::size_t a = 0; a < 3; ++a) {
      const long long other = k[a] + side[a];
      lo[a] = std::min(k[a], other) >> 2;
      hi[a] = std::max(k[a], other) >> 2;
    }
    for (long long x = lo[0]; x <= hi[0]; ++x)
      for (long long y = lo[1]; y <= hi[1]; ++y)
        for (long long z = lo[2]; z <= hi[2]; ++z)
          if (blockKept(x, y, z)) return true;
    return false;
  };
  const auto headOf = [&](const TCell& c) {
    const std::size_t h = hash(c), b = bitOf(h);
    if (!(homes[b / 64] >> (b % 64) & 1)) return -1;
    return cells[slotOf(c, h)].head;
  };
  // The points go in groups: a group's cells are found and their table
  // entries fetched first, so that the cache misses overlap; the points
  // are then welded one by one in their order. Points ahead of the one
  // being welded are never overwritten (kept ones only go in front).
  struct TAhead {
    TAffineVector p;
    TCell k;
    // The neighbour to probe per axis: -1 or +1 by the half of the cell
    // the point lies in, none without a tolerance.
    long long side[3];
    std::size_t h;
  };
  constexpr std::size_t kGroup = 32;
  TAhead ahead[kGroup];
  for (std::size_t first = 0; first < Points.size(); first += kGroup) {
    const std::size_t n = std::min(kGroup, Points.size() - first);
    for (std::size_t j = 0; j < n; ++j) {
      TAhead& a = ahead[j];
      a.p = Points[first + j];
      a.k = key(a.p);
      for (std::size_t x = 0; x < 3; ++x) a.side[x] = Tolerance > 0 ? (a.p[x] / cell - static_cast<float>(a.k[x]) < 0.5f ? -1 : 1) : 0;
      a.h = hash(a.k);
      const std::size_t b = bitOf(a.h), w = blockBitOf(a.k[0] >> 2, a.k[1] >> 2, a.k[2] >> 2);
      __builtin_prefetch(&blocks[w / 64]);
      __builtin_prefetch(&homes[b / 64]);
      __builtin_prefetch(&cells[a.h & mask]);
    }
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = first + j;
      const TAffineVector& p = ahead[j].p;
      const TCell& k = ahead[j].k;
      const long long* side = ahead[j].side;
      int match = -1;
      const bool probe = nearKept(k, side);
      for (int ox = 0; ox < 2 && match < 0 && probe; ++ox)
        for (int oy = 0; oy < 2 && match < 0; ++oy)
          for (int oz = 0; oz < 2 && match < 0; ++oz) {
            if ((ox && !side[0]) || (oy && !side[1]) || (oz && !side[2])) continue;
            const long long dx = ox * side[0], dy = oy * side[1], dz = oz * side[2];
            for (int q = headOf({k[0] + dx, k[1] + dy, k[2] + dz}); q >= 0; q = next[static_cast<std::size_t>(q)]) {
              const auto& o = Points[static_cast<std::size_t>(q)];
              if (std::fabs(o[0] - p[0]) <= Tolerance && std::fabs(o[1] - p[1]) <= Tolerance && std::fabs(o[2] - p[2]) <= Tolerance) {
                match = q;
                break;
              }
            }
          }
      if (match < 0) {
        match = static_cast<int>(kept);
        Points[kept++] = p;
        next.push_back(-1);
        tail.push_back(match);
        const std::size_t h = ahead[j].h, s = slotOf(k, h);
        if (cells[s].head < 0) {
          cells[s] = {match, static_cast<std::uint32_t>(h >> 32)};
          homes[bitOf(h) / 64] |= std::uint64_t{1} << (bitOf(h) % 64);
          const std::size_t b = blockBitOf(k[0] >> 2, k[1] >> 2, k[2] >> 2);
          blocks[b / 64] |= std::uint64_t{1} << (b % 64);
        } else {
          const auto head = static_cast<std::size_t>(cells[s].head);
          next[static_cast<std::size_t>(tail[head])] = match;
          tail[head] = match;
        }
      } else {
        auto [g, fresh] = groups.try_emplace(match, Points[static_cast<std::size_t>(match)], 1);
        g->second.first = VectorAdd(g->second.first, p);
        ++g->second.second;
      }
      Map[i] = match;
    }
  }
  Points.resize(kept);
  // A point kept alone stays as it was: times 1 it would be the same.
  for (const auto& [j, g] : groups) Points[static_cast<std::size_t>(j)] = VectorScale(g.first, 1.0f / static_cast<float>(g.second));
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
