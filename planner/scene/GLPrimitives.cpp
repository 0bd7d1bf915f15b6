/*
 * Supplies the solid bodies with local bounds, segment counts that follow their size, an XML form
 * and points for snapping. Loaders read the sizes first and then the transform; round bodies get
 * their segment counts last, because the XML holds none. Registration ties each loader and writer
 * to a type name in TGLBlock, the route by which blocks read and write their children. The snap
 * functions share one collector, which maps every candidate into the flattened view and keeps the
 * closest to the query.
 */
#include "GLPrimitives.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "GLBlockPool.h"
#include "GLXMLObjects.h"
#include "Translation.h"

namespace kelmoria {

using namespace gl;

namespace {
void Box(TAffineVector& min, TAffineVector& max, float hx, float hy, float hz) {
  min = {-hx, -hy, -hz};
  max = {hx, hy, hz};
}

float RequiredFloat(pugi::xml_node Node, const char* Name) {
  return static_cast<float>(XMLStrToFloat(RequiredXMLValue(Node, Name)));
}

pugi::xml_node Element(pugi::xml_node Parent, const char* Type, const std::string& Name) {
  return AddObjectElement(Parent, Type, Name);
}
}  // namespace

// The wider end decides, and a negative radius counts by its size: radii 0.2 and 0.5 with height 2
// give a box from (-0.5, -0.5, -1) to (0.5, 0.5, 1).
bool TGLCylinderEx::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  const float m = std::max(std::fabs(TopRadius), std::fabs(BottomRadius));
  Box(min, max, m, m, Height / 2);
  return true;
}

bool TGLConeEx::LocalBounds(TAffineVector& min, TAffineVector& max) const {
  const float r = std::fabs(BottomRadius);
  Box(min, max, r, r, Height / 2);
  return true;
}

// The thresholds rise and the last one passed wins: 0.6 passes the first two and gives 32, while
// exactly 0.5 still gives 24. Up to 0.25 Current comes back untouched, so a body that already had
// 48 keeps them when it shrinks to 0.1.
int SegmentsForSize(float Size, int Current) {
  int n = Current;
  if (Size > 0.25f) n = 24;
  if (Size > 0.5f) n = 32;
  if (Size > 1) n = 48;
  if (Size > 2) n = 64;
  return n;
}

void ApplySegmentRule(TGLCylinderEx& Cylinder) { Cylinder.Slices = SegmentsForSize(Cylinder.TopRadius, Cylinder.Slices); }
void ApplySegmentRule(TGLConeEx& Cone) { Cone.Slices = SegmentsForSize(Cone.BottomRadius, Cone.Slices); }
void ApplySegmentRule(TGLSphereEx& Sphere) {
  Sphere.Slices = SegmentsForSize(Sphere.Radius, Sphere.Slices);
  Sphere.Stacks = SegmentsForSize(Sphere.Radius, Sphere.Stacks);
}

void CubeToXML(const TGLCubeEx& Cube, pugi::xml_node Parent) {
  auto n = Element(Parent, "TGLCubeEx", Cube.Name);
  AddXMLValue(n, "cubesize", Vector3ToXMLStr(TXMLVector3{Cube.CubeWidth, Cube.CubeHeight, Cube.CubeDepth}));
  SaveTransformToXML(n, Cube);
}

void CylinderToXML(const TGLCylinderEx& Cylinder, pugi::xml_node Parent) {
  auto n = Element(Parent, "TGLCylinderEx", Cylinder.Name);
  AddXMLValue(n, "topradius", FloatToXMLStr(Cylinder.TopRadius));
  AddXMLValue(n, "bottomradius", FloatToXMLStr(Cylinder.BottomRadius));
  AddXMLValue(n, "height", FloatToXMLStr(Cylinder.Height));
  SaveTransformToXML(n, Cylinder);
}

// The base radius is stored as "radius", not as the cylinder's "bottomradius"; LoadConeFromXML
// asks for the same key, so the two must change together.
void ConeToXML(const TGLConeEx& Cone, pugi::xml_node Parent) {
  auto n = Element(Parent, "TGLConeEx", Cone.Name);
  AddXMLValue(n, "radius", FloatToXMLStr(Cone.BottomRadius));
  AddXMLValue(n, "height", FloatToXMLStr(Cone.Height));
  SaveTransformToXML(n, Cone);
}

void SphereToXML(const TGLSphereEx& Sphere, pugi::xml_node Parent) {
  auto n = Element(Parent, "TGLSphereEx", Sphere.Name);
  AddXMLValue(n, "radius", FloatToXMLStr(Sphere.Radius));
  SaveTransformToXML(n, Sphere);
}

