#pragma once
// Drawing of block geometry and labels onto the plan print's canvas, in
// the paper units of the print preview (0.01 mm).

#include <QPainter>

#include <string>
#include <vector>

#include "GLObjects.h"
#include "GLPrimitives.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

// The settings the plan print hands down.
struct TPlanPrintSettings {
  double PaperHeight = 21000;  // the preview's paper height, 0.01 mm
  int Scale = 50;              // 1 : Scale
  double ScreenScale = 1;      // applied DPI / screen pixels per inch
  bool PrintHatches = true;    // "Schraffuren drucken"
};
extern TPlanPrintSettings PlanPrintSettings;

// The eight hatch pictures of the pattern choosers: 14 x 14, white,
// painted over with a black brush of the pattern's style.
std::vector<QImage> CreateStipplePatternImages();

// Paper point of a world point; the plan uses x and z (y is the height).
void WorldToPaper(const gl::TVector& Point, int& X, int& Y);
// The brush of a hatch pattern number (-1 none, 0 solid, 1 empty, 2-7).
Qt::BrushStyle HatchBrushStyle(int Pattern);

void DrawMeshOnCanvas(const gl::TGLFreeForm& Mesh, QPainter& Canvas, const gl::TMatrix& Matrix, const gl::TGLMaterial& Material,
                      int Pattern);
void DrawLinesOnCanvas(const TGLLinesEx& Lines, QPainter& Canvas, const gl::TMatrix& Matrix);
void DrawSphereOnCanvas(const TGLSphereEx& Sphere, QPainter& Canvas, const gl::TMatrix& Matrix, const gl::TGLMaterial& Material,
                        int Pattern);
// Faces and edge strokes of a primitive's plan drawing in its own frame:
// the cube's faces of its Parts and its twelve edges; cylinder and cone
// centred on the origin along z with their discs, sides, rims and side
// lines.
struct TPrimitivePlanShapes {
  std::vector<std::vector<gl::TAffineVector>> Faces;
  std::vector<std::vector<gl::TAffineVector>> Edges;
};
TPrimitivePlanShapes CubePlanShapes(const TGLCubeEx& Cube);
TPrimitivePlanShapes CylinderPlanShapes(const TGLCylinderEx& Cylinder);
TPrimitivePlanShapes ConePlanShapes(const TGLConeEx& Cone);
// Filled in the material's colour (hatched by the pattern while hatches
// print; pattern 1 leaves the faces out), edges LineWidth - 1 wide.
void DrawCube2D(const TGLCubeEx& Cube, QPainter& Canvas, const gl::TMatrix& Matrix, int Pattern, const gl::TGLMaterial& Material);
void DrawCylinder2D(const TGLCylinderEx& Cylinder, QPainter& Canvas, const gl::TMatrix& Matrix, int Pattern,
                    const gl::TGLMaterial& Material);
void DrawCone2D(const TGLConeEx& Cone, QPainter& Canvas, const gl::TMatrix& Matrix, int Pattern, const gl::TGLMaterial& Material);

// The label of a text object; the rotation comes from a parent text.
void DrawSpaceText(const gl::TGLSpaceText& Text, QPainter& Canvas, const gl::TAffineVector& OwnerScale);
void DrawGroupedSpaceText(const gl::TGLSpaceText& Text, QPainter& Canvas, const gl::TAffineVector& OwnerScale);
// Text turned by Angle degrees (counter-clockwise) about its start.
void DrawRotatedText(QPainter& Canvas, int X, int Y, const std::string& Text, int Angle);

}  // namespace kelmoria
