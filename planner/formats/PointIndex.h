#pragma once
// Finds a point equal to a new one among the points a list holds so far:
// equal as floats are (-0 equals 0, NaN equals nothing), the first one kept
// wins. An open-addressing table of positions into the caller's list: a
// node-based hash map cost a heap block and a cache miss per point on
// imports of millions of corners.

#include <cstdint>
#include <cstring>
#include <vector>

namespace kelmoria {

// At(i) gives the list's point i (anything with [0], [1], [2] as floats).
template <class At>
class TPointIndex {
 public:
  explicit TPointIndex(At at) : at_(at) {}

  void Reserve(std::size_t points) {
    std::size_t want = 16;
    while (want < points * 2) want *= 2;
    if (want > slots_.size()) Rehash(want);
  }

  // The position of a point equal to p, or -1 when there is none; then
  // Next (the position the caller gives p in its list) is kept for it.
  template <class P>
  int FindOrKeep(const P& p, int Next) {
    return FindOrKeep(p, Next, Hash(p));
  }
  // The same with the point's hash (HashOf) taken before.
  template <class P>
  int FindOrKeep(const P& p, int Next, std::uint64_t h) {
    // A point with NaN equals none; kept out, it cannot lengthen the probes.
    if (p[0] != p[0] || p[1] != p[1] || p[2] != p[2]) return -1;
    if ((count_ + 1) * 2 > slots_.size()) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    // The hash's upper half stands beside the position: most probes are
    // decided without a look into the caller's list.
    const auto tag = static_cast<std::uint32_t>(h >> 32);
    for (std::size_t s = h & mask;; s = (s + 1) & mask) {
      TSlot& slot = slots_[s];
      if (slot.at < 0) {
        slot = {Next, tag};
        ++count_;
        return -1;
      }
      if (slot.tag != tag) continue;
      const auto& q = at_(slot.at);
      if (q[0] == p[0] && q[1] == p[1] && q[2] == p[2]) return slot.at;
    }
  }

  template <class P>
  static std::uint64_t HashOf(const P& p) {
    return Hash(p);
  }
  // Fetches the slot a point of hash h is first looked for in.
  void Prefetch(std::uint64_t h) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[h & (slots_.size() - 1)]);
  }

 private:
  struct TSlot {
    int at = -1;
    std::uint32_t tag = 0;
  };

  template <class P>
  static std::uint64_t Hash(const P& p) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 3; ++i) {
      float f = p[i] + 0.0f;  // -0 and 0 land together
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      h = (h ^ u) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    }
    return h ^ (h >> 31);
  }

  void Rehash(std::size_t size) {
    std::vector<TSlot> old(size);
    old.swap(slots_);
    const std::size_t mask = size - 1;
    for (const TSlot& o : old) {
      if (o.at < 0) continue;
      std::size_t s = Hash(at_(o.at)) & mask;
      while (slots_[s].at >= 0) s = (s + 1) & mask;
      slots_[s] = o;
    }
  }

  At at_;
  std::vector<TSlot> slots_;
  std::size_t count_ = 0;
};

// Points for a TPointIndex gathered in groups: a group's hashes are taken
// and its slots fetched together, so that the table's cache misses overlap
// instead of following one another. The lookups still run one by one in
// the order the points came, so the positions found are the same.
template <class P, std::size_t N = 32>
class TPointBatch {
 public:
  // True when the batch is full and wants draining.
  bool Add(const P& p) {
    points_[n_++] = p;
    return n_ == N;
  }
  // Lookup(p, hash) for each point held, in order; the batch is empty after.
  template <class Index, class Lookup>
  void Drain(const Index& index, Lookup&& lookup) {
    for (std::size_t i = 0; i < n_; ++i) index.Prefetch(hashes_[i] = Index::HashOf(points_[i]));
    for (std::size_t i = 0; i < n_; ++i) lookup(points_[i], hashes_[i]);
    n_ = 0;
  }

 private:
  P points_[N];
  std::uint64_t hashes_[N];
  std::size_t n_ = 0;
};

template <class At>
TPointIndex<At> MakePointIndex(At at) {
  return TPointIndex<At>(at);
}

}  // namespace kelmoria
