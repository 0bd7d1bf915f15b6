#pragma once
// The doors, windows and openings a new installation starts with: the
// library files other parts name directly (the floor editor's default door
// and window, the element types of the older scene format), built from
// boxes. The build writes them into the program's library folder; a start
// that finds one missing from both folders writes it into the user folder.

#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

class TGLWallElement;

std::vector<std::string> StandardWallElementNames();
// nullptr for a name that is not one of them.
std::unique_ptr<TGLWallElement> MakeStandardWallElement(const std::string& Name);

// Writes every standard element into Folder (the build's step), replacing
// what is there; false with the German message when one cannot be written.
bool WriteStandardWallElements(const std::string& Folder, std::string& Error);
// Writes the standard elements that neither library folder holds into the
// user folder; false with the message when one could not be written.
bool EnsureStandardWallElements(std::string& Error);

}  // namespace kelmoria
