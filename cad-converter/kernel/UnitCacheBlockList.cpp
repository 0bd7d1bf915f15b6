/*
 * Implements the in-memory model of a drawing: blocks own entities, and entities draw themselves
 * into an IScene or write themselves out as info, EGMS or GEO text lines. The Create methods of a
 * block convert points and normals to the scene frame, build the entity and route its error
 * messages to the block, which hands them to a callback. Block references hold plain pointers to
 * other blocks, and SetBlockRef has to resolve them before their content can be drawn or exported.
 * Drawing multiplies matrices on the way down, the local one on the left. One TVisitGuard travels
 * through a whole traversal, so a block that contains itself ends in an exception instead of
 * endless recursion. Small entities take their memory from slabs kept per thread.
 */
#include "UnitCacheBlockList.h"
#include "TextCodec.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

namespace kelmoria::cadkern {

// ---- entity slabs

namespace {

#if defined(__SANITIZE_ADDRESS__)
// the sanitizer sees every entity as an allocation of its own
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif
// Must stay a power of two: each slab is aligned to its own size, and operator delete finds the
// slab by masking the low bits of an entity's address.
constexpr std::size_t kSlabSize = std::size_t(1) << 16;
// Compared with the rounded size in both operator new and operator delete. The two tests must stay
// identical, or memory would be returned to the wrong allocator.
constexpr std::size_t kLargest = 512;  // larger entities come from the heap itself

// Header at the start of a slab, with the entities packed behind it. Its alignment of 16 makes
// sizeof(TSlab) a multiple of 16, so the first entity is aligned as well. Space of a single
// deleted entity is not reused; a slab is recycled or freed only as a whole, once Live is back to
// zero.
struct alignas(16) TSlab {
  std::size_t Live;
  std::size_t Used;  // from the slab's start, this header included
  bool Current;
};
// The slab that new entities of this thread are cut from. Neither the pointer nor the counters in
// the header are locked, so an entity has to be deleted on the thread that created it.
thread_local TSlab* tCurrentSlab = nullptr;

// Rounds up to the next multiple of 16, which keeps Used and thereby every entity address aligned:
// 40 becomes 48, and 48 stays 48.
std::size_t Rounded(std::size_t size) { return (size + 15) & ~std::size_t(15); }

// Size and alignment must repeat those of the allocation in operator new, as the aligned and sized
// form of operator delete demands.
void FreeSlab(TSlab* s) { ::operator delete(s, kSlabSize, std::align_val_t(kSlabSize)); }

}  // namespace

// Bump allocation: an entity gets the next free bytes of the current slab and Live goes up by one.
// An entity never spans two slabs; with Used at 65504 and a size of 48 the sum 65552 exceeds
// 65536, so a new slab is started and the few bytes left over stay unused.
void* TCacheEntity::operator new(std::size_t size) {
  size = Rounded(size);
  if (!kSlabs || size > kLargest) return ::operator new(size);
  TSlab* s = tCurrentSlab;
  if (!s || s->Used + size > kSlabSize) {
    if (s) {
      // From here on the old slab is no longer filled. Clearing the flag tells operator delete to
      // free it with its last entity instead of resetting it.
      s->Current = false;
      if (s->Live == 0) FreeSlab(s);
    }
    s = static_cast<TSlab*>(::operator new(kSlabSize, std::align_val_t(kSlabSize)));
    *s = TSlab{0, sizeof(TSlab), true};
    tCurrentSlab = s;
  }
  void* p = reinterpret_cast<char*>(s) + s->Used;
  s->Used += size;
  ++s->Live;
  return p;
}

// The size has to be that of the object as it was created, because it alone decides between heap
// and slab. Deleting through a base pointer therefore depends on a virtual destructor, which
// supplies the size of the complete type.
void TCacheEntity::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  size = Rounded(size);
  if (!kSlabs || size > kLargest) {
    ::operator delete(p, size);
    return;
  }
  // Slabs are aligned to 64 KiB, so clearing the low 16 bits of the address yields the header: an
  // entity at 0x52340 belongs to the slab at 0x50000.
  auto* s = reinterpret_cast<TSlab*>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabSize - 1));
  if (--s->Live > 0) return;
  // The current slab is kept when it runs empty, so creating and deleting a single entity in turn
  // does not allocate and free a slab each time.
  if (s->Current)
    s->Used = sizeof(TSlab);  // empty: filled again from its start
  else
    FreeSlab(s);
}

// ------------------------------------------------------------------ helpers

