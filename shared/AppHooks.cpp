#include "AppHooks.h"

#include <cstring>

namespace kelmoria {

TAppHooks& AppHooks() {
  static TAppHooks hooks;
  return hooks;
}

void ProcessMessages() {
  auto& h = AppHooks().ProcessMessages;
  if (h) h();
}

EOSError::EOSError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

EOSError EOSError::FromErrno(int err, const std::string& what) {
  return EOSError(err, "Systemfehler. Code: " + std::to_string(err) + ". " + std::strerror(err) +
                           (what.empty() ? "" : " (" + what + ")"));
}

}  // namespace kelmoria
