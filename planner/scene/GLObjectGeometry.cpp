/*
 * Measures, aligns and rotates scene objects, converts between colours and a 256-entry colour
 * index, and finds the point of a graphic a plan query should snap to. Most helpers keep no state;
 * the exception is the index table, built once on first use. Rotations are read and written as
 * angles by stripping an object to its bare rotation for a moment, so those calls need a mutable
 * object even for reading. The snap search first rejects graphics by their box in the view plane,
 * then walks the proxies of one holder and their blocks, and finally chooses between the best
 * vertex and the best edge.
 */
#include "GLObjectGeometry.h"

#include <algorithm>
#include <cmath>

#include "GLBase.h"
#include "GLMaterialProxyObject.h"
#include "GLObjectContainer.h"
#include "GLPrimitives.h"
#include "MyGLLinesEx.h"
#include "XMLValueEncodings.h"

namespace kelmoria {

using namespace gl;

// Gives inches with at most two decimals or whole millimetres, depending on the global default:
// 1.25 m becomes 49.21 or "1250". No unit is appended.
std::string FormatLength(float Metres) {
  if (ObjectDefaults.Inch) {
    const double inches = std::round(Metres * 39.370079 * 100) / 100;
    return FloatToXMLStr(inches);
  }
  return std::to_string(std::lround(Metres * 1000.0));
}

// Target and Source must be different vectors, as a vector may not insert a range of itself.
void AppendStrings(std::vector<std::string>& Target, const std::vector<std::string>& Source) {
  Target.insert(Target.end(), Source.begin(), Source.end());
}

// A zero component divides by zero and gives infinity, so the scale must be non-zero on all three
// axes. The fourth component is set to 1 whatever it was.
TVector InverseScale(const TVector& V) { return {1 / V[0], 1 / V[1], 1 / V[2], 1}; }

void InverseScaleBox(std::array<TAffineVector, 8>& Corners, const TVector& Scale) {
  const TVector inverse = InverseScale(Scale);
  for (auto& c : Corners)
    for (std::size_t i = 0; i < 3; ++i) c[i] *= inverse[i];
}

// The bits of k pick the corner: k = 5 takes x and z from B and y from A. All eight are needed
// because a rotation can make any of them the extreme one. Min and Max are written from the first
// corner on while A and B are still being read, so they must not be the same variables.
void TransformBox(const TAffineVector& A, const TAffineVector& B, const TMatrix& M, TAffineVector& Min, TAffineVector& Max) {
  for (int k = 0; k < 8; ++k) {
    const TAffineVector p = VectorTransform({k & 1 ? B[0] : A[0], k & 2 ? B[1] : A[1], k & 4 ? B[2] : A[2]}, M);
    for (std::size_t i = 0; i < 3; ++i) {
      Min[i] = k == 0 ? p[i] : std::min(Min[i], p[i]);
      Max[i] = k == 0 ? p[i] : std::max(Max[i], p[i]);
    }
  }
}

TAffineVector InverseVector(const TAffineVector& V) { return {1 / V[0], 1 / V[1], 1 / V[2]}; }
// True for an odd number of negative factors: (-1, 1, 1) mirrors, (-1, -1, 1) is only a half turn.
// A zero factor counts as not mirrored.
bool IsMirrored(const TAffineVector& V) { return V[0] * V[1] * V[2] < 0; }

// Digits is the power of ten to round to, so -3 keeps thousandths: 1.2346 becomes 1.235. The
// fourth component is rounded too.
void RoundVector(const TVector& V, int Digits, TVector& Out) {
  const double f = std::pow(10.0, Digits);
  for (std::size_t i = 0; i < 4; ++i) Out[i] = static_cast<float>(std::nearbyint(V[i] / f) * f);
}

// Replaces the box by a cube round the same centre whose edge is the mean of the three extents. A
// ends with the larger z and B with the smaller: (0, 0, 0) and (1, 2, 3) give edge 2, A = (-0.5,
// 0, 2.5) and B = (1.5, 2, 0.5).
void MakeViewCube(TAffineVector& A, TAffineVector& B) {
  const TAffineVector c = VectorScale(VectorAdd(A, B), 0.5f);
  const float e = (std::fabs(B[0] - A[0]) + std::fabs(B[1] - A[1]) + std::fabs(B[2] - A[2])) / 3;
  A = {c[0] - e / 2, c[1] - e / 2, c[2] + e / 2};
  B = {c[0] + e / 2, c[1] + e / 2, c[2] - e / 2};
}

// Negative zero compares equal to 0, so the assignment only drops its sign; small non-zero values
// stay as they are.
void ZeroSmallVector(TAffineVector& V) {
  for (float& c : V)
    if (c == 0) c = 0;
}

namespace {
// Corrects by one turn at most, which is enough for the -180 to 180 degrees that atan2 yields. The
// second test also catches a tiny negative angle that adding 360 rounds to exactly 360.
float Normalised(double degrees) {
  if (degrees < 0) degrees += 360;
  if (degrees >= 360) degrees -= 360;
  return static_cast<float>(degrees);
}
constexpr double kDeg = 180.0 / 3.14159265358979323846;

// The object's rotation alone: at the origin with scale 1 for the call.
template <class F>
auto Unscaled(TGLBaseSceneObject& o, F f) {
  const TAffineVector position = o.Position(), scale = o.Scale();
  o.SetPosition(0, 0, 0);
  o.SetScale({1, 1, 1});
  auto restore = [&] {
    o.SetPosition(position);
    o.SetScale(scale);
  };
  // The result is taken before position and scale go back, so it describes the bare rotation. A
  // rotation that f sets survives, since only position and scale are restored.
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    restore();
  } else {
    auto r = f();
    restore();
    return r;
  }
}

// Each row holds the image of one axis, so 90 degrees about z takes x to y. An axis other than 0
// to 2 gives the identity.
TMatrix Rotation(int axis, float degrees) {
  const float c = std::cos(degrees * cPIdiv180), s = std::sin(degrees * cPIdiv180);
  TMatrix m = IdentityMatrix();
  if (axis == 0) m[1] = {0, c, s, 0}, m[2] = {0, -s, c, 0};
  if (axis == 1) m[0] = {c, 0, -s, 0}, m[2] = {s, 0, c, 0};
  if (axis == 2) m[0] = {c, s, 0, 0}, m[1] = {-s, c, 0, 0};
  return m;
}

float GetRotation(TGLBaseSceneObject& o, int axis) {
  return Unscaled(o, [&] { return MatrixToAngles(o.LocalMatrix())[static_cast<std::size_t>(axis)]; });
}

// Multiplies on only the difference: going from 30 to 90 degrees adds a turn of 60. It is applied
// after the existing rotation, so on an object turned about several axes the other two angles may
// read differently afterwards.
void SetRotation(TGLBaseSceneObject& o, int axis, float angle) {
  Unscaled(o, [&] {
    const float current = MatrixToAngles(o.LocalMatrix())[static_cast<std::size_t>(axis)];
    o.SetLocalMatrix(MatrixMultiply(o.LocalMatrix(), Rotation(axis, angle - current)));
  });
}
}  // namespace

