#pragma once

#include <string>

namespace kelmoria {

// Opens a library shipped in the running program's folder, else through the
// loader's search. The program folder is named explicitly: the loader's own
// search for a bare name follows the caller's run path, and under the
// sanitizers the caller of dlopen is their runtime, whose path lacks it.
// Returns null and sets aWhy to the loader's reason when nothing loads.
void* OpenProgramLibrary(const std::string& aName, std::string& aWhy);

}  // namespace kelmoria
