#pragma once
// The builders of flat and extruded drawing blocks: lines, rectangle,
// circle, arc, closed polygon and prism. Each adds to an empty block an
// outline (a polyline) and, when asked, a surface mesh before it. The
// block's frame: plan in x-y, z up, metres; angles in degrees.

#include <vector>

#include "GLBlockPool.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

void BuildLineXBlock(TGLBlock& Block);
void BuildLineYBlock(TGLBlock& Block);
void BuildDiagonalLineBlock(TGLBlock& Block);
void BuildRectangleBlock(TGLBlock& Block, bool WithSurface, float Width, float Depth);
void BuildCircleBlock(TGLBlock& Block, bool WithSurface, float Radius);
// A positive sweep runs clockwise as sweep - 360, ending in the same
// direction.
void BuildArcBlock(TGLBlock& Block, bool WithSurface, float Sweep, float Radius);
// The outline is closed without changing the list.
void BuildPolylineBlock(TGLBlock& Block, const std::vector<gl::TAffineVector>& Points, bool WithSurface);
// Closes the given list in place when its last point differs from the
// first, then builds the prism of that height centred on z = 0.
void BuildExtrusionBlock(TGLBlock& Block, std::vector<gl::TAffineVector>& Points, bool WithSurface, float Height);

// Fills the closed outline (odd winding rule, self-crossing outlines
// included) with triangles facing the fixed normal (+z or -z), appended
// to the mesh as a new face group. Crossing points become new vertices,
// as many as the outline needs.
void PolygonCapFill(gl::TMeshObject& Mesh, const std::vector<gl::TAffineVector>& Outline, const gl::TAffineVector& Normal);

}  // namespace kelmoria