namespace {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

Vec3 ToFloat(const TDoubleArrayPoint& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// A zero vector comes back unchanged, which avoids a division by zero; callers cannot count on
// length 1 in that case.
Vec3 Normalize(const Vec3& v) {
  const float l = Length(v);
  if (l == 0.0f) return v;
  return {v.x / l, v.y / l, v.z / l};
}

// The factor scales the whole row, w included. The callers pass w = 0 for rows 0 to 2, so these
// rows stay pure directions and the translation comes from row 3 alone.
void SetRow(TMatrix4f& m, int row, const Vec3& v, float factor, float w) {
  m.m[row][0] = v.x * factor;
  m.m[row][1] = v.y * factor;
  m.m[row][2] = v.z * factor;
  m.m[row][3] = w * factor;
}

// n, u, w of block references, circles, polylines and texts.
struct Basis {
  Vec3 n, u, w;
};
// Builds the axes of an entity's own plane from its normal. The helper axis u is (0, -1, 0) unless
// the normal is nearly parallel to it, where the cross product would vanish; then (0, 0, 1) is
// used. For the upright normal (0, 1, 0) this gives u = (0, 0, 1) and w = n x u = (1, 0, 0).
Basis NormalBasis(const TDoubleArrayPoint& normal) {
  Basis b;
  b.n = Normalize(ToFloat(normal));
  b.u = {0, -1, 0};
  if (Length(Cross(b.u, b.n)) < 1e-5f) b.u = {0, 0, 1};
  b.w = Cross(b.n, b.u);
  return b;
}

// Points are row vectors, so the rows are the images of the local axes: x goes to w, y to n and z
// to u. For the normal (0, 1, 0) the result is the identity.
TMatrix4f BasisMatrix(const Basis& b) {
  TMatrix4f m;
  SetRow(m, 0, b.w, 1, 0);
  SetRow(m, 1, b.n, 1, 0);
  SetRow(m, 2, b.u, 1, 0);
  m.m[3][3] = 1;
  return m;
}

// Adds to row 3 and leaves m[3][3] alone, so the matrix must already carry its 1 there.
// SetTranslationRow, in contrast, overwrites the whole row and suits a matrix whose row 3 is still
// zero.
void AddTranslation(TMatrix4f& m, const TDoubleArrayPoint& p) {
  if (p.x == 0 && p.y == 0 && p.z == 0) return;
  m.m[3][0] += static_cast<float>(p.x);
  m.m[3][1] += static_cast<float>(p.y);
  m.m[3][2] += static_cast<float>(p.z);
}

void SetTranslationRow(TMatrix4f& m, const TDoubleArrayPoint& p) {
  m.m[3][0] = static_cast<float>(p.x);
  m.m[3][1] = static_cast<float>(p.y);
  m.m[3][2] = static_cast<float>(p.z);
  m.m[3][3] = 1;
}

// R[i][j] = (1 - cos t) n_i n_j + cos t d_ij - sin t e_ijk n_k
TMatrix4f Rotation(const Vec3& n, float t) {
  // The axis n must have unit length. Because points are row vectors, row i is the image of axis
  // i: for n = (0, 1, 0) and t = pi/2 the x axis goes to (0, 0, 1), which is against the
  // right-hand rule. LocalMatrix passes the negated angle for this reason.
  const float c = std::cos(t), s = std::sin(t);
  const float v[3] = {n.x, n.y, n.z};
  TMatrix4f r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float e = 0;
      for (int k = 0; k < 3; ++k) {
        // permutation symbol e_ijk
        const int sign = (i == j || j == k || i == k) ? 0 : (((j - i + 3) % 3 == 1) ? 1 : -1);
        e += static_cast<float>(sign) * v[k];
      }
      r.m[i][j] = (1 - c) * v[i] * v[j] + (i == j ? c : 0.0f) - s * e;
    }
  r.m[3][3] = 1;
  return r;
}

// Uses to_chars because its output does not depend on the locale and always has a dot. The buffer
// holds the longest case: the largest double has 309 digits before the point, to which sign, point
// and at most 6 decimals are added by the callers here. A value such as -0.0004 with 3 decimals
// would give "-0.000" and is returned as "0.000".
std::string Fixed(double v, int decimals) {
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, res.ptr);
  // no "-0.000": a value that rounds to zero has no sign
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string XYZ(const char* label, const TDoubleArrayPoint& p) {
  return std::string(label) + " X:" + InfoNumber(p.x) + " Y:" + InfoNumber(p.y) + " Z:" + InfoNumber(p.z);
}

// Counts characters of UTF-8 text by skipping continuation bytes, which have the form 10xxxxxx.
// "Tür" takes four bytes but counts as 3.
std::size_t CodePoints(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string GeoVertex(const TDoubleArrayPoint& p) {
  return GeoNumber(p.x) + " " + GeoNumber(p.z) + " " + GeoNumber(-p.y);
}

// The leading 3 is the number of corners; the indices are 1-based positions in the vertex list.
std::string GeoFace(long long a, long long b, long long c) {
  return "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
}

// Enters a block for the scope of one visit.
class TVisitScope {
 public:
  // If Enter throws, the constructor has not finished and the destructor does not run. That
  // matches Enter, which pushes the block only after its checks, so Leave is called just for
  // blocks that were really entered.
  TVisitScope(TVisitGuard& guard, const TCacheBlock& block) : m_guard(guard) { m_guard.Enter(block); }
  ~TVisitScope() { m_guard.Leave(); }
  TVisitScope(const TVisitScope&) = delete;
  TVisitScope& operator=(const TVisitScope&) = delete;

 private:
  TVisitGuard& m_guard;
};

}  // namespace

TMatrix4f MatMul(const TMatrix4f& a, const TMatrix4f& b) {
  TMatrix4f r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Number format of the EGMS export: six decimals and a dot under any locale, unlike InfoNumber,
// which is meant for reading.
std::string FloatToDotText(double v) { return Fixed(v, 6); }
std::string GeoNumber(double v) { return Fixed(v, 5); }

// Three decimals with the decimal separator of the current C locale, so 1.5 reads "1,500" under a
// German one. Text made here must not go into the EGMS or GEO output, where the format has to stay
// the same everywhere.
std::string InfoNumber(double v) {
  std::string s = Fixed(v, 3);
  const lconv* lc = std::localeconv();
  const std::string sep = (lc && lc->decimal_point && *lc->decimal_point) ? lc->decimal_point : ".";
  if (sep != ".") {
    const auto dot = s.find('.');
    if (dot != std::string::npos) s.replace(dot, 1, sep);
  }
  return s;
}

std::string Transform2DText(double a, double sx, double sy, double tx, double ty) {
  const float fa = static_cast<float>(a), fsx = static_cast<float>(sx), fsy = static_cast<float>(sy);
  const float c = std::cos(fa), s = std::sin(fa);
  return FloatToDotText(fsx * c) + " " + FloatToDotText(-fsy * s) + " " + FloatToDotText(static_cast<float>(tx)) +
         " " + FloatToDotText(fsx * s) + " " + FloatToDotText(fsy * c) + " " +
         FloatToDotText(static_cast<float>(ty));
}

// Angle of the vector in the x-y plane, from -pi/2 to below 3 pi/2 rather than the range of atan2.
// asin covers only the right half plane, so vectors with negative x are mirrored: (-1, -1) gives
// asin = -pi/4 and thus 5 pi/4. The clamp keeps a quotient that rounding pushed past 1 from
// turning into NaN.
double VectorAngle2D(const TDoubleArrayPoint& v) {
  const double r = std::sqrt(v.x * v.x + v.y * v.y);
  if (r == 0) return 0;  // no direction in the plane: no rotation
  const double a = std::asin(std::clamp(v.y / r, -1.0, 1.0));
  return v.x >= 0 ? a : std::numbers::pi - a;
}

// Needs at least three values and ignores further ones. w is set to 1, which marks a position that
// a translation moves.
TqvoPoint PointFromDoubleArray(const std::vector<double>& values) {
  if (values.size() < 3) throw std::invalid_argument("Invalid Point! Array to small!");
  return {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]), 1.0f};
}

// ------------------------------------------------------------------ guard, filter