void LoadCubeFromXML(pugi::xml_node Node, TGLCubeEx& Cube) {
  // The writer always ends the third number: anything else is damaged.
  const std::string size = RequiredXMLValue(Node, "cubesize");
  // Only separators are counted here, spaces and semicolons together: "1;2;3;" has three and
  // passes, "1;2;3" has two and is refused. The numbers themselves are parsed below.
  if (std::count(size.begin(), size.end(), ' ') + std::count(size.begin(), size.end(), ';') < 3)
    throw EConvertError(_("Die Größe des Quaders ist unvollständig: ") + "'" + size + "'");
  TXMLVector3 v{};
  XMLStrToVector3(size, v);
  Cube.CubeWidth = v[0];
  Cube.CubeHeight = v[1];
  Cube.CubeDepth = v[2];
  LoadTransformFromXML(Node, Cube);
}

void LoadCylinderFromXML(pugi::xml_node Node, TGLCylinderEx& Cylinder) {
  Cylinder.TopRadius = RequiredFloat(Node, "topradius");
  Cylinder.BottomRadius = RequiredFloat(Node, "bottomradius");
  Cylinder.Height = RequiredFloat(Node, "height");
  LoadTransformFromXML(Node, Cylinder);
  // Needs the radius just read; run earlier, it would choose the count from the constructor's
  // radius.
  ApplySegmentRule(Cylinder);
}

void LoadConeFromXML(pugi::xml_node Node, TGLConeEx& Cone) {
  Cone.BottomRadius = RequiredFloat(Node, "radius");
  Cone.Height = RequiredFloat(Node, "height");
  LoadTransformFromXML(Node, Cone);
  ApplySegmentRule(Cone);
}

void LoadSphereFromXML(pugi::xml_node Node, TGLSphereEx& Sphere) {
  Sphere.Radius = RequiredFloat(Node, "radius");
  LoadTransformFromXML(Node, Sphere);
  ApplySegmentRule(Sphere);
}

namespace {
// Load and Save are template arguments, so the two lambdas capture nothing. The writer reports
// false for an object of another class and writes nothing then.
template <class T, void (*Load)(pugi::xml_node, T&), void (*Save)(const T&, pugi::xml_node)>
void Register(const char* Type) {
  TGLBlock::RegisterChildClass(
      Type,
      [](pugi::xml_node n) -> std::unique_ptr<TGLBaseSceneObject> {
        auto o = std::make_unique<T>();
        // May throw on a damaged key; the unique_ptr then frees the half-filled object.
        Load(n, *o);
        return o;
      },
      [](pugi::xml_node parent, const TGLBaseSceneObject& o) {
        auto* t = dynamic_cast<const T*>(&o);
        if (t) Save(*t, parent);
        return t != nullptr;
      });
}
}  // namespace

void RegisterPrimitiveClasses() {
  static std::once_flag once;
  // If a registration throws, call_once does not count the call as done and the next caller tries
  // again.
  std::call_once(once, [] {
    Register<TGLCubeEx, LoadCubeFromXML, CubeToXML>("TGLCubeEx");
    Register<TGLCylinderEx, LoadCylinderFromXML, CylinderToXML>("TGLCylinderEx");
    Register<TGLConeEx, LoadConeFromXML, ConeToXML>("TGLConeEx");
    Register<TGLSphereEx, LoadSphereFromXML, SphereToXML>("TGLSphereEx");
  });
}

// ---- snap candidates

TAffineVector FlattenForView(TAffineVector P, int ViewKind) {
  P[ViewKind == 0 ? 1 : ViewKind <= 2 ? 2 : 0] = 0;
  return P;
}

// Projects P onto the line and clamps to the ends. From (0, 0, 0) to (4, 0, 0), P (1, 3, 0) gives
// t = 4 / 16 = 0.25 and the point (1, 0, 0); P (6, 1, 0) gives 1.5, clamped to 1, so B.
TAffineVector NearestOnSegment(const TAffineVector& P, const TAffineVector& A, const TAffineVector& B) {
  const TAffineVector d = VectorSubtract(B, A);
  const float l = VectorDotProduct(d, d);
  // An edge seen end-on can shrink to a point once flattened; without this the division below
  // would be 0 / 0.
  if (l == 0) return A;
  const float t = std::clamp(VectorDotProduct(VectorSubtract(P, A), d) / l, 0.0f, 1.0f);
  return VectorAdd(A, VectorScale(d, t));
}

namespace {
// Candidates of a primitive's frame, nearest first wins ties.
class TNearest {
 public:
  // Query is used as passed, not flattened: a depth left in it lengthens the distances but does
  // not change which candidate is nearest.
  TNearest(const TGLBaseSceneObject& Object, const TGLBaseSceneObject& Proxy, const TAffineVector& Query, int ViewKind)
      : m_(MatrixMultiply(Object.AbsoluteMatrix(), Proxy.AbsoluteMatrix())), query_(Query), kind_(ViewKind) {}
  TAffineVector Place(const TAffineVector& p) const { return FlattenForView(VectorTransform(p, m_), kind_); }
  void Offer(const TAffineVector& p) {
    const TAffineVector f = Place(p);
    const float d = VectorDistance(f, query_);
    if (d < best_) best_ = d, point_ = f, found_ = true;
  }
  bool Found() const { return found_; }
  const TAffineVector& Point() const { return point_; }
  float Best() const { return best_; }

