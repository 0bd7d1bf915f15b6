#include "GLPrimitives.h"

#include <algorithm>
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
template <class T, void (*Load)(pugi::xml_node, T&), void (*Save)(const T&, pugi::xml_node)>
void Register(const char* Type) {
  TGLBlock::RegisterChildClass(
      Type,
      [](pugi::xml_node n) -> std::unique_ptr<TGLBaseSceneObject> {
        auto o = std::make_unique<T>();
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
  std::call_once(once, [] {
    Register<TGLCubeEx, LoadCubeFromXML, CubeToXML>("TGLCubeEx");
    Register<TGLCylinderEx, LoadCylinderFromXML, CylinderToXML>("TGLCylinderEx");
    Register<TGLConeEx, LoadConeFromXML, ConeToXML>("TGLConeEx");
    Register<TGLSphereEx, LoadSphereFromXML, SphereToXML>("TGLSphereEx");
  });
}

}  // namespace kelmoria