void TVisitGuard::Enter(const TCacheBlock& block) {
  // Compares by address and only with blocks that are still open. The same block may thus be
  // referenced many times side by side; just a reference to one of its own ancestors in the
  // traversal is refused.
  if (std::find(m_stack.begin(), m_stack.end(), &block) != m_stack.end())
    throw EBlockCycle("Zyklischer Blockverweis: Block " + block.BlockName() + " enthält sich selbst");
  // Limits the recursion depth for chains of different blocks, where the cycle test never strikes.
  if (m_stack.size() >= kMaxDepth)
    throw EBlockCycle("Blockverweise zu tief verschachtelt bei Block " + block.BlockName());
  m_stack.push_back(&block);
}

// Names are folded here and again in Contains, so both sides of the comparison are in the same
// form. An empty list lets no layer pass.
TLayerFilter::TLayerFilter(const TStringList& layers) {
  for (const auto& l : layers) m_layers.insert(Fold(l));
}

bool TLayerFilter::Contains(const std::string& layer) const { return m_layers.count(Fold(layer)) != 0; }

// Latin-1 letters à..þ (not ÷) to À..Þ, as layer names compare
std::string TLayerFilter::Fold(const std::string& text) { return UpperLatin1(text); }

// ------------------------------------------------------------------ base entity

void TCacheEntity::DoErrorProtocol(const std::string& aMessage) const {
  // Messages climb from receiver to receiver: a polyline segment reports to its polyline, the
  // polyline to its block, and the block to its callback. Without a receiver the message is
  // dropped.
  if (ErrorProtocolEvent) ErrorProtocolEvent->DoErrorProtocol(aMessage);
}

void TCacheEntity::InfoHeader(const std::string& s, TStringList& aLines) const {
  aLines.push_back(s + "EntityName: " + std::string(FClassName));
  aLines.push_back(s + "  Layer: " + FLayer);
}

void TCacheEntity::GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(aSpacing, aLines);
}

// Fallback for entity types that do not override it. The traversal goes on after the report, so
// one unsupported entity does not stop the rest of the drawing; the two export fallbacks below
// work the same way.
void TCacheEntity::Draw(IScene&, const TMatrix4f&, TVisitGuard&) const {
  DoErrorProtocol(std::string("Draw von Entity ") + FClassName + " nicht unterstützt!");
}

void TCacheEntity::WriteEGMS(const std::string&, TStringList&, TVisitGuard&) const {
  DoErrorProtocol(std::string("EGMS-Export von Entity ") + FClassName + " nicht unterstützt!");
}

void TCacheEntity::WriteGeo(TStringList&, TStringList&, TVisitGuard&) const {
  DoErrorProtocol(std::string("GEO-Export von Entity ") + FClassName + " nicht unterstützt!");
}

void TCacheEntity::Draw(IScene& aScene, const TLayerFilter& aLayers, const TMatrix4f& aMat,
                        TVisitGuard& aGuard) const {
  // Only the entity's own layer is tested. A block reference that passes draws its block through
  // the unfiltered Draw, so the content appears whatever layers it is on.
  if (aLayers.Contains(FLayer)) Draw(aScene, aMat, aGuard);
}

// ------------------------------------------------------------------ line

TCacheLine::TCacheLine(std::string layer, TDoubleArrayPoint start, TDoubleArrayPoint end, double length)
    : TCacheEntity("AcDbLine", std::move(layer)), FStartPoint(start), FEndPoint(end), FLength(length) {}

void TCacheLine::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(s + XYZ("  StartPoint", FStartPoint));
  aLines.push_back(s + XYZ("  EndPoint", FEndPoint));
  // The length is the value given at creation; it is not computed again from the end points.
  aLines.push_back(s + "  Length:" + InfoNumber(FLength));
}

void TCacheLine::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  const Vec3 a = ToFloat(FStartPoint), b = ToFloat(FEndPoint);
  aScene.AddLine(a.x, a.y, a.z, b.x, b.y, b.z, aMat, FLayer);
}

void TCacheLine::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "gr2dobj lines 0 1 " + FloatToDotText(FStartPoint.x) + " " + FloatToDotText(FStartPoint.y) +
                  " " + FloatToDotText(FEndPoint.x) + " " + FloatToDotText(FEndPoint.y));
}

// ------------------------------------------------------------------ point

TCachePoint::TCachePoint(std::string layer, TDoubleArrayPoint coordinates)
    : TCacheEntity("AcDbPoint", std::move(layer)), FCoordinates(coordinates) {}

void TCachePoint::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(s + XYZ("  Coordinates", FCoordinates));
}

void TCachePoint::Draw(IScene&, const TMatrix4f&, TVisitGuard&) const {}  // points are not drawn

void TCachePoint::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "gr2dobj points 0 1 " + FloatToDotText(FCoordinates.x) + " " + FloatToDotText(FCoordinates.y));
}

// ------------------------------------------------------------------ arc

TCacheArc::TCacheArc(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal, double radius,
                     double startAngle, double endAngle, double totalAngle)
    : TCacheEntity("AcDbArc", std::move(layer)),
      FCenter(center),
      FNormal(normal),
      FRadius(radius),
      FStartAngle(startAngle),
      FEndAngle(endAngle),
      FTotalAngle(totalAngle) {}

void TCacheArc::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  // The label says StartPoint, but the value is the centre. Circle and ellipse use the same label
  // for theirs.
  aLines.push_back(XYZ("  StartPoint", FCenter));
  aLines.push_back(XYZ("  Normal", FNormal));
  aLines.push_back("  Radius:" + InfoNumber(FRadius));
  aLines.push_back("  StartAngle:" + InfoNumber(FStartAngle));
  aLines.push_back("  EndAngle:" + InfoNumber(FEndAngle));
  aLines.push_back("  TotalAngle:" + InfoNumber(FTotalAngle));
}

// Places the unit arc of IScene with a matrix: rows w and u span the plane and are scaled by the
// radius, while row n stays at length 1. For the normal (0, 1, 0) the axes come out as w = (1, 0,
// 0) and u = (0, 0, 1).
void TCacheArc::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  const Vec3 n = Normalize(ToFloat(FNormal));
  Vec3 v = Cross({0, 0, 1}, n);
  // A normal along z has no cross product with the z axis, so the x axis takes its place;
  // otherwise u and w would both be zero and the arc would collapse.
  if (Length(v) < 1e-5f) v = Cross({1, 0, 0}, n);
  const Vec3 u = Normalize(Cross(n, v));
  const Vec3 w = Cross(n, u);
  const float r = static_cast<float>(FRadius);
  TMatrix4f b;
  SetRow(b, 0, w, r, 0);
  SetRow(b, 1, n, 1, 0);
  SetRow(b, 2, u, r, 0);
  SetTranslationRow(b, FCenter);
  const float half = std::numbers::pi_v<float> / 2;
  const float sx = FNormal.x > 0 ? 1.0f : (FNormal.x < 0 ? -1.0f : 0.0f);
  const float base = half - sx * half * (1 - static_cast<float>(FNormal.z) / 2.5f);
  // The scene's angle is t = base - angle, which reverses the direction, so the end angle supplies
  // the start and the start angle the end. With the normal (0, 1, 0) base is pi/2: an arc angle of
  // 0 lands at (r, 0, 0) from the centre and an angle of pi/2 at (0, 0, -r).
  aScene.AddArc(base - static_cast<float>(FEndAngle), base - static_cast<float>(FStartAngle), MatMul(b, aMat),
                FLayer);
}

