#pragma once
// The hooks of the configurator control: how the catalogue connection's
// settings code and the articles' relations reach the user, and where the
// in-process catalogue server comes from. A program's wiring fills them
// at start; a null member keeps the behaviour named at it.

#include <functional>
#include <string>

namespace kelmoria::katalia {
class IWeb_OCD;
}

namespace kelmoria::configurator {

struct TCon_Properties;

struct TConfiguratorControlSlots {
  // An error message box with one OK button (a window layer). Null: the message is only logged by its caller.
  std::function<void(const std::string& message)> ErrorMessage;
  // The connection settings dialog; true when the user accepted the edited settings (a window layer). Null:
  // the settings cannot be edited.
  std::function<bool(TCon_Properties& props)> ConnectionDialog;
  // Makes the in-process server object, one reference for the caller; tests and benchmarks fill it. Null:
  // libKatalia.so is opened.
  std::function<katalia::IWeb_OCD*()> LocalServer;
  // A relation's user message, shown in a plain message box (the control's window layer). Null: the message is
  // only kept in the article.
  std::function<void(const std::string& text)> UserMessage;
};

// The process's one set.
TConfiguratorControlSlots& ConfiguratorControlSlots();

}  // namespace kelmoria::configurator
