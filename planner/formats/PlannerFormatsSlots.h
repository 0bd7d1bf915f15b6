#pragma once
// The hooks of the file formats: the questions and notices the DXF reader
// puts to the user. The formats' window layer (ui/DlgThinkboxWindow)
// installs message boxes; a null member gives the headless answer.

#include <functional>
#include <string>

namespace kelmoria {

struct PlannerFormatsSlots {
  // A warning with an OK button (formats/ui). Null: nothing shown.
  std::function<void(const std::string& text, const std::string& caption)> DXFWarning;
  // OK/Cancel; true for OK (formats/ui). Null: OK.
  std::function<bool(const std::string& text, const std::string& caption)> DXFConfirm;
  // A plain message (formats/ui). Null: nothing shown.
  std::function<void(const std::string& text)> DXFMessage;
};

// The process's one set.
PlannerFormatsSlots& FormatsSlots();

}  // namespace kelmoria
