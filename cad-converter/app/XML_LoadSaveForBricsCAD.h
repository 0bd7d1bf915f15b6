#pragma once
// Element writers of the preview's scene objects inside the block XML that
// the converter hands to the planner, and the sales block file around it.
// Vectors of the preview's Y-up frame are written in the planner's order:
// positions and directions as x, -z, y; mesh vectors as x, -y, z.

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "GLObjects.h"

namespace kelmoria::cadopus {

class TMyGLLines;
class TMyGLSpaceText;

// A number of the block XML: general format with 7 significant digits,
// fixed down to 0.00001, below that and from 8 digits before the point
// scientific ("1E-6", "1.234568E7").
std::string NumberToStr(double v);
// "x -z y;"
std::string PositionVectorToStr(const gl::TAffineVector& v);
// "x -z y w;" (the colour of a lines object)
std::string ColorVectorToStr(const gl::TVector& v);
// "\"x -y z;\";" per element
std::string MeshVectorListToStr(const std::vector<gl::TAffineVector>& list);
// "0 1 2;", "" for none
std::string IndexListToStr(const std::vector<int>& list);
// "x y z;"
std::string TripleToStr(const gl::TAffineVector& v);

void SaveLinesForBricsCAD(pugi::xml_node aParent, const TMyGLLines& aLines);
void SaveFreeformForBricsCAD(pugi::xml_node aParent, const gl::TGLFreeForm& aForm);
// aId: the text's index among the container's children plus 3; aHeight:
// the top of the drawing, added to the text's height.
void SaveTextForBricsCAD(pugi::xml_node aParent, const TMyGLSpaceText& aText, int aId, float aHeight);

// The sales block file: bzip2 of the order-line transfer document whose
// BLOCKDATA holds the Base64 of the bzip2-compressed block XML.
std::string PackBlockFile(const std::string& aBlockXml);
// The block XML inside a sales block file's bytes (for readers and tests).
std::string UnpackBlockFile(const std::string& aFileBytes);

}  // namespace kelmoria::cadopus
