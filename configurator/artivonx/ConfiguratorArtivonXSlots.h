#pragma once
// The hooks of the catalogue tree. A null member keeps the behaviour
// named at it.

#include <functional>
#include <string>

namespace kelmoria::configurator::artivonx {

struct TConfiguratorArtivonXSlots {
  // The user's login token for the internet source's manufacturer list.
  // Null: an empty token (the server answers with its own error).
  std::function<std::string()> LoginToken;
  // A warning with Yes and No; true for Yes (a window layer). Null: No.
  std::function<bool(const std::string& text)> AskYesNo;
};

TConfiguratorArtivonXSlots& ConfiguratorArtivonXSlots();

}  // namespace kelmoria::configurator::artivonx
