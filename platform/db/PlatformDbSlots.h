#pragma once
// The hooks of the database layer. The sales program fills them once at
// start (its wiring); a null member keeps the engine's own behaviour.

#include <functional>
#include <string>

namespace kelmoria::db {

// The message the user gets when a unique index or constraint refuses a
// duplicate, by the name of the index or constraint; empty for names the
// program has no message for, which keep the engine's text.
using TDuplicateKeyMessages = std::function<std::string(const std::string& keyName)>;

struct TPlatformDbSlots {
  // The tenant schema's messages (sales/core). Null: every error keeps the engine's text.
  TDuplicateKeyMessages DuplicateKeyMessages;
};

// The process's one set.
TPlatformDbSlots& PlatformDbSlots();

}  // namespace kelmoria::db