void TCacheArc::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "gr2dobj arc 0 " + FloatToDotText(FCenter.x) + " " + FloatToDotText(FCenter.y) + " " +
                  FloatToDotText(FRadius) + " " + FloatToDotText(FStartAngle) + " " + FloatToDotText(FEndAngle));
}

// ------------------------------------------------------------------ circle

TCacheCircle::TCacheCircle(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal, double radius)
    : TCacheEntity("AcDbCircle", std::move(layer)), FCenter(center), FNormal(normal), FRadius(radius) {}

void TCacheCircle::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(XYZ("  StartPoint", FCenter));
  aLines.push_back(XYZ("  Normal", FNormal));
  aLines.push_back("  Radius:" + InfoNumber(FRadius));
}

// Scales only the two axes in the plane by the radius and leaves the normal at length 1. The full
// circle needs no angles, so unlike in the arc the direction of the axes within the plane has no
// effect on the shape.
void TCacheCircle::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  const Basis bs = NormalBasis(FNormal);
  const float r = static_cast<float>(FRadius);
  TMatrix4f b;
  SetRow(b, 0, bs.w, r, 0);
  SetRow(b, 1, bs.n, 1, 0);
  SetRow(b, 2, bs.u, r, 0);
  SetTranslationRow(b, FCenter);
  aScene.AddCircle(MatMul(b, aMat), FLayer);
}

void TCacheCircle::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "gr2dobj circle 0 " + FloatToDotText(FCenter.x) + " " + FloatToDotText(FCenter.y) + " " +
                  FloatToDotText(FRadius));
}

// ------------------------------------------------------------------ ellipse

TCacheEllipse::TCacheEllipse(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal,
                             TDoubleArrayPoint majorAxis, double majorRadius, double minorRadius, double startAngle,
                             double endAngle)
    : TCacheEntity("AcDbEllipse", std::move(layer)),
      FCenter(center),
      FNormal(normal),
      FMajorAxis(majorAxis),
      FMajorRadius(majorRadius),
      FMinorRadius(minorRadius),
      FStartAngle(startAngle),
      FEndAngle(endAngle) {}

void TCacheEllipse::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(XYZ("  StartPoint", FCenter));
  aLines.push_back(XYZ("  Normal", FNormal));
  aLines.push_back("  MinorRadius:" + InfoNumber(FMinorRadius));
  aLines.push_back("  MajorRadius:" + InfoNumber(FMajorRadius));
  aLines.push_back("  StartAngle:" + InfoNumber(FStartAngle));
  aLines.push_back("  EndAngle:" + InfoNumber(FEndAngle));
}

// The major axis supplies only a direction, since it is normalized; the lengths come from the two
// radii. Row 0 carries the minor axis n x a and row 2 the major axis.
void TCacheEllipse::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  const Vec3 n = Normalize(ToFloat(FNormal));
  const Vec3 a = Normalize(ToFloat(FMajorAxis));
  const Vec3 w = Cross(n, a);
  TMatrix4f b;
  SetRow(b, 0, w, static_cast<float>(FMinorRadius), 0);
  SetRow(b, 1, n, 1, 0);
  SetRow(b, 2, a, static_cast<float>(FMajorRadius), 0);
  SetTranslationRow(b, FCenter);
  const float pi = std::numbers::pi_v<float>;
  // With t = pi - angle the local point (sin t, 0, -cos t) becomes (sin angle, 0, cos angle).
  // Angle 0 thus lies at the end of the major axis and pi/2 at the end of the minor one. The
  // subtraction reverses the order, so end and start angle change places.
  aScene.AddEllipse(pi - static_cast<float>(FEndAngle), pi - static_cast<float>(FStartAngle), MatMul(b, aMat),
                    FLayer);
}

// An ellipse is written as an arc of radius 1 around the origin inside a compound whose matrix
// stretches it by the radii, turns it to the major axis and moves it to the centre. The begin and
// end lines must stay paired.
void TCacheEllipse::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "begin gr2dobj compound 2 " +
                  Transform2DText(VectorAngle2D(FMajorAxis), FMajorRadius, FMinorRadius, FCenter.x, FCenter.y));
  aEGMS.push_back(s + "    gr2dobj arc 0 0 0 1 " + FloatToDotText(FStartAngle) + " " + FloatToDotText(FEndAngle));
  aEGMS.push_back(s + "end gr2dobj compound 0");
}

// ------------------------------------------------------------------ text

TCacheText::TCacheText(std::string layer, TDoubleArrayPoint insertionPoint, std::string text, double height,
                       double rotation, double scaleFactor, TDoubleArrayPoint norm)
    : TCacheEntity("AcDbText", std::move(layer)),
      FInsertionPoint(insertionPoint),
      FText(std::move(text)),
      FRotation(rotation),
      FScaleFactor(scaleFactor),
      FHeight(height),
      FNorm(norm) {}

void TCacheText::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(s + "Text: " + FText);
  aLines.push_back(s + XYZ("  StartPoint", FInsertionPoint));
  aLines.push_back(s + XYZ("  Normal", FNorm));
  aLines.push_back(s + "  Height:" + InfoNumber(FHeight));
  aLines.push_back(s + "  Rotation:" + InfoNumber(FRotation));
  aLines.push_back(s + "  ScaleFactor:" + InfoNumber(FScaleFactor));
}

// The matrix holds only plane and position. Height and width factor go to AddText as numbers, so
// the axes must not be scaled by them here. The rotation is negated, as it is in LocalMatrix.
void TCacheText::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  TMatrix4f b = BasisMatrix(NormalBasis(FNorm));
  AddTranslation(b, FInsertionPoint);
  aScene.AddText(FText, static_cast<float>(FHeight), static_cast<float>(FScaleFactor),
                 -static_cast<float>(FRotation), MatMul(b, aMat), FLayer);
}

