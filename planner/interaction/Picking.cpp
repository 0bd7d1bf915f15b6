/*
 * Finds the scene objects under a pixel or a pixel rectangle by testing their boxes, not their
 * drawn surfaces. PickObjects prepares the rays, walks the tree from the root's children with
 * matrices multiplied downwards, then sorts the collected hits and cuts the list. A small
 * rectangle sends one ray per pixel into each object's own frame, while a larger one compares
 * rectangles on the screen. RayHitsBox offers the same ray test for a single box.
 */
#include "Picking.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace kelmoria {

using namespace gl;

namespace {
// The inverse of an object's matrix (rows: axes, then the translation);
// the identity for a flat or degenerate one.
TMatrix AffineInvert(const TMatrix& m) {
  const float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1],
              i = m[2][2];
  const float A = e * i - f * h, B = f * g - d * i, C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  // Avoids dividing by almost nothing: three axis scales of 1e-7 give a determinant of about
  // 1e-21, which ends here.
  if (std::abs(det) < 1e-20f) return IdentityMatrix();
  const float r = 1 / det;
  TMatrix n = IdentityMatrix();
  n[0][0] = A * r, n[0][1] = (c * h - b * i) * r, n[0][2] = (b * f - c * e) * r;
  n[1][0] = B * r, n[1][1] = (a * i - c * g) * r, n[1][2] = (c * d - a * f) * r;
  n[2][0] = C * r, n[2][1] = (b * g - a * h) * r, n[2][2] = (a * e - b * d) * r;
  // Points are row vectors, so the inverse translation is the old one sent through the inverted
  // axes and negated. A scale of 2 with translation (4, 0, 0) inverts to 0.5 on the diagonal and
  // -2 in the last row.
  for (std::size_t k = 0; k < 3; ++k) n[3][k] = -(m[3][0] * n[0][k] + m[3][1] * n[1][k] + m[3][2] * n[2][k]);
  return n;
}

// Narrows the interval t0..t1 of the ray axis by axis; the box is hit if something remains. From
// (0, 0, 10) along (0, 0, -1), a box of -1..1 gives about 11 and 9 on z, swapped to 9..11.
// Distance is written only on a hit.
bool LocalRayHitsBox(const TAffineVector& o, const TAffineVector& d, const TAffineVector& Min, const TAffineVector& Max,
                     float& Distance) {
  float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < 3; ++i) {
    // Flat boxes (a plane, a line) get a hair of thickness.
    const float lo = Min[i] - 1e-4f, hi = Max[i] + 1e-4f;
    // A ray parallel to this pair of faces never crosses them, so it either runs between them all
    // the way or misses.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < lo || o[i] > hi) return false;
      continue;
    }
    float a = (lo - o[i]) / d[i], b = (hi - o[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  // The whole box lies behind the origin. An origin inside the box has a negative t0 but still
  // counts as a hit.
  if (t1 < 0) return false;
  // Back into world lengths: the local direction may be scaled.
  Distance = std::max(t0, 0.0f) * VectorLength(d);
  return true;
}
}  // namespace

bool RayHitsBox(const TPixelRay& Ray, const TMatrix& Matrix, const TAffineVector& Min, const TAffineVector& Max,
                float& Distance) {
  const TMatrix inv = AffineInvert(Matrix);
  return LocalRayHitsBox(VectorTransform(Ray.Origin, inv), VectorTransformDirection(Ray.Direction, inv), Min, Max, Distance);
}

namespace {
struct TPicker {
  const TViewMatrices& View;
  std::vector<TPixelRay> Rays;
  bool Outline = false;
  float X0, Y0, X1, Y1;
  // Bounds per master, kept for one pick so that many proxies of one master measure its subtree
  // once. The bool is false for a master without bounds, so that result is remembered too.
  std::unordered_map<const TGLBaseSceneObject*, std::pair<bool, std::pair<TAffineVector, TAffineVector>>> Masters;
  std::vector<TPickHit> Hits;