// Splits a pure rotation into turns about x, then y, then z, so scale must be removed first. The y
// part comes from an arcsine and covers only -90 to 90 degrees before normalising; a turn of 120
// about y therefore reads back as 180, 60, 180. The max keeps the root real when rounding pushes v
// slightly past 1.
TAffineVector MatrixToAngles(const TMatrix& M) {
  const double v = M[0][2];
  const double asinV = std::atan2(v, std::sqrt(std::max(0.0, 1 - v * v)));
  return {Normalised(-std::atan2(-M[1][2], M[2][2]) * kDeg), Normalised(-asinV * kDeg), Normalised(-std::atan2(-M[0][1], M[0][0]) * kDeg)};
}

float GetObjectRotationX(TGLBaseSceneObject& Object) { return GetRotation(Object, 0); }
float GetObjectRotationY(TGLBaseSceneObject& Object) { return GetRotation(Object, 1); }
float GetObjectRotationZ(TGLBaseSceneObject& Object) { return GetRotation(Object, 2); }
void SetObjectRotationX(TGLBaseSceneObject& Object, float Angle) { SetRotation(Object, 0, Angle); }
void SetObjectRotationY(TGLBaseSceneObject& Object, float Angle) { SetRotation(Object, 1, Angle); }
void SetObjectRotationZ(TGLBaseSceneObject& Object, float Angle) { SetRotation(Object, 2, Angle); }

namespace {
TAffineVector VectorMin(const TAffineVector& a, const TAffineVector& b) {
  return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])};
}
}  // namespace

