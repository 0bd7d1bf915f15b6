/*
 * Runs the window-message hook if one is installed, and turns errno values into exceptions whose
 * text gives the number, the system's message and, if named, what failed in brackets.
 */
#include "AppHooks.h"

#include <cstring>

#include "SharedSlots.h"

namespace kelmoria {

void ProcessMessages() {
  const auto& h = SharedSlots().App.ProcessMessages;
  if (h) h();
}

EOSError::EOSError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

EOSError EOSError::FromErrno(int err, const std::string& what) {
  return EOSError(err, "Systemfehler. Code: " + std::to_string(err) + ". " + std::strerror(err) +
                           (what.empty() ? "" : " (" + what + ")"));
}

}  // namespace kelmoria