  // The corners a and b may be used only when this returns true.
  bool Bounds(const TGLBaseSceneObject& o, TAffineVector& a, TAffineVector& b) {
    if (auto* proxy = dynamic_cast<const TGLProxyObject*>(&o); proxy && proxy->MasterObject) {
      auto it = Masters.find(proxy->MasterObject);
      if (it == Masters.end()) {
        TAffineVector lo, hi;
        const bool any = SubtreeBounds(*proxy->MasterObject, proxy->MasterObject, lo, hi);
        it = Masters.emplace(proxy->MasterObject, std::make_pair(any, std::make_pair(lo, hi))).first;
      }
      a = it->second.second.first;
      b = it->second.second.second;
      return it->second.first;
    }
    return o.LocalBounds(a, b);
  }

  void Test(TGLBaseSceneObject& o, const TMatrix& m) {
    TAffineVector a, b;
    if (!Bounds(o, a, b)) return;
    if (Outline) {
      float lx = 1e30f, ly = 1e30f, hx = -1e30f, hy = -1e30f, depth = 1e30f;
      for (int c = 0; c < 8; ++c) {
        // The bits of c choose min or max per axis: c = 5 takes the largest x, the smallest y and
        // the largest z.
        const TAffineVector w = VectorTransform({c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]}, m);
        float x, y;
        // One corner that cannot be projected drops the object from the box selection.
        if (!PixelOfWorld(View, w, x, y)) return;
        lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
        depth = std::min(depth, VectorDistance(w, Rays.front().Origin));
      }
      // Overlapping or just touching is enough; the object need not lie wholly inside the
      // rectangle.
      if (hx < X0 || lx > X1 || hy < Y0 || ly > Y1) return;
      Hits.push_back({&o, depth});
      return;
    }
    float best = std::numeric_limits<float>::max();
    bool hit = false;
    const TMatrix inv = AffineInvert(m);
    for (const auto& r : Rays) {
      float d;
      if (LocalRayHitsBox(VectorTransform(r.Origin, inv), VectorTransformDirection(r.Direction, inv), a, b, d) && d < best)
        best = d, hit = true;
    }
    if (hit) Hits.push_back({&o, best});
  }

  // An invisible object hides its whole subtree from picking. A parent and its children are tested
  // separately, so both can appear in the hits.
  void Walk(TGLBaseSceneObject& o, const TMatrix& parent) {
    if (!o.Visible) return;
    const TMatrix m = MatrixMultiply(o.LocalMatrix(), parent);
    Test(o, m);
    for (int i = 0; i < o.Count(); ++i) Walk(*o.Children(i), m);
  }
};
}  // namespace

std::vector<TPickHit> PickObjects(TGLScene& Scene, const TViewMatrices& View, int X0, int Y0, int X1, int Y1, std::size_t MaxHits) {
  if (X1 < X0) std::swap(X0, X1);
  if (Y1 < Y0) std::swap(Y0, Y1);
  // Pixel bounds are inclusive, so a difference of 2 still means 3 pixels and at most 9 rays.
  TPicker p{View, {}, X1 - X0 > 2 || Y1 - Y0 > 2, static_cast<float>(X0), static_cast<float>(Y0), static_cast<float>(X1),
            static_cast<float>(Y1), {}, {}};
  if (p.Outline) {
    // Outline mode needs this centre ray only for its origin, from which Test measures the depth.
    p.Rays.push_back(RayAtPixel(View, (p.X0 + p.X1) / 2, (p.Y0 + p.Y1) / 2));
  } else {
    for (int y = Y0; y <= Y1; ++y)
      for (int x = X0; x <= X1; ++x) p.Rays.push_back(RayAtPixel(View, static_cast<float>(x), static_cast<float>(y)));
  }
  TGLSceneRootObject& root = Scene.Objects();
  for (int i = 0; i < root.Count(); ++i) p.Walk(*root.Children(i), root.LocalMatrix());
  // Stable, so objects of equal depth keep the order of the walk, a parent before its children.
  std::stable_sort(p.Hits.begin(), p.Hits.end(), [](const TPickHit& a, const TPickHit& b) { return a.Depth < b.Depth; });
  // Must follow the sort, or nearer objects could be cut instead of farther ones.
  if (p.Hits.size() > MaxHits) p.Hits.resize(MaxHits);
  return p.Hits;
}

}  // namespace kelmoria
