#pragma once
// The wall-element library: the read-only folder "wandelemente" beside the
// program and a per-user folder beside it for the files that scenes bring
// along. A user file of the same name is found first.

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kelmoria {

struct TWallElementFolders {
  std::string Program;  // empty: the program file's folder + "/wandelemente"
  std::string User;     // empty: $XDG_DATA_HOME (or ~/.local/share) + "/kelmoria/wandelemente"
};
// Set by the program (or a test) before the library is used.
extern TWallElementFolders WallElementFolders;
std::string WallElementProgramFolder();
std::string WallElementUserFolder();

// A bare file name ending in ".qvvw": no folder part, no NUL or control
// character, not hidden and not longer than 255 bytes.
bool IsSafeWallElementName(const std::string& Name);

// Full path of a library file, user folder first; empty when neither
// folder holds it or the name is not a bare library name.
std::string FindWallElementFile(const std::string& Name);

struct TWallElementFile {
  std::string Name;  // inside its folder
  std::string Path;
  bool User = false;
};
// The ".qvvw" files (extension exactly so) of both folders by name; a user
// file hides a program file of the same name.
std::vector<TWallElementFile> ListWallElementFiles();

// A wall-element file a scene or floor file carried: stored in the user
// folder when the library holds no file of that name yet. Refused with a
// German message and nothing written when the name is not a bare library
// name or the bytes are no sound wall-element file.
bool StoreEmbeddedWallElement(const std::string& Name, const std::string& Bytes, std::string& Error);

class TGLWallElement;

// The "wallelements" element of a scene or floor file: each "wallelement"
// (attribute name, the file in base64) is stored through
// StoreEmbeddedWallElement and its library file loaded as a template.
// Refused or unreadable entries are left out, each with a German message.
void LoadEmbeddedWallElements(pugi::xml_node WallElements, std::vector<std::unique_ptr<TGLWallElement>>& Templates,
                              std::vector<std::string>& Errors);
// Appends "wallelements" with one "wallelement" per library file name
// (sorted and unique without regard to case; the first spelling stays).
// False with the message when a file is not in the library.
bool SaveEmbeddedWallElements(pugi::xml_node Parent, const std::vector<std::string>& Names, std::string& Error);

}  // namespace kelmoria
