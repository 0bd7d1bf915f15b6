#pragma once
// Viewer packages: the viewer program file with a scene appended, so one
// file carries a planning to a customer. Layout: the program, the tags
// "QVOFILE   " and "QVV  ", the compressed scene document, and the scene's
// length as a signed 64-bit little-endian number.

#include <string>

namespace kelmoria {

// The scene part of a package file; false for a file that is no package
// (no tags where the length points, a length that does not fit).
bool ReadViewerPackage(const std::string& FileName, std::string& Scene);

// The program file followed by the scene. Written to a temporary file
// beside Target and renamed over it at the end, so a failure leaves no
// partial package and an existing file as it was; the package is
// executable. Raises Tqvo_exception with a German message.
void WriteViewerPackage(const std::string& ViewerProgram, const std::string& Scene, const std::string& Target);

}  // namespace kelmoria
