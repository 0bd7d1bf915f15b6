#pragma once
// Hooks of the configurator control to the program's windows. A member
// left empty means "not available".

#include <functional>
#include <string>

namespace kelmoria::configurator {

struct ConfiguratorControlSlots {
  // A relation's user message, shown in a plain message box; without it
  // the message is only kept in the article.
  std::function<void(const std::string& text)> UserMessage;
};

ConfiguratorControlSlots& GetConfiguratorControlSlots();

}  // namespace kelmoria::configurator
