#pragma once
// The hooks of the file formats: the questions and notices the DXF reader
// and the older file loaders put to the user. The formats' window layer
// (ui/DlgThinkboxWindow) and the planner's (PlannerMessages) register
// message boxes; a null member gives the headless answer.

#include <functional>
#include <string>

namespace kelmoria {

enum class TLegacyMessageKind { Error, Information };

struct TPlannerFormatsSlots {
  // A warning with an OK button (formats/ui). Null: nothing shown.
  std::function<void(const std::string& text, const std::string& caption)> DXFWarning;
  // OK/Cancel; true for OK (formats/ui). Null: OK.
  std::function<bool(const std::string& text, const std::string& caption)> DXFConfirm;
  // A plain message (formats/ui). Null: nothing shown.
  std::function<void(const std::string& text)> DXFMessage;
  // The older compressed files' loaders: an error or a notice (planner/ui).
  // Null: nothing shown.
  std::function<void(TLegacyMessageKind Kind, const std::string& Text)> LegacyFileMessage;
};

// The process's one set.
TPlannerFormatsSlots& PlannerFormatsSlots();

}  // namespace kelmoria
