/*
 * Turns cubes, cylinders, cones and spheres into POV-Ray text, X3D nodes or 3DS meshes. Each
 * exporter picks the shape by dynamic_cast and returns false, adding nothing to its output, for
 * other objects. POV-Ray and X3D get their own exact bodies where one exists; PrimitiveMesh
 * supplies triangles for 3DS and for the X3D truncated cone. The POV-Ray text carries the object's
 * local matrix, while the 3DS path bakes the absolute matrix into the vertices.
 */
#include "PrimitiveExport.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "MeshUtils.h"
#include "POVRayText.h"
#include "X3DEncodings.h"

namespace kelmoria {

using namespace gl;

namespace {

// A cylinder mesh at the larger radius whose rims are then drawn in to
// their own radii; the rims are the only vertices at z = -h/2 and +h/2.
void BuildFrustumMesh(TGLFreeForm& Mesh, int Slices, float Bottom, float Top, float Height) {
  const float r = std::max(std::fabs(Bottom), std::fabs(Top));
  BuildCylinderMesh(Mesh, Slices, r, Height);
  // Both radii are zero: nothing to draw in, and the divisions by r below would fail.
  if (r == 0) return;
  const float top = Height / 2, bottom = -Height / 2;
  for (auto& mo : Mesh.MeshObjects)
    for (auto& v : mo->Vertices) {
      // The exact float comparison works only while the rims lie at precisely half the height.
      // With Bottom 2, Top 1 and Height 4, r is 2: vertices at z = 2 shrink by 0.5, those at z =
      // -2 keep their place.
      const float f = v[2] == top ? Top / r : v[2] == bottom ? Bottom / r : 1.0f;
      v[0] *= f;
      v[1] *= f;
    }
}

bool Tapered(const TGLCylinder& c) { return c.TopRadius != c.BottomRadius; }

// Sizes are floats: written as the shortest text that reads back the same,
// not with the digits of their double widening.
std::string Num(float v) {
  char text[32];
  // to_chars ignores the locale, so the decimal sign is always a point, and 0.1f becomes "0.1". It
  // writes no terminating zero, hence the end taken from r.ptr.
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

}  // namespace

// Derived classes pass too. The list must match the branches of PrimitiveMesh and PrimitiveToX3D:
// a type added only here would get an X3D Shape without geometry.
bool IsExportedPrimitive(const TGLBaseSceneObject& Object) {
  return dynamic_cast<const TGLCube*>(&Object) || dynamic_cast<const TGLCylinder*>(&Object) ||
         dynamic_cast<const TGLCone*>(&Object) || dynamic_cast<const TGLSphere*>(&Object);
}

// Builds the mesh in the object's own frame, centred on the origin; placing it is left to the
// caller. Mesh is not touched when the result is false.
bool PrimitiveMesh(const TGLBaseSceneObject& Object, TGLFreeForm& Mesh) {
  if (const auto* c = dynamic_cast<const TGLCube*>(&Object)) {
    const TAffineVector h{c->CubeWidth / 2, c->CubeHeight / 2, c->CubeDepth / 2};
    BuildBoxMesh(Mesh, {-h[0], -h[1], -h[2]}, h, false);
  } else if (const auto* y = dynamic_cast<const TGLCylinder*>(&Object)) {
    BuildFrustumMesh(Mesh, y->Slices, y->BottomRadius, y->TopRadius, y->Height);
  } else if (const auto* k = dynamic_cast<const TGLCone*>(&Object)) {
    BuildConeMesh(Mesh, k->Slices, k->BottomRadius, k->Height);
  } else if (const auto* s = dynamic_cast<const TGLSphere*>(&Object)) {
    BuildSphereMesh(Mesh, s->Slices, s->Stacks, s->Radius);
  } else {
    return false;
  }
  return true;
}

bool PrimitiveToPOV(const TGLBaseSceneObject& Object, std::vector<std::string>& Lines) {
  // The matrix comes after the shape's sizes inside the braces, as POV-Ray applies it to what
  // stands before it. It is the local one, so a parent's placement is not included.
  const std::string m = "\t" + POVMatrixStr(Object.LocalMatrix());
  if (const auto* c = dynamic_cast<const TGLCube*>(&Object)) {
    const float w = c->CubeWidth / 2, h = c->CubeHeight / 2, d = c->CubeDepth / 2;
    Lines.insert(Lines.end(), {"box", "{", "\t" + POVVectorStr({-w, -h, -d}) + " " + POVVectorStr({w, h, d}), m, "}"});
  } else if (const auto* y = dynamic_cast<const TGLCylinder*>(&Object)) {
    // POV-Ray's cone has a radius at each end: the tapered cylinder exactly.
    const float h = y->Height / 2;
    Lines.insert(Lines.end(), {"cone", "{",
                               "\t" + POVVectorStr({0, 0, -h}) + ", " + Num(y->BottomRadius) + ", " + POVVectorStr({0, 0, h}) + ", " +
                                   Num(y->TopRadius),
                               m, "}"});
  } else if (const auto* k = dynamic_cast<const TGLCone*>(&Object)) {
    const float h = k->Height / 2;
    // The closing 0 is the radius at +h, which makes that end the tip.
    Lines.insert(Lines.end(), {"cone", "{",
                               "\t" + POVVectorStr({0, 0, -h}) + ", " + Num(k->BottomRadius) + ", " + POVVectorStr({0, 0, h}) + ", 0",
                               m, "}"});
  } else if (const auto* s = dynamic_cast<const TGLSphere*>(&Object)) {
    Lines.insert(Lines.end(), {"sphere", "{", "\t<0, 0, 0>, " + Num(s->Radius), m, "}"});
  } else {
    return false;
  }
  return true;
}

bool PrimitiveToX3D(const TGLBaseSceneObject& Object, pugi::xml_node Parent, bool Connect) {
  if (!IsExportedPrimitive(Object)) return false;
  // The reference cast would throw on a mismatch; the check above has already limited the object
  // to the four primitives.
  const auto& material = dynamic_cast<const TGLCustomSceneObject&>(Object).Material;
  auto transform = Parent.append_child("Transform");
  ExportX3DTransform(transform, Object);
  const auto* y = dynamic_cast<const TGLCylinder*>(&Object);
  // Radii 2 and 1 (bottom, top) go this way, and so do 0 and 2. Radii 2 and 0 become a Cone below,
  // 2 and 2 a Cylinder. The mesh already stands on Z and needs no extra turn.
  if (y && Tapered(*y) && y->TopRadius != 0) {
    // X3D has no body with two radii: the truncated cone goes as a face set.
    TGLFreeForm mesh;
    PrimitiveMesh(Object, mesh);
    mesh.Material = material;
    ExportX3DMesh(mesh, transform, Connect);
    return true;
  }
  pugi::xml_node holder = transform;
  if (!dynamic_cast<const TGLCube*>(&Object) && !dynamic_cast<const TGLSphere*>(&Object)) {
    // X3D's cylinder and cone stand on Y; ours on Z.
    holder = transform.append_child("Transform");
    // A quarter turn about X takes +Y to +Z, so the tip of X3D's cone lands at the top end of
    // ours. It needs its own Transform, inside the one that places the object.
    holder.append_attribute("rotation") = "1 0 0 1.5707963267949";
  }
  auto shape = holder.append_child("Shape");
  ExportX3DMaterial(shape, material, Connect);
  if (const auto* c = dynamic_cast<const TGLCube*>(&Object)) {
    // X3D takes full edge lengths, where the box mesh and POV-Ray take corners at half of them.
    shape.append_child("Box").append_attribute("size") = (Num(c->CubeWidth) + " " + Num(c->CubeHeight) + " " + Num(c->CubeDepth)).c_str();
  } else if (y && y->TopRadius == 0 && y->BottomRadius != 0) {
    auto g = shape.append_child("Cone");
    g.append_attribute("bottomRadius") = Num(y->BottomRadius).c_str();
    g.append_attribute("height") = Num(y->Height).c_str();
  } else if (y) {
    auto g = shape.append_child("Cylinder");
    g.append_attribute("radius") = Num(y->BottomRadius).c_str();
    g.append_attribute("height") = Num(y->Height).c_str();
  } else if (const auto* k = dynamic_cast<const TGLCone*>(&Object)) {
    auto g = shape.append_child("Cone");
    g.append_attribute("bottomRadius") = Num(k->BottomRadius).c_str();
    g.append_attribute("height") = Num(k->Height).c_str();
  } else if (const auto* s = dynamic_cast<const TGLSphere*>(&Object)) {
    shape.append_child("Sphere").append_attribute("radius") = Num(s->Radius).c_str();
  }
  return true;
}

bool PrimitiveTo3DS(const TGLBaseSceneObject& Object, const TGLMaterial& Material, const TMatrix& Place, Model_3DS& Model) {
  TGLFreeForm mesh;
  if (!PrimitiveMesh(Object, mesh)) return false;
  const TMatrix m = Object.AbsoluteMatrix();
  for (auto& mo : mesh.MeshObjects)
    for (auto& v : mo->Vertices) v = VectorTransform(v, m);
  AddFreeFormTo3DS(&mesh, Material, Place, Model);
  return true;
}

}  // namespace kelmoria