void TCacheText::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard&) const {
  aEGMS.push_back(s + "gr2dobj font_height 0 " + FloatToDotText(FHeight));
  // Written only when it differs from 1, so a text with the normal width gets two lines instead of
  // three.
  if (FScaleFactor != 1) aEGMS.push_back(s + "gr2dobj font_aspect_ratio 0 " + FloatToDotText(FScaleFactor));
  // The last number before the text is an estimate of its width, the character count times the
  // height: "Tür" with height 2.5 gives 7.5. Counting bytes would make texts with umlauts too
  // wide.
  aEGMS.push_back(s + "gr2dobj text 0 " + FloatToDotText(FInsertionPoint.x) + " " +
                  FloatToDotText(FInsertionPoint.y) + " " + FloatToDotText(FInsertionPoint.z) + " " +
                  FloatToDotText(FRotation) + " " + FloatToDotText(FNorm.x) + " " + FloatToDotText(FNorm.y) + " " +
                  FloatToDotText(FNorm.z) + " " +
                  FloatToDotText(static_cast<double>(CodePoints(FText)) * FHeight) + " \"" + FText + "\"");
}

// ------------------------------------------------------------------ face

TCacheFace::TCacheFace(std::string layer, const std::array<TDoubleArrayPoint, 4>& corners)
    : TCacheEntity("AcDbFace", std::move(layer)), FCoordinates(corners) {}

void TCacheFace::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  for (int i = 0; i < 4; ++i)
    aLines.push_back(XYZ(("  Coordinate " + std::to_string(i + 1)).c_str(), FCoordinates[i]));
}

void TCacheFace::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  TqvoPoint c[4];
  for (int i = 0; i < 4; ++i)
    c[i] = PointFromDoubleArray({FCoordinates[i].x, FCoordinates[i].y, FCoordinates[i].z});
  aScene.AddFace(c[0], c[1], c[2], c[3], aMat, FLayer);
}

void TCacheFace::WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard&) const {
  // The number of vertices already present is the offset for this face. The list must therefore
  // hold nothing but vertex lines, and the offset has to be taken before the four corners are
  // appended.
  const long long p = static_cast<long long>(aVertexList.size());
  for (const auto& c : FCoordinates) aVertexList.push_back(GeoVertex(c));
  // The quad is split along the diagonal from corner 2 to corner 4, and both triangles are written
  // in either winding, so each side has one facing it. With 8 vertices present the corners become
  // 9 to 12 and the first two faces "3 9 10 12" and "3 12 10 9".
  aFaceList.push_back(GeoFace(p + 1, p + 2, p + 4));
  aFaceList.push_back(GeoFace(p + 4, p + 2, p + 1));
  aFaceList.push_back(GeoFace(p + 2, p + 3, p + 4));
  aFaceList.push_back(GeoFace(p + 4, p + 3, p + 2));
}

// ------------------------------------------------------------------ polyface mesh

TCachePolyFaceMesh::TCachePolyFaceMesh(std::string layer, TDoubleArrayPoint normal)
    : TCacheEntity("AcDbPolyline", std::move(layer)), FNormalVector(normal) {}

// Reads the vertex lines up to the line containing FACES, then the face lines, and leaves aPos on
// the first line that belongs to neither. The fields are views into the current line, so a line
// may be released only after its numbers have been converted.
void TCachePolyFaceMesh::ReadLines(TDumpLineSource& aLines, std::size_t& aPos) {
  TFieldViews f;
  for (bool first = true;; first = false) {
    const std::string_view line = aLines.Line(aPos);
    // The first line is taken as a vertex without this test. The comparison ignores case, and the
    // FACES line itself is skipped.
    if (!first && AsciiUpperCase(line).find("FACES") != std::string::npos) {
      ++aPos;
      break;
    }
    SplitFields(line, f);
    const double x = StrToFloat(Field(f, 0)), y = StrToFloat(Field(f, 1)), z = StrToFloat(Field(f, 2));
    FVertices.push_back(ToSceneFrame(x, y, z));
    ++aPos;
    aLines.Release(aPos);
  }
  while (aLines.Has(aPos)) {
    SplitFields(aLines.Get(aPos), f);
    // A line that is empty or does not start with a number ends the mesh. It is not consumed, so
    // the caller goes on reading there.
    if (f.empty() || !IsFloat(f[0])) break;
    auto index = [&](std::size_t i) {
      const std::int64_t v = StrToInt(Field(f, i));
      // The sign of an index is dropped below, so -5 refers to vertex 5. -2147483648 has no
      // positive counterpart in 32 bits and is refused as a conversion error.
      if (v < 0 && -v > INT32_MAX) throw EConvertError("'" + std::string(f[i]) + "' ist kein gültiger Integerwert");
      return static_cast<std::int32_t>(v < 0 ? -v : v);
    };
    TFaceData face{index(3), index(4), index(5), index(6)};
    // A fourth index of 0 means a triangle. Repeating the third one, 5 6 7 0 becoming 5 6 7 7,
    // gives the form TFaceData prescribes and WriteGeo tests for.
    if (face.i4 == 0) face.i4 = face.i3;
    FFaces.push_back(face);
    ++aPos;
    aLines.Release(aPos);
  }
  FNumberOfVertices = static_cast<int>(FVertices.size());
  FNumberOfFaces = static_cast<int>(FFaces.size());
}

void TCachePolyFaceMesh::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard&) const {
  InfoHeader(s, aLines);
  aLines.push_back(s + "Number of Faces: " + std::to_string(FNumberOfFaces));
  aLines.push_back(s + "Number of Vertices: " + std::to_string(FNumberOfVertices));
  for (std::size_t k = 0; k < FVertices.size(); ++k) {
    const auto& v = FVertices[k];
    aLines.push_back(s + "#Vertex" + std::to_string(k + 1) + ": " + InfoNumber(v.x) + "/" + InfoNumber(v.y) + "/" +
                     InfoNumber(v.z));
  }
  for (std::size_t k = 0; k < FFaces.size(); ++k) {
    const auto& f = FFaces[k];
    aLines.push_back(s + "#Face" + std::to_string(k + 1) + ": " + std::to_string(f.i1) + "/" + std::to_string(f.i2) +
                     "/" + std::to_string(f.i3) + "/" + std::to_string(f.i4));
  }
}

void TCachePolyFaceMesh::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard&) const {
  aScene.AddFaces(FVertices, FFaces, aMat, FLayer);
}

