#pragma once
// The compact JSON record of a block's mesh for a host: name, placement,
// vertices, texture coordinates and its triangles grouped into
// edge-connected areas.

#include <string>
#include <vector>

#include "GLBlockPool.h"

namespace kelmoria {

struct TArea {
  std::vector<int> Triangles;  // in the order they were reached
  bool Closed = true;          // no edge is shared by more than two triangles
};
using TAreaArray = std::vector<TArea>;

// The record of the block's first free-form child; a block without one
// gives an empty text.
void WriteBlockJSON(const TGLBlock& Block, std::string& Text);

// "%.7g" with "." whatever the locale: fixed for magnitudes from 0.00001
// up to seven integer digits, otherwise with an exponent.
std::string FormatFloatJSON(double Value);
void FormatVectorJSON(const gl::TAffineVector& Vector, std::string& Text);
void FormatVectorListJSON(const std::vector<gl::TAffineVector>& List, std::string& Text);
void FormatAreasJSON(const TAreaArray& Areas, const std::vector<int>& VertexIndices,
                     const std::vector<int>& TexCoordIndices, std::string& Text);
std::string QuoteJSON(const std::string& Text);

void BuildAreas(const std::vector<int>& VertexIndices, TAreaArray& Areas);
bool TrianglesShareEdge(const std::vector<int>& VertexIndices, int A, int B);
void SetAreaClosedFlag(const std::vector<int>& VertexIndices, TArea& Area);

}  // namespace kelmoria