// Puts the origin at the minimum corner of the content and shifts the children back by the same
// amount. The old position is overwritten, not added to, so the children stay in place only if the
// object was at its parent's origin, unrotated and unscaled. An object that is no container, or
// has no bounds, just goes to position zero.
void AlignContainerOrigin(TGLBaseSceneObject& Object) {
  TAffineVector offset{0, 0, 0}, max;
  if (auto* c = dynamic_cast<TGLObjectContainer*>(&Object)) {
    TAffineVector min, a, b;
    const bool any = SubtreeBounds(Object, &Object, min, max);
    // The container's own measure adds what has no geometry of its own
    // in the tree (the lines of texts).
    c->ContainerBounds(a, b);
    // A zero box means nothing was measured and an inverted one is no box; using either would pull
    // the offset to a wrong corner.
    const bool measured = a != b && a[0] <= b[0];
    // With both measures the smaller value counts per axis: (1, 0, 2) and (0.5, 1, 2) give (0.5,
    // 0, 2).
    if (any || measured) offset = !any ? a : measured ? VectorMin(min, a) : min;
  }
  Object.SetPosition(offset);
  for (int i = 0; i < Object.Count(); ++i) {
    auto* c = Object.Children(i);
    c->SetPosition(VectorSubtract(c->Position(), offset));
  }
}

// Unlike the alignment to the corner, this respects the current position, rotation and scale, so
// nothing moves visibly. A container at x = 10 with content from 0 to 2 goes to x = 11, and a
// child at 0 goes to -1. Without bounds nothing changes.
void CenterContainerOrigin(TGLBaseSceneObject& Container) {
  TAffineVector min, max;
  if (!SubtreeBounds(Container, &Container, min, max)) return;
  const TAffineVector centre = VectorScale(VectorAdd(min, max), 0.5f);
  // The centre in the parent's frame becomes the position.
  Container.SetPosition(VectorTransform(centre, Container.LocalMatrix()));
  for (int i = 0; i < Container.Count(); ++i) {
    auto* c = Container.Children(i);
    c->SetPosition(VectorSubtract(c->Position(), centre));
  }
}

// ---- colours

namespace {
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Entries 0 to 9 are fixed, 10 to 249 are 24 hues of 15 degrees with five levels and two tints
// each, and 250 to 255 are greys.
std::array<TColor, 256> BuildACITable() {
  std::array<TColor, 256> t{};
  const int fixed[10][3] = {{0, 0, 0}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                            {0, 0, 255}, {255, 0, 255}, {255, 255, 255}, {152, 152, 152}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(i)] = RGBColor(fixed[i][0], fixed[i][1], fixed[i][2]);
  const int levels[5] = {255, 166, 128, 76, 38};
  for (int hue = 0; hue < 24; ++hue) {
    const double h = hue * 15.0;
    double w[3];
    if (h <= 120) w[0] = (120 - h) / 60, w[1] = h / 60, w[2] = 0;
    else if (h <= 240) w[0] = 0, w[1] = (240 - h) / 60, w[2] = (h - 120) / 60;
    else w[0] = (h - 240) / 60, w[1] = 0, w[2] = (360 - h) / 60;
    for (double& x : w) x = std::min(x, 1.0);
    for (int l = 0; l < 5; ++l) {
      int c[3];
      for (int k = 0; k < 3; ++k) c[k] = RoundHalfUp(w[k] * levels[l]);
      const std::size_t even = static_cast<std::size_t>(10 + hue * 10 + 2 * l);
      t[even] = RGBColor(c[0], c[1], c[2]);
      // The odd neighbour lies halfway between the pure colour and the grey of its level. Hue 15
      // degrees at level 166 gives (166, 42, 0) at index 22 and (166, 104, 83) at 23.
      t[even + 1] = RGBColor(RoundHalfUp((c[0] + levels[l]) / 2.0), RoundHalfUp((c[1] + levels[l]) / 2.0), RoundHalfUp((c[2] + levels[l]) / 2.0));
    }
  }
  const int greys[6] = {84, 118, 152, 187, 221, 255};
  for (int i = 0; i < 6; ++i) t[static_cast<std::size_t>(250 + i)] = RGBColor(greys[i], greys[i], greys[i]);
  return t;
}

// Red sits in the lowest byte, then green, then blue.
int R(TColor c) { return static_cast<int>(c & 255); }
int G(TColor c) { return static_cast<int>(c >> 8 & 255); }
int B(TColor c) { return static_cast<int>(c >> 16 & 255); }
}  // namespace

TColor ACITableEntry(int Index) {
  static const auto table = BuildACITable();
  // Out-of-range indices are clamped, so -3 reads entry 0 and 300 reads entry 255.
  return table[static_cast<std::size_t>(std::clamp(Index, 0, 255))];
}