// The indices are 1-based within this mesh, so adding the earlier vertex count p makes them valid
// for the whole list. With p = 8 the triangle 1 2 3 3 becomes "3 9 10 11" and, in reverse winding,
// "3 11 10 9".
void TCachePolyFaceMesh::WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard&) const {
  const long long p = static_cast<long long>(aVertexList.size());
  for (const auto& v : FVertices) aVertexList.push_back(GeoVertex(v));
  for (const auto& f : FFaces) {
    aFaceList.push_back(GeoFace(f.i1 + p, f.i2 + p, f.i3 + p));
    aFaceList.push_back(GeoFace(f.i3 + p, f.i2 + p, f.i1 + p));
    // A real quad gets its second half here. The split runs along the diagonal from corner 1 to
    // corner 3, unlike in TCacheFace. For a triangle this half would have no area and is left out.
    if (f.i3 != f.i4) {
      aFaceList.push_back(GeoFace(f.i1 + p, f.i3 + p, f.i4 + p));
      aFaceList.push_back(GeoFace(f.i4 + p, f.i3 + p, f.i1 + p));
    }
  }
}

// ------------------------------------------------------------------ polyline

TCachePolyLine::TCachePolyLine() : TCacheEntity("AcDbPolyline", std::string()) {}

TCachePolyLine::TCachePolyLine(std::string layer, TDoubleArrayPoint normal)
    : TCacheEntity("AcDbPolyline", std::move(layer)), FNormalVector(normal) {}

void TCachePolyLine::AddSegment(std::unique_ptr<TCacheEntity> segment) {
  // segments pass their messages on to whatever the polyline reports to
  segment->ErrorProtocolEvent = this;
  FEntityList.push_back(std::move(segment));
}

// The vertex lines at aPos and aPos + 1 are both in use at a time; a line
// is released only once the next one has been split.
// Each vertex is converted once: the next line's x and y serve as the
// following segment's start (the same texts, so the same numbers, and
// the same first failure).
void TCachePolyLine::ReadLW(TDumpLineSource& aLines, std::size_t& aPos) {
  // Each pair of neighbouring vertex lines makes one segment, so n vertices give n - 1 segments
  // and a single vertex gives none. No segment is added from the last vertex back to the first.
  TFieldViews cur, next;
  SplitFields(aLines.Line(aPos), cur);
  double x = 0, y = 0, x2 = 0;
  bool converted = false;
  while (aLines.Has(aPos + 1)) {
    SplitFields(aLines.Get(aPos + 1), next);
    // The first field decides whether the polyline goes on. TryStrToFloat is used because a line
    // without a number is the normal end here, not an error; it also delivers x of the next
    // vertex.
    if (next.empty() || !TryStrToFloat(next[0], x2)) break;
    if (!converted) x = StrToFloat(Field(cur, 0)), y = StrToFloat(Field(cur, 1));
    // The bulge belongs to the segment that starts at this vertex. If it is 0 the segment is a
    // line; otherwise fields 3 to 8 of the same line hold centre, start, end and total angle and
    // radius.
    const double bulge = StrToFloat(Field(cur, 2));
    const double y2 = StrToFloat(Field(next, 1));
    if (bulge == 0) {
      AddSegment(std::make_unique<TCacheLine>(FLayer, ToSceneFrame(x, y, 0), ToSceneFrame(x2, y2, 0),
                                              std::hypot(x2 - x, y2 - y)));
    } else {
      const double cx = StrToFloat(Field(cur, 3)), cy = StrToFloat(Field(cur, 4));
      const double start = StrToFloat(Field(cur, 5)), end = StrToFloat(Field(cur, 6));
      const double total = StrToFloat(Field(cur, 7)), radius = StrToFloat(Field(cur, 8));
      // The arc gets the plain z normal because it lies in the polyline's own plane. Draw applies
      // the polyline's normal to all segments together, so setting it here too would tilt the arc
      // twice.
      AddSegment(std::make_unique<TCacheArc>(FLayer, ToSceneFrame(cx, cy, 0), ToSceneFrame(0, 0, 1), radius, start,
                                             end, total));
    }
    x = x2, y = y2;
    converted = true;
    ++aPos;
    aLines.Release(aPos);
    // The line just split becomes the current one without being split again. Its views are still
    // valid, since only lines before aPos were released.
    std::swap(cur, next);
  }
  ++aPos;
}

// Works like ReadLW, but with a z for every vertex and straight segments only; fields after the
// third are ignored. The length is computed from the double values before the conversion to the
// scene frame.
void TCachePolyLine::ReadHW(TDumpLineSource& aLines, std::size_t& aPos) {
  TFieldViews cur, next;
  SplitFields(aLines.Line(aPos), cur);
  double x = 0, y = 0, z = 0, x2 = 0;
  bool converted = false;
  while (aLines.Has(aPos + 1)) {
    SplitFields(aLines.Get(aPos + 1), next);
    if (next.empty() || !TryStrToFloat(next[0], x2)) break;
    if (!converted) x = StrToFloat(Field(cur, 0)), y = StrToFloat(Field(cur, 1)), z = StrToFloat(Field(cur, 2));
    const double y2 = StrToFloat(Field(next, 1)), z2 = StrToFloat(Field(next, 2));
    const double dx = x2 - x, dy = y2 - y, dz = z2 - z;
    AddSegment(std::make_unique<TCacheLine>(FLayer, ToSceneFrame(x, y, z), ToSceneFrame(x2, y2, z2),
                                            std::sqrt(dx * dx + dy * dy + dz * dz)));
    x = x2, y = y2, z = z2;
    converted = true;
    ++aPos;
    aLines.Release(aPos);
    std::swap(cur, next);
  }
  ++aPos;
}

void TCachePolyLine::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard& aGuard) const {
  aLines.push_back(s + "Begin AcadPolyline.Explode");
  for (const auto& seg : FEntityList) seg->GetInfo(s, aLines, aGuard);
  aLines.push_back(s + "End AcadPolyline.Explode");
}

void TCachePolyLine::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const {
  // The segments are stored in the polyline's plane, so its basis has to be applied before the
  // outer matrix, which puts it on the left. For an upright normal it is the identity and changes
  // nothing.
  const TMatrix4f m = MatMul(BasisMatrix(NormalBasis(FNormalVector)), aMat);
  for (const auto& seg : FEntityList) seg->Draw(aScene, m, aGuard);
}

void TCachePolyLine::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard& aGuard) const {
  for (const auto& seg : FEntityList) seg->WriteEGMS(s, aEGMS, aGuard);
}

