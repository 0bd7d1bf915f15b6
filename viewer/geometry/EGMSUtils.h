#pragma once
// EGM plan symbols (.egms): drawn segments, snap points and the filled
// face of the closed shapes, as the content of a block.

#include <string>
#include <vector>

#include "GLBlockPool.h"

namespace kelmoria {

struct TEGMReadOptions {
  // An outside triangulator (see FindTriangleProgram); empty: in process.
  std::string TriangleProgram;
};

// Fills the block from the lines of an EGM text. Raises with a German
// message on a text that is no EGM symbol, a missing value or a value
// that is no (finite) number; the block's children are removed then.
bool ReadEGMSymbol(TGLBlock& Block, const std::vector<std::string>& Lines, const TEGMReadOptions& Options = {});

// Segment counts of the round shapes (exposed for their rules' tests).
int EGMCircleSegments(double Radius);
int EGMEllipseSegments(double A, double B);
int EGMArcSegments(double Radius, double StartRad, double EndRad);

}  // namespace kelmoria
