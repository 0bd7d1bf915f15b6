#pragma once
// The filled face of a plan symbol: the symbol's segments triangulated as
// a planar straight-line graph. In process through a constrained Delaunay
// triangulation; an outside triangulator that speaks the .poly/.off files
// is used instead when one is installed beside the program.

#include <functional>
#include <string>
#include <vector>

#include "GLBlockPool.h"
#include "MyGLLinesEx.h"

namespace kelmoria {

// Triangles (both windings) of the regions that closed segments enclose,
// holes left open: a triangle counts when crossing segments from outside
// to reach it crosses an odd number of them. Intersections of segments
// become vertices. Returns false when no triangle lies inside.
bool TriangulateSegments(const std::vector<gl::TAffineVector>& Nodes, const std::vector<int>& Segments,
                         std::vector<gl::TAffineVector>& Vertices, std::vector<int>& Triangles);

// In process: the mesh child of the block from TriangulateSegments of the
// line object's nodes and segment pairs. False when nothing was made.
bool TriangulateInProcess(const TGLLinesEx& LineObject, TGLBlock& Block);

// The outside triangulator "triangle" in Folder, or empty when there is
// none (or it cannot be run).
std::string FindTriangleProgram(const std::string& Folder);

// The .poly text of the line object (nodes, segments, no holes).
std::string BuildPolyText(const TGLLinesEx& LineObject);

// The outside program on the .poly text in a private temporary folder,
// removed afterwards; true when its .1.off answer was found and read.
bool TriangulateWithTriangle(const TGLLinesEx& LineObject, TGLBlock& Block, const std::string& Program);

// Starts Program in Folder and waits, asking Abort every 150 ms; a program
// that is asked to stop is killed. False when it could not be started.
bool RunHidden(const std::string& Program, const std::vector<std::string>& Parameters, const std::string& Folder,
               const std::function<bool()>& Abort);

// An OFF text (optional "OFF" line, counts, vertices, faces of three or
// four indices, both windings added) as the mesh child of the block.
// False when the text could not be read; nothing is added then.
bool ReadOFFMesh(TGLBlock& Block, const std::vector<std::string>& Lines);

// The mesh child: finished (welded, smoothed, box-mapped), centred on its
// extents, shininess 40 and white specular, mesh materials off. A mesh
// without triangles is not added.
void BuildTriangleMesh(const std::vector<gl::TAffineVector>& Vertices, const std::vector<int>& TriangleIndices,
                       TGLBlock& Block);
// The closed outlines filled facing +z and -z, finished as above.
void BuildTwoSidedOutlineMesh(const std::vector<std::vector<gl::TAffineVector>>& Outlines, TGLBlock& Block);

}  // namespace kelmoria