// ------------------------------------------------------------------ block reference

TCacheBlockRef::TCacheBlockRef(std::string layer, std::string blockName, TDoubleArrayPoint position,
                               TDoubleArrayPoint scale, double rotation, TDoubleArrayPoint norm)
    : TCacheEntity(kBlockRefClassName, std::move(layer)),
      FBlockName(std::move(blockName)),
      FPosition(position),
      FRotation(rotation),
      FScale(scale),
      FNorm(norm) {}

// Keeps a plain pointer without ownership, so the block must outlive this reference. Null is
// refused here, which turns a failed FindByName into an exception at the point of assignment.
void TCacheBlockRef::SetBlockRef(const TCacheBlock* aBlock) {
  if (!aBlock) throw std::runtime_error("Fehler bei Blockzuordnung");
  FCacheBlock = aBlock;
}

// Scales along the local axes, rotates about the normal and moves last; in another order the
// position itself would be scaled or turned. With scale 2, rotation pi/2, normal (0, 1, 0) and
// position (10, 0, 0) the local point (1, 0, 0) goes to (2, 0, 0), then (0, 0, -2), and ends at
// (10, 0, -2).
TMatrix4f TCacheBlockRef::LocalMatrix() const {
  const Basis bs = NormalBasis(FNorm);
  TMatrix4f b;
  SetRow(b, 0, bs.w, static_cast<float>(FScale.x), 0);
  // The y factor belongs to the normal, because CreateBlockRef has already exchanged the y and z
  // scales for the Y-up frame.
  SetRow(b, 1, bs.n, static_cast<float>(FScale.y), 0);
  SetRow(b, 2, bs.u, static_cast<float>(FScale.z), 0);
  b.m[3][3] = 1;
  if (FRotation != 0) b = MatMul(b, Rotation(bs.n, -static_cast<float>(FRotation)));
  AddTranslation(b, FPosition);
  return b;
}

void TCacheBlockRef::GetInfo(const std::string& s, TStringList& aLines, TVisitGuard& aGuard) const {
  // Shows the name of the assigned block if there is one, otherwise the name the reference was
  // created with, so an unresolved reference can still be identified.
  aLines.push_back(s + "Blockname: " + (FCacheBlock ? FCacheBlock->BlockName() : FBlockName));
  aLines.push_back(s + XYZ("  Translation", FPosition));
  aLines.push_back(s + XYZ("  Scale", FScale));
  aLines.push_back(s + "  Rotation:" + InfoNumber(FRotation));
  aLines.push_back(s + XYZ("  Normal", FNorm));
  if (FCacheBlock) {
    TVisitScope scope(aGuard, *FCacheBlock);
    FCacheBlock->GetInfo(s, aLines, aGuard);
  }
}

void TCacheBlockRef::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const {
  if (!FCacheBlock) {
    DoErrorProtocol("Block " + FBlockName + " nicht zugewiesen");
    return;
  }
  // Registers the block for as long as its content is drawn. The guard is shared with the outer
  // levels; a fresh one here would never see a cycle.
  TVisitScope scope(aGuard, *FCacheBlock);
  FCacheBlock->Draw(aScene, MatMul(LocalMatrix(), aMat), aGuard);
}

void TCacheBlockRef::WriteEGMS(const std::string& s, TStringList& aEGMS, TVisitGuard& aGuard) const {
  aEGMS.push_back(s + "begin gr2dobj compound 2 " +
                  Transform2DText(FRotation, FScale.x, FScale.y, FPosition.x, FPosition.y));
  // An unresolved reference leaves an empty compound, which keeps the begin and end lines paired.
  if (FCacheBlock) {
    TVisitScope scope(aGuard, *FCacheBlock);
    FCacheBlock->WriteEGMS(s + "  ", aEGMS, aGuard);
  }
  aEGMS.push_back(s + "end gr2dobj compound 0");
}

void TCacheBlockRef::WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const {
  if (!FCacheBlock) return;
  TVisitScope scope(aGuard, *FCacheBlock);
  FCacheBlock->WriteGeo(aVertexList, aFaceList, aGuard);
}

// ------------------------------------------------------------------ block

TCacheEntity& TCacheBlock::AddCacheEntity(std::unique_ptr<TCacheEntity> aEntity) {
  // The entity keeps a raw pointer to this block, so the block must stay at its address while it
  // has entities. The entities live on the heap, so the returned reference stays valid when the
  // list grows, until the entity is deleted.
  aEntity->ErrorProtocolEvent = this;
  FEntityList.push_back(std::move(aEntity));
  return *FEntityList.back();
}

void TCacheBlock::DoErrorProtocol(const std::string& aMessage) const {
  if (ErrorProtocolEvent) ErrorProtocolEvent(aMessage);
}

namespace {
template <class T, class... Args>
T& Add(TCacheBlock& block, Args&&... args) {
  // The cast is valid because the returned entity is the very object of type T created in this
  // call.
  return static_cast<T&>(block.AddCacheEntity(std::make_unique<T>(std::forward<Args>(args)...)));
}
TDoubleArrayPoint Scene(const TDoubleArrayPoint& p) { return ToSceneFrame(p.x, p.y, p.z); }
}  // namespace

TCacheLine& TCacheBlock::CreateLine(std::string layer, TDoubleArrayPoint start, TDoubleArrayPoint end,
                                    double length) {
  return Add<TCacheLine>(*this, std::move(layer), Scene(start), Scene(end), length);
}

TCachePoint& TCacheBlock::CreatePoint(std::string layer, TDoubleArrayPoint position) {
  return Add<TCachePoint>(*this, std::move(layer), Scene(position));
}

TCacheArc& TCacheBlock::CreateArc(std::string layer, TDoubleArrayPoint center, double radius, double startAngle,
                                  double endAngle, double totalAngle, TDoubleArrayPoint normal) {
  return Add<TCacheArc>(*this, std::move(layer), Scene(center), Scene(normal), radius, startAngle, endAngle,
                        totalAngle);
}

TCacheCircle& TCacheBlock::CreateCircle(std::string layer, TDoubleArrayPoint center, double radius,
                                        TDoubleArrayPoint normal) {
  return Add<TCacheCircle>(*this, std::move(layer), Scene(center), Scene(normal), radius);
}

