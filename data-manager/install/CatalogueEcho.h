#pragma once
// The installation check of the data manager: the catalogue server
// library, created in process, must answer one echo call.

#include <functional>
#include <string>

namespace kelmoria::datamanager {

// True when the server could be created and answered the echo with
// success; any failure (library missing, no entry point, error result,
// exception) is false.
using TCatalogueEcho = std::function<bool()>;

// libKatalia.so from the program folder, with the call "Test".
bool KataliaAnswersEcho(const std::string& aProgramFolder);

}  // namespace kelmoria::datamanager