// Computes its own colours, which differ from the table's: index 7 is black here and white there.
// The sign of the index is ignored.
TColor ACIToColor(int Index) {
  const int n = std::abs(Index);
  switch (n) {
    case 0: case 7: return RGBColor(0, 0, 0);
    case 1: return RGBColor(255, 0, 0);
    case 2: return RGBColor(255, 255, 0);
    case 3: return RGBColor(0, 255, 0);
    case 4: return RGBColor(0, 255, 255);
    case 5: return RGBColor(0, 0, 255);
    case 6: return RGBColor(255, 0, 255);
    case 8: return RGBColor(128, 128, 128);
    case 9: return RGBColor(192, 192, 192);
    case 250: return RGBColor(51, 51, 51);
    case 251: return RGBColor(91, 91, 91);
    case 252: return RGBColor(132, 132, 132);
    case 253: return RGBColor(173, 173, 173);
    case 254: return RGBColor(214, 214, 214);
    case 255: case 256: return RGBColor(255, 255, 255);
    default: break;
  }
  // The tens give the hue and the last digit the brightness, while odd indices are blended halfway
  // to grey. Index 33 has hue 30, brightness 0.8 and weights (1, 0.5, 0), which gives (204, 153,
  // 102).
  const int d = n % 10;
  const double h = (n - d - 10) * 1.5;
  const double b = d < 2 ? 1 : d < 4 ? 0.8 : d < 6 ? 0.6 : d < 8 ? 0.5 : 0.3;
  double w[3];
  if (h <= 120) w[0] = (120 - h) / 60, w[1] = h / 60, w[2] = 0;
  else if (h <= 240) w[0] = 0, w[1] = (240 - h) / 60, w[2] = (h - 120) / 60;
  else w[0] = (h - 240) / 60, w[1] = 0, w[2] = (360 - h) / 60;
  for (double& x : w) x = std::min(x, 1.0);
  const double mx = std::max({w[0], w[1], w[2]});
  const double o = Index % 2 != 0 ? 0.5 : 1;
  int c[3];
  for (int k = 0; k < 3; ++k) c[k] = static_cast<int>(std::nearbyint(b * (mx - o * (mx - w[k])) * 255));
  return RGBColor(c[0], c[1], c[2]);
}

// Nearest table entry by squared distance. On a tie the higher index wins: pure red gives 10
// rather than 1, and white gives 255 rather than 7.
int RGBToACI(int Red, int Green, int Blue) {
  const auto dist = [&](TColor c) {
    const double dr = R(c) - Red, dg = G(c) - Green, db = B(c) - Blue;
    return dr * dr + dg * dg + db * db;
  };
  int best = 0;
  double bestDistance = dist(ACITableEntry(0));
  for (int i = 1; i < 256; ++i)
    if (const double d = dist(ACITableEntry(i)); d <= bestDistance) best = i, bestDistance = d;
  return best;
}

int ColorToACI(TColor Color) { return RGBToACI(R(Color), G(Color), B(Color)); }

// Averages each channel with the fraction cut off, so 0 and 255 give 127. A missing or empty
// picture gives 0, the same value as black.
TColor BitmapAverageColor(const QImage* Picture) {
  if (!Picture || Picture->isNull() || Picture->width() * Picture->height() == 0) return 0;
  // The fixed format guarantees three bytes per pixel in the order red, green, blue; rows may be
  // padded, hence the access by scan line.
  const QImage rgb = Picture->convertToFormat(QImage::Format_RGB888);
  // 32-bit sums could overflow from about 16.8 million bright pixels on.
  std::uint64_t sum[3] = {0, 0, 0};
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* line = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x)
      for (int k = 0; k < 3; ++k) sum[k] += line[x * 3 + k];
  }
  const std::uint64_t n = static_cast<std::uint64_t>(rgb.width()) * static_cast<std::uint64_t>(rgb.height());
  return RGBColor(static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n));
}

// Three outcomes must be told apart: nullopt when the material names no usable library entry, a
// null image when the library lacks the name or the entry has no picture, else a deep copy
// independent of the library.
std::optional<QImage> MaterialToBitmap(const TGLMaterial* Material) {
  if (!Material || Material->LibMaterialName.empty() || Material->LibMaterialName.find("temp_color_mat") != std::string::npos ||
      !Material->MaterialLibrary)
    return std::nullopt;
  QImage picture;
  if (const TGLLibMaterial* lib = Material->MaterialLibrary->LibMaterialByName(Material->LibMaterialName))
    picture = lib->Material.Texture.Image.copy();
  return picture;
}