 private:
  TMatrix m_;
  TAffineVector query_;
  int kind_;
  // Also the limit of the search: a candidate this far away or farther is not taken, so Found can
  // stay false although points were offered.
  float best_ = 999999;
  TAffineVector point_{0, 0, 0};
  bool found_ = false;
};

// Starts on +x in the body's own frame: radius 1 with 4 slices offers (1, 0), (0, 1), (-1, 0) and
// (0, -1). With no slices nothing is offered.
void RimPoints(TNearest& n, float Radius, float Z, int Slices) {
  for (int k = 0; k < Slices; ++k) {
    const double a = 2 * M_PI * k / Slices;
    n.Offer({static_cast<float>(Radius * std::cos(a)), static_cast<float>(Radius * std::sin(a)), Z});
  }
}
}  // namespace

bool CubeNearestPoint(const TGLCubeEx& Cube, const TAffineVector& Query, const TGLBaseSceneObject& Proxy, TAffineVector& Result,
                      float MinDistance, int ViewKind) {
  TNearest n(Cube, Proxy, Query, ViewKind);
  const float x = Cube.CubeWidth / 2, y = Cube.CubeHeight / 2, z = Cube.CubeDepth / 2;
  std::array<TAffineVector, 8> c;
  // Each bit of i picks the sign of one coordinate: i = 5 sets bits 1 and 4 and gives (x, -y, z).
  for (int i = 0; i < 8; ++i) c[static_cast<std::size_t>(i)] = {i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z};
  for (const auto& p : c) n.Offer(p);
  if (!n.Found()) return false;
  Result = n.Point();
  // The twelve edges join corners that differ in one coordinate.
  float bestEdge = 999999;
  TAffineVector edge{0, 0, 0};
  for (int i = 0; i < 8; ++i)
    for (int bit : {1, 2, 4}) {
      // An edge is taken only from the corner where its bit is clear, so each comes once: corner 0
      // starts three, corner 3 one, corner 7 none.
      if (i & bit) continue;
      const TAffineVector p = NearestOnSegment(Query, n.Place(c[static_cast<std::size_t>(i)]), n.Place(c[static_cast<std::size_t>(i | bit)]));
      const float d = VectorDistance(p, Query);
      if (d < bestEdge) bestEdge = d, edge = p;
    }
  // With a corner at (1, 1) and MinDistance 0.1, the query (0.95, 1.2) finds the edge point (0.95,
  // 1), only 0.05 from the corner, so the corner stays. The query (0.5, 1.2) finds (0.5, 1), 0.5
  // away from it and nearer to the query, so the edge wins.
  if (VectorDistance(edge, n.Point()) >= MinDistance && bestEdge < n.Best()) Result = edge;
  return true;
}

bool CylinderNearestPoint(const TGLCylinderEx& Cylinder, const TAffineVector& Query, const TGLBaseSceneObject& Proxy,
                          TAffineVector& Result, int ViewKind) {
  TNearest n(Cylinder, Proxy, Query, ViewKind);
  RimPoints(n, Cylinder.TopRadius, Cylinder.Height / 2, Cylinder.Slices);
  RimPoints(n, Cylinder.BottomRadius, -Cylinder.Height / 2, Cylinder.Slices);
  // Without a candidate Result keeps what the caller had in it.
  if (n.Found()) Result = n.Point();
  return n.Found();
}

bool ConeNearestPoint(const TGLConeEx& Cone, const TAffineVector& Query, const TGLBaseSceneObject& Proxy, TAffineVector& Result,
                      int ViewKind) {
  TNearest n(Cone, Proxy, Query, ViewKind);
  RimPoints(n, Cone.BottomRadius, -Cone.Height / 2, Cone.Slices);
  // The tip is offered last, so at equal distance a rim point keeps its place.
  n.Offer({0, 0, Cone.Height / 2});
  if (n.Found()) Result = n.Point();
  return n.Found();
}

bool SphereNearestPoint(const TGLSphereEx& Sphere, const TAffineVector& Query, const TGLBaseSceneObject& Proxy, TAffineVector& Result,
                        int ViewKind) {
  TNearest n(Sphere, Proxy, Query, ViewKind);
  // Rings 0 and Stacks are left out: there the sine is 0 and all slices fall on one pole. 16
  // stacks and 16 slices give 15 * 16 = 240 candidates; a single stack gives none and the result
  // is false.
  for (int m = 1; m < Sphere.Stacks; ++m)
    for (int k = 0; k < Sphere.Slices; ++k) {
      const double t = M_PI / Sphere.Stacks * m, f = 2 * M_PI / Sphere.Slices * k;
      const double r = Sphere.Radius;
      n.Offer({static_cast<float>(r * std::sin(t) * std::cos(f)), static_cast<float>(r * std::cos(t)),
               static_cast<float>(r * std::sin(t) * std::sin(f))});
    }
  if (n.Found()) Result = n.Point();
  return n.Found();
}

}  // namespace kelmoria
