#pragma once
// GEO meshes of catalogue articles: a vertex list and a face list as text,
// read into a block (GEO x, y, z becomes x, -z, y).

#include <string>
#include <vector>

#include "GLBlockPool.h"

namespace kelmoria {

using TFace = std::vector<int>;  // 1-based vertex indices
using TFaceArray = std::vector<TFace>;

// Raises with a German message on a malformed text (a missing line, a
// token that is no number, an index outside 1..v); the block is unchanged
// then. An empty text does nothing.
void ReadGEOMesh(TGLBlock& Block, const std::vector<std::string>& Lines, bool CleanUp);

void ReadGEOFaces(const std::vector<std::string>& Lines, int First, int Last, TFaceArray& Faces);
void MergeDuplicateVertices(TFaceArray& Faces, const std::vector<gl::TAffineVector>& Vertices);
void RemoveDegenerateFaces(TFaceArray& Faces);
void RemoveDuplicateGEOFaces(TFaceArray& Faces);
void DeleteFace(int Index, TFaceArray& Faces);
bool SameIndexSet(const TFace& A, const TFace& B);
bool ShareTwoIndices(const TFace& A, const TFace& B);
// Each connected group of faces keeps the winding of its lowest face.
void OrientFacesConsistently(TFaceArray& Faces);

}  // namespace kelmoria
