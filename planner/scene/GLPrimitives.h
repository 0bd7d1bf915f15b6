#pragma once
// The simple bodies of pool blocks: box, cylinder, cone and sphere in the
// blocks' frame (plan in x-y, z up: cylinders, cones and the sphere's
// poles lie on z), with switches for surfaces and wire lines, the wire
// colour and width and an inversion of the face orientation. The renderer
// draws them with GLU quadrics.

#include <pugixml.hpp>

#include <cstdint>

#include "GLObjects.h"

namespace kelmoria {

enum class TMeshNormalsOrientation { mnoDefault, mnoInvert };

// The five switches every primitive adds.
struct TPrimitiveStyle {
  bool RenderMesh = true;
  bool RenderLines = true;
  std::uint32_t LineColor = 0;  // window colour: red in the low byte
  int LineWidth = 2;
  TMeshNormalsOrientation MyNormalsOrientation = TMeshNormalsOrientation::mnoDefault;
};

class TGLCubeEx : public gl::TGLCube, public TPrimitiveStyle {
 public:
  TGLCubeEx() { RenderLines = false; }
  const char* ClassName() const override { return "TGLCubeEx"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

class TGLCylinderEx : public gl::TGLCylinder, public TPrimitiveStyle {
 public:
  TGLCylinderEx() { Stacks = 1; }
  const char* ClassName() const override { return "TGLCylinderEx"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  // Half extents (m, m, Height / 2), m the larger radius.
  bool LocalBounds(gl::TAffineVector& min, gl::TAffineVector& max) const override;
};

class TGLConeEx : public gl::TGLCone, public TPrimitiveStyle {
 public:
  TGLConeEx() { Stacks = 1; }
  const char* ClassName() const override { return "TGLConeEx"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
  bool LocalBounds(gl::TAffineVector& min, gl::TAffineVector& max) const override;
};

class TGLSphereEx : public gl::TGLSphere, public TPrimitiveStyle {
 public:
  TGLSphereEx() { Slices = Stacks = 16; }
  const char* ClassName() const override { return "TGLSphereEx"; }
  std::unique_ptr<gl::TGLBaseSceneObject> CopyWithoutChildren() const override { return CopyOf(*this); }
};

// Segment count by size: 16 stays up to 0.25, then 24, 32, 48, 64 above
// 0.25, 0.5, 1 and 2.
int SegmentsForSize(float Size, int Current);
void ApplySegmentRule(TGLCylinderEx& Cylinder);
void ApplySegmentRule(TGLConeEx& Cone);
void ApplySegmentRule(TGLSphereEx& Sphere);

void CubeToXML(const TGLCubeEx& Cube, pugi::xml_node Parent);
void CylinderToXML(const TGLCylinderEx& Cylinder, pugi::xml_node Parent);
void ConeToXML(const TGLConeEx& Cone, pugi::xml_node Parent);
void SphereToXML(const TGLSphereEx& Sphere, pugi::xml_node Parent);
// A missing or malformed key raises the conversion error.
void LoadCubeFromXML(pugi::xml_node Node, TGLCubeEx& Cube);
void LoadCylinderFromXML(pugi::xml_node Node, TGLCylinderEx& Cylinder);
void LoadConeFromXML(pugi::xml_node Node, TGLConeEx& Cone);
void LoadSphereFromXML(pugi::xml_node Node, TGLSphereEx& Sphere);

// Snap candidates of the primitives: each candidate goes through the
// primitive's and then the proxy's absolute matrix and is flattened for
// the view (kind 0 clears y, 1 and 2 clear z, 3 and 4 clear x); the
// nearest to the query is written into Result (false: no candidate). The cube's nearest edge
// point wins over its nearest corner only when it lies at least
// MinDistance from that corner and nearer to the query.
bool CubeNearestPoint(const TGLCubeEx& Cube, const gl::TAffineVector& Query, const gl::TGLBaseSceneObject& Proxy,
                      gl::TAffineVector& Result, float MinDistance, int ViewKind);
bool CylinderNearestPoint(const TGLCylinderEx& Cylinder, const gl::TAffineVector& Query, const gl::TGLBaseSceneObject& Proxy,
                          gl::TAffineVector& Result, int ViewKind);
bool ConeNearestPoint(const TGLConeEx& Cone, const gl::TAffineVector& Query, const gl::TGLBaseSceneObject& Proxy,
                      gl::TAffineVector& Result, int ViewKind);
bool SphereNearestPoint(const TGLSphereEx& Sphere, const gl::TAffineVector& Query, const gl::TGLBaseSceneObject& Proxy,
                        gl::TAffineVector& Result, int ViewKind);
// The coordinate along the view direction set to 0.
gl::TAffineVector FlattenForView(gl::TAffineVector P, int ViewKind);
// The point of the segment a-b nearest to p.
gl::TAffineVector NearestOnSegment(const gl::TAffineVector& P, const gl::TAffineVector& A, const gl::TAffineVector& B);

// Makes the block reader and writer know the four classes (once).
void RegisterPrimitiveClasses();

}  // namespace kelmoria