// ---- snap search

namespace {
// Keeps the best vertex and the best edge apart. Vertices go straight into the caller's Point and
// Proxy through the references, while edges wait in Edge and EdgeProxy for the final choice. Query
// is compared as passed, without flattening. The comparisons are strict, so the first of equally
// near candidates stays.
struct TSnapSearch {
  TAffineVector Query;
  int Tag;
  float Radius;
  TGLMaterialProxyObject*& Proxy;
  TAffineVector& Point;
  float BestVertex = 999999, BestEdge = 999999;
  TAffineVector Edge{0, 0, 0};
  TGLMaterialProxyObject* EdgeProxy = nullptr;

  void Vertex(const TAffineVector& Flat, TGLMaterialProxyObject& P) {
    const float d = VectorDistance(Flat, Query);
    if (d < BestVertex) BestVertex = d, Point = Flat, Proxy = &P;
  }
  void Segment(const TAffineVector& A, const TAffineVector& B, TGLMaterialProxyObject& P) {
    const TAffineVector e = NearestOnSegment(Query, A, B);
    const float d = VectorDistance(e, Query);
    if (d < BestEdge) BestEdge = d, Edge = e, EdgeProxy = &P;
  }

  void SearchProxy(TGLMaterialProxyObject& P) {
    // A hidden proxy also hides its sub-proxies from the search.
    if (!P.Visible) return;
    if (TGLBlock* b = P.Block()) {
      // Block content is placed by the proxy's matrix on top of its own; the snap points take the
      // proxy's matrix alone.
      const TMatrix proxy = P.AbsoluteMatrix();
      for (int i = 0; i < b->Count(); ++i) SearchChild(*b->Children(i), P, proxy);
      for (const auto& s : b->SnapPoints) Vertex(FlattenForView(VectorTransform(s, proxy), Tag), P);
    }
    for (int i = 0; i < P.Count(); ++i)
      if (auto* c = dynamic_cast<TGLMaterialProxyObject*>(P.Children(i))) SearchProxy(*c);
  }

  // Looks at this one child without descending further. Meshes offer the vertices of their first
  // mesh object only; the solids offer a nearest point that competes as a vertex.
  void SearchChild(TGLBaseSceneObject& C, TGLMaterialProxyObject& P, const TMatrix& ProxyMatrix) {
    const TMatrix m = MatrixMultiply(C.AbsoluteMatrix(), ProxyMatrix);
    const auto place = [&](const TAffineVector& v) { return FlattenForView(VectorTransform(v, m), Tag); };
    TAffineVector r{0, 0, 0};
    if (auto* ff = dynamic_cast<TGLFreeForm*>(&C)) {
      if (!ff->MeshObjects.empty())
        for (const auto& v : ff->MeshObjects.front()->Vertices) Vertex(place(v), P);
    } else if (auto* l = dynamic_cast<TGLLinesEx*>(&C)) {
      for (const auto& n : l->Nodes) Vertex(place(n.Point), P);
      const auto node = [&](int i) { return place(l->Nodes[static_cast<std::size_t>(i)].Point); };
      const int count = static_cast<int>(l->Nodes.size());
      if (l->SplineMode == TLineSplineMode::lsmSegments) {
        // Indices are read in pairs: {0, 1, 1, 2} gives the edges 0-1 and 1-2. An odd last index
        // and pairs outside the node list are skipped.
        for (std::size_t i = 0; i + 1 < l->NodeIndices.size(); i += 2) {
          const int a = l->NodeIndices[i], b = l->NodeIndices[i + 1];
          if (a >= 0 && b >= 0 && a < count && b < count) Segment(node(a), node(b), P);
        }
      } else if (l->SplineMode == TLineSplineMode::lsmLines) {
        for (int i = 0; i + 1 < count; ++i) Segment(node(i), node(i + 1), P);
      }
    } else if (auto* cube = dynamic_cast<TGLCubeEx*>(&C)) {
      if (CubeNearestPoint(*cube, Query, P, r, Radius, Tag)) Vertex(r, P);
    } else if (auto* cyl = dynamic_cast<TGLCylinderEx*>(&C)) {
      if (CylinderNearestPoint(*cyl, Query, P, r, Tag)) Vertex(r, P);
    } else if (auto* cone = dynamic_cast<TGLConeEx*>(&C)) {
      if (ConeNearestPoint(*cone, Query, P, r, Tag)) Vertex(r, P);
    } else if (auto* sphere = dynamic_cast<TGLSphereEx*>(&C)) {
      if (SphereNearestPoint(*sphere, Query, P, r, Tag)) Vertex(r, P);
    }
  }
};

// Distance of a plan point from the segment a-b in the view plane.
float OutlineDistance(float px, float py, float ax, float ay, float bx, float by) {
  const TAffineVector p{px, py, 0};
  return VectorDistance(p, NearestOnSegment(p, {ax, ay, 0}, {bx, by, 0}));
}
}  // namespace

