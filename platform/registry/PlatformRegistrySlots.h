#pragma once
// The hooks of the settings store: where its messages go and in which
// language they are written. A program fills them once at start (its
// wiring, or the settings object's start-up for the translation); a null
// member gives the behaviour named at it.

#include <functional>
#include <string>
#include <string_view>

namespace kelmoria::registry {

// Receives the German message when a hive file cannot be read or is
// corrupt. The message is logged in any case. Reported once per state of
// the file, while the store holds its lock.
using TProblemHandler = std::function<void(const std::string& message)>;
// Turns the store's German message templates into the user's language.
// Placeholders %1, %2 ... are filled after translating.
using TTranslator = std::function<std::string(std::string_view text)>;

struct TPlatformRegistrySlots {
  // A program with windows shows the message. Null: only logged.
  TProblemHandler ProblemHandler;
  // The program's catalogue. Null: the German templates.
  TTranslator Translator;
};

// The process's one set.
TPlatformRegistrySlots& PlatformRegistrySlots();

}  // namespace kelmoria::registry
