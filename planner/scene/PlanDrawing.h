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
// The label of a text object; the rotation comes from a parent text.
void DrawSpaceText(const gl::TGLSpaceText& Text, QPainter& Canvas, const gl::TAffineVector& OwnerScale);
void DrawGroupedSpaceText(const gl::TGLSpaceText& Text, QPainter& Canvas, const gl::TAffineVector& OwnerScale);
// Text turned by Angle degrees (counter-clockwise) about its start.
void DrawRotatedText(QPainter& Canvas, int X, int Y, const std::string& Text, int Angle);

}  // namespace kelmoria