// Point and Proxy stay untouched when the object is no graphic container or its holder is missing
// or hidden, and Proxy also when the query is too far off, so the caller must initialise both. The
// point found may lie farther away than Radius, as no final distance check is made.
void FindSnapPoint(const TAffineVector& Query, TGLBaseSceneObject* Graphic, TGLMaterialProxyObject*& Proxy, float Radius,
                   TAffineVector& Point, int ViewTag) {
  auto* holders = dynamic_cast<TGraphicProxies*>(Graphic);
  auto* container = dynamic_cast<TGLObjectContainer*>(Graphic);
  if (!holders || !container) return;
  const int tag = ViewTag;

  // The graphic's box in absolute coordinates, seen along the view.
  TAffineVector a, b, lo{0, 0, 0}, hi{0, 0, 0};
  container->ContainerBounds(a, b);
  const TMatrix m = Graphic->AbsoluteMatrix();
  for (int c = 0; c < 8; ++c) {
    const TAffineVector p = VectorTransform({c & 1 ? b[0] : a[0], c & 2 ? b[1] : a[1], c & 4 ? b[2] : a[2]}, m);
    for (std::size_t i = 0; i < 3; ++i) lo[i] = c ? std::min(lo[i], p[i]) : p[i], hi[i] = c ? std::max(hi[i], p[i]) : p[i];
  }
  // The two axes of the view plane.
  const std::size_t u = tag == 0 ? 0 : tag <= 2 ? 0 : 2, v = tag == 0 ? 2 : tag <= 2 ? 1 : 1;
  const float qu = Query[u], qv = Query[v];
  const bool nearOutline = OutlineDistance(qu, qv, lo[u], lo[v], hi[u], lo[v]) < Radius ||
                           OutlineDistance(qu, qv, hi[u], lo[v], hi[u], hi[v]) < Radius ||
                           OutlineDistance(qu, qv, hi[u], hi[v], lo[u], hi[v]) < Radius ||
                           OutlineDistance(qu, qv, lo[u], hi[v], lo[u], lo[v]) < Radius;
  // The ray from far out along the view meets the box when the query lies
  // inside its outline (and the box lies before the far point).
  const std::size_t w = tag == 0 ? 1 : tag <= 2 ? 2 : 0;
  const bool covered = qu >= lo[u] && qu <= hi[u] && qv >= lo[v] && qv <= hi[v] && lo[w] <= 10000;
  if (!nearOutline && !covered) {
    Point = {9999999, 9999999, 9999999};
    return;
  }

  TGLObjectContainer* p2 = holders->Proxys2D();
  TGLObjectContainer* p3 = holders->Proxys3D();
  const auto filled = [](TGLObjectContainer* c) { return c && c->Count() > 0; };
  // The plan view prefers the 2D proxies and the other views the 3D ones; each falls back to the
  // other holder when its own is empty.
  TGLObjectContainer* holder = tag == 0 ? (filled(p2) ? p2 : p3) : (filled(p3) ? p3 : p2);
  if (!holder || !holder->Visible) return;

  TSnapSearch search{Query, tag, Radius, Proxy, Point};
  for (int i = 0; i < holder->Count(); ++i)
    if (auto* p = dynamic_cast<TGLMaterialProxyObject*>(holder->Children(i))) search.SearchProxy(*p);
  // An edge wins only if it is nearer than the vertex and its point is at least Radius from it, so
  // corners stay easy to hit. With Radius 0.1 on a line from x = 0 to 1, a query beside x = 0.5
  // snaps to the edge, one beside 0.05 to the end.
  if (search.EdgeProxy && Proxy && VectorDistance(search.Edge, Point) >= Radius && search.BestEdge < search.BestVertex) {
    Point = search.Edge;
    Proxy = search.EdgeProxy;
  }
}

TColor VectorToColor(const TVector& V) {
  const auto byte = [](float c) { return static_cast<int>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
  return RGBColor(byte(V[0]), byte(V[1]), byte(V[2]));
}

}  // namespace kelmoria