TCacheEllipse& TCacheBlock::CreateEllipse(std::string layer, TDoubleArrayPoint center, TDoubleArrayPoint normal,
                                          TDoubleArrayPoint majorAxis, double majorRadius, double minorRadius,
                                          double startAngle, double endAngle) {
  return Add<TCacheEllipse>(*this, std::move(layer), Scene(center), Scene(normal), Scene(majorAxis), majorRadius,
                            minorRadius, startAngle, endAngle);
}

TCacheText& TCacheBlock::CreateText(std::string layer, TDoubleArrayPoint insertionPoint, std::string text,
                                    double height, double rotation, double widthFactor, TDoubleArrayPoint normal) {
  return Add<TCacheText>(*this, std::move(layer), Scene(insertionPoint), std::move(text), height, rotation,
                         widthFactor, Scene(normal));
}

TCacheFace& TCacheBlock::CreateFace(std::string layer, const std::array<TDoubleArrayPoint, 4>& corners) {
  std::array<TDoubleArrayPoint, 4> c;
  for (int i = 0; i < 4; ++i) c[i] = Scene(corners[i]);
  return Add<TCacheFace>(*this, std::move(layer), c);
}

TCacheBlockRef& TCacheBlock::CreateBlockRef(std::string layer, std::string blockName, TDoubleArrayPoint position,
                                            TDoubleArrayPoint scale, double rotation, TDoubleArrayPoint normal) {
  // The scale holds factors per axis and not a point, so y and z simply change places: (1, 2, 3)
  // becomes (1, 3, 2). LocalMatrix relies on this order.
  return Add<TCacheBlockRef>(*this, std::move(layer), std::move(blockName), Scene(position),
                             TDoubleArrayPoint{scale.x, scale.z, scale.y}, rotation, Scene(normal));
}

// Takes layer and normal from the header line at aPos and leaves aPos behind the last vertex. The
// layer is copied into a string first, as the views depend on a line that may be released during
// reading.
TCachePolyLine& TCacheBlock::CreateLWPolyline(TDumpLineSource& aLines, std::size_t& aPos) {
  TFieldViews f;
  SplitFields(aLines.Line(aPos), f);
  const std::string layer(Field(f, 1));
  const TDoubleArrayPoint n{StrToFloat(Field(f, 2)), StrToFloat(Field(f, 3)), StrToFloat(Field(f, 4))};
  // The polyline joins the block before its vertices are read. If a number cannot be converted,
  // the exception passes through and the segments read so far remain in the block.
  auto& p = Add<TCachePolyLine>(*this, layer, Scene(n));
  ++aPos;
  p.ReadLW(aLines, aPos);
  return p;
}

TCachePolyLine& TCacheBlock::CreateHWPolyline(TDumpLineSource& aLines, std::size_t& aPos) {
  TFieldViews f;
  SplitFields(aLines.Line(aPos), f);
  const std::string layer(Field(f, 1));
  // The normal starts at field 3 here and in CreatePolyFaceMesh, but at field 2 in
  // CreateLWPolyline.
  const TDoubleArrayPoint n{StrToFloat(Field(f, 3)), StrToFloat(Field(f, 4)), StrToFloat(Field(f, 5))};
  auto& p = Add<TCachePolyLine>(*this, layer, Scene(n));
  ++aPos;
  p.ReadHW(aLines, aPos);
  return p;
}

TCachePolyFaceMesh& TCacheBlock::CreatePolyFaceMesh(TDumpLineSource& aLines, std::size_t& aPos) {
  TFieldViews f;
  SplitFields(aLines.Line(aPos), f);
  const std::string layer(Field(f, 1));
  const TDoubleArrayPoint n{StrToFloat(Field(f, 3)), StrToFloat(Field(f, 4)), StrToFloat(Field(f, 5))};
  auto& m = Add<TCachePolyFaceMesh>(*this, layer, Scene(n));
  ++aPos;
  m.ReadLines(aLines, aPos);
  return m;
}

void TCacheBlock::Draw(IScene& aScene, const TMatrix4f& aMat, TVisitGuard& aGuard) const {
  for (const auto& e : FEntityList) e->Draw(aScene, aMat, aGuard);
}

void TCacheBlock::Draw(IScene& aScene, const TLayerFilter& aLayers, const TMatrix4f& aMat,
                       TVisitGuard& aGuard) const {
  // The filter applies to the entities of this block; Draw of TCacheEntity makes the test and then
  // continues without the filter.
  for (const auto& e : FEntityList) e->Draw(aScene, aLayers, aMat, aGuard);
}

void TCacheBlock::GetInfo(const std::string& aSpacing, TStringList& aLines, TVisitGuard& aGuard) const {
  // Each block level indents by two more spaces, so the content of a referenced block stands to
  // the right of the reference.
  for (const auto& e : FEntityList) e->GetInfo(aSpacing + "  ", aLines, aGuard);
}

void TCacheBlock::WriteEGMS(const std::string& aSpacing, TStringList& aEGMS, TVisitGuard& aGuard) const {
  for (const auto& e : FEntityList) e->WriteEGMS(aSpacing, aEGMS, aGuard);
}

void TCacheBlock::WriteGeo(TStringList& aVertexList, TStringList& aFaceList, TVisitGuard& aGuard) const {
  for (const auto& e : FEntityList) e->WriteGeo(aVertexList, aFaceList, aGuard);
}

// ------------------------------------------------------------------ block list

TCacheBlock& TCacheBlockList::Add(std::unique_ptr<TCacheBlock> aBlock) {
  m_items.push_back(std::move(aBlock));
  return *m_items.back();
}

// Identifies the block by address and destroys it, as the list owns it. References still pointing
// to it must be gone or reassigned before they are used again. A block that is not in the list is
// ignored.
void TCacheBlockList::Remove(const TCacheBlock& aBlock) {
  const int i = IndexOf(aBlock);
  if (i >= 0) m_items.erase(m_items.begin() + i);
}

int TCacheBlockList::IndexOf(const TCacheBlock& aBlock) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].get() == &aBlock) return static_cast<int>(i);
  return -1;
}

// Returns the first block with exactly this name, case included, or null if there is none. The
// result stays owned by the list.
TCacheBlock* TCacheBlockList::FindByName(const std::string& aName) const {
  // The name *Model_Space is translated to the one the model block has in this list. The
  // conditional yields a temporary string, which the const reference keeps alive to the end of the
  // function.
  const std::string& name = aName == "*Model_Space" ? std::string(kModelBlockName) : aName;
  for (const auto& b : m_items)
    if (b->BlockName() == name) return b.get();
  return nullptr;
}

}  // namespace kelmoria::cadkern
